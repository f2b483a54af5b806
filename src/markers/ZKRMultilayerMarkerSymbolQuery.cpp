// The multilayer marker's queries, each handed to the layers as markers at
// the local origin under the placing matrix M: the bounds estimate and the
// inflate pair, exact bounds at a point (with the background), the outline
// (with the halo's widened copies), hit and intersection tests through the
// chain's test record, and visual snapping. The clipping layers take part
// in none of them.
#include <algorithm>
#include <cmath>

#include "core/canvas/GraphicStateGuard.h"
#include "core/nesting/NestingGuard.h"
#include "core/symbol/SymbolSupport.h"
#include "markers/MarkerHaloOutline.h"
#include "markers/ZKRMultilayerMarkerSymbol.h"
#include "qoncore/Assert.h"
#include "symbols/ExportCanvas.h"

namespace ZKR {

namespace {

// What a background is asked with, the plain geometry of the layers.
constexpr auto c_PlainEstimate = static_cast<zoltZKRBoundEstimate>(0x80000000u);

// Grows a non-empty rectangle by the halo on every side; one turned inside
// out becomes empty.
void GrowByHalo(Trelmar::DRect* r, double halo) {
    // An empty rectangle must stay empty, or a marker without extent would gain a box the size of
    // its halo.
    if (r->IsEmpty())
        return;
    r->xmin -= halo;
    r->ymin -= halo;
    r->xmax += halo;
    r->ymax += halo;
    // With a halo of -6, an x range of 0 to 10 becomes 6 to 4 and the result is emptied. Writing
    // the test as a negation also catches NaN edges, for which each comparison is false.
    if (!(r->xmin <= r->xmax && r->ymin <= r->ymax))
        r->SetEmpty();
}

// Tells whether the nesting bound refused a call since it was made, so that
// a query stops at the first layer that led back to the marker instead of
// running every other branch down to the bound again.
class BoundWatch {
public:
    // Compares for inequality with the count at construction, so a refusal is noticed even when
    // the nested call that met it returned success.
    bool Hit() const { return NestingGuard::Refusals() != m_start; }

private:
    // The count is taken when the watch is built, so a watch has to be created before the calls it
    // is meant to cover.
    unsigned m_start = NestingGuard::Refusals();
};

// The marker's frame, read under `watch`: the frame's own result, or the
// bound's failure when reading it led back to the marker.
HRESULT WatchedFrame(ZKRMultilayerMarkerSymbol& marker, const BoundWatch& watch,
                     Trelmar::DRect* frame) {
    const HRESULT hr = marker.MarkerFrame(frame);
    if (FAILED(hr))
        return hr;
    // MarkerFrame can succeed although a layer beneath it was refused. Such a frame is incomplete,
    // so the refusal replaces the success.
    if (watch.Hit())
        return NestingGuard::Failure();
    return hr;
}

}  // namespace

// Returns null for an empty slot as well as for a disabled layer, so the loops need a single
// check. The pointer is borrowed from the collection.
IZKRBasicMarkerSymbol* ZKRMultilayerMarkerSymbol::EnabledLayer(LONG index) const {
    IZKRBasicMarkerSymbol* layer = m_layers.At(index);
    if (layer == nullptr)
        return nullptr;
    // Starting from false means that a getter which leaves the value unset counts as disabled.
    SHORT enabled = VARIANT_FALSE;
    layer->get_Enabled(&enabled);
    return enabled ? layer : nullptr;
}

template <class Test>
HRESULT ZKRMultilayerMarkerSymbol::TestAt(IZKRCanvas* canvas, const Trelmar::DPoint& at,
                                          const Trelmar::Transformation2D* transform, Test&& test) {
    // The tests work on records derived from the canvas's transformation chain, so a canvas
    // without one is reported and refused before TestMarkerAt is reached.
    ComPtr<IZKRTransformationChain> chain;
    canvas->get_TransformationChain(chain.Put());
    if (!chain) {
        ZOLT_REPORT("ipTransformationChain");
        return E_POINTER;
    }
    return TestMarkerAt(*this, canvas, at, transform, std::forward<Test>(test));
}

// Unites the layers' estimates, fully placed and grown by the halo. A disabled, invisible or
// frameless marker succeeds with an empty rectangle. `resultTransform` is optional and is written
// only when the whole loop completes, so callers should hand in an identity.
HRESULT ZKRMultilayerMarkerSymbol::QueryBoundsEstimateEx(
    zoltZKRBoundEstimate estimate, const Trelmar::Transformation2D* transform,
    Trelmar::DRect* pRect, Trelmar::Transformation2D* resultTransform) {
    ZOLT_CHECK_POINTER(pRect);
    pRect->SetEmpty();
    const BoundWatch watch;
    // The visibility query can itself lead back to this marker. In that case "not visible" is no
    // real answer, and the bound's failure is returned instead.
    if (!IsEnabled() || IsVisible(nullptr) != S_OK)
        return watch.Hit() ? NestingGuard::Failure() : S_OK;
    Trelmar::DRect frame;
    HRESULT hr = WatchedFrame(*this, watch, &frame);
    if (FAILED(hr))
        return hr;
    if (frame.IsEmpty())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // No point is passed, so the estimate describes the marker at the local origin, moved only by
    // `transform`.
    const Trelmar::Transformation2D m = PlacingMatrix(frame, nullptr, transform);
    // With marker options the layers answer unplaced; the marker places them.
    const bool placedByLayers = m_markerOptions == 0;
    Trelmar::DRect united;
    for (LONG i = 0; i < m_layers.Count(); ++i) {
        IZKRBasicMarkerSymbol* layer = m_layers.At(i);
        if (layer == nullptr)
            continue;
        Trelmar::DRect r;
        Trelmar::Transformation2D rt;
        hr = layer->QueryBoundsEstimateEx(estimate, placedByLayers ? &m : nullptr, &r, &rt);
        if (FAILED(hr))
            return hr;
        // A layer may report success although something below it was refused, hence the separate
        // check after the result.
        if (watch.Hit())
            return nesting.Failure();
        if (r.IsEmpty())
            continue;
        // The layer's own result transformation comes first and the marker's placing second. With
        // marker options set, `rt` identity and an `m` that doubles, a layer answering 0 to 5
        // contributes 0 to 10.
        r = rt.ApplyToRect(r);
        if (!placedByLayers)
            r = m.ApplyToRect(r);
        united.Union(r);
    }
    // The halo is added once around the union, after placing, so `m` does not scale its size.
    if (HasHalo())
        GrowByHalo(&united, m_haloSize);
    *pRect = united;
    // The rectangle is already in its final space, so there is nothing left for the caller to
    // apply.
    if (resultTransform != nullptr)
        resultTransform->SetIdentity();
    return S_OK;
}

// Answers with a factor of 1 and, as value, the distance from the origin to the farthest corner of
// the estimate. A disabled or empty marker gives 1 and 0.
HRESULT ZKRMultilayerMarkerSymbol::QueryInflateCoefsImpl(double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(factor);
    ZOLT_CHECK_POINTER(pValue);
    *factor = 1.0;
    *pValue = 0.0;
    if (!IsEnabled())
        return S_OK;
    Trelmar::DRect r;
    Trelmar::Transformation2D rt;
    const HRESULT hr =
        QueryBoundsEstimateEx(static_cast<zoltZKRBoundEstimate>(1), nullptr, &r, &rt);
    if (FAILED(hr))
        return hr;
    if (r.IsEmpty())
        return S_OK;
    // The halo is inside the estimate already.
    for (const Trelmar::DPoint corner :
         {Trelmar::DPoint{r.xmin, r.ymin}, Trelmar::DPoint{r.xmax, r.ymin},
          Trelmar::DPoint{r.xmax, r.ymax}, Trelmar::DPoint{r.xmin, r.ymax}}) {
        // Corners are mapped one by one, since a rotated rectangle's farthest corner cannot be
        // read from its edges. For a rectangle from -3 to 3 by -4 to 4 and an identity `rt`, each
        // corner gives hypot(3, 4) = 5.
        const Trelmar::DPoint p = rt.Apply(corner);
        *pValue = std::max(*pValue, std::hypot(p.x, p.y));
    }
    return S_OK;
}

// Asks the background for its bounds around the marker's estimated rectangle. The caller must have
// checked that m_ipBackground is set, as it is used here without a test.
HRESULT ZKRMultilayerMarkerSymbol::QueryBackgroundBounds(IZKRCanvas* canvas, zoltZKRBoundsType type,
                                                         const Trelmar::Transformation2D* placing,
                                                         Trelmar::DRect* bounds) {
    bounds->SetEmpty();
    Trelmar::DRect rect;
    Trelmar::Transformation2D rt;
    // This estimate already contains the halo, so the background is measured around the widened
    // marker.
    HRESULT hr = QueryBoundsEstimateEx(c_PlainEstimate, placing, &rect, &rt);
    if (FAILED(hr))
        return hr;
    rect = rt.ApplyToRect(rect);
    // The graphic state is pushed before the background gets the canvas, and a failed push ends
    // the query before the background is asked.
    GraphicStateGuard pushed(canvas, canvas->PushGraphicState(0x3FF));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    const Trelmar::Transformation2D identity;
    // The rectangle has been mapped by `rt` above, which is why an identity accompanies it.
    return m_ipBackground->QueryBounds(canvas, nullptr, GetControllingUnknown(), &rect, &identity,
                                       nullptr, type, bounds);
}

// Adds the exact bounds to `rect` rather than replacing it, so the caller has to initialise it. A
// negative `layer` means the whole marker. Disabled markers, empty frames and NaN points succeed
// and leave `rect` as it was.
HRESULT ZKRMultilayerMarkerSymbol::QueryBoundsAtPoint(IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                                      zoltZKRBoundsType type,
                                                      Trelmar::Transformation2D* transform,
                                                      LONG layer, Trelmar::DRect* rect) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(rect);
    if (!IsEnabled())
        return S_OK;
    const BoundWatch watch;
    Trelmar::DRect frame;
    HRESULT hr = WatchedFrame(*this, watch, &frame);
    if (FAILED(hr))
        return hr;
    if (frame.IsEmpty() || std::isnan(at->x) || std::isnan(at->y))
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // Every answer is in the space after the canvas's local transformation.
    Trelmar::Transformation2D local;
    hr = piCanvas->get_Transformation(&local);
    if (FAILED(hr))
        return hr;
    // The point is taken through the local transformation here because the canvas's transformation
    // is reset further down.
    const Trelmar::DPoint point = local.Apply(*at);

    Trelmar::DRect background;
    // A query for a single layer leaves the background out, as it belongs to the marker as a
    // whole.
    if (layer < 0 && m_ipBackground) {
        // The background lies behind the marker where the marker lies.
        Trelmar::Transformation2D placing =
            Trelmar::Transformation2D::Translation(point.x, point.y);
        // The caller's transformation is appended after the move to the point.
        if (transform != nullptr)
            placing.Append(*transform);
        hr = QueryBackgroundBounds(piCanvas, type, &placing, &background);
        if (FAILED(hr))
            return hr;
    }

    GraphicStateGuard pushed(piCanvas, piCanvas->PushGraphicState(0xE0));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    hr = piCanvas->ResetTransformation();
    if (FAILED(hr))
        return hr;
    Trelmar::Transformation2D m = PlacingMatrix(frame, &point, transform);
    Trelmar::Transformation2D identity;
    Trelmar::Transformation2D p;  // maps the layers' answers
    // For these options the placing goes onto the canvas and the layers are handed an identity, so
    // `p` must map their answers back. With options 0 the layers receive `m` itself and `p` stays
    // an identity, which avoids placing them twice.
    if (m_markerOptions == 1 || m_markerOptions == 2) {
        hr = piCanvas->MultiplyTransformation(&m, VARIANT_FALSE);
        if (FAILED(hr))
            return hr;
        p = m;
    }
    Trelmar::Transformation2D* handed = m_markerOptions != 0 ? &identity : &m;

    const LONG count = m_layers.Count();
    // With two layers, index 2 is refused. A negative index passes, and over an empty collection
    // it gives the range 0 to -1, so the loop does not run.
    if (layer >= count) {
        ZOLT_REPORT("RETURN_ERROR");
        return ZKR_E_OUTOFRANGE;
    }
    const LONG first = layer < 0 ? 0 : layer;
    const LONG last = layer < 0 ? count - 1 : layer;
    Trelmar::DRect united;
    for (LONG i = first; i <= last; ++i) {
        IZKRBasicMarkerSymbol* each = EnabledLayer(i);
        if (each == nullptr)
            continue;
        Trelmar::DRect r;
        Trelmar::DPoint origin{0.0, 0.0};
        // The layers are asked at the origin because `m` already holds the point; -1 asks for all
        // of a layer's own layers.
        hr = each->QueryMarkerBounds(piCanvas, &origin, type, handed, -1, &r);
        if (FAILED(hr))
            return hr;
        if (watch.Hit())
            return nesting.Failure();
        if (!r.IsEmpty())
            united.Union(p.ApplyToRect(r));
    }
    // The halo must be added before the background is united, because the background's bounds were
    // computed around the halo already and would otherwise grow twice.
    if (HasHalo())
        GrowByHalo(&united, m_haloSize);
    united.Union(background);
    rect->Union(united);
    return S_OK;
}

// Appends the layers' outlines to `piOutlinePath`. The canvas may be null, in which case the
// tolerance stays 0 and the stored marker options apply. On a failure, outlines appended by
// earlier layers are not taken back.
HRESULT ZKRMultilayerMarkerSymbol::QueryOutlineAtPoint(IZKRMultiPath* piOutlinePath,
                                                       IZKRCanvas* canvas, Trelmar::DPoint* at,
                                                       Trelmar::Transformation2D* transform) {
    ZOLT_CHECK_POINTER(piOutlinePath);
    ZOLT_CHECK_POINTER(at);
    const BoundWatch watch;
    if (!IsEnabled() || IsVisible(nullptr) != S_OK)
        return watch.Hit() ? NestingGuard::Failure() : S_OK;
    Trelmar::DRect frame;
    HRESULT hr = WatchedFrame(*this, watch, &frame);
    if (FAILED(hr))
        return hr;
    if (frame.IsEmpty())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    Trelmar::Transformation2D m = PlacingMatrix(frame, at, transform);
    // An information canvas wants the outline where the marker lies; the
    // stored options stay as they are.
    const LONG options = canvas != nullptr && IsInformationCanvas(canvas) ? 0 : m_markerOptions;
    // With options other than 0 the layers get no matrix, so the outline is left unplaced.
    Trelmar::Transformation2D* handed = options == 0 ? &m : nullptr;

    const bool halo = HasHalo();
    ComPtr<IZKRMultiPath> scratch;
    double tolerance = 0.0;
    if (halo) {
        if (canvas != nullptr)
            canvas->get_Tolerance(&tolerance);
        // The scratch path exists only for a halo, where each layer's outline has to be held apart
        // before its copies are made.
        hr = CreateMultiPathLike(piOutlinePath, &scratch);
        if (FAILED(hr))
            return hr;
    }
    for (LONG i = 0; i < m_layers.Count(); ++i) {
        IZKRBasicMarkerSymbol* layer = m_layers.At(i);
        if (layer == nullptr)
            continue;
        if (!halo) {
            hr = layer->QueryMarkerOutline(piOutlinePath, canvas, handed);
        } else {
            // Without emptying the scratch path, each layer would append the outlines of the
            // layers before it again.
            hr = scratch->SetEmpty();
            if (SUCCEEDED(hr))
                hr = layer->QueryMarkerOutline(scratch.Get(), canvas, handed);
            if (SUCCEEDED(hr))
                hr = AppendWithHaloCopies(scratch.Get(), piOutlinePath, m_haloSize, tolerance);
        }
        if (FAILED(hr))
            return hr;
        if (watch.Hit())
            return nesting.Failure();
    }
    return S_OK;
}

// The incoming test point and tolerance are unnamed and unused; the ones tested come from the
// chain's record. The answer goes to `pbHit`, while the result only tells whether the test could
// run.
HRESULT ZKRMultilayerMarkerSymbol::HitTestPointImplReal(Trelmar::DPoint*, double,
                                                        IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                                        Trelmar::Transformation2D* transform,
                                                        LONG layer, SHORT* pbHit) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(pbHit);
    *pbHit = VARIANT_FALSE;
    if (!IsEnabled())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const LONG count = m_layers.Count();
    if (layer >= count)
        return ZKR_E_OUTOFRANGE;
    const BoundWatch watch;
    const HRESULT hr = TestAt(piCanvas, *at, transform, [&](const ZKRChainQueryRecord& record) {
        // Catches a refusal met between building the watch and this call, before a layer is asked.
        if (watch.Hit())
            return nesting.Failure();
        Trelmar::DPoint position = record.point;
        Trelmar::DPoint origin{0.0, 0.0};
        Trelmar::Transformation2D identity;
        const LONG first = layer < 0 ? 0 : layer;
        const LONG last = layer < 0 ? count - 1 : layer;
        for (LONG i = first; i <= last; ++i) {
            IZKRBasicMarkerSymbol* each = EnabledLayer(i);
            if (each == nullptr)
                continue;
            // The record's point is relative to the placed marker, so the layers are tested at the
            // origin with an identity. The first hit or failure ends the loop.
            const HRESULT tested = each->HitTestMarker(&position, record.tolerance, piCanvas,
                                                       &origin, &identity, -1, pbHit);
            if (FAILED(tested) || *pbHit)
                return tested;
            if (watch.Hit())
                return nesting.Failure();
        }
        return S_OK;
    });
    // Other success codes from a layer are folded into S_OK.
    return FAILED(hr) ? hr : S_OK;
}

// Runs the intersection test on the geometry and tolerance of the chain's record, not on the
// unnamed parameters. `option` is both handed to the layers and used to combine their answers.
HRESULT ZKRMultilayerMarkerSymbol::IntersectTestPointImplReal(
    IFiguronWrapper*, double, IZKRCanvas* piCanvas, Trelmar::DPoint* at,
    Trelmar::Transformation2D* transform, LONG layer, SHORT option, SHORT* pbResult) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(pbResult);
    if (!IsEnabled())
        return SymbolSupport::AnswerFrom(*pbResult);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const LONG count = m_layers.Count();
    if (layer >= count) {
        ZOLT_REPORT("RETURN_ERROR");
        return ZKR_E_OUTOFRANGE;
    }
    // Without this exit an empty collection would reach the loop below and report `option` as its
    // answer though nothing was tested.
    if (layer < 0 && count == 0)
        return S_OK;
    const BoundWatch watch;
    const HRESULT hr = TestAt(piCanvas, *at, transform, [&](const ZKRChainQueryRecord& record) {
        if (watch.Hit())
            return nesting.Failure();
        Trelmar::DPoint origin{0.0, 0.0};
        if (layer >= 0) {
            IZKRBasicMarkerSymbol* each = EnabledLayer(layer);
            // A negative index never gets here; a single layer's answer is passed on without being
            // combined.
            return each == nullptr
                       ? S_OK
                       : each->IntersectTestMarker(record.test, record.tolerance, piCanvas, &origin,
                                                   nullptr, -1, option, pbResult);
        }
        *pbResult = option;
        // The loop continues while the answers equal `option`. With a true option, answers of true
        // then false stop at false, so the layers must agree; with a false option, false then true
        // stop at true, so one layer is enough.
        for (LONG i = 0; i < count; ++i) {
            IZKRBasicMarkerSymbol* each = EnabledLayer(i);
            if (each == nullptr)
                continue;
            const HRESULT tested = each->IntersectTestMarker(
                record.test, record.tolerance, piCanvas, &origin, nullptr, -1, option, pbResult);
            // A failure, or an answer other than the option, decides.
            if (FAILED(tested) || *pbResult != option)
                return tested;
            if (watch.Hit())
                return nesting.Failure();
        }
        return S_OK;
    });
    return FAILED(hr) ? hr : S_OK;
}

// Offers the snap to the chosen layer, or to the enabled ones in order for a negative index.
// S_FALSE is returned when the marker is disabled, has an empty frame or has no enabled layer to
// ask; `pbSnapped` is then not written.
HRESULT ZKRMultilayerMarkerSymbol::VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem,
                                                       Trelmar::DPoint* at, double tolerance,
                                                       SHORT option,
                                                       Trelmar::Transformation2D* transform,
                                                       LONG layer, SHORT* pbSnapped) {
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(pbSnapped);
    if (!IsEnabled())
        return S_FALSE;
    const BoundWatch watch;
    Trelmar::DRect frame;
    HRESULT hr = WatchedFrame(*this, watch, &frame);
    if (FAILED(hr))
        return hr;
    if (frame.IsEmpty())
        return S_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // The matrix includes the snap point's marker position `at`, so the layers are asked at the
    // origin.
    Trelmar::Transformation2D m = PlacingMatrix(frame, at, transform);
    const LONG count = m_layers.Count();
    if (layer >= count)
        return ZKR_E_OUTOFRANGE;
    const LONG first = layer < 0 ? 0 : layer;
    const LONG last = layer < 0 ? count - 1 : layer;
    HRESULT result = S_FALSE;
    for (LONG i = first; i <= last; ++i) {
        IZKRBasicMarkerSymbol* each = EnabledLayer(i);
        if (each == nullptr)
            continue;
        Trelmar::DPoint origin{0.0, 0.0};
        result = each->VisualSnapMarker(snapSystem, &origin, tolerance, option, &m, -1, pbSnapped);
        // S_FALSE is a success code, so a layer that answers with it does not end the loop; only a
        // real failure does.
        if (FAILED(result))
            return result;
        if (watch.Hit())
            return nesting.Failure();
    }
    return result;
}

}  // namespace ZKR
