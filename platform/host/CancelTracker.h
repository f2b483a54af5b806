// The host's cancel tracker: long operations poll it and stop when it says so.
#pragma once

#include "com/Unknown.h"

struct ICancelTracker : IUnknown {
    // `stop` receives a non-zero value when the operation is to end (the
    // user cancelled); 0 lets it go on.
    virtual HRESULT Continue(VARIANT_BOOL* stop) = 0;  // 3
};
ZOLT_DECLARE_IID(ICancelTracker, "CBAF3019-1110-4273-962F-8E6196795E8B");
