// The engine's padding effect: a geometric effect that turns each path into
// the box around it, grown by the padding (the box a text background paints).
// Slots marked Reserved hold operations this engine does not provide; they
// answer E_NOTIMPL.
#pragma once

#include "com/Unknown.h"

struct IZKRPaddingEffect : IUnknown {
    // A padding that is not finite: E_INVALIDARG, the old one stays.
    virtual HRESULT put_Padding(double padding) = 0;   // 3
    virtual HRESULT get_Padding(double* padding) = 0;  // 4
    virtual HRESULT Reserved5() = 0;                   // 5
    virtual HRESULT Reserved6() = 0;                   // 6
    virtual HRESULT Reserved7() = 0;                   // 7
    virtual HRESULT Reserved8() = 0;                   // 8
    virtual HRESULT Reserved9() = 0;                   // 9
    virtual HRESULT Reserved10() = 0;                  // 10
    // A word the effect keeps and persists; it changes nothing it makes.
    virtual HRESULT put_Option11(LONG option) = 0;   // 11
    virtual HRESULT get_Option11(LONG* option) = 0;  // 12
};
ZOLT_DECLARE_IID(IZKRPaddingEffect, "DA6138EC-8585-4DCD-BE24-ADB9B612ECCF");

// The engine's padding effect class.
ZOLT_DEFINE_GUID(CLSID_ZKRPaddingEffect, "51A2846F-1133-4AB7-AAAA-084A842FED99");
