/*
 * Moves geometry by an offset, or turns points into squares, while recording the calls it
 * receives. Apply logs its arguments first, then gives a scripted answer if one is set, and
 * otherwise polls the tracker, builds the output in MakeOutput and ends in FinishApply. The five
 * numeric settings are persistent. Scripts and recorded calls live only in the object and are not
 * written to the stream.
 */
#include "engine/effects/ReferenceGeometricEffect.h"

#include <cmath>

#include "engine/effects/EffectGeometry.h"
#include "engine/geometry/Engine.h"
#include "host/CancelTracker.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {
// Save writes this number, and Load refuses a block with a higher one.
constexpr int16_t c_Version = 1;

HRESULT ReadDouble(IStream* stream, double* value) {
    return Qon::QonStreamReadExact(stream, value);
}
}  // namespace

ComPtr<ReferenceGeometricEffect> ReferenceGeometricEffect::Create() {
    return MakeComObject<ReferenceGeometricEffect>();
}

void ReferenceGeometricEffect::SetOffset(double dx, double dy) {
    m_dx = dx;
    m_dy = dy;
    SetDirty();
}

void ReferenceGeometricEffect::SetSquareHalfSize(double halfSize) {
    m_halfSize = halfSize;
    SetDirty();
}

void ReferenceGeometricEffect::SetInflateCoefs(double factor, double value) {
    m_factor = factor;
    m_value = value;
    SetDirty();
}

// Returns the effect to its real behaviour. Recorded calls stay, and the dirty flag is untouched
// because scripts are not saved.
void ReferenceGeometricEffect::ClearScripts() {
    m_applyScript.reset();
    m_inflateScript.reset();
    m_query3Script.reset();
}

// A scripted value wins, even 0, since the test is whether one is set. Otherwise the answer is 2
// when points become squares and 1 when they stay points, by the same half-size test MakeOutput
// uses.
HRESULT ReferenceGeometricEffect::Query3(LONG query, ULONG* value) {
    if (!value)
        return E_POINTER;
    if (query != 1)
        return E_INVALIDARG;
    *value = m_query3Script ? *m_query3Script : (m_halfSize > 0.0 ? 2u : 1u);
    return S_OK;
}

HRESULT ReferenceGeometricEffect::Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip,
                                        ICancelTracker* tracker, double position, double tolerance,
                                        IZKRGeometryEnumerator** result) {
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!geometry)
        return E_POINTER;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        // The results of the two queries below are not checked, so recording does not decide the
        // outcome of Apply.
        EffectApplyCall call{geometry, 0, {}, std::nullopt, tracker, position, tolerance};
        geometry->get_GeometryType(&call.geometryType);
        geometry->QueryBounds(&call.bounds);
        // An absent clip stays distinct from an empty one, which lets a test see which member of a
        // chain was given the clip.
        if (clip)
            call.clip = *clip;
        // Recorded before the script and the tracker are consulted, so scripted and canceled calls
        // show up as well.
        m_applyCalls.push_back(call);
        // Tests for presence, not value: S_OK is zero but still a valid script. The result was set
        // to null above, so a scripted success has no enumerator.
        if (m_applyScript)
            return *m_applyScript;

        HRESULT hr = EffectGeometry::Poll(tracker);
        if (FAILED(hr))
            return hr;
        std::vector<ComPtr<IZKRGeometry>> output;
        hr = MakeOutput(geometry, &output);
        if (FAILED(hr))
            return hr;
        return EffectGeometry::FinishApply(std::move(output), clip, result);
    });
}

// Makes one square per point when the half size is positive, and otherwise one moved clone of the
// whole geometry. It appends to `output` and does no clipping.
HRESULT ReferenceGeometricEffect::MakeOutput(IZKRGeometry* geometry,
                                             std::vector<ComPtr<IZKRGeometry>>* output) {
    LONG type = 0;
    HRESULT hr = geometry->get_GeometryType(&type);
    if (FAILED(hr))
        return hr;
    const Trelmar::Transformation2D move = Trelmar::Transformation2D::Translation(m_dx, m_dy);
    // A multipoint with half size 0 falls through to the clone below, which moves its points.
    if (type == zoltZKRGeometryTypeMultiPoint && m_halfSize > 0.0) {
        ComPtr<IZKRMultiPoint> multiPoint = QueryAs<IZKRMultiPoint>(geometry);
        if (!multiPoint)
            return E_NOINTERFACE;
        ComPtr<IZKREngine> engine;
        geometry->get_Engine(engine.Put());
        ComPtr<IZKRPointEnum> points;
        hr = multiPoint->get_Points(points.Put());
        if (FAILED(hr))
            return hr;
        Trelmar::DPoint p;
        VARIANT_BOOL valid = VARIANT_FALSE;
        // The loop ends on any status other than S_OK or when no valid point came back; `hr` keeps
        // that last status for the check after it.
        for (hr = points->First(&p, &valid); hr == S_OK && valid; hr = points->Next(&p, &valid)) {
            const Trelmar::DPoint c = move.Apply(p);
            ComPtr<IZKRPath> square;
            HRESULT made = zolt::engine::CreatePath(engine.Get(), square.Put());
            if (FAILED(made))
                return made;
            // The offset is applied before the square is built. Point (3, 4) with offset (1, 0)
            // and half size 2 has its centre at (4, 4) and gives the box (2, 2)-(6, 6).
            const Trelmar::DRect box(c.x - m_halfSize, c.y - m_halfSize, c.x + m_halfSize,
                                     c.y + m_halfSize);
            made = square->Query74(&box);
            if (FAILED(made))
                return made;
            output->push_back(ComPtr<IZKRGeometry>(square.Get()));
        }
        // A success code that merely ended the enumeration becomes S_OK; a real failure is passed
        // on.
        return FAILED(hr) ? hr : S_OK;
    }
    if (type != zoltZKRGeometryTypePath && type != zoltZKRGeometryTypeMultiPath &&
        type != zoltZKRGeometryTypeMultiPoint)
        return ZKR_E_UNSUPPORTEDGEOMETRY;
    // The move is done on a clone, so the caller's geometry keeps its place.
    ComPtr<IZKRGeometry> moved;
    hr = geometry->Clone(moved.Put());
    if (FAILED(hr))
        return hr;
    // With a zero offset the plain clone is already the answer.
    if (!move.IsIdentity()) {
        hr = moved->Transform(&move);
        if (FAILED(hr))
            return hr;
    }
    output->push_back(moved);
    return S_OK;
}

HRESULT ReferenceGeometricEffect::QueryInflateCoefs(double* factor, double* value) {
    if (!factor || !value)
        return E_POINTER;
    // A script returns its code without writing either output, even when that code is a success.
    if (m_inflateScript)
        return *m_inflateScript;
    *factor = m_factor;
    *value = m_value;
    return S_OK;
}

// Lengths scale but the inflate factor, a ratio, does not. Scaling by 2 takes offset (1, 3), half
// size 2 and inflate pair (1, 5) to (2, 6), 4 and (1, 10). The call is recorded first, so if that
// throws, no setting has changed.
HRESULT ReferenceGeometricEffect::Scale(double factor) {
    return Qon::CallAtBoundary([&]() -> HRESULT {
        m_scaleCalls.push_back(factor);
        m_dx *= factor;
        m_dy *= factor;
        m_halfSize *= factor;
        m_value *= factor;
        SetDirty();
        return S_OK;
    });
}

HRESULT ReferenceGeometricEffect::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ReferenceGeometricEffect;
    return S_OK;
}

HRESULT ReferenceGeometricEffect::Load(IStream* stream) {
    int16_t version = 0;
    HRESULT hr = Qon::QonStreamReadExact(stream, &version);
    if (FAILED(hr))
        return hr;
    if (version > c_Version)
        return ZKR_E_STREAMVERSION;
    // All five are read before any is stored, so a stream that ends early leaves the settings
    // whole.
    double values[5];
    for (double& v : values) {
        hr = ReadDouble(stream, &v);
        if (FAILED(hr))
            return hr;
    }
    m_dx = values[0];
    m_dy = values[1];
    m_halfSize = values[2];
    m_factor = values[3];
    m_value = values[4];
    SetDirty(false);
    return S_OK;
}

HRESULT ReferenceGeometricEffect::Save(IStream* stream, BOOL clearDirty) {
    HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
    // This order is the stream layout and must match the indices Load assigns from.
    for (double v : {m_dx, m_dy, m_halfSize, m_factor, m_value}) {
        if (FAILED(hr))
            break;
        hr = Qon::QonStreamWrite(stream, v);
    }
    return SaveCompleted(hr, clearDirty);
}

}  // namespace ZKR
