/*
 * Carries geometry between the engine's paths and the polygons of the geometry library, for
 * effects to build on. On the way in, ForEachPath walks the paths, ReadFigures flattens one and
 * splits it into figures, and ReadShapes sorts those into an area and open lines. On the way out,
 * AppendPolygons turns rings back into paths and FinishApply filters them and makes the
 * enumerator. Errors are passed on as HRESULT at the first failure, and Poll reports cancellation
 * the same way.
 */
#include "engine/effects/EffectGeometry.h"

#include "engine/geometry/Engine.h"
#include "host/CancelTracker.h"
#include "trelmar/SimplePath.h"

namespace ZKR::EffectGeometry {

HRESULT ReadFigures(IZKRPath* path, double tolerance, std::vector<Figure>* figures, bool* winding) {
    if (!path || !figures)
        return E_POINTER;
    figures->clear();
    ComPtr<IZKRPath> flat;
    // Works on a clone because flattening changes the path it is called on, and the caller's path
    // has to keep its curves.
    HRESULT hr = path->ClonePath(flat.Put());
    if (FAILED(hr))
        return hr;
    // Compared with S_OK itself, because SUCCEEDED would also let S_FALSE through.
    if (flat->HasCurves(nullptr) == S_OK) {
        hr = flat->Flatten(tolerance, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE);
        if (FAILED(hr))
            return hr;
    }
    if (winding) {
        // Alternate is the default if the path does not supply a rule. A caller that does not care
        // passes null for winding.
        LONG rule = zoltZKRFillRuleAlternate;
        flat->get_FillRule(&rule);
        *winding = rule == zoltZKRFillRuleWinding;
    }
    LONG count = 0;
    hr = flat->get_PointCount(&count);
    if (FAILED(hr))
        return hr;
    // An empty path is a success with no figures, not an error.
    if (count <= 0)
        return S_OK;
    std::vector<Trelmar::DPoint> points(static_cast<size_t>(count));
    std::vector<LONG> flags(static_cast<size_t>(count));
    hr = flat->QueryPoints(points.data(), flags.data(), count);
    if (FAILED(hr))
        return hr;
    for (size_t i = 0; i < points.size(); ++i) {
        // A point opens a new figure if it is the first, is flagged as a start, or follows a
        // closed figure. With five points, a start flag on the first and a close flag on the
        // third, points 4 and 5 form a second, open figure even without a start flag.
        if (figures->empty() || (flags[i] & Trelmar::VertexFigureStart) || figures->back().closed)
            figures->push_back(Figure{});
        figures->back().points.push_back(points[i]);
        if (flags[i] & Trelmar::VertexCloses)
            figures->back().closed = true;
    }
    return S_OK;
}

HRESULT ReadShapes(IZKRPath* path, double tolerance, ZOLT::Figuron::Polygon* area,
                   ZOLT::Figuron::Polyline* lines) {
    std::vector<Figure> figures;
    bool winding = false;
    HRESULT hr = ReadFigures(path, tolerance, &figures, &winding);
    if (FAILED(hr))
        return hr;
    // The fill rule has to travel with the rings, since it decides whether nested or overlapping
    // ones are filled or cut out. It matters only for the area; open lines enclose nothing.
    area->set_fill_rule(winding ? ZOLT::Figuron::fill_rule_winding
                                : ZOLT::Figuron::fill_rule_odd_even);
    for (const Figure& figure : figures) {
        if (figure.closed) {
            area->add_path(figure.points.data(), figure.points.size(), true);
            area->close_path_with_line();
        } else {
            lines->add_path(figure.points.data(), figure.points.size(), true);
        }
    }
    return S_OK;
}

// Calls back once for a single path, or in index order for a multipath, and stops at the first
// failure, so a callback ends the walk by returning an error.
HRESULT ForEachPath(IZKRGeometry* geometry, const std::function<HRESULT(IZKRPath*)>& each) {
    if (ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry))
        return each(path.Get());
    ComPtr<IZKRMultiPath> multi = QueryAs<IZKRMultiPath>(geometry);
    if (!multi)
        return ZKR_E_UNSUPPORTEDGEOMETRY;
    LONG count = 0;
    HRESULT hr = multi->get_PathCount(&count);
    if (FAILED(hr))
        return hr;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRPath> path;
        hr = multi->get_Path(i, path.Put());
        if (FAILED(hr))
            return hr;
        hr = each(path.Get());
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

namespace {

// Twice the signed area of a ring: outer rings of a resolved area turn
// clockwise (negative), holes counter-clockwise.
double SignedArea2(const ZOLT::Figuron::Polygon& area, size_t part) {
    const size_t first = area.get_path_start(part);
    const size_t size = area.get_path_size(part);
    double sum = 0.0;
    for (size_t i = 0; i < size; ++i) {
        const Trelmar::DPoint& a = area.get_xy(first + i);
        const Trelmar::DPoint& b = area.get_xy(first + (i + 1) % size);
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

}  // namespace

HRESULT AppendPolygons(IZKREngine* engine, const ZOLT::Figuron::Polygon& area,
                       std::vector<ComPtr<IZKRGeometry>>* output) {
    ComPtr<IZKRPath> current;
    for (size_t part = 0; part < area.get_path_count(); ++part) {
        // Relies on each outer ring being followed by its own holes: a negative ring starts a new
        // path, and any other joins the path begun last. For outer, hole, outer the output is two
        // paths, the first with two figures. A leading ring that is not negative still starts a
        // path, so there is one to draw into.
        const bool outer = SignedArea2(area, part) < 0.0;
        if (outer || !current) {
            if (current)
                output->push_back(ComPtr<IZKRGeometry>(current.Get()));
            current.Reset();
            HRESULT hr = zolt::engine::CreatePath(engine, current.Put());
            if (FAILED(hr))
                return hr;
        }
        const size_t first = area.get_path_start(part);
        const size_t size = area.get_path_size(part);
        for (size_t i = 0; i < size; ++i) {
            const Trelmar::DPoint& p = area.get_xy(first + i);
            HRESULT hr = i == 0 ? current->MoveToXY(p.x, p.y) : current->LineToXY(p.x, p.y);
            if (FAILED(hr))
                return hr;
        }
        current->CloseFigure();
    }
    // The loop stores a path only when the next outer ring begins, so the last one is added here.
    // On a failure inside the loop, paths stored earlier remain in the output.
    if (current)
        output->push_back(ComPtr<IZKRGeometry>(current.Get()));
    return S_OK;
}

// Without a tracker the work simply cannot be cancelled. A stop request becomes a failure code, so
// it leaves loops by the same route as an error.
HRESULT Poll(ICancelTracker* tracker) {
    if (!tracker)
        return S_OK;
    VARIANT_BOOL stop = VARIANT_FALSE;
    const HRESULT hr = tracker->Continue(&stop);
    if (FAILED(hr))
        return hr;
    return stop ? ZKR_E_CANCELED : S_OK;
}

HRESULT FinishApply(std::vector<ComPtr<IZKRGeometry>> output, const Trelmar::DRect* clip,
                    IZKRGeometryEnumerator** result) {
    // A null or empty clip keeps everything. Otherwise whole geometries are kept or dropped by
    // their bounds; none is cut at the clip edge.
    if (clip && !clip->IsEmpty()) {
        std::vector<ComPtr<IZKRGeometry>> kept;
        for (const ComPtr<IZKRGeometry>& g : output) {
            Trelmar::DRect bounds;
            g->QueryBounds(&bounds);
            if (bounds.IsIntersectingEx(*clip))
                kept.push_back(g);
        }
        output.swap(kept);
    }
    // Nothing left, whether the effect produced nothing or the clip removed it all, is reported as
    // E_INVALIDARG and not as an empty enumerator, so callers have to expect this code for valid
    // input too.
    if (output.empty())
        return E_INVALIDARG;
    return zolt::engine::CreateGeometryEnumerator(output, result);
}

}  // namespace ZKR::EffectGeometry
