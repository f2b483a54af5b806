// Hit-test request: does the point, within the tolerance, hit what the op
// would paint? The answer goes to the caller's 16-bit flag.
#pragma once

#include "com/Types.h"
#include "core/request/PaintOpRequestArgs.h"
#include "trelmar/DPoint.h"

namespace ZKR {

struct HitTestRequestArgs final : PaintOpRequestArgs {
    HitTestRequestArgs(const Trelmar::DPoint& point, double tolerance, VARIANT_BOOL* result)
        : PaintOpRequestArgs(kHitTestRequest),
          m_point(point),
          m_tolerance(tolerance),
          m_pResult(result) {}
    HitTestRequestArgs(const HitTestRequestArgs&) = default;

    void Reset() override {
        if (m_pResult)
            *m_pResult = VARIANT_FALSE;
    }
    bool IsDone() const override { return m_pResult && *m_pResult != 0; }
    bool IsResultFalse() const override { return !m_pResult || *m_pResult == 0; }
    // The hit tolerance is not a clip margin: GetTolerance stays 0.
    std::unique_ptr<PaintOpRequestArgs> Clone() const override { return CloneRequest(*this); }

    Trelmar::DPoint m_point;
    double m_tolerance;
    VARIANT_BOOL* m_pResult;
};

}  // namespace ZKR
