// The multilayer marker's drawing: one marker (background, export
// decisions, clipping layers, halo, layers, in that order), a multipoint,
// a host point culled against the visible rectangle, and SetupCanvas.
//
// The result of a marker draw is that of SaveState, the background draw or
// the clipping group's BeginGroup, whichever came last; a failing clipping
// layer, halo layer or layer ends its own pass only.
#include <cmath>

#include "core/canvas/CanvasStateGuard.h"
#include "core/nesting/NestingGuard.h"
#include "engine/export/ExportCalls.h"
#include "host/HostGeometry.h"
#include "markers/ZKRMultilayerMarkerSymbol.h"
#include "ostrivel/IZKRMarkerSymbol.h"
#include "qoncore/Assert.h"
#include "symbols/ExportCanvas.h"

namespace ZKR {

namespace {

// Every draw ends in DrawMarkerInternalImpl: a single marker gets there through
// DrawMarkerInternal, a multipoint calls it once per point, and a host point passes a visibility
// cull first. The callers begin the local transformation, then the marker location, and hand over
// the canvas transformation read between the two. From there control runs through nested brackets
// (saved state, export, clip, group, halo), each closed in reverse order on the early exits too.
// DrawPass draws the clipping layers, the halo and the layers alike, so skipped slots and failures
// are treated the same in all three.
constexpr auto c_PlainEstimate = static_cast<zoltZKRBoundEstimate>(0x80000000u);
constexpr LONG c_HaloModeBit = 0x2;
// The pass that draws the halo and no layer.
constexpr uint32_t c_HaloOnlyPass = 3;

// L: the record's matrices composed in the order they place the marker.
Trelmar::Transformation2D LocalToPlaced(const ZKRMarkerTransformationInfo& info) {
    // Matrix products do not commute, so the order of the factors matters. The background
    // rectangle and the marker-object decision both use this product.
    return info.location * info.fourth * info.fifth * info.marker;
}

LONG ModesOf(IZKRCanvas* canvas) {
    // Starting at zero means a get_Modes call that writes nothing reads as no mode set.
    LONG modes = 0;
    canvas->get_Modes(&modes);
    return modes;
}

bool IsComplexHaloLayer(IZKRBasicMarkerSymbol* layer) {
    // A layer without the native interface counts as an ordinary layer, so it still takes part in
    // the halo pass.
    const ComPtr<Ostrivel::ICPPZKRMarkerSymbol> native =
        QueryAs<Ostrivel::ICPPZKRMarkerSymbol>(layer);
    return native && native->IsComplexHalo();
}

}  // namespace

HRESULT ZKRMultilayerMarkerSymbol::SetupCanvas(IZKRCanvas* canvas) {
    // Only a marker with exactly one layer can be set up ahead of its draw; with several, DrawPass
    // sets up each layer just before drawing it.
    if (!IsEnabled() || m_layers.Count() != 1 || m_layers.At(0) == nullptr)
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return m_layers.At(0)->SetupCanvas(canvas);
}

void ZKRMultilayerMarkerSymbol::DrawPass(IZKRCanvas* canvas, ZKRMarkerSymbolCollection& list,
                                         LONG first, LONG last, bool setup, bool haloPass) {
    // The marker's placement is already on the canvas when a pass runs, so each layer is drawn at
    // the origin with no further transformation.
    const Trelmar::Transformation2D identity;
    // Both ends are inclusive; an empty list gives last = -1 and the loop does nothing.
    for (LONG i = first; i <= last; ++i) {
        IZKRBasicMarkerSymbol* layer = list.At(i);
        if (layer == nullptr)
            continue;
        SHORT enabled = VARIANT_FALSE;
        layer->get_Enabled(&enabled);
        if (!enabled || (haloPass && IsComplexHaloLayer(layer)))
            continue;
        if (setup)
            layer->SetupCanvas(canvas);
        if (FAILED(layer->DrawMarker(canvas, 0.0, 0.0, &identity, -1)))
            return;
    }
}

HRESULT ZKRMultilayerMarkerSymbol::DrawMarkerInternal(IZKRCanvas* piCanvas, double x, double y,
                                                      const Trelmar::Transformation2D* transform,
                                                      LONG layer) {
    ZOLT_CHECK_POINTER(piCanvas);
    // A layer past the slots leaves the canvas untouched.
    if (IsEnabled() && layer >= m_layers.Count()) {
        ZOLT_REPORT("RETURN_ERROR");
        // With three layers, 2 is the last index accepted and 3 is refused. A disabled marker
        // skips this test and succeeds without drawing.
        return ZKR_E_OUTOFRANGE;
    }
    HRESULT hr = S_OK;
    {
        auto local = BeginMarkerTransformation(piCanvas);
        // Read after the local transformation has begun but before the location is set, because
        // the background is placed from this state.
        Trelmar::Transformation2D t0;
        piCanvas->get_Transformation(&t0);
        Trelmar::DPoint placed{x, y};
        auto location = BeginCurrentMarkerLocation(piCanvas, placed);
        hr = DrawMarkerInternalImpl(piCanvas, placed.x, placed.y, transform, layer, &t0);
        // The location guard, then the local transformation end.
    }
    return hr < 0 ? hr : S_OK;
}

HRESULT ZKRMultilayerMarkerSymbol::DrawMarkerInternalImpl(
    IZKRCanvas* piCanvas, double x, double y, const Trelmar::Transformation2D* transform,
    LONG layer, const Trelmar::Transformation2D* T0) {
    ZOLT_CHECK_POINTER(piCanvas);
    if (!IsEnabled())
        return S_OK;
    const LONG count = m_layers.Count();
    // Checked again here because the multipoint loop calls this method without going through
    // DrawMarkerInternal.
    if (layer >= count) {
        ZOLT_REPORT("RETURN_ERROR");
        return ZKR_E_OUTOFRANGE;
    }
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    Trelmar::DRect frame;
    HRESULT hr = MarkerFrame(&frame);
    if (FAILED(hr))
        return hr;
    if (frame.IsEmpty())
        return S_OK;
    const bool allLayers = layer < 0;
    // A lone layer without clipping layers is not set up again by DrawPass, as SetupCanvas covers
    // it. Clipping layers run their own setup on the canvas first, so with them even a lone layer
    // is set up before it draws.
    const bool single = m_clippingLayers.Count() == 0 && count == 1;

    ZKRMarkerTransformationInfo info;
    CalculateMarkerTransformation(piCanvas, {x, y}, transform, info);
    const Trelmar::Transformation2D L = LocalToPlaced(info);

    hr = S_OK;
    // Closed last, after everything else the draw opens.
    CanvasStateGuard saved(piCanvas, &hr, !SavesCanvasState());

    if (allLayers && m_ipBackground) {
        // A failed push has nothing to pop: popping it would take the caller's state.
        const HRESULT placedPush = piCanvas->PushGraphicState(0x1E0);
        // The rectangle below is carried through L, which already includes the location, so the
        // canvas goes back to the transformation from before the location was set.
        if (T0 != nullptr)
            piCanvas->put_Transformation(T0);
        Trelmar::DRect rect;
        Trelmar::Transformation2D rt;
        QueryBoundsEstimateEx(c_PlainEstimate, transform, &rect, &rt);
        rect = rt.ApplyToRect(L.ApplyToRect(rect));
        const HRESULT fullPush = piCanvas->PushGraphicState(0x3FF);
        const Trelmar::Transformation2D identity;
        hr = m_ipBackground->Draw(piCanvas, nullptr, static_cast<IZKRMultilayerMarkerSymbol*>(this),
                                  &rect, &identity, nullptr);
        if (SUCCEEDED(fullPush))
            piCanvas->PopGraphicState();
        if (SUCCEEDED(placedPush))
            piCanvas->PopGraphicState();
        if (FAILED(hr))
            return hr;
    }

    // Comes after the background, which is placed by its own rectangle; from here on the marker's
    // origin is the canvas origin.
    ApplyMarkerTransformation(piCanvas, info);

    ExportState exported;
    if (allLayers && m_markerOptions == 2)
        DecideMarkerObject(piCanvas, L, transform, exported);
    // A draw of one layer asks for a group whatever the options, but never for a marker object. An
    // all-layer draw asks for both with options 2 and for neither otherwise.
    if ((allLayers && m_markerOptions == 2) || !allLayers) {
        if (DecideExportGroup(piCanvas, exported)) {
            // The marker object may already be open when the group decision finds the marker off
            // the canvas, so it is closed here.
            CloseExport(piCanvas, exported);
            return hr;
        }
    }

    LONG clipCookie = -1;
    bool clipped = false;
    if (allLayers && m_clippingLayers.Count() > 0 && m_clippingType != c_NoClipping) {
        const bool outside = m_clippingType == zoltZKRSymbolClippingOutside;
        const bool exportLike = IsExportCanvas(piCanvas, false, false, false) || outside;
        const LONG clipFlags = exportLike ? 3 : 16;
        // Outside clipping uses flags 3 and 3 on any canvas; other clipping uses 3 and 0 on an
        // export canvas, and 16 and 256 elsewhere.
        const LONG groupFlags = exportLike ? (outside ? 3 : 0) : 256;
        const HRESULT begun = piCanvas->BeginClip(clipFlags, &clipCookie);
        if (FAILED(begun)) {
            CloseExport(piCanvas, exported);
            return begun;
        }
        clipped = true;
        LONG groupCookie = -1;
        hr = piCanvas->BeginGroup(groupFlags, &groupCookie);
        if (FAILED(hr)) {
            piCanvas->RestoreState(clipCookie);
            CloseExport(piCanvas, exported);
            return hr;
        }
        DrawPass(piCanvas, m_clippingLayers, 0, m_clippingLayers.Count() - 1, true, false);
        // The group holds only the clipping layers and ends here; the clip stays in force for the
        // halo and the layers until close runs.
        piCanvas->RestoreState(groupCookie);
    }
    // Closes the clip, then what the export decisions opened.
    auto close = [&] {
        if (clipped)
            piCanvas->RestoreState(clipCookie);
        clipped = false;
        CloseExport(piCanvas, exported);
    };

    // A canvas already in halo mode gets no second halo, as when this marker is drawn as a layer
    // inside another marker's halo. A draw of one layer adds the halo only in pass 1, and that
    // halo then covers all layers, not just the one asked for.
    if (HasHalo() && (ModesOf(piCanvas) & c_HaloModeBit) == 0 && (allLayers || m_haloPass == 1)) {
        LONG haloCookie = -1;
        const HRESULT begun = piCanvas->BeginHalo(m_haloSize, m_ipHaloColor.Get(), &haloCookie);
        if (FAILED(begun)) {
            close();
            return begun;
        }
        // The mode is read again because the layers may be drawn as a halo only if BeginHalo
        // really switched the canvas; otherwise they would appear as ordinary layers.
        if ((ModesOf(piCanvas) & c_HaloModeBit) == 0)
            ZOLT_REPORT("bHaloOn");
        else
            DrawPass(piCanvas, m_layers, 0, count - 1, !single, true);
        piCanvas->RestoreState(haloCookie);
    }

    if (m_haloPass != c_HaloOnlyPass) {
        const LONG first = allLayers ? 0 : layer;
        const LONG last = allLayers ? count - 1 : layer;
        DrawPass(piCanvas, m_layers, first, last, !single, false);
    }
    close();
    return hr;
}

HRESULT ZKRMultilayerMarkerSymbol::DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* piMP,
                                                         LONG layer) {
    if (!IsEnabled())
        return S_OK;
    ZOLT_CHECK_POINTER(piMP);
    ZOLT_CHECK_POINTER(canvas);
    if (piMP->IsEmpty(nullptr) == S_OK)
        return S_OK;
    ComPtr<IZKRPointEnum> points;
    HRESULT hr = piMP->get_Points(points.Put());
    if (FAILED(hr))
        return hr;
    if (!points)
        return S_OK;
    // Begun once for all points, while the location is begun and ended per point, so each point
    // starts from the same transformation.
    auto local = BeginMarkerTransformation(canvas);
    uint16_t sincePoll = 0;
    Trelmar::DPoint point;
    VARIANT_BOOL valid = VARIANT_FALSE;
    for (hr = points->First(&point, &valid); SUCCEEDED(hr) && valid;
         hr = points->Next(&point, &valid)) {
        // Skipped points do not count towards the cancellation poll.
        if (std::isnan(point.x) || std::isnan(point.y))
            continue;
        HRESULT drawn = S_OK;
        {
            Trelmar::Transformation2D t0;
            canvas->get_Transformation(&t0);
            Trelmar::DPoint placed = point;
            auto location = BeginCurrentMarkerLocation(canvas, placed);
            drawn = DrawMarkerInternalImpl(canvas, placed.x, placed.y, nullptr, layer, &t0);
        }
        if (FAILED(drawn))
            return drawn;
        if (++sincePoll == c_MarkersPerPoll) {
            sincePoll = 0;
            if (!canvas->Continue(0))
                return ZKR_E_CANCELED;
        }
    }
    return S_OK;
}

HRESULT ZKRMultilayerMarkerSymbol::DrawGeometryImpl(IZKRCanvas* canvas, IGeometry* geometry,
                                                    LONG layer) {
    LONG type = 0;
    if (geometry == nullptr || FAILED(geometry->get_GeometryType(&type)) ||
        type != zoltGeometryPoint)
        return ZKRSymbol::DrawGeometryImpl(canvas, geometry, layer);
    const ComPtr<IHostPoint> host = QueryAs<IHostPoint>(geometry);
    if (!host)
        return ZKRSymbol::DrawGeometryImpl(canvas, geometry, layer);
    ZOLT_CHECK_POINTER(canvas);
    Trelmar::DPoint point;
    host->QueryCoords(&point.x, &point.y);

    // The marker's reach: the farthest corner of its estimate.
    double reach = 0.0;
    if (IsEnabled()) {
        Trelmar::DRect r;
        Trelmar::Transformation2D rt;
        if (SUCCEEDED(
                QueryBoundsEstimateEx(static_cast<zoltZKRBoundEstimate>(1), nullptr, &r, &rt)) &&
            !r.IsEmpty()) {
            for (const Trelmar::DPoint corner :
                 {Trelmar::DPoint{r.xmin, r.ymin}, Trelmar::DPoint{r.xmax, r.ymin},
                  Trelmar::DPoint{r.xmax, r.ymax}, Trelmar::DPoint{r.xmin, r.ymax}}) {
                const Trelmar::DPoint p = rt.Apply(corner);
                // For corners at (±3, ±4) and an identity rt the reach is 5. Being a radius, it
                // holds in every direction; it stays 0 when the estimate fails or is empty.
                reach = std::max(reach, std::hypot(p.x, p.y));
            }
        }
    }
    Trelmar::DRect visible;
    canvas->QueryVisibleBounds(&visible);
    if (visible.IsEmpty())
        return S_OK;
    visible.xmin -= reach;
    visible.ymin -= reach;
    visible.xmax += reach;
    visible.ymax += reach;
    Trelmar::Transformation2D local;
    canvas->get_Transformation(&local);
    const Trelmar::DPoint device = local.Apply(point);
    // With visible x from 0 to 100 and a reach of 5, x = -4 is drawn and x = -6 is not. The
    // negated form also culls a NaN coordinate, since its comparisons are false.
    if (!(device.x >= visible.xmin && device.x <= visible.xmax && device.y >= visible.ymin &&
          device.y <= visible.ymax))
        return S_OK;
    return DrawMarkerInternal(canvas, point.x, point.y, nullptr, layer);
}

}  // namespace ZKR
