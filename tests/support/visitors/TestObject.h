// The base of the visitor tests' doubles: a counted object that answers the
// interfaces of its bases (interfaces, or parts naming theirs through
// `using ZoltInterfaces = TypeList<...>`), with the option to hide one of
// them so that a test can build the variant that lacks it.
#pragma once

#include <algorithm>
#include <atomic>
#include <vector>

#include "base/InterfaceList.h"
#include "com/ComPtr.h"
#include "ostrivel/IZKRColorLock.h"
#include "ostrivel/IZKRVisitor.h"

// A stub that a double does not need: E_NOTIMPL, arguments unnamed.
#define ZOLT_TEST_NOTIMPL(name, ...)     \
    HRESULT name(__VA_ARGS__) override { \
        return E_NOTIMPL;                \
    }

namespace zolt::test {

template <class Derived, class First, class... Rest>
class TestObject : public First, public Rest... {
public:
    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (std::find(m_hidden.begin(), m_hidden.end(), iid) != m_hidden.end())
            return E_NOINTERFACE;
        if (iid == iid_of<IUnknown>()) {
            *ppv = Identity();
        } else if (!detail::FindInBases<First, Rest...>(static_cast<Derived*>(this), iid, ppv)) {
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

    // The double stops answering `Itf`.
    template <class Itf>
    void Hide() {
        m_hidden.push_back(iid_of<Itf>());
    }

    IUnknown* Identity() {
        return static_cast<IUnknown*>(static_cast<First*>(static_cast<Derived*>(this)));
    }

    // A new double; the returned pointer holds the construction reference.
    template <class... Args>
    static ComPtr<Derived> Make(Args&&... args) {
        return ComPtr<Derived>::Attach(new Derived(std::forward<Args>(args)...));
    }

protected:
    TestObject() = default;
    virtual ~TestObject() = default;

private:
    std::atomic<ULONG> m_ref{1};
    std::vector<IID> m_hidden;
};

// A colour lock that keeps what it is told.
class ColorLockPart : public IZKRColorLock {
public:
    using ZoltInterfaces = TypeList<IZKRColorLock>;

    HRESULT put_ColorLock(VARIANT_BOOL locked) override {
        m_locked = locked != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_ColorLock(VARIANT_BOOL* pbLocked) override {
        if (pbLocked != nullptr)
            *pbLocked = m_locked ? VARIANT_TRUE : VARIANT_FALSE;
        return m_locked ? S_OK : S_FALSE;
    }

private:
    bool m_locked = false;
};

// Passes a visitor to a child when it is visitable, as accepting objects
// do; true when the walk stopped.
inline bool VisitChild(IUnknown* child, IZKRVisitor* visitor, short* pbStop) {
    if (const ComPtr<IZKRVisitable> visitable = QueryAs<IZKRVisitable>(child))
        visitable->Accept(visitor, pbStop);
    return *pbStop != VARIANT_FALSE;
}

}  // namespace zolt::test
