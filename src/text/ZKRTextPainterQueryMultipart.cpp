// The text painter's word-by-word queries: multipart bounds and text paths.
#include "qoncore/Assert.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

HRESULT ZKRTextPainter::QueryMultiPartBounds(IZKRCanvas*, IZKRGeometry*, zoltGeometryType,
                                             IZKRMultiPath**) {
    return E_NOTIMPL;
}

HRESULT ZKRTextPainter::QueryMultiPartTextPaths(IZKRCanvas*, IZKRGeometry*, zoltGeometryType,
                                                IZKRMultiPath**) {
    return E_NOTIMPL;
}

}  // namespace ZKR
