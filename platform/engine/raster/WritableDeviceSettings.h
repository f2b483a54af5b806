// The writable device settings made by class identifier
// (CLSID_ZKRDeviceSettingsEdit): the reference device settings with setters
// and a pixel size, handing themselves out as a canvas description.
#pragma once

#include "engine/canvas/ReferenceDeviceSettings.h"
#include "engine/raster/IZKRDeviceSettingsEdit.h"

namespace ZKR {

// Each interface base brings its own vtable pointer, so the same object has a different address
// per interface. Pointers must therefore be converted with static_cast or an implicit conversion,
// never reinterpreted.
class WritableDeviceSettings : public ReferenceDeviceSettings,
                               public IZKRDeviceSettingsEdit,
                               public IZKRCanvasDescription {
public:
    HRESULT QueryInterface(REFIID iid, void** ppv) override;
    // The interface bases declare AddRef and Release separately. These overrides send them all to
    // the base's one count, so a reference taken through any interface keeps the whole object
    // alive.
    ULONG AddRef() override { return ReferenceDeviceSettings::AddRef(); }
    ULONG Release() override { return ReferenceDeviceSettings::Release(); }

    // IZKRDeviceSettingsEdit
    HRESULT SetSize(LONG width, LONG height) override;
    HRESULT put_Resolution(double resolution) override;
    // The simple setters share Set: they store the value as given, without a range check, and
    // report S_OK.
    HRESULT put_Setting6(LONG value) override { return Set(Values().setting6, value); }
    HRESULT put_Setting7(LONG value) override { return Set(Values().setting7, value); }
    HRESULT put_ColorConversionRule(LONG rule) override {
        return Set(Values().colorConversionRule, rule);
    }
    HRESULT put_Setting19(LONG value) override { return Set(Values().setting19, value); }
    HRESULT put_Setting10(LONG value) override { return Set(Values().setting10, value); }
    HRESULT put_Setting9(LONG value) override { return Set(Values().setting9, value); }
    HRESULT putref_Setting11(IUnknown* value) override;
    HRESULT put_Setting12(LONG value) override { return Set(Values().setting12, value); }
    HRESULT put_Setting13(LONG value) override { return Set(Values().setting13, value); }
    HRESULT put_Setting14(LONG value) override { return Set(Values().setting14, value); }
    HRESULT SetColorTransform(LONG value1, LONG value2, LONG value3, LONG value4) override;
    HRESULT put_Setting20(LONG value) override { return Set(Values().setting20, value); }
    // The reserved methods keep their places in the interface's method order, so the ones after
    // them stay where callers expect them. They change nothing.
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
    HRESULT Query20(IUnknown** description) override;

    // IZKRCanvasDescription
    HRESULT QueryPixelSize(LONG* width, LONG* height) override;
    // The pointer handed out refers to this same object and carries a reference that the caller
    // must release.
    HRESULT get_DeviceSettings(IZKRDeviceSettings** settings) override;

private:
    // Takes the field by reference, so it needs no object and each setter stays one line.
    static HRESULT Set(LONG& field, LONG value) {
        field = value;
        return S_OK;
    }

    // The size lives here and not in Values(). It is 0 x 0 until SetSize, and QueryPixelSize
    // reports that with S_OK as well.
    LONG m_width = 0;
    LONG m_height = 0;
};

}  // namespace ZKR
