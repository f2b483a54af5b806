// The simple marker's drawing: one DrawSimpleMarker call per marker, at the
// marker point moved by the centre offset.
#include "markers/ZKRSimpleMarkerSymbol.h"

namespace ZKR {

// The content of one marker, measured once for a whole multipoint.
class ZKRSimpleMarkerSymbol::Painter {
public:
    explicit Painter(const ZKRSimpleMarkerSymbol& marker)
        : m_offset(marker.QueryCenterOffset()),
          m_halfSize(marker.HalfSize()),
          m_fill(marker.m_ipColor.Get()),
          m_strokeWidth(marker.m_strokeWidth),
          m_stroke(marker.m_ipStrokeColor.Get()) {}

    HRESULT Draw(IZKRCanvas* canvas, const Trelmar::DPoint& placed) const {
        const Trelmar::DPoint position = placed + m_offset;
        return canvas->DrawSimpleMarker(&position, 0, m_halfSize, m_fill, m_strokeWidth, m_stroke);
    }
    // A canvas that cannot draw one marker still draws the others.
    bool EndsLoop(HRESULT) const { return false; }

private:
    Trelmar::DPoint m_offset;
    double m_halfSize;
    IZKRColor* m_fill;  // held by the marker for the call
    double m_strokeWidth;
    IZKRColor* m_stroke;
};

HRESULT ZKRSimpleMarkerSymbol::DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* piMP,
                                                     LONG flags) {
    if (flags > 0)
        ZOLT_REPORT("Layer <= 0");
    ZOLT_CHECK_POINTER(piMP);
    if (flags > 0) {
        ZOLT_REPORT("Layer <= 0");
        return ZKR_E_OUTOFRANGE;
    }
    if (!IsMarkerVisible())
        return S_OK;
    Painter painter(*this);
    return DrawMarkersAtPoints(*this, canvas, piMP, SavesCanvasState(), painter);
}

HRESULT ZKRSimpleMarkerSymbol::DrawMarkerInternal(IZKRCanvas* canvas, double x, double y,
                                                  const Trelmar::Transformation2D* transform,
                                                  LONG layer) {
    if (layer > 0) {
        ZOLT_REPORT("Layer <= 0");
        return ZKR_E_OUTOFRANGE;
    }
    // No enabled or visibility test: a marker placed directly draws what it has.
    Painter painter(*this);
    return DrawMarkerAt(*this, canvas, x, y, transform, SavesCanvasState(), painter);
}

}  // namespace ZKR
