// The geometry wrapper's interface: one geometry of the geometry library,
// made from an engine geometry, tested against other wrappers and combined
// with them as areas. Booleans are 16-bit (-1 true, 0 false); "other" is
// another wrapper and must not be null.
#pragma once

#include "com/Unknown.h"
#include "engine/geometry/Geometry.h"
#include "trelmar/DRect.h"
#include "trelmar/SimplePath.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {
class FiguronWrapper;
}

struct IFiguronWrapper : IUnknown {
    // Replaces the wrapped geometry by the conversion of a path (a polygon
    // when `polygon` is non-zero, else a polyline; curves flattened within
    // the tolerance) or a multipoint.
    virtual HRESULT CreateFrom(IZKRGeometry* geometry, VARIANT_BOOL polygon, double tolerance) = 0;
    // Prepares the geometry for repeated relation tests.
    virtual HRESULT Accelerate() = 0;
    // Disjoint: -1 and S_OK; they meet: 0 and S_FALSE. `result` may be null.
    virtual HRESULT Disjoint(IFiguronWrapper* other, VARIANT_BOOL* result) = 0;
    // This geometry contains the other: -1 and S_OK; else 0 and S_FALSE.
    virtual HRESULT Contains(IFiguronWrapper* other, VARIANT_BOOL* result) = 0;
    // The envelope; four NaN when it cannot be had.
    virtual HRESULT QueryEnvelope(Trelmar::DRect* envelope) = 0;
    // The bounds of the envelope's corners under the transformation.
    virtual HRESULT QueryTransformedEnvelope(const Trelmar::Transformation2D* transformation,
                                             Trelmar::DRect* envelope) = 0;
    // Replaces this area by its combination with the other
    // (zoltZKRGeometricOperation: 0 intersection, 1 union, 3 difference).
    // The cancel tracker and the tolerance are not used.
    virtual HRESULT Combine(IFiguronWrapper* other, LONG operation, ICancelTracker* tracker,
                            double tolerance) = 0;
    // Contains and Disjoint against a vertex-list path: an area when its
    // line-only field is zero, else lines. `reserved` is not used.
    virtual HRESULT ContainsZKRGeometry(Trelmar::SimplePath* path, void* reserved,
                                        VARIANT_BOOL* result) = 0;
    virtual HRESULT DisjointZKRGeometry(Trelmar::SimplePath* path, void* reserved,
                                        VARIANT_BOOL* result) = 0;
    // A new wrapper with copies of the geometry and of the source path.
    virtual HRESULT Clone(IFiguronWrapper** clone) = 0;
    virtual HRESULT get_IsEmpty(VARIANT_BOOL* empty) = 0;
    // The implementation object behind the interface (not a counted reference).
    virtual HRESULT GetImplementation(ZKR::FiguronWrapper** implementation) = 0;
    // Maps the source path and the geometry in place.
    virtual HRESULT ApplyTransformation(const Trelmar::Transformation2D* transformation) = 0;
    // Clone, then ApplyTransformation on the copy.
    virtual HRESULT CloneTransformed(const Trelmar::Transformation2D* transformation,
                                     IFiguronWrapper** clone) = 0;
};
ZOLT_DECLARE_IID(IFiguronWrapper, "1B609269-6AB5-4282-A0C2-E40997DA1B94");
