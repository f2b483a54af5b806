// The colour array: bounds, copies, persistence.
#include <gtest/gtest.h>

#include "RampTestSupport.h"
#include "engine/Results.h"
#include "painting/ramps/ZKRColorArray.h"
#include "qoncore/Stream.h"

namespace {

using namespace zolt::test;
using ZKR::ZKRColorArray;

// Checks a colour array through its COM interfaces: how many colours it takes, which object it
// stores and hands out, and what survives saving, loading and cloning. A fresh array is made for
// each test and released before the module is torn down. An expected error report is announced
// with ExpectReport before the call that raises it. Several load tests write the stream by hand,
// which lets them store counts and versions that a normal save of a small array would not produce.
class ColorArrayTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        m_array = Create<IZKRColorArray>(CLSID_ZKRColorArray);
    }
    void TearDown() override {
        m_array = nullptr;
        ModuleTest::TearDown();
    }

    ComPtr<IZKRColorArray> m_array;
};

TEST_F(ColorArrayTest, HoldsAtMost65536Colours) {
    ComPtr<IZKRColor> color = RgbWords(1, 2, 3);
    // Fills the array exactly to its limit, so the next append is the first one refused; the count
    // afterwards must still be 65536.
    for (int i = 0; i < ZKRColorArray::c_MaxColorCount; ++i)
        ASSERT_EQ(m_array->AppendColor(color.Get()), S_OK) << i;
    ExpectReport("Size limit exceded.");
    EXPECT_EQ(m_array->AppendColor(color.Get()), E_BOUNDS);
    int count = 0;
    ASSERT_EQ(m_array->get_Count(&count), S_OK);
    EXPECT_EQ(count, 65536);
}

TEST_F(ColorArrayTest, IndexIsCheckedAsUnsigned) {
    ASSERT_EQ(m_array->AppendColor(RgbWords(1, 2, 3).Get()), S_OK);
    // With one colour held, 0 is the sole valid index. Read as unsigned, -1 is 4294967295 and
    // 0x80000000 is 2147483648, both beyond the count; 1 is the first index past the end.
    for (int index : {-1, 1, int(0x80000000)}) {
        ExpectReport("index is out of range.");
        ComPtr<IZKRColor> color;
        EXPECT_EQ(m_array->GetColorAt(index, color.Put()), E_INVALIDARG) << index;
        EXPECT_EQ(color, nullptr);
    }
    ExpectReport("ppColor");
    // Index 0 is valid here, so the null pointer is the only reason left for refusing the call.
    EXPECT_EQ(m_array->GetColorAt(0, nullptr), E_POINTER);
    ExpectReport("pColor");
    EXPECT_EQ(m_array->AppendColor(nullptr), E_POINTER);
    ExpectReport("pCount");
    EXPECT_EQ(m_array->get_Count(nullptr), E_POINTER);
}

TEST_F(ColorArrayTest, AppendStoresACopyAndGetHandsOutTheStoredColour) {
    ComPtr<IZKRColor> mine = RgbWords(100, 200, 300);
    ASSERT_EQ(m_array->AppendColor(mine.Get()), S_OK);
    ASSERT_EQ(mine->put_Alpha(5), S_OK);  // the caller's later change stays its own
    ComPtr<IZKRColor> stored, again;
    ASSERT_EQ(m_array->GetColorAt(0, stored.Put()), S_OK);
    EXPECT_NE(stored.Get(), mine.Get());
    // Alpha is still the full 0xFFFF, so the 5 written to the caller's colour after the append did
    // not reach the stored copy.
    EXPECT_EQ(WordsOf(stored.Get())[3], 0xFFFF);
    ASSERT_EQ(stored->put_Alpha(9), S_OK);  // a change through GetColorAt is the array's
    ASSERT_EQ(m_array->GetColorAt(0, again.Put()), S_OK);
    // Both calls return the same object, which is why the 9 written through the first pointer is
    // seen through the second. Code that wants a private colour must clone what it gets.
    EXPECT_EQ(again.Get(), stored.Get());
    EXPECT_EQ(WordsOf(again.Get())[3], 9);
}

TEST_F(ColorArrayTest, FailingCloneAppendsNothing) {
    ComPtr<ForwardingColor> faulty = MakeComObject<ForwardingColor>(RgbWords(1, 1, 1).Get());
    // Append clones the colour it is given, so a failing clone must come back as the append's own
    // result, with nothing stored.
    faulty->cloneResult = E_OUTOFMEMORY;
    EXPECT_EQ(m_array->AppendColor(faulty.Get()), E_OUTOFMEMORY);
    // Starting from -1 keeps a get_Count that writes nothing from passing as an empty array.
    int count = -1;
    ASSERT_EQ(m_array->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(ColorArrayTest, PersistsAndLoadsBeyondTheAppendLimit) {
    ASSERT_EQ(m_array->AppendColor(RgbWords(1, 2, 3).Get()), S_OK);
    ASSERT_EQ(m_array->AppendColor(HsvColor(30000, 5000, 9000, 77).Get()), S_OK);
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(Qon::SaveObject(stream.Get(), m_array.Get()), S_OK);
    Rewind(stream.Get());
    ComPtr<IZKRColorArray> loaded;
    ASSERT_EQ(Qon::LoadObjectAs<IZKRColorArray>(stream.Get(), loaded.Put()), S_OK);
    const auto colors = ColorsOf(loaded.Get());
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(WordsOf(colors[0].Get()), (std::array<uint16_t, 4>{1, 2, 3, 0xFFFF}));
    // The HSV colour returns with its own components and alpha 77, so an array may mix colour
    // models and each colour is saved in its own.
    EXPECT_EQ(HsvaOf(colors[1].Get()), (zoltHSVA{30000, 5000, 9000, 77}));

    // A stream of 70000 colours loads whole; appending then meets the limit.
    ComPtr<IStream> big = NewStream();
    // The body of a saved array is a 16-bit version, a 32-bit count and then each colour as a
    // saved object. No class identifier precedes it, so it goes straight to Load below.
    ASSERT_EQ(Qon::QonStreamWrite(big.Get(), int16_t(1)), S_OK);
    ASSERT_EQ(Qon::QonStreamWrite(big.Get(), uint32_t(70000)), S_OK);
    ComPtr<IZKRColor> color = RgbWords(4, 5, 6);
    for (int i = 0; i < 70000; ++i)
        ASSERT_EQ(Qon::SaveObject(big.Get(), color.Get()), S_OK);
    Rewind(big.Get());
    ASSERT_EQ(QueryAs<IPersistStream>(m_array.Get())->Load(big.Get()), S_OK);
    int count = 0;
    ASSERT_EQ(m_array->get_Count(&count), S_OK);
    // The array held two colours before this load; 70000 and not 70002 shows that loading replaces
    // the contents.
    EXPECT_EQ(count, 70000);
    ExpectReport("Size limit exceded.");
    EXPECT_EQ(m_array->AppendColor(color.Get()), E_BOUNDS);
}

// Appending and emptying both change what a save writes: each leaves the
// array dirty until a clearing save; emptying an empty array changes nothing.
TEST_F(ColorArrayTest, AppendingAndEmptyingMarkTheArrayForSaving) {
    const ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(m_array.Get());
    ComPtr<IStream> stream = NewStream();
    // IsDirty answers S_OK for changed and S_FALSE for unchanged. Both are success codes, so the
    // result has to be compared by value.
    ASSERT_EQ(persist->IsDirty(), S_FALSE);
    ASSERT_EQ(m_array->RemoveAll(), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    ASSERT_EQ(m_array->AppendColor(RgbWords(1, 2, 3).Get()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    ASSERT_EQ(persist->IsDirty(), S_FALSE);

    // The clearing save above left the array clean with one colour in it, so the mark checked next
    // can come only from the removal.
    ASSERT_EQ(m_array->RemoveAll(), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
}

TEST_F(ColorArrayTest, FaultyStreamsAreRefused) {
    struct Case {
        const char* what;
        int16_t version;
        // The count written to the stream, which may differ from the number of colours that follow
        // it.
        uint32_t count;
        int colours;      // colours actually written
        bool nullColour;  // a stored "no colour" after them
        HRESULT expected;
        int countAfter;
    };
    // Each array starts with one colour. A newer version is refused before that colour is touched,
    // so it remains. In the other cases the old colour is gone and only those read before the
    // fault count: two when the data runs out, one when a null colour follows. A stored count of
    // 0xFFFFFFFF must end in E_FAIL at the end of the data, with the colours already read kept.
    const Case cases[] = {
        {"newer version", 2, 0, 0, false, ZKR_E_STREAMVERSION, 1},
        {"count beyond the data", 1, 0xFFFFFFFFu, 2, false, E_FAIL, 2},
        {"a null colour", 1, 3, 1, true, E_FAIL, 1},
    };
    for (const Case& c : cases) {
        ComPtr<IZKRColorArray> array = Create<IZKRColorArray>(CLSID_ZKRColorArray);
        ASSERT_EQ(array->AppendColor(RgbWords(7, 7, 7).Get()), S_OK);
        ComPtr<IStream> stream = NewStream();
        ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), c.version), S_OK);
        ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), c.count), S_OK);
        for (int i = 0; i < c.colours; ++i)
            ASSERT_EQ(Qon::SaveObject(stream.Get(), RgbWords(1, 1, 1).Get()), S_OK);
        if (c.nullColour) {
            ASSERT_EQ(Qon::SaveObject(stream.Get(), nullptr), S_OK);
        }
        Rewind(stream.Get());
        EXPECT_EQ(QueryAs<IPersistStream>(array.Get())->Load(stream.Get()), c.expected) << c.what;
        int count = -1;
        ASSERT_EQ(array->get_Count(&count), S_OK);
        EXPECT_EQ(count, c.countAfter) << c.what;  // colours loaded before the fault stay
    }
}

TEST_F(ColorArrayTest, ClonesThroughIClone) {
    ASSERT_EQ(m_array->AppendColor(RgbWords(10, 20, 30).Get()), S_OK);
    ComPtr<IClone> copy;
    ASSERT_EQ(QueryAs<IClone>(m_array.Get())->Clone(copy.Put()), S_OK);
    ComPtr<IZKRColorArray> other = QueryAs<IZKRColorArray>(copy.Get());
    ASSERT_TRUE(other);
    const auto colors = ColorsOf(other.Get());
    ASSERT_EQ(colors.size(), 1u);
    EXPECT_EQ(WordsOf(colors[0].Get()), (std::array<uint16_t, 4>{10, 20, 30, 0xFFFF}));
    // The copy must name the same class as the source, since a saved object is recreated from its
    // class identifier.
    CLSID clsid{};
    ASSERT_EQ(QueryAs<IPersistStream>(other.Get())->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRColorArray);
}

}  // namespace
