#include "text/TextQueryScope.h"

#include "core/canvas/TextScopeGuard.h"
#include "qoncore/Assert.h"
#include "text/SplitTransformationScale.h"

namespace ZKR {

namespace {

// Local, map, page and text transformation.
constexpr LONG c_QueryState = 0x1E0;

}  // namespace

TextQueryScope::TextQueryScope(ZKRTextPainter& painter, IZKRCanvas* canvas) noexcept
    : m_painter(painter), m_canvas(canvas) {}

TextQueryScope::~TextQueryScope() {
    m_params.ipFormattedText = nullptr;
    m_params.ipMultiPoint = nullptr;
    m_params.ipMultiPath = nullptr;
    if (m_rotationSet)
        static_cast<IZKRTextPainter&>(m_painter).put_Rotation(m_savedRotation);
    // The text was set inside the pushed state: it is cleared before the
    // state is popped, so that the two nest.
    if (m_hasText && m_canvas)
        m_canvas->ClearCurrentText();
    if (m_pushed)
        m_canvas->PopGraphicState();
    m_canvas = nullptr;
}

HRESULT TextQueryScope::Prepare(IZKRGeometry* geometry, zoltGeometryType type, SHORT option,
                                std::optional<double> rotation) {
    return Prepare(geometry, type, option, rotation, m_painter.LayoutFlags(),
                   &m_painter.TextParts());
}

HRESULT TextQueryScope::Prepare(IZKRGeometry* geometry, zoltGeometryType type, SHORT option,
                                std::optional<double> rotation, LONG layoutFlags,
                                const LabelTextMapper::TextParts* parts) {
    if (!m_canvas)
        return E_POINTER;
    HRESULT hr = m_canvas->PushGraphicState(c_QueryState);
    if (FAILED(hr))
        return hr;
    m_pushed = true;
    if (!rotation && !m_painter.OwnRotation())
        rotation = m_painter.GeometryRotation();
    if (rotation) {
        m_savedRotation = m_painter.TextRotation();
        m_rotationSet = true;
        static_cast<IZKRTextPainter&>(m_painter).put_Rotation(*rotation);
    }
    hr = m_painter.PrepareTextObject(m_canvas.Get(), geometry, type, layoutFlags, parts, m_params,
                                     option);
    if (FAILED(hr))
        return hr;
    m_hasText = hr == S_OK && m_params.hasRoom != 0;
    return hr;
}

void TextQueryScope::ClearText() {
    if (m_hasText && m_canvas)
        m_canvas->ClearCurrentText();
    m_hasText = false;
}

HRESULT TextQueryScope::Estimate(ZKRTextPainter::TextBoundsType type, bool includeBox) {
    m_estimate.SetEmpty();
    HRESULT hr = m_painter.EstimateTextObjectBounds(
        m_canvas.Get(), m_params, m_estimate, m_transformation, type, nullptr, false, includeBox);
    if (FAILED(hr))
        return hr;
    SplitTransformationScale(m_transformation, m_scale, m_rest);
    m_scaledEstimate = m_scale.ApplyToRect(m_estimate);
    return S_OK;
}

HRESULT TextQueryScope::DispatchBackground(IZKRGeometry* geometry, zoltGeometryType type,
                                           const BackgroundRequest& request) {
    ComPtr<IZKRBackground> background;
    static_cast<IZKRTextPainter&>(m_painter).get_Background(background.Put());
    if (!background)
        return S_FALSE;
    const Trelmar::Transformation2D* area =
        m_params.kind == ZKRTextPainter::c_KindArea ? &m_params.areaRotation : nullptr;
    VARIANT_BOOL standalone = VARIANT_FALSE;
    background->get_HandlesText(&standalone);
    if (standalone) {
        background->SetTextGeometry(geometry, type);
        const Trelmar::DRect none;
        const Trelmar::Transformation2D identity;
        return request(background.Get(), &none, &identity, area);
    }
    // The highlights of the text are handed over here once they are drawn.
    HRESULT hr = background->SetHighlights(nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    HRESULT begun = S_OK;
    const TextScopeGuard scope(m_canvas.Get(), &begun);
    if (FAILED(begun))
        return begun;
    return request(background.Get(), &m_scaledEstimate, &m_rest, area);
}

HRESULT TextQueryScope::PrepareGlyphPath(IZKRPath* path) {
    if (!path)
        return E_POINTER;
    if (path->HasCurves(nullptr) != S_OK)
        return S_OK;
    double tolerance = 0.0;
    m_canvas->get_Tolerance(&tolerance);
    const HRESULT hr = path->Flatten(tolerance, -1, -1, VARIANT_TRUE);
    if (FAILED(hr))
        ZOLT_REPORT("RETURN_ERROR");
    return hr;
}

}  // namespace ZKR
