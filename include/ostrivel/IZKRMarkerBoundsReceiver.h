// The host's receiver of the bounds of every marker a marker placement op
// draws: each marker's own box with the transformation that places it.
#pragma once

#include "com/Unknown.h"
#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

struct IZKRMarkerBoundsReceiver : IUnknown {
    // The host's own: forgets what it received. The op never calls it.
    virtual HRESULT ClearMarkerBounds() = 0;  // 3
    // One marker drawn: the box in the marker's frame, mapped by the
    // transformation to where it went.
    virtual HRESULT AddMarkerBounds(const Trelmar::DRect box,
                                    const Trelmar::Transformation2D transformation) = 0;  // 4
};
ZOLT_DECLARE_IID(IZKRMarkerBoundsReceiver, "0E81B892-A3BA-4BDD-A7A4-540A862B2A1C");
