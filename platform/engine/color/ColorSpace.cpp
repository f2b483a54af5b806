/*
 * Answers type queries for the standard and spot colour spaces, and lets a spot space hand out its
 * alternate colour together with that colour's own space.
 */
#include "engine/color/ColorSpace.h"

namespace ZKR {

HRESULT ColorSpace::get_Type(zoltZKRColorSpaceType* type) {
    if (!type)
        return E_POINTER;
    *type = m_type;
    return S_OK;
}

HRESULT SpotColorSpace::get_Type(zoltZKRColorSpaceType* type) {
    if (!type)
        return E_POINTER;
    *type = zoltZKRColorSpaceSpot;
    return S_OK;
}

HRESULT SpotColorSpace::GetAlternateColor(IZKRColorSpace** alternateSpace, IZKRColor** alternate) {
    // Either output may be null, so a caller can ask for just one of them.
    if (alternateSpace) {
        *alternateSpace = nullptr;
        if (m_alternate) {
            const HRESULT hr = m_alternate->get_ColorSpace(alternateSpace);
            if (FAILED(hr))
                return hr;
        }
    }
    if (alternate)
        m_alternate.CopyTo(alternate);
    return S_OK;
}

}  // namespace ZKR
