// The host property set (CLSID_HostPropertySet): named values in the order
// their names were first set. It may be used from several threads.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "com/ComObject.h"
#include "host/IHostPropertySet.h"

namespace ZKR {

class HostPropertySet final : public ComObject<HostPropertySet, IHostPropertySet> {
public:
    // Null when memory runs out.
    static ComPtr<HostPropertySet> Create();

    HRESULT SetProperty(BSTR name, VARIANT value) override;
    HRESULT GetProperty(BSTR name, VARIANT* value) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT GetName(LONG index, BSTR* name) override;

private:
    struct Entry {
        std::u16string name;
        // Held apart so that the list grows without copying values.
        std::unique_ptr<zolt::Variant> value;
    };

    Entry* Find(std::u16string_view name);

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

}  // namespace ZKR
