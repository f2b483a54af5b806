// The host's second hook on a marker placement op: the receiver told the
// page-space bounds of fill placements and every position of an outline
// request (used as IZKRMarkerBoundsReceiver2).
#pragma once

#include "com/Unknown.h"

struct IZKRMarkerPlacementOpInternal2 : IUnknown {
    // Null removes the receiver. The op neither persists nor copies it.
    virtual HRESULT putref_MarkerBoundsReceiver2(IUnknown* piReceiver) = 0;
};
ZOLT_DECLARE_IID(IZKRMarkerPlacementOpInternal2, "83CF0096-4BB1-48BF-9F85-5BE26FE67536");
