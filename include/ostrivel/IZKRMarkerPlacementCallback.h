// How a marker placement strategy reports where markers go: batches of
// positions, positions to pass over, and the end of the placement. The
// object behind it lives for one placement call only: a strategy balances
// every AddRef with a Release before the call returns and keeps nothing.
#pragma once

#include "com/Unknown.h"
#include "trelmar/Transformation2D.h"

struct IZKRMarkerPlacementOp;

struct IZKRMarkerPlacementCallback : IUnknown {
    // One marker per transformation, in order; a TRUE stop flag tells the
    // strategy to end its walk.
    virtual HRESULT PlaceMarkers(const Trelmar::Transformation2D* transformations, LONG count,
                                 SHORT* pbStop) = 0;  // 3
    // Passes over `count` markers of the sequence without placing them.
    virtual HRESULT Skip(LONG count, SHORT* pbStop) = 0;                             // 4
    virtual HRESULT get_ParentMarkerPlacementOp(IZKRMarkerPlacementOp** ppiOp) = 0;  // 5
    // The strategy has reported its last position when `last` is non-zero.
    virtual HRESULT EndPlacement(SHORT last) = 0;  // 6
};
ZOLT_DECLARE_IID(IZKRMarkerPlacementCallback, "4C9A2CA7-ED56-4541-A9A6-DB4379A48ED5");
