// The engine's buffer effect (CLSID_ZKRBufferEffect): grows each path of a
// path or multipath by the distance, arcs within the tolerance Apply is
// given. The closed figures of a path form its area (under its fill rule),
// which grows outward with round joins for a positive distance and shrinks
// for a negative one (what vanishes is left out); open figures become bands
// of half-width |distance| with round ends; the points of a multipoint become
// discs of radius |distance| (at distance 0 they are handed on). Each resulting polygon is one
// output path, its holes as further figures. Persistent and clonable.
//
// Stream block: i16 version 1; f64 distance (not finite: refused, E_FAIL).
#pragma once

#include "engine/effects/IZKRBufferEffect.h"
#include "engine/persist/PersistentComObject.h"
#include "ostrivel/IZKRGeometricEffect.h"

namespace ZKR {

class BufferEffect final
    : public PersistentComObject<BufferEffect, IZKRGeometricEffect, IZKRBufferEffect> {
public:
    // Null when memory runs out.
    static ComPtr<BufferEffect> Create();

    // IZKRGeometricEffect
    // Query 1: 2 (a point becomes a disc) unless the distance is 0, then 1.
    HRESULT Query3(LONG query, ULONG* value) override;
    HRESULT Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip, ICancelTracker* tracker,
                  double position, double tolerance, IZKRGeometryEnumerator** result) override;
    // (1, max(distance, 0)).
    HRESULT QueryInflateCoefs(double* factor, double* value) override;
    HRESULT Scale(double factor) override;

    // IZKRBufferEffect
    HRESULT put_Distance(double distance) override;
    HRESULT get_Distance(double* distance) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    double m_distance = 0.0;
};

}  // namespace ZKR
