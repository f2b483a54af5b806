// The reference geometric effect: a real effect for tests and the example
// host. It moves paths and multipaths by an offset and turns every point of
// a multipoint into a closed square around the moved point (or, with a half
// size of 0, moves the points). Tests read back every Apply it was given and
// can script its answers. Creatable (CLSID_ReferenceGeometricEffect),
// persistent and clonable, so symbols save, load and duplicate it.
//
// Stream block: i16 version 1; f64 offset x, offset y, square half size,
// inflate factor, inflate value.
#pragma once

#include <optional>
#include <vector>

#include "engine/persist/PersistentComObject.h"
#include "ostrivel/IZKRGeometricEffect.h"

ZOLT_DEFINE_GUID(CLSID_ReferenceGeometricEffect, "1C1A5200-BF75-4910-BFC6-F8AA129357BD");

namespace ZKR {

// One Apply as the effect received it.
struct EffectApplyCall {
    IZKRGeometry* geometry;  // identity only, not a reference
    LONG geometryType;
    Trelmar::DRect bounds;               // of the geometry as given
    std::optional<Trelmar::DRect> clip;  // none when null was passed
    ICancelTracker* tracker;             // identity only
    double position;
    double tolerance;
};

class ReferenceGeometricEffect final
    : public PersistentComObject<ReferenceGeometricEffect, IZKRGeometricEffect> {
public:
    // Null when memory runs out.
    static ComPtr<ReferenceGeometricEffect> Create();

    // --- what the effect does ---
    void SetOffset(double dx, double dy);
    // Points become squares of side 2 x halfSize; 0 moves them instead.
    void SetSquareHalfSize(double halfSize);
    // The pair QueryInflateCoefs reports ((1.0, 0.0) at construction).
    void SetInflateCoefs(double factor, double value);

    // --- scripted answers ---
    // Apply answers `code` at once with no result (S_OK or S_FALSE: a
    // success without output).
    void ScriptApply(HRESULT code) { m_applyScript = code; }
    void ScriptQueryInflateCoefs(HRESULT code) { m_inflateScript = code; }
    void ScriptQuery3(ULONG value) { m_query3Script = value; }
    void ClearScripts();

    // --- what tests read ---
    const std::vector<EffectApplyCall>& ApplyCalls() const { return m_applyCalls; }
    const std::vector<double>& ScaleCalls() const { return m_scaleCalls; }
    double OffsetX() const { return m_dx; }
    double OffsetY() const { return m_dy; }
    double SquareHalfSize() const { return m_halfSize; }

    // IZKRGeometricEffect
    HRESULT Query3(LONG query, ULONG* value) override;
    HRESULT Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip, ICancelTracker* tracker,
                  double position, double tolerance, IZKRGeometryEnumerator** result) override;
    HRESULT QueryInflateCoefs(double* factor, double* value) override;
    HRESULT Scale(double factor) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    HRESULT MakeOutput(IZKRGeometry* geometry, std::vector<ComPtr<IZKRGeometry>>* output);

    double m_dx = 0.0;
    double m_dy = 0.0;
    double m_halfSize = 0.0;
    double m_factor = 1.0;
    double m_value = 0.0;

    std::optional<HRESULT> m_applyScript;
    std::optional<HRESULT> m_inflateScript;
    std::optional<ULONG> m_query3Script;
    std::vector<EffectApplyCall> m_applyCalls;
    std::vector<double> m_scaleCalls;
};

}  // namespace ZKR
