/*
 * Implements a COM path object as a thin layer over one PathData member, m_data, which holds the
 * vertices together with the per-vertex values, ids and z. Calls check their pointers and counts
 * first, then read or edit m_data, with most of the heavier work run through Qon::CallAtBoundary.
 * Successful edits to this object's m_data end in SetDirty, while calls that find nothing to do
 * tend to return early and leave the dirty state alone. Point-level edits go through MoveTo,
 * LineTo and EditSimple, and bounds, transforms and flattening are delegated to the PathFigures
 * functions. S_FALSE serves as a successful "no" or "nothing done", so SUCCEEDED alone does not
 * tell the answers apart.
 */
#include "engine/geometry/PathObject.h"

#include <cmath>
#include <limits>

#include "engine/geometry/CurveMath.h"
#include "engine/geometry/Engine.h"
#include "engine/geometry/PathCursor.h"
#include "engine/geometry/PathFigures.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace zolt::engine {

using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::SimplePath;

namespace {
// Query17 writes this to its outputs before checking the index, so a failed lookup leaves NaN
// there and not a plausible coordinate.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Control-point distance of a quarter circle drawn as one cubic Bezier.
constexpr double kKappa = 0.5522847498307936;
}  // namespace

PathObject::PathObject(IZKREngine* engine) : m_engine(engine) {}

HRESULT PathObject::Create(IZKREngine* engine, IZKRPath** path) {
    ZOLT_CHECK_POINTER(path);
    *path = nullptr;
    // The ComPtr owns the new object until Detach hands that one reference to the caller, so no
    // extra AddRef is needed.
    ComPtr<PathObject> p = MakeComObject<PathObject>(engine);
    if (!p)
        return E_OUTOFMEMORY;
    *path = p.Detach();
    return S_OK;
}

// Gives null for a null pointer as well as for another implementation of IZKRPath. No reference is
// added, so the result is usable only while the caller keeps `path` alive.
PathObject* PathObject::From(IZKRPath* path) {
    return dynamic_cast<PathObject*>(path);
}

// Copies the vertices, so later edits to `out` do not touch the source path. A foreign path is
// first assembled in a local result and moved to `out` at the end, which leaves `out` unchanged
// when one of the interface calls fails.
HRESULT PathObject::ReadSimple(IZKRPath* path, SimplePath* out) {
    ZOLT_CHECK_POINTER(path);
    if (PathObject* own = From(path)) {
        *out = own->m_data.Simple();
        return S_OK;
    }
    return Qon::CallAtBoundary([&]() -> HRESULT {
        LONG count = 0;
        HRESULT hr = path->get_PointCount(&count);
        if (FAILED(hr))
            return hr;
        // The count comes from another implementation; a negative one cast to size_t would ask for
        // a huge allocation.
        if (count < 0)
            return E_FAIL;
        std::vector<DPoint> points(static_cast<size_t>(count));
        std::vector<LONG> flags(static_cast<size_t>(count));
        if (count > 0) {
            hr = path->QueryPoints(points.data(), flags.data(), count);
            if (FAILED(hr))
                return hr;
        }
        LONG rule = 0;
        SimplePath result;
        // A failing get_FillRule is tolerated: the path is still read, just without the winding
        // flag.
        if (SUCCEEDED(path->get_FillRule(&rule)) && rule == zoltZKRFillRuleWinding)
            result.flags |= Trelmar::PathWindingFill;
        for (LONG i = 0; i < count; ++i) {
            // Only the bits in 0x29 are kept from a foreign flag word, so 0xFF becomes 0x29 and
            // 0x06 becomes 0. The path-level PathHasBeziers flag is then rebuilt from the control
            // vertices, since the interface does not deliver it with the points.
            const uint8_t f = static_cast<uint8_t>(flags[i] & 0x29);
            result.vertices.push_back({points[i], f});
            if (f & Trelmar::VertexControl)
                result.flags |= Trelmar::PathHasBeziers;
        }
        *out = std::move(result);
        return S_OK;
    });
}

// --- IZKRGeometry -----------------------------------------------------------

HRESULT PathObject::get_Engine(IZKREngine** engine) {
    ZOLT_CHECK_POINTER(engine);
    // An engine given at construction wins over the process's. It is looked up on each call and
    // not stored, and the caller receives its own reference. With neither available the output is
    // null and the call fails.
    IZKREngine* e = m_engine ? m_engine.Get() : ProcessEngine();
    *engine = e;
    if (!e)
        return E_FAIL;
    e->AddRef();
    return S_OK;
}

// The answer is given twice, in the optional output and as S_OK or S_FALSE, so a caller may pass
// null and test the return value.
HRESULT PathObject::IsEmpty(VARIANT_BOOL* empty) {
    const bool none = m_data.VertexCount() == 0;
    if (empty)
        *empty = none ? VARIANT_TRUE : VARIANT_FALSE;
    return none ? S_OK : S_FALSE;
}

HRESULT PathObject::get_GeometryType(LONG* type) {
    ZOLT_CHECK_POINTER(type);
    *type = zoltZKRGeometryTypePath;
    return S_OK;
}

HRESULT PathObject::QueryBounds(DRect* bounds) {
    ZOLT_CHECK_POINTER(bounds);
    return Qon::CallAtBoundary([&] {
        *bounds = PathBounds(m_data.Simple(), nullptr);
        return S_OK;
    });
}

HRESULT PathObject::QueryTransformedBounds(const Trelmar::Transformation2D* transformation,
                                           DRect* bounds) {
    ZOLT_CHECK_POINTER(bounds);
    return Qon::CallAtBoundary([&] {
        *bounds = PathBounds(m_data.Simple(), transformation);
        return S_OK;
    });
}

HRESULT PathObject::Transform(const Trelmar::Transformation2D* transformation) {
    ZOLT_CHECK_POINTER(transformation);
    // An identity transformation changes no vertex, so the path is not marked as modified.
    if (transformation->IsIdentity())
        return S_OK;
    m_data.Transform(*transformation);
    SetDirty();
    return S_OK;
}

// Reads one vertex and, if `value` is given, the value stored at the same index. Valid indices run
// from 0 to VertexCount() - 1; on an empty path every index is out of range.
HRESULT PathObject::Query17(LONG index, DPoint* point, double* value) {
    ZOLT_CHECK_POINTER(point);
    *point = {kNaN, kNaN};
    if (value)
        *value = kNaN;
    if (index < 0 || static_cast<size_t>(index) >= m_data.VertexCount())
        return ZKR_E_OUTOFRANGE;
    return Qon::CallAtBoundary([&] {
        *point = m_data.Simple().vertices[static_cast<size_t>(index)].point;
        if (value)
            *value = m_data.Values()[static_cast<size_t>(index)];
        return S_OK;
    });
}

// Goes through ClonePath and passes on the reference held by `copy` as the base interface pointer.
HRESULT PathObject::Clone(IZKRGeometry** clone) {
    ZOLT_CHECK_POINTER(clone);
    *clone = nullptr;
    ComPtr<IZKRPath> copy;
    const HRESULT hr = ClonePath(copy.Put());
    if (FAILED(hr))
        return hr;
    *clone = copy.Detach();
    return S_OK;
}

// --- building -----------------------------------------------------------------

HRESULT PathObject::SetEmpty() {
    m_data.Clear();
    SetDirty();
    return S_OK;
}

HRESULT PathObject::Call20() {
    m_data.SetHasValues();
    SetDirty();
    return S_OK;
}

HRESULT PathObject::MoveTo(const DPoint* point) {
    ZOLT_CHECK_POINTER(point);
    return MoveToXY(point->x, point->y);
}

HRESULT PathObject::LineTo(const DPoint* point) {
    ZOLT_CHECK_POINTER(point);
    return LineToXY(point->x, point->y);
}

HRESULT PathObject::MoveToXY(double x, double y) {
    return Qon::CallAtBoundary([&] {
        m_data.MoveTo({x, y});
        SetDirty();
        return S_OK;
    });
}

HRESULT PathObject::LineToXY(double x, double y) {
    return Qon::CallAtBoundary([&] {
        m_data.LineTo({x, y});
        SetDirty();
        return S_OK;
    });
}

HRESULT PathObject::BezierTo(const DPoint* control1, const DPoint* control2, const DPoint* end) {
    ZOLT_CHECK_POINTER(control1);
    ZOLT_CHECK_POINTER(control2);
    ZOLT_CHECK_POINTER(end);
    return Qon::CallAtBoundary([&] {
        m_data.EditSimple([&](SimplePath& p) { p.BezierTo(*control1, *control2, *end); });
        SetDirty();
        return S_OK;
    });
}

HRESULT PathObject::ClonePath(IZKRPath** clone) {
    ZOLT_CHECK_POINTER(clone);
    *clone = nullptr;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        // The copy takes m_engine as it is, possibly null, and not the engine get_Engine would
        // find. A path without its own engine therefore yields a clone that also looks up the
        // process's engine when asked.
        ComPtr<PathObject> copy = MakeComObject<PathObject>(m_engine.Get());
        if (!copy)
            return E_OUTOFMEMORY;
        // Assigning the whole PathData brings values, ids and z along with the vertices; copying
        // only the simple path would lose them.
        copy->m_data = m_data;
        *clone = copy.Detach();
        return S_OK;
    });
}

HRESULT PathObject::CloseFigure() {
    // When PathData reports that it closed nothing, the caller gets S_FALSE and the object is not
    // marked modified.
    if (!m_data.CloseFigure())
        return S_FALSE;
    SetDirty();
    return S_OK;
}

HRESULT PathObject::get_PointCount(LONG* count) {
    ZOLT_CHECK_POINTER(count);
    *count = static_cast<LONG>(std::min<size_t>(m_data.VertexCount(), 0x7FFFFFFF));
    return S_OK;
}

// Copies the first `count` vertices, which may be fewer than the path has but not more. Either
// array may be null, though not both, and a count of 0 succeeds even with two null pointers.
HRESULT PathObject::QueryPoints(DPoint* points, LONG* flags, LONG count) {
    ZOLT_CHECK(count >= 0, E_INVALIDARG);
    if (count == 0)
        return S_OK;
    ZOLT_CHECK(points || flags, E_POINTER);
    if (static_cast<size_t>(count) > m_data.VertexCount())
        return ZKR_E_OUTOFRANGE;
    return Qon::CallAtBoundary([&] {
        const SimplePath& s = m_data.Simple();
        for (LONG i = 0; i < count; ++i) {
            if (points)
                points[i] = s.vertices[static_cast<size_t>(i)].point;
            if (flags)
                flags[i] = s.vertices[static_cast<size_t>(i)].flags;
        }
        return S_OK;
    });
}

HRESULT PathObject::QueryPointsZ(double* xyz, LONG* flags, LONG count) {
    ZOLT_CHECK(count >= 0, E_INVALIDARG);
    if (count == 0)
        return S_OK;
    ZOLT_CHECK_POINTER(xyz);
    if (static_cast<size_t>(count) > m_data.VertexCount())
        return ZKR_E_OUTOFRANGE;
    return Qon::CallAtBoundary([&] {
        const SimplePath& s = m_data.Simple();
        const std::vector<double>& z = m_data.Z();
        // Each vertex fills three consecutive doubles, so vertex 2 lands in xyz[6], xyz[7] and
        // xyz[8]. The buffer must hold 3 * count doubles; `flags`, if given, holds `count`
        // entries.
        for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
            xyz[3 * i] = s.vertices[i].point.x;
            xyz[3 * i + 1] = s.vertices[i].point.y;
            xyz[3 * i + 2] = z[i];
            if (flags)
                flags[i] = s.vertices[i].flags;
        }
        return S_OK;
    });
}

HRESULT PathObject::put_FillRule(LONG rule) {
    ZOLT_CHECK(rule == zoltZKRFillRuleAlternate || rule == zoltZKRFillRuleWinding, E_INVALIDARG);
    m_data.SetFlags(rule == zoltZKRFillRuleWinding ? Trelmar::PathWindingFill : 0u);
    SetDirty();
    return S_OK;
}

HRESULT PathObject::HasCurves(VARIANT_BOOL* curves) {
    const bool any = m_data.HasCurves();
    if (curves)
        *curves = any ? VARIANT_TRUE : VARIANT_FALSE;
    return any ? S_OK : S_FALSE;
}

HRESULT PathObject::get_FillRule(LONG* rule) {
    ZOLT_CHECK_POINTER(rule);
    *rule = (m_data.Flags() & Trelmar::PathWindingFill) ? zoltZKRFillRuleWinding
                                                        : zoltZKRFillRuleAlternate;
    return S_OK;
}

// Appends a copy of `piece`, optionally transformed, after the existing vertices. Because the
// piece is copied before m_data is edited, a path can be appended to itself. An empty piece is a
// successful no-op. The transformation is applied to the points only; values, ids and z are
// carried over unchanged.
HRESULT PathObject::Call34(IZKRPath* piece, const Trelmar::Transformation2D* transformation) {
    ZOLT_CHECK_POINTER(piece);
    return Qon::CallAtBoundary([&]() -> HRESULT {
        SimplePath add;
        const HRESULT hr = ReadSimple(piece, &add);
        if (FAILED(hr))
            return hr;
        if (add.vertices.empty())
            return S_OK;
        // Per-vertex data can be read only from a PathObject; for any other implementation `extra`
        // stays default-constructed.
        PathData extra;
        if (PathObject* own = From(piece))
            extra = own->m_data;
        if (transformation)
            TransformPath(add, *transformation);
        // Without a start flag on its first vertex the piece would run on from the last figure
        // already in the path.
        if (!(add.vertices.front().flags & Trelmar::VertexFigureStart))
            add.vertices.front().flags |= Trelmar::VertexFigureStart;
        // Taken before the insertion, this is the index of the first appended vertex. Appending 3
        // vertices to a path of 4 gives 4, so the loop below fills entries 4, 5 and 6.
        const size_t before = m_data.VertexCount();
        m_data.EditSimple([&](SimplePath& p) {
            p.vertices.insert(p.vertices.end(), add.vertices.begin(), add.vertices.end());
            // Only the bits in PathCurveMask are merged from the piece; its other path flags are
            // dropped.
            p.flags |= add.flags & Trelmar::PathCurveMask;
        });
        // The sizes match only if `extra` describes the very vertices that were appended, which
        // makes index i mean the same vertex in both.
        if (extra.VertexCount() == add.vertices.size()) {
            std::vector<double>& v = m_data.Values();
            std::vector<double>& ids = m_data.Ids();
            std::vector<double>& z = m_data.Z();
            for (size_t i = 0; i < add.vertices.size() && before + i < v.size(); ++i) {
                v[before + i] = extra.Values()[i];
                ids[before + i] = extra.Ids()[i];
                z[before + i] = extra.Z()[i];
            }
            // The flag is raised when the piece has values, but a piece without them does not
            // clear it here.
            if (extra.HasValues())
                m_data.SetHasValues();
        }
        SetDirty();
        return S_OK;
    });
}

HRESULT PathObject::Query41(IZKRPathCursor** cursor) {
    ZOLT_CHECK_POINTER(cursor);
    *cursor = nullptr;
    return Qon::CallAtBoundary([&] { return PathCursor::Create(m_data, cursor); });
}

// The three VARIANT_BOOL arguments are ignored. A path without curves succeeds at once and is not
// marked modified.
HRESULT PathObject::Flatten(double tolerance, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL) {
    if (!m_data.HasCurves())
        return S_OK;
    return Qon::CallAtBoundary([&] {
        // The bounds are measured while the curves are still in place, since EffectiveTolerance
        // takes them as input.
        const double tol = EffectiveTolerance(tolerance, PathBounds(m_data.Simple(), nullptr));
        std::vector<size_t> source;
        // Flattening works on a copy, so m_data keeps its curves until the finished list is moved
        // in.
        SimplePath flat = m_data.Simple();
        FlattenInPlace(flat, tol, &source);
        // `source` names the old vertex behind each new one, letting PathData carry its per-vertex
        // data over to a list of a different length.
        m_data.EditSimple([&](SimplePath& p) { p = std::move(flat); }, &source);
        SetDirty();
        return S_OK;
    });
}

HRESULT PathObject::get_FigureCount(LONG* count) {
    ZOLT_CHECK_POINTER(count);
    *count = static_cast<LONG>(std::min<size_t>(m_data.FigureCount(), 0x7FFFFFFF));
    return S_OK;
}

// Fills records of x, y and value for `count` vertices beginning at `first`; note that `count`
// comes before `first` in the argument list.
HRESULT PathObject::Query45(double* records, LONG count, LONG first) {
    ZOLT_CHECK_POINTER(records);
    ZOLT_CHECK(count >= 0, E_INVALIDARG);
    const size_t n = m_data.VertexCount();
    // Checking `first` against n beforehand keeps the unsigned subtraction from wrapping, and
    // comparing with the remainder avoids overflow in first + count. With n = 10 and first = 8, a
    // count of 2 passes and 3 fails. Starting at n is allowed only with a count of 0.
    if (first < 0 || static_cast<size_t>(first) > n ||
        static_cast<size_t>(count) > n - static_cast<size_t>(first))
        return ZKR_E_OUTOFRANGE;
    return Qon::CallAtBoundary([&] {
        const SimplePath& s = m_data.Simple();
        const std::vector<double>& values = m_data.Values();
        for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
            const size_t at = static_cast<size_t>(first) + i;
            records[3 * i] = s.vertices[at].point.x;
            records[3 * i + 1] = s.vertices[at].point.y;
            records[3 * i + 2] = values[at];
        }
        return S_OK;
    });
}

namespace {
// Overwrites the first `count` entries and leaves the rest as they were. It cannot grow the
// target, so the vertices must exist before their z or ids are set. A count of 0 succeeds without
// looking at `data`.
HRESULT SetVertexData(std::vector<double>& target, const double* data, LONG count) {
    ZOLT_CHECK(count >= 0, E_INVALIDARG);
    if (count == 0)
        return S_OK;
    ZOLT_CHECK_POINTER(data);
    if (static_cast<size_t>(count) > target.size())
        return ZKR_E_OUTOFRANGE;
    std::copy(data, data + count, target.begin());
    return S_OK;
}
}  // namespace

HRESULT PathObject::SetPointsZ(const double* z, LONG count) {
    const HRESULT hr = SetVertexData(m_data.Z(), z, count);
    if (SUCCEEDED(hr))
        SetDirty();
    return hr;
}

HRESULT PathObject::SetVertexIds(const double* ids, LONG count) {
    const HRESULT hr = SetVertexData(m_data.Ids(), ids, count);
    if (SUCCEEDED(hr))
        SetDirty();
    return hr;
}

HRESULT PathObject::get_Kind48(LONG* kind) {
    ZOLT_CHECK_POINTER(kind);
    *kind = m_data.Kind();
    return S_OK;
}

HRESULT PathObject::put_Kind49(LONG kind) {
    return Qon::CallAtBoundary([&]() -> HRESULT {
        // A kind that PathData refuses gives E_FAIL and does not mark the object modified.
        if (!m_data.SetKind(kind))
            return E_FAIL;
        SetDirty();
        return S_OK;
    });
}

HRESULT PathObject::Call53(double x, double y, double value) {
    return Qon::CallAtBoundary([&] {
        m_data.SetHasValues();
        m_data.MoveTo({x, y});
        // MoveTo has to come first: back() must be the new vertex's entry, or the value would
        // overwrite that of the vertex before it.
        m_data.Values().back() = value;
        SetDirty();
        return S_OK;
    });
}

HRESULT PathObject::Call54() {
    m_data.CloseAllFigures();
    SetDirty();
    return S_OK;
}

HRESULT PathObject::Call58(double value) {
    // Guards the back() below, which is undefined on an empty vector.
    if (m_data.VertexCount() == 0)
        return ZKR_E_OUTOFRANGE;
    return Qon::CallAtBoundary([&] {
        m_data.SetHasValues();
        m_data.Values().back() = value;
        SetDirty();
        return S_OK;
    });
}

// Appends one closed figure of four cubic quarter arcs and keeps existing figures. It starts at
// the +x end of the ellipse and turns toward +y. Each arc's control points sit kKappa times the
// radius along the tangents: for center (0, 0) and both radii 10, the first arc runs from (10, 0)
// by (10, 5.523) and (5.523, 10) to (0, 10). The last arc returns to the starting point before the
// figure is closed.
HRESULT PathObject::AddEllipse(const DPoint& c, double rx, double ry) {
    return Qon::CallAtBoundary([&] {
        const double kx = rx * kKappa;
        const double ky = ry * kKappa;
        m_data.EditSimple([&](SimplePath& p) {
            p.MoveTo({c.x + rx, c.y});
            p.BezierTo({c.x + rx, c.y + ky}, {c.x + kx, c.y + ry}, {c.x, c.y + ry});
            p.BezierTo({c.x - kx, c.y + ry}, {c.x - rx, c.y + ky}, {c.x - rx, c.y});
            p.BezierTo({c.x - rx, c.y - ky}, {c.x - kx, c.y - ry}, {c.x, c.y - ry});
            p.BezierTo({c.x + kx, c.y - ry}, {c.x + rx, c.y - ky}, {c.x + rx, c.y});
            p.CloseFigure();
        });
        SetDirty();
        return S_OK;
    });
}

HRESULT PathObject::Query69(const DPoint* center, const DPoint* halfExtents, LONG shape) {
    ZOLT_CHECK_POINTER(center);
    ZOLT_CHECK_POINTER(halfExtents);
    ZOLT_CHECK(shape == zoltZKRMarkerShapeEllipse, E_INVALIDARG);
    // The signs of the half extents are dropped, so (-5, 3) and (5, 3) give the same ellipse.
    return AddEllipse(*center, std::fabs(halfExtents->x), std::fabs(halfExtents->y));
}

HRESULT PathObject::Query70(const DPoint* center, double radius) {
    ZOLT_CHECK_POINTER(center);
    // Written as >= so that a NaN radius fails the check too. A radius of zero is valid but adds
    // nothing and answers S_FALSE.
    ZOLT_CHECK(radius >= 0.0, E_INVALIDARG);
    if (radius == 0.0)
        return S_FALSE;
    return AddEllipse(*center, radius, radius);
}

// Replaces the whole content, unlike AddEllipse and Query74, which append. The first point starts
// the figure and the others become lines. With a count of 0 the path simply ends up empty, and
// `closed` has no effect.
HRESULT PathObject::SetFigure(const DPoint* points, LONG count, bool closed) {
    ZOLT_CHECK(count >= 0, E_INVALIDARG);
    if (count > 0)
        ZOLT_CHECK_POINTER(points);
    return Qon::CallAtBoundary([&] {
        m_data.Clear();
        for (LONG i = 0; i < count; ++i) {
            if (i == 0)
                m_data.MoveTo(points[i]);
            else
                m_data.LineTo(points[i]);
        }
        if (closed && count > 0)
            m_data.CloseFigure();
        SetDirty();
        return S_OK;
    });
}

HRESULT PathObject::Query72(const DPoint* points, LONG count) {
    return SetFigure(points, count, false);
}

HRESULT PathObject::Query73(const DPoint* points, LONG count) {
    return SetFigure(points, count, true);
}

HRESULT PathObject::Query74(const DRect* rectangle) {
    ZOLT_CHECK_POINTER(rectangle);
    DRect r = *rectangle;
    // Normalizing a local copy first means the corner order below does not depend on how the
    // caller ordered the edges, and the caller's rectangle stays untouched.
    r.Normalize();
    if (r.IsEmpty())
        return S_FALSE;
    return Qon::CallAtBoundary([&] {
        // Four corners are enough, since closing the figure supplies the side from (xmin, ymax)
        // back to (xmin, ymin).
        m_data.MoveTo({r.xmin, r.ymin});
        m_data.LineTo({r.xmax, r.ymin});
        m_data.LineTo({r.xmax, r.ymax});
        m_data.LineTo({r.xmin, r.ymax});
        m_data.CloseFigure();
        SetDirty();
        return S_OK;
    });
}

HRESULT PathObject::Query76(double* value) {
    ZOLT_CHECK_POINTER(value);
    *value = m_data.PathValue();
    return S_OK;
}

HRESULT PathObject::SetPathValue(double value) {
    m_data.SetPathValue(value);
    SetDirty();
    return S_OK;
}

// Builds a complete vertex list from arrays and swaps it in for the old one. Null `flags` makes
// all points plain vertices of a single open figure.
HRESULT PathObject::Call84(const DPoint* points, const LONG* flags, LONG count) {
    ZOLT_CHECK(count >= 0, E_INVALIDARG);
    if (count > 0)
        ZOLT_CHECK_POINTER(points);
    return Qon::CallAtBoundary([&] {
        SimplePath p;
        for (LONG i = 0; i < count; ++i) {
            uint8_t f = flags ? static_cast<uint8_t>(flags[i] & 0x29) : 0;
            // The first vertex starts a figure whatever its flag word says, so the list always has
            // a figure to belong to.
            if (i == 0)
                f |= Trelmar::VertexFigureStart;
            if (f & Trelmar::VertexControl)
                p.flags |= Trelmar::PathHasBeziers;
            p.vertices.push_back({points[i], f});
        }
        m_data.ReplaceSimple(std::move(p));
        SetDirty();
        return S_OK;
    });
}

// Answers S_OK when there is at least one figure and all figures are closed, otherwise S_FALSE;
// mode 0 is the only one accepted.
HRESULT PathObject::Query88(LONG mode) {
    ZOLT_CHECK(mode == 0, E_INVALIDARG);
    return Qon::CallAtBoundary([&] {
        const SimplePath& s = m_data.Simple();
        if (s.FigureCount() == 0)
            return S_FALSE;
        // Every figure's last vertex closes it.
        for (size_t i = 0; i < s.vertices.size(); ++i) {
            // A figure ends at the end of the list or just before the next start flag. With starts
            // at 0 and 3 in a list of 5, the vertices tested for VertexCloses are 2 and 4.
            const bool last = i + 1 == s.vertices.size() ||
                              (s.vertices[i + 1].flags & Trelmar::VertexFigureStart);
            if (last && !(s.vertices[i].flags & Trelmar::VertexCloses))
                return S_FALSE;
        }
        return S_OK;
    });
}

// --- IZKRSimplePathAccess -----------------------------------------------------

HRESULT PathObject::QuerySimplePath(SimplePath** path) {
    ZOLT_CHECK_POINTER(path);
    return Qon::CallAtBoundary([&]() -> HRESULT {
        *path = m_data.SimpleStorage();
        if (!*path)
            return E_FAIL;
        // The caller gets a writable pointer, and changes made through it bypass this class's
        // methods. The object is therefore marked modified now, even if the caller only reads.
        SetDirty();
        return S_OK;
    });
}

HRESULT PathObject::QueryLinearPath(Trelmar::LinearPath** path) {
    ZOLT_CHECK_POINTER(path);
    return Qon::CallAtBoundary([&]() -> HRESULT {
        *path = m_data.LinearStorage();
        // Null from PathData means no linear storage can be offered, which is reported as E_FAIL
        // without marking the object modified.
        if (!*path)
            return E_FAIL;
        SetDirty();
        return S_OK;
    });
}

}  // namespace zolt::engine
