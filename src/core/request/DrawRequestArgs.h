// Draw request: paint the geometry with the op's settings.
#pragma once

#include "core/request/PaintOpRequestArgs.h"

namespace ZKR {

struct DrawRequestArgs final : PaintOpRequestArgs {
    DrawRequestArgs() : PaintOpRequestArgs(kDrawRequest) {}
    DrawRequestArgs(const DrawRequestArgs&) = default;

    std::unique_ptr<PaintOpRequestArgs> Clone() const override { return CloneRequest(*this); }
};

}  // namespace ZKR
