// The symbol support library's solid paint symbols: the text-draw objects
// that text painting and tag conversion give the formatted text they make.
// Each is a new paint symbol, made by class identifier, whose ops paint with
// solid patterns holding their own copies of the colours.
#pragma once

#include "engine/color/ColorInterfaces.h"
#include "engine/geometry/Geometry.h"
#include "ostrivel/IZKRPaintSymbol.h"

namespace ZKR {

// A paint symbol of one simple fill op filling with the RGB colour (one
// byte a component, alpha 255 opaque).
HRESULT CreateSolidFillSymbol8(BYTE red, BYTE green, BYTE blue, BYTE alpha,
                               IZKRPaintSymbol** symbol);

// A paint symbol of a simple fill op filling with `fillColor` followed by a
// simple stroke op stroking with `strokeColor`, `width`, `caps` and `joins`:
// the pair the paint symbol paints with one combined call. Null colours are
// refused (E_POINTER).
HRESULT CreateSolidFillAndStrokeSymbol(IZKRColor* fillColor, IZKRColor* strokeColor, double width,
                                       zoltZKRCaps caps, zoltZKRJoins joins,
                                       IZKRPaintSymbol** symbol);

}  // namespace ZKR
