/*
 * Replaces each path by a rectangle made from its bounds and the padding, and passes multipoints
 * through as clones. Apply collects the results and leaves clipping and the enumerator to
 * FinishApply. The padding also drives the inflate pair, and its setter, Scale and Load all refuse
 * a value that is not finite, so Apply can do its arithmetic without checking.
 */
#include "engine/effects/PaddingEffect.h"

#include <cmath>

#include "engine/effects/EffectGeometry.h"
#include "engine/geometry/Engine.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 1;

}  // namespace

ComPtr<PaddingEffect> PaddingEffect::Create() {
    return MakeComObject<PaddingEffect>();
}

HRESULT PaddingEffect::Query3(LONG query, ULONG* value) {
    if (!value)
        return E_POINTER;
    if (query != 1)
        return E_INVALIDARG;
    *value = 1;
    return S_OK;
}

// Position and tolerance go unused: the box comes straight from the bounds, with no curve to
// flatten.
HRESULT PaddingEffect::Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip,
                             ICancelTracker* tracker, double /*position*/, double /*tolerance*/,
                             IZKRGeometryEnumerator** result) {
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!geometry)
        return E_POINTER;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        // The tracker is asked once, before any work; the loop over the paths does not poll again.
        HRESULT hr = EffectGeometry::Poll(tracker);
        if (FAILED(hr))
            return hr;
        std::vector<ComPtr<IZKRGeometry>> output;
        if (QueryAs<IZKRMultiPoint>(geometry)) {
            ComPtr<IZKRGeometry> copy;
            hr = geometry->Clone(copy.Put());
            if (FAILED(hr))
                return hr;
            output.push_back(copy);
            return EffectGeometry::FinishApply(std::move(output), clip, result);
        }
        // New paths are created with the engine of the input geometry.
        ComPtr<IZKREngine> engine;
        geometry->get_Engine(engine.Put());
        hr = EffectGeometry::ForEachPath(geometry, [&](IZKRPath* path) -> HRESULT {
            Trelmar::DRect bounds;
            HRESULT read = path->QueryBounds(&bounds);
            if (FAILED(read))
                return read;
            // A path without extent has no box to grow. Answering S_OK skips just this one, since
            // a failure would stop ForEachPath and lose the rest of a multipath.
            if (bounds.IsEmpty())
                return S_OK;
            // Bounds (0, 0)-(10, 4) with padding 2 give (-2, -2)-(12, 6). With padding -3 they
            // give (3, 3)-(7, 1), whose y range is reversed.
            const Trelmar::DRect box(bounds.xmin - m_padding, bounds.ymin - m_padding,
                                     bounds.xmax + m_padding, bounds.ymax + m_padding);
            // Only a reversed range is left out; a box shrunk to exactly zero width or height
            // passes this test.
            if (box.xmin > box.xmax || box.ymin > box.ymax)
                return S_OK;
            ComPtr<IZKRPath> made;
            read = zolt::engine::CreatePath(engine.Get(), made.Put());
            if (FAILED(read))
                return read;
            read = made->Query74(&box);
            if (FAILED(read))
                return read;
            output.push_back(ComPtr<IZKRGeometry>(made.Get()));
            return S_OK;
        });
        if (FAILED(hr))
            return hr;
        // The clip is tested against the grown boxes, so a path outside it still counts when its
        // padding reaches in. If every path was skipped, this answers E_INVALIDARG.
        return EffectGeometry::FinishApply(std::move(output), clip, result);
    });
}

// A negative padding reports 0, because multipoints pass through unshrunk and a negative value
// would understate their extent.
HRESULT PaddingEffect::QueryInflateCoefs(double* factor, double* value) {
    if (!factor || !value)
        return E_POINTER;
    *factor = 1.0;
    *value = m_padding > 0.0 ? m_padding : 0.0;
    return S_OK;
}

// The product is checked before it is stored, so an overflow such as 1e300 x 1e10, or a factor
// that is not a number, leaves the old padding in place.
HRESULT PaddingEffect::Scale(double factor) {
    const double scaled = m_padding * factor;
    if (!std::isfinite(scaled))
        return E_INVALIDARG;
    m_padding = scaled;
    SetDirty();
    return S_OK;
}

HRESULT PaddingEffect::put_Padding(double padding) {
    if (!std::isfinite(padding))
        return E_INVALIDARG;
    m_padding = padding;
    SetDirty();
    return S_OK;
}

HRESULT PaddingEffect::get_Padding(double* padding) {
    if (!padding)
        return E_POINTER;
    *padding = m_padding;
    return S_OK;
}

// Any value is accepted, and setting it marks the effect dirty because Save writes it.
HRESULT PaddingEffect::put_Option11(LONG option) {
    m_option11 = option;
    SetDirty();
    return S_OK;
}

HRESULT PaddingEffect::get_Option11(LONG* option) {
    if (!option)
        return E_POINTER;
    *option = m_option11;
    return S_OK;
}

HRESULT PaddingEffect::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ZKRPaddingEffect;
    return S_OK;
}

// Both values are read into locals and stored together at the end, so a short or refused stream
// changes neither field.
HRESULT PaddingEffect::Load(IStream* stream) {
    int16_t version = 0;
    HRESULT hr = ReadBlockVersion(stream, c_Version, &version);
    if (FAILED(hr))
        return hr;
    double padding = 0.0;
    hr = Qon::QonStreamReadExact(stream, &padding);
    if (FAILED(hr))
        return hr;
    // Holds streams to the same rule as put_Padding.
    if (!std::isfinite(padding))
        return E_FAIL;
    LONG option = 0;
    hr = Qon::QonStreamReadExact(stream, &option);
    if (FAILED(hr))
        return hr;
    m_padding = padding;
    m_option11 = option;
    SetDirty(false);
    return S_OK;
}

// Writes version, padding and option in the order Load reads them; the first failure skips the
// rest and goes to SaveCompleted.
HRESULT PaddingEffect::Save(IStream* stream, BOOL clearDirty) {
    HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_padding);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_option11);
    return SaveCompleted(hr, clearDirty);
}

}  // namespace ZKR
