// The marker pattern's FillRect: maps the rectangle into cell coordinates,
// walks the cells, keeps those whose marker reaches the rectangle (and, when
// the profiler asks for it, passes the filters) and lets the marker draw all
// kept points in one call.
#include <cmath>
#include <vector>

#include "base/ZKRSymbolProfiler.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/geometry/Geometry.h"
#include "painting/patterns/ZKRMarkerPattern.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "symbols/DisplayAlignedRotation.h"

namespace ZKR {

namespace {

constexpr LONG c_PushedState = zoltZKRGraphicStateLocal | zoltZKRGraphicStateMap;
// The estimate of the marker's bounds the cells are tested with.
constexpr zoltZKRBoundEstimate c_BoundsEstimate = zoltZKRBoundEstimate(1);

bool IsFinite(const Trelmar::DRect& r) {
    return std::isfinite(r.xmin) && std::isfinite(r.ymin) && std::isfinite(r.xmax) &&
           std::isfinite(r.ymax);
}

// A finite whole number as a 32-bit integer, modulo 2^32: the hash sees the
// two's-complement value.
int32_t WrapToInt32(double whole) {
    const double wrapped = std::fmod(whole, 4294967296.0);
    return int32_t(uint32_t(int64_t(wrapped)));
}

// The cells' span on one axis: the integers from ceil(lo) to floor(hi), as a
// count kept in double so that a huge span is seen, not truncated.
double CellCount(double lo, double hi) {
    return std::floor(hi) - std::ceil(lo) + 1.0;
}

// The points handed to the multipoint, in batches.
class PointBuffer {
public:
    explicit PointBuffer(IZKRMultiPoint* multiPoint) : m_multiPoint(multiPoint) {
        m_points.reserve(ZKRMarkerPattern::c_PointBatch);
    }
    void Add(const Trelmar::DPoint& point) {
        m_points.push_back(point);
        if (m_points.size() == size_t(ZKRMarkerPattern::c_PointBatch))
            Flush();
    }
    void Flush() {
        if (m_points.empty())
            return;
        m_multiPoint->Query26(m_points.data(), LONG(m_points.size()));
        m_points.clear();
    }

private:
    IZKRMultiPoint* m_multiPoint;
    std::vector<Trelmar::DPoint> m_points;
};

// Whether the path holds every corner of the bounds: the first corner found
// outside rejects.
bool HoldsCorners(IZKRPath* path, const Trelmar::DRect& bounds) {
    const Trelmar::DPoint corners[4] = {{bounds.xmin, bounds.ymin},
                                        {bounds.xmax, bounds.ymin},
                                        {bounds.xmax, bounds.ymax},
                                        {bounds.xmin, bounds.ymax}};
    for (const Trelmar::DPoint& corner : corners) {
        VARIANT_BOOL inside = VARIANT_FALSE;
        if (path->IsPointInside(&corner, 0.0, 0, &inside) == S_FALSE)
            return false;
    }
    return true;
}

bool HoldsCentre(IZKRPath* path, const Trelmar::DRect& bounds, double tolerance) {
    const Trelmar::DPoint centre = bounds.Center();
    VARIANT_BOOL inside = VARIANT_FALSE;
    return path->IsPointInside(&centre, tolerance, 0, &inside) == S_OK;
}

}  // namespace

bool ZKRMarkerPattern::FilterAccepts(const Trelmar::DRect& bounds, IZKRGeometry* geometry,
                                     double tolerance) const {
    const bool inside = m_Clipping == zoltZKRMarkerPatternClippingInside;
    if (!inside && m_Clipping != zoltZKRMarkerPatternClippingCentre)
        ZOLT_REPORT("Unexpected value of clipping mode");
    const auto test = [&](IZKRPath* path) {
        return inside ? HoldsCorners(path, bounds) : HoldsCentre(path, bounds, tolerance);
    };
    LONG type = 0;
    geometry->get_GeometryType(&type);
    if (type == zoltZKRGeometryTypePath) {
        const ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry);
        return path && test(path.Get());
    }
    if (type == zoltZKRGeometryTypeMultiPath) {
        const ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(geometry);
        LONG count = 0;
        if (!multiPath || FAILED(multiPath->get_PathCount(&count)))
            return false;
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IZKRPath> path;
            if (SUCCEEDED(multiPath->get_Path(i, path.Put())) && path && test(path.Get()))
                return true;
        }
        return false;
    }
    ZOLT_REPORT("Unexpected geometry type: polygon is required");
    return false;
}

HRESULT ZKRMarkerPattern::FillRect(IZKRCanvas* piCanvas, Trelmar::DRect* pRectInPageUnits,
                                   IZKRGeometry* geometry) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pRectInPageUnits);
    if (!m_ipMarker)
        return S_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] { return FillChecked(piCanvas, *pRectInPageUnits, geometry); });
}

HRESULT ZKRMarkerPattern::FillChecked(IZKRCanvas* piCanvas, const Trelmar::DRect& callerRect,
                                      IZKRGeometry* geometry) {
    // The marker is held for the call: the fill must not lose it midway.
    const ComPtr<IZKRBasicMarkerSymbol> marker(m_ipMarker);
    Trelmar::Transformation2D page;
    Trelmar::Transformation2D map;
    piCanvas->get_PageTransformation(&page);
    piCanvas->get_MapTransformation(&map);
    Trelmar::Transformation2D grid =
        Trelmar::Transformation2D::Rotation(m_Rotation - GetDisplayAlignedRotation(piCanvas)) *
        Trelmar::Transformation2D::Scaling(m_StepX, m_StepY);
    grid.dx += m_OffsetX;
    grid.dy += m_OffsetY;

    Trelmar::DRect rect = callerRect;
    Trelmar::DRect visible;
    piCanvas->QueryVisibleBounds(&visible);
    rect.Intersect(visible);
    if (rect.IsEmpty())
        return S_OK;
    double factor = 1.0;
    double value = 0.0;
    if (FAILED(marker->QueryInflateCoefs(&factor, &value))) {
        factor = 1.0;
        value = 0.0;
    }
    rect.Inflate(factor, value);
    if (rect.IsEmpty())
        return S_OK;
    // An infinite rectangle maps to NaN corners, which the mapping would
    // drop: it is left as it is and refused below, as a range without end.
    const Trelmar::DRect cells =
        IsFinite(rect) ? (grid.Inverse() * page.Inverse() * map).ApplyToRect(rect) : rect;

    // Counted before anything is pushed: a range without end, or more cells
    // than anyone can see, is refused whole. Shifted rows visit the
    // half-integer centres of the same range.
    const double nRows = CellCount(cells.ymin, cells.ymax);
    const double nCols = CellCount(cells.xmin, cells.xmax);
    const double nShifted = m_bShiftOddRows ? CellCount(cells.xmin - 0.5, cells.xmax - 0.5) : 0.0;
    const double widest = nShifted > nCols ? nShifted : nCols;
    if (!std::isfinite(nRows) || !std::isfinite(widest) || !(nRows * widest <= c_MaxCellCount)) {
        ZOLT_REPORT_MSG("cellCount <= c_MaxCellCount", "marker grid too large to draw");
        return ZKR_E_OUTOFRANGE;
    }
    if (nRows <= 0.0 || widest <= 0.0)
        return S_OK;

    const ComPtr<IZKRCanvas> canvas(piCanvas);
    const GraphicStateGuard pushed(canvas.Get(), canvas->PushGraphicState(c_PushedState));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();

    canvas->put_MapTransformation(&page);
    canvas->put_Transformation(&grid);
    ComPtr<IZKREngine> engine;
    canvas->get_Engine(engine.Put());
    if (!engine)
        return E_FAIL;
    ComPtr<IZKRMultiPoint> multiPoint;
    HRESULT hr = engine->CreateMultiPoint(multiPoint.Put());
    if (FAILED(hr))
        return hr;
    if (!multiPoint)
        return E_FAIL;
    Trelmar::DRect bounds;
    Trelmar::Transformation2D placement;
    marker->QueryBoundsEstimateEx(c_BoundsEstimate, nullptr, &bounds, &placement);
    const Trelmar::Transformation2D toPage = map.Inverse() * page;
    marker->SetupCanvas(canvas.Get());

    // The grid walk.
    Trelmar::Transformation2D local;
    canvas->get_Transformation(&local);
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    LONG canvasTest = 0;
    canvas->Query74(&canvasTest);
    const bool filter = SymbolProfilerFilterPatternMarkers() != VARIANT_FALSE && canvasTest != 0;
    const bool random = m_GridType != zoltZKRMarkerGridRegular;
    const double sx = m_StdX / m_StepX;
    const double sy = m_StdY / m_StepY;

    PointBuffer buffer(multiPoint.Get());
    const double firstRow = std::ceil(cells.ymin);
    for (double k = 0.0; k < nRows; k += 1.0) {
        const double row = firstRow + k;
        // Parity of the grid row itself (-1 is odd), so that every fill
        // shifts the same rows.
        const bool shifted = m_bShiftOddRows && std::fmod(row, 2.0) != 0.0;
        const double firstColumn = shifted ? std::ceil(cells.xmin - 0.5) : std::ceil(cells.xmin);
        const double columns = shifted ? nShifted : nCols;
        const double half = shifted ? 0.5 : 0.0;
        for (double i = 0.0; i < columns; i += 1.0) {
            const double column = firstColumn + i;
            const Trelmar::DPoint centre{column + half, row};
            Trelmar::DPoint offset{0.0, 0.0};
            if (random) {
                offset =
                    CellOffset(WrapToInt32(column), WrapToInt32(row), m_Seed, m_GridType, sx, sy);
            }
            Trelmar::Transformation2D frame = placement;
            const Trelmar::DPoint at = local.Apply(centre);
            frame.dx += at.x;
            frame.dy += at.y;
            const Trelmar::DRect markerBounds = (toPage * frame).ApplyToRect(bounds);
            if (markerBounds.IsEmpty() || !markerBounds.IsIntersectingEx(callerRect))
                continue;
            if (filter) {
                if (geometry != nullptr && !FilterAccepts(markerBounds, geometry, tolerance))
                    continue;
                canvas->put_Transformation(&frame);
                canvas->SetTestRect(0, &bounds);
                canvas->put_Transformation(&local);
                LONG result = 0;
                canvas->QueryTestResult(0, -1, &result);
                if (result == 0)
                    continue;
            }
            buffer.Add({centre.x + offset.x, centre.y + offset.y});
        }
    }
    buffer.Flush();
    return marker->DrawZKRMultiPoint(canvas.Get(), multiPoint.Get(), -1);
}

}  // namespace ZKR
