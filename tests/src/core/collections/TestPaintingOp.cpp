/*
 * Builds three small reference-counted ops and the class provider that creates them by identifier.
 * Each Make allocates without throwing and returns null on failure; the Duplicate methods call a
 * Make and detach its reference to the caller. Register installs TestClassObject, which matches
 * the class identifier to a creator function and wraps it in a TestFactory, whose CreateInstance
 * runs that function. The shared op sits in a global behind a mutex, and SetShared has to put one
 * there before its class can be created.
 */
#include "TestPaintingOp.h"

#include <mutex>
#include <new>

namespace ZKRTest {

ComPtr<IZKRPaintingOp> TestPlainOp::Make() {
    auto* op = new (std::nothrow) TestPlainOp();
    ComPtr<IZKRPaintingOp> result;
    // Attach adopts the pointer without adding a reference, so the returned pointer is the sole
    // owner.
    if (op)
        result = ComPtr<IZKRPaintingOp>::Attach(op);
    return result;
}

HRESULT TestPlainOp::Duplicate(IZKRPaintingOp** ppiCopy) {
    if (!ppiCopy)
        return E_POINTER;
    *ppiCopy = Make().Detach();
    return *ppiCopy ? S_OK : E_OUTOFMEMORY;
}

ComPtr<IZKRSimplePaintingOp> TestOpWithoutItem::Make() {
    auto* op = new (std::nothrow) TestOpWithoutItem();
    ComPtr<IZKRSimplePaintingOp> result;
    if (op)
        result = ComPtr<IZKRSimplePaintingOp>::Attach(op);
    return result;
}

HRESULT TestOpWithoutItem::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_TestOpWithoutItem;
    return S_OK;
}

// Reads nothing because Save writes nothing; the stream stays where it was for whatever follows.
HRESULT TestOpWithoutItem::Load(IStream*) {
    return S_OK;
}

HRESULT TestOpWithoutItem::Save(IStream*, BOOL clearDirty) {
    return SaveCompleted(S_OK, clearDirty);
}

HRESULT TestOpWithoutItem::Duplicate(IZKRPaintingOp** ppiCopy) {
    if (!ppiCopy)
        return E_POINTER;
    *ppiCopy = Make().Detach();
    return *ppiCopy ? S_OK : E_OUTOFMEMORY;
}

ComPtr<TestPaintingOp> TestPaintingOp::Make(LONG value) {
    return ComPtr<TestPaintingOp>::Attach(new (std::nothrow) TestPaintingOp(value));
}

HRESULT TestPaintingOp::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

// Reads the fields in the order Save writes them: version, then value.
HRESULT TestPaintingOp::Load(IStream* stream) {
    SHORT version = 0;
    HRESULT hr = Qon::QonStreamReadExact(stream, &version);
    if (FAILED(hr))
        return hr;
    // Refused before the value is read, so version 2 leaves m_value as it was and the stream just
    // past the version.
    if (version > 1)
        return ZKR_E_STREAMVERSION;
    hr = Qon::QonStreamReadExact(stream, &m_value);
    // The dirty flag is cleared only once the whole op has been read.
    if (SUCCEEDED(hr))
        SetDirty(false);
    return hr;
}

HRESULT TestPaintingOp::Save(IStream* stream, BOOL clearDirty) {
    HRESULT hr = Qon::QonStreamWrite(stream, static_cast<SHORT>(1));
    // A failed version write skips the value, and SaveCompleted gets that first failure code.
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_value);
    return SaveCompleted(hr, clearDirty);
}

HRESULT TestPaintingOp::Duplicate(IZKRPaintingOp** ppiCopy) {
    if (!ppiCopy)
        return E_POINTER;
    *ppiCopy = nullptr;
    // The output is already null here, so an injected failure hands out nothing. Success codes in
    // duplicateFailure, S_FALSE included, do not stop the copy.
    if (FAILED(duplicateFailure))
        return duplicateFailure;
    if (duplicateAsPlainOp) {
        *ppiCopy = TestPlainOp::Make().Detach();
    } else {
        // The copy carries the value alone: its class identifier and both knobs start from their
        // defaults.
        ComPtr<TestPaintingOp> copy = Make(m_value);
        if (copy)
            *ppiCopy = copy.Detach()->Op();
    }
    return *ppiCopy ? S_OK : E_OUTOFMEMORY;
}

// The returned pointer is not counted, since the local reference ends with the function; whoever
// owns the element must keep it alive. Other classes, and elements without the interface, give
// null.
TestPaintingOp* AsTestOp(IUnknown* element) {
    const ComPtr<IZKRSimplePaintingOp> op = QueryAs<IZKRSimplePaintingOp>(element);
    return dynamic_cast<TestPaintingOp*>(op.Get());
}

// Gives -1 when the fetch fails or the slot is empty, and -2 when the element is not a
// TestPaintingOp. Ops holding those two values cannot be told from these cases.
LONG ValueAt(IZKRCollection* collection, LONG index) {
    ComPtr<IUnknown> element;
    if (FAILED(collection->get_ElementInternal(index, element.Put())) || !element)
        return -1;
    TestPaintingOp* op = AsTestOp(element.Get());
    return op ? op->Value() : -2;
}

namespace {

std::mutex g_sharedMutex;
ComPtr<TestPaintingOp> g_shared;

using Creator = HRESULT (*)(REFIID iid, void** ppv);

HRESULT CreateTestOp(REFIID iid, void** ppv) {
    ComPtr<TestPaintingOp> op = TestPaintingOp::Make();
    // QueryInterface adds the caller's reference before the local one is released; if it refuses
    // the interface, the new op goes away here.
    return op ? op->Op()->QueryInterface(iid, ppv) : E_OUTOFMEMORY;
}

HRESULT CreateOpWithoutItem(REFIID iid, void** ppv) {
    ComPtr<IZKRSimplePaintingOp> op = TestOpWithoutItem::Make();
    return op ? op->QueryInterface(iid, ppv) : E_OUTOFMEMORY;
}

HRESULT CreateSharedOp(REFIID iid, void** ppv) {
    // Held until QueryInterface has added its reference, so SetShared cannot replace the op in
    // between.
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    return g_shared ? g_shared->Op()->QueryInterface(iid, ppv) : E_FAIL;
}

// One factory class serves the three identifiers; only the creator function it is given differs.
class TestFactory : public ComObject<TestFactory, IClassFactory> {
public:
    explicit TestFactory(Creator create) : m_create(create) {}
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

HRESULT TestClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    Creator create = nullptr;
    if (clsid == CLSID_TestPaintingOp)
        create = &CreateTestOp;
    else if (clsid == CLSID_TestOpWithoutItem)
        create = &CreateOpWithoutItem;
    else if (clsid == CLSID_TestSharedOp)
        create = &CreateSharedOp;
    else
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<TestFactory> factory = MakeComObject<TestFactory>(create);
    return factory ? factory->QueryInterface(iid, ppv) : E_OUTOFMEMORY;
}

}  // namespace

void TestOpClasses::Register() {
    // A function-local static, so the provider is registered once however many tests call this.
    static const HRESULT registered = zolt::RegisterClassProvider(&TestClassObject);
    (void)registered;
}

void TestOpClasses::SetShared(TestPaintingOp* op) {
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    // Null empties the slot, after which CreateSharedOp returns E_FAIL.
    g_shared = op;
}

}  // namespace ZKRTest
