// The simple marker's queries: hit and intersection tests against the
// position the canvas's transformation chain carries, visual snap, outline,
// bounds, the bounds estimate, the inflate pair and scaling. Every one of
// them finds the shape's centre at the marker point moved by the centre
// offset (and mapped by the caller's transformation).
//
// The shape is taken as a disc for the tests: its reach is half of
// |height + stroke width| (a negative width shrinks it, as it is given);
// outline and bounds extents count a negative or NaN width as 0.
#include <algorithm>
#include <cmath>

#include "core/geometry/FiguronWrapper.h"
#include "core/symbol/SymbolSupport.h"
#include "markers/MarkerSnapPoint.h"
#include "markers/ZKRSimpleMarkerSymbol.h"
#include "qoncore/Stream.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKR {

namespace {

// Instance creation context of the engine object.
constexpr DWORD c_CreationContext = 0x17;

// What the stroke adds to the outline and bounds extents.
double ExtentGrowth(double strokeWidth) {
    return strokeWidth > 0.0 ? strokeWidth : 0.0;
}

// The regular octagon through centre + radius * (cos k*45deg, sin k*45deg),
// k = 0..7, as a wrapped polygon.
HRESULT OctagonWrapper(const Trelmar::DPoint& centre, double radius, double tolerance,
                       ComPtr<IFiguronWrapper>* wrapper) {
    ComPtr<IZKREngine> engine;
    HRESULT hr = QonCreateInstance(CLSID_ZKREngine, nullptr, c_CreationContext,
                                   iid_of<IZKREngine>(), engine.PutVoid());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    ComPtr<IZKRPath> path;
    hr = engine->CreatePath(path.Put());
    if (FAILED(hr))
        return hr;
    if (!path)
        return E_FAIL;
    const double s = 1.0 / std::sqrt(2.0);
    const Trelmar::DPoint directions[] = {{1, 0},  {s, s},   {0, 1},  {-s, s},
                                          {-1, 0}, {-s, -s}, {0, -1}, {s, -s}};
    bool first = true;
    for (const Trelmar::DPoint& d : directions) {
        const double x = centre.x + radius * d.x;
        const double y = centre.y + radius * d.y;
        hr = first ? path->MoveToXY(x, y) : path->LineToXY(x, y);
        if (FAILED(hr))
            return hr;
        first = false;
    }
    hr = path->Call54();
    if (FAILED(hr))
        return hr;
    *wrapper = ConvertToFiguronWrapper(path.Get(), VARIANT_TRUE, tolerance);
    return *wrapper ? S_OK : E_FAIL;
}

}  // namespace

HRESULT ZKRSimpleMarkerSymbol::HitTestPointImpl(Trelmar::DPoint*, double tolerance,
                                                IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                                Trelmar::Transformation2D* transform, LONG flags,
                                                SHORT* pbHit) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pbHit);
    ZOLT_CHECK_POINTER(at);
    if (flags > 0) {
        ZOLT_REPORT("Layer <= 0");
        return ZKR_E_OUTOFRANGE;
    }
    if (!IsMarkerVisible())
        return S_OK;
    const double reach = std::fabs(m_height + m_strokeWidth) * 0.5 + tolerance;
    return TestMarkerAt(*this, piCanvas, *at + QueryCenterOffset(), transform,
                        [&](const ZKRChainQueryRecord& record) {
                            // The chain carries the position back through what the
                            // placement multiplied into the canvas's main transformations
                            // (a location); what went into the marker transformation
                            // instead lies between it and the shape. So the shape's centre
                            // is the origin under the marker transformation: comparing with
                            // the centre offset would count the offset twice at a location
                            // and lose the marker point otherwise.
                            Trelmar::Transformation2D marker;
                            piCanvas->QueryTransformation132(&marker);
                            const Trelmar::DPoint d = record.point - marker.Apply({0.0, 0.0});
                            const bool hit = std::hypot(d.x, d.y) <= reach;
                            *pbHit = hit ? VARIANT_TRUE : VARIANT_FALSE;
                            return hit ? S_OK : S_FALSE;
                        });
}

HRESULT ZKRSimpleMarkerSymbol::IntersectTestPointImpl(IFiguronWrapper* piTestPath, double,
                                                      IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                                      Trelmar::Transformation2D* transform,
                                                      LONG flags, SHORT option, SHORT* pbResult) {
    ZOLT_CHECK(piTestPath && piCanvas, E_POINTER);
    ZOLT_CHECK_POINTER(pbResult);
    ZOLT_CHECK_POINTER(at);
    if (flags > 0) {
        ZOLT_REPORT("Layer <= 0");
        return ZKR_E_OUTOFRANGE;
    }
    if (!IsMarkerVisible())
        return SymbolSupport::AnswerFrom(*pbResult);
    const Trelmar::DPoint offset = QueryCenterOffset();
    const double size = std::fabs(m_height + m_strokeWidth) * 0.5;
    return TestMarkerAt(
        *this, piCanvas, *at + offset, transform, [&](const ZKRChainQueryRecord& record) {
            double canvasTolerance = 0.0;
            piCanvas->get_Tolerance(&canvasTolerance);
            // The marker's centre is where the canvas now puts the origin:
            // the placement at the offset point went into the current
            // transformation or, when the marker does not multiply into the
            // canvas's main transformations, into its marker transformation.
            Trelmar::Transformation2D current;
            piCanvas->get_Transformation(&current);
            Trelmar::Transformation2D marker;
            piCanvas->QueryTransformation132(&marker);
            const Trelmar::DPoint centre = (current * marker).Apply({0.0, 0.0});
            const double radius = size + record.tolerance;
            VARIANT_BOOL answer = VARIANT_FALSE;
            HRESULT hr;
            if (option == 0) {
                hr = FiguronWrapper::IntersectsPoint(record.test, centre, radius, &answer);
            } else {
                ComPtr<IFiguronWrapper> octagon;
                hr = OctagonWrapper(centre, radius, canvasTolerance, &octagon);
                if (FAILED(hr))
                    return hr;
                hr = FiguronWrapper::Contains(record.test, octagon.Get(), &answer);
            }
            if (FAILED(hr))
                return hr;
            *pbResult = answer ? VARIANT_TRUE : VARIANT_FALSE;
            return answer ? S_OK : S_FALSE;
        });
}

HRESULT ZKRSimpleMarkerSymbol::VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem,
                                                   Trelmar::DPoint* at, double, SHORT,
                                                   Trelmar::Transformation2D* transform, LONG flags,
                                                   SHORT* pbSnapped) {
    ZOLT_CHECK_POINTER(snapSystem);
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(pbSnapped);
    if (flags > 0)
        return ZKR_E_OUTOFRANGE;
    if (!IsMarkerVisible())
        return S_OK;
    // A marker point carries no z value.
    return AddMarkerSnapPoint(snapSystem, *at, {m_offsetX, m_offsetY, m_shearX, m_shearY},
                              transform, 0.0, VARIANT_FALSE, pbSnapped);
}

HRESULT ZKRSimpleMarkerSymbol::QueryOutlineAtPoint(IZKRMultiPath* piOutlinePath, IZKRCanvas*,
                                                   Trelmar::DPoint* at,
                                                   Trelmar::Transformation2D* transform) {
    ZOLT_CHECK_POINTER(piOutlinePath);
    ZOLT_CHECK_POINTER(at);
    if (!IsMarkerVisible())
        return S_OK;
    const Trelmar::DPoint centre = *at + QueryCenterOffset();
    Trelmar::Transformation2D matrix = Trelmar::Transformation2D::Translation(centre.x, centre.y);
    if (transform)
        matrix.Append(*transform);
    ComPtr<IZKREngine> engine;
    HRESULT hr = piOutlinePath->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    ComPtr<IZKRPath> path;
    hr = engine->CreatePath(path.Put());
    if (FAILED(hr))
        return hr;
    if (!path)
        return E_FAIL;
    const double half = (m_height + ExtentGrowth(m_strokeWidth)) / 2.0;
    const Trelmar::DPoint origin{0.0, 0.0};
    const Trelmar::DPoint halfExtents{half, half};
    hr = path->Query69(&origin, &halfExtents, zoltZKRMarkerShapeEllipse);
    if (SUCCEEDED(hr))
        hr = path->Transform(&matrix);
    if (FAILED(hr))
        return hr;
    return piOutlinePath->InsertPath(-1, path.Get());
}

HRESULT ZKRSimpleMarkerSymbol::QueryBoundsAtPoint(IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                                  zoltZKRBoundsType type,
                                                  Trelmar::Transformation2D* transform, LONG flags,
                                                  Trelmar::DRect* rect) {
    ZOLT_CHECK_POINTER(piCanvas);
    if (flags > 0) {
        ZOLT_REPORT("Layer <= 0");
        return ZKR_E_OUTOFRANGE;
    }
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(rect);
    // A negative bounds type asks for the bounds of an invisible marker too.
    if (!IsMarkerVisible() && static_cast<LONG>(type) >= 0)
        return S_OK;
    Trelmar::DPoint centre = *at + QueryCenterOffset();
    if (transform && !transform->IsIdentity())
        centre = transform->Apply(centre);
    const double half = std::fabs((m_height + ExtentGrowth(m_strokeWidth)) / 2.0);
    rect->Union(Trelmar::DRect(centre.x - half, centre.y - half, centre.x + half, centre.y + half));
    return S_OK;
}

HRESULT ZKRSimpleMarkerSymbol::QueryBoundsEstimateEx(zoltZKRBoundEstimate,
                                                     const Trelmar::Transformation2D* transform,
                                                     Trelmar::DRect* pRect,
                                                     Trelmar::Transformation2D* rectToParent) {
    ZOLT_CHECK_POINTER(pRect);
    ZOLT_CHECK_POINTER(rectToParent);
    pRect->SetEmpty();
    if (!IsMarkerVisible())
        return S_OK;
    double half = std::fabs(m_height * 0.5);
    if (m_strokeWidth > 0.0)
        half += m_strokeWidth * 0.5;
    *pRect = Trelmar::DRect(-half, -half, half, half);
    pRect->Normalize();  // a NaN size gives no estimate
    const Trelmar::DPoint offset = QueryCenterOffset();
    *rectToParent = Trelmar::Transformation2D::Translation(offset.x, offset.y);
    if (transform)
        rectToParent->Append(*transform);
    return S_OK;
}

HRESULT ZKRSimpleMarkerSymbol::QueryInflateCoefsImpl(double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    ZOLT_CHECK_POINTER(factor);
    *factor = 1.0;
    *pValue = 0.0;
    if (IsMarkerVisible()) {
        const Trelmar::DPoint offset = QueryCenterOffset();
        *pValue = std::hypot(offset.x, offset.y) + std::fabs(m_height + m_strokeWidth) * 0.5;
    }
    return S_OK;
}

HRESULT ZKRSimpleMarkerSymbol::ScaleImpl(double factor) {
    put_OffsetX(m_offsetX * factor);
    put_OffsetY(m_offsetY * factor);
    if (m_strokeWidth > 0.0)
        m_strokeWidth *= factor;
    return S_OK;
}

}  // namespace ZKR
