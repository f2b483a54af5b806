// The text painter's operations that lay its text out: realisation, the
// text's frame and anchor and the geometric queries. They answer
// E_NOTIMPL until the layout is in place.
#include "qoncore/Assert.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

HRESULT ZKRTextPainter::QueryDefaultBounds(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                           zoltGeometryType type, LONG boundsType,
                                           Trelmar::DRect* bounds) {
    // The bounds type asked for is not read: default bounds are type 0.
    (void)boundsType;
    return QueryBounds(canvas, geometry, type, zoltZKRBoundsType{0}, bounds);
}

HRESULT ZKRTextPainter::QueryAreaFitFactor(IZKRCanvas*, IZKRGeometry*, zoltGeometryType, double*) {
    return E_NOTIMPL;
}

HRESULT ZKRTextPainter::QueryOutline(IZKRMultiPath*, IZKRCanvas*, IZKRGeometry*, zoltGeometryType,
                                     Trelmar::Transformation2D*) {
    return E_NOTIMPL;
}

HRESULT ZKRTextPainter::QueryBoundary(IZKRCanvas*, IZKRGeometry*, zoltGeometryType, SHORT,
                                      IZKRMultiPath**) {
    return E_NOTIMPL;
}

HRESULT ZKRTextPainter::QueryMultiPartBounds(IZKRCanvas*, IZKRGeometry*, zoltGeometryType,
                                             IZKRMultiPath**) {
    return E_NOTIMPL;
}

HRESULT ZKRTextPainter::QueryMultiPartTextPaths(IZKRCanvas*, IZKRGeometry*, zoltGeometryType,
                                                IZKRMultiPath**) {
    return E_NOTIMPL;
}

HRESULT ZKRTextPainter::QueryLinkBoundaries(IZKRCanvas*, IZKRGeometry*, zoltGeometryType,
                                            IZKRMultiPath**, IZKRMultiPath**, SAFEARRAY**) {
    return E_NOTIMPL;
}

}  // namespace ZKR
