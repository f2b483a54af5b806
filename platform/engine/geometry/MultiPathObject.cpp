// Persisted block, version 1: i16 version (1), u32 path count n, then n path
// blocks (PathObject's block format). The count is checked against the bytes
// the stream holds (a path block takes at least 23 bytes); a failed load
// leaves the multipath unchanged.
#include "engine/geometry/MultiPathObject.h"

#include <limits>

#include "engine/geometry/Engine.h"
#include "engine/geometry/GeometryStream.h"
#include "engine/geometry/PathArea.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace zolt::engine {

using Trelmar::DPoint;
using Trelmar::DRect;

namespace {
constexpr int16_t kMultiPathVersion = 1;
constexpr uint64_t kMinPathBlock = 23;
}  // namespace

MultiPathObject::MultiPathObject(IZKREngine* engine) : m_engine(engine) {}

HRESULT MultiPathObject::Create(IZKREngine* engine, IZKRMultiPath** multiPath) {
    ZOLT_CHECK_POINTER(multiPath);
    *multiPath = nullptr;
    ComPtr<MultiPathObject> m = MakeComObject<MultiPathObject>(engine);
    if (!m)
        return E_OUTOFMEMORY;
    *multiPath = m.Detach();
    return S_OK;
}

// Every path that comes in from a caller passes through here, so the list holds only PathObjects
// made for this engine and never the caller's own object. A path of this class is copied through
// its PathData; any other is read through its interface into a SimplePath. On failure *copy is
// left as it was.
HRESULT MultiPathObject::CopyPath(IZKRPath* source, ComPtr<PathObject>* copy) const {
    ComPtr<PathObject> p = MakeComObject<PathObject>(m_engine.Get());
    if (!p)
        return E_OUTOFMEMORY;
    if (PathObject* own = PathObject::From(source)) {
        p->SetData(own->Data());
    } else {
        Trelmar::SimplePath s;
        const HRESULT hr = PathObject::ReadSimple(source, &s);
        if (FAILED(hr))
            return hr;
        PathData data;
        data.ReplaceSimple(std::move(s));
        p->SetData(data);
    }
    *copy = std::move(p);
    return S_OK;
}

HRESULT MultiPathObject::get_Engine(IZKREngine** engine) {
    ZOLT_CHECK_POINTER(engine);
    // A multipath made without an engine answers the process's engine. If there is none either,
    // the caller gets null and E_FAIL.
    IZKREngine* e = m_engine ? m_engine.Get() : ProcessEngine();
    *engine = e;
    if (!e)
        return E_FAIL;
    e->AddRef();
    return S_OK;
}

// The answer is given twice, as the return value and through the optional pointer. Paths without
// vertices count as nothing, so a multipath holding only such paths is empty. Not empty is
// S_FALSE, which SUCCEEDED also accepts.
HRESULT MultiPathObject::IsEmpty(VARIANT_BOOL* empty) {
    bool none = true;
    for (const ComPtr<PathObject>& p : m_paths)
        if (p->Data().VertexCount() > 0)
            none = false;
    if (empty)
        *empty = none ? VARIANT_TRUE : VARIANT_FALSE;
    return none ? S_OK : S_FALSE;
}

HRESULT MultiPathObject::get_GeometryType(LONG* type) {
    ZOLT_CHECK_POINTER(type);
    *type = zoltZKRGeometryTypeMultiPath;
    return S_OK;
}

HRESULT MultiPathObject::QueryBounds(DRect* bounds) {
    return QueryTransformedBounds(nullptr, bounds);
}

HRESULT MultiPathObject::QueryTransformedBounds(const Trelmar::Transformation2D* transformation,
                                                DRect* bounds) {
    ZOLT_CHECK_POINTER(bounds);
    // Starting from the empty rectangle makes a multipath without paths answer an empty one.
    bounds->SetEmpty();
    for (const ComPtr<PathObject>& p : m_paths) {
        DRect b;
        const HRESULT hr = p->QueryTransformedBounds(transformation, &b);
        if (FAILED(hr))
            return hr;
        bounds->Union(b);
    }
    return S_OK;
}

// Works on the stored paths in place, so a caller holding one from get_Path sees it move too.
HRESULT MultiPathObject::Transform(const Trelmar::Transformation2D* transformation) {
    ZOLT_CHECK_POINTER(transformation);
    for (const ComPtr<PathObject>& p : m_paths)
        p->Transform(transformation);
    SetDirty();
    return S_OK;
}

// The index runs through the vertices of all paths in list order. With paths of 4 and 3 vertices,
// index 5 becomes 5 - 4 = 1, the second vertex of the second path; index 7 is out of range. Paths
// without vertices are passed over.
HRESULT MultiPathObject::Query17(LONG index, DPoint* point, double* value) {
    ZOLT_CHECK_POINTER(point);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    *point = {nan, nan};
    if (value)
        *value = nan;
    if (index < 0)
        return ZKR_E_OUTOFRANGE;
    size_t at = static_cast<size_t>(index);
    for (const ComPtr<PathObject>& p : m_paths) {
        const size_t n = p->Data().VertexCount();
        if (at < n)
            return p->Query17(static_cast<LONG>(at), point, value);
        at -= n;
    }
    return ZKR_E_OUTOFRANGE;
}

HRESULT MultiPathObject::Clone(IZKRGeometry** clone) {
    ZOLT_CHECK_POINTER(clone);
    *clone = nullptr;
    ComPtr<IZKRMultiPath> copy;
    const HRESULT hr = CloneMultiPath(copy.Put());
    if (FAILED(hr))
        return hr;
    *clone = copy.Detach();
    return S_OK;
}

// Drops only this object's references; a path a caller still holds lives on.
HRESULT MultiPathObject::SetEmpty() {
    m_paths.clear();
    SetDirty();
    return S_OK;
}

// Copies each path, so later changes to either multipath leave the other alone. The clone is
// handed out only once complete, and *clone stays null on failure.
HRESULT MultiPathObject::CloneMultiPath(IZKRMultiPath** clone) {
    ZOLT_CHECK_POINTER(clone);
    *clone = nullptr;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        ComPtr<MultiPathObject> copy = MakeComObject<MultiPathObject>(m_engine.Get());
        if (!copy)
            return E_OUTOFMEMORY;
        for (const ComPtr<PathObject>& p : m_paths) {
            ComPtr<PathObject> c;
            const HRESULT hr = CopyPath(p.Get(), &c);
            if (FAILED(hr))
                return hr;
            copy->m_paths.push_back(std::move(c));
        }
        *clone = copy.Detach();
        return S_OK;
    });
}

HRESULT MultiPathObject::InsertPath(LONG index, IZKRPath* path) {
    ZOLT_CHECK_POINTER(path);
    // With three paths, 0 to 3 and -1 are accepted; both 3 and -1 append.
    if (index < -1 || (index >= 0 && static_cast<size_t>(index) > m_paths.size()))
        return ZKR_E_OUTOFRANGE;
    ZOLT_CHECK(m_paths.size() < 0x7FFFFFFF, E_OUTOFMEMORY);
    return Qon::CallAtBoundary([&]() -> HRESULT {
        ComPtr<PathObject> copy;
        // The copy is made before the list is touched, so a path that cannot be read leaves the
        // list as it was.
        const HRESULT hr = CopyPath(path, &copy);
        if (FAILED(hr))
            return hr;
        const size_t at = index < 0 ? m_paths.size() : static_cast<size_t>(index);
        m_paths.insert(m_paths.begin() + static_cast<long>(at), std::move(copy));
        SetDirty();
        return S_OK;
    });
}

// Appends all paths or none: the list changes only after every copy has succeeded. Null paths from
// the other multipath are skipped.
HRESULT MultiPathObject::AppendMultiPath(IZKRMultiPath* other) {
    ZOLT_CHECK_POINTER(other);
    return Qon::CallAtBoundary([&]() -> HRESULT {
        LONG count = 0;
        HRESULT hr = other->get_PathCount(&count);
        if (FAILED(hr))
            return hr;
        // Copied first: `other` may be this multipath.
        std::vector<ComPtr<PathObject>> added;
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IZKRPath> p;
            hr = other->get_Path(i, p.Put());
            if (FAILED(hr))
                return hr;
            if (!p)
                continue;
            ComPtr<PathObject> c;
            hr = CopyPath(p.Get(), &c);
            if (FAILED(hr))
                return hr;
            added.push_back(std::move(c));
        }
        // Comparing with the room left, and not adding the sizes, keeps the test from overflowing.
        // It relies on the list never exceeding 0x7FFFFFFF paths.
        if (added.size() > 0x7FFFFFFF - m_paths.size())
            return E_OUTOFMEMORY;
        m_paths.insert(m_paths.end(), added.begin(), added.end());
        SetDirty();
        return S_OK;
    });
}

// Gives out the stored path itself, not a copy, so changes made through it change this multipath.
HRESULT MultiPathObject::get_Path(LONG index, IZKRPath** path) {
    ZOLT_CHECK_POINTER(path);
    *path = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size())
        return ZKR_E_OUTOFRANGE;
    return ComPtr<IZKRPath>(m_paths[static_cast<size_t>(index)].Get()).CopyTo(path);
}

// The cast cannot lose anything, because InsertPath, AppendMultiPath and Load each hold the list
// to 0x7FFFFFFF paths.
HRESULT MultiPathObject::get_PathCount(LONG* count) {
    ZOLT_CHECK_POINTER(count);
    *count = static_cast<LONG>(m_paths.size());
    return S_OK;
}

// Treats each path as an area, combines the areas and writes the outline into result. For paths A,
// B and C, union gives all three together, intersection what they share, and difference A less B
// and C. The list itself is not edited.
HRESULT MultiPathObject::Clip34(IZKRPath* result, LONG operation, ICancelTracker*, LONG,
                                double tolerance) {
    ZOLT_CHECK_POINTER(result);
    ZOLT_CHECK(operation == zoltZKRGeometricOperationIntersection ||
                   operation == zoltZKRGeometricOperationUnion ||
                   operation == zoltZKRGeometricOperationDifference,
               E_INVALIDARG);
    return Qon::CallAtBoundary([&]() -> HRESULT {
        std::vector<Trelmar::SimplePath> shapes;
        std::vector<const Trelmar::SimplePath*> all;
        for (const ComPtr<PathObject>& p : m_paths)
            shapes.push_back(p->Data().Simple());
        // A separate loop, because growing shapes can move its elements and would leave earlier
        // pointers dangling.
        for (const Trelmar::SimplePath& s : shapes)
            all.push_back(&s);
        // One limit taken over all paths, so that every area is built with the same one.
        const double limit = CoordinateLimit(all);
        Overlay overlay;
        std::vector<BMultiPolygon> pieces;
        for (const Trelmar::SimplePath& s : shapes)
            pieces.push_back(BuildArea(s, tolerance, limit, overlay));
        BMultiPolygon area;
        if (operation == zoltZKRGeometricOperationUnion) {
            area = overlay.UnionAll(std::move(pieces));
        } else if (!pieces.empty()) {
            // The first area is the starting value and leaves the list, so the rest are combined
            // with it once each. Without paths the area stays empty, and with one path
            // intersection returns that path's area.
            area = std::move(pieces.front());
            pieces.erase(pieces.begin());
            if (operation == zoltZKRGeometricOperationIntersection) {
                for (const BMultiPolygon& piece : pieces)
                    area = overlay.Intersection(area, piece);
            } else {
                // The first path minus every later one.
                area = overlay.Difference(area, overlay.UnionAll(std::move(pieces)));
            }
        }
        Trelmar::SimplePath out;
        AreaToPath(area, &out);
        // Result is written only now, after all input has been read, so it may be one of this
        // multipath's own paths.
        if (PathObject* own = PathObject::From(result)) {
            PathData data = own->Data();
            data.ReplaceSimple(std::move(out));
            own->SetData(data);
            return S_OK;
        }
        // Someone else's path: rebuilt through its interface.
        HRESULT hr = result->SetEmpty();
        // Replays the outline vertex by vertex: a figure start becomes MoveTo, any other vertex
        // LineTo, and a closing flag adds CloseFigure after its vertex. A closed square of four
        // vertices gives one MoveTo, three LineTo and one CloseFigure. The first failure ends the
        // loop with result partly built.
        for (size_t i = 0; SUCCEEDED(hr) && i < out.vertices.size(); ++i) {
            const Trelmar::PathVertex& v = out.vertices[i];
            hr = (v.flags & Trelmar::VertexFigureStart) ? result->MoveTo(&v.point)
                                                        : result->LineTo(&v.point);
            if (SUCCEEDED(hr) && (v.flags & Trelmar::VertexCloses))
                hr = result->CloseFigure();
        }
        // Turns other success codes, such as S_FALSE from the last call, into plain S_OK.
        return FAILED(hr) ? hr : S_OK;
    });
}

// A path that refuses the kind does not stop the others; the first failure is remembered and
// returned at the end.
HRESULT MultiPathObject::put_Kind35(LONG kind) {
    HRESULT first = S_OK;
    for (const ComPtr<PathObject>& p : m_paths) {
        const HRESULT hr = p->put_Kind49(kind);
        if (FAILED(hr) && SUCCEEDED(first))
            first = hr;
    }
    // Set even after a failure, since other paths may have taken the new kind.
    SetDirty();
    return first;
}

HRESULT MultiPathObject::GetClassID(CLSID* clsid) {
    ZOLT_CHECK_POINTER(clsid);
    *clsid = CLSID_ZKRMultiPath;
    return S_OK;
}

HRESULT MultiPathObject::Load(IStream* stream) {
    ZOLT_CHECK_POINTER(stream);
    return Qon::CallAtBoundary([&]() -> HRESULT {
        int16_t version = 0;
        HRESULT hr = ReadValue(stream, &version);
        if (FAILED(hr))
            return hr;
        // A newer block has its own error, apart from a bad one: version 2 gives
        // ZKR_E_STREAMVERSION, version 0 gives E_FAIL.
        if (version > kMultiPathVersion)
            return ZKR_E_STREAMVERSION;
        if (version < 1)
            return E_FAIL;
        uint32_t n = 0;
        hr = ReadCount(stream, kMinPathBlock, &n);
        if (FAILED(hr))
            return hr;
        // Paths collect in a local list that replaces m_paths only after the last block has been
        // read.
        std::vector<ComPtr<PathObject>> paths;
        for (uint32_t i = 0; i < n; ++i) {
            PathData data;
            hr = PathObject::LoadData(stream, &data);
            if (FAILED(hr))
                return hr;
            ComPtr<PathObject> p = MakeComObject<PathObject>(m_engine.Get());
            if (!p)
                return E_OUTOFMEMORY;
            p->SetData(data);
            paths.push_back(std::move(p));
        }
        m_paths = std::move(paths);
        // The content now matches the stream, so there is nothing to save.
        SetDirty(false);
        return S_OK;
    });
}

// Writes in the order Load reads: version, count, then the paths. The count must stay a 32-bit
// unsigned value to match ReadCount. The first failed write stops the rest, and SaveCompleted
// receives that result together with clearDirty.
HRESULT MultiPathObject::Save(IStream* stream, BOOL clearDirty) {
    ZOLT_CHECK_POINTER(stream);
    HRESULT hr = Qon::QonStreamWrite(stream, kMultiPathVersion);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, static_cast<uint32_t>(m_paths.size()));
    for (size_t i = 0; SUCCEEDED(hr) && i < m_paths.size(); ++i)
        hr = PathObject::SaveData(stream, m_paths[i]->Data());
    return SaveCompleted(hr, clearDirty);
}

}  // namespace zolt::engine
