// A fill-op effect double that behaves like the soft-edge effect (or, with
// its type set to 1, like the emboss): SetupEffect switches the canvas
// brush into the effect's kind with the radius; it reaches one radius
// beyond the fill (the emboss none); it accepts solid and brush-family
// patterns; Scale multiplies the radius. Set-ups are logged
// ("FillEffect.SetupEffect"), and Duplicate and SetupEffect answer
// scripted failures. Persistent and clonable, so ops save, load and copy it.
//
// Stream block: i16 version 1; i32 effect type; f64 radius.
#pragma once

#include "engine/persist/PersistentComObject.h"
#include "ostrivel/IZKRFillOpEffect.h"
#include "support/painting/DoubleLog.h"
#include "support/painting/TestPaintingClasses.h"

namespace ZKRTest {

class TestFillEffect : public ZKR::PersistentComObject<TestFillEffect, IZKRFillOpEffect>,
                       public DoubleLog {
public:
    static ComPtr<TestFillEffect> Create(zoltZKRFillEffectType type = zoltZKRFillEffectSoftedge,
                                         double radius = 2.0);
    TestFillEffect(zoltZKRFillEffectType type, double radius) : m_type(type), m_radius(radius) {}

    void ScriptDuplicate(HRESULT code) { m_duplicateResult = code; }
    void ScriptSetupEffect(HRESULT code) { m_setupResult = code; }
    // Makes QueryInflateCoefs answer this pair instead of the kind's own.
    void SetInflateCoefs(double factor, double value) {
        m_factor = factor;
        m_value = value;
        m_ownPair = true;
    }
    double Radius() const { return m_radius; }
    int ClearCacheCount() const { return m_clearCacheCount; }
    IZKRFillOpEffect* Effect() { return this; }

    // IZKRFillOpEffect
    HRESULT get_EffectType(zoltZKRFillEffectType* pValue) override;
    HRESULT get_Radius(double* pValue) override;
    HRESULT put_Radius(double radius) override;
    HRESULT QueryInflateCoefs(double* factor, double* pValue) override;
    HRESULT IsCompatibleWithPattern(IZKRPattern* piPattern, VARIANT_BOOL* pbYesNo) override;
    HRESULT SetupEffect(IZKRCanvas* piCanvas) override;
    HRESULT Scale(double factor) override;
    HRESULT ClearCache() override;
    HRESULT Duplicate(IZKRFillOpEffect** ppiCopy) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    zoltZKRFillEffectType m_type;
    double m_radius;
    double m_factor = 1.0;
    double m_value = 0.0;
    bool m_ownPair = false;
    HRESULT m_duplicateResult = S_OK;
    HRESULT m_setupResult = S_OK;
    int m_clearCacheCount = 0;
};

}  // namespace ZKRTest
