// The colour lock of painting ops and marker symbols: a locked object keeps
// its colours when a colour is applied to the symbol tree it belongs to.
#pragma once

#include "com/Unknown.h"

struct IZKRColorLock : IUnknown {
    // Any non-zero value locks.
    virtual HRESULT put_ColorLock(VARIANT_BOOL locked) = 0;
    // VARIANT_TRUE and S_OK when locked, VARIANT_FALSE and S_FALSE when not;
    // the pointer may be null.
    virtual HRESULT get_ColorLock(VARIANT_BOOL* pbLocked) = 0;
};
ZOLT_DECLARE_IID(IZKRColorLock, "F831EF2C-EA27-44CD-AA99-128F900C3BBE");
