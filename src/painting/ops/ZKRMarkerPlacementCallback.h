// The object through which a placement strategy reports where the markers of
// a marker placement op go. ExecutePlacement builds one on its stack for
// each placement call; for every reported position the callback takes the
// op's current marker, culls it against the visible rectangle, tests it
// against the clip geometry and performs the request in progress for that
// one marker, then moves on to the next marker of the collection.
//
// The callback owns nothing: every pointer belongs to the request that built
// it. It lives on the stack, so its last Release never frees it; the
// strategy must balance its references within the placement call.
#pragma once

#include <cstdint>

#include "base/SimpleUnknown.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/geometry/Geometry.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "ostrivel/IZKRMarkerPlacement.h"
#include "ostrivel/IZKRMarkerPlacementCallback.h"
#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

class ZKRMarkerPlacementOp;
struct PaintOpRequestArgs;

class ZKRMarkerPlacementCallback final
    : public zolt::SimpleImplements<ZKRMarkerPlacementCallback, ZKRFTMarshaller,
                                    IZKRMarkerPlacementCallback> {
public:
    ZKRMarkerPlacementCallback() = default;
    // A count other than the initial 1 means the strategy kept a reference
    // past the call (reported in debug builds).
    ~ZKRMarkerPlacementCallback() override;

    const OLECHAR* GetClassName() override { return u"ZKRMarkerPlacementCallback"; }

    // IZKRMarkerPlacementCallback
    HRESULT PlaceMarkers(const Trelmar::Transformation2D* transformations, LONG count,
                         SHORT* pbStop) override;
    HRESULT Skip(LONG count, SHORT* pbStop) override;
    HRESULT get_ParentMarkerPlacementOp(IZKRMarkerPlacementOp** ppiOp) override;
    HRESULT EndPlacement(SHORT last) override;

    // Whether the marker `markerIndex` at the position is to be left out.
    bool IsClippedOut(const Trelmar::Transformation2D* position, uint32_t markerIndex) const;

    // --- set up by the placement routine ---
    Trelmar::DRect m_VisibleBounds;
    ZKRMarkerPlacementOp* m_pParent = nullptr;
    PaintOpRequestArgs* m_pArgs = nullptr;
    IZKRCanvas* m_pCanvas = nullptr;
    IZKRPath* m_pClipPath = nullptr;
    IZKRMultiPath* m_pClipMultiPath = nullptr;
    const double* m_pExtents = nullptr;
    const Trelmar::DRect* m_pBoxes = nullptr;
    const Trelmar::Transformation2D* m_pFrames = nullptr;
    const Trelmar::Transformation2D* m_pBackTransformation = nullptr;
    uint32_t m_nMarkerIndex = 0;
    zoltZKRMarkerPlacementClipping m_PlacementClipping = zoltZKRMarkerPlacementClippingNone;
    bool m_bMarkerAsFill = false;

protected:
    // The callback lives on its owner's stack.
    void FinalRelease() override {}

private:
    uint32_t MarkerCount() const;
    bool MeetsVisible(const Trelmar::Transformation2D& position, uint32_t markerIndex) const;
    // The marker's box corners mapped by its frame and the position.
    void Corners(const Trelmar::Transformation2D& position, uint32_t markerIndex,
                 Trelmar::DPoint corners[4]) const;
    // Whether the point lies inside the clip path, or inside one path of the
    // clip multipath.
    bool InsideClip(const Trelmar::DPoint& point) const;
    bool InsidePath(IZKRPath* path, const Trelmar::DPoint& point) const;
    void TellBoundsReceiver(IZKRBasicMarkerSymbol* marker,
                            const Trelmar::Transformation2D& position) const;
    HRESULT DrawSingleMarker(const Trelmar::Transformation2D* transformations, LONG count,
                             SHORT* pbStop);
    HRESULT PlaceOne(IZKRBasicMarkerSymbol* marker, const Trelmar::Transformation2D& position,
                     uint32_t markerIndex, SHORT* pbStop, bool* advance);
};

}  // namespace ZKR
