/*
 * Stores edited device settings in the values obtained from Values() and keeps a pixel size beside
 * them. One object serves as settings, settings editor and canvas description. QueryInterface
 * answers for the two interfaces added here and passes other identifiers to the base. Query20 and
 * get_DeviceSettings lead from one interface to another on the same object, so an edit needs no
 * copying between them.
 */
#include "engine/raster/WritableDeviceSettings.h"

namespace ZKR {

HRESULT WritableDeviceSettings::QueryInterface(REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (iid == iid_of<IZKRDeviceSettingsEdit>()) {
        *ppv = static_cast<IZKRDeviceSettingsEdit*>(this);
    } else if (iid == iid_of<IZKRCanvasDescription>()) {
        *ppv = static_cast<IZKRCanvasDescription*>(this);
    } else {
        // Returns at once, so the AddRef below counts only the two interfaces handed out here.
        return ReferenceDeviceSettings::QueryInterface(iid, ppv);
    }
    AddRef();
    return S_OK;
}

HRESULT WritableDeviceSettings::SetSize(LONG width, LONG height) {
    m_width = width;
    m_height = height;
    return S_OK;
}

HRESULT WritableDeviceSettings::put_Resolution(double resolution) {
    Values().resolution = resolution;
    return S_OK;
}

HRESULT WritableDeviceSettings::putref_Setting11(IUnknown* value) {
    Values().setting11 = value;
    return S_OK;
}

HRESULT WritableDeviceSettings::SetColorTransform(LONG value1, LONG value2, LONG value3,
                                                  LONG value4) {
    LONG* transform = Values().colorTransform;
    transform[0] = value1;
    transform[1] = value2;
    transform[2] = value3;
    transform[3] = value4;
    return S_OK;
}

HRESULT WritableDeviceSettings::Query20(IUnknown** description) {
    if (!description)
        return E_POINTER;
    // The typed pointer settles which base supplies the IUnknown, since the object has several
    // interface bases.
    IZKRCanvasDescription* self = this;
    *description = self;
    self->AddRef();
    return S_OK;
}

HRESULT WritableDeviceSettings::QueryPixelSize(LONG* width, LONG* height) {
    // Both pointers are checked before either is written, so a failed call leaves no half result.
    if (!width || !height)
        return E_POINTER;
    *width = m_width;
    *height = m_height;
    return S_OK;
}

HRESULT WritableDeviceSettings::get_DeviceSettings(IZKRDeviceSettings** settings) {
    if (!settings)
        return E_POINTER;
    IZKRDeviceSettings* self = this;
    *settings = self;
    self->AddRef();
    return S_OK;
}

}  // namespace ZKR
