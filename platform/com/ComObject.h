// Object helper for the platform's own COM objects (streams, canvases,
// geometries, ...): reference counting and an interface lookup generated
// from the list of implemented interfaces and their declared parents.
//
//   class MemoryStream : public ComObject<MemoryStream, IStream> { ... };
//   ComPtr<MemoryStream> s = MakeComObject<MemoryStream>();
//
// Extra identifiers (an interface answered by a member object, say) go
// through an optional `HRESULT QueryExtra(REFIID, void**)` of the class.
#pragma once

#include <atomic>
#include <new>

#include "com/ComPtr.h"
#include "com/ObjectCount.h"

namespace zolt::detail {

template <class Self, class Via, class... Parents>
bool AnswerParents(Self* self, REFIID iid, void** ppv, TypeList<Parents...>);

// Answers `Itf` (reached through `Via`, the interface listed on the class)
// and, recursively, its declared parents.
template <class Self, class Via, class Itf>
bool AnswerInterface(Self* self, REFIID iid, void** ppv) {
    if (iid == iid_of<Itf>()) {
        // Through references: `self` is never null, and a pointer cast through
        // a virtual base would test it anyway.
        *ppv = &static_cast<Itf&>(static_cast<Via&>(*self));
        return true;
    }
    return AnswerParents<Self, Via>(self, iid, ppv, typename InterfaceId<Itf>::parents{});
}

template <class Self, class Via, class... Parents>
bool AnswerParents([[maybe_unused]] Self* self, [[maybe_unused]] REFIID iid,
                   [[maybe_unused]] void** ppv, TypeList<Parents...>) {
    return (AnswerInterface<Self, Via, Parents>(self, iid, ppv) || ...);
}

// Looks `iid` up among `Itfs` (and their parents) of `self`; IUnknown is
// answered by the first interface.
template <class First, class... Rest, class Self>
bool FindInterface(Self* self, REFIID iid, void** ppv) {
    if (iid == iid_of<IUnknown>()) {
        *ppv = static_cast<IUnknown*>(static_cast<First*>(self));
        return true;
    }
    return AnswerInterface<Self, First, First>(self, iid, ppv) ||
           (AnswerInterface<Self, Rest, Rest>(self, iid, ppv) || ...);
}

}  // namespace zolt::detail

template <class Derived, class... Itfs>
class ComObject : public Itfs... {
public:
    ComObject() { zolt::AddPlatformObject(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        Derived* self = static_cast<Derived*>(this);
        if (!zolt::detail::FindInterface<Itfs...>(self, iid, ppv)) {
            if constexpr (requires { self->QueryExtra(iid, ppv); }) {
                const HRESULT hr = self->QueryExtra(iid, ppv);
                if (FAILED(hr) || !*ppv) {
                    *ppv = nullptr;
                    return E_NOINTERFACE;
                }
                return hr;
            }
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_ref; }
    ULONG Release() override {
        const ULONG count = --m_ref;
        if (count == 0)
            delete static_cast<Derived*>(this);
        return count;
    }

    // The object's IUnknown identity.
    IUnknown* GetUnknown() { return static_cast<IUnknown*>(static_cast<FirstItf*>(this)); }

    // An object kept for the life of the process (a shared factory or
    // cache) leaves the live-object count, so that it reads as no leak.
    void KeepForProcess() {
        if (!m_keptForProcess.exchange(true))
            zolt::RemovePlatformObject();
    }

protected:
    virtual ~ComObject() {
        if (!m_keptForProcess.load())
            zolt::RemovePlatformObject();
    }

private:
    template <class F, class...>
    struct First {
        using type = F;
    };
    using FirstItf = typename First<Itfs...>::type;
    std::atomic<ULONG> m_ref{1};
    std::atomic<bool> m_keptForProcess{false};
};

// Creates a platform object; the reference count 1 of construction is the
// returned pointer's. Null when memory runs out.
template <class T, class... Args>
ComPtr<T> MakeComObject(Args&&... args) {
    T* p = new (std::nothrow) T(std::forward<Args>(args)...);
    return ComPtr<T>::Attach(p);
}
