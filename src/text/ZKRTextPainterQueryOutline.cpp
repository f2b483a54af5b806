// The text painter's outline query: the text as it would be drawn, as paths.
#include "qoncore/Assert.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

HRESULT ZKRTextPainter::QueryOutline(IZKRMultiPath*, IZKRCanvas*, IZKRGeometry*, zoltGeometryType,
                                     Trelmar::Transformation2D*) {
    return E_NOTIMPL;
}

}  // namespace ZKR
