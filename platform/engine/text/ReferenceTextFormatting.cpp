/*
 * Bundles a font, a paragraph format and a text draw with two plain numbers, guarded by one mutex.
 * Getters hand out the held objects themselves, while CopyTo builds an independent formatting by
 * cloning each part. Calls into the contained objects for cloning and saving, and the release of
 * replaced ones, are kept outside the lock, since that code may call back into this object.
 * Snapshot supplies the references that CopyTo and Save work from, and Load swaps in a fully read
 * State.
 */
#include "engine/text/ReferenceTextFormatting.h"

#include "engine/persist/BlockVersion.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceParagraphFormat.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {
constexpr int16_t c_Version = 1;
}  // namespace

// A new formatting owns a fresh font and paragraph format but no text draw. If one of the
// allocations fails, the result is null and the parts already made are released.
ComPtr<ReferenceTextFormatting> ReferenceTextFormatting::Create() {
    ComPtr<ReferenceTextFormatting> formatting = MakeComObject<ReferenceTextFormatting>();
    if (!formatting)
        return nullptr;
    ComPtr<ReferenceFont> font = ReferenceFont::Create();
    ComPtr<ReferenceParagraphFormat> format = ReferenceParagraphFormat::Create();
    if (!font || !format)
        return nullptr;
    formatting->m_state.font = ComPtr<IZKRFont>(font.Get());
    formatting->m_state.format = ComPtr<IZKRParagraphFormat>(format.Get());
    return formatting;
}

// The copied pointers hold their own references, so the objects outlive a replacement by another
// thread after the lock is gone. The objects themselves are shared, not duplicated.
ReferenceTextFormatting::State ReferenceTextFormatting::Snapshot() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

// The caller receives the held font, so changes made through it show in this formatting too.
HRESULT ReferenceTextFormatting::get_Font(IZKRFont** font) {
    if (!font)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.font.CopyTo(font);
}

HRESULT ReferenceTextFormatting::putref_Font(IZKRFont* font) {
    // Takes a reference to the new font before locking; after the swap the same variable holds the
    // old one. Passing null leaves the formatting without a font.
    ComPtr<IZKRFont> previous(font);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.font.Swap(previous);
        SetDirty();
    }
    return S_OK;  // the previous font is released outside the lock
}

HRESULT ReferenceTextFormatting::get_ParagraphFormat(IZKRParagraphFormat** format) {
    if (!format)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.format.CopyTo(format);
}

// Returns the value that put_Option stores.
HRESULT ReferenceTextFormatting::Query6(LONG* option) {
    if (!option)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    *option = m_state.option;
    return S_OK;
}

HRESULT ReferenceTextFormatting::putref_ParagraphFormat(IZKRParagraphFormat* format) {
    // Declared outside the inner block so that the old format is released after the lock, as in
    // putref_Font.
    ComPtr<IZKRParagraphFormat> previous(format);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.format.Swap(previous);
        SetDirty();
    }
    return S_OK;
}

HRESULT ReferenceTextFormatting::get_TextDraw(IZKRTextDraw** draw) {
    if (!draw)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.draw.CopyTo(draw);
}

HRESULT ReferenceTextFormatting::putref_TextDraw(IZKRTextDraw* draw) {
    // Null removes the text draw, which returns the formatting to the state Create gives it.
    ComPtr<IZKRTextDraw> previous(draw);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.draw.Swap(previous);
        SetDirty();
    }
    return S_OK;
}

HRESULT ReferenceTextFormatting::get_Vertical(LONG* vertical) {
    if (!vertical)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    *vertical = m_state.vertical;
    return S_OK;
}

HRESULT ReferenceTextFormatting::put_Vertical(LONG vertical) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.vertical = vertical;
    SetDirty();
    return S_OK;
}

HRESULT ReferenceTextFormatting::put_Option(LONG option) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.option = option;
    SetDirty();
    return S_OK;
}

HRESULT ReferenceTextFormatting::CopyTo(IZKRTextFormatting** copy) {
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    // The copies are made outside the lock: the objects are others' and may
    // call back.
    const State source = Snapshot();
    // Made directly rather than through Create, whose default font and format would be replaced at
    // once.
    ComPtr<ReferenceTextFormatting> target = MakeComObject<ReferenceTextFormatting>();
    if (!target)
        return E_OUTOFMEMORY;
    State& s = target->m_state;
    HRESULT hr = S_OK;
    // A part missing in the source is skipped and stays null in the copy, with hr still a success.
    if (source.font)
        hr = source.font->Clone(s.font.Put());
    if (SUCCEEDED(hr) && source.format)
        hr = source.format->Clone(s.format.Put());
    if (SUCCEEDED(hr) && source.draw)
        hr = source.draw->DuplicateTextDraw(s.draw.Put());
    // The target and the clones made so far are released here, and the caller's pointer stays
    // null.
    if (FAILED(hr))
        return hr;
    s.vertical = source.vertical;
    s.option = source.option;
    target->SetDirty();
    *copy = target.Detach();
    return S_OK;
}

HRESULT ReferenceTextFormatting::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ReferenceTextFormatting;
    return S_OK;
}

// The three objects come first, then the two numbers, as Save writes them. An error midway drops
// the local State with the objects already loaded and leaves the current ones in place.
HRESULT ReferenceTextFormatting::Load(IStream* stream) {
    if (!stream)
        return E_POINTER;
    int16_t version = 0;
    HRESULT hr = ReadBlockVersion(stream, c_Version, &version);
    State s;
    if (SUCCEEDED(hr))
        hr = Qon::LoadObjectAs(stream, s.font.Put());
    if (SUCCEEDED(hr))
        hr = Qon::LoadObjectAs(stream, s.format.Put());
    if (SUCCEEDED(hr))
        hr = Qon::LoadObjectAs(stream, s.draw.Put());
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.vertical);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.option);
    if (FAILED(hr))
        return hr;
    {
        // The inner block ends the lock before `s` dies; without it the lock would still have to
        // be destroyed first by declaration order.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::swap(m_state, s);
        SetDirty(false);
    }
    return S_OK;  // the former objects go with `s`, outside the lock
}

HRESULT ReferenceTextFormatting::Save(IStream* stream, BOOL clearDirty) {
    if (!stream)
        return E_POINTER;
    // The snapshot keeps the objects alive while they are saved unlocked. An absent part is still
    // passed on as null, so its place in the sequence is kept for Load.
    const State s = Snapshot();
    HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(stream, s.font.Get(), clearDirty);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(stream, s.format.Get(), clearDirty);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(stream, s.draw.Get(), clearDirty);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, s.vertical);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, s.option);
    return SaveCompleted(hr, clearDirty);
}

}  // namespace ZKR
