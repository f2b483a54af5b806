// The reference offset effect (CLSID_ReferenceOffsetEffect): moves outlines
// sideways. For each path of a path or multipath, its closed figures grow by
// the offset as the buffer effect grows them (one output path per resulting
// polygon), and its open figures move to the left of their direction (a
// negative offset: to the right) by the offset, the moved segments joined
// where their lines meet (one output path holding them all). Multipoints are
// handed on as copies. Persistent and clonable.
//
// Stream block: i16 version 1; f64 offset (not finite: refused, E_FAIL).
#pragma once

#include "engine/effects/IZKROffsetEffect.h"
#include "engine/persist/PersistentComObject.h"
#include "ostrivel/IZKRGeometricEffect.h"

ZOLT_DEFINE_GUID(CLSID_ReferenceOffsetEffect, "7F0D3C52-9B4E-4A1D-8E26-C5B1A7093E4F");

namespace ZKR {

class ReferenceOffsetEffect final
    : public PersistentComObject<ReferenceOffsetEffect, IZKRGeometricEffect, IZKROffsetEffect> {
public:
    // Null when memory runs out.
    static ComPtr<ReferenceOffsetEffect> Create();

    // IZKRGeometricEffect
    // Query 1: 1 (a point stays a point).
    HRESULT Query3(LONG query, ULONG* value) override;
    HRESULT Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip, ICancelTracker* tracker,
                  double position, double tolerance, IZKRGeometryEnumerator** result) override;
    // (1, |offset|).
    HRESULT QueryInflateCoefs(double* factor, double* value) override;
    HRESULT Scale(double factor) override;

    // IZKROffsetEffect
    HRESULT get_Offset(double* offset) override;
    HRESULT put_Offset(double offset) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    double m_offset = 0.0;
};

}  // namespace ZKR
