// A small persistent test class on the engine library's bases: a value, a
// name and an optional nested object, saved as
//   i16 version (1), i32 value, BSTR name, nested object (Qon::SaveObject).
// Three class identifiers share it: two ordinary ones (to tell classes
// apart) and a broken one whose Load always fails after reading its value.
// ScopedTestNodeClasses registers them for instance creation.
#pragma once

#include <atomic>

#include "com/ComObject.h"
#include "com/Instance.h"
#include "com/OleAuto.h"
#include "engine/Results.h"
#include "engine/persist/PersistentComObject.h"
#include "qoncore/Stream.h"

namespace zolt_test {

// The interface through which tests reach a node's fields without knowing the class behind it. The
// child is a plain IUnknown, so it need not be a test node.
struct ITestNode : IUnknown {
    virtual HRESULT put_Value(LONG value) = 0;
    virtual HRESULT get_Value(LONG* value) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT putref_Child(IUnknown* child) = 0;
    virtual HRESULT get_Child(IUnknown** child) = 0;
    // Makes the next saves fail with E_FAIL.
    virtual void FailSaves(bool fail) = 0;
};

}  // namespace zolt_test

ZOLT_DECLARE_IID(zolt_test::ITestNode, "7D3E1F20-4B6A-4C1D-9E2F-0A1B2C3D4E5F");

namespace zolt_test {

ZOLT_DEFINE_GUID(CLSID_TestNode, "7D3E1F21-4B6A-4C1D-9E2F-0A1B2C3D4E5F");
ZOLT_DEFINE_GUID(CLSID_OtherTestNode, "7D3E1F22-4B6A-4C1D-9E2F-0A1B2C3D4E5F");
ZOLT_DEFINE_GUID(CLSID_BrokenTestNode, "7D3E1F23-4B6A-4C1D-9E2F-0A1B2C3D4E5F");
// Not served by the test provider.
ZOLT_DEFINE_GUID(CLSID_UnregisteredTestNode, "7D3E1F24-4B6A-4C1D-9E2F-0A1B2C3D4E5F");

class TestNode : public ZKR::PersistentComObject<TestNode, ITestNode> {
public:
    // The live count goes up here and down in the destructor, which lets a test detect leaked or
    // prematurely freed nodes. It is atomic, so nodes may come and go on several threads.
    explicit TestNode(const CLSID& clsid) : m_clsid(clsid) { ++s_live; }
    ~TestNode() override { --s_live; }

    // Test nodes alive in the process.
    static inline std::atomic<int> s_live{0};

    HRESULT put_Value(LONG value) override {
        m_value = value;
        SetDirty();
        return S_OK;
    }
    HRESULT get_Value(LONG* value) override {
        if (!value)
            return E_POINTER;
        *value = m_value;
        return S_OK;
    }
    HRESULT put_Name(BSTR name) override {
        // Takes the length from the BSTR itself instead of searching for a terminator, so embedded
        // null characters survive. A null name is stored as an empty Bstr.
        m_name = name ? zolt::Bstr(std::u16string_view(name, SysStringLen(name))) : zolt::Bstr();
        SetDirty();
        return S_OK;
    }
    // Hands out a fresh copy whose ownership passes to the caller, who has to free it. The node's
    // own name is unaffected.
    HRESULT get_Name(BSTR* name) override {
        if (!name)
            return E_POINTER;
        *name = zolt::Bstr(m_name).Detach();
        return S_OK;
    }
    // The node shares the child rather than copying it and holds a reference until it is replaced
    // or the node dies. Null removes the child.
    HRESULT putref_Child(IUnknown* child) override {
        m_ipChild = child;
        SetDirty();
        return S_OK;
    }
    HRESULT get_Child(IUnknown** child) override { return m_ipChild.CopyTo(child); }
    // Does not mark the node as dirty, because the switch is not part of the saved state.
    void FailSaves(bool fail) override { m_bFailSaves = fail; }

    HRESULT GetClassID(CLSID* clsid) override {
        if (!clsid)
            return E_POINTER;
        *clsid = m_clsid;
        return S_OK;
    }

    // Writes version, value, name and child in the order Load reads them, so the two must be
    // changed together. The first failure skips the remaining writes, and each way out passes its
    // result through SaveCompleted.
    HRESULT Save(IStream* stream, BOOL clearDirty) override {
        // Fails before anything is written, so the stream is left as it was.
        if (m_bFailSaves)
            return SaveCompleted(E_FAIL, clearDirty);
        HRESULT hr = Qon::QonStreamWrite(stream, kVersion);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, m_value);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWriteBstr(stream, m_name.Get());
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(stream, m_ipChild.Get());
        return SaveCompleted(hr, clearDirty);
    }

    // Fields are stored as they arrive: a failing load leaves a partial object,
    // which is what Assign has to undo.
    HRESULT Load(IStream* stream) override {
        int16_t version = 0;
        HRESULT hr = Qon::QonStreamReadExact(stream, &version);
        if (FAILED(hr))
            return hr;
        // A version above 1 is refused before any field has been changed.
        if (version > kVersion)
            return ZKR_E_STREAMVERSION;
        hr = Qon::QonStreamReadExact(stream, &m_value);
        if (FAILED(hr))
            return hr;
        // Placed after the value has been read, so the broken class fails with its value already
        // replaced but name and child still old.
        if (m_clsid == CLSID_BrokenTestNode)
            return E_FAIL;
        hr = Qon::QonStreamReadBstr(stream, m_name.Put());
        if (FAILED(hr))
            return hr;
        return Qon::LoadObject(stream, iid_of<IUnknown>(), m_ipChild.PutVoid());
    }

private:
    // Raise this when fields are added to Save, and let Load skip those fields for lower versions.
    static constexpr int16_t kVersion = 1;
    CLSID m_clsid;
    LONG m_value = 0;
    zolt::Bstr m_name;
    ComPtr<IUnknown> m_ipChild;
    bool m_bFailSaves = false;
};

// The node is dirty on return, because the value is set through put_Value.
inline ComPtr<ITestNode> MakeTestNode(LONG value, const CLSID& clsid = CLSID_TestNode) {
    ComPtr<ITestNode> node = MakeComObject<TestNode>(clsid);
    node->put_Value(value);
    return node;
}

// Creates nodes of the one class identifier it was built with, so a single factory type serves all
// three classes.
class TestNodeFactory : public ComObject<TestNodeFactory, IClassFactory> {
public:
    explicit TestNodeFactory(const CLSID& clsid) : m_clsid(clsid) {}
    // Clears the output before any other check, so the caller finds null there when aggregation is
    // refused or memory runs out.
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        ComPtr<TestNode> node = MakeComObject<TestNode>(m_clsid);
        if (!node)
            return E_OUTOFMEMORY;
        // The local pointer holds the node during the query, which adds the caller's own
        // reference. If the interface is not supported, the node is destroyed on return.
        return node->QueryInterface(iid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    CLSID m_clsid;
};

// The class provider: answers for the three known identifiers and returns
// CLASS_E_CLASSNOTAVAILABLE for others, such as CLSID_UnregisteredTestNode.
inline HRESULT TestNodeClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (clsid != CLSID_TestNode && clsid != CLSID_OtherTestNode && clsid != CLSID_BrokenTestNode)
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<TestNodeFactory> factory = MakeComObject<TestNodeFactory>(clsid);
    if (!factory)
        return E_OUTOFMEMORY;
    return factory->QueryInterface(iid, ppv);
}

// Keeps the provider registered for the lifetime of the object. Declare it before creating nodes
// by class identifier, and keep it alive while saved children are loaded.
class ScopedTestNodeClasses {
public:
    ScopedTestNodeClasses() { zolt::RegisterClassProvider(&TestNodeClassObject); }
    ~ScopedTestNodeClasses() { zolt::UnregisterClassProvider(&TestNodeClassObject); }
    // Not copyable, since each copy's destructor would unregister the same provider again.
    ScopedTestNodeClasses(const ScopedTestNodeClasses&) = delete;
    ScopedTestNodeClasses& operator=(const ScopedTestNodeClasses&) = delete;
};

}  // namespace zolt_test
