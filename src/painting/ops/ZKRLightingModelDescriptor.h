// The lighting model mix-in: holds the light and answers
// IZKRLightingModelDescriptor. A class that uses it overrides NotifyChanged
// to learn of every accepted store (made before the value is stored), and
// NotifyValueChanged to learn of the stores that changed a value.
#pragma once

#include <numbers>

#include "com/ComObject.h"
#include "ostrivel/IZKRLightingModelDescriptor.h"

namespace ZKR {

class ZKRLightingModelDescriptor : public IZKRLightingModelDescriptor {
public:
    using ZoltInterfaces = TypeList<IZKRLightingModelDescriptor>;

    HRESULT get_Rotation(double* pRadians) override;
    HRESULT put_Rotation(double radians) override;
    HRESULT get_Inclination(double* pRadians) override;
    HRESULT put_Inclination(double radians) override;
    HRESULT get_AmbientLight(double* pValue) override;
    HRESULT put_AmbientLight(double value) override;
    HRESULT get_DiffuseLight(double* pValue) override;
    HRESULT put_DiffuseLight(double value) override;
    HRESULT get_SpecularLight(double* pValue) override;
    HRESULT put_SpecularLight(double value) override;
    HRESULT get_Shininess(double* pValue) override;
    HRESULT put_Shininess(double value) override;

    virtual ~ZKRLightingModelDescriptor() = default;

    // Called before every accepted store, an unchanged value too.
    virtual void NotifyChanged() = 0;
    // Called after a store that changed a value; a class that saves the
    // light marks itself dirty here.
    virtual void NotifyValueChanged() {}

    // Copies the six values; the destination is not notified.
    void CopyTo(ZKRLightingModelDescriptor& destination) const;

protected:
    double m_rotation = 3.0 * std::numbers::pi / 4.0;
    double m_inclination = std::numbers::pi / 6.0;
    double m_specularLight = 1.1;
    double m_diffuseLight = 1.1;
    double m_ambientLight = 0.46;
    double m_shininess = 9.0;

private:
    HRESULT Store(double& field, double value);
};

}  // namespace ZKR
