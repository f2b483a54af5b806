// The text painter's area fit: how far an area must stretch to hold its text.
#include "qoncore/Assert.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

HRESULT ZKRTextPainter::QueryAreaFitFactor(IZKRCanvas*, IZKRGeometry*, zoltGeometryType, double*) {
    return E_NOTIMPL;
}

}  // namespace ZKR
