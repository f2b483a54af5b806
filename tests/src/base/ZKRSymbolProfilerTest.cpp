// The symbol profiler: created through its factory, its two process-wide
// switches, its interfaces and class identity.
#include <gtest/gtest.h>

#include "TestObjects.h"
#include "base/ZKRSymbolProfiler.h"
#include "com/Instance.h"
#include "ostrivel/IClassID.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

class SymbolProfilerTest : public ModuleTest {
protected:
    // The switches belong to the process, not to a profiler, so a test that turned them off would
    // change what later tests see. Both are put back on after each test.
    void TearDown() override {
        RestoreSwitches();
        ModuleTest::TearDown();
    }
    static void RestoreSwitches() {
        // This profiler lives only for the two calls. The values it writes stay behind when it is
        // released.
        ComPtr<IZKRSymbolProfiler> profiler = Create();
        profiler->put_DrawEnabled(VARIANT_TRUE);
        profiler->put_FilterPatternMarkers(VARIANT_TRUE);
    }
    static ComPtr<IZKRSymbolProfiler> Create() {
        ComPtr<IZKRSymbolProfiler> profiler;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSymbolProfiler, profiler.Put()), S_OK);
        return profiler;
    }
};

TEST_F(SymbolProfilerTest, SwitchesAreOnAtLoad) {
    // Read through the free functions, without creating a profiler first. The check holds in a
    // shared process only because TearDown restores the values.
    EXPECT_EQ(ZKR::SymbolProfilerDrawEnabled(), VARIANT_TRUE);
    EXPECT_EQ(ZKR::SymbolProfilerFilterPatternMarkers(), VARIANT_TRUE);
}

TEST_F(SymbolProfilerTest, SwitchesOutliveTheProfilerThatSetThem) {
    {
        ComPtr<IZKRSymbolProfiler> profiler = Create();
        EXPECT_EQ(profiler->put_DrawEnabled(VARIANT_FALSE), S_OK);
        EXPECT_EQ(profiler->put_FilterPatternMarkers(VARIANT_FALSE), S_OK);
    }
    EXPECT_EQ(ZKR::SymbolProfilerDrawEnabled(), VARIANT_FALSE);
    EXPECT_EQ(ZKR::SymbolProfilerFilterPatternMarkers(), VARIANT_FALSE);

    // Another profiler writes the same process-wide values, unchanged.
    ComPtr<IZKRSymbolProfiler> other = Create();
    // 5 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, which is 0. Reading it back shows
    // that the setter stores the value without normalising it, and the other switch stays as it
    // was.
    EXPECT_EQ(other->put_DrawEnabled(5), S_OK);
    EXPECT_EQ(ZKR::SymbolProfilerDrawEnabled(), 5);
    EXPECT_EQ(ZKR::SymbolProfilerFilterPatternMarkers(), VARIANT_FALSE);
}

TEST_F(SymbolProfilerTest, AnswersItsInterfacesAndItsClassIdentity) {
    ComPtr<IZKRSymbolProfiler> profiler = Create();
    EXPECT_TRUE(profiler.As<IMarshal>());
    ComPtr<IClassID> classId = profiler.As<IClassID>();
    ASSERT_TRUE(classId);
    CLSID clsid{};
    EXPECT_EQ(classId->GetCLSID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRSymbolProfiler);
    EXPECT_TRUE(
        FAILED(classId->QueryInterface(iid_of<IPersistStream>(), ComPtr<IUnknown>().PutVoid())));

    // Built directly, outside the factory, to reach the class's own methods. InternalRelease then
    // gives up the construction reference.
    auto* object = new ZKR::ZKRSymbolProfiler();
    EXPECT_EQ(std::u16string_view(object->GetClassName()), u"ZKRSymbolProfiler");
    EXPECT_EQ(object->GetCLSID(nullptr), E_POINTER);
    object->InternalRelease();
}

TEST_F(SymbolProfilerTest, CanBeAggregated) {
    ComPtr<TestAggregator> outer = MakeComObject<TestAggregator>();
    // COM lets an aggregated object be created only with a request for IUnknown. The pointer
    // returned is the inner's non-delegating one, which the outer keeps.
    ASSERT_EQ(CoCreateInstance(CLSID_ZKRSymbolProfiler, outer->GetUnknown(), CLSCTX_INPROC_SERVER,
                               iid_of<IUnknown>(), outer->m_inner.PutVoid()),
              S_OK);
    ComPtr<IZKRSymbolProfiler> profiler = QueryAs<IZKRSymbolProfiler>(outer.Get());
    ASSERT_TRUE(profiler);
    EXPECT_EQ(QueryAs<IUnknown>(profiler.Get()).Get(), outer->GetUnknown());
    // Released before the inner, since its reference is counted on the outer and does not keep the
    // inner alive.
    profiler = nullptr;
    outer->m_inner = nullptr;
}

}  // namespace
}  // namespace zolt::test
