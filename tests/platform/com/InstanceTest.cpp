/*
 * Checks how class providers are registered and how objects are created through them. A creation
 * request goes to a provider function, which returns a class factory, which makes the widget. Each
 * numbered provider produces widgets that report its number, so a test can tell which provider
 * answered. The provider list is shared by the whole process, so the fixture removes the test
 * providers after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "com/ComObject.h"
#include "com/Instance.h"

// Test interfaces: the identifier trait is specialised at global scope.
struct IWidget : IUnknown {
    virtual int Id() = 0;
};
ZOLT_DECLARE_IID(IWidget, "{6D1C2B3A-0000-4000-8000-000000000001}");

// No widget implements this interface, so asking for it reaches an existing class and fails only
// at the query.
struct INotOffered : IUnknown {};
ZOLT_DECLARE_IID(INotOffered, "{6D1C2B3A-0000-4000-8000-000000000002}");

namespace {

constexpr CLSID kWidget = MakeGuid("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
constexpr CLSID kUnknownClass = MakeGuid("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1}");

template <int N>
class Widget : public ComObject<Widget<N>, IWidget> {
public:
    int Id() override { return N; }
};

template <int N>
class WidgetFactory : public ComObject<WidgetFactory<N>, IClassFactory> {
public:
    // The output is cleared before anything can fail. The query takes the caller's own reference;
    // when it fails, the local pointer holds the last one and the widget is destroyed on return.
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        ComPtr<Widget<N>> widget = MakeComObject<Widget<N>>();
        return widget->QueryInterface(iid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

// Each N gives a separate function, and its address is what registering and unregistering go by.
template <int N>
HRESULT Provider(REFCLSID clsid, REFIID iid, void** ppv) {
    *ppv = nullptr;
    // This code means "not mine" and lets the search go on; other failures end it.
    if (clsid != kWidget)
        return CLASS_E_CLASSNOTAVAILABLE;
    // The temporary factory lives until the query has finished, and the caller's reference keeps
    // it alive after that.
    return MakeComObject<WidgetFactory<N>>()->QueryInterface(iid, ppv);
}

// Knows the class but fails in a way that must reach the caller.
HRESULT FailingProvider(REFCLSID clsid, REFIID, void** ppv) {
    *ppv = nullptr;
    return clsid == kWidget ? E_OUTOFMEMORY : CLASS_E_CLASSNOTAVAILABLE;
}

class Instance : public testing::Test {
protected:
    // Runs even when a test stops at a failed assertion. It names providers that a test may not
    // have registered, so removing an absent one has to be harmless.
    void TearDown() override {
        zolt::UnregisterClassProvider(&Provider<1>);
        zolt::UnregisterClassProvider(&Provider<2>);
        zolt::UnregisterClassProvider(&FailingProvider);
    }
    // Returns the widget's number, or the HRESULT when creation fails. Failure codes are negative,
    // so they cannot be mistaken for 1 or 2; success without an object gives 0.
    static int CreatedId() {
        ComPtr<IWidget> widget;
        const HRESULT hr = CreateInstanceAs(kWidget, widget.Put());
        return SUCCEEDED(hr) && widget ? widget->Id() : hr;
    }
};

TEST_F(Instance, CreatesThroughTheNewestProvider) {
    ASSERT_EQ(zolt::RegisterClassProvider(&Provider<1>), S_OK);
    EXPECT_EQ(CreatedId(), 1);
    ASSERT_EQ(zolt::RegisterClassProvider(&Provider<2>), S_OK);
    EXPECT_EQ(CreatedId(), 2);
    // Registering again neither duplicates nor reorders.
    ASSERT_EQ(zolt::RegisterClassProvider(&Provider<1>), S_OK);
    EXPECT_EQ(CreatedId(), 2);
    zolt::UnregisterClassProvider(&Provider<2>);
    EXPECT_EQ(CreatedId(), 1);
    zolt::UnregisterClassProvider(&Provider<1>);
    EXPECT_EQ(CreatedId(), REGDB_E_CLASSNOTREG);
}

TEST_F(Instance, ReportsUnknownClassesAndMissingInterfaces) {
    ASSERT_EQ(zolt::RegisterClassProvider(&Provider<1>), S_OK);
    // Starting from a non-null marker shows that a failed creation clears the output.
    void* out = reinterpret_cast<void*>(uintptr_t{1});
    EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, iid_of<IWidget>(), &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(uintptr_t{1});
    EXPECT_EQ(CoCreateInstance(kWidget, nullptr, CLSCTX_ALL, iid_of<INotOffered>(), &out),
              E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // The class is registered, but only in-process, so a request for a local server alone does not
    // find it.
    EXPECT_EQ(CoCreateInstance(kWidget, nullptr, CLSCTX_LOCAL_SERVER, iid_of<IWidget>(), &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(kWidget, nullptr, CLSCTX_ALL, iid_of<IWidget>(), nullptr),
              E_POINTER);
    EXPECT_EQ(CoGetClassObject(kWidget, CLSCTX_ALL, nullptr, iid_of<IClassFactory>(), nullptr),
              E_POINTER);
    EXPECT_EQ(zolt::RegisterClassProvider(nullptr), E_POINTER);

    // A provider that knows the class decides, even when it fails.
    ASSERT_EQ(zolt::RegisterClassProvider(&FailingProvider), S_OK);
    EXPECT_EQ(CreatedId(), E_OUTOFMEMORY);
}

// Provider 1 stays registered throughout while provider 2 comes and goes. Each of the 800
// creations must therefore find one or the other; any other result is an error code from a
// half-changed list.
TEST_F(Instance, ConcurrentCreationAndRegistration) {
    ASSERT_EQ(zolt::RegisterClassProvider(&Provider<1>), S_OK);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const int id = CreatedId();
                if (id != 1 && id != 2)
                    ++failures;
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        zolt::RegisterClassProvider(&Provider<2>);
        zolt::UnregisterClassProvider(&Provider<2>);
    }
    // The count is final only after the threads have ended, and they use failures and the provider
    // list until then.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
