// The generic marker's drawing: the content drawn once per point of a
// multipoint, each inside its halo block when the halo is on, or once at a
// single point with MarkerAsFill handed to it.
#include "core/nesting/NestingGuard.h"
#include "markers/ZKRMarkerSymbol.h"

namespace ZKR {

// One marker of a multipoint: the halo block, then the content itself.
class ZKRMarkerSymbol::Painter {
public:
    // A failed SaveCanvasState save is what the loop answers.
    static constexpr bool c_SaveResultIsLoopResult = true;

    Painter(IZKRMarker* content, LONG layer, double haloSize, IZKRColor* haloColor)
        : m_content(content), m_layer(layer), m_haloSize(haloSize), m_haloColor(haloColor) {}

    HRESULT Draw(IZKRCanvas* canvas, const Trelmar::DPoint&) const {
        if (m_haloColor != nullptr) {
            LONG cookie = -1;
            const HRESULT halo = canvas->BeginHalo(m_haloSize, m_haloColor, &cookie);
            if (FAILED(halo))
                return halo;
            LONG modes = 0;
            canvas->get_Modes(&modes);
            // Inside the block the canvas asks for the halo's shape only.
            if ((modes & zoltZKRCanvasModePlain) != 0)
                m_content->Draw(canvas, nullptr, m_layer);
            // Closed whatever the content did, or the halo would swallow
            // the rest of the drawing.
            canvas->RestoreState(cookie);
        }
        return m_content->Draw(canvas, nullptr, m_layer);
    }
    bool EndsLoop(HRESULT drawn) const { return FAILED(drawn); }

private:
    IZKRMarker* m_content;  // held by the marker for the call
    LONG m_layer;
    double m_haloSize;
    IZKRColor* m_haloColor;  // null: no halo for this call
};

HRESULT ZKRMarkerSymbol::DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* piMP,
                                               LONG flags) {
    if (!IsEnabled())
        return S_OK;
    ZOLT_CHECK_POINTER(piMP);
    ZOLT_CHECK_POINTER(canvas);
    if (!m_ipContent || piMP->IsEmpty(nullptr) == S_OK)
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    LONG modes = 0;
    canvas->get_Modes(&modes);
    const bool halo = HasHalo() && (modes & zoltZKRCanvasModePlain) == 0;
    const ComPtr<IZKRMarker> content = m_ipContent;  // kept for the whole loop
    Painter painter(content.Get(), flags, m_haloSize, halo ? m_ipHaloColor.Get() : nullptr);
    return DrawMarkersAtPoints(*this, canvas, piMP, SavesCanvasState(), painter);
}

HRESULT ZKRMarkerSymbol::DrawMarkerInternal(IZKRCanvas* piCanvas, double x, double y,
                                            const Trelmar::Transformation2D* transform,
                                            LONG layer) {
    ZOLT_CHECK_POINTER(piCanvas);
    if (!IsMarkerVisible())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const ComPtr<IZKRMarker> content = m_ipContent;
    struct Single {
        IZKRMarker* content;
        LONG layer;
        SHORT markerAsFill;
        HRESULT Draw(IZKRCanvas* canvas, const Trelmar::DPoint&) const {
            content->put_MarkerAsFill(markerAsFill);
            return content->Draw(canvas, nullptr, layer);
        }
        bool EndsLoop(HRESULT) const { return false; }
    } single{content.Get(), layer, m_markerAsFill};
    return DrawMarkerAt(*this, piCanvas, x, y, transform, SavesCanvasState(), single);
}

}  // namespace ZKR
