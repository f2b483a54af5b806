// The engine's geometric effect chain (CLSID_ZKRGeometricEffectChain, the
// geometric-effect list under its second name): effects applied in order,
// every geometry one of them makes feeding the next. Persistent and
// clonable; the effects are saved as nested objects.
//
// As an IZKRGeometricEffect: an empty chain hands on a copy of the geometry;
// a member that makes nothing of one geometry (E_INVALIDARG) drops it, any
// other failure ends Apply; only the last member is given the clip. Inflate
// pairs fold in order from (1, 0): value = f x value + a, factor = factor x
// f for each member's (f, a). Scale scales every member; Query3 asks the
// last one.
//
// Stream block: i16 version 1; u32 count (checked against the bytes left);
// each effect as a nested object (never null).
#pragma once

#include <vector>

#include "engine/effects/IZKRGeometricEffectChain.h"
#include "engine/persist/PersistentComObject.h"

namespace ZKR {

class GeometricEffectChain final
    : public PersistentComObject<GeometricEffectChain, IZKRGeometricEffect,
                                 IZKRGeometricEffectChain> {
public:
    // Null when memory runs out.
    static ComPtr<GeometricEffectChain> Create();

    // IZKRGeometricEffect
    HRESULT Query3(LONG query, ULONG* value) override;
    HRESULT Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip, ICancelTracker* tracker,
                  double position, double tolerance, IZKRGeometryEnumerator** result) override;
    HRESULT QueryInflateCoefs(double* factor, double* value) override;
    HRESULT Scale(double factor) override;

    // IZKRGeometricEffectChain
    HRESULT AddEffect(IZKRGeometricEffect* effect) override;
    HRESULT InsertEffect(IZKRGeometricEffect* effect, LONG index) override;
    HRESULT RemoveEffect(LONG index) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Effect(LONG index, IZKRGeometricEffect** effect) override;
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Call13() override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    // Whether `effect` is this chain or a chain that holds it.
    bool Holds(IZKRGeometricEffect* effect);

    std::vector<ComPtr<IZKRGeometricEffect>> m_effects;
};

}  // namespace ZKR
