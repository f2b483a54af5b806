/*
 * A geometric effect and pen template in one, which logs and records each accepted apply call and
 * then answers as scripted. ApplyEffect and ApplyTemplate both lead to Run, which by default
 * returns a shifted copy of the input. SetupPen puts the dashes on the canvas's pen. The class
 * factory, registered by the first Create, together with Save and Load lets the effect be rebuilt
 * from a stream.
 */
#include "support/painting/TestPenTemplateEffect.h"

#include "com/Instance.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/geometry/Engine.h"
#include "qoncore/Stream.h"

namespace ZKRTest {

namespace {

class EffectFactory : public ComObject<EffectFactory, IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Objects made here start with Create's default kind; Load replaces it with the saved one.
        ComPtr<TestPenTemplateEffect> effect = TestPenTemplateEffect::Create();
        return effect ? effect->QueryInterface(iid, ppv) : E_OUTOFMEMORY;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

HRESULT EffectClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    if (clsid != CLSID_TestPenTemplateEffect)
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<EffectFactory> factory = MakeComObject<EffectFactory>();
    return factory ? factory->QueryInterface(iid, ppv) : E_OUTOFMEMORY;
}

std::string DescribeClip(const Trelmar::DRect* clip) {
    return clip ? ZKR::CanvasFormat::Rect(clip) : "none";
}

}  // namespace

ComPtr<TestPenTemplateEffect> TestPenTemplateEffect::Create(LONG kind) {
    // Registration happens once per process, on the first Create, so a stream holding this class
    // can be loaded only after some Create has run or the provider was registered that way.
    static const HRESULT registered = zolt::RegisterClassProvider(&EffectClassObject);
    (void)registered;
    ComPtr<TestPenTemplateEffect> effect = MakeComObject<TestPenTemplateEffect>();
    if (effect)
        effect->m_kind = kind;
    return effect;
}

HRESULT TestPenTemplateEffect::Query3(LONG query, ULONG* value) {
    if (!value)
        return E_POINTER;
    // Query 1 is the one question it knows; for others the caller's value is left alone.
    if (query != 1)
        return E_INVALIDARG;
    *value = 1;
    return S_OK;
}

HRESULT TestPenTemplateEffect::ApplyEffect(IZKRGeometry* geometry, const Trelmar::DRect* clip,
                                           ICancelTracker* tracker, double position,
                                           double tolerance, IZKRGeometryEnumerator** result) {
    return Run(false, geometry, clip, tracker, position, tolerance, result);
}

HRESULT TestPenTemplateEffect::ApplyTemplate(IZKRGeometry* geometry, const Trelmar::DRect* clip,
                                             ICancelTracker* tracker, double dashOffset,
                                             double tolerance, IZKRGeometryEnumerator** result) {
    return Run(true, geometry, clip, tracker, dashOffset, tolerance, result);
}

HRESULT TestPenTemplateEffect::Run(bool templateApply, IZKRGeometry* geometry,
                                   const Trelmar::DRect* clip, ICancelTracker* tracker,
                                   double position, double tolerance,
                                   IZKRGeometryEnumerator** result) {
    if (!result || !geometry)
        return E_POINTER;
    *result = nullptr;
    // The empty slots are the bounds and the clip, filled in below. The clip stays nullopt for a
    // null pointer, so a test can tell no clip from an empty rectangle.
    TemplateApplyCall call{templateApply,      {},       std::nullopt,
                           tracker != nullptr, position, tolerance};
    geometry->QueryBounds(&call.bounds);
    if (clip)
        call.clip = *clip;
    // Recorded and logged before any answer is chosen, so calls scripted to fail are counted too.
    // The tracker and tolerance appear only in the record, not in the log line.
    m_applyCalls.push_back(call);
    Log(std::string(templateApply ? "PenTemplate.Apply(" : "Effect.Apply(") +
        ZKR::CanvasFormat::Rect(&call.bounds) + ", " + DescribeClip(clip) + ", " +
        ZKR::CanvasFormat::Number(position) + ")");
    // A scripted code wins over everything else and is returned as it is, even a success code,
    // with the result left null. Next come scripted outputs, and only without either is the input
    // moved.
    if (m_applyResult)
        return *m_applyResult;
    if (m_outputs)
        return zolt::engine::CreateGeometryEnumerator(*m_outputs, result);
    ComPtr<IZKRGeometry> moved;
    // The shift is applied to a clone because the caller's geometry must stay unchanged. With m_dx
    // 5 and m_dy 0, an input spanning x 0 to 10 comes out spanning 5 to 15.
    HRESULT hr = geometry->Clone(moved.Put());
    if (FAILED(hr))
        return hr;
    const Trelmar::Transformation2D move = Trelmar::Transformation2D::Translation(m_dx, m_dy);
    hr = moved->Transform(&move);
    if (FAILED(hr))
        return hr;
    return zolt::engine::CreateGeometryEnumerator({moved}, result);
}

HRESULT TestPenTemplateEffect::QueryInflateCoefs(double* factor, double* value) {
    if (!factor || !value)
        return E_POINTER;
    *factor = m_factor;
    *value = m_value;
    return S_OK;
}

HRESULT TestPenTemplateEffect::Scale(double factor) {
    m_scaleCalls.push_back(factor);
    // The shift and the inflate value grow with the scale while m_factor stays: scaling by 2 turns
    // a value of 3 into 6 and leaves a factor of 1 at 1.
    m_dx *= factor;
    m_dy *= factor;
    m_value *= factor;
    return S_OK;
}

HRESULT TestPenTemplateEffect::get_Kind(LONG* kind) {
    if (!kind)
        return E_POINTER;
    *kind = m_kind;
    return S_OK;
}

HRESULT TestPenTemplateEffect::SetupPen(IZKRCanvas* canvas) {
    if (!canvas)
        return E_POINTER;
    Log("PenTemplate.SetupPen");
    // A scripted failure returns before the canvas is touched; a success code in m_setupResult
    // just lets the work go on.
    if (FAILED(m_setupResult))
        return m_setupResult;
    ComPtr<IZKRPen> pen;
    const HRESULT hr = canvas->get_Pen(pen.Put());
    if (FAILED(hr))
        return hr;
    return pen->SetDashPattern(m_dashes.data(), LONG(m_dashes.size()));
}

HRESULT TestPenTemplateEffect::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_TestPenTemplateEffect;
    return S_OK;
}

HRESULT TestPenTemplateEffect::Save(IStream* stream, BOOL clearDirty) {
    HRESULT hr = Qon::QonStreamWrite(stream, int16_t{1});
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, int32_t(m_kind));
    // Load reads these back by position, so the order here must match its values[0] to values[3].
    // After a failed write the rest are skipped and hr keeps the first error. Dashes, scripted
    // outputs and scripted results are not saved.
    for (const double value : {m_dx, m_dy, m_factor, m_value}) {
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, value);
    }
    return SaveCompleted(hr, clearDirty);
}

HRESULT TestPenTemplateEffect::Load(IStream* stream) {
    int16_t version = 0;
    int32_t kind = 0;
    // Everything is read into locals first, so a short stream or a version other than 1 leaves the
    // object as it was.
    double values[4] = {};
    HRESULT hr = Qon::QonStreamReadExact(stream, &version);
    if (SUCCEEDED(hr) && version != 1)
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &kind);
    for (double& value : values) {
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &value);
    }
    if (FAILED(hr))
        return hr;
    m_kind = kind;
    m_dx = values[0];
    m_dy = values[1];
    m_factor = values[2];
    m_value = values[3];
    // The state now equals what the stream holds, so nothing is left to save.
    SetDirty(false);
    return S_OK;
}

}  // namespace ZKRTest
