// The curve text op: lays formatted text along a line (a path, or the first
// path of a multipath) and draws it through the canvas's text calls. Its
// text, glyph shadow and halo are set through IZKRTextProperties.
#pragma once

#include "ostrivel/IZKRStrokeOp.h"

struct IZKRCurveTextPaintingOp : IZKRStrokeOp {};
ZOLT_DECLARE_IID(IZKRCurveTextPaintingOp, "38DD39FC-C7A9-4502-83E8-83B712F6B56C", IZKRStrokeOp);
