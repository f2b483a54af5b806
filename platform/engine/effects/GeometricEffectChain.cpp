/*
 * Runs a geometry through a list of effects, each stage taking every geometry the stage before it
 * made, and keeps that list editable and persistent. Apply, the inflate fold, Scale and Save walk
 * the shared list front to back, so its order is part of the result. Insertion refuses an effect
 * that is or contains this chain, which would otherwise make Apply call itself without end.
 * Changes to the list mark the chain dirty; a completed Load replaces the list and clears the
 * mark.
 */
#include "engine/effects/GeometricEffectChain.h"

#include "engine/effects/EffectGeometry.h"
#include "engine/geometry/GeometryStream.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// Save writes this ahead of everything else, and Load passes it to ReadBlockVersion before it
// reads the count.
constexpr int16_t c_Version = 1;
// A nested object takes at least its 16-byte class identifier.
constexpr uint64_t c_MinObjectBytes = sizeof(GUID);

// One COM object may hand out different pointers for different interfaces, so both sides are first
// brought to IUnknown, the one pointer COM keeps stable for identity. Two nulls do not count as
// the same object.
bool SameObject(IUnknown* a, IUnknown* b) {
    ComPtr<IUnknown> x = QueryAs<IUnknown>(a);
    ComPtr<IUnknown> y = QueryAs<IUnknown>(b);
    return x && x.Get() == y.Get();
}

}  // namespace

ComPtr<GeometricEffectChain> GeometricEffectChain::Create() {
    return MakeComObject<GeometricEffectChain>();
}

// Searches depth first through the chain interface, so nesting of any depth is found. If B already
// holds A, adding B to A asks A.Holds(B), which meets A among B's members and answers true. An
// effect that is not a chain can only match by identity.
bool GeometricEffectChain::Holds(IZKRGeometricEffect* effect) {
    if (SameObject(effect, static_cast<IZKRGeometricEffect*>(this)))
        return true;
    ComPtr<IZKRGeometricEffectChain> chain = QueryAs<IZKRGeometricEffectChain>(effect);
    if (!chain)
        return false;
    LONG count = 0;
    chain->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRGeometricEffect> member;
        if (SUCCEEDED(chain->get_Effect(i, member.Put())) && Holds(member.Get()))
            return true;
    }
    return false;
}

HRESULT GeometricEffectChain::Query3(LONG query, ULONG* value) {
    if (!value)
        return E_POINTER;
    // The last member makes the final geometry, so its answer stands for the whole chain.
    if (!m_effects.empty())
        return m_effects.back()->Query3(query, value);
    if (query != 1)
        return E_INVALIDARG;
    *value = 1;  // a point is handed on as a point
    return S_OK;
}

HRESULT GeometricEffectChain::Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip,
                                    ICancelTracker* tracker, double position, double tolerance,
                                    IZKRGeometryEnumerator** result) {
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!geometry)
        return E_POINTER;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        std::vector<ComPtr<IZKRGeometry>> current;
        // With no member to make new geometry, the caller gets a clone rather than its own object
        // back. No effect has seen the clip either, so FinishApply applies it here.
        if (m_effects.empty()) {
            ComPtr<IZKRGeometry> copy;
            const HRESULT hr = geometry->Clone(copy.Put());
            if (FAILED(hr))
                return hr;
            current.push_back(copy);
            return EffectGeometry::FinishApply(std::move(current), clip, result);
        }
        current.push_back(ComPtr<IZKRGeometry>(geometry));
        // The members run on a copy of the list, so that a member changing
        // the chain cannot pull an effect out from under the loop.
        const std::vector<ComPtr<IZKRGeometricEffect>> effects = m_effects;
        for (size_t i = 0; i < effects.size(); ++i) {
            // An early clip could drop geometry that a later member would bring into view. With a
            // clip starting at x = 10, a path ending at x = 7 misses it, yet a later padding of 5
            // takes its box to 12.
            const bool last = i + 1 == effects.size();
            std::vector<ComPtr<IZKRGeometry>> next;
            for (const ComPtr<IZKRGeometry>& g : current) {
                ComPtr<IZKRGeometryEnumerator> made;
                const HRESULT hr = effects[i]->Apply(g.Get(), last ? clip : nullptr, tracker,
                                                     position, tolerance, made.Put());
                // FinishApply gives this same code when nothing is left, so a nested chain or
                // effect with no output drops one geometry and the others go on.
                if (hr == E_INVALIDARG)
                    continue;  // nothing made of this one
                if (FAILED(hr))
                    return hr;
                // Success without an enumerator also counts as no output.
                if (!made)
                    continue;
                for (;;) {
                    ComPtr<IZKRGeometry> out;
                    VARIANT_BOOL fetched = VARIANT_FALSE;
                    if (made->Next(out.Put(), &fetched) != S_OK || !fetched || !out)
                        break;
                    next.push_back(out);
                }
            }
            // Later members would have no input. The code is the one an enclosing chain reads as
            // "nothing made".
            if (next.empty())
                return E_INVALIDARG;
            // This stage's output becomes the next stage's input; the old input is released as
            // `next` goes out of scope.
            current.swap(next);
        }
        // The last member was already given the clip, so none is passed here.
        return EffectGeometry::FinishApply(std::move(current), nullptr, result);
    });
}

// Folds the members into one pair, so that a distance d becomes factor x d + value. The outputs
// are written only once every member has answered.
HRESULT GeometricEffectChain::QueryInflateCoefs(double* factor, double* value) {
    if (!factor || !value)
        return E_POINTER;
    double f = 1.0;
    double v = 0.0;
    for (const ComPtr<IZKRGeometricEffect>& effect : m_effects) {
        double ef = 1.0;
        double ev = 0.0;
        const HRESULT hr = effect->QueryInflateCoefs(&ef, &ev);
        if (FAILED(hr))
            return hr;
        // The value gathered so far is itself scaled by the next member, so order matters. (2, 3)
        // then (1, 5) gives value 3, then 1 x 3 + 5 = 8; the reverse order gives 5, then 2 x 5 + 3
        // = 13. The factor is 2 both ways.
        v = ef * v + ev;
        f *= ef;
    }
    *factor = f;
    *value = v;
    return S_OK;
}

// The chain has no lengths of its own; the members carry them and are saved inside its block, so
// scaling them makes the chain dirty too.
HRESULT GeometricEffectChain::Scale(double factor) {
    for (const ComPtr<IZKRGeometricEffect>& effect : m_effects) {
        const HRESULT hr = effect->Scale(factor);
        if (FAILED(hr))
            return hr;
    }
    SetDirty();
    return S_OK;
}

// The current count is a valid insert position, so appending shares the null and self-containment
// checks of InsertEffect.
HRESULT GeometricEffectChain::AddEffect(IZKRGeometricEffect* effect) {
    return InsertEffect(effect, static_cast<LONG>(m_effects.size()));
}

HRESULT GeometricEffectChain::InsertEffect(IZKRGeometricEffect* effect, LONG index) {
    if (!effect)
        return E_POINTER;
    // The negative test comes first because the cast would turn a negative index into a huge one.
    // With three effects, 0 to 3 are accepted here, while RemoveEffect and get_Effect take 0 to 2.
    if (index < 0 || static_cast<size_t>(index) > m_effects.size())
        return ZKR_E_OUTOFRANGE;
    if (Holds(effect))
        return E_INVALIDARG;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        // Growing the vector can throw, so this runs inside the boundary call, and the dirty mark
        // follows only a completed insert.
        m_effects.insert(m_effects.begin() + index, ComPtr<IZKRGeometricEffect>(effect));
        SetDirty();
        return S_OK;
    });
}

HRESULT GeometricEffectChain::RemoveEffect(LONG index) {
    if (index < 0 || static_cast<size_t>(index) >= m_effects.size())
        return ZKR_E_OUTOFRANGE;
    // Released after the list no longer holds it.
    ComPtr<IZKRGeometricEffect> removed = m_effects[static_cast<size_t>(index)];
    m_effects.erase(m_effects.begin() + index);
    SetDirty();
    return S_OK;
}

HRESULT GeometricEffectChain::get_Count(LONG* count) {
    if (!count)
        return E_POINTER;
    *count = static_cast<LONG>(m_effects.size());
    return S_OK;
}

// The temporary ComPtr adds the reference and Detach passes it to the caller, who must release it.
// On a bad index the output is null.
HRESULT GeometricEffectChain::get_Effect(LONG index, IZKRGeometricEffect** effect) {
    if (!effect)
        return E_POINTER;
    *effect = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_effects.size())
        return ZKR_E_OUTOFRANGE;
    *effect = ComPtr<IZKRGeometricEffect>(m_effects[static_cast<size_t>(index)]).Detach();
    return S_OK;
}

// The effects are moved out first and released on return, so a release that reaches back into the
// chain finds it already empty.
HRESULT GeometricEffectChain::Call13() {
    std::vector<ComPtr<IZKRGeometricEffect>> removed;
    removed.swap(m_effects);
    SetDirty();
    return S_OK;
}

HRESULT GeometricEffectChain::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ZKRGeometricEffectChain;
    return S_OK;
}

// Builds the new list on the side and swaps it in after the last effect has loaded, so a failed
// read leaves the present effects and dirty state as they were.
HRESULT GeometricEffectChain::Load(IStream* stream) {
    return Qon::CallAtBoundary([&]() -> HRESULT {
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(stream, c_Version, &version);
        if (FAILED(hr))
            return hr;
        uint32_t count = 0;
        // The minimum size bounds the count before the loop trusts it: at 16 bytes each, 160
        // remaining bytes can hold no more than ten effects.
        hr = zolt::engine::ReadCount(stream, c_MinObjectBytes, &count);
        if (FAILED(hr))
            return hr;
        std::vector<ComPtr<IZKRGeometricEffect>> effects;
        for (uint32_t i = 0; i < count; ++i) {
            ComPtr<IZKRGeometricEffect> effect;
            hr = Qon::LoadObjectAs(stream, effect.Put());
            if (FAILED(hr))
                return hr;
            if (!effect)
                return E_FAIL;  // a chain holds no empty places
            effects.push_back(effect);
        }
        m_effects.swap(effects);
        SetDirty(false);
        return S_OK;
    });
}

// The order and widths must match Load, hence the cast of the count to 32 bits. After the first
// failure nothing more is written, and SaveCompleted receives that failure.
HRESULT GeometricEffectChain::Save(IStream* stream, BOOL clearDirty) {
    HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, static_cast<uint32_t>(m_effects.size()));
    for (const ComPtr<IZKRGeometricEffect>& effect : m_effects) {
        if (FAILED(hr))
            break;
        hr = Qon::SaveObject(stream, effect.Get(), clearDirty);
    }
    return SaveCompleted(hr, clearDirty);
}

}  // namespace ZKR
