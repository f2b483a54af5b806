// The gradient pattern's painting entries: fills run the fill routes with
// an extent margin of 0, strokes the stroke routes. The routes themselves
// are not built yet, so every entry answers E_NOTIMPL and paints nothing.
#include "painting/patterns/ZKRGradientPattern.h"

namespace ZKR {

HRESULT ZKRGradientPattern::FillPath(IZKRCanvas*, IZKRPath*) {
    return E_NOTIMPL;
}

HRESULT ZKRGradientPattern::FillMultiPath(IZKRCanvas*, IZKRMultiPath*) {
    return E_NOTIMPL;
}

HRESULT ZKRGradientPattern::StrokePath(IZKRCanvas*, IZKRPath*) {
    return E_NOTIMPL;
}

HRESULT ZKRGradientPattern::StrokeMultiPath(IZKRCanvas*, IZKRMultiPath*) {
    return E_NOTIMPL;
}

}  // namespace ZKR
