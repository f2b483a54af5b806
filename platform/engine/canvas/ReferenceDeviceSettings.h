// Device settings of the reference canvas: plain values that tests set.
// Its getters are not recorded; the canvas records get_DeviceSettings.
#pragma once

#include "com/ComObject.h"
#include "engine/canvas/IZKRDeviceSettings.h"

namespace ZKR {

struct DeviceSettingsValues {
    // Also read by the canvas's CreateImage, not only by QueryResolution.
    double resolution = 96.0;
    LONG deviceKind = 0;
    LONG colorConversionRule = 0;
    LONG setting6 = 0;
    LONG setting7 = 0;
    // In the order of QueryColorTransform's four outputs, so by default value1 to value3 get 0 and
    // value4 gets 1.
    LONG colorTransform[4] = {0, 0, 0, 1};
    LONG setting9 = 0;
    LONG setting10 = 0;
    // Held through a ComPtr, so an object a test puts here stays alive until it is replaced or the
    // settings go away.
    ComPtr<IUnknown> setting11;
    LONG setting12 = 0;
    LONG setting13 = 0;
    LONG setting14 = 0;
    LONG setting19 = 0;
    LONG setting20 = 0;
};

class ReferenceDeviceSettings : public ComObject<ReferenceDeviceSettings, IZKRDeviceSettings> {
public:
    // Returns a reference to the live values, not a copy, so a write shows in the next getter
    // call. The reference is valid only while this object lives.
    DeviceSettingsValues& Values() { return m_values; }

    HRESULT QueryResolution(double* resolution) override {
        return Get(resolution, m_values.resolution);
    }
    HRESULT get_DeviceKind(LONG* kind) override { return Get(kind, m_values.deviceKind); }
    HRESULT get_ColorConversionRule(LONG* rule) override {
        return Get(rule, m_values.colorConversionRule);
    }
    HRESULT get_Setting6(LONG* value) override { return Get(value, m_values.setting6); }
    HRESULT get_Setting7(LONG* value) override { return Get(value, m_values.setting7); }
    HRESULT QueryColorTransform(LONG* value1, LONG* value2, LONG* value3, LONG* value4) override;
    HRESULT get_Setting9(LONG* value) override { return Get(value, m_values.setting9); }
    HRESULT get_Setting10(LONG* value) override { return Get(value, m_values.setting10); }
    HRESULT get_Setting11(IUnknown** value) override;
    HRESULT get_Setting12(LONG* value) override { return Get(value, m_values.setting12); }
    HRESULT get_Setting13(LONG* value) override { return Get(value, m_values.setting13); }
    HRESULT get_Setting14(LONG* value) override { return Get(value, m_values.setting14); }
    // No field backs the reserved methods, so they answer E_NOTIMPL and not a zero that a caller
    // could take for a setting.
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT get_Setting19(LONG* value) override { return Get(value, m_values.setting19); }
    HRESULT get_Setting20(LONG* value) override { return Get(value, m_values.setting20); }

private:
    // T is deduced from both arguments, so the output and the field must have the same type, such
    // as LONG with LONG. A null output is refused here, unlike in QueryColorTransform.
    template <class T>
    static HRESULT Get(T* out, const T& value) {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }

    DeviceSettingsValues m_values;
};

}  // namespace ZKR
