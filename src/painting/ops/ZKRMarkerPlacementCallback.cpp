/*
 * Receives marker positions in batches and carries out the current request for each one: draw, hit
 * test, outline, intersect test or bounds. PlaceMarkers cycles through the parent's markers with
 * m_nMarkerIndex, which lives across calls, and Skip moves that index without placing anything.
 * Each position passes the clipping test, and for drawing the visibility test, before the marker
 * is used. Draw requests with a single marker take the shorter path of DrawSingleMarker. A set
 * pbStop tells the caller that no more positions are needed.
 */
#include "painting/ops/ZKRMarkerPlacementCallback.h"

#include "com/ComPtr.h"
#include "core/request/GetOutlineRequestArgs.h"
#include "core/request/HitTestRequestArgs.h"
#include "core/request/IntersectTestRequestArgs.h"
#include "core/request/QueryBoundsRequestArgs.h"
#include "engine/export/ExportCalls.h"
#include "ostrivel/IZKRCharacterMarkerSymbol.h"
#include "ostrivel/IZKRMarkerBoundsReceiver.h"
#include "ostrivel/IZKRMarkerBoundsReceiver2.h"
#include "painting/ops/ZKRMarkerPlacementOp.h"
#include "qoncore/Assert.h"

namespace ZKR {

namespace {

// A failed read counts as disabled, so such a marker is passed over.
bool IsEnabled(IZKRBasicMarkerSymbol* marker) {
    SHORT enabled = VARIANT_FALSE;
    return SUCCEEDED(marker->get_Enabled(&enabled)) && enabled != 0;
}

Trelmar::DPoint Origin() {
    return Trelmar::DPoint{0.0, 0.0};
}

}  // namespace

ZKRMarkerPlacementCallback::~ZKRMarkerPlacementCallback() {
#ifndef NDEBUG
    // AddRef returns the raised count, so taking 1 off gives the count before the call; Release
    // then restores it. Debug builds report any count other than 1 at destruction.
    const ULONG count = AddRef() - 1;
    Release();
    if (count != 1)
        ZOLT_REPORT("m_ref == 1");
#endif
}

uint32_t ZKRMarkerPlacementCallback::MarkerCount() const {
    return static_cast<uint32_t>(m_pParent->Markers().Count());
}

// A quick test with a square of half-side e around the marker's origin. With an extent of 5 and a
// position that only shifts by (100, 0), the square covers x from 95 to 105.
bool ZKRMarkerPlacementCallback::MeetsVisible(const Trelmar::Transformation2D& position,
                                              uint32_t markerIndex) const {
    const double e = m_pExtents[markerIndex];
    const Trelmar::DRect square = position.ApplyToRect(Trelmar::DRect(-e, -e, e, e));
    return square.IsIntersectingEx(m_VisibleBounds);
}

// Gives the corners in order around the box. They are transformed one by one instead of as a
// rectangle, so a rotated marker keeps its true outline.
void ZKRMarkerPlacementCallback::Corners(const Trelmar::Transformation2D& position,
                                         uint32_t markerIndex, Trelmar::DPoint corners[4]) const {
    const Trelmar::DRect& box = m_pBoxes[markerIndex];
    const Trelmar::Transformation2D m = position * m_pFrames[markerIndex];
    corners[0] = m.Apply({box.xmin, box.ymin});
    corners[1] = m.Apply({box.xmax, box.ymin});
    corners[2] = m.Apply({box.xmax, box.ymax});
    corners[3] = m.Apply({box.xmin, box.ymax});
}

// A null path holds no point.
bool ZKRMarkerPlacementCallback::InsidePath(IZKRPath* path, const Trelmar::DPoint& point) const {
    VARIANT_BOOL inside = VARIANT_FALSE;
    return path != nullptr && path->IsPointInside(&point, 0.0, 0, &inside) == S_OK;
}

// A single clip path takes precedence over the multipath. In a multipath it is enough that one
// path holds the point, and with neither set the point counts as outside.
bool ZKRMarkerPlacementCallback::InsideClip(const Trelmar::DPoint& point) const {
    if (m_pClipPath != nullptr)
        return InsidePath(m_pClipPath, point);
    if (m_pClipMultiPath == nullptr)
        return false;
    LONG paths = 0;
    m_pClipMultiPath->get_PathCount(&paths);
    for (LONG i = 0; i < paths; ++i) {
        ComPtr<IZKRPath> path;
        if (SUCCEEDED(m_pClipMultiPath->get_Path(i, path.Put())) && InsidePath(path.Get(), point))
            return true;
    }
    return false;
}

// Decides by m_PlacementClipping whether a marker is dropped. Mode 2 wants all four corners in one
// path, mode 3 the centre of the box, mode 4 at least one corner; other modes drop nothing. With
// two corners in one path and two in another, mode 2 drops the marker and mode 4 keeps it.
bool ZKRMarkerPlacementCallback::IsClippedOut(const Trelmar::Transformation2D* position,
                                              uint32_t markerIndex) const {
    // Without boxes and frames there is nothing to test, so the marker is kept.
    if (m_pBoxes == nullptr || m_pFrames == nullptr)
        return false;
    Trelmar::DPoint corners[4];
    switch (m_PlacementClipping) {
        case 2: {
            Corners(*position, markerIndex, corners);
            const auto allIn = [&](IZKRPath* path) {
                for (const Trelmar::DPoint& corner : corners)
                    if (!InsidePath(path, corner))
                        return false;
                return true;
            };
            if (m_pClipPath != nullptr)
                return !allIn(m_pClipPath);
            // With no clip geometry at all mode 2 drops the marker, which matches modes 3 and 4,
            // where InsideClip then returns false.
            if (m_pClipMultiPath == nullptr)
                return true;
            // Corners spread over several paths do not keep the marker: one
            // path must hold it whole, as the marker fill filters its cells.
            LONG paths = 0;
            m_pClipMultiPath->get_PathCount(&paths);
            for (LONG i = 0; i < paths; ++i) {
                ComPtr<IZKRPath> path;
                if (SUCCEEDED(m_pClipMultiPath->get_Path(i, path.Put())) && allIn(path.Get()))
                    return false;
            }
            return true;
        }
        case 3: {
            const Trelmar::DRect& box = m_pBoxes[markerIndex];
            // The centre is taken in the box's own coordinates and then transformed: a box from
            // (0, 0) to (10, 4) gives (5, 2).
            const Trelmar::DPoint centre =
                (*position * m_pFrames[markerIndex])
                    .Apply({(box.xmin + box.xmax) / 2.0, (box.ymin + box.ymax) / 2.0});
            return !InsideClip(centre);
        }
        case 4:
            Corners(*position, markerIndex, corners);
            for (const Trelmar::DPoint& corner : corners)
                if (InsideClip(corner))
                    return false;
            return true;
        default:
            return false;
    }
}

// Called after a marker is drawn. The back transformation is combined with the frame, not with the
// box, so the box reaches the receiver in the coordinates it was estimated in.
void ZKRMarkerPlacementCallback::TellBoundsReceiver(
    IZKRBasicMarkerSymbol* marker, const Trelmar::Transformation2D& position) const {
    const ComPtr<IZKRMarkerBoundsReceiver> receiver =
        QueryAs<IZKRMarkerBoundsReceiver>(m_pParent->BoundsReceiver());
    if (!receiver)
        return;
    Trelmar::DRect box;
    Trelmar::Transformation2D frame;
    marker->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), &position, &box, &frame);
    receiver->AddMarkerBounds(box, *m_pBackTransformation * frame);
}

HRESULT ZKRMarkerPlacementCallback::DrawSingleMarker(
    const Trelmar::Transformation2D* transformations, LONG count, SHORT* pbStop) {
    // The canvas is asked once per batch; a cancel ends the placement with S_OK, not with an
    // error.
    if (!m_pCanvas->Continue(0)) {
        *pbStop = VARIANT_TRUE;
        return S_OK;
    }
    IZKRBasicMarkerSymbol* marker = m_pParent->Markers().At(0);
    // With the only marker missing or disabled the batch counts as done and placement goes on.
    if (marker == nullptr || !IsEnabled(marker))
        return S_OK;
    // One set-up serves the whole batch, whereas PlaceOne sets up the canvas for each marker
    // because neighbours may differ.
    marker->SetupCanvas(m_pCanvas);
    if (m_bMarkerAsFill && !QueryAs<IZKRCharacterMarkerSymbol>(marker))
        marker->put_MarkerAsFill(VARIANT_TRUE);
    for (LONG i = 0; i < count; ++i) {
        const Trelmar::Transformation2D& position = transformations[i];
        if (!MeetsVisible(position, 0) || IsClippedOut(&position, 0))
            continue;
        // A marker that fails to draw leaves a gap, not an unfinished line.
        marker->DrawMarker(m_pCanvas, 0.0, 0.0, &position, -1);
        TellBoundsReceiver(marker, position);
    }
    return S_OK;
}

// Handles one position for marker k, which also selects its extent, box and frame. S_OK without
// pbStop means go on, even when the marker was filtered out. Clearing advance keeps the same
// marker for the next position.
HRESULT ZKRMarkerPlacementCallback::PlaceOne(IZKRBasicMarkerSymbol* marker,
                                             const Trelmar::Transformation2D& position, uint32_t k,
                                             SHORT* pbStop, bool* advance) {
    // Outline requests with a second receiver only report the positions.
    if (m_pArgs->m_kind == kGetOutlineRequest && m_pParent->BoundsReceiver2() != nullptr) {
        *advance = false;
        const ComPtr<IZKRMarkerBoundsReceiver2> receiver =
            QueryAs<IZKRMarkerBoundsReceiver2>(m_pParent->BoundsReceiver2());
        if (!receiver)
            return S_OK;
        return receiver->AddMarkerPosition(
            static_cast<IZKRMarkerPlacementOp*>(m_pParent), position,
            IsClippedOut(&position, k) ? VARIANT_FALSE : VARIANT_TRUE);
    }
    // Only drawing is limited to the visible bounds; the other requests also count markers outside
    // them.
    if (m_pArgs->m_kind == kDrawRequest && !MeetsVisible(position, k))
        return S_OK;
    if (IsClippedOut(&position, k))
        return S_OK;
    Trelmar::DPoint at = Origin();
    Trelmar::Transformation2D p = position;
    switch (m_pArgs->m_kind) {
        case kDrawRequest:
            marker->SetupCanvas(m_pCanvas);
            marker->DrawMarker(m_pCanvas, 0.0, 0.0, &p, -1);
            TellBoundsReceiver(marker, position);
            return S_OK;
        case kHitTestRequest: {
            auto* request = static_cast<HitTestRequestArgs*>(m_pArgs);
            const HRESULT hr = marker->HitTestMarker(&request->m_point, request->m_tolerance,
                                                     m_pCanvas, &at, &p, -1, request->m_pResult);
            if (FAILED(hr))
                return hr;
            // The first marker hit answers the request, so the remaining positions are not tested.
            if (*request->m_pResult != 0) {
                *pbStop = VARIANT_TRUE;
                return S_OK;
            }
            return S_OK;
        }
        case kGetOutlineRequest:
            return marker->QueryMarkerOutline(
                static_cast<GetOutlineRequestArgs*>(m_pArgs)->m_ipOutline.Get(), m_pCanvas, &p);
        case kIntersectTestRequest: {
            auto* request = static_cast<IntersectTestRequestArgs*>(m_pArgs);
            // With geometry clipping a marker also needs a corner inside the clip. One skipped
            // here does not set pbStop, so it does not count as a miss when m_option is set.
            if (m_PlacementClipping == zoltZKRMarkerPlacementClippingGeometry &&
                m_pBoxes != nullptr) {
                Trelmar::DPoint corners[4];
                Corners(position, k, corners);
                bool meets = false;
                for (const Trelmar::DPoint& corner : corners)
                    if (!meets && InsideClip(corner))
                        meets = true;
                if (!meets)
                    return S_OK;
            }
            const HRESULT hr = marker->IntersectTestMarker(
                request->m_ipTest.Get(), request->m_tolerance, m_pCanvas, &at, &p, -1,
                request->m_option, request->m_pResult);
            if (FAILED(hr))
                return hr;
            // With m_option 0 the first marker that meets the geometry settles the answer and
            // returns S_OK. With a nonzero m_option the first marker that misses settles it and
            // returns S_FALSE. Otherwise the next position has to be looked at.
            if ((*request->m_pResult != 0) != (request->m_option != 0)) {
                *pbStop = VARIANT_TRUE;
                return *request->m_pResult != 0 ? S_OK : S_FALSE;
            }
            return S_OK;
        }
        case kQueryBoundsRequest: {
            auto* request = static_cast<QueryBoundsRequestArgs*>(m_pArgs);
            Trelmar::DRect box;
            const HRESULT hr = marker->QueryMarkerBounds(
                m_pCanvas, &at, zoltZKRBoundsType(request->m_boundsType), &p, -1, &box);
            if (FAILED(hr))
                return hr;
            // Boxes are taken back through m_pBackTransformation before the union, so the total is
            // kept in one coordinate system. Empty boxes are left out.
            box = m_pBackTransformation->ApplyToRect(box);
            if (!box.IsEmpty() && request->m_pBounds != nullptr)
                request->m_pBounds->Union(box);
            return S_OK;
        }
        default:
            return S_OK;
    }
}

// Places a batch and leaves m_nMarkerIndex ready for the next one, so the sequence runs on across
// batches. With no markers it returns S_FALSE.
HRESULT ZKRMarkerPlacementCallback::PlaceMarkers(const Trelmar::Transformation2D* transformations,
                                                 LONG count, SHORT* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    *pbStop = VARIANT_FALSE;
    ZOLT_CHECK(count >= 0, E_INVALIDARG);
    ZOLT_CHECK(transformations != nullptr || count == 0, E_POINTER);
    const uint32_t markers = MarkerCount();
    if (markers == 0)
        return S_FALSE;
    // With one marker the index would be 0 each time, so the short path can leave it alone.
    if (m_pArgs->m_kind == kDrawRequest && markers == 1)
        return DrawSingleMarker(transformations, count, pbStop);
    for (LONG i = 0; i < count; ++i) {
        // The modulo keeps the index within the current marker list, whatever value was left in
        // it.
        const uint32_t k = m_nMarkerIndex % markers;
        IZKRBasicMarkerSymbol* marker = m_pParent->Markers().At(static_cast<LONG>(k));
        bool advance = true;
        if (marker != nullptr && IsEnabled(marker)) {
            const HRESULT hr = PlaceOne(marker, transformations[i], k, pbStop, &advance);
            // On a failure or a stop the index is not moved on.
            if (FAILED(hr) || *pbStop)
                return hr;
        }
        // Missing and disabled markers use up their turn too and leave a gap. With three markers
        // the index runs 0, 1, 2, 0.
        if (advance)
            m_nMarkerIndex = (k + 1) % markers;
    }
    return S_OK;
}

HRESULT ZKRMarkerPlacementCallback::Skip(LONG count, SHORT* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    *pbStop = VARIANT_FALSE;
    ZOLT_CHECK(count >= 0, E_INVALIDARG);
    const uint32_t markers = MarkerCount();
    if (markers == 0)
        return S_FALSE;
    // Keeps the sequence in step as if the markers had been placed: from index 2, skipping 5 with
    // three markers gives 7 % 3 = 1.
    m_nMarkerIndex = (m_nMarkerIndex + static_cast<uint32_t>(count)) % markers;
    return S_OK;
}

// The caller gets a counted reference and has to release it.
HRESULT ZKRMarkerPlacementCallback::get_ParentMarkerPlacementOp(IZKRMarkerPlacementOp** ppiOp) {
    ZOLT_CHECK_POINTER(m_pParent);
    ZOLT_CHECK_POINTER(ppiOp);
    *ppiOp = static_cast<IZKRMarkerPlacementOp*>(m_pParent);
    (*ppiOp)->AddRef();
    return S_OK;
}

HRESULT ZKRMarkerPlacementCallback::EndPlacement(SHORT last) {
    // Needed only at the last call and only in the mode in which DrawSingleMarker turns markers
    // into fills.
    if (last != 0 && m_bMarkerAsFill)
        LastMarkerAsFill(m_pCanvas);
    return S_OK;
}

}  // namespace ZKR
