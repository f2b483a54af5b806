// The text painter's boundary: the area its text occupies on a geometry.
#include "qoncore/Assert.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

HRESULT ZKRTextPainter::QueryBoundary(IZKRCanvas*, IZKRGeometry*, zoltGeometryType, SHORT,
                                      IZKRMultiPath**) {
    return E_NOTIMPL;
}

}  // namespace ZKR
