// Puts a test's own class behind a class identifier for the life of the
// object: instance creation by that identifier then reaches `create`,
// which may also answer a failure code to make the creation fail.
//
//   ScopedClassOverride polygons(CLSID_HostPolygon, [](REFIID, void**) { return E_OUTOFMEMORY; });
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "com/ComObject.h"
#include "com/Instance.h"

namespace zolt::test {

class ScopedClassOverride {
public:
    using Creator = std::function<HRESULT(REFIID iid, void** ppv)>;

    ScopedClassOverride(const CLSID& clsid, Creator create) : m_clsid(clsid) {
        {
            std::lock_guard lock(State().mutex);
            State().overrides.emplace_back(clsid, std::move(create));
        }
        // Asked before every provider registered so far.
        zolt::UnregisterClassProvider(&Provider);
        zolt::RegisterClassProvider(&Provider);
    }
    ~ScopedClassOverride() {
        std::lock_guard lock(State().mutex);
        auto& list = State().overrides;
        for (auto it = list.end(); it != list.begin();) {
            --it;
            if (it->first == m_clsid) {
                list.erase(it);
                break;
            }
        }
        if (list.empty())
            zolt::UnregisterClassProvider(&Provider);
    }
    ScopedClassOverride(const ScopedClassOverride&) = delete;
    ScopedClassOverride& operator=(const ScopedClassOverride&) = delete;

private:
    class Factory final : public ComObject<Factory, IClassFactory> {
    public:
        explicit Factory(Creator create) : m_create(std::move(create)) {}
        HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
            if (!ppv)
                return E_POINTER;
            *ppv = nullptr;
            return outer ? CLASS_E_NOAGGREGATION : m_create(iid, ppv);
        }
        HRESULT LockServer(BOOL) override { return S_OK; }

    private:
        Creator m_create;
    };

    struct Overrides {
        std::mutex mutex;
        std::vector<std::pair<CLSID, Creator>> overrides;
    };
    static Overrides& State() {
        static Overrides state;
        return state;
    }

    static HRESULT Provider(REFCLSID clsid, REFIID iid, void** ppv) {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        Creator create;
        {
            std::lock_guard lock(State().mutex);
            for (auto it = State().overrides.rbegin(); it != State().overrides.rend(); ++it)
                if (it->first == clsid) {
                    create = it->second;
                    break;
                }
        }
        if (!create)
            return CLASS_E_CLASSNOTAVAILABLE;
        ComPtr<Factory> factory = MakeComObject<Factory>(std::move(create));
        if (!factory)
            return E_OUTOFMEMORY;
        return factory->QueryInterface(iid, ppv);
    }

    const CLSID m_clsid;
};

// A creator that always fails with `code`.
inline ScopedClassOverride::Creator FailWith(HRESULT code) {
    return [code](REFIID, void**) { return code; };
}

}  // namespace zolt::test
