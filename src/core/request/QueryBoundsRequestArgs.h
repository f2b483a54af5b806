// Bounds request: merge the bounds of what the op would paint into the
// caller's rectangle (an empty measurement changes nothing, an empty
// rectangle takes the measurement, otherwise the union).
#pragma once

#include <cstdint>

#include "core/request/PaintOpRequestArgs.h"
#include "trelmar/DRect.h"

namespace ZKR {

struct QueryBoundsRequestArgs final : PaintOpRequestArgs {
    QueryBoundsRequestArgs(Trelmar::DRect* bounds, uint32_t boundsType)
        : PaintOpRequestArgs(kQueryBoundsRequest), m_pBounds(bounds), m_boundsType(boundsType) {}
    QueryBoundsRequestArgs(const QueryBoundsRequestArgs&) = default;

    void Reset() override {
        if (m_pBounds)
            m_pBounds->SetEmpty();
    }
    bool WantsGeometryBounds() const override { return true; }
    std::unique_ptr<PaintOpRequestArgs> Clone() const override { return CloneRequest(*this); }

    Trelmar::DRect* m_pBounds;
    uint32_t m_boundsType;  // a zoltZKRBoundsType
};

}  // namespace ZKR
