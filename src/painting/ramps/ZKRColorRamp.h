// The base of the three colour ramps: the colour space every generated
// colour is delivered in, the ramp's type and the colour counts it accepts.
// It implements IZKRColorRamp (as the base part of the ramp's own interface)
// once for all ramps; each ramp implements CreateColorsEx.
#pragma once

#include "base/Implements.h"
#include "engine/color/ColorManagement.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ColorRamps.h"
#include "painting/ramps/RampColorOps.h"
#include "qoncore/Assert.h"

namespace ZKR {

// Derived is the concrete ramp and OwnItf its public interface, so the overrides here serve each
// ramp that names itself as Derived. CreateColors leads back into the derived CreateColorsEx, and
// the count range stays 0 to 0 until the derived class sets it.
template <class Derived, class OwnItf>
class ZKRColorRamp : public zolt::Implements<Derived, ZKRClone, ZKRFTMarshaller, OwnItf,
                                             Ostrivel::ICPPZKRColorRamp> {
    using Base =
        zolt::Implements<Derived, ZKRClone, ZKRFTMarshaller, OwnItf, Ostrivel::ICPPZKRColorRamp>;

public:
    // IZKRColorRamp
    HRESULT get_Type(zoltZKRColorRampType* pType) override {
        ZOLT_CHECK_POINTER(pType);
        *pType = m_type;
        return S_OK;
    }
    // The answer is given twice: in pbEmpty, which may be null, and in the result, S_OK for empty
    // and S_FALSE for not empty. Both pass SUCCEEDED, so a caller without pbEmpty has to compare
    // with S_OK.
    HRESULT get_IsEmpty(VARIANT_BOOL* pbEmpty) override {
        const bool empty = m_nColorsMax == 0;
        if (pbEmpty)
            *pbEmpty = empty ? VARIANT_TRUE : VARIANT_FALSE;
        return empty ? S_OK : S_FALSE;
    }
    HRESULT ColorCountRange(int* pnColorsMin, int* pnColorsMax) override {
        ZOLT_CHECK_POINTER(pnColorsMin);
        ZOLT_CHECK_POINTER(pnColorsMax);
        *pnColorsMin = m_nColorsMin;
        *pnColorsMax = m_nColorsMax;
        return S_OK;
    }
    HRESULT putref_ColorSpace(IZKRColorSpace* pColorSpace) override {
        ZOLT_CHECK_POINTER(pColorSpace);
        // The comparison is by pointer: setting the space already held does not mark the ramp
        // changed, while an equal space in another object does.
        if (pColorSpace != m_ipColorSpace.Get()) {
            m_ipColorSpace = pColorSpace;
            this->SetDirty();
        }
        return S_OK;
    }
    HRESULT get_ColorSpace(IZKRColorSpace** ppColorSpace) override {
        ZOLT_CHECK_POINTER(ppColorSpace);
        return m_ipColorSpace.CopyTo(ppColorSpace);
    }
    HRESULT CreateColors(int nColors, IZKRColorArray** ppColors) override {
        ZOLT_CHECK_POINTER(ppColors);
        const Ramps::ConversionSettings& s = Ramps::c_DefaultConversion;
        // The out pointer is written whatever the result, so a ramp that returns a failure with a
        // null array also gives the caller null.
        auto [hr, colors] =
            this->CreateColorsEx(nColors, s.intent, s.conversionFlag, s.rule, s.quality);
        *ppColors = colors.Detach();
        return hr;
    }

    // IPersist
    HRESULT GetClassID(CLSID* pClassID) override {
        ZOLT_CHECK_POINTER(pClassID);
        return this->GetCLSID(pClassID);
    }

protected:
    // A new ramp starts in the RGB space of colour management. Construction goes on when that
    // cannot be had, so m_ipColorSpace may be null afterwards.
    ZKRColorRamp(IUnknown* outer, zoltZKRColorRampType type) : Base(outer), m_type(type) {
        ComPtr<IZKRColorManagement> management;
        if (SUCCEEDED(GetZKRColorManagement(management.Put())) && management) {
            const HRESULT hr =
                management->GetColorSpace(zoltZKRColorSpaceRGB, m_ipColorSpace.Put());
            if (FAILED(hr))
                ZOLT_REPORT("(((HRESULT)(hr)) >= 0)");
        }
    }

    // The settings of one CreateColorsEx call.
    static Ramps::ConversionSettings Settings(zoltZKRColorRenderingIntent intent,
                                              bool conversionFlag, zoltZKRColorConversionRule rule,
                                              zoltZKRColorTransformQuality quality) {
        return {intent, conversionFlag, rule, quality};
    }

    ComPtr<IZKRColorSpace> m_ipColorSpace;
    const zoltZKRColorRampType m_type;
    // The range of counts CreateColorsEx accepts. get_IsEmpty looks only at the maximum, so a
    // derived class must set it above 0 once it has colours to give.
    int m_nColorsMin = 0;
    int m_nColorsMax = 0;
};

}  // namespace ZKR
