// The multilayer marker's drawing. Not built yet: every draw entry answers
// E_NOTIMPL and leaves the canvas untouched.
#include "markers/ZKRMultilayerMarkerSymbol.h"

namespace ZKR {

HRESULT ZKRMultilayerMarkerSymbol::DrawZKRMultiPointImpl(IZKRCanvas*, IZKRMultiPoint*, LONG) {
    return E_NOTIMPL;
}

HRESULT ZKRMultilayerMarkerSymbol::DrawMarkerInternal(IZKRCanvas*, double, double,
                                                      const Trelmar::Transformation2D*, LONG) {
    return E_NOTIMPL;
}

}  // namespace ZKR
