// The host's hook on a marker placement op: the receiver told the bounds of
// every marker the op draws (used as IZKRMarkerBoundsReceiver).
#pragma once

#include "com/Unknown.h"

struct IZKRMarkerPlacementOpInternal : IUnknown {
    // Null removes the receiver. The op neither persists nor copies it.
    virtual HRESULT putref_MarkerBoundsReceiver(IUnknown* piReceiver) = 0;
};
ZOLT_DECLARE_IID(IZKRMarkerPlacementOpInternal, "7690C65C-1C11-4B46-8FA8-AF1F6707663D");
