// Counted interface reference: AddRef on copy, Release on destruction.
#pragma once

#include <utility>

#include "com/Unknown.h"

template <class T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes a new reference on p.
    ComPtr(T* p) noexcept : m_p(p) {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(const ComPtr& other) noexcept : ComPtr(other.m_p) {}
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> ComPtr(const ComPtr<U>& other)
    noexcept : ComPtr(static_cast<T*>(other.Get())) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& other) noexcept {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(T* p) noexcept {
        ComPtr(p).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }

    // Adopts a reference the caller already owns.
    static ComPtr Attach(T* p) noexcept {
        ComPtr r;
        r.m_p = p;
        return r;
    }
    // Gives up ownership without releasing.
    [[nodiscard]] T* Detach() noexcept { return std::exchange(m_p, nullptr); }

    void Reset() noexcept {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    void Swap(ComPtr& other) noexcept { std::swap(m_p, other.m_p); }

    T* Get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    // Out-parameter access: releases what is held and hands out the slot.
    T** Put() noexcept {
        Reset();
        return &m_p;
    }
    void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }

    // Queries another interface; the result is null when it is not offered.
    template <class U>
    HRESULT As(ComPtr<U>* out) const noexcept {
        if (!m_p)
            return E_POINTER;
        return m_p->QueryInterface(iid_of<U>(), out->PutVoid());
    }
    template <class U>
    ComPtr<U> As() const noexcept {
        ComPtr<U> r;
        if (m_p)
            m_p->QueryInterface(iid_of<U>(), r.PutVoid());
        return r;
    }

    // Hands a new reference to an out pointer; a null out pointer gives E_POINTER.
    HRESULT CopyTo(T** out) const noexcept {
        if (!out)
            return E_POINTER;
        *out = m_p;
        if (m_p)
            m_p->AddRef();
        return S_OK;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.m_p == b.m_p; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.m_p == nullptr; }

private:
    T* m_p = nullptr;
};

// Queries `U` of any interface pointer; null in, null out.
template <class U, class T>
ComPtr<U> QueryAs(T* p) noexcept {
    ComPtr<U> r;
    if (p)
        p->QueryInterface(iid_of<U>(), r.PutVoid());
    return r;
}

// True when both pointers name the same object (their IUnknown identities match).
template <class A, class B>
bool IsSameObject(A* a, B* b) noexcept {
    if (!a || !b)
        return static_cast<void*>(a) == static_cast<void*>(b);
    return QueryAs<IUnknown>(a).Get() == QueryAs<IUnknown>(b).Get();
}
