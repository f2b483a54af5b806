// The stroke ops (the simple stroke op and the curve text op): painting ops
// that draw along the geometry's lines.
#pragma once

#include "ostrivel/IZKRSimplePaintingOp.h"

struct IZKRStrokeOp : IZKRSimplePaintingOp {};
ZOLT_DECLARE_IID(IZKRStrokeOp, "77A67184-30F5-40A5-AF09-19353D55C744", IZKRSimplePaintingOp);
