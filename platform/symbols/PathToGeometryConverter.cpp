/*
 * Converts an engine path into host polygons and polylines in three stages. FiguresOf cuts the
 * flat vertex and flag lists into figures, the converter decides for each whether it becomes a
 * ring or a line, and Assembly builds the host part and puts it into a shared or a new whole. The
 * finished geometries collect in the Assembly and reach the caller's list only after the whole
 * loop has succeeded.
 */
#include "symbols/PathToGeometryConverter.h"

#include "com/Instance.h"
#include "host/HostMultiPart.h"
#include "host/HostMultiPartClasses.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"
#include "trelmar/SimplePath.h"

namespace ZKR {

namespace {

// One figure of a path; `controls` may be shorter than the number of segments, and a segment
// without an entry is straight.
struct Figure {
    std::vector<Trelmar::DPoint> points;
    // controls[i] holds the two control points of a Bezier from point i to
    // point i + 1; straight segments have none.
    std::vector<std::vector<Trelmar::DPoint>> controls;
    bool closed = false;

    bool Curved() const {
        for (const std::vector<Trelmar::DPoint>& c : controls)
            if (c.size() == 2)
                return true;
        return false;
    }
};

// The figures of the path's vertex list. A Bezier's two control points
// precede its end point; stray control points are dropped.
std::vector<Figure> FiguresOf(const std::vector<Trelmar::DPoint>& points,
                              const std::vector<LONG>& flags) {
    std::vector<Figure> figures;
    std::vector<Trelmar::DPoint> pending;
    bool open = false;
    for (size_t i = 0; i < points.size(); ++i) {
        if (flags[i] & Trelmar::VertexControl) {
            pending.push_back(points[i]);
            continue;
        }
        // A vertex after a closing one starts a new figure even without the start flag.
        if (!open || (flags[i] & Trelmar::VertexFigureStart)) {
            figures.emplace_back();
            open = true;
        } else {
            // Sized before the new point is added, so the last slot belongs to the segment ending
            // here: with points 0 and 1 stored, controls gets 2 entries and controls[1] covers
            // point 1 to point 2.
            figures.back().controls.resize(figures.back().points.size());
            if (pending.size() == 2)
                figures.back().controls.back() = pending;
        }
        // Cleared for a starting vertex too, so leftovers never reach the next segment.
        pending.clear();
        figures.back().points.push_back(points[i]);
        if (flags[i] & Trelmar::VertexCloses) {
            figures.back().closed = true;
            open = false;
        }
    }
    return figures;
}

// Builds a ring or path point by point. Null means that creating it or adding a Bezier failed,
// which AddRing and AddLine report as E_OUTOFMEMORY.
template <class Part>
ComPtr<Part> MakePart(const Figure& figure) {
    ComPtr<Part> part = Part::Create();
    if (!part)
        return part;
    for (size_t i = 0; i < figure.points.size(); ++i) {
        const Trelmar::DPoint& p = figure.points[i];
        // The bound matters for a closing point added by the converter: it has no slot in
        // controls, so its segment is straight.
        if (i > 0 && i - 1 < figure.controls.size() && figure.controls[i - 1].size() == 2) {
            if (!part->AddBezier(figure.controls[i - 1][0], figure.controls[i - 1][1], p))
                return nullptr;
        } else {
            part->AddPoint(p.x, p.y);
        }
    }
    return part;
}

// Collects the figures into host polygons and polylines, made by class
// identifier; each figure is handed over as a part of its own.
class Assembly {
public:
    Assembly(bool splitFigures, ISpatialReference* reference)
        : m_split(splitFigures), m_reference(reference) {}

    HRESULT AddRing(const Figure& figure) {
        ComPtr<HostRing> ring = MakePart<HostRing>(figure);
        return ring ? Add(CLSID_HostPolygon, ring.Get(), &m_polygon) : E_OUTOFMEMORY;
    }
    HRESULT AddLine(const Figure& figure) {
        ComPtr<HostPath> line = MakePart<HostPath>(figure);
        return line ? Add(CLSID_HostPolyline, line.Get(), &m_polyline) : E_OUTOFMEMORY;
    }

    std::vector<ComPtr<IGeometry>>& Made() { return m_made; }

private:
    HRESULT Add(REFCLSID clsid, IGeometry* part, ComPtr<IGeometryCollection>* shared) {
        // Without splitting, the first figure of a kind creates the whole and stores it in
        // `shared`, and later ones join it; with splitting this starts null each time, so every
        // figure gets a new whole.
        ComPtr<IGeometryCollection> whole = m_split ? nullptr : *shared;
        if (!whole) {
            ComPtr<IGeometry> geometry;
            HRESULT hr = QonCreateInstance(clsid, nullptr, CLSCTX_ALL, iid_of<IGeometry>(),
                                           geometry.PutVoid());
            if (FAILED(hr))
                return hr;
            if (!geometry)
                return E_FAIL;
            hr = geometry.As(&whole);
            if (FAILED(hr))
                return hr;
            hr = geometry->putref_SpatialReference(m_reference);
            if (FAILED(hr))
                return hr;
            m_made.push_back(geometry);
            if (!m_split)
                *shared = whole;
        }
        return whole->AddGeometry(part, nullptr, nullptr);
    }

    const bool m_split;
    // A plain pointer that holds no reference, so the caller must keep the object alive while the
    // Assembly is in use.
    ISpatialReference* const m_reference;
    ComPtr<IGeometryCollection> m_polygon;
    ComPtr<IGeometryCollection> m_polyline;
    std::vector<ComPtr<IGeometry>> m_made;
};

}  // namespace

HRESULT PathToGeometryConverter::ZKRPathToPlexorGeometry(
    IZKRPath* path, bool splitFigures, bool closedAsLines, ISpatialReference* reference,
    std::vector<ComPtr<IGeometry>>* geometries) const {
    ZOLT_CHECK_POINTER(path);
    ZOLT_CHECK_POINTER(geometries);
    return Qon::CallAtBoundary([&]() -> HRESULT {
        // Curves are kept: the host model has Bezier segments.
        IZKRPath* const source = path;
        LONG count = 0;
        HRESULT hr = source->get_PointCount(&count);
        if (FAILED(hr))
            return hr;
        // Also stops a negative count before the casts to size_t below.
        if (count <= 0)
            return S_OK;
        std::vector<Trelmar::DPoint> points(static_cast<size_t>(count));
        std::vector<LONG> flags(static_cast<size_t>(count));
        hr = source->QueryPoints(points.data(), flags.data(), count);
        if (FAILED(hr))
            return hr;

        Assembly assembly(splitFigures, reference);
        for (Figure& figure : FiguresOf(points, flags)) {
            if (figure.points.size() < 2)
                continue;
            // A curve encloses an area with as few as two points.
            const bool area = figure.closed && (figure.points.size() >= 3 || figure.Curved());
            // A closed triangle A B C taken as a line becomes A B C A. Two straight points marked
            // closed are no area and become the plain line A B.
            if (area && !closedAsLines) {
                hr = assembly.AddRing(figure);
            } else {
                // The closing line, unless a curve already came back.
                if (area && !(figure.Curved() && figure.points.back() == figure.points.front()))
                    figure.points.push_back(figure.points.front());
                hr = assembly.AddLine(figure);
            }
            if (FAILED(hr))
                return hr;
        }
        std::vector<ComPtr<IGeometry>>& made = assembly.Made();
        // Appending once after the loop means an earlier error return leaves the caller's list as
        // it was.
        geometries->insert(geometries->end(), made.begin(), made.end());
        return S_OK;
    });
}

}  // namespace ZKR
