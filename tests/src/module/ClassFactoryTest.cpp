// Class factories: the three aggregation policies, failed constructions and
// checks, LockServer, the factory's own interface lookup.
#include <gtest/gtest.h>

#include "base/ClassFactory.h"
#include "module/ModuleEntry.h"
#include "ostrivel/IClassID.h"
#include "src/base/TestObjects.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

// Puts small test classes behind COM class factories and checks the result codes, what happens to
// the out pointer and how the module's object count moves. A test with one fixed policy gets its
// factory from the Factory template, while loops over policies call MakeClassFactory themselves. A
// global switch makes the next construction fail on demand, and TearDown sets it back so that it
// cannot spill into a later test.
class ClassFactoryTest : public ModuleTest {
protected:
    void TearDown() override {
        g_nextConstruction = Construction::Normal;
        ModuleTest::TearDown();
    }

    template <Aggregation Policy, class T = TestObject>
    static ComPtr<IClassFactory> Factory() {
        return ComPtr<IClassFactory>::Attach(MakeClassFactory<T>(Policy));
    }
};

TEST_F(ClassFactoryTest, WithoutOuterBuildsTheObjectAndHandsOverTheOnlyReference) {
    for (const Aggregation policy :
         {Aggregation::Accepted, Aggregation::AcceptedNotKept, Aggregation::Refused}) {
        // The policy is a loop variable here, and Factory needs it as a compile-time argument.
        ComPtr<IClassFactory> factory =
            ComPtr<IClassFactory>::Attach(MakeClassFactory<TestObject>(policy));
        ComPtr<ITestOther> object;
        ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<ITestOther>(), object.PutVoid()), S_OK);
        // A count of 2 would mean that the reference held during construction was not given up
        // after the interface lookup.
        EXPECT_EQ(RefCount(object.Get()), 1u);
        EXPECT_EQ(object->OtherValue(), 3);
    }
}

TEST_F(ClassFactoryTest, OuterUnknownFollowsThePolicy) {
    // Lives outside the loop so that it outlasts every inner object: by COM's rules an inner
    // object holds its outer without counting a reference.
    ComPtr<TestAggregator> outer = MakeComObject<TestAggregator>();
    struct Case {
        Aggregation policy;
        HRESULT withUnknown;
        bool keepsOuter;
    } cases[] = {
        {Aggregation::Accepted, S_OK, true},
        {Aggregation::AcceptedNotKept, S_OK, false},
        {Aggregation::Refused, CLASS_E_NOAGGREGATION, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        ComPtr<IClassFactory> factory =
            ComPtr<IClassFactory>::Attach(MakeClassFactory<TestObject>(c.policy));
        // Only IUnknown may be asked for with an outer unknown.
        void* written = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->CreateInstance(outer->GetUnknown(), iid_of<ITestOther>(), &written),
                  CLASS_E_NOAGGREGATION);
        // The marker value 1 is still there, so this refusal comes back without touching the out
        // pointer, whatever the policy.
        EXPECT_EQ(written, reinterpret_cast<void*>(1));

        ComPtr<IUnknown> inner;
        ASSERT_EQ(factory->CreateInstance(outer->GetUnknown(), iid_of<IUnknown>(), inner.PutVoid()),
                  c.withUnknown);
        if (FAILED(c.withUnknown)) {
            EXPECT_EQ(inner, nullptr);
            continue;
        }
        // The inner unknown answers the inner interfaces; their IUnknown is
        // the outer's when the outer is kept, the inner's own otherwise.
        ComPtr<ITestOther> other = QueryAs<ITestOther>(inner.Get());
        ASSERT_TRUE(other);
        // COM compares objects by their IUnknown pointer, so this shows which object the inner
        // interface claims to belong to.
        IUnknown* expected = c.keepsOuter ? outer->GetUnknown() : inner.Get();
        EXPECT_EQ(QueryAs<IUnknown>(other.Get()).Get(), expected);
    }
}

TEST_F(ClassFactoryTest, UnsupportedInterfaceDestroysTheNewObject) {
    ComPtr<IClassFactory> factory = Factory<Aggregation::Accepted>();
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, iid_of<ITestNobody>(), &object), E_NOINTERFACE);
    // Here the out pointer is cleared, unlike after a refused aggregation or a failed
    // construction, where it keeps its old value.
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(ModuleObjectCount(), StartObjectCount());
}

TEST_F(ClassFactoryTest, NullOutPointerIsRefused) {
    ComPtr<IClassFactory> factory = Factory<Aggregation::Accepted>();
    EXPECT_EQ(factory->CreateInstance(nullptr, iid_of<IUnknown>(), nullptr), E_POINTER);
    EXPECT_EQ(factory->QueryInterface(iid_of<IClassFactory>(), nullptr), E_POINTER);
}

TEST_F(ClassFactoryTest, FailedConstructionCreatesNothing) {
    // Exceptions must not cross the COM boundary: bad_alloc becomes E_OUTOFMEMORY, another
    // exception E_FAIL, and a failed check hands on its own code.
    struct Case {
        Construction construction;
        HRESULT expected;
    } cases[] = {
        {Construction::ThrowBadAlloc, E_OUTOFMEMORY},
        {Construction::ThrowOther, E_FAIL},
        {Construction::FailCheck, E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        for (const bool aggregated : {false, true}) {
            SCOPED_TRACE(static_cast<int>(c.construction));
            ComPtr<TestAggregator> outer = MakeComObject<TestAggregator>();
            ComPtr<IClassFactory> factory = Factory<Aggregation::Accepted, CheckedObject>();
            // Set last, once the outer object and the factory exist, so that the failure strikes
            // the object built by CreateInstance.
            g_nextConstruction = c.construction;
            void* written = reinterpret_cast<void*>(1);
            EXPECT_EQ(factory->CreateInstance(aggregated ? outer->GetUnknown() : nullptr,
                                              iid_of<IUnknown>(), &written),
                      c.expected);
            EXPECT_EQ(written, reinterpret_cast<void*>(1));
            // The outer object is still alive at this point, so the equal counts also show that it
            // is not counted itself.
            EXPECT_EQ(ModuleObjectCount(), StartObjectCount());
        }
    }
}

TEST_F(ClassFactoryTest, LockServerHoldsTheModule) {
    ComPtr<IClassFactory> factory = Factory<Aggregation::Refused>();
    const ULONG factoryCount = RefCount(factory.Get());
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    // A lock counts like one more living object, which is why the module then refuses to unload.
    EXPECT_EQ(ModuleObjectCount(), StartObjectCount() + 1);
    EXPECT_EQ(ModuleCanUnloadNow(), S_FALSE);
    EXPECT_EQ(RefCount(factory.Get()), factoryCount);
    // Each lock needs its unlock, or the module's count would stay one too high.
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(ModuleObjectCount(), StartObjectCount());
}

TEST_F(ClassFactoryTest, FactoryAnswersOnlyItsOwnInterfaces) {
    ComPtr<IClassFactory> factory = Factory<Aggregation::Accepted>();
    // Asking for IUnknown must give the same pointer each time, since COM identity rests on it.
    EXPECT_EQ(QueryAs<IUnknown>(factory.Get()).Get(), static_cast<IUnknown*>(factory.Get()));
    EXPECT_EQ(QueryAs<IClassFactory>(factory.Get()), factory);
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->QueryInterface(iid_of<IClassID>(), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // Factories are not objects of the module.
    EXPECT_EQ(ModuleObjectCount(), StartObjectCount());
}

}  // namespace
}  // namespace zolt::test
