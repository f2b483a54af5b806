// Device settings that are written before an off-screen canvas is made
// from them: the size in pixels and every value of IZKRDeviceSettings. The
// object made by class identifier also answers IZKRDeviceSettings with what
// was set, and hands itself out as the canvas description that
// IZKREngine::CreateCanvas takes.
#pragma once

#include "com/Unknown.h"

struct IZKRDeviceSettings;

ZOLT_DEFINE_GUID(CLSID_ZKRDeviceSettingsEdit, "1B35CFF0-5D54-411D-A8AB-EFC10156B149");

struct IZKRDeviceSettingsEdit : IUnknown {
    virtual HRESULT SetSize(LONG width, LONG height) = 0;    // 3
    virtual HRESULT put_Resolution(double resolution) = 0;   // 4
    virtual HRESULT put_Setting6(LONG value) = 0;            // 5
    virtual HRESULT put_Setting7(LONG value) = 0;            // 6
    virtual HRESULT put_ColorConversionRule(LONG rule) = 0;  // 7
    virtual HRESULT put_Setting19(LONG value) = 0;           // 8
    virtual HRESULT put_Setting10(LONG value) = 0;           // 9
    virtual HRESULT put_Setting9(LONG value) = 0;            // 10
    virtual HRESULT putref_Setting11(IUnknown* value) = 0;   // 11
    virtual HRESULT put_Setting12(LONG value) = 0;           // 12
    virtual HRESULT put_Setting13(LONG value) = 0;           // 13
    virtual HRESULT put_Setting14(LONG value) = 0;           // 14
    virtual HRESULT SetColorTransform(LONG value1, LONG value2, LONG value3,
                                      LONG value4) = 0;  // 15
    virtual HRESULT put_Setting20(LONG value) = 0;       // 16
    virtual HRESULT Reserved17() = 0;                    // 17
    virtual HRESULT Reserved18() = 0;                    // 18
    virtual HRESULT Reserved19() = 0;                    // 19
    // The canvas description (IZKRCanvasDescription) for IZKREngine::CreateCanvas.
    virtual HRESULT Query20(IUnknown** description) = 0;  // 20
};
ZOLT_DECLARE_IID(IZKRDeviceSettingsEdit, "1115EE69-4BEE-44DC-B102-FF691FFE2A11");

// What an off-screen canvas is made from.
struct IZKRCanvasDescription : IUnknown {
    virtual HRESULT QueryPixelSize(LONG* width, LONG* height) = 0;
    virtual HRESULT get_DeviceSettings(IZKRDeviceSettings** settings) = 0;
};
ZOLT_DECLARE_IID(IZKRCanvasDescription, "7CD7E9CB-ECB4-4CB1-AF2E-8E808F0ADA60");
