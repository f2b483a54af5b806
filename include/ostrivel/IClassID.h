// The framework's class-identity interface: every creatable object answers it
// with a tear-off that reports its class identifier and programmatic name.
#pragma once

#include "com/Unknown.h"

struct IClassID : IUnknown {
    virtual HRESULT GetCLSID(CLSID* clsid) = 0;
    // The programmatic name registered for the class, as a new BSTR.
    virtual HRESULT GetProgID(BSTR* progId) = 0;
};
ZOLT_DECLARE_IID(IClassID, "9F9650F1-5F49-4041-BA0F-D10BAFF1D7BC");
