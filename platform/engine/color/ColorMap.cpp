/*
 * Holds two optional colour lists and moves them between COM arrays, deep copies and a stream.
 * ToArray and FromArray serve GetColors and SetColors, CopyList serves Clone, and SaveList and
 * LoadList serve Save and Load. A missing list and an empty one stay distinct throughout: a null
 * array against zero elements, count -1 against 0. SetColors and Load build both new lists in
 * locals and assign the members only when both succeeded, so a failure leaves the map's lists as
 * they were.
 */
#include "engine/color/ColorMap.h"

#include "com/OleAuto.h"
#include "engine/geometry/GeometryStream.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 1;
// The least a stored colour takes: its class identifier.
constexpr uint64_t c_MinColorBytes = sizeof(GUID);

using ColorList = ColorMap::ColorList;

// A missing list gives S_OK with a null array. The smart pointer destroys the half-filled array if
// an element cannot be stored.
HRESULT ToArray(const std::optional<ColorList>& list, SAFEARRAY** array) {
    *array = nullptr;
    if (!list)
        return S_OK;
    zolt::SafeArrayPtr made(SafeArrayCreateVector(VT_UNKNOWN, 0, ULONG(list->size())));
    if (!made.Get())
        return E_OUTOFMEMORY;
    for (LONG i = 0; i < LONG(list->size()); ++i) {
        // SafeArrayPutElement adds a reference to the object, so array and list each own one; the
        // colour itself is shared.
        const HRESULT hr = SafeArrayPutElement(made.Get(), &i, (*list)[size_t(i)].Get());
        if (FAILED(hr))
            return hr;
    }
    *array = made.Detach();
    return S_OK;
}

// The result is missing after a null array and also after a failure, since it is reset first and
// assigned last. Bounds are read from the array because the lower one need not be 0: bounds 1 to 3
// give three colours at list positions 0 to 2.
HRESULT FromArray(SAFEARRAY* array, std::optional<ColorList>* list) {
    list->reset();
    if (!array)
        return S_OK;
    VARTYPE vt = VT_EMPTY;
    if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &vt)) || vt != VT_UNKNOWN)
        return E_INVALIDARG;
    LONG lower = 0;
    LONG upper = -1;
    HRESULT hr = SafeArrayGetLBound(array, 1, &lower);
    if (SUCCEEDED(hr))
        hr = SafeArrayGetUBound(array, 1, &upper);
    if (FAILED(hr))
        return hr;
    ColorList colors;
    for (LONG i = lower; i <= upper; ++i) {
        IUnknown* element = nullptr;
        hr = SafeArrayGetElement(array, &i, &element);
        if (FAILED(hr))
            return hr;
        // SafeArrayGetElement returned a counted reference, which Attach takes over without adding
        // another.
        const ComPtr<IUnknown> owned = ComPtr<IUnknown>::Attach(element);
        ComPtr<IZKRColor> color = QueryAs<IZKRColor>(owned.Get());
        // A null element is kept as a null colour; only an object that is not a colour is refused.
        if (owned && !color)
            return E_INVALIDARG;
        colors.push_back(std::move(color));
    }
    *list = std::move(colors);
    return S_OK;
}

HRESULT CopyList(const std::optional<ColorList>& source, std::optional<ColorList>* copy) {
    copy->reset();
    if (!source)
        return S_OK;
    ColorList colors;
    for (const ComPtr<IZKRColor>& color : *source) {
        ComPtr<IZKRColor> copied;
        // Null entries stay null, so positions in the copy match the source.
        if (color) {
            const HRESULT hr = color->Clone(copied.Put());
            if (FAILED(hr))
                return hr;
        }
        colors.push_back(std::move(copied));
    }
    *copy = std::move(colors);
    return S_OK;
}

HRESULT SaveList(IStream* stream, const std::optional<ColorList>& list) {
    // The count goes first, and the loop stops at the first failed write.
    HRESULT hr = Qon::QonStreamWrite(stream, list ? int32_t(list->size()) : int32_t(-1));
    for (size_t i = 0; SUCCEEDED(hr) && list && i < list->size(); ++i)
        hr = Qon::SaveObject(stream, (*list)[i].Get());
    return hr;
}

HRESULT LoadList(IStream* stream, std::optional<ColorList>* list) {
    int32_t count = 0;
    HRESULT hr = Qon::QonStreamReadExact(stream, &count);
    if (FAILED(hr))
        return hr;
    list->reset();
    if (count == -1)
        return S_OK;
    // Both limits apply before reserve, so a damaged count cannot ask for huge memory. With 64
    // bytes left, at least 16 per colour allow 4, and a count of 5 fails. If the remaining size is
    // unknown, only c_MaxListCount limits.
    uint64_t remaining = 0;
    if (count < 0 || count > ColorMap::c_MaxListCount ||
        (zolt::engine::BytesRemaining(stream, &remaining) &&
         uint64_t(count) > remaining / c_MinColorBytes))
        return E_FAIL;
    ColorList colors;
    colors.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IZKRColor> color;
        hr = Qon::LoadObjectAs(stream, color.Put());
        if (FAILED(hr))
            return hr;
        colors.push_back(std::move(color));
    }
    *list = std::move(colors);
    return S_OK;
}

}  // namespace

ComPtr<ColorMap> ColorMap::Create() noexcept {
    return MakeComObject<ColorMap>();
}

HRESULT ColorMap::GetColors(SAFEARRAY** ppFirst, SAFEARRAY** ppSecond) {
    if (!ppFirst || !ppSecond)
        return E_POINTER;
    *ppFirst = nullptr;
    *ppSecond = nullptr;
    return Qon::CallAtBoundary([&] {
        SAFEARRAY* first = nullptr;
        HRESULT hr = ToArray(m_first, &first);
        if (FAILED(hr))
            return hr;
        // Owns the first array while the second is made; if that fails, it is destroyed and both
        // outs stay null.
        zolt::SafeArrayPtr firstOwned(first);
        SAFEARRAY* second = nullptr;
        hr = ToArray(m_second, &second);
        if (FAILED(hr))
            return hr;
        *ppFirst = firstOwned.Detach();
        *ppSecond = second;
        return S_OK;
    });
}

HRESULT ColorMap::SetColors(SAFEARRAY* first, SAFEARRAY* second) {
    return Qon::CallAtBoundary([&] {
        std::optional<ColorList> newFirst;
        std::optional<ColorList> newSecond;
        HRESULT hr = FromArray(first, &newFirst);
        if (SUCCEEDED(hr))
            hr = FromArray(second, &newSecond);
        if (FAILED(hr))
            return hr;
        m_first = std::move(newFirst);
        m_second = std::move(newSecond);
        SetDirty();
        return S_OK;
    });
}

HRESULT ColorMap::Clone(IZKRColorMap** ppiCopy) {
    if (!ppiCopy)
        return E_POINTER;
    *ppiCopy = nullptr;
    return Qon::CallAtBoundary([&] {
        ComPtr<ColorMap> copy = Create();
        if (!copy)
            return E_OUTOFMEMORY;
        HRESULT hr = CopyList(m_first, &copy->m_first);
        if (SUCCEEDED(hr))
            hr = CopyList(m_second, &copy->m_second);
        if (FAILED(hr))
            return hr;
        *ppiCopy = copy.Detach();
        return S_OK;
    });
}

HRESULT ColorMap::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ZKRColorMap;
    return S_OK;
}

HRESULT ColorMap::Load(IStream* stream) {
    if (!stream)
        return E_POINTER;
    return Qon::CallAtBoundary([&] {
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(stream, c_Version, &version);
        std::optional<ColorList> first;
        std::optional<ColorList> second;
        if (SUCCEEDED(hr))
            hr = LoadList(stream, &first);
        if (SUCCEEDED(hr))
            hr = LoadList(stream, &second);
        if (FAILED(hr))
            return hr;
        m_first = std::move(first);
        m_second = std::move(second);
        // The map now matches the stream, so it starts out unchanged, unlike after SetColors.
        SetDirty(false);
        return S_OK;
    });
}

HRESULT ColorMap::Save(IStream* stream, BOOL clearDirty) {
    if (!stream)
        return E_POINTER;
    HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
    if (SUCCEEDED(hr))
        hr = SaveList(stream, m_first);
    if (SUCCEEDED(hr))
        hr = SaveList(stream, m_second);
    return SaveCompleted(hr, clearDirty);
}

}  // namespace ZKR
