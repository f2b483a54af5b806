// The engine's colour spaces: one object per standard type, shared through
// colour management, and one spot colour space per spot colour.
#pragma once

#include "com/ComObject.h"
#include "engine/color/ColorInterfaces.h"

namespace ZKR {

class ColorSpace : public ComObject<ColorSpace, IZKRColorSpace> {
public:
    explicit ColorSpace(zoltZKRColorSpaceType type) : m_type(type) {}

    HRESULT get_Type(zoltZKRColorSpaceType* type) override;

private:
    const zoltZKRColorSpaceType m_type;
};

class SpotColorSpace : public ComObject<SpotColorSpace, IZKRSpotColorSpace> {
public:
    explicit SpotColorSpace(IZKRColor* alternate) : m_alternate(alternate) {}

    HRESULT get_Type(zoltZKRColorSpaceType* type) override;
    HRESULT GetAlternateColor(IZKRColorSpace** alternateSpace, IZKRColor** alternate) override;

private:
    const ComPtr<IZKRColor> m_alternate;
};

}  // namespace ZKR
