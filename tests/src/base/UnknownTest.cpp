// The component bases: identity rules, tear-offs, aggregation through the
// controlling unknown, helpers and embedded objects, the module object count.
#include <gtest/gtest.h>

#include "TestObjects.h"
#include "base/TearOffs.h"
#include "com/OleAuto.h"
#include "com/Registry.h"
#include "ostrivel/ClassIds.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

class ComponentBaseTest : public ModuleTest {
protected:
    // A new object starts with one reference. Attach takes that one over without adding another,
    // so releasing the returned pointer destroys the object.
    ComPtr<ITestDerived> MakeObject() { return ComPtr<ITestDerived>::Attach(new TestObject()); }
};

TEST_F(ComponentBaseTest, NullOutPointerIsRefusedWithoutSideEffects) {
    // Held as a raw pointer because InternalQueryInterface and InternalRelease belong to the
    // class, not to its interfaces. The test therefore has to give up the construction reference
    // itself.
    auto* object = new TestObject();
    const LONG live = ModuleObjectCount();
    EXPECT_EQ(object->InternalQueryInterface(iid_of<IUnknown>(), nullptr), E_POINTER);
    EXPECT_EQ(object->InternalQueryInterface(iid_of<IClassID>(), nullptr), E_POINTER);
    EXPECT_EQ(object->QueryInterface(iid_of<ITestOther>(), nullptr), E_POINTER);
    EXPECT_EQ(ModuleObjectCount(), live);
    // Zero proves that none of the refused queries took a reference. That covers the IClassID
    // request too, where a tear-off made before the null check would still hold its owner.
    EXPECT_EQ(object->InternalRelease(), 0u);
}

TEST_F(ComponentBaseTest, AnswersListedInterfacesTheirParentsAndTheMarshaller) {
    ComPtr<ITestDerived> object = MakeObject();
    // ITestBase is not in the class's own interface list: it is found because ITestDerived names
    // it as its parent in its identifier declaration.
    EXPECT_EQ(object.As<ITestBase>()->BaseValue(), 1);
    EXPECT_EQ(object.As<ITestOther>()->OtherValue(), 3);
    EXPECT_TRUE(object.As<IMarshal>());

    // A non-null start value shows that a failed query clears the out pointer instead of leaving
    // it as it was.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(iid_of<ITestNobody>(), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ComponentBaseTest, ErrorInfoIsNeverOffered) {
    ComPtr<ITestDerived> object = MakeObject();
    void* info = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(iid_of<ISupportErrorInfo>(), &info), E_NOINTERFACE);
    EXPECT_EQ(info, nullptr);
}

TEST_F(ComponentBaseTest, IUnknownIsTheSameThroughEveryInterface) {
    ComPtr<ITestDerived> object = MakeObject();
    ComPtr<IUnknown> identity = object.As<IUnknown>();
    ASSERT_TRUE(identity);
    // COM compares objects by their IUnknown pointer, so each route to it must give the same
    // address, including the route through the marshaller.
    EXPECT_EQ(QueryAs<IUnknown>(object.As<ITestOther>().Get()), identity);
    EXPECT_EQ(QueryAs<IUnknown>(object.As<IMarshal>().Get()), identity);
    EXPECT_EQ(QueryAs<IUnknown>(identity.Get()), identity);
    // And the identity leads back to the interfaces.
    EXPECT_EQ(QueryAs<ITestDerived>(identity.Get()), object);
}

TEST_F(ComponentBaseTest, EveryClassIdRequestMakesItsOwnTearOff) {
    ComPtr<ITestDerived> object = MakeObject();
    const ULONG before = RefCount(object.Get());
    {
        ComPtr<IClassID> first = object.As<IClassID>();
        ComPtr<IClassID> second = object.As<IClassID>();
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.Get(), second.Get());
        // Each tear-off holds one reference on its owner, so two of them add two. Both are gone
        // after the block, and the count is back where it began.
        EXPECT_EQ(RefCount(object.Get()), before + 2);
        // A tear-off's IUnknown is its owner's.
        EXPECT_EQ(QueryAs<IUnknown>(first.Get()), object.As<IUnknown>());
        CLSID clsid{};
        EXPECT_EQ(first->GetCLSID(&clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_TestObject);
    }
    EXPECT_EQ(RefCount(object.Get()), before);
}

TEST_F(ComponentBaseTest, TearOffKeepsItsOwnerAliveWithoutCountingAsAnObject) {
    // The pointer from MakeObject is a temporary that dies at the end of this statement, which
    // leaves the tear-off as the only thing holding the object.
    ComPtr<IClassID> tearOff = MakeObject().As<IClassID>();
    ASSERT_TRUE(tearOff);
    EXPECT_EQ(ModuleObjectCount(), StartObjectCount() + 1);
    // The tear-off counts its own references, starting at one. Only its last release gives up the
    // one it holds on the owner.
    EXPECT_EQ(tearOff->AddRef(), 2u);
    EXPECT_EQ(tearOff->Release(), 1u);
    CLSID clsid{};
    EXPECT_EQ(tearOff->GetCLSID(&clsid), S_OK);
    EXPECT_EQ(tearOff->GetCLSID(nullptr), E_POINTER);
    tearOff = nullptr;
    EXPECT_EQ(ModuleObjectCount(), StartObjectCount());
}

TEST_F(ComponentBaseTest, ProgIdComesFromTheRegistry) {
    // The registry is reset before and after, so the first half starts without a registered name
    // and the entry written below does not reach other tests.
    registry::ResetForTests();
    ComPtr<IClassID> classId = MakeObject().As<IClassID>();
    ASSERT_TRUE(classId);

    // Kept as a raw BSTR because a failing GetProgID leaves the variable untouched, unlike
    // QueryInterface. An owning wrapper would try to free this marker value.
    BSTR name = reinterpret_cast<BSTR>(uintptr_t{1});
    const HRESULT unregistered = classId->GetProgID(&name);
    LPOLESTR direct = nullptr;
    EXPECT_EQ(unregistered, ProgIDFromCLSID(CLSID_TestObject, &direct));
    EXPECT_TRUE(FAILED(unregistered));
    EXPECT_EQ(name, reinterpret_cast<BSTR>(uintptr_t{1}));
    EXPECT_EQ(classId->GetProgID(nullptr), E_POINTER);

    HKEY key = nullptr;
    // The key path spells out the same identifier as CLSID_TestObject, so the two have to be
    // changed together.
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{6E1C0B6A-0D51-4E58-9E53-1B8E0A6C2F10}\\ProgID",
                        0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const char16_t text[] = u"zoltOstrivel.TestObject.1";
    // sizeof gives the size in bytes and includes the terminator, as REG_SZ data expects.
    ASSERT_EQ(
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
        ERROR_SUCCESS);
    RegCloseKey(key);

    Bstr progId;
    ASSERT_EQ(classId->GetProgID(progId.Put()), S_OK);
    EXPECT_EQ(progId.View(), u"zoltOstrivel.TestObject.1");
    registry::ResetForTests();
}

TEST_F(ComponentBaseTest, ObjectCountFollowsLiveObjectsAndHelpers) {
    {
        ComPtr<ITestDerived> a = MakeObject();
        ComPtr<ITestDerived> b = MakeObject();
        ComPtr<ITestOther> helper = ComPtr<ITestOther>::Attach(new TestHelper());
        // Two full objects and one helper make three: classes on SimpleUnknown are counted like
        // the others.
        EXPECT_EQ(ModuleObjectCount(), StartObjectCount() + 3);
        ComPtr<ITestDerived> again = a;  // another reference is no other object
        EXPECT_EQ(ModuleObjectCount(), StartObjectCount() + 3);
    }
    EXPECT_EQ(ModuleObjectCount(), StartObjectCount());
}

TEST_F(ComponentBaseTest, AggregatedObjectDelegatesToItsOuter) {
    ComPtr<TestAggregator> outer = MakeComObject<TestAggregator>();
    // The inner object gets the outer's unknown as its controlling unknown. Its construction
    // reference then passes to m_inner through the non-delegating unknown, the one pointer whose
    // count is the inner's own.
    auto* inner = new TestObject(outer->GetUnknown());
    outer->m_inner = ComPtr<IUnknown>::Attach(inner->GetInternalUnknown());

    // Through the aggregate the inner interfaces are found, and every
    // reference they take is the outer's.
    ComPtr<ITestOther> other = QueryAs<ITestOther>(outer.Get());
    ASSERT_TRUE(other);
    const ULONG outerCount = outer->Count();
    other->AddRef();
    EXPECT_EQ(outer->Count(), outerCount + 1);
    other->Release();

    // IUnknown asked of an inner interface is the outer's identity; the inner
    // unknown itself stays distinct.
    ComPtr<IUnknown> identity = QueryAs<IUnknown>(other.Get());
    EXPECT_EQ(identity.Get(), outer->GetUnknown());
    EXPECT_NE(identity.Get(), inner->GetInternalUnknown());
    EXPECT_EQ(QueryAs<ITestOuter>(other.Get()).Get(), static_cast<ITestOuter*>(outer.Get()));
    // The inner's own unknown answers for the inner object alone.
    EXPECT_EQ(QueryAs<ITestOuter>(inner->GetInternalUnknown()), nullptr);

    // These two go first because their references are on the outer, not on the inner. They would
    // not keep the inner alive, and other would be left pointing into a destroyed object.
    other = nullptr;
    identity = nullptr;
    outer->m_inner = nullptr;  // the outer's release of the inner destroys it
    // The outer is still alive here, so the match also shows that the aggregator itself is not
    // part of this count.
    EXPECT_EQ(ModuleObjectCount(), StartObjectCount());
}

class HelperBaseTest : public ModuleTest {};

TEST_F(HelperBaseTest, SimpleUnknownIdentityAndLookup) {
    ComPtr<ITestOther> helper = ComPtr<ITestOther>::Attach(new TestHelper());
    ComPtr<IUnknown> identity = helper.As<IUnknown>();
    ASSERT_TRUE(identity);
    EXPECT_EQ(QueryAs<IUnknown>(identity.Get()), identity);
    EXPECT_EQ(QueryAs<ITestOther>(identity.Get()), helper);
    EXPECT_EQ(helper->QueryInterface(iid_of<IUnknown>(), nullptr), E_POINTER);

    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(helper->QueryInterface(iid_of<ISupportErrorInfo>(), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    none = reinterpret_cast<void*>(1);
    // A helper has no class identity, so unlike the full objects it makes no tear-off for this
    // request.
    EXPECT_EQ(helper->QueryInterface(iid_of<IClassID>(), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

TEST_F(HelperBaseTest, EmbeddedObjectLivesOnItsOwnersCount) {
    auto* owner = new TestOwner();
    ComPtr<ITestOther> ownerRef = ComPtr<ITestOther>::Attach(owner);
    const LONG live = ModuleObjectCount();

    // TestOwner does not list ITestBase. The query reaches the embedded member through the owner's
    // QueryExtra.
    ComPtr<ITestBase> embedded = ownerRef.As<ITestBase>();
    ASSERT_TRUE(embedded);
    EXPECT_EQ(embedded->BaseValue(), 7);
    EXPECT_EQ(ModuleObjectCount(), live);  // the embedded object is no object of its own
    // One reference from ownerRef and one from embedded, both on the owner. The embedded identity
    // taken below makes it three.
    EXPECT_EQ(RefCount(ownerRef.Get()), 2u);

    // IUnknown of the embedded object is its own sub-object, counted on the owner.
    ComPtr<IUnknown> embeddedIdentity = embedded.As<IUnknown>();
    EXPECT_NE(embeddedIdentity, ownerRef.As<IUnknown>());
    EXPECT_EQ(RefCount(ownerRef.Get()), 3u);

    embedded = nullptr;
    embeddedIdentity = nullptr;
    EXPECT_EQ(RefCount(ownerRef.Get()), 1u);
}

}  // namespace
}  // namespace zolt::test
