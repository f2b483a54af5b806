// The engine's geometric effect chain: an ordered list of geometric effects
// applied one after the other. The object also answers IZKRGeometricEffect,
// as which it runs the whole chain.
//
// The same interface goes by a second name, IZKRGeometricEffectList, whose
// Add is AddEffect and get_Element is get_Effect. Indices are 0-based; an
// index outside the list gives ZKR_E_OUTOFRANGE, a null effect E_POINTER.
// Slots marked Reserved hold operations this engine does not provide; they
// answer E_NOTIMPL.
#pragma once

#include "com/Unknown.h"
#include "ostrivel/IZKRGeometricEffect.h"

struct IZKRGeometricEffectChain : IUnknown {
    // Appends the effect. An effect that is this chain or holds it:
    // E_INVALIDARG (a chain never runs itself).
    virtual HRESULT AddEffect(IZKRGeometricEffect* effect) = 0;  // 3
    // Inserts before `index`; the count appends.
    virtual HRESULT InsertEffect(IZKRGeometricEffect* effect, LONG index) = 0;  // 4
    virtual HRESULT RemoveEffect(LONG index) = 0;                               // 5
    virtual HRESULT get_Count(LONG* count) = 0;                                 // 6
    // The effect with a reference added.
    virtual HRESULT get_Effect(LONG index, IZKRGeometricEffect** effect) = 0;  // 7
    virtual HRESULT Reserved8() = 0;                                           // 8
    virtual HRESULT Reserved9() = 0;                                           // 9
    virtual HRESULT Reserved10() = 0;                                          // 10
    virtual HRESULT Reserved11() = 0;                                          // 11
    virtual HRESULT Reserved12() = 0;                                          // 12
    // Empties the chain.
    virtual HRESULT Call13() = 0;  // 13

    // The list's names for the same slots.
    HRESULT Add(IZKRGeometricEffect* effect) { return AddEffect(effect); }
    HRESULT get_Element(LONG index, IZKRGeometricEffect** effect) {
        return get_Effect(index, effect);
    }
};
ZOLT_DECLARE_IID(IZKRGeometricEffectChain, "2B8F4D17-C6A0-4E53-9D2F-81E7A5C03B94");

using IZKRGeometricEffectList = IZKRGeometricEffectChain;

// The engine's chain class, also known as the geometric-effect list.
ZOLT_DEFINE_GUID(CLSID_ZKRGeometricEffectChain, "93BC1FB0-D70C-4297-B5D7-C9930A5D99DD");
inline constexpr GUID CLSID_ZKRGeometricEffectList = CLSID_ZKRGeometricEffectChain;
