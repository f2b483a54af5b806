/*
 * Holds five plain values behind one mutex and moves them between callers, clones and a stream.
 * Single-value accessors go through the Read and Write templates, which take a pointer to the
 * State member, so locking and dirty marking sit in one place. Clone, Load and Save handle the
 * State as a whole, copying it under the lock so that the values belong together. Load and Save
 * must list the fields in the same order.
 */
#include "engine/text/ReferenceParagraphFormat.h"

#include "engine/persist/BlockVersion.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {
constexpr int16_t c_Version = 1;
}  // namespace

ComPtr<ReferenceParagraphFormat> ReferenceParagraphFormat::Create() {
    return MakeComObject<ReferenceParagraphFormat>();
}

// The null check comes before the lock, and a null pointer gives E_POINTER. The member pointer
// picks the field, so a new getter needs no locking of its own.
template <class T>
HRESULT ReferenceParagraphFormat::Read(const T State::*field, T* value) const {
    if (!value)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    *value = m_state.*field;
    return S_OK;
}

// Values are stored without a range check, and writing the value already held still marks the
// object dirty.
template <class T>
HRESULT ReferenceParagraphFormat::Write(T State::*field, T value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.*field = value;
    SetDirty();
    return S_OK;
}

// Both values change under one lock, so a concurrent Clone or Save cannot pair the new leading
// with the old type.
HRESULT ReferenceParagraphFormat::SetLeading(double leading, LONG type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.leading = leading;
    m_state.leadingType = type;
    SetDirty();
    return S_OK;
}

HRESULT ReferenceParagraphFormat::get_Leading(double* leading) {
    return Read(&State::leading, leading);
}

HRESULT ReferenceParagraphFormat::get_LeadingType(LONG* type) {
    return Read(&State::leadingType, type);
}

HRESULT ReferenceParagraphFormat::get_Alignment(LONG* alignment) {
    return Read(&State::alignment, alignment);
}

HRESULT ReferenceParagraphFormat::get_VerticalAlignment(LONG* alignment) {
    return Read(&State::verticalAlignment, alignment);
}

HRESULT ReferenceParagraphFormat::put_VerticalAlignment(LONG alignment) {
    return Write(&State::verticalAlignment, alignment);
}

HRESULT ReferenceParagraphFormat::put_Alignment(LONG alignment) {
    return Write(&State::alignment, alignment);
}

HRESULT ReferenceParagraphFormat::get_TextDirection(LONG* direction) {
    return Read(&State::textDirection, direction);
}

HRESULT ReferenceParagraphFormat::put_TextDirection(LONG direction) {
    return Write(&State::textDirection, direction);
}

HRESULT ReferenceParagraphFormat::Clone(IZKRParagraphFormat** copy) {
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    ComPtr<ReferenceParagraphFormat> format = Create();
    if (!format)
        return E_OUTOFMEMORY;
    {
        // Only the source is locked; the new object has not been handed out yet, so no other
        // thread can reach it.
        std::lock_guard<std::mutex> lock(m_mutex);
        format->m_state = m_state;
    }
    // The copy has never been saved, so it starts dirty even if the source was clean.
    format->SetDirty();
    *copy = format.Detach();
    return S_OK;
}

HRESULT ReferenceParagraphFormat::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ReferenceParagraphFormat;
    return S_OK;
}

// Fields go into a local State first; a short or failing stream returns before the member is
// touched.
HRESULT ReferenceParagraphFormat::Load(IStream* stream) {
    if (!stream)
        return E_POINTER;
    int16_t version = 0;
    HRESULT hr = ReadBlockVersion(stream, c_Version, &version);
    State s;
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.alignment);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.verticalAlignment);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.leading);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.leadingType);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.textDirection);
    if (FAILED(hr))
        return hr;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state = s;
    SetDirty(false);
    return S_OK;
}

HRESULT ReferenceParagraphFormat::Save(IStream* stream, BOOL clearDirty) {
    if (!stream)
        return E_POINTER;
    // The lock ends with the copy, so a slow stream does not block the accessors. A complete block
    // is 2 + 4 + 4 + 8 + 4 + 4 = 26 bytes.
    State s;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        s = m_state;
    }
    HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, s.alignment);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, s.verticalAlignment);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, s.leading);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, s.leadingType);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, s.textDirection);
    return SaveCompleted(hr, clearDirty);
}

}  // namespace ZKR
