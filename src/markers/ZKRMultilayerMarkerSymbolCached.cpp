// The multilayer marker's cached multipoint drawing: each layer is rendered
// once into an image that is then stamped at the device position of every
// point. With all layers asked for, a point's attribute chooses the one
// layer it shows, plain, tinted or both. When some layer is too large for
// the cache the layers are drawn point by point instead. Neither road polls
// for cancellation.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/canvas/CanvasStateGuard.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/nesting/NestingGuard.h"
#include "engine/ClassFactory.h"
#include "markers/ZKRMultilayerMarkerSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

namespace {

// Local, map, page, text and device transformations, and the flip.
constexpr LONG c_StampState = 0x3E0;

// What a point's attribute asks for.
struct PointChoice {
    bool named = false;  // false: the attribute names no layer at all
    LONG layer = 0;
    bool plain = false;
    bool tinted = false;
    ULONG tint = 0;  // c0 | c1 << 8 | c2 << 16 | c3 << 24
};

// The attribute read as its IEEE 754 bits. Sign clear: a plain layer index,
// the value rounded half up. Sign set: the layer in bits 52-61 and the
// colour bytes c0..c3 in bits 19-50; c3 decides what is drawn.
PointChoice DecodePointAttribute(double attribute) {
    const uint64_t bits = std::bit_cast<uint64_t>(attribute);
    PointChoice choice;
    if ((bits >> 63) == 0) {
        // A NaN, an infinity or a value beyond the index range names no
        // layer; converting it would be undefined.
        const double rounded = attribute + 0.5;
        if (!(rounded < 2147483648.0))
            return choice;
        choice.named = true;
        choice.layer = static_cast<LONG>(rounded);
        choice.plain = true;
        return choice;
    }
    const auto byteAt = [bits](int shift) { return static_cast<ULONG>((bits >> shift) & 0xFF); };
    const ULONG c3 = byteAt(43);
    choice.named = true;
    choice.layer = static_cast<LONG>((bits >> 52) & 0x3FF);
    choice.tint = byteAt(19) | byteAt(27) << 8 | byteAt(35) << 16 | c3 << 24;
    choice.plain = c3 >= 5 && c3 <= 250;
    choice.tinted = c3 >= 6;
    return choice;
}

// The colour override of one call: the engine's point colour, made at the
// first tinted point and released with the call.
class PointTint {
public:
    // Runs `draw` between Call99 and RestoreState with the colour set to
    // `value`; the state is restored also when the draw fails.
    template <class Draw>
    HRESULT Around(IZKRCanvas* canvas, ULONG value, Draw&& draw) {
        HRESULT hr = Make();
        if (FAILED(hr))
            return hr;
        hr = m_object->Call18(value);
        if (FAILED(hr))
            return hr;
        LONG cookie = -1;
        hr = canvas->Call99(m_object.Get(), m_color.Get(), &cookie);
        if (FAILED(hr))
            return hr;
        struct Restore {
            IZKRCanvas* canvas;
            LONG cookie;
            ~Restore() { canvas->RestoreState(cookie); }
        } restore{canvas, cookie};
        return draw();
    }

private:
    HRESULT Make() {
        if (m_object)
            return S_OK;
        ComPtr<IZKRClassFactory> factory;
        HRESULT hr = GetZKRClassFactory(factory.Put());
        if (FAILED(hr))
            return hr;
        if (!factory)
            return E_FAIL;
        hr = factory->CreateObject4(m_object.Put());
        if (FAILED(hr))
            return hr;
        if (!m_object)
            return E_FAIL;
        m_color = QueryAs<IZKRColor>(m_object.Get());
        return S_OK;
    }

    ComPtr<IZKRObject4> m_object;
    ComPtr<IZKRColor> m_color;
};

// One point with all layers asked for: its attribute decoded, then the
// plain and the tinted draw of the chosen layer through `draw(layer)`.
template <class Draw>
HRESULT DrawChosenLayer(IZKRCanvas* canvas, IZKRPointEnum* points, PointTint& tint, Draw&& draw) {
    double attribute = 0.0;
    HRESULT hr = points->get_PointAttribute(&attribute);
    if (FAILED(hr))
        return hr;
    const PointChoice choice = DecodePointAttribute(attribute);
    if (!choice.named)
        return E_UNEXPECTED;
    if (choice.plain) {
        hr = draw(choice.layer);
        if (FAILED(hr))
            return hr;
    }
    if (choice.tinted) {
        hr = tint.Around(canvas, choice.tint, [&] { return draw(choice.layer); });
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Every point of the enumerator through `drawAt(point)`; the first failure
// (of the enumerator, a draw, or the nesting bound reached below) ends it.
template <class DrawAt>
HRESULT ForEachPoint(IZKRPointEnum* points, DrawAt&& drawAt) {
    const unsigned refusals = NestingGuard::Refusals();
    Trelmar::DPoint point;
    VARIANT_BOOL valid = VARIANT_FALSE;
    HRESULT hr = points->First(&point, &valid);
    for (; SUCCEEDED(hr) && valid; hr = points->Next(&point, &valid)) {
        const HRESULT drawn = drawAt(point);
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
        if (FAILED(drawn))
            return drawn;
    }
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace

HRESULT ZKRMultilayerMarkerSymbol::CachedDrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                                         LONG cacheOption, LONG layer) {
    return Qon::CallAtBoundary(
        [&] { return CachedDrawImpl(canvas, geometry, cacheOption, layer); });
}

HRESULT ZKRMultilayerMarkerSymbol::CachedDrawImpl(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                                  LONG cacheOption, LONG layer) {
    const ComPtr<IZKRMultiPoint> multiPoint = QueryAs<IZKRMultiPoint>(geometry);
    if (!multiPoint) {
        ZOLT_REPORT("RETURN_ERROR");
        return E_UNEXPECTED;
    }
    if (m_ipEffect || SavesCanvasState()) {
        // No cache: the symbol base draws the multipoint with the layer.
        CanvasStateGuard saved(canvas, nullptr, !SavesCanvasState());
        return m_ipEffect ? FilterAndDraw(canvas, geometry, layer)
                          : DrawImpl(canvas, geometry, layer);
    }
    if (!IsEnabled())
        return S_OK;
    if (multiPoint->IsEmpty(nullptr) == S_OK)
        return S_OK;
    ZOLT_CHECK_POINTER(canvas);
    ComPtr<IZKRPointEnum> points;
    HRESULT hr = multiPoint->get_Points(points.Put());
    if (FAILED(hr))
        return hr;
    if (!points)
        return S_OK;

    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // The images live for this call only, whatever way it ends.
    struct ClearOnExit {
        ZKRMarkerSymbolCollection& layers;
        ~ClearOnExit() { layers.ClearCache(); }
    } clear{m_layers};
    const unsigned refusals = NestingGuard::Refusals();
    hr = m_layers.UpdateCachedImages(canvas, cacheOption);
    if (NestingGuard::Refusals() != refusals)
        return nesting.Failure();
    if (FAILED(hr))
        return hr;
    return hr == S_FALSE ? DrawPointsUncached(canvas, geometry, points.Get(), layer)
                         : DrawPointsCached(canvas, points.Get(), layer);
}

HRESULT ZKRMultilayerMarkerSymbol::DrawPointsUncached(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                                      IZKRPointEnum* points, LONG layer) {
    if (layer >= 0) {
        const unsigned refusals = NestingGuard::Refusals();
        const HRESULT hr = DrawImpl(canvas, geometry, layer);
        return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : hr;
    }
    PointTint tint;
    return ForEachPoint(points, [&](const Trelmar::DPoint& point) {
        return DrawChosenLayer(canvas, points, tint, [&](LONG index) -> HRESULT {
            IZKRBasicMarkerSymbol* chosen = index < m_layers.Count() ? m_layers.At(index) : nullptr;
            if (chosen == nullptr)
                return E_UNEXPECTED;
            const ComPtr<IZKRBasicMarkerSymbol> keep(chosen);
            return chosen->DrawMarker(canvas, point.x, point.y, nullptr, -1);
        });
    });
}

HRESULT ZKRMultilayerMarkerSymbol::DrawPointsCached(IZKRCanvas* canvas, IZKRPointEnum* points,
                                                    LONG layer) {
    GraphicStateGuard pushed(canvas, canvas->PushGraphicState(c_StampState));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    // The images are stamped in device space: P maps a point there.
    Trelmar::Transformation2D local;
    Trelmar::Transformation2D map;
    canvas->get_Transformation(&local);
    canvas->get_MapTransformation(&map);
    const Trelmar::Transformation2D P = map * local;
    canvas->put_FlipY(VARIANT_FALSE);
    canvas->ResetTransformation();
    canvas->ResetMapTransformation();

    PointTint tint;
    return ForEachPoint(points, [&](const Trelmar::DPoint& point) {
        const Trelmar::DPoint device = P.Apply(point);
        const auto stamp = [&](LONG index) {
            return m_layers.DrawCachedImage(canvas, &device, index);
        };
        return layer >= 0 ? stamp(layer) : DrawChosenLayer(canvas, points, tint, stamp);
    });
}

}  // namespace ZKR
