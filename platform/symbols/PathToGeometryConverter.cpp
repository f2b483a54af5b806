#include "symbols/PathToGeometryConverter.h"

#include "host/HostMultiPart.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "trelmar/SimplePath.h"

namespace ZKR {

namespace {

struct Figure {
    std::vector<Trelmar::DPoint> points;
    bool closed = false;
};

// The figures of the path's vertex list; Bezier control points (none once
// the path is flattened) are skipped.
std::vector<Figure> FiguresOf(const std::vector<Trelmar::DPoint>& points,
                              const std::vector<LONG>& flags) {
    std::vector<Figure> figures;
    bool open = false;
    for (size_t i = 0; i < points.size(); ++i) {
        if (flags[i] & Trelmar::VertexControl)
            continue;
        if (!open || (flags[i] & Trelmar::VertexFigureStart)) {
            figures.emplace_back();
            open = true;
        }
        figures.back().points.push_back(points[i]);
        if (flags[i] & Trelmar::VertexCloses) {
            figures.back().closed = true;
            open = false;
        }
    }
    return figures;
}

template <class Part>
ComPtr<Part> MakePart(const std::vector<Trelmar::DPoint>& points) {
    ComPtr<Part> part = Part::Create();
    if (part)
        for (const Trelmar::DPoint& p : points)
            part->AddPoint(p.x, p.y);
    return part;
}

// Collects the figures into host polygons and polylines.
class Assembly {
public:
    Assembly(bool splitFigures, ISpatialReference* reference)
        : m_split(splitFigures), m_reference(reference) {}

    HRESULT AddRing(const std::vector<Trelmar::DPoint>& points) {
        return Add<HostPolygon, HostRing>(points, &m_polygon);
    }
    HRESULT AddLine(const std::vector<Trelmar::DPoint>& points) {
        return Add<HostPolyline, HostPath>(points, &m_polyline);
    }

    std::vector<ComPtr<IGeometry>>& Made() { return m_made; }

private:
    template <class Whole, class Part>
    HRESULT Add(const std::vector<Trelmar::DPoint>& points, ComPtr<Whole>* shared) {
        ComPtr<Whole> whole = m_split ? nullptr : *shared;
        if (!whole) {
            whole = Whole::Create();
            if (!whole)
                return E_OUTOFMEMORY;
            HRESULT hr = whole->putref_SpatialReference(m_reference);
            if (FAILED(hr))
                return hr;
            m_made.emplace_back(static_cast<IGeometry*>(whole.Get()));
            if (!m_split)
                *shared = whole;
        }
        ComPtr<Part> part = MakePart<Part>(points);
        if (!part)
            return E_OUTOFMEMORY;
        return whole->AddGeometry(part.Get(), nullptr, nullptr);
    }

    const bool m_split;
    ISpatialReference* const m_reference;
    ComPtr<HostPolygon> m_polygon;
    ComPtr<HostPolyline> m_polyline;
    std::vector<ComPtr<IGeometry>> m_made;
};

}  // namespace

HRESULT PathToGeometryConverter::ZKRPathToPlexorGeometry(
    IZKRPath* path, bool splitFigures, bool closedAsLines, ISpatialReference* reference,
    std::vector<ComPtr<IGeometry>>* geometries) const {
    ZOLT_CHECK_POINTER(path);
    ZOLT_CHECK_POINTER(geometries);
    return Qon::CallAtBoundary([&]() -> HRESULT {
        ComPtr<IZKRPath> source(path);
        if (path->HasCurves(nullptr) == S_OK) {
            // The caller's path stays as it is.
            HRESULT hr = path->ClonePath(source.Put());
            if (FAILED(hr))
                return hr;
            if (!source)
                return E_FAIL;
            hr = source->Flatten(0.0, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE);
            if (FAILED(hr))
                return hr;
        }
        LONG count = 0;
        HRESULT hr = source->get_PointCount(&count);
        if (FAILED(hr))
            return hr;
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
            if (figure.closed && figure.points.size() >= 3 && !closedAsLines) {
                hr = assembly.AddRing(figure.points);
            } else {
                if (figure.closed && figure.points.size() >= 3)
                    figure.points.push_back(figure.points.front());
                hr = assembly.AddLine(figure.points);
            }
            if (FAILED(hr))
                return hr;
        }
        std::vector<ComPtr<IGeometry>>& made = assembly.Made();
        geometries->insert(geometries->end(), made.begin(), made.end());
        return S_OK;
    });
}

}  // namespace ZKR
