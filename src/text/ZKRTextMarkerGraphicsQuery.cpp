// Text marker graphics: the frame, the bounds, the estimate and the outline.
// On a multipoint the text is laid out once at the origin and its rectangle
// or outline repeated at every point.
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "markers/ZKRSymbolMarkerGraphicsPoints.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"
#include "symbols/CreateEmptyCanvas.h"
#include "text/ZKRTextMarkerGraphics.h"

namespace ZKR {

namespace {

// Answers how much room the element takes and what its contour is, by asking the text painter and,
// where that is enough, the geometry. Before calling the painter the queries open a nesting guard
// and note its refusal count, so that a refusal deep inside the painter can be told from an
// ordinary answer. The estimate, the bounds and the outline then split on OnMultiPointRoad: off it
// the painter gets the element's geometry whole, on it one text result is moved from point to
// point through ForEachPoint.
constexpr DWORD c_CreationContext = 0x17;

// Translation by `point`, then the caller's transformation when one is given.
Trelmar::Transformation2D PlacedAt(const Trelmar::DPoint& point,
                                   const Trelmar::Transformation2D* transform) {
    // The order matters: the translation comes first, so the caller's matrix acts on the point
    // too. With point (10, 5) and a caller's scale by 2, the text's origin lands at (20, 10).
    Trelmar::Transformation2D matrix = Trelmar::Transformation2D::Translation(point.x, point.y);
    if (transform != nullptr)
        matrix.Append(*transform);
    return matrix;
}

// A multipoint holding only the origin: the text laid out on it is the text
// of one point, whatever the element's own points.
HRESULT OriginMultiPoint(ComPtr<IZKRMultiPoint>& multiPoint) {
    multiPoint = nullptr;
    HRESULT hr = QonCreateInstance(CLSID_ZKRMultiPoint, nullptr, c_CreationContext,
                                   iid_of<IZKRMultiPoint>(), multiPoint.PutVoid());
    if (FAILED(hr))
        return hr;
    // A success that delivers no object is turned into a failure, so the call below has an object
    // to work on.
    if (!multiPoint)
        return E_FAIL;
    const Trelmar::DPoint origin{0.0, 0.0};
    return multiPoint->Query26(&origin, 1);
}

// Builds a canvas from the geometry's own engine, for estimates whose caller supplies none. The
// geometry must not be null, since it is used at once.
HRESULT EmptyCanvasFor(IZKRGeometry* geometry, ComPtr<IZKRCanvas>& canvas) {
    ComPtr<IZKREngine> engine;
    geometry->get_Engine(engine.Put());
    return CreateEmptyCanvas(engine.Get(), canvas.Put());
}

}  // namespace

HRESULT ZKRTextMarkerGraphics::QueryFrame(Trelmar::DRect* pRect) {
    ZOLT_CHECK_POINTER(pRect);
    // Emptied ahead of the other exits, so an element without content or a refused guard leaves an
    // empty rectangle.
    pRect->SetEmpty();
    if (!HasContent())
        return S_OK;
    // Without a marker transformation the geometry's bounds are the frame, and neither painter nor
    // guard is needed.
    if (!m_ipMarkerTransformation)
        return m_ipGeometry->QueryBounds(pRect);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    if (m_ipMultiPoint)
        return UniteFramesOnPoints(m_ipMarkerTransformation.Get(), m_ipMultiPoint.Get(), refusals,
                                   pRect);
    // Text on a path or area has no frame of its own to place.
    ZOLT_REPORT("0");
    double factor = 1.0;
    double value = 0.0;
    m_ipTextPainter->QueryInflateCoefs(&factor, &value);
    // Checked before the geometry is measured, so a refusal returns with the rectangle still
    // empty.
    if (NestingGuard::Refusals() != refusals)
        return NestingGuard::Failure();
    m_ipGeometry->QueryBounds(pRect);
    pRect->Inflate(factor, value);
    return S_OK;
}

HRESULT ZKRTextMarkerGraphics::QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                                     const Trelmar::Transformation2D* transform,
                                                     Trelmar::DRect* pRect) {
    ZOLT_CHECK_POINTER(pRect);
    pRect->SetEmpty();
    if (!HasContent())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    const auto refused = [&] { return NestingGuard::Refusals() != refusals; };
    // The refusal count is consulted here too: a text that only seemed empty because nesting was
    // refused must come out as a failure, not as an empty success.
    if (TextEmpty())
        return refused() ? NestingGuard::Failure() : S_OK;

    if (!OnMultiPointRoad()) {
        // Holds the geometry's result until the end, so its failure does not keep the painter's
        // part from being added.
        HRESULT answer = S_OK;
        if ((static_cast<ULONG>(estimate) & zoltZKRBoundEstimatePlainGeometry) != 0) {
            answer = transform != nullptr ? m_ipGeometry->QueryTransformedBounds(transform, pRect)
                                          : m_ipGeometry->QueryBounds(pRect);
        }
        // The estimate is read as bits. The plain geometry bit adds the geometry's bounds, any
        // other bit adds the painter's default bounds, and with both the rectangle is their union.
        // The canvas is created only when the painter is needed.
        if ((static_cast<ULONG>(estimate) &
             ~static_cast<ULONG>(zoltZKRBoundEstimatePlainGeometry)) != 0) {
            ComPtr<IZKRCanvas> canvas;
            HRESULT hr = EmptyCanvasFor(m_ipGeometry.Get(), canvas);
            if (FAILED(hr))
                return hr;
            Trelmar::DRect text;
            hr = m_ipTextPainter->QueryDefaultBounds(canvas.Get(), m_ipGeometry.Get(),
                                                     m_geometryType, static_cast<LONG>(estimate),
                                                     &text);
            if (refused())
                return NestingGuard::Failure();
            if (FAILED(hr))
                return hr;
            pRect->Union(text);
        }
        return answer;
    }

    ComPtr<IZKRCanvas> canvas;
    HRESULT hr = EmptyCanvasFor(m_ipGeometry.Get(), canvas);
    if (FAILED(hr))
        return hr;
    // Stays false when the painter has no background or the background writes nothing, and the
    // text's rectangle is then repeated at the points.
    VARIANT_BOOL standalone = VARIANT_FALSE;
    ComPtr<IZKRBackground> background;
    if (SUCCEEDED(m_ipTextPainter->get_Background(background.Put())) && background)
        background->get_HandlesText(&standalone);
    Trelmar::DRect text;
    hr = m_ipTextPainter->QueryDefaultBounds(canvas.Get(), m_ipGeometry.Get(), m_geometryType,
                                             static_cast<LONG>(estimate), &text);
    if (refused())
        return NestingGuard::Failure();
    if (FAILED(hr))
        return hr;
    if (text.IsEmpty())
        return S_OK;
    // When the background handles the text, the painter's rectangle is already the whole answer
    // and is not repeated.
    if (standalone != VARIANT_FALSE) {
        *pRect = text;
        return S_OK;
    }
    *pRect = text;
    bool first = true;
    Trelmar::DPoint origin;
    return ForEachPoint(m_ipMultiPoint.Get(), [&](const Trelmar::DPoint& point) {
        if (first) {
            first = false;
            origin = point;
        }
        // The text was measured on the real multipoint, not at the origin, so each shift is taken
        // from the first point, whose own shift is zero. With points (10, 10) and (30, 10), a
        // rectangle from 8 to 12 in x moves by 20 to 28 to 32, and the union runs from 8 to 32.
        Trelmar::DRect moved = text;
        moved.Offset(point.x - origin.x, point.y - origin.y);
        pRect->Union(moved);
        return true;
    });
}

HRESULT ZKRTextMarkerGraphics::QueryBounds(IZKRCanvas* piCanvas, zoltZKRBoundsType type,
                                           const Trelmar::Transformation2D* transform,
                                           Trelmar::DRect* pRect) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pRect);
    if (!HasContent())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    if (TextEmpty())
        return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : S_OK;

    if (!OnMultiPointRoad()) {
        // Stands in for a missing transformation, so UnderTransformation is handed a matrix in
        // both cases.
        const Trelmar::Transformation2D identity;
        return UnderTransformation(piCanvas, transform != nullptr ? transform : &identity, [&] {
            return m_ipTextPainter->QueryBounds(piCanvas, m_ipGeometry.Get(), m_geometryType, type,
                                                pRect);
        });
    }
    if (!m_ipMultiPoint)
        return S_OK;
    // Measured on the origin, the text can be placed by PlacedAt alone. Without a caller's
    // transformation, a rectangle from -4 to 4 by -2 to 2 at point (10, 5) becomes 6 to 14 by 3 to
    // 7.
    ComPtr<IZKRMultiPoint> origin;
    HRESULT hr = OriginMultiPoint(origin);
    if (FAILED(hr))
        return hr;
    Trelmar::DRect text;
    hr = m_ipTextPainter->QueryBounds(piCanvas, origin.Get(), m_geometryType, type, &text);
    if (NestingGuard::Refusals() != refusals)
        return NestingGuard::Failure();
    if (FAILED(hr))
        return hr;
    // Emptied only once the text has been measured, so the failures above leave the caller's
    // rectangle as it was; the union has to start from nothing.
    pRect->SetEmpty();
    return ForEachPoint(m_ipMultiPoint.Get(), [&](const Trelmar::DPoint& point) {
        pRect->Union(PlacedAt(point, transform).ApplyToRect(text));
        return true;
    });
}

HRESULT ZKRTextMarkerGraphics::QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* canvas,
                                            const Trelmar::Transformation2D* transform) {
    ZOLT_CHECK_POINTER(piOutlinePath);
    if (canvas == nullptr)
        return E_POINTER;
    if (!HasContent())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    if (TextEmpty())
        return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : S_OK;

    // Keeps the canvas alive until the state pushed below has been popped, whatever the painter's
    // calls release.
    const ComPtr<IZKRCanvas> held = canvas;
    Trelmar::Transformation2D local;
    // A canvas whose transformation cannot be read counts as transformed, so its state is saved
    // before the reset in that case as well.
    const bool push = FAILED(canvas->get_Transformation(&local)) || !local.IsIdentity();
    if (push) {
        const HRESULT hr = canvas->PushGraphicState(32);
        if (FAILED(hr))
            return hr;
    }
    // The painter lays the text out in the marker picture's own coordinates.
    canvas->ResetTransformation();
    // The work sits in a lambda so that its early returns all come back here and pass the
    // PopGraphicState below. A direct return from the method would leave the pushed state on the
    // canvas.
    const HRESULT result = [&]() -> HRESULT {
        if (!OnMultiPointRoad()) {
            Trelmar::Transformation2D matrix;
            if (transform != nullptr)
                matrix = *transform;
            return m_ipTextPainter->QueryOutline(piOutlinePath, canvas, m_ipGeometry.Get(),
                                                 m_geometryType,
                                                 transform != nullptr ? &matrix : nullptr);
        }
        ComPtr<IZKREngine> engine;
        HRESULT hr = piOutlinePath->get_Engine(engine.Put());
        if (FAILED(hr))
            return hr;
        if (!engine)
            return E_FAIL;
        ComPtr<IZKRMultiPath> text;
        hr = engine->CreateMultiPath(text.Put());
        if (FAILED(hr))
            return hr;
        if (!text)
            return E_FAIL;
        // With no geometry and no transformation the painter delivers the bare text contour into a
        // scratch path, ready to be placed at each point.
        hr = m_ipTextPainter->QueryOutline(text.Get(), canvas, nullptr, zoltGeometryNull, nullptr);
        if (FAILED(hr) || NestingGuard::Refusals() != refusals)
            return FAILED(hr) ? hr : NestingGuard::Failure();
        if (text->IsEmpty(nullptr) == S_OK || !m_ipMultiPoint)
            return S_OK;
        // The callback can only say go on or stop, so the failure that stopped the walk is kept
        // here. A failure of the walk itself takes precedence.
        HRESULT placed = S_OK;
        hr = ForEachPoint(m_ipMultiPoint.Get(), [&](const Trelmar::DPoint& point) {
            ComPtr<IZKRGeometry> copy;
            // Each point moves a fresh clone; transforming the one text path again and again would
            // add up the shifts.
            placed = text->Clone(copy.Put());
            if (FAILED(placed))
                return false;
            const Trelmar::Transformation2D matrix = PlacedAt(point, transform);
            copy->Transform(&matrix);
            const ComPtr<IZKRMultiPath> path = QueryAs<IZKRMultiPath>(copy.Get());
            placed = path ? piOutlinePath->AppendMultiPath(path.Get()) : E_FAIL;
            return SUCCEEDED(placed);
        });
        return FAILED(hr) ? hr : placed;
    }();
    if (push)
        canvas->PopGraphicState();
    return result;
}

}  // namespace ZKR
