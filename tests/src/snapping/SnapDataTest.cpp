// The intersection and tangent data: creation, their lists, their checks
// and their growth failures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "AllocationFailure.h"
#include "com/ComPtr.h"
#include "com/Instance.h"
#include "engine/Results.h"
#include "module/ModuleEntry.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IClassID.h"
#include "ostrivel/IZKRSnapIntersectionData.h"
#include "ostrivel/IZKRSnapResult.h"
#include "ostrivel/IZKRSnapTangentData.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

using Trelmar::DPoint;

// Drives the snap result, intersection and tangent classes through their COM interfaces and checks
// what each call answers and what it leaves behind. This base adds nothing to ModuleTest. The two
// fixtures derived from it each create one data object per test and release it in TearDown. Most
// tests follow a refused or failed call with reads of the count and the stored entries, so a wrong
// answer and a damaged list both show. The two lists differ in their refusals: intersection data
// answers S_FALSE, tangent data answers an error code.
class SnapDataTest : public ModuleTest {};

// Every byte of the record set, the reserved ones included.
SnapIntersectionRecord Patterned(unsigned char seed) {
    SnapIntersectionRecord record;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
    // The cast keeps the low eight bits, so the pattern wraps: with seed 5, byte 36 is 257, stored
    // as 1. Two different seeds give records that differ in every byte, so one unwritten or
    // mixed-up byte is enough to fail a comparison.
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<unsigned char>(seed + 7 * i);
    return record;
}

bool SameBytes(const SnapIntersectionRecord& a, const SnapIntersectionRecord& b) {
    // Compares raw memory rather than named fields, so a copy that skips a reserved field is
    // noticed.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(SnapDataTest, TheModuleMakesTheThreeClasses) {
    const struct {
        CLSID clsid;
        IID iid;
        std::u16string name;
    } cases[] = {
        {CLSID_ZKRSnapResult, iid_of<IZKRSnapResult>(), u"ZKRSnapResult"},
        {CLSID_ZKRSnapIntersectionData, iid_of<IZKRSnapIntersectionData>(),
         u"ZKRSnapIntersectionData"},
        {CLSID_ZKRSnapTangentData, iid_of<IZKRSnapTangentData>(), u"ZKRSnapTangentData"},
    };
    for (const auto& c : cases) {
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(zolt::ModuleGetClassObject(c.clsid, iid_of<IClassFactory>(), factory.PutVoid()),
                  S_OK);
        ComPtr<IUnknown> made;
        // The pointer is requested as the class's own interface but held as IUnknown, which works
        // because every COM interface begins with IUnknown's methods.
        ASSERT_EQ(factory->CreateInstance(nullptr, c.iid, made.PutVoid()), S_OK);
        ComPtr<IClassID> identity = QueryAs<IClassID>(made.Get());
        // Fatal, because the next lines call through this pointer.
        ASSERT_TRUE(identity);
        CLSID clsid{};
        EXPECT_EQ(identity->GetCLSID(&clsid), S_OK);
        EXPECT_EQ(clsid, c.clsid);
        EXPECT_TRUE(QueryAs<IMarshal>(made.Get()));
        ComPtr<IUnknown> none;
        // The objects offer marshalling but neither error info nor stream persistence. One pointer
        // can take both queries because a refused query hands out no reference.
        EXPECT_EQ(made->QueryInterface(iid_of<ISupportErrorInfo>(), none.PutVoid()), E_NOINTERFACE);
        EXPECT_EQ(made->QueryInterface(iid_of<IPersistStream>(), none.PutVoid()), E_NOINTERFACE);
    }
}

class IntersectionDataTest : public SnapDataTest {
protected:
    void SetUp() override {
        SnapDataTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use m_data
        // without checking it.
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSnapIntersectionData, m_data.Put()), S_OK);
    }
    void TearDown() override {
        // Released by hand because the member's own destructor would run only after the base
        // TearDown had finished.
        m_data = nullptr;
        SnapDataTest::TearDown();
    }
    LONG Count() {
        // Starts at -1 so that a call that succeeds without writing cannot pass for an empty list.
        LONG count = -1;
        EXPECT_EQ(m_data->get_Count(&count), S_OK);
        return count;
    }
    ComPtr<IZKRSnapIntersectionData> m_data;
};

TEST_F(IntersectionDataTest, RecordsReadBackByteForByte) {
    const SnapIntersectionRecord first = Patterned(1);
    const SnapIntersectionRecord second = Patterned(90);
    EXPECT_EQ(m_data->Add(&first), S_OK);
    EXPECT_EQ(m_data->Add(&second), S_OK);
    EXPECT_EQ(Count(), 2);
    // Filled with a third pattern, so bytes that GetAt leaves untouched match neither stored
    // record.
    SnapIntersectionRecord got = Patterned(200);
    EXPECT_EQ(m_data->GetAt(0, &got), S_OK);
    EXPECT_TRUE(SameBytes(got, first));
    EXPECT_EQ(m_data->GetAt(1, &got), S_OK);
    EXPECT_TRUE(SameBytes(got, second));

    const SnapIntersectionRecord replaced = Patterned(33);
    // Replaces in place: the neighbour at index 1 and the count of 2 must both survive.
    EXPECT_EQ(m_data->SetAt(0, &replaced), S_OK);
    EXPECT_EQ(m_data->GetAt(0, &got), S_OK);
    EXPECT_TRUE(SameBytes(got, replaced));
    EXPECT_EQ(m_data->GetAt(1, &got), S_OK);
    EXPECT_TRUE(SameBytes(got, second));
    EXPECT_EQ(Count(), 2);
}

// Refused without a report and without writing.
TEST_F(IntersectionDataTest, NullRecordsAndIndicesOutsideAreAnsweredSFalse) {
    const SnapIntersectionRecord record = Patterned(5);
    // With one record stored, index 0 is the only valid one and index 1, equal to the count, is
    // the first outside.
    EXPECT_EQ(m_data->Add(&record), S_OK);
    const SnapIntersectionRecord sentinel = Patterned(77);
    SnapIntersectionRecord got = sentinel;
    const struct {
        std::string name;
        std::function<HRESULT()> call;
    } cases[] = {
        {"Add null", [&] { return m_data->Add(nullptr); }},
        {"GetAt null", [&] { return m_data->GetAt(0, nullptr); }},
        {"GetAt -1", [&] { return m_data->GetAt(-1, &got); }},
        {"GetAt count", [&] { return m_data->GetAt(1, &got); }},
        {"SetAt null", [&] { return m_data->SetAt(0, nullptr); }},
        {"SetAt -1", [&] { return m_data->SetAt(-1, &sentinel); }},
        {"SetAt count", [&] { return m_data->SetAt(1, &sentinel); }},
        {"get_Count null", [&] { return m_data->get_Count(nullptr); }},
    };
    // The lambdas run here, not when the table is built, so they act on the list and on got as
    // they stand now.
    for (const auto& c : cases)
        EXPECT_EQ(c.call(), S_FALSE) << c.name;
    // Both refused GetAt calls were given this same buffer, so one comparison covers them. The
    // read of index 0 below does the same for the refused SetAt calls.
    EXPECT_TRUE(SameBytes(got, sentinel));
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(m_data->GetAt(0, &got), S_OK);
    EXPECT_TRUE(SameBytes(got, record));
}

TEST_F(IntersectionDataTest, ClearLeavesNoRecord) {
    const SnapIntersectionRecord record = Patterned(5);
    EXPECT_EQ(m_data->Add(&record), S_OK);
    EXPECT_EQ(m_data->Add(&record), S_OK);
    EXPECT_EQ(m_data->Clear(), S_OK);
    EXPECT_EQ(Count(), 0);
    SnapIntersectionRecord got{};
    // Index 0 was valid before Clear and is now outside. The Add that follows shows that the
    // emptied list still takes records.
    EXPECT_EQ(m_data->GetAt(0, &got), S_FALSE);
    EXPECT_EQ(m_data->Add(&record), S_OK);
    EXPECT_EQ(Count(), 1);
}

TEST_F(IntersectionDataTest, AGrowthFailureLeavesTheListUnchanged) {
    const SnapIntersectionRecord record = Patterned(5);
    // Armed directly before the Add, so that no other allocation in the test uses up the failure.
    FailAllocation();
    EXPECT_EQ(m_data->Add(&record), E_OUTOFMEMORY);
    ASSERT_FALSE(DisarmAllocationFailure());
    EXPECT_EQ(Count(), 0);
    // The same record is added again: a count of 1 rather than 2 shows that the failed Add left no
    // half-made entry.
    EXPECT_EQ(m_data->Add(&record), S_OK);
    EXPECT_EQ(Count(), 1);
}

class TangentDataTest : public SnapDataTest {
protected:
    void SetUp() override {
        SnapDataTest::SetUp();
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSnapTangentData, m_data.Put()), S_OK);
    }
    void TearDown() override {
        m_data = nullptr;
        SnapDataTest::TearDown();
    }
    LONG Count() {
        LONG count = -1;
        EXPECT_EQ(m_data->get_Count(&count), S_OK);
        return count;
    }
    void Add(DPoint p) { ASSERT_EQ(m_data->AddPoint(&p), S_OK); }
    // The readers use EXPECT where Add uses ASSERT, because GoogleTest's fatal assertions only
    // compile in functions returning void. A fatal failure in Add leaves Add itself, not the
    // calling test.
    DPoint Point(LONG index) {
        DPoint p(-99, -99);
        EXPECT_EQ(m_data->GetPoint(index, &p), S_OK);
        return p;
    }
    DPoint Transformed(LONG index) {
        DPoint p(-99, -99);
        EXPECT_EQ(m_data->GetTransformedPoint(index, &p), S_OK);
        return p;
    }
    // Both reads outside the arrays: refused, nothing written.
    void ExpectNoTransformed(LONG index) {
        DPoint p(-99, -99);
        EXPECT_EQ(m_data->GetTransformedPoint(index, &p), ZKR_E_OUTOFRANGE) << index;
        EXPECT_EQ(p, DPoint(-99, -99));
    }
    ComPtr<IZKRSnapTangentData> m_data;
};

TEST_F(TangentDataTest, TransformFillsTheTransformedPointsAndKeepsThePoints) {
    // Transforming an empty list succeeds and produces no entries.
    const Trelmar::Transformation2D empty(2, 0, 10, 0, 2, 0);
    EXPECT_EQ(m_data->Transform(&empty), S_OK);
    ExpectNoTransformed(0);

    Add({1, 2});
    // The arguments read row by row: x' = 2x + 0y + 10 and y' = 0x + 2y + 0, so (1, 2) becomes
    // (12, 4).
    const Trelmar::Transformation2D matrix(2, 0, 10, 0, 2, 0);
    EXPECT_EQ(m_data->Transform(&matrix), S_OK);
    EXPECT_EQ(Transformed(0), DPoint(12, 4));
    EXPECT_EQ(Point(0), DPoint(1, 2));
    EXPECT_EQ(Count(), 1);

    // A second Transform replaces the first one's points.
    Add({3, -1});
    // Here x' = -y and y' = x + 5, so (1, 2) gives (-2, 6) and (3, -1) gives (1, 8). The input is
    // the original points: starting from the earlier result (12, 4) would give (-4, 17).
    const Trelmar::Transformation2D turn(0, -1, 0, 1, 0, 5);
    EXPECT_EQ(m_data->Transform(&turn), S_OK);
    EXPECT_EQ(Transformed(0), DPoint(-2, 6));
    EXPECT_EQ(Transformed(1), DPoint(1, 8));
    ExpectNoTransformed(2);
}

TEST_F(TangentDataTest, APointAddedAfterTransformHasNoTransformedEntry) {
    Add({1, 2});
    const Trelmar::Transformation2D matrix(2, 0, 10, 0, 2, 0);
    EXPECT_EQ(m_data->Transform(&matrix), S_OK);
    // The arrays now differ in length, two points against one transformed point, and get_Count
    // reports the points. A caller must run Transform again before reading index 1.
    Add({5, 5});
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Point(1), DPoint(5, 5));
    ExpectNoTransformed(1);
    ExpectNoTransformed(-1);
    EXPECT_EQ(Transformed(0), DPoint(12, 4));
}

TEST_F(TangentDataTest, ClearEmptiesBothArrays) {
    Add({1, 2});
    const Trelmar::Transformation2D matrix;
    // Run before Clear so that the transformed array has an entry to lose.
    EXPECT_EQ(m_data->Transform(&matrix), S_OK);
    EXPECT_EQ(m_data->Clear(), S_OK);
    EXPECT_EQ(Count(), 0);
    DPoint p(-99, -99);
    EXPECT_EQ(m_data->GetPoint(0, &p), ZKR_E_OUTOFRANGE);
    ExpectNoTransformed(0);
}

TEST_F(TangentDataTest, NullPointersAndIndicesOutsideAreRefused) {
    Add({1, 2});
    DPoint p(-99, -99);
    // No Transform runs in this test, so the transformed array is empty throughout.
    // GetTransformedPoint(0, nullptr) is therefore wrong in both pointer and index, and its
    // E_POINTER shows that the pointer is checked first.
    const struct {
        std::string name;
        std::function<HRESULT()> call;
        HRESULT expected;
    } cases[] = {
        {"AddPoint null", [&] { return m_data->AddPoint(nullptr); }, E_POINTER},
        {"GetPoint null", [&] { return m_data->GetPoint(0, nullptr); }, E_POINTER},
        {"GetTransformedPoint null", [&] { return m_data->GetTransformedPoint(0, nullptr); },
         E_POINTER},
        {"get_Count null", [&] { return m_data->get_Count(nullptr); }, E_POINTER},
        {"Transform null", [&] { return m_data->Transform(nullptr); }, E_POINTER},
        {"GetPoint -1", [&] { return m_data->GetPoint(-1, &p); }, ZKR_E_OUTOFRANGE},
        {"GetPoint count", [&] { return m_data->GetPoint(1, &p); }, ZKR_E_OUTOFRANGE},
        {"GetTransformedPoint before any Transform",
         [&] { return m_data->GetTransformedPoint(0, &p); }, ZKR_E_OUTOFRANGE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.name;
    EXPECT_EQ(p, DPoint(-99, -99));
    EXPECT_EQ(Count(), 1);
}

TEST_F(TangentDataTest, GrowthFailuresAreAnsweredEOutOfMemory) {
    const DPoint point(1, 1);
    FailAllocation();
    EXPECT_EQ(m_data->AddPoint(&point), E_OUTOFMEMORY);
    ASSERT_FALSE(DisarmAllocationFailure());
    EXPECT_EQ(Count(), 0);

    Add({1, 2});
    Add({3, 4});
    Add({5, 6});
    // The transformed array's second allocation fails part way.
    const Trelmar::Transformation2D shift = Trelmar::Transformation2D::Translation(1, 0);
    // Transform is not all or nothing: the first point is already stored as (2, 2) when the
    // failure comes and stays readable, while index 2 has no entry. The source points are
    // untouched, which is why the same call can simply be repeated.
    FailAllocation(1);
    EXPECT_EQ(m_data->Transform(&shift), E_OUTOFMEMORY);
    ASSERT_FALSE(DisarmAllocationFailure());
    EXPECT_EQ(Transformed(0), DPoint(2, 2));
    ExpectNoTransformed(2);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Point(2), DPoint(5, 6));
    // The next one completes.
    EXPECT_EQ(m_data->Transform(&shift), S_OK);
    EXPECT_EQ(Transformed(2), DPoint(6, 6));
}

}  // namespace
}  // namespace zolt::test
