/*
 * Holds the light's settings behind getters and setters and tells the derived class about stores.
 * The setters check their range where there is one and then go through Store, which sends the two
 * notifications around the assignment. CopyTo goes past Store, so the destination hears nothing.
 */
#include "painting/ops/ZKRLightingModelDescriptor.h"

#include "qoncore/Assert.h"

namespace ZKR {

// Setting a rotation of 1.0 twice calls NotifyChanged both times, but NotifyValueChanged only if
// the first call altered the field.
HRESULT ZKRLightingModelDescriptor::Store(double& field, double value) {
    NotifyChanged();
    // Compared before the assignment, since afterwards the two are equal.
    const bool changed = field != value;
    field = value;
    if (changed)
        NotifyValueChanged();
    return S_OK;
}

HRESULT ZKRLightingModelDescriptor::get_Rotation(double* pRadians) {
    ZOLT_CHECK_POINTER(pRadians);
    *pRadians = m_rotation;
    return S_OK;
}

HRESULT ZKRLightingModelDescriptor::put_Rotation(double radians) {
    // Angles have no range check and are kept as given, not reduced to one turn.
    return Store(m_rotation, radians);
}

HRESULT ZKRLightingModelDescriptor::get_Inclination(double* pRadians) {
    ZOLT_CHECK_POINTER(pRadians);
    *pRadians = m_inclination;
    return S_OK;
}

HRESULT ZKRLightingModelDescriptor::put_Inclination(double radians) {
    return Store(m_inclination, radians);
}

HRESULT ZKRLightingModelDescriptor::get_AmbientLight(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_ambientLight;
    return S_OK;
}

HRESULT ZKRLightingModelDescriptor::put_AmbientLight(double value) {
    // Zero is accepted and there is no upper limit; a refused value sends no notification.
    if (value < 0.0)
        return E_INVALIDARG;
    return Store(m_ambientLight, value);
}

HRESULT ZKRLightingModelDescriptor::get_DiffuseLight(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_diffuseLight;
    return S_OK;
}

HRESULT ZKRLightingModelDescriptor::put_DiffuseLight(double value) {
    if (value < 0.0)
        return E_INVALIDARG;
    return Store(m_diffuseLight, value);
}

HRESULT ZKRLightingModelDescriptor::get_SpecularLight(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_specularLight;
    return S_OK;
}

HRESULT ZKRLightingModelDescriptor::put_SpecularLight(double value) {
    if (value < 0.0)
        return E_INVALIDARG;
    return Store(m_specularLight, value);
}

HRESULT ZKRLightingModelDescriptor::get_Shininess(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_shininess;
    return S_OK;
}

HRESULT ZKRLightingModelDescriptor::put_Shininess(double value) {
    // The lower limit is 1, not 0 as for the light strengths: 1.0 passes, 0.5 is refused.
    if (value < 1.0)
        return E_INVALIDARG;
    return Store(m_shininess, value);
}

void ZKRLightingModelDescriptor::CopyTo(ZKRLightingModelDescriptor& destination) const {
    destination.m_rotation = m_rotation;
    destination.m_inclination = m_inclination;
    destination.m_specularLight = m_specularLight;
    destination.m_diffuseLight = m_diffuseLight;
    destination.m_ambientLight = m_ambientLight;
    destination.m_shininess = m_shininess;
}

}  // namespace ZKR
