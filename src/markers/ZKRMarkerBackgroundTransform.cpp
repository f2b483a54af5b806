// How the background follows its owner's size: the fit of the scale type,
// followed by the owner's frameless local matrix.
#include <cmath>

#include "core/transform/MarkerMatrix.h"
#include "engine/ClassFactory.h"
#include "engine/Results.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/geometry/Geometry.h"
#include "markers/ZKRMarkerBackground.h"
#include "qoncore/Assert.h"

namespace ZKR {

namespace {

// The background shrinks to a point: nothing of it is visible.
constexpr Trelmar::Transformation2D c_collapsed{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

// The engine that makes the path a frame is measured in: the canvas's, or
// without a canvas the engine library's.
HRESULT GetEngine(IZKRCanvas* canvas, IZKREngine** engine) {
    if (canvas)
        return canvas->get_Engine(engine);
    ComPtr<IZKRClassFactory> factory;
    const HRESULT hr = GetZKRClassFactory(factory.Put());
    if (FAILED(hr))
        return hr;
    if (!factory)
        return E_FAIL;
    return factory->CreateObject17(engine);
}

}  // namespace

HRESULT ZKRMarkerBackground::GetTransform(IZKRCanvas* canvas,
                                          Trelmar::Transformation2D& transform) {
    transform.SetIdentity();
    if (!m_ipBackgroundMarker) {
        ZOLT_REPORT("m_ipBackgroundMarker");
        return E_UNEXPECTED;
    }
    if (!m_pMT) {
        ZOLT_REPORT("m_pMT");
        return E_UNEXPECTED;
    }
    Trelmar::Transformation2D fit;
    const HRESULT hr = GetFit(canvas, fit);
    if (FAILED(hr))
        return hr;
    transform = fit;

    Trelmar::DRect frame;
    const HRESULT frameResult = m_pMT->QueryFrame(&frame);
    if (FAILED(frameResult))
        return frameResult;
    Trelmar::Transformation2D local;
    m_pMT->CalculateFramelessLocalMatrix(&frame, &local);
    // Fitted first, then placed as the owner's content is.
    transform.Append(local);
    return S_OK;
}

HRESULT ZKRMarkerBackground::GetFit(IZKRCanvas* canvas, Trelmar::Transformation2D& fit) {
    fit.SetIdentity();
    // A size the owner cannot tell counts as unchanged.
    double width = m_dReferenceWidth;
    double height = m_dReferenceHeight;
    m_pMT->get_Width(&width);
    m_pMT->get_Height(&height);

    switch (m_eScaleType) {
        case zoltZKRMarkerBackgroundScaleUniform:
        case zoltZKRMarkerBackgroundScaleIndependent: {
            // A zero reference (the owner had no size when the background was
            // attached) keeps that axis as it is instead of going infinite.
            double sx = ExtentFactor(width, m_dReferenceWidth);
            double sy = ExtentFactor(height, m_dReferenceHeight);
            if (m_eScaleType == zoltZKRMarkerBackgroundScaleUniform) {
                if (std::fabs(sy) <= std::fabs(sx))
                    sx = sx < 0.0 ? -std::fabs(sy) : std::fabs(sy);
                else
                    sy = sy < 0.0 ? -std::fabs(sx) : std::fabs(sx);
            }
            fit = Trelmar::Transformation2D::Scaling(sx, sy);
            return S_OK;
        }
        case zoltZKRMarkerBackgroundScaleFrameStretch:
        case zoltZKRMarkerBackgroundScaleFrameStretch4:
            return GetFrameStretch(canvas, width, height, fit);
        default:
            return S_OK;
    }
}

HRESULT ZKRMarkerBackground::GetFrameStretch(IZKRCanvas* canvas, double width, double height,
                                             Trelmar::Transformation2D& fit) {
    const ComPtr<IZKRMarkerTransformation> markerTransformation =
        QueryAs<IZKRMarkerTransformation>(m_ipBackgroundMarker.Get());
    if (!markerTransformation)
        return ZKR_E_MISSINGINTERFACE;
    ComPtr<IZKREngine> engine;
    HRESULT hr = GetEngine(canvas, engine.Put());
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

    // A frame the marker cannot give leaves the path, and so the bounds, empty.
    markerTransformation->QueryFramePath(path.Get());
    Trelmar::DRect frame;
    path->QueryBounds(&frame);

    const double stretchedX = frame.xmax - m_dReferenceWidth + width;
    const double stretchedY = frame.ymax - m_dReferenceHeight + height;
    // An empty or flat frame, or one the owner's shrinking would turn
    // inside out, has no fitted matrix: the background collapses to a point.
    if (frame.IsEmpty() || frame.xmax - frame.xmin == 0.0 || frame.ymax - frame.ymin == 0.0 ||
        frame.xmin > stretchedX || frame.ymin > stretchedY) {
        fit = c_collapsed;
        return S_OK;
    }
    const double sx = (stretchedX - frame.xmin) / (frame.xmax - frame.xmin);
    const double sy = (stretchedY - frame.ymin) / (frame.ymax - frame.ymin);
    // Scaled about the frame's minimum corner.
    fit = {sx, 0.0, frame.xmin - sx * frame.xmin, 0.0, sy, frame.ymin - sy * frame.ymin};
    return S_OK;
}

}  // namespace ZKR
