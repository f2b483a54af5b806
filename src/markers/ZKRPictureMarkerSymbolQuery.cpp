// The picture marker's queries: hit and intersection tests, outline,
// bounds, the bounds estimate, the inflate pair and visual snap. They work
// on the frame or on the image rectangle (the image's opaque box, flipped
// into y-up pixel coordinates for everything but the estimate and the
// inflate pair) and never look at pixels.
//
// After the marker is placed, the canvas maps frame coordinates through its
// marker transformation (where the placement put the marker's matrix) into
// the space in which the chain carries the position under test; the
// location the placement multiplied into the canvas's transformation
// leads on to the space of the test geometry.
#include <algorithm>
#include <cmath>

#include "core/geometry/FiguronWrapper.h"
#include "core/symbol/SymbolSupport.h"
#include "engine/canvas/IZKRTransformationChain.h"
#include "markers/MarkerSnapPoint.h"
#include "markers/ZKRPictureMarkerSymbol.h"
#include "ostrivel/IZKRSnapSystem2D.h"
#include "qoncore/Boundary.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKR {

namespace {

bool IsWire(IZKRCanvas* canvas) {
    LONG modes = 0;
    canvas->get_Modes(&modes);
    return (modes & 0x1) != 0;
}

// A new path of the engine: the closed figure through the rectangle's
// corners mapped by `matrix`, in the order (xmin, ymin), (xmax, ymin),
// (xmax, ymax), (xmin, ymax).
HRESULT CornerPath(IZKREngine* engine, const Trelmar::DRect& r,
                   const Trelmar::Transformation2D& matrix, ComPtr<IZKRPath>* path) {
    if (!engine)
        return E_FAIL;
    HRESULT hr = engine->CreatePath(path->Put());
    if (FAILED(hr))
        return hr;
    if (!*path)
        return E_FAIL;
    const Trelmar::DPoint corners[4] = {
        matrix.Apply({r.xmin, r.ymin}), matrix.Apply({r.xmax, r.ymin}),
        matrix.Apply({r.xmax, r.ymax}), matrix.Apply({r.xmin, r.ymax})};
    hr = (*path)->Query73(corners, 4);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CanvasEngine(IZKRCanvas* canvas, ComPtr<IZKREngine>* engine) {
    const HRESULT hr = canvas->get_Engine(engine->Put());
    if (FAILED(hr))
        return hr;
    return *engine ? S_OK : E_FAIL;
}

// The matrix the canvas now maps the marker's frame coordinates with.
Trelmar::Transformation2D PlacedFrameMatrix(IZKRCanvas* canvas) {
    Trelmar::Transformation2D matrix;
    canvas->QueryTransformation132(&matrix);
    return matrix;
}

// The chain's test record, after the marker was placed.
HRESULT TestRecord(IZKRCanvas* canvas, ZKRChainQueryRecord* record) {
    ComPtr<IZKRTransformationChain> ipChain;
    const HRESULT hr = canvas->get_TransformationChain(ipChain.Put());
    if (!ipChain) {
        ZOLT_REPORT("ipChain");
        return FAILED(hr) ? hr : E_FAIL;
    }
    return ipChain->QueryTransformation8(record);
}

// Whether `p` lies on the band a wire canvas outlines the rectangle with:
// within the rectangle grown by d on every side (edges included) and not
// strictly inside it shrunk by d.
bool OnOutlineBand(const Trelmar::DRect& r, const Trelmar::DPoint& p, double d) {
    const bool inGrown =
        p.x >= r.xmin - d && p.x <= r.xmax + d && p.y >= r.ymin - d && p.y <= r.ymax + d;
    const bool inShrunk =
        p.x > r.xmin + d && p.x < r.xmax - d && p.y > r.ymin + d && p.y < r.ymax - d;
    return inGrown && !inShrunk;
}

}  // namespace

Trelmar::DRect ZKRPictureMarkerSymbol::ImageRectangle(bool flipped) const {
    Trelmar::DRect r;
    if (!m_ipImage)
        return r;
    m_ipImage->QueryBounds24(&r);
    if (r.IsEmpty() || !flipped)
        return r;
    double width = 0.0;
    double height = 0.0;
    m_ipImage->QuerySize(&width, &height);
    r = Trelmar::DRect(std::min(r.xmin, r.xmax), std::min(height - r.ymin, height - r.ymax),
                       std::max(r.xmin, r.xmax), std::max(height - r.ymin, height - r.ymax));
    r.Normalize();
    return r;
}

HRESULT ZKRPictureMarkerSymbol::HitTestPointImpl(Trelmar::DPoint*, double, IZKRCanvas* piCanvas,
                                                 Trelmar::DPoint* at,
                                                 Trelmar::Transformation2D* transform, LONG flags,
                                                 SHORT* pbHit) {
    // The answer is the flag: without one there is nothing to answer with.
    ZOLT_CHECK_POINTER(pbHit);
    *pbHit = VARIANT_FALSE;
    ZOLT_CHECK_POINTER(piCanvas);
    if (at == nullptr)
        return E_POINTER;
    return Qon::CallAtBoundary([&] {
        auto local = BeginMarkerTransformation(piCanvas);
        Trelmar::DPoint placed = *at;
        auto location = BeginCurrentMarkerLocation(piCanvas, placed);
        if (flags > 0)
            return ZKR_E_OUTOFRANGE;
        const bool wire = IsWire(piCanvas);
        if (!wire && !IsMarkerVisible())
            return S_OK;
        ZKRMarkerTransformationInfo info;
        CalculateMarkerTransformation(piCanvas, placed, transform, info);
        ApplyMarkerTransformation(piCanvas, info);
        ZKRChainQueryRecord record;
        HRESULT hr = TestRecord(piCanvas, &record);
        if (FAILED(hr))
            return hr;
        const Trelmar::Transformation2D m = PlacedFrameMatrix(piCanvas);

        if (wire) {
            const Trelmar::DRect r = ImageRectangle(true);
            // A marker squeezed to no area has no outline to hit.
            if (r.IsEmpty() || m.Determinant() == 0.0)
                return S_OK;
            Trelmar::Transformation2D map;
            piCanvas->get_MapTransformation(&map);
            // One unit after the map transformation, in frame units.
            const double d = (map * m).Inverse().LengthScale();
            const Trelmar::DPoint p = m.Inverse().Apply(record.point);
            *pbHit = OnOutlineBand(r, p, d) ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        ComPtr<IZKREngine> engine;
        hr = CanvasEngine(piCanvas, &engine);
        if (FAILED(hr))
            return hr;
        ComPtr<IZKRPath> path;
        hr = CornerPath(engine.Get(), DrawingFrame(), m, &path);
        if (FAILED(hr))
            return hr;
        VARIANT_BOOL inside = VARIANT_FALSE;
        hr = path->IsPointInside(&record.point, record.tolerance, 0, &inside);
        if (FAILED(hr))
            return hr;
        *pbHit = inside ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT ZKRPictureMarkerSymbol::IntersectTestPointImpl(IFiguronWrapper* piTestPath, double,
                                                       IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                                       Trelmar::Transformation2D* transform,
                                                       LONG flags, SHORT option, SHORT* pbYesNo) {
    ZOLT_CHECK_POINTER(piTestPath);
    ZOLT_CHECK(pbYesNo && piCanvas, E_POINTER);
    if (flags > 0) {
        ZOLT_REPORT("RETURN_ERROR");
        return ZKR_E_OUTOFRANGE;
    }
    const bool wire = IsWire(piCanvas);
    if (!wire && !IsMarkerVisible())
        return SymbolSupport::AnswerFrom(*pbYesNo);
    if (at == nullptr)
        return E_POINTER;
    return Qon::CallAtBoundary([&] {
        auto local = BeginMarkerTransformation(piCanvas);
        Trelmar::DPoint placed = *at;
        auto location = BeginCurrentMarkerLocation(piCanvas, placed);
        ZKRMarkerTransformationInfo info;
        CalculateMarkerTransformation(piCanvas, placed, transform, info);
        ApplyMarkerTransformation(piCanvas, info);
        ZKRChainQueryRecord record;
        HRESULT hr = TestRecord(piCanvas, &record);
        if (FAILED(hr))
            return hr;
        IFiguronWrapper* test = record.test ? record.test : piTestPath;

        const Trelmar::DRect shape = wire ? DrawingFrame() : ImageRectangle(true);
        if (shape.IsEmpty()) {
            // Nothing to meet or to be contained.
            *pbYesNo = VARIANT_FALSE;
            return S_OK;
        }
        // Frame coordinates to the space of the test geometry.
        const Trelmar::Transformation2D m = info.location * PlacedFrameMatrix(piCanvas);
        ComPtr<IZKREngine> engine;
        hr = CanvasEngine(piCanvas, &engine);
        if (FAILED(hr))
            return hr;
        ComPtr<IZKRPath> path;
        hr = CornerPath(engine.Get(), shape, m, &path);
        if (FAILED(hr))
            return hr;
        double tolerance = 0.0;
        piCanvas->get_Tolerance(&tolerance);

        VARIANT_BOOL answer = VARIANT_FALSE;
        if (wire) {
            hr = FiguronWrapper::TestAgainstZKRGeometry(test, path.Get(), tolerance, option,
                                                        &answer);
            if (FAILED(hr))
                return hr;
            *pbYesNo = answer ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        const ComPtr<IFiguronWrapper> wrapper =
            ConvertToFiguronWrapper(path.Get(), VARIANT_TRUE, tolerance);
        if (!wrapper)
            return E_FAIL;
        if (option == 0) {
            hr = FiguronWrapper::Disjoint(test, wrapper.Get(), &answer);
            if (FAILED(hr))
                return hr;
            *pbYesNo = answer ? VARIANT_FALSE : VARIANT_TRUE;
        } else {
            hr = FiguronWrapper::Contains(test, wrapper.Get(), &answer);
            if (FAILED(hr))
                return hr;
            *pbYesNo = answer ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    });
}

HRESULT ZKRPictureMarkerSymbol::QueryOutlineAtPoint(IZKRMultiPath* piOutlinePath, IZKRCanvas*,
                                                    Trelmar::DPoint* at,
                                                    Trelmar::Transformation2D* transform) {
    ZOLT_CHECK_POINTER(piOutlinePath);
    if (at == nullptr)
        return E_POINTER;
    if (!IsMarkerVisible())
        return S_OK;
    return Qon::CallAtBoundary([&] {
        const Trelmar::DRect r = ImageRectangle(true);
        if (r.IsEmpty())
            return S_OK;  // a transparent picture has no outline
        Trelmar::Transformation2D l = LocalMatrix(DrawingFrame());
        l.dx += at->x;
        l.dy += at->y;
        if (transform)
            l.Append(*transform);
        ComPtr<IZKREngine> engine;
        HRESULT hr = piOutlinePath->get_Engine(engine.Put());
        if (FAILED(hr))
            return hr;
        ComPtr<IZKRPath> path;
        hr = CornerPath(engine.Get(), r, l, &path);
        if (FAILED(hr))
            return hr;
        return piOutlinePath->InsertPath(-1, path.Get());
    });
}

HRESULT ZKRPictureMarkerSymbol::QueryBoundsAtPoint(IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                                   zoltZKRBoundsType,
                                                   Trelmar::Transformation2D* transform, LONG flags,
                                                   Trelmar::DRect* pBBox) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pBBox);
    if (flags > 0) {
        ZOLT_REPORT("RETURN_ERROR");
        return ZKR_E_OUTOFRANGE;
    }
    if (at == nullptr)
        return E_POINTER;
    Trelmar::Transformation2D m;
    piCanvas->get_Transformation(&m);
    const bool wire = IsWire(piCanvas);
    if (!wire && !IsMarkerVisible())
        return S_OK;
    const Trelmar::DRect frame = DrawingFrame();
    const Trelmar::DRect r = wire ? frame : ImageRectangle(true);
    Trelmar::Transformation2D l = LocalMatrix(frame);
    const Trelmar::DPoint position = m.Apply(*at);
    l.dx += position.x;
    l.dy += position.y;
    if (transform)
        l.Append(*transform);
    if (!r.IsEmpty())
        pBBox->Union(l.ApplyToRect(r));
    return S_OK;
}

HRESULT ZKRPictureMarkerSymbol::QueryBoundsEstimateEx(zoltZKRBoundEstimate,
                                                      const Trelmar::Transformation2D* transform,
                                                      Trelmar::DRect* pRect,
                                                      Trelmar::Transformation2D* rectToParent) {
    ZOLT_CHECK_POINTER(pRect);
    // The estimate is the pair: without the transformation it is no answer.
    ZOLT_CHECK_POINTER(rectToParent);
    pRect->SetEmpty();
    if (!IsMarkerVisible())
        return S_OK;
    const Trelmar::DRect frame = DrawingFrame();
    *pRect = ImageRectangle(false);
    *rectToParent = LocalMatrix(frame);
    if (transform)
        rectToParent->Append(*transform);
    return S_OK;
}

HRESULT ZKRPictureMarkerSymbol::QueryInflateCoefsImpl(double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(factor);
    ZOLT_CHECK_POINTER(pValue);
    *pValue = 0.0;
    *factor = 1.0;
    if (!IsEnabled() || !m_ipImage)
        return S_OK;
    const Trelmar::DRect r = ImageRectangle(false);
    HRESULT hr = S_OK;
    const Trelmar::DRect frame = DrawingFrame(&hr);
    if (FAILED(hr))
        return hr;
    if (r.IsEmpty() || frame.IsEmpty())
        return S_OK;
    const Trelmar::Transformation2D l = LocalMatrix(frame);
    double largest = 0.0;
    for (const Trelmar::DPoint corner :
         {Trelmar::DPoint{r.xmin, r.ymin}, Trelmar::DPoint{r.xmax, r.ymin},
          Trelmar::DPoint{r.xmax, r.ymax}, Trelmar::DPoint{r.xmin, r.ymax}}) {
        const Trelmar::DPoint p = l.Apply(corner);
        largest = std::max(largest, p.x * p.x + p.y * p.y);
    }
    *pValue = std::sqrt(largest);
    return S_OK;
}

HRESULT ZKRPictureMarkerSymbol::VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem,
                                                    Trelmar::DPoint* at, double, SHORT,
                                                    Trelmar::Transformation2D* transform,
                                                    LONG flags, SHORT* pbSnapped) {
    ZOLT_CHECK_POINTER(snapSystem);
    ComPtr<IZKRCanvas> ipCanvas;
    snapSystem->get_ZKRCanvas(ipCanvas.Put());
    ZOLT_CHECK_POINTER(ipCanvas);
    if (flags > 0)
        return ZKR_E_OUTOFRANGE;
    if (!IsWire(ipCanvas.Get()) && !IsMarkerVisible())
        return S_FALSE;
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(pbSnapped);
    // A marker point carries no z value.
    return AddMarkerSnapPoint(snapSystem, *at, {m_offsetX, m_offsetY, m_shearX, m_shearY},
                              transform, 0.0, VARIANT_FALSE, pbSnapped);
}

}  // namespace ZKR
