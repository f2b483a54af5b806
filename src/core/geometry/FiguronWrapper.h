// The geometry wrapper: one geometry of the geometry library made from an
// engine path or multipoint, with the relation tests and area combinations
// that intersection tests and marker clipping use. Creatable (object-table
// record 45); the system also calls the operations below IFiguronWrapper's
// directly on the implementation object.
#pragma once

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "engine/geometry/Geometry.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "figuron/Geometry.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/FiguronWrapper.h"
#include "trelmar/DPoint.h"

namespace ZKR {

class FiguronWrapper : public zolt::Implements<FiguronWrapper, ZKRFTMarshaller, IFiguronWrapper> {
public:
    ZOLT_CLASS_IDENTITY(FiguronWrapper)

    FiguronWrapper();
    ~FiguronWrapper() override;

    // IFiguronWrapper
    HRESULT CreateFrom(IZKRGeometry* geometry, VARIANT_BOOL polygon, double tolerance) override;
    HRESULT Accelerate() override;
    HRESULT Disjoint(IFiguronWrapper* other, VARIANT_BOOL* result) override;
    HRESULT Contains(IFiguronWrapper* other, VARIANT_BOOL* result) override;
    HRESULT QueryEnvelope(Trelmar::DRect* envelope) override;
    HRESULT QueryTransformedEnvelope(const Trelmar::Transformation2D* transformation,
                                     Trelmar::DRect* envelope) override;
    HRESULT Combine(IFiguronWrapper* other, LONG operation, ICancelTracker* tracker,
                    double tolerance) override;
    HRESULT ContainsZKRGeometry(Trelmar::SimplePath* path, void* reserved,
                                VARIANT_BOOL* result) override;
    HRESULT DisjointZKRGeometry(Trelmar::SimplePath* path, void* reserved,
                                VARIANT_BOOL* result) override;
    HRESULT Clone(IFiguronWrapper** clone) override;
    HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
    HRESULT GetImplementation(FiguronWrapper** implementation) override;
    HRESULT ApplyTransformation(const Trelmar::Transformation2D* transformation) override;
    HRESULT CloneTransformed(const Trelmar::Transformation2D* transformation,
                             IFiguronWrapper** clone) override;

    // The body of QueryEnvelope.
    HRESULT QueryEnvelopeImpl(Trelmar::DRect* envelope);
    // Tests this wrapper against the path drawn as a line: mode 0 answers
    // -1 (S_OK) when they meet, a non-zero mode -1 when this contains the
    // line. The caller's path is left as it is. `result` may be null.
    HRESULT TestAgainstZKRGeometry(IZKRPath* path, double tolerance, short mode,
                                   VARIANT_BOOL* result);
    // Combine with an engine path or multipath taken as an area.
    HRESULT CombinePolygon(IZKRGeometry* geometry, LONG operation, ICancelTracker* tracker,
                           double tolerance);
    // Whether the point comes within `tolerance` of the geometry.
    HRESULT IntersectsPoint(const Trelmar::DPoint& point, double tolerance, VARIANT_BOOL* result);

    // The same operations for callers that hold the interface: the wrapper
    // must be an object of this class (E_POINTER for a null one).
    static HRESULT Disjoint(IFiguronWrapper* wrapper, IFiguronWrapper* other, VARIANT_BOOL* result);
    static HRESULT Contains(IFiguronWrapper* wrapper, IFiguronWrapper* other, VARIANT_BOOL* result);
    static HRESULT QueryEnvelopeImpl(IFiguronWrapper* wrapper, Trelmar::DRect* envelope);
    static HRESULT IntersectsPoint(IFiguronWrapper* wrapper, const Trelmar::DPoint& point,
                                   double distance, VARIANT_BOOL* result);
    // A geometry that is not a path is refused with ZKR_E_UNSUPPORTEDGEOMETRY.
    static HRESULT TestAgainstZKRGeometry(IFiguronWrapper* test, IZKRGeometry* geometry,
                                          double tolerance, short option, VARIANT_BOOL* result);

    // The wrapped geometry (null until CreateFrom) and the path it was made from.
    const ZOLT::Figuron::Ref<ZOLT::Figuron::Geometry>& GetGeometry() const { return m_geometry; }
    IZKRPath* GetSourcePath() const { return m_ipSourcePath.Get(); }

private:
    enum class Relation { disjoint, contains };
    // The relation of this geometry and `other` with its answer and code;
    // a missing geometry or a library failure gives the relation's default.
    HRESULT Relate(Relation relation, const ZOLT::Figuron::Geometry* other,
                   VARIANT_BOOL* result) const;
    HRESULT RelateSimplePath(Relation relation, const Trelmar::SimplePath* path,
                             VARIANT_BOOL* result) const;

    ZOLT::Figuron::Ref<ZOLT::Figuron::Geometry> m_geometry;
    ComPtr<IZKRPath> m_ipSourcePath;
};

}  // namespace ZKR
