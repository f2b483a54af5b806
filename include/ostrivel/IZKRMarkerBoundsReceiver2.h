// The host's receiver of where a marker placement op would put its markers:
// the page-space bounds of a fill placement's geometry, and every position
// of an outline request with whether its marker is kept.
#pragma once

#include "com/Unknown.h"
#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

struct IZKRMarkerPlacementOp;

struct IZKRMarkerBoundsReceiver2 : IUnknown {
    // Before any position of a fill placement.
    virtual HRESULT SetGeometryBounds(const Trelmar::DRect bounds) = 0;  // 3
    // A failure ends the placement with its code.
    virtual HRESULT AddMarkerPosition(IZKRMarkerPlacementOp* op,
                                      const Trelmar::Transformation2D position,
                                      VARIANT_BOOL visible) = 0;  // 4
};
ZOLT_DECLARE_IID(IZKRMarkerBoundsReceiver2, "45944D97-0640-4867-827E-1295DC865185");
