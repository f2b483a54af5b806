// A geometric effect that also offers the pen-template face, for the stroke
// tests. Its kind (IZKRPenTemplate::get_Kind) is settable. SetupPen puts the
// template's own dash values on the canvas pen and answers a scripted
// result; both Apply operations record what they were given and hand out a
// copy of the geometry moved by the offset (or the geometries a test
// scripted, empty ones included). Every call is logged ("Effect.Apply(...)",
// "PenTemplate.Apply(...)", "PenTemplate.SetupPen").
//
// Creatable (CLSID_TestPenTemplateEffect), persistent and clonable, so ops
// save, load and duplicate it. Stream block: i16 version 1; i32 kind; f64
// offset x, offset y, inflate factor, inflate value.
#pragma once

#include <optional>
#include <vector>

#include "engine/canvas/IZKRPen.h"
#include "engine/persist/PersistentComObject.h"
#include "ostrivel/IZKRGeometricEffect.h"
#include "support/painting/DoubleLog.h"

namespace ZKRTest {

ZOLT_DEFINE_GUID(CLSID_TestPenTemplateEffect, "8B41D2E7-5C60-4F13-A2E9-0D7C3B5A6F11");

// One Apply as the double received it.
struct TemplateApplyCall {
    bool templateApply;     // IZKRPenTemplate::Apply rather than the effect's
    Trelmar::DRect bounds;  // of the geometry as given
    std::optional<Trelmar::DRect> clip;
    bool hadTracker;
    double position;
    double tolerance;
};

// The two interfaces share the signature of Apply: each face gives its slot
// a name of its own.
struct EffectFace : IZKRGeometricEffect {
    HRESULT Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip, ICancelTracker* tracker,
                  double position, double tolerance, IZKRGeometryEnumerator** result) final {
        return ApplyEffect(geometry, clip, tracker, position, tolerance, result);
    }
    virtual HRESULT ApplyEffect(IZKRGeometry* geometry, const Trelmar::DRect* clip,
                                ICancelTracker* tracker, double position, double tolerance,
                                IZKRGeometryEnumerator** result) = 0;
};

struct TemplateFace : IZKRPenTemplate {
    HRESULT Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip, ICancelTracker* tracker,
                  double dashOffset, double tolerance, IZKRGeometryEnumerator** result) final {
        return ApplyTemplate(geometry, clip, tracker, dashOffset, tolerance, result);
    }
    virtual HRESULT ApplyTemplate(IZKRGeometry* geometry, const Trelmar::DRect* clip,
                                  ICancelTracker* tracker, double dashOffset, double tolerance,
                                  IZKRGeometryEnumerator** result) = 0;
};

}  // namespace ZKRTest

// The faces answer their interface's identifier.
template <>
struct InterfaceId<ZKRTest::EffectFace> : InterfaceId<IZKRGeometricEffect> {};
template <>
struct InterfaceId<ZKRTest::TemplateFace> : InterfaceId<IZKRPenTemplate> {};

namespace ZKRTest {

class TestPenTemplateEffect final
    : public ZKR::PersistentComObject<TestPenTemplateEffect, EffectFace, TemplateFace>,
      public DoubleLog {
public:
    static ComPtr<TestPenTemplateEffect> Create(LONG kind = 0);

    void SetKind(LONG kind) { m_kind = kind; }
    void SetOffset(double dx, double dy) {
        m_dx = dx;
        m_dy = dy;
    }
    void SetInflateCoefs(double factor, double value) {
        m_factor = factor;
        m_value = value;
    }
    // The dash values SetupPen puts on the pen.
    void SetTemplateDashes(std::vector<double> dashes) { m_dashes = std::move(dashes); }
    void ScriptSetupPen(HRESULT code) { m_setupResult = code; }
    // Apply answers `code` with no enumerator.
    void ScriptApply(HRESULT code) { m_applyResult = code; }
    // Apply hands out exactly these geometries (copies are not made).
    void ScriptOutputs(std::vector<ComPtr<IZKRGeometry>> outputs) {
        m_outputs = std::move(outputs);
    }

    const std::vector<TemplateApplyCall>& ApplyCalls() const { return m_applyCalls; }
    const std::vector<double>& ScaleCalls() const { return m_scaleCalls; }
    LONG Kind() const { return m_kind; }

    // IZKRGeometricEffect
    HRESULT Query3(LONG query, ULONG* value) override;
    HRESULT ApplyEffect(IZKRGeometry* geometry, const Trelmar::DRect* clip, ICancelTracker* tracker,
                        double position, double tolerance,
                        IZKRGeometryEnumerator** result) override;
    HRESULT QueryInflateCoefs(double* factor, double* value) override;
    HRESULT Scale(double factor) override;

    // IZKRPenTemplate
    HRESULT get_Kind(LONG* kind) override;
    HRESULT SetupPen(IZKRCanvas* canvas) override;
    HRESULT ApplyTemplate(IZKRGeometry* geometry, const Trelmar::DRect* clip,
                          ICancelTracker* tracker, double dashOffset, double tolerance,
                          IZKRGeometryEnumerator** result) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    HRESULT Run(bool templateApply, IZKRGeometry* geometry, const Trelmar::DRect* clip,
                ICancelTracker* tracker, double position, double tolerance,
                IZKRGeometryEnumerator** result);

    LONG m_kind = 0;
    double m_dx = 0.0;
    double m_dy = 0.0;
    double m_factor = 1.0;
    double m_value = 0.0;
    std::vector<double> m_dashes{4.0, 2.0};
    HRESULT m_setupResult = S_OK;
    std::optional<HRESULT> m_applyResult;
    std::optional<std::vector<ComPtr<IZKRGeometry>>> m_outputs;
    std::vector<TemplateApplyCall> m_applyCalls;
    std::vector<double> m_scaleCalls;
};

}  // namespace ZKRTest
