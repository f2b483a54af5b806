// Outline request: append the outline of what the op would paint to the
// multipath, which the request holds a reference on.
#pragma once

#include "com/ComPtr.h"
#include "core/request/PaintOpRequestArgs.h"
#include "engine/geometry/Geometry.h"

namespace ZKR {

struct GetOutlineRequestArgs final : PaintOpRequestArgs {
    explicit GetOutlineRequestArgs(IZKRMultiPath* outline)
        : PaintOpRequestArgs(kGetOutlineRequest), m_ipOutline(outline) {}
    GetOutlineRequestArgs(const GetOutlineRequestArgs&) = default;

    bool WantsGeometryBounds() const override { return true; }
    std::unique_ptr<PaintOpRequestArgs> Clone() const override { return CloneRequest(*this); }

    ComPtr<IZKRMultiPath> m_ipOutline;
};

}  // namespace ZKR
