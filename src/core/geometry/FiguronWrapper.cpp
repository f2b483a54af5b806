/*
 * Builds a geometry-library geometry from an engine path or multipoint and answers relation,
 * envelope and area-combination requests on it. CreateFrom fills m_geometry and, for a path,
 * m_ipSourcePath; without a geometry the relation tests and combinations return E_FAIL. Relation
 * tests end in Relate, apart from IntersectsPoint, which brings its own tolerance. Combinations
 * end in Combine, which replaces m_geometry with the outcome. The library operators run inside
 * Guarded, so their exceptions reach callers as codes. A relation's answer is given twice: as S_OK
 * or S_FALSE, and through a result pointer that may be null.
 */
#include "core/geometry/FiguronWrapper.h"

#include <new>

#include "core/geometry/FiguronConverters.h"
#include "figuron/Operator_contains.h"
#include "figuron/Operator_difference.h"
#include "figuron/Operator_disjoint.h"
#include "figuron/Operator_intersection.h"
#include "figuron/Operator_union.h"
#include "figuron/Point.h"
#include "qoncore/Assert.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKR {

using namespace ZOLT::Figuron;

namespace {

// Runs a step that may throw; library and allocation failures become codes.
template <class F>
HRESULT Guarded(F&& step) noexcept {
    try {
        // The step's own code passes through unchanged, which lets a step return S_FALSE as a "no"
        // without it counting as a failure.
        return step();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// VARIANT_TRUE is -1, so a plain conversion of true, which gives 1, would not compare equal to it.
constexpr VARIANT_BOOL ToBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// The pointer is borrowed: GetImplementation stores `this` without adding a reference, so it is
// good only while the caller keeps the wrapper alive. The wrapper must not be null; callers check
// that first.
FiguronWrapper* ImplementationOf(IFiguronWrapper* wrapper) {
    FiguronWrapper* impl = nullptr;
    if (FAILED(wrapper->GetImplementation(&impl)))
        return nullptr;
    return impl;
}

// The geometry of another wrapper; null when it has none.
const Geometry* GeometryOf(IFiguronWrapper* wrapper) {
    FiguronWrapper* impl = ImplementationOf(wrapper);
    return impl ? impl->GetGeometry().get() : nullptr;
}

}  // namespace

FiguronWrapper::FiguronWrapper() : Implements(nullptr) {}

FiguronWrapper::~FiguronWrapper() {
    m_ipSourcePath.Reset();
    m_geometry.reset();
}

// Only paths and multipoints are taken; a multipath is refused with E_FAIL. `polygon` matters only
// for a path, and `tolerance` only for a path with curves.
HRESULT FiguronWrapper::CreateFrom(IZKRGeometry* geometry, VARIANT_BOOL polygon, double tolerance) {
    ZOLT_CHECK_POINTER(geometry);
    LONG type = zoltZKRGeometryTypeNull;
    HRESULT hr = geometry->get_GeometryType(&type);
    if (FAILED(hr))
        return hr;
    if (type != zoltZKRGeometryTypePath && type != zoltZKRGeometryTypeMultiPoint) {
        ZOLT_REPORT(
            "Error: unsupported geometry type during coversion to optimized representation");
        return E_FAIL;
    }
    // Everything is made first and stored only when all of it succeeded, so
    // a failure leaves the wrapper as it was.
    Ref<Geometry> converted;
    ComPtr<IZKRPath> source;
    try {
        if (type == zoltZKRGeometryTypePath) {
            source = QueryAs<IZKRPath>(geometry);
            if (!source)
                return E_NOINTERFACE;
            // S_OK means the path has curves, and another success code means it has none, so
            // failures must be sorted out before the comparison with S_OK.
            hr = source->HasCurves(nullptr);
            if (FAILED(hr))
                return hr;
            if (hr == S_OK) {
                // Curves: a copy is flattened within the tolerance and converted.
                ComPtr<IZKRPath> flat;
                // The flattening works on a copy because `source` is kept below and must retain
                // its curves.
                hr = source->ClonePath(flat.Put());
                if (FAILED(hr))
                    return hr;
                if (!flat)
                    return E_FAIL;
                hr = flat->put_Kind49(0);
                if (FAILED(hr))
                    return hr;
                hr = flat->HitTest50(tolerance, VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE);
                if (FAILED(hr))
                    return hr;
                converted = ZKRPathToFiguron(polygon != 0, flat.Get());
            } else {
                converted = ZKRPathToFiguron(polygon != 0, source.Get());
            }
        } else {
            ComPtr<IZKRMultiPoint> points = QueryAs<IZKRMultiPoint>(geometry);
            if (!points)
                return E_NOINTERFACE;
            converted = ZKRMultipointToFiguron(points.Get());
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        ZOLT_REPORT("error in conversion");
        return E_FAIL;
    }
    m_geometry = std::move(converted);
    // What is kept is a reference to the caller's path, curves included, not the flattened copy.
    if (source)
        m_ipSourcePath = std::move(source);
    return S_OK;
}

// Prepares the current geometry for faster relation tests; they do not require it. E_FAIL stands
// for no geometry, for a library that declined and for a library exception alike.
HRESULT FiguronWrapper::Accelerate() {
    if (!m_geometry)
        return E_FAIL;
    return Guarded([&] {
        const bool done = Operator_disjoint::local().accelerate_geometry(
            *m_geometry, nullptr, Geometry_acceleration_degree::medium);
        return done ? S_OK : E_FAIL;
    });
}

// The code mirrors the answer: S_OK for yes, S_FALSE for no. No spatial reference is passed to the
// operators, so no caller's tolerance plays a part here, unlike in IntersectsPoint.
HRESULT FiguronWrapper::Relate(Relation relation, const Geometry* other,
                               VARIANT_BOOL* result) const {
    // A failed disjoint test answers "disjoint", a failed containment "not contained".
    bool answer = relation == Relation::disjoint;
    // Stays E_FAIL when either geometry is missing; `result` is still written then, with the
    // default answer.
    HRESULT hr = E_FAIL;
    if (m_geometry && other) {
        hr = Guarded([&] {
            answer = relation == Relation::disjoint
                         ? Operator_disjoint::local().execute(*m_geometry, *other, nullptr)
                         : Operator_contains::local().execute(*m_geometry, *other, nullptr);
            return answer ? S_OK : S_FALSE;
        });
        if (FAILED(hr))
            answer = relation == Relation::disjoint;
    }
    if (result)
        *result = ToBool(answer);
    return hr;
}

// If the other wrapper holds no geometry, the result is VARIANT_TRUE and the code E_FAIL, so the
// code has to be checked before the answer is used. A null `other` returns before `result` is
// written.
HRESULT FiguronWrapper::Disjoint(IFiguronWrapper* other, VARIANT_BOOL* result) {
    ZOLT_CHECK_POINTER(other);
    return Relate(Relation::disjoint, GeometryOf(other), result);
}

HRESULT FiguronWrapper::Contains(IFiguronWrapper* other, VARIANT_BOOL* result) {
    ZOLT_CHECK_POINTER(other);
    return Relate(Relation::contains, GeometryOf(other), result);
}

HRESULT FiguronWrapper::QueryEnvelope(Trelmar::DRect* envelope) {
    return QueryEnvelopeImpl(envelope);
}

HRESULT FiguronWrapper::QueryEnvelopeImpl(Trelmar::DRect* envelope) {
    ZOLT_CHECK_POINTER(envelope);
    *envelope = Trelmar::DRect();
    if (!m_geometry)
        return S_OK;
    Envelope_2D e;
    // A library exception leaves the default rectangle and S_OK, just as a missing geometry does,
    // so the code does not tell these cases from a real envelope.
    if (FAILED(Guarded([&] {
            m_geometry->query_envelope_2D(e);
            return S_OK;
        })))
        return S_OK;
    *envelope = Trelmar::DRect(e.xmin, e.ymin, e.xmax, e.ymax);
    envelope->Normalize();
    return S_OK;
}

// The rectangle is transformed, not the geometry, so under a rotation the outcome need not be the
// tight envelope of the rotated geometry.
HRESULT FiguronWrapper::QueryTransformedEnvelope(const Trelmar::Transformation2D* transformation,
                                                 Trelmar::DRect* envelope) {
    ZOLT_CHECK_POINTER(transformation);
    ZOLT_CHECK_POINTER(envelope);
    QueryEnvelopeImpl(envelope);
    *envelope = transformation->ApplyToRect(*envelope);  // an empty one stays empty
    return S_OK;
}

// This geometry is the first operand and `other` the second, which matters for the difference. The
// outcome goes into this wrapper; `other` and the source path are left as they were.
HRESULT FiguronWrapper::Combine(IFiguronWrapper* other, LONG operation, ICancelTracker* /*tracker*/,
                                double /*tolerance*/) {
    ZOLT_CHECK_POINTER(other);
    const Geometry* theirs = GeometryOf(other);
    if (!m_geometry || !theirs)
        return E_FAIL;
    if (!m_geometry->is_area() || !theirs->is_area()) {
        ZOLT_REPORT("I bet this operation is intended for polygons");
        return E_FAIL;
    }
    // Checked before the switch, so its default branch can only mean the difference.
    if (operation != zoltZKRGeometricOperationIntersection &&
        operation != zoltZKRGeometricOperationUnion &&
        operation != zoltZKRGeometricOperationDifference) {
        ZOLT_REPORT("Error: unrecognized operation type");
        return E_FAIL;
    }
    return Guarded([&] {
        Ref<Geometry> combined;
        switch (operation) {
            case zoltZKRGeometricOperationIntersection:
                combined = Operator_intersection::local().execute(*m_geometry, *theirs, nullptr);
                break;
            case zoltZKRGeometricOperationUnion:
                combined = Operator_union::local().execute(*m_geometry, *theirs, nullptr);
                break;
            default:
                combined = Operator_difference::local().execute(*m_geometry, *theirs, nullptr);
                break;
        }
        // Reached only when the operator returned, so an exception leaves the previous geometry in
        // place.
        m_geometry = std::move(combined);
        return S_OK;
    });
}

HRESULT FiguronWrapper::RelateSimplePath(Relation relation, const Trelmar::SimplePath* path,
                                         VARIANT_BOOL* result) const {
    ZOLT_CHECK_POINTER(path);
    Ref<Multi_path> converted;
    // Curve control points are no vertices: a curved path cannot be read here.
    const HRESULT hr = path->HasCurves() ? E_FAIL : Guarded([&] {
        converted = SimplePathToFiguron(*path, path->lineOnly == 0);
        return S_OK;
    });
    if (FAILED(hr)) {
        // The same defaults as in Relate: an unreadable path gives VARIANT_TRUE for disjoint and
        // VARIANT_FALSE for contains, together with the failure code.
        if (result)
            *result = ToBool(relation == Relation::disjoint);
        return hr;
    }
    return Relate(relation, converted.get(), result);
}

HRESULT FiguronWrapper::ContainsZKRGeometry(Trelmar::SimplePath* path, void* /*reserved*/,
                                            VARIANT_BOOL* result) {
    return RelateSimplePath(Relation::contains, path, result);
}

HRESULT FiguronWrapper::DisjointZKRGeometry(Trelmar::SimplePath* path, void* /*reserved*/,
                                            VARIANT_BOOL* result) {
    return RelateSimplePath(Relation::disjoint, path, result);
}

// Makes an independent copy of both the geometry and the source path. `fresh` is the same object
// as `copy`, kept as a class pointer to reach the private members. The caller's pointer stays null
// unless everything succeeded.
HRESULT FiguronWrapper::Clone(IFiguronWrapper** clone) {
    ZOLT_CHECK_POINTER(clone);
    *clone = nullptr;
    FiguronWrapper* fresh = new (std::nothrow) FiguronWrapper();
    if (fresh == nullptr)
        return E_OUTOFMEMORY;
    // Owns the construction reference: a failure below destroys the copy.
    ComPtr<IFiguronWrapper> copy = ComPtr<IFiguronWrapper>::Attach(fresh);
    if (m_geometry) {
        const HRESULT hr = Guarded([&] {
            fresh->m_geometry = m_geometry->clone();
            return S_OK;
        });
        // Whatever stopped the library's clone is reported as E_OUTOFMEMORY.
        if (FAILED(hr))
            return E_OUTOFMEMORY;
    }
    if (m_ipSourcePath) {
        // The path is cloned rather than shared, because ApplyTransformation changes it in place
        // and would otherwise move the original's path too.
        const HRESULT hr = m_ipSourcePath->ClonePath(fresh->m_ipSourcePath.Put());
        if (FAILED(hr))
            return hr;
    }
    *clone = copy.Detach();
    return S_OK;
}

// Both answers are success codes: S_OK for empty, S_FALSE for not empty. A caller must compare
// with S_OK, as SUCCEEDED holds for both. A wrapper without a geometry counts as empty.
HRESULT FiguronWrapper::get_IsEmpty(VARIANT_BOOL* empty) {
    ZOLT_CHECK_POINTER(empty);
    *empty = VARIANT_TRUE;
    if (!m_geometry)
        return S_OK;
    const bool isEmpty = m_geometry->is_empty();
    *empty = ToBool(isEmpty);
    return isEmpty ? S_OK : S_FALSE;
}

HRESULT FiguronWrapper::GetImplementation(FiguronWrapper** implementation) {
    ZOLT_CHECK_POINTER(implementation);
    *implementation = this;
    return S_OK;
}

HRESULT FiguronWrapper::ApplyTransformation(const Trelmar::Transformation2D* transformation) {
    ZOLT_CHECK_POINTER(transformation);
    // The source path and the geometry are both transformed, so that they go on describing the
    // same place. The path goes first, and its failure returns before the geometry is touched.
    if (m_ipSourcePath) {
        const HRESULT hr = m_ipSourcePath->Transform(transformation);
        if (FAILED(hr))
            return hr;
    }
    if (!m_geometry)
        return S_OK;
    const HRESULT hr = Guarded([&] {
        m_geometry->apply_transformation(*transformation);
        return S_OK;
    });
    // Folds E_OUTOFMEMORY from Guarded into E_FAIL.
    return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT FiguronWrapper::CloneTransformed(const Trelmar::Transformation2D* transformation,
                                         IFiguronWrapper** clone) {
    ZOLT_CHECK_POINTER(transformation);
    // The clone shares neither geometry nor path with this wrapper, so transforming it leaves this
    // one unchanged.
    const HRESULT hr = Clone(clone);
    if (FAILED(hr))
        return hr;
    (*clone)->ApplyTransformation(transformation);
    return S_OK;
}

// Works in three stages: copy the path and open its closed figures, convert the copy to a wrapper,
// then relate the two geometries. `tolerance` serves only the first two stages; the relation
// itself does not use it.
HRESULT FiguronWrapper::TestAgainstZKRGeometry(IZKRPath* path, double tolerance, short mode,
                                               VARIANT_BOOL* result) {
    ZOLT_CHECK_POINTER(path);
    // The line is prepared on a copy: the caller's path keeps its storage
    // form, its closed figures and its curves.
    ComPtr<IZKRPath> line;
    HRESULT hr = path->ClonePath(line.Put());
    if (FAILED(hr))
        return hr;
    if (!line)
        return E_FAIL;
    ComPtr<IZKRSimplePathAccess> access = QueryAs<IZKRSimplePathAccess>(line.Get());
    if (!access)
        return E_NOINTERFACE;
    LONG kind = 0;
    hr = line->get_Kind48(&kind);
    if (FAILED(hr))
        return hr;
    Trelmar::SimplePath* simple = nullptr;
    if (kind == 1) {
        Trelmar::LinearPath* linear = nullptr;
        hr = access->QueryLinearPath(&linear);
        if (FAILED(hr))
            return hr;
        if (!linear)
            return E_FAIL;
        // With only open figures the linear path is already a line and goes to the conversion as
        // it is. Otherwise it must first be available as a simple path, the form
        // BreakClosedFigures takes.
        if (!linear->IsEveryFigureOpen()) {
            hr = line->put_Kind49(0);
            if (FAILED(hr))
                return hr;
            hr = access->QuerySimplePath(&simple);
            if (FAILED(hr))
                return hr;
            if (!simple)
                return E_FAIL;
            // Nothing is written back afterwards: the code relies on `simple` being the copy's own
            // storage, so that the conversion of `line` sees the opened figures.
            Trelmar::BreakClosedFigures(*simple);
        }
    } else {
        if (line->HasCurves(nullptr) == S_OK) {
            hr = line->HitTest50(tolerance, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE);
            if (FAILED(hr))
                return hr;
        }
        // Queried after the curve step, so that the figures checked and opened here are those
        // which that step left behind.
        hr = access->QuerySimplePath(&simple);
        if (FAILED(hr))
            return hr;
        if (!simple)
            return E_FAIL;
        if (!simple->IsEveryFigureOpen())
            Trelmar::BreakClosedFigures(*simple);
    }
    ComPtr<IFiguronWrapper> converted =
        ConvertToFiguronWrapper(line.Get(), VARIANT_FALSE, tolerance);
    if (!converted)
        return E_FAIL;
    // A bare pointer into `converted`, which therefore has to stay in scope until the relation has
    // been computed.
    const Geometry* theirs = GeometryOf(converted.Get());
    if (mode != 0)
        return Relate(Relation::contains, theirs, result);
    // Meeting is the opposite of disjoint, so answer and code are both turned round. When the
    // geometries touch, Relate gives VARIANT_FALSE and S_FALSE, and the caller gets VARIANT_TRUE
    // and S_OK.
    VARIANT_BOOL disjoint = VARIANT_TRUE;
    hr = Relate(Relation::disjoint, theirs, &disjoint);
    if (FAILED(hr)) {
        // Relate's default on failure is "disjoint", which here becomes "does not meet".
        if (result)
            *result = VARIANT_FALSE;
        return hr;
    }
    if (result)
        *result = ToBool(disjoint == VARIANT_FALSE);
    return disjoint == VARIANT_FALSE ? S_OK : S_FALSE;
}

// Turns the argument into a single path, converts that to a wrapper and passes it to Combine,
// which checks the operation and that both sides are areas. An unknown operation is thus refused
// only after the conversion.
HRESULT FiguronWrapper::CombinePolygon(IZKRGeometry* geometry, LONG operation,
                                       ICancelTracker* tracker, double tolerance) {
    ZOLT_CHECK_POINTER(geometry);
    LONG type = zoltZKRGeometryTypeNull;
    HRESULT hr = geometry->get_GeometryType(&type);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRGeometry> area;
    if (type == zoltZKRGeometryTypePath) {
        area = geometry;
    } else if (type == zoltZKRGeometryTypeMultiPath) {
        // The multipath's paths merged into one path of the same shape.
        ComPtr<IZKREngine> engine;
        // The merged path has to come from an engine, and the multipath supplies its own.
        hr = geometry->get_Engine(engine.Put());
        if (FAILED(hr))
            return hr;
        if (!engine)
            return E_FAIL;
        ComPtr<IZKRPath> merged;
        hr = engine->CreatePath(merged.Put());
        if (FAILED(hr))
            return hr;
        if (!merged)
            return E_FAIL;
        ComPtr<IZKRMultiPath> paths = QueryAs<IZKRMultiPath>(geometry);
        if (!paths)
            return E_NOINTERFACE;
        // Always a union, whatever `operation` says: this step only joins the parts, and the
        // requested operation follows in Combine.
        hr = paths->Clip34(merged.Get(), zoltZKRGeometricOperationUnion, tracker, 0, tolerance);
        if (FAILED(hr))
            return hr;
        area = merged;
    } else {
        ZOLT_REPORT("geometryType == path || geometryType == multipath");
        return E_INVALIDARG;
    }
    ComPtr<IFiguronWrapper> converted =
        ConvertToFiguronWrapper(area.Get(), VARIANT_TRUE, tolerance);
    if (!converted)
        return E_FAIL;
    return Combine(converted.Get(), operation, tracker, tolerance);
}

// Unlike Relate, this hands the operator a spatial reference, which is how `tolerance` reaches the
// library. Without a geometry, or on a library failure, the result is VARIANT_FALSE with a failure
// code.
HRESULT FiguronWrapper::IntersectsPoint(const Trelmar::DPoint& point, double tolerance,
                                        VARIANT_BOOL* result) {
    bool meets = false;
    HRESULT hr = E_FAIL;
    if (m_geometry) {
        hr = Guarded([&] {
            const Point probe(point.x, point.y);
            Envelope_2D extent;
            // The precision is set up from the extent of this geometry alone; the probe point does
            // not widen it.
            m_geometry->query_envelope_2D(extent);
            Spatial_reference_precision_descriptor precision;
            precision.initialize_2D(extent, tolerance);
            const Spatial_reference sr(precision);
            // The operator answers "disjoint", so its false becomes a meeting: VARIANT_TRUE and
            // S_OK.
            meets = !Operator_disjoint::local().execute(*m_geometry, probe, &sr);
            return meets ? S_OK : S_FALSE;
        });
        if (FAILED(hr))
            meets = false;
    }
    if (result)
        *result = ToBool(meets);
    return hr;
}

// A wrapper that yields no implementation object gives E_NOINTERFACE, and `result` is not written
// in that case.
HRESULT FiguronWrapper::Disjoint(IFiguronWrapper* wrapper, IFiguronWrapper* other,
                                 VARIANT_BOOL* result) {
    ZOLT_CHECK_POINTER(wrapper);
    FiguronWrapper* impl = ImplementationOf(wrapper);
    if (impl == nullptr)
        return E_NOINTERFACE;
    // Two arguments select the member function; the static overload of the same name takes three.
    return impl->Disjoint(other, result);
}

HRESULT FiguronWrapper::Contains(IFiguronWrapper* wrapper, IFiguronWrapper* other,
                                 VARIANT_BOOL* result) {
    ZOLT_CHECK_POINTER(wrapper);
    FiguronWrapper* impl = ImplementationOf(wrapper);
    if (impl == nullptr)
        return E_NOINTERFACE;
    return impl->Contains(other, result);
}

// The rectangle is reset before the wrapper is checked, so even a null or foreign wrapper leaves
// the caller with a default rectangle rather than old values.
HRESULT FiguronWrapper::QueryEnvelopeImpl(IFiguronWrapper* wrapper, Trelmar::DRect* envelope) {
    ZOLT_CHECK_POINTER(envelope);
    *envelope = Trelmar::DRect();
    ZOLT_CHECK_POINTER(wrapper);
    FiguronWrapper* impl = ImplementationOf(wrapper);
    if (impl == nullptr)
        return E_NOINTERFACE;
    return impl->QueryEnvelopeImpl(envelope);
}

HRESULT FiguronWrapper::IntersectsPoint(IFiguronWrapper* wrapper, const Trelmar::DPoint& point,
                                        double distance, VARIANT_BOOL* result) {
    ZOLT_CHECK_POINTER(wrapper);
    FiguronWrapper* impl = ImplementationOf(wrapper);
    if (impl == nullptr)
        return E_NOINTERFACE;
    return impl->IntersectsPoint(point, distance, result);
}

// `option` is the mode of the member function: 0 asks whether the two meet, any other value
// whether the wrapper contains the line.
HRESULT FiguronWrapper::TestAgainstZKRGeometry(IFiguronWrapper* test, IZKRGeometry* geometry,
                                               double tolerance, short option,
                                               VARIANT_BOOL* result) {
    ZOLT_CHECK_POINTER(test);
    ZOLT_CHECK_POINTER(geometry);
    FiguronWrapper* impl = ImplementationOf(test);
    if (impl == nullptr)
        return E_NOINTERFACE;
    // Multipoints, which CreateFrom accepts, are turned away here, since the test needs a path it
    // can copy and open. `result` is left unwritten then.
    ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry);
    if (!path)
        return ZKR_E_UNSUPPORTEDGEOMETRY;
    return impl->TestAgainstZKRGeometry(path.Get(), tolerance, option, result);
}

}  // namespace ZKR
