/*
 * Stores named values in a list searched from the front, with one mutex guarding each access to
 * it. Setting a known name replaces its value in place and a new name goes to the end, so an index
 * keeps its name for the life of the set.
 */
#include "host/HostPropertySet.h"

#include <algorithm>
#include <memory>

#include "qoncore/Boundary.h"

namespace ZKR {

namespace {

// A null BSTR counts as the empty name. The view borrows the caller's text, so a stored name needs
// its own copy.
std::u16string_view NameOf(BSTR name) {
    return name ? std::u16string_view(name, SysStringLen(name)) : std::u16string_view();
}

}  // namespace

ComPtr<HostPropertySet> HostPropertySet::Create() {
    return MakeComObject<HostPropertySet>();
}

// Call with m_mutex held, and drop the pointer before the list grows or the lock is released.
HostPropertySet::Entry* HostPropertySet::Find(std::u16string_view name) {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const Entry& entry) { return entry.name == name; });
    return found == m_entries.end() ? nullptr : &*found;
}

HRESULT HostPropertySet::SetProperty(BSTR name, VARIANT value) {
    // Copying a by-reference variant would keep a pointer into the caller's memory.
    if (value.vt & VT_BYREF)
        return E_INVALIDARG;
    return Qon::CallAtBoundary([&] {
        auto copy = std::make_unique<zolt::Variant>();
        // Copied before locking, so a failure leaves the old value in place.
        const HRESULT hr = VariantCopy(copy.get(), &value);
        if (FAILED(hr))
            return hr;
        std::lock_guard lock(m_mutex);
        if (Entry* entry = Find(NameOf(name))) {
            entry->value = std::move(copy);
            return S_OK;
        }
        m_entries.push_back(Entry{std::u16string(NameOf(name)), std::move(copy)});
        return S_OK;
    });
}

HRESULT HostPropertySet::GetProperty(BSTR name, VARIANT* value) {
    if (!value)
        return E_POINTER;
    // The caller must pass an initialised variant; an unknown name leaves it VT_EMPTY with
    // S_FALSE.
    HRESULT hr = VariantClear(value);
    if (FAILED(hr))
        return hr;
    std::lock_guard lock(m_mutex);
    const Entry* entry = Find(NameOf(name));
    if (!entry)
        return S_FALSE;
    // Copied under the lock, since another thread's SetProperty could free the value.
    return VariantCopy(value, entry->value.get());
}

HRESULT HostPropertySet::get_Count(LONG* count) {
    if (!count)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    *count = static_cast<LONG>(m_entries.size());
    return S_OK;
}

HRESULT HostPropertySet::GetName(LONG index, BSTR* name) {
    if (!name)
        return E_POINTER;
    *name = nullptr;
    std::lock_guard lock(m_mutex);
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return E_INVALIDARG;
    const std::u16string& text = m_entries[static_cast<size_t>(index)].name;
    *name = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
}

}  // namespace ZKR
