/*
 * Lays a painter's text out on a canvas for one query, measures it and passes questions about it
 * to the painter's background. A query calls Prepare, checks HasText, then calls Estimate and only
 * after that DispatchBackground, because the rectangle and transformation for a background laid
 * around the text come from the members that Estimate fills. The destructor undoes what m_pushed,
 * m_rotationSet and m_hasText say was done, so a query may return early at any step.
 */
#include "text/TextQueryScope.h"

#include <vector>

#include "core/canvas/TextScopeGuard.h"
#include "qoncore/Assert.h"
#include "text/SplitTransformationScale.h"
#include "text/TextHighlights.h"

namespace ZKR {

namespace {

// Local, map, page and text transformation.
constexpr LONG c_QueryState = 0x1E0;

}  // namespace

TextQueryScope::TextQueryScope(ZKRTextPainter& painter, IZKRCanvas* canvas) noexcept
    : m_painter(painter), m_canvas(canvas) {}

// Each step is undone only if its flag says it was done, so a scope whose push or layout failed
// unwinds just the part that happened.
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
    // m_pushed implies a canvas, since Push refuses a null one, so no null test is needed here.
    if (m_pushed)
        m_canvas->PopGraphicState();
    m_canvas = nullptr;
}

// A failure leaves m_pushed false, so that the destructor does not pop a state that was never
// pushed. A second call succeeds without pushing, which keeps one pop enough.
HRESULT TextQueryScope::Push() {
    if (!m_canvas)
        return E_POINTER;
    if (m_pushed)
        return S_OK;
    const HRESULT hr = m_canvas->PushGraphicState(c_QueryState);
    if (FAILED(hr))
        return hr;
    m_pushed = true;
    return S_OK;
}

HRESULT TextQueryScope::Prepare(IZKRGeometry* geometry, zoltGeometryType type, SHORT option,
                                std::optional<double> rotation) {
    return Prepare(geometry, type, option, rotation, m_painter.LayoutFlags(),
                   &m_painter.TextParts());
}

HRESULT TextQueryScope::Prepare(IZKRGeometry* geometry, zoltGeometryType type, SHORT option,
                                std::optional<double> rotation, LONG layoutFlags,
                                const LabelTextMapper::TextParts* parts) {
    HRESULT hr = Push();
    if (FAILED(hr))
        return hr;
    // A rotation passed in wins. Without one the geometry's rotation is used, unless the painter's
    // own is in force; then nothing is set and nothing needs putting back.
    if (!rotation && !m_painter.OwnRotation())
        rotation = m_painter.GeometryRotation();
    if (rotation) {
        // Saved before put_Rotation replaces it, and flagged before the layout, so that the
        // destructor puts the rotation back even when PrepareTextObject fails.
        m_savedRotation = m_painter.TextRotation();
        m_rotationSet = true;
        static_cast<IZKRTextPainter&>(m_painter).put_Rotation(*rotation);
    }
    m_layoutFlags = layoutFlags;
    hr = m_painter.PrepareTextObject(m_canvas.Get(), geometry, type, layoutFlags, parts, m_params,
                                     option);
    if (FAILED(hr))
        return hr;
    // S_FALSE passes the FAILED test, and S_OK can come with a record without room; callers
    // therefore have to ask HasText and cannot rely on the result alone.
    m_hasText = hr == S_OK && m_params.hasRoom != 0;
    return hr;
}

// Dropping the flag keeps the destructor from clearing the text a second time; the pushed state
// and the rotation stay in force.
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

Trelmar::DRect TextQueryScope::AroundRect(const BackgroundOptions& options) const {
    Trelmar::DRect rect = m_estimate;
    // NaN counts as turned.
    if (options.pointTextBox && m_params.kind == ZKRTextPainter::c_KindPoint &&
        !(m_painter.TextRotation() == 0.0) && !rect.IsEmpty()) {
        // The unturned box is centred on the turned bounds: an estimate of 0..20 by 0..20 with a
        // box 16 wide and 4 high gives 2..18 by 8..12.
        const double cx = (rect.xmin + rect.xmax) * 0.5;
        const double cy = (rect.ymin + rect.ymax) * 0.5;
        rect = Trelmar::DRect(cx - m_params.width * 0.5, cy - m_params.height * 0.5,
                              cx + m_params.width * 0.5, cy + m_params.height * 0.5);
    }
    return options.unscaled ? rect : m_scale.ApplyToRect(rect);
}

HRESULT TextQueryScope::DispatchBackground(IZKRGeometry* geometry, zoltGeometryType type,
                                           const BackgroundRequest& request,
                                           const BackgroundOptions& options) {
    ComPtr<IZKRBackground> background;
    static_cast<IZKRTextPainter&>(m_painter).get_Background(background.Put());
    if (!background)
        return S_FALSE;
    const Trelmar::Transformation2D* area =
        m_params.kind == ZKRTextPainter::c_KindArea ? &m_params.areaRotation : nullptr;
    VARIANT_BOOL standalone = VARIANT_FALSE;
    background->get_HandlesText(&standalone);
    if (standalone) {
        HRESULT begun = S_OK;
        std::optional<TextScopeGuard> scope;
        if (options.standaloneScope) {
            scope.emplace(m_canvas.Get(), &begun);
            if (FAILED(begun))
                return begun;
        }
        background->SetTextGeometry(geometry, type);
        const Trelmar::DRect none;
        const Trelmar::Transformation2D identity;
        return request(background.Get(), &none, &identity, area);
    }

    Trelmar::DRect rect = AroundRect(options);
    // The collector keeps the shapes alive until the background has answered.
    TextHighlights highlights(static_cast<IZKRTextPainter*>(&m_painter));
    HRESULT hr = S_OK;
    if (FormattedTextHasHighlights(m_params.ipFormattedText.Get())) {
        // The highlights' rectangle starts as the text's, so that the text
        // stays inside what the background lies around.
        Trelmar::DRect extended = rect;
        hr = highlights.SetupTextHighlights(
            m_canvas.Get(), geometry, static_cast<unsigned long>(m_layoutFlags), rect, true,
            m_painter.TextRotationCos(), m_painter.TextRotationSin(), extended);
        if (FAILED(hr))
            return hr;
        // The shapes turn about the centre of the extended rectangle, so an empty one, which has
        // no usable centre, leaves them as they are.
        if (options.turnHighlights && !extended.IsEmpty())
            TurnBack(highlights, extended);
        // Borrowed pointers that stay valid as long as the collector does; index i in both arrays
        // means the same highlight.
        std::vector<IZKRPaintSymbol*> symbols;
        std::vector<IZKRPath*> shapes;
        for (size_t i = 0; i < highlights.Count(); ++i) {
            symbols.push_back(highlights.Symbol(i));
            shapes.push_back(highlights.Shape(i));
        }
        hr = background->SetHighlights(symbols.data(), shapes.data(),
                                       static_cast<LONG>(symbols.size()));
        rect = extended;
    } else {
        hr = background->SetHighlights(nullptr, nullptr, 0);
    }
    if (FAILED(hr))
        return hr;
    HRESULT begun = S_OK;
    const TextScopeGuard scope(m_canvas.Get(), &begun);
    if (FAILED(begun))
        return begun;
    return request(background.Get(), &rect, &m_rest, area);
}

// Moves the centre to the origin, turns, and moves back, so the centre itself stays fixed. With a
// text rotation of 90 degrees (c = 0, s = 1) and the centre at (10, 10), the point (10, 12) goes
// to (12, 10).
void TextQueryScope::TurnBack(TextHighlights& highlights, const Trelmar::DRect& around) const {
    const double c = m_painter.TextRotationCos();
    const double s = m_painter.TextRotationSin();
    const double cx = (around.xmin + around.xmax) * 0.5;
    const double cy = (around.ymin + around.ymax) * 0.5;
    // The rotation by minus the angle about the centre.
    const Trelmar::Transformation2D turn = Trelmar::Transformation2D::Translation(cx, cy) *
                                           Trelmar::Transformation2D(c, s, 0.0, -s, c, 0.0) *
                                           Trelmar::Transformation2D::Translation(-cx, -cy);
    for (size_t i = 0; i < highlights.Count(); ++i)
        if (IZKRPath* shape = highlights.Shape(i))
            shape->Transform(&turn);
}

HRESULT TextQueryScope::PrepareGlyphPath(IZKRPath* path) {
    if (!path)
        return E_POINTER;
    // Any answer but S_OK, a failure included, counts as having no curves, and the path is left as
    // it is.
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
