// What every text painter query shares: the canvas's graphic state pushed
// around the layout, the painter's rotation set for the layout and put
// back, the layout itself, and on every exit the clean-up in its order
// (the layout record's references, the rotation, the canvas's current
// text, the graphic state, the canvas reference). It also measures the laid
// out text and hands requests to the painter's background.
#pragma once

#include <functional>
#include <optional>

#include "com/ComPtr.h"
#include "qoncore/Stream.h"
#include "text/NewEngineObject.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

class TextHighlights;

class TextQueryScope {
public:
    using Params = ZKRTextPainter::TextObjectParameters;
    // A request to the background: text rectangle, transformation, area
    // transformation (null but for area text).
    using BackgroundRequest =
        std::function<HRESULT(IZKRBackground* background, const Trelmar::DRect* rect,
                              const Trelmar::Transformation2D* transform,
                              const Trelmar::Transformation2D* areaTransform)>;

    TextQueryScope(ZKRTextPainter& painter, IZKRCanvas* canvas) noexcept;
    ~TextQueryScope();
    TextQueryScope(const TextQueryScope&) = delete;
    TextQueryScope& operator=(const TextQueryScope&) = delete;

    // Pushes the graphic state (0x1E0) ahead of the layout, for a query that
    // has work to do between the two; Prepare then pushes nothing more.
    HRESULT Push();
    // Pushes the graphic state (0x1E0) unless Push did, sets the rotation (by default the
    // geometry rotation while the painter's own rotation is not in force)
    // and lays the text out. A failing push or layout is returned; S_FALSE
    // or a record without room: there is no text to test (HasText false).
    HRESULT Prepare(IZKRGeometry* geometry, zoltGeometryType type, SHORT option,
                    std::optional<double> rotation = std::nullopt);
    HRESULT Prepare(IZKRGeometry* geometry, zoltGeometryType type, SHORT option,
                    std::optional<double> rotation, LONG layoutFlags,
                    const LabelTextMapper::TextParts* parts);
    bool HasText() const { return m_hasText; }
    // Clears the laid-out text now, for a query that lays the text out
    // again inside states of its own.
    void ClearText();
    Params& Record() { return m_params; }

    // The estimated text bounds and transformation T, its split into the
    // scale S and the rest R, and the estimate mapped by S.
    HRESULT Estimate(ZKRTextPainter::TextBoundsType type, bool includeBox);
    const Trelmar::DRect& Estimated() const { return m_estimate; }
    const Trelmar::Transformation2D& Transformation() const { return m_transformation; }
    const Trelmar::Transformation2D& Scale() const { return m_scale; }
    const Trelmar::Transformation2D& Rest() const { return m_rest; }
    const Trelmar::DRect& ScaledEstimate() const { return m_scaledEstimate; }

    // What a request to the background varies.
    struct BackgroundOptions {
        // Turned point text is laid around by its box centred on the
        // estimate, not by the turned glyphs' bounds.
        bool pointTextBox = false;
        // The estimate itself, not scaled by S.
        bool unscaled = false;
        // Each highlight shape turned back by the rotation about the centre
        // of the highlights' rectangle before it is handed over.
        bool turnHighlights = false;
        // A standalone background also answers inside the text scope.
        bool standaloneScope = false;
    };

    // The rectangle a background laid around the text is given before the
    // highlights extend it: the estimate (for turned point text with
    // `pointTextBox` its box), mapped by S unless `unscaled`.
    Trelmar::DRect AroundRect(const BackgroundOptions& options) const;

    // Hands the request to the background: a standalone one with four NaN
    // and the identity; one laid around the text with AroundRect, extended
    // by the highlights that are handed to it first, and R inside the
    // canvas's text scope. S_FALSE without a background.
    HRESULT DispatchBackground(IZKRGeometry* geometry, zoltGeometryType type,
                               const BackgroundRequest& request, const BackgroundOptions& options);
    HRESULT DispatchBackground(IZKRGeometry* geometry, zoltGeometryType type,
                               const BackgroundRequest& request) {
        return DispatchBackground(geometry, type, request, BackgroundOptions{});
    }

    // A path with curves is flattened to the canvas tolerance before it is
    // tested; a failure reports "RETURN_ERROR".
    HRESULT PrepareGlyphPath(IZKRPath* path);

    // The layout flags the text was laid out with.
    LONG LayoutFlags() const { return m_layoutFlags; }

private:
    void TurnBack(TextHighlights& highlights, const Trelmar::DRect& around) const;

    ZKRTextPainter& m_painter;
    ComPtr<IZKRCanvas> m_canvas;
    bool m_pushed = false;
    bool m_rotationSet = false;
    double m_savedRotation = 0.0;
    bool m_hasText = false;
    LONG m_layoutFlags = 0;
    Params m_params;
    Trelmar::DRect m_estimate;
    Trelmar::Transformation2D m_transformation;
    Trelmar::Transformation2D m_scale;
    Trelmar::Transformation2D m_rest;
    Trelmar::DRect m_scaledEstimate;
};

}  // namespace ZKR
