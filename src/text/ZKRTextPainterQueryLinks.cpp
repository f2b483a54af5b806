// The text painter's link boundaries: where the links of its text lie.
#include "qoncore/Assert.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

HRESULT ZKRTextPainter::QueryLinkBoundaries(IZKRCanvas*, IZKRGeometry*, zoltGeometryType,
                                            IZKRMultiPath**, IZKRMultiPath**, SAFEARRAY**) {
    return E_NOTIMPL;
}

}  // namespace ZKR
