// The area text op: lays formatted text into the area of a path or
// multipath and draws it through the canvas's text calls. Its text, glyph
// shadow and halo are set through IZKRTextProperties.
#pragma once

#include "ostrivel/IZKRFillOp.h"

struct IZKRAreaTextPaintingOp : IZKRFillOp {};
ZOLT_DECLARE_IID(IZKRAreaTextPaintingOp, "D0AB60A6-9431-4707-B3F0-C522F98D59F8", IZKRFillOp);
