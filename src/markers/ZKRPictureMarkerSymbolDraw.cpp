// The picture marker's drawing: the texture drawn into the frame once per
// marker, after the marker transformation has mapped the frame onto the
// marker's size at the point. A multipoint takes texture, size and frame
// once and draws every point inside one local transformation and one saved
// state.
#include "core/canvas/CanvasStateGuard.h"
#include "engine/export/ExportCalls.h"
#include "markers/ZKRPictureMarkerSymbol.h"
#include "qoncore/Boundary.h"

namespace ZKR {

namespace {

// A texture extent as the draw call takes it: truncated toward zero. A NaN
// or one that does not fit 32 bits draws nothing rather than overflow.
LONG PixelExtent(double extent) {
    if (!(extent > -2147483649.0 && extent < 2147483648.0))
        return 0;
    return static_cast<LONG>(extent);
}

bool IsWire(IZKRCanvas* canvas) {
    LONG modes = 0;
    canvas->get_Modes(&modes);
    return (modes & 0x1) != 0;
}

// Closes the marker-as-fill bracket it opened; a refused opening is not closed.
class MarkerAsFillScope {
public:
    MarkerAsFillScope(IZKRCanvas* canvas, bool open)
        : m_canvas(open && BeginMarkerAsFill(canvas) == S_OK ? canvas : nullptr) {}
    ~MarkerAsFillScope() {
        if (m_canvas)
            EndMarkerAsFill(m_canvas);
    }
    MarkerAsFillScope(const MarkerAsFillScope&) = delete;
    MarkerAsFillScope& operator=(const MarkerAsFillScope&) = delete;

private:
    IZKRCanvas* m_canvas;
};

}  // namespace

// What one marker draws, fetched once for a whole multipoint.
class ZKRPictureMarkerSymbol::Painter {
public:
    // The texture for the canvas, or none on a wire canvas; a failed fetch is returned.
    HRESULT Prepare(ZKRPictureMarkerSymbol& marker, IZKRCanvas* canvas, bool wire) {
        m_filter = static_cast<LONG>(marker.m_textureFilter);
        if (wire)
            return S_OK;
        const HRESULT hr = marker.GetTexture(canvas, m_texture.Put());
        if (FAILED(hr))
            return hr;
        double w = 0.0;
        double h = 0.0;
        m_texture->QuerySize(&w, &h);
        m_width = PixelExtent(w);
        m_height = PixelExtent(h);
        return S_OK;
    }
    void SetFrame(const Trelmar::DRect& frame) { m_frame = frame; }
    HRESULT Draw(IZKRCanvas* canvas) const {
        return canvas->DrawImage(m_texture.Get(), 0, 0, m_width, m_height, &m_frame, m_filter);
    }

private:
    ComPtr<IZKRCanvasImage> m_texture;
    LONG m_width = 0;
    LONG m_height = 0;
    Trelmar::DRect m_frame;
    LONG m_filter = 0;
};

Trelmar::DRect ZKRPictureMarkerSymbol::DrawingFrame(HRESULT* hr) {
    Trelmar::DRect frame;
    HRESULT result = S_OK;
    if (IsFrameAssigned())
        frame = AssignedFrame();
    else
        result = InternalQueryFrame(&frame);
    if (hr)
        *hr = result;
    return frame;
}

Trelmar::Transformation2D ZKRPictureMarkerSymbol::LocalMatrix(const Trelmar::DRect& frame) {
    Trelmar::Transformation2D matrix;
    CalculateLocalMatrix(&frame, &matrix);
    return matrix;
}

void ZKRPictureMarkerSymbol::PreUpdateLocalTransformation(
    IZKRCanvas*, ZKRMarkerLocalTransformationInfo* record) {
    HRESULT hr = S_OK;
    const Trelmar::DRect frame = DrawingFrame(&hr);
    if (!IsFrameAssigned() && hr != S_OK)
        ZOLT_REPORT("hr == ((HRESULT)0L)");
    if (frame.IsEmpty())
        ZOLT_REPORT("!frame.IsEmpty()");
    CalculateLocalTransformation(&frame, record);
}

void ZKRPictureMarkerSymbol::PostUpdateLocalTransformation(
    ZKRMarkerLocalTransformationInfo* record) {
    if (record == nullptr)
        return;
    record->modeWord = VARIANT_TRUE;
    record->optionWord = VARIANT_FALSE;
}

HRESULT ZKRPictureMarkerSymbol::DrawMarkerInternal(IZKRCanvas* canvas, double x, double y,
                                                   const Trelmar::Transformation2D* transform,
                                                   LONG layer) {
    if (canvas == nullptr) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    return Qon::CallAtBoundary([&] {
        auto local = BeginMarkerTransformation(canvas);
        Trelmar::DPoint placed{x, y};
        auto location = BeginCurrentMarkerLocation(canvas, placed);
        if (layer > 0)
            return ZKR_E_OUTOFRANGE;
        const bool wire = IsWire(canvas);
        if (!wire && !IsMarkerVisible())
            return S_OK;
        Painter painter;
        HRESULT hr = painter.Prepare(*this, canvas, wire);
        if (FAILED(hr))
            return hr;
        painter.SetFrame(DrawingFrame());
        ZKRMarkerTransformationInfo info;
        CalculateMarkerTransformation(canvas, placed, transform, info);
        ApplyMarkerTransformation(canvas, info);
        HRESULT saved = S_OK;
        CanvasStateGuard state(canvas, &saved, !SavesCanvasState());
        {
            MarkerAsFillScope fill(canvas, m_markerAsFill != 0);
            hr = painter.Draw(canvas);
        }
        return hr < 0 ? hr : S_OK;
    });
}

HRESULT ZKRPictureMarkerSymbol::DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* piMP,
                                                      LONG flags) {
    if (flags > 0)
        return ZKR_E_OUTOFRANGE;
    ZOLT_CHECK_POINTER(piMP);
    if (canvas == nullptr) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    return Qon::CallAtBoundary([&] {
        // Only S_OK means empty; the flag itself is not consulted.
        if (piMP->IsEmpty(nullptr) == S_OK)
            return S_OK;
        const bool wire = IsWire(canvas);
        if (!wire && !IsMarkerVisible())
            return S_OK;
        Painter painter;
        HRESULT hr = painter.Prepare(*this, canvas, wire);
        if (FAILED(hr))
            return hr;
        ComPtr<IZKRPointEnum> points;
        hr = piMP->get_Points(points.Put());
        if (FAILED(hr))
            return hr;
        if (!points)
            return S_OK;
        painter.SetFrame(DrawingFrame());

        auto local = BeginMarkerTransformation(canvas);
        HRESULT saved = S_OK;
        CanvasStateGuard state(canvas, &saved, !SavesCanvasState());
        // With no marker drawn the answer is the save's.
        HRESULT result = saved;
        uint16_t sincePoll = 0;
        Trelmar::DPoint point;
        VARIANT_BOOL valid = VARIANT_FALSE;
        for (hr = points->First(&point, &valid); SUCCEEDED(hr) && valid;
             hr = points->Next(&point, &valid)) {
            {
                Trelmar::DPoint placed = point;
                auto location = BeginCurrentMarkerLocation(canvas, placed);
                ZKRMarkerTransformationInfo info;
                CalculateMarkerTransformation(canvas, placed, nullptr, info);
                ApplyMarkerTransformation(canvas, info);
                result = painter.Draw(canvas);
            }
            if (FAILED(result))
                break;
            if (++sincePoll == c_MarkersPerPoll) {
                sincePoll = 0;
                if (!canvas->Continue(0)) {
                    result = ZKR_E_CANCELED;
                    break;
                }
            }
        }
        return result;
    });
}

}  // namespace ZKR
