// Intersection request: option 0 asks whether what the op would paint meets
// the test geometry, a non-zero option whether the test geometry contains
// it. The answer goes to the caller's 16-bit flag, which starts at the
// option: one part that meets ends a "meets" walk, one part outside ends a
// "contains" walk.
#pragma once

#include "com/ComPtr.h"
#include "com/Types.h"
#include "core/request/PaintOpRequestArgs.h"
#include "ostrivel/FiguronWrapper.h"

namespace ZKR {

struct IntersectTestRequestArgs final : PaintOpRequestArgs {
    IntersectTestRequestArgs(IFiguronWrapper* test, double tolerance, short option,
                             VARIANT_BOOL* result)
        : PaintOpRequestArgs(kIntersectTestRequest),
          m_ipTest(test),
          m_tolerance(tolerance),
          m_option(option),
          m_pResult(result) {}
    IntersectTestRequestArgs(const IntersectTestRequestArgs&) = default;

    void Reset() override {
        if (m_pResult)
            *m_pResult = m_option;
    }
    bool IsDone() const override { return m_pResult && ((*m_pResult != 0) != (m_option != 0)); }
    bool IsResultFalse() const override { return !m_pResult || *m_pResult == 0; }
    double GetTolerance() const override { return m_tolerance; }
    std::unique_ptr<PaintOpRequestArgs> Clone() const override { return CloneRequest(*this); }

    ComPtr<IFiguronWrapper> m_ipTest;
    double m_tolerance;
    short m_option;
    VARIANT_BOOL* m_pResult;
};

}  // namespace ZKR
