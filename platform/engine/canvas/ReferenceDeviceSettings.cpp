/*
 * Answers the two device settings that do not fit the shared Get helper: four outputs in one call,
 * where null ones are skipped, and a COM pointer.
 */
#include "engine/canvas/ReferenceDeviceSettings.h"

namespace ZKR {

HRESULT ReferenceDeviceSettings::QueryColorTransform(LONG* value1, LONG* value2, LONG* value3,
                                                     LONG* value4) {
    LONG* out[4] = {value1, value2, value3, value4};
    for (int i = 0; i < 4; ++i)
        if (out[i])
            *out[i] = m_values.colorTransform[i];
    return S_OK;
}

HRESULT ReferenceDeviceSettings::get_Setting11(IUnknown** value) {
    if (!value)
        return E_POINTER;
    return m_values.setting11.CopyTo(value);
}

}  // namespace ZKR
