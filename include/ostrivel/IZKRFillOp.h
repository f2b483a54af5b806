// The fill ops (the simple fill op and the area text op): painting ops that
// paint the inside of areas.
#pragma once

#include "ostrivel/IZKRSimplePaintingOp.h"

struct IZKRFillOp : IZKRSimplePaintingOp {};
ZOLT_DECLARE_IID(IZKRFillOp, "A9CE4C9B-1421-4113-AE7A-50C3CD608B22", IZKRSimplePaintingOp);
