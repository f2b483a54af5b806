// The engine's buffer effect: a geometric effect that grows every figure it
// is given by a distance (negative distances shrink areas).
#pragma once

#include "com/Unknown.h"

struct IZKRBufferEffect : IUnknown {
    // A distance that is not finite: E_INVALIDARG, the old one stays.
    virtual HRESULT put_Distance(double distance) = 0;   // 3
    virtual HRESULT get_Distance(double* distance) = 0;  // 4
};
ZOLT_DECLARE_IID(IZKRBufferEffect, "6E3B5A0C-2F4D-4C8B-9A61-3D7E0B9C41F2");

// The engine's buffer effect class.
ZOLT_DEFINE_GUID(CLSID_ZKRBufferEffect, "D931C689-CA68-4743-B6E0-D1E82C160153");
