// Small classes on the component bases, for the module's own tests.
#pragma once

#include <atomic>
#include <stdexcept>

#include "base/EmbeddedUnknown.h"
#include "base/Implements.h"
#include "base/SimpleUnknown.h"
#include "com/ComObject.h"
#include "com/ComPtr.h"
#include "engine/persist/ZKRFTMarshaller.h"

// Test interfaces (identifiers are declared at global scope).
struct ITestBase : IUnknown {
    virtual int BaseValue() = 0;
};
ZOLT_DECLARE_IID(ITestBase, "6E1C0B6A-0D51-4E58-9E53-1B8E0A6C2F01");

// Declares ITestBase as its parent: asking for ITestBase finds it too.
struct ITestDerived : ITestBase {
    virtual int DerivedValue() = 0;
};
ZOLT_DECLARE_IID(ITestDerived, "6E1C0B6A-0D51-4E58-9E53-1B8E0A6C2F02", ITestBase);

struct ITestOther : IUnknown {
    virtual int OtherValue() = 0;
};
ZOLT_DECLARE_IID(ITestOther, "6E1C0B6A-0D51-4E58-9E53-1B8E0A6C2F03");

// Answered by no test object.
struct ITestNobody : IUnknown {};
ZOLT_DECLARE_IID(ITestNobody, "6E1C0B6A-0D51-4E58-9E53-1B8E0A6C2F04");

struct ITestOuter : IUnknown {};
ZOLT_DECLARE_IID(ITestOuter, "6E1C0B6A-0D51-4E58-9E53-1B8E0A6C2F05");

namespace zolt::test {

ZOLT_DEFINE_GUID(CLSID_TestObject, "6E1C0B6A-0D51-4E58-9E53-1B8E0A6C2F10");

// A creatable-style class: two own interfaces (one with a parent) and the marshaller.
class TestObject : public Implements<TestObject, ZKR::ZKRFTMarshaller, ITestDerived, ITestOther> {
public:
    ZOLT_CLASS_IDENTITY(TestObject)
    explicit TestObject(IUnknown* outer = nullptr) : Implements(outer) {}

    int BaseValue() override { return 1; }
    int DerivedValue() override { return 2; }
    int OtherValue() override { return 3; }
};

// What a construction did, for the factory tests.
enum class Construction { Normal, ThrowBadAlloc, ThrowOther, FailCheck };
inline std::atomic<Construction> g_nextConstruction{Construction::Normal};

// Builds as g_nextConstruction says; its post-construction check fails with
// E_ACCESSDENIED when asked to.
class CheckedObject : public Implements<CheckedObject, ITestOther> {
public:
    ZOLT_CLASS_IDENTITY(TestObject)
    explicit CheckedObject(IUnknown* outer = nullptr) : Implements(outer) {
        switch (g_nextConstruction.load()) {
            case Construction::ThrowBadAlloc:
                throw std::bad_alloc();
            case Construction::ThrowOther:
                throw std::runtime_error("construction failed");
            case Construction::FailCheck:
                m_status = E_ACCESSDENIED;
                break;
            case Construction::Normal:
                break;
        }
    }
    HRESULT PostConstructionCheck() const { return m_status; }
    int OtherValue() override { return 3; }

private:
    HRESULT m_status = S_OK;
};

// A helper object on SimpleUnknown.
class TestHelper : public SimpleImplements<TestHelper, ITestOther> {
public:
    int OtherValue() override { return 3; }
};

// An embedded collection living by value inside its owner.
class TestEmbedded : public EmbeddedImplements<TestEmbedded, ITestBase> {
public:
    using EmbeddedImplements::EmbeddedImplements;
    int BaseValue() override { return 7; }
};

// The owner hands out its embedded member's interface.
class TestOwner : public Implements<TestOwner, ITestOther> {
public:
    ZOLT_CLASS_IDENTITY(TestObject)
    TestOwner() : m_embedded(GetControllingUnknown()) {}
    int OtherValue() override { return 3; }
    TestEmbedded& Embedded() { return m_embedded; }

    HRESULT QueryExtra(REFIID iid, void** ppv) {
        if (iid != iid_of<ITestBase>())
            return E_NOINTERFACE;
        return m_embedded.QueryInterface(iid, ppv);
    }

private:
    TestEmbedded m_embedded;
};

// An outer object that aggregates an inner object: it keeps the inner's
// non-delegating unknown and hands every other identifier to it.
class TestAggregator : public ComObject<TestAggregator, ITestOuter> {
public:
    ComPtr<IUnknown> m_inner;
    HRESULT QueryExtra(REFIID iid, void** ppv) {
        return m_inner ? m_inner->QueryInterface(iid, ppv) : E_NOINTERFACE;
    }
    // The outer's own count, without changing it.
    ULONG Count() {
        AddRef();
        return Release();
    }
};

// The reference count an object reports, without changing it.
template <class T>
ULONG RefCount(T* p) {
    p->AddRef();
    return p->Release();
}

}  // namespace zolt::test
