// The engine's padding effect (CLSID_ZKRPaddingEffect): each path of a path
// or multipath becomes one closed rectangle, the path's exact bounds grown
// by the padding on every side (a negative padding shrinks it, and a path
// whose box shrinks to less than nothing is left out). Multipoints are
// handed on as copies. Persistent and clonable.
//
// Stream block: i16 version 1; f64 padding (not finite: refused, E_FAIL);
// i32 option 11.
#pragma once

#include "engine/effects/IZKRPaddingEffect.h"
#include "engine/persist/PersistentComObject.h"
#include "ostrivel/IZKRGeometricEffect.h"

namespace ZKR {

class PaddingEffect final
    : public PersistentComObject<PaddingEffect, IZKRGeometricEffect, IZKRPaddingEffect> {
public:
    // Null when memory runs out.
    static ComPtr<PaddingEffect> Create();

    // IZKRGeometricEffect
    // Query 1: 1 (points are handed on).
    HRESULT Query3(LONG query, ULONG* value) override;
    HRESULT Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip, ICancelTracker* tracker,
                  double position, double tolerance, IZKRGeometryEnumerator** result) override;
    // (1, max(padding, 0)).
    HRESULT QueryInflateCoefs(double* factor, double* value) override;
    HRESULT Scale(double factor) override;

    // IZKRPaddingEffect
    HRESULT put_Padding(double padding) override;
    HRESULT get_Padding(double* padding) override;
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT put_Option11(LONG option) override;
    HRESULT get_Option11(LONG* option) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    double m_padding = 0.0;
    LONG m_option11 = 0;
};

}  // namespace ZKR
