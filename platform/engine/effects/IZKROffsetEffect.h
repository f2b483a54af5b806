// The engine's offset effect: a geometric effect that moves outlines
// sideways by an offset.
#pragma once

#include "com/Unknown.h"

struct IZKROffsetEffect : IUnknown {
    virtual HRESULT get_Offset(double* offset) = 0;  // 3
    // An offset that is not finite: E_INVALIDARG, the old one stays.
    virtual HRESULT put_Offset(double offset) = 0;  // 4
};
ZOLT_DECLARE_IID(IZKROffsetEffect, "A4C2E91B-7D35-4F06-8B1E-5C9A3F27D860");
