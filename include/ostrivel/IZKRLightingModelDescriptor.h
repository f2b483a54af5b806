// A simple lighting model: the light's direction in the plane and its
// elevation, and the Phong terms that shade a surface under it.
#pragma once

#include "com/Unknown.h"

struct IZKRLightingModelDescriptor : IUnknown {
    virtual HRESULT get_Rotation(double* pRadians) = 0;     // 3
    virtual HRESULT put_Rotation(double radians) = 0;       // 4
    virtual HRESULT get_Inclination(double* pRadians) = 0;  // 5
    virtual HRESULT put_Inclination(double radians) = 0;    // 6
    virtual HRESULT get_AmbientLight(double* pValue) = 0;   // 7
    // Below 0: E_INVALIDARG (as the diffuse and specular terms).
    virtual HRESULT put_AmbientLight(double value) = 0;     // 8
    virtual HRESULT get_DiffuseLight(double* pValue) = 0;   // 9
    virtual HRESULT put_DiffuseLight(double value) = 0;     // 10
    virtual HRESULT get_SpecularLight(double* pValue) = 0;  // 11
    virtual HRESULT put_SpecularLight(double value) = 0;    // 12
    virtual HRESULT get_Shininess(double* pValue) = 0;      // 13
    // Below 1.0: E_INVALIDARG.
    virtual HRESULT put_Shininess(double value) = 0;  // 14
};
ZOLT_DECLARE_IID(IZKRLightingModelDescriptor, "8C274D2A-EF42-4F9E-A9A9-C93A3B812799");
