// What a canvas tells about the device it draws on. Getters whose names end
// in a number sit in that slot; their meaning is the device's and callers
// copy them unchanged (an off-screen canvas is made with the same values).
#pragma once

#include "com/Unknown.h"

struct IZKRDeviceSettings : IUnknown {
    // Dots per inch.
    virtual HRESULT QueryResolution(double* resolution) = 0;  // 3
    // The kind of device (17: a device that draws fills with its own
    // rasteriser, so tiny markers are clipped as a whole).
    virtual HRESULT get_DeviceKind(LONG* kind) = 0;  // 4
    // A zoltZKRColorTransformQuality value.
    virtual HRESULT get_ColorConversionRule(LONG* rule) = 0;  // 5
    virtual HRESULT get_Setting6(LONG* value) = 0;            // 6
    virtual HRESULT get_Setting7(LONG* value) = 0;            // 7
    // The colour transform: four values, any pointer may be null. The fourth
    // is a zoltZKRColorConversionRule.
    virtual HRESULT QueryColorTransform(LONG* value1, LONG* value2, LONG* value3,
                                        LONG* value4) = 0;  // 8
    virtual HRESULT get_Setting9(LONG* value) = 0;          // 9
    virtual HRESULT get_Setting10(LONG* value) = 0;         // 10
    // An object of the device (null when it has none), with a reference.
    virtual HRESULT get_Setting11(IUnknown** value) = 0;  // 11
    virtual HRESULT get_Setting12(LONG* value) = 0;       // 12
    virtual HRESULT get_Setting13(LONG* value) = 0;       // 13
    virtual HRESULT get_Setting14(LONG* value) = 0;       // 14
    virtual HRESULT Reserved15() = 0;                     // 15
    virtual HRESULT Reserved16() = 0;                     // 16
    virtual HRESULT Reserved17() = 0;                     // 17
    virtual HRESULT Reserved18() = 0;                     // 18
    virtual HRESULT get_Setting19(LONG* value) = 0;       // 19
    virtual HRESULT get_Setting20(LONG* value) = 0;       // 20
};
ZOLT_DECLARE_IID(IZKRDeviceSettings, "6FDB8F29-A375-4B17-966B-62A57CA96180");
