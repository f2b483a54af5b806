// The host's property set: named automation values. The tag converters hand
// composite-callout attributes to the formatted text in one, and the back
// converter reads them back and writes the base format into one.
#pragma once

#include "com/OleAuto.h"
#include "com/Unknown.h"

struct IHostPropertySet : IUnknown {
    // Keeps a copy of `value` under `name` (a null name is the empty one),
    // replacing the value an earlier call gave the same name; names compare
    // exactly, case included. A by-reference value: E_INVALIDARG.
    virtual HRESULT SetProperty(BSTR name, VARIANT value) = 0;  // 3
    // A copy of the value of `name` into `value`, which is cleared first (it
    // must hold a valid variant); a name never set: S_FALSE and VT_EMPTY.
    virtual HRESULT GetProperty(BSTR name, VARIANT* value) = 0;  // 4
    // How many names are set.
    virtual HRESULT get_Count(LONG* count) = 0;  // 5
    // The name at `index`, in the order the names were first set; an index
    // outside 0 .. count - 1: E_INVALIDARG.
    virtual HRESULT GetName(LONG index, BSTR* name) = 0;  // 6
};
ZOLT_DECLARE_IID(IHostPropertySet, "EE6FA6C2-B499-46FD-B982-882BC4D3ACE0");

// The host's property set class.
ZOLT_DEFINE_GUID(CLSID_HostPropertySet, "2E61B34D-4E07-4CFF-85FD-C3BEEBB15A6A");
