// The marker placement op's per-geometry placement: it measures the markers,
// decides how they are clipped, adapts the request to clipping and to fill
// placements, lets the strategy report the positions through the callback
// (which performs the request for one marker per position) and finishes
// outline requests.
#include <cmath>
#include <memory>

#include "core/geometry/FiguronWrapper.h"
#include "core/request/GetOutlineRequestArgs.h"
#include "core/request/HitTestRequestArgs.h"
#include "core/request/IntersectTestRequestArgs.h"
#include "core/request/PaintOpRequestArgs.h"
#include "core/request/QueryBoundsRequestArgs.h"
#include "core/symbol/SymbolSupport.h"
#include "engine/canvas/IZKRDeviceSettings.h"
#include "ostrivel/IZKRMarkerBoundsReceiver2.h"
#include "painting/ops/ClipPointTest.h"
#include "painting/ops/MarkerOutlineCut.h"
#include "painting/ops/ZKRMarkerPlacementCallback.h"
#include "painting/ops/ZKRMarkerPlacementOp.h"
#include "qoncore/Assert.h"
#include "symbols/AutoAlignToMapRotation.h"
#include "symbols/DisplayAlignedRotation.h"
#include "symbols/ExportCanvas.h"
#include "symbols/PolygonExternalOutline.h"
#include "trelmar/FastArray.h"

namespace ZKR {

namespace {

constexpr LONG c_DeviceKindSmallMarkers = 0x11;

// Whether the marker transformation turns: its rotation part R (rows made
// unit, the second carrying the sign of the determinant) is orthonormal, not
// the identity, and its angle is not zero. A shear is not a turn.
bool TurnsMarkers(const Trelmar::Transformation2D& t) {
    // The length of each row is its scale, so dividing by it leaves the direction alone. A row of
    // length zero has no direction, and the division below would fail on it, so a collapsed
    // transformation counts as not turning.
    const double row1 = std::hypot(t.m11, t.m12);
    double row2 = std::hypot(t.m21, t.m22);
    if (row1 == 0.0 || row2 == 0.0)
        return false;
    // Negating the second length flips that row back, so a mirror alone does not look like a turn:
    // with m11 = 2, m22 = -3 and zeros elsewhere, r comes out as the identity and the answer is
    // false.
    if (t.Determinant() < 0.0)
        row2 = -row2;
    Trelmar::Transformation2D r{t.m11 / row1, t.m12 / row1, 0.0, t.m21 / row2, t.m22 / row2, 0.0};
    // For orthonormal rows the transpose is the inverse, so r times rt must be the identity.
    // Checking the origin and the two unit points is enough, because three such points fix an
    // affine map. A shear such as m11 = 1, m12 = 0, m21 = 1, m22 = 1 gives a second row of about
    // (0.707, 0.707), which moves a unit point far beyond 1e-7 and is rejected.
    Trelmar::Transformation2D rt{r.m11, r.m21, 0.0, r.m12, r.m22, 0.0};
    const Trelmar::Transformation2D product = r * rt;
    const Trelmar::DPoint points[] = {{0, 0}, {1, 0}, {0, 1}};
    for (const Trelmar::DPoint& p : points) {
        const Trelmar::DPoint q = product.Apply(p);
        if (std::fabs(q.x - p.x) > 1e-7 || std::fabs(q.y - p.y) > 1e-7)
            return false;
    }
    if (r.m11 == 1.0 && r.m22 == 1.0 && r.m12 == 0.0 && r.m21 == 0.0)
        return false;
    // A quarter turn with m11 = 0, m12 = 1, m21 = -1, m22 = 0 gets here unchanged and yields
    // atan2(-1, 0), which is not zero, so it counts as a turn.
    return std::atan2(r.m21, r.m11) != 0.0;
}

// Restores a canvas bracket on every way out.
class BracketCookie {
public:
    // The canvas is held as a plain pointer without a reference, so it must outlive the bracket.
    explicit BracketCookie(IZKRCanvas* canvas) : m_canvas(canvas) {}
    BracketCookie(const BracketCookie&) = delete;
    BracketCookie& operator=(const BracketCookie&) = delete;
    ~BracketCookie() { Close(); }
    LONG* Put() { return &m_cookie; }
    // Called only once the Begin call has succeeded. Until then the destructor does nothing, so a
    // failed Begin does not lead to a RestoreState with a cookie that was not handed out.
    void Open() { m_open = true; }
    // Clearing m_open makes a second call harmless, so an explicit Close followed by the
    // destructor restores the state once.
    void Close() {
        if (m_open)
            m_canvas->RestoreState(m_cookie);
        m_open = false;
    }

private:
    IZKRCanvas* m_canvas;
    LONG m_cookie = 0;
    bool m_open = false;
};

// Takes the callback down with its owner's frame, after everything that
// might still hand it on.
struct CallbackFrame {
    ZKRMarkerPlacementCallback callback;
};

// The new multipath comes from the same engine as the outline it stands in for. A success code
// with a null object is turned into E_FAIL, so on success the callers can use the result without
// another check.
HRESULT NewEmptyOutline(IZKRMultiPath* like, ComPtr<IZKRMultiPath>* fresh) {
    if (like == nullptr)
        return E_POINTER;
    ComPtr<IZKREngine> engine;
    HRESULT hr = like->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    hr = engine->CreateMultiPath(fresh->Put());
    if (SUCCEEDED(hr) && !*fresh)
        hr = E_FAIL;
    return hr;
}

// The mode-1 hit test: whether the request's point lies in the geometry
// (grown by the tolerance) at all. S_OK inside, S_FALSE outside.
HRESULT HitsClipGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry, bool isMultiPath,
                         const HitTestRequestArgs& request) {
    // The test object maps the request's point and tolerance once, and both the box check and the
    // path tests below use those mapped values.
    const ClipPointTest test(canvas, request.m_point, request.m_tolerance);
    Trelmar::DRect box;
    geometry->QueryBounds13(&box);
    // The box is a cheap first filter. It has to grow by the tolerance too, or a point just
    // outside the edge but still within reach would be turned away before the exact test.
    box.Inflate(test.m_mappedTolerance);
    if (!box.Contains(test.m_mappedPoint))
        return S_FALSE;
    if (!isMultiPath)
        return test.TestPath(static_cast<IZKRPath*>(geometry));
    auto* multiPath = static_cast<IZKRMultiPath*>(geometry);
    LONG count = 0;
    HRESULT hr = multiPath->get_PathCount(&count);
    if (FAILED(hr))
        return hr;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRPath> path;
        hr = multiPath->get_Path(i, path.Put());
        if (FAILED(hr))
            return hr;
        if (!path)
            continue;
        hr = test.TestPath(path.Get());
        // S_FALSE means this path was missed and the next one may still be hit. Both a hit and a
        // failure end the walk with their own code. A multipath with no paths therefore ends as
        // S_FALSE, a miss.
        if (hr != S_FALSE)
            return hr;
    }
    return S_FALSE;
}

// The mode-1 intersection test: the copy's test geometry becomes the part of
// the caller's that the geometry covers (option 0), or the caller's united
// with the geometry's grown outer outline (option non-zero).
HRESULT CombineTestGeometry(ZKRMarkerPlacementOp* op, IZKRCanvas* canvas, IZKRGeometry* geometry,
                            IntersectTestRequestArgs* copy) {
    ComPtr<IFiguronWrapper> test;
    // The combination below changes the test geometry in place, so it works on a clone and the
    // object the caller passed in stays as it was.
    HRESULT hr = copy->m_ipTest ? copy->m_ipTest->Clone(test.Put()) : E_POINTER;
    if (FAILED(hr))
        return hr;
    if (!test)
        return E_FAIL;
    copy->m_ipTest = test;
    ComPtr<IZKRGeometry> area;
    Trelmar::Transformation2D transformation;
    hr = canvas->get_Transformation(&transformation);
    // The area is a transformed copy, which keeps the placement geometry itself unchanged for the
    // steps that follow.
    if (SUCCEEDED(hr))
        hr = SymbolSupport::TransformedCopy(geometry, transformation, &area);
    if (FAILED(hr))
        return hr;
    const ComPtr<ICancelTracker> tracker = SymbolSupport::CanvasCancelTracker(canvas);
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    FiguronWrapper* impl = nullptr;
    hr = test->GetImplementation(&impl);
    if (FAILED(hr))
        return hr;
    if (impl == nullptr)
        return E_NOINTERFACE;
    if (copy->m_option == 0)
        return impl->CombinePolygon(area.Get(), 0, tracker.Get(), tolerance);
    double factor = 1.0;
    double grow = 0.0;
    // Only the additive growth goes into the outline, so that the united area also takes in the
    // ground that markers reach beyond the geometry's edge.
    op->QueryInflateCoefsImpl(&factor, &grow);
    ComPtr<IZKRGeometry> outline;
    hr = QueryPolygonExternalOutline(area.Get(), grow, tracker.Get(), tolerance, outline.Put());
    if (FAILED(hr))
        return hr;
    if (!outline)
        return E_FAIL;
    return impl->CombinePolygon(outline.Get(), 1, tracker.Get(), tolerance);
}

}  // namespace

HRESULT ZKRMarkerPlacementOp::ExecutePlacement(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                               bool isMultiPath, Trelmar::DRect* extent,
                                               double value, PaintOpRequestArgs* args) {
    ZOLT_CHECK(canvas && geometry && args, E_POINTER);
    IZKRMarkerPlacement* placement = m_ipPlacement.Get();
    ZOLT_CHECK_POINTER(placement);

    // 1. Work arrays.
    zoltZKRMarkerPlacementClipping clipping = PlacementClipping();
    const size_t markerCount = static_cast<size_t>(m_Markers.Count());
    // Boxes are measured for per-marker clipping and for an intersection test under whole-geometry
    // clipping. The flag reflects the mode before step 4 may change it, so the boxes are still
    // handed to the callback after a switch to whole-geometry clipping.
    const bool needBoxes = (clipping != zoltZKRMarkerPlacementClippingNone &&
                            clipping != zoltZKRMarkerPlacementClippingGeometry) ||
                           (clipping == zoltZKRMarkerPlacementClippingGeometry &&
                            args->m_kind == kIntersectTestRequest);
    Trelmar::FastArray<double, 16> extents;
    Trelmar::FastArray<Trelmar::DRect, 16> boxes;
    Trelmar::FastArray<Trelmar::Transformation2D, 16> frames;
    if (!extents.Resize(markerCount))
        return E_OUTOFMEMORY;
    if (needBoxes && (!boxes.Resize(markerCount) || !frames.Resize(markerCount)))
        return E_OUTOFMEMORY;

    // 2. Each marker's reach (and box).
    double largest = 0.0;
    for (size_t i = 0; i < markerCount; ++i) {
        // A null marker keeps an extent of 0, so the array stays parallel to m_Markers and the
        // callback can use the marker's index for it.
        extents[i] = 0.0;
        IZKRBasicMarkerSymbol* marker = m_Markers.At(static_cast<LONG>(i));
        if (marker == nullptr)
            continue;
        double factor = 1.0;
        double reach = 0.0;
        marker->QueryInflateCoefs(&factor, &reach);
        if (needBoxes)
            marker->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), nullptr, &boxes[i], &frames[i]);
        extents[i] = reach;
        if (reach > largest)  // a NaN does not count
            largest = reach;
    }

    // 3. The placement's own reach and kind.
    double s = 1.0;
    double t = 0.0;
    placement->QueryInflateCoefs(&s, &t);
    zoltZKRPaintOp paintOp = zoltZKRPaintOpStroke;
    if (FAILED(placement->get_PaintOp(&paintOp)))
        paintOp = zoltZKRPaintOpStroke;
    const bool fillPlacement = paintOp == zoltZKRPaintOpFill;

    // 4. Markers too small for per-marker clipping on small-marker devices
    // are clipped by the geometry as a whole.
    if (fillPlacement && !boxes.IsEmpty() && clipping != zoltZKRMarkerPlacementClippingGeometry) {
        ComPtr<IZKRDeviceSettings> settings;
        LONG kind = 0;
        if (SUCCEEDED(canvas->get_DeviceSettings(settings.Put())) && settings &&
            SUCCEEDED(settings->get_DeviceKind(&kind)) && kind == c_DeviceKindSmallMarkers) {
            double size = 0.0;
            for (size_t i = 0; i < markerCount; ++i) {
                if (boxes[i].IsEmpty())
                    continue;
                // The length of the frame's first row scales the box to its real size. A 10 by 4
                // box with a row length of 0.5 gives 5; with map.m11 = 0.2 that is 1.0, below 1.5,
                // and the mode changes. With map.m11 = 0.4 it is 2.0 and per-marker clipping
                // stays.
                const double row = std::hypot(frames[i].m11, frames[i].m12);
                size = std::max(size, std::max(boxes[i].Width(), boxes[i].Height()) * row);
            }
            Trelmar::Transformation2D map;
            canvas->get_MapTransformation(&map);
            if (map.m11 * size < 1.5)
                clipping = zoltZKRMarkerPlacementClippingGeometry;
        }
    }

    // Declared before the callback so the clip closes after it is taken down.
    BracketCookie clip(canvas);
    std::unique_ptr<PaintOpRequestArgs> copy;
    // The copy is made on first need and shared by steps 5 and 6, so changes from both gather in
    // one request while the caller's own request keeps its values.
    const auto makeCopy = [&]() -> bool {
        if (!copy)
            copy = args->Clone();
        return copy != nullptr;
    };
    // The collected bounds of a clipped bounds request, cut before they join
    // the caller's rectangle.
    Trelmar::DRect collectedBounds;
    HRESULT hr = S_OK;

    // 5. Clipping by the geometry as a whole.
    if (clipping == zoltZKRMarkerPlacementClippingGeometry) {
        // This step needs the geometry before step 6 moves it to page space: the clip shape is
        // drawn, and the hit point tested, in the space the geometry arrived in.
        switch (args->m_kind) {
            case kDrawRequest: {
                const bool exporting = IsExportCanvas(canvas, false, true, false);
                hr = canvas->BeginClip(exporting ? 3 : 0x10, clip.Put());
                if (FAILED(hr))
                    return hr;
                clip.Open();
                // The group lives only within this case and is restored at the break, once the
                // clip shape has been drawn. The clip bracket belongs to the function and stays
                // open while the markers are placed.
                BracketCookie group(canvas);
                hr = canvas->BeginGroup(exporting ? 0 : 0x100, group.Put());
                if (FAILED(hr))
                    return hr;
                group.Open();
                hr = isMultiPath
                         ? canvas->DrawMultiPath(static_cast<IZKRMultiPath*>(geometry),
                                                 zoltZKRPaintOpFill)
                         : canvas->DrawPath(static_cast<IZKRPath*>(geometry), zoltZKRPaintOpFill);
                if (FAILED(hr))
                    return hr;
                break;
            }
            case kHitTestRequest: {
                auto* request = static_cast<HitTestRequestArgs*>(args);
                hr = HitsClipGeometry(canvas, geometry, isMultiPath, *request);
                // A miss and a failure both answer false and end the request before a marker is
                // looked at. A hit only lets the request go on, since a marker still has to be hit
                // inside the geometry.
                if (hr != S_OK) {
                    if (request->m_pResult)
                        *request->m_pResult = VARIANT_FALSE;
                    return hr;
                }
                break;
            }
            case kGetOutlineRequest: {
                if (!makeCopy())
                    return E_OUTOFMEMORY;
                auto* request = static_cast<GetOutlineRequestArgs*>(copy.get());
                ComPtr<IZKRMultiPath> fresh;
                // Markers are collected in an empty outline of their own, so that the cut in step
                // 14 touches only them and not what the caller's outline already holds.
                hr = NewEmptyOutline(request->m_ipOutline.Get(), &fresh);
                if (FAILED(hr))
                    return hr;
                request->m_ipOutline = fresh;
                break;
            }
            case kIntersectTestRequest:
                if (!makeCopy())
                    return E_OUTOFMEMORY;
                hr = CombineTestGeometry(this, canvas, geometry,
                                         static_cast<IntersectTestRequestArgs*>(copy.get()));
                if (FAILED(hr))
                    return hr;
                break;
            case kQueryBoundsRequest:
                // The markers' bounds are gathered apart and cut to the
                // geometry's afterwards, as the outline is.
                if (!makeCopy())
                    return E_OUTOFMEMORY;
                static_cast<QueryBoundsRequestArgs*>(copy.get())->m_pBounds = &collectedBounds;
                break;
            default:
                break;
        }
    }

    // 6. Fill placements work in page space.
    Trelmar::Transformation2D back;
    Trelmar::Transformation2D map;
    Trelmar::Transformation2D page;
    if (fillPlacement) {
        canvas->get_MapTransformation(&map);
        canvas->get_PageTransformation(&page);
        // Maps from the geometry's present space to page space, and back is its inverse. The
        // geometry is changed in place, so the caller must pass one it can give up;
        // ExecuteRequestInt passes its own prepared copy or an output of the effect.
        const Trelmar::Transformation2D toPage = page.Inverse() * map;
        back = toPage.Inverse();
        hr = geometry->Transform(&toPage);
        if (FAILED(hr))
            return hr;
        // The receiver gets the bounds after the transformation, in the same space in which the
        // strategy will place the markers.
        if (const auto receiver2 = QueryAs<IZKRMarkerBoundsReceiver2>(m_ipBoundsReceiver2.Get())) {
            Trelmar::DRect bounds;
            geometry->QueryBounds(&bounds);
            receiver2->SetGeometryBounds(bounds);
        }
        // Remembers whether step 5 already made the copy. If it did, an outline request already
        // has its own empty outline and needs no second one.
        const bool hadCopy = copy != nullptr;
        if (!makeCopy())
            return E_OUTOFMEMORY;
        switch (copy->m_kind) {
            case kHitTestRequest: {
                // Point and tolerance move together with the geometry; leaving the tolerance
                // unscaled would make the hit area grow or shrink with the map scale.
                auto* request = static_cast<HitTestRequestArgs*>(copy.get());
                request->m_point = toPage.Apply(request->m_point);
                request->m_tolerance *= DiagonalScale(toPage);
                break;
            }
            case kGetOutlineRequest:
                if (!hadCopy) {
                    auto* request = static_cast<GetOutlineRequestArgs*>(copy.get());
                    ComPtr<IZKRMultiPath> fresh;
                    hr = NewEmptyOutline(request->m_ipOutline.Get(), &fresh);
                    if (FAILED(hr))
                        return hr;
                    request->m_ipOutline = fresh;
                }
                break;
            case kIntersectTestRequest: {
                auto* request = static_cast<IntersectTestRequestArgs*>(copy.get());
                auto* caller = static_cast<IntersectTestRequestArgs*>(args);
                ComPtr<IFiguronWrapper> moved;
                hr = caller->m_ipTest ? caller->m_ipTest->CloneTransformed(&toPage, moved.Put())
                                      : E_POINTER;
                if (FAILED(hr))
                    return hr;
                request->m_ipTest = moved;
                break;
            }
            default:
                break;
        }
    }
    PaintOpRequestArgs* working = copy ? copy.get() : args;

    // 7. The callback, on this frame.
    CallbackFrame frame;
    // The callback gets plain pointers to this function's locals: the extents, boxes, frames, back
    // and the copy. They stay valid only until the function returns, so the strategy must be
    // finished with the callback when the placement call ends.
    ZKRMarkerPlacementCallback& callback = frame.callback;
    callback.m_pParent = this;
    callback.m_PlacementClipping = clipping;
    callback.m_pCanvas = canvas;
    callback.m_pExtents = extents.Data();
    callback.m_pBoxes = needBoxes ? boxes.Data() : nullptr;
    callback.m_pFrames = needBoxes ? frames.Data() : nullptr;
    callback.m_pBackTransformation = &back;
    callback.m_pArgs = working;
    callback.m_nMarkerIndex = 0;
    canvas->QueryVisibleBounds(&callback.m_VisibleBounds);

    // 8. Marker-as-fill: one turned marker drawn by an exporter that keeps
    // marker fills.
    if (IsExportCanvas(canvas, false, true, false) && markerCount == 1 &&
        args->m_kind == kDrawRequest) {
        SHORT allow = VARIANT_FALSE;
        placement->get_AllowMarkerAsFill(&allow);
        IZKRBasicMarkerSymbol* marker = m_Markers.At(0);
        SHORT enabled = VARIANT_FALSE;
        if (allow != 0 && marker != nullptr && SUCCEEDED(marker->get_Enabled(&enabled)) &&
            enabled == VARIANT_TRUE) {
            Trelmar::Transformation2D markerTransformation;
            canvas->QueryTransformation132(&markerTransformation);
            callback.m_bMarkerAsFill = TurnsMarkers(markerTransformation);
        }
    }

    // 9. The clip geometry of the per-marker tests.
    if ((clipping != zoltZKRMarkerPlacementClippingNone &&
         clipping != zoltZKRMarkerPlacementClippingGeometry) ||
        (clipping == zoltZKRMarkerPlacementClippingGeometry &&
         args->m_kind == kIntersectTestRequest) ||
        m_ipBoundsReceiver2) {
        if (isMultiPath)
            callback.m_pClipMultiPath = static_cast<IZKRMultiPath*>(geometry);
        else
            callback.m_pClipPath = static_cast<IZKRPath*>(geometry);
    }

    // 10. The rectangle of interest.
    Trelmar::DRect interest;
    canvas->QueryVisibleBounds(&interest);
    // Requests that want the geometry's bounds must also reach positions outside the visible area,
    // so the rectangle is widened to cover the whole geometry.
    if (args->WantsGeometryBounds()) {
        Trelmar::DRect bounds;
        geometry->QueryBounds13(&bounds);
        interest.Union(bounds);
    }
    if (extent != nullptr) {
        // The caller's extent is copied, so it is not changed. An extent of 0 to 100 and an
        // interest of 50 to 200 leave 50 to 100; disjoint ones leave an empty rectangle. If either
        // is empty, the extent is taken as it is.
        Trelmar::DRect cut = *extent;
        if (!cut.IsEmpty() && !interest.IsEmpty()) {
            if (cut.IsIntersectingEx(interest))
                cut.Intersect(interest);
            else
                cut.SetEmpty();
        }
        interest = cut;
    }
    // The margin is added after the cut, so a marker centred outside the rectangle but reaching
    // into it is still reported. With largest = 6, s = 1.5 and t = 2 the rectangle grows by 11.
    interest.Inflate(s * largest + t);

    // 11. Rotation.
    const double rotation = GetDisplayAlignedRotation(canvas);
    // Declared at function level so that an alignment set up here lasts through the placement call
    // and ends when the function returns.
    AutoAlignToMapRotation align;
    LONG rotationMode = 0;
    if (SUCCEEDED(placement->get_RotationMode(&rotationMode)) && rotationMode == 1)
        align.Reset(canvas, VARIANT_TRUE);

    // 12. The placement call.
    if (fillPlacement)
        canvas->put_MapTransformation(&page);
    // Only the path variant takes value, the offset along the line; a multipath is placed without
    // it.
    hr = isMultiPath ? placement->PlaceOnMultiPath(static_cast<IZKRMultiPath*>(geometry), &interest,
                                                   rotation, &callback)
                     : placement->PlaceOnPath(static_cast<IZKRPath*>(geometry), &interest, rotation,
                                              value, &callback);
    if (fillPlacement)
        canvas->put_MapTransformation(&map);
    if (FAILED(hr))
        return hr;

    // 14. Outline requests with a copy: cut to the geometry, mapped back and
    // handed to the caller.
    if (copy && copy->m_kind == kGetOutlineRequest) {
        auto* request = static_cast<GetOutlineRequestArgs*>(copy.get());
        if (clipping == zoltZKRMarkerPlacementClippingGeometry) {
            ComPtr<IZKRMultiPath> cut;
            // The cut comes before the mapping back because the geometry is still in page space
            // for a fill placement, and both shapes must be in the same space.
            hr = CutOutlineToGeometry(geometry, request->m_ipOutline.Get(), &cut);
            if (FAILED(hr))
                return hr;
            request->m_ipOutline = cut;
        }
        // A cut that yields no outline adds nothing to the caller's and is not an error.
        if (request->m_ipOutline) {
            if (fillPlacement) {
                hr = request->m_ipOutline->Transform(&back);
                if (FAILED(hr))
                    return hr;
            }
            auto* caller = static_cast<GetOutlineRequestArgs*>(args);
            hr = caller->m_ipOutline->AppendMultiPath(request->m_ipOutline.Get());
            if (FAILED(hr))
                return hr;
        }
    }
    // Bounds of a clipped placement reach no further than the geometry.
    if (copy && copy->m_kind == kQueryBoundsRequest &&
        clipping == zoltZKRMarkerPlacementClippingGeometry && !collectedBounds.IsEmpty()) {
        Trelmar::DRect bounds;
        geometry->QueryBounds13(&bounds);
        // For a fill placement the geometry was moved to page space in step 6, so its bounds go
        // through back before they are compared with the collected ones.
        bounds = back.ApplyToRect(bounds);
        if (bounds.IsIntersectingEx(collectedBounds)) {
            // Collected bounds of 0 to 50 against a geometry of 20 to 40 add 20 to 40 to the
            // caller's rectangle. When the two do not meet, the caller's rectangle is left alone.
            collectedBounds.Intersect(bounds);
            auto* caller = static_cast<QueryBoundsRequestArgs*>(args);
            if (caller->m_pBounds != nullptr)
                caller->m_pBounds->Union(collectedBounds);
        }
    }

    // 15.
    return args->IsResultFalse() ? S_FALSE : S_OK;
}

}  // namespace ZKR
