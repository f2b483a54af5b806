// A ramp saved without clear-dirty (as a clone saves it) leaves the objects
// it holds dirty; a save with clear-dirty clears them.
#include <gtest/gtest.h>

#include "RampTestSupport.h"

namespace {

using namespace zolt::test;

// Checks that an object which holds others hands Save's clear-dirty flag on to them. Each test
// builds an owner, sees that a held object is dirty and gives both to ExpectSavesPassTheFlag. That
// helper must save with FALSE before TRUE, since a TRUE save cleans the held object and would
// leave the FALSE save nothing to show.
class NestedSaveTest : public ModuleTest {
protected:
    // Saves `owner` with FALSE, then TRUE, and reads `nested`'s dirty state after each.
    static void ExpectSavesPassTheFlag(IUnknown* owner, IUnknown* nested) {
        ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(owner);
        ComPtr<IPersistStream> held = QueryAs<IPersistStream>(nested);
        ASSERT_TRUE(persist && held);
        // IsDirty answers S_OK for dirty and S_FALSE for clean. Both are success codes, so the
        // exact value has to be compared.
        ASSERT_EQ(held->IsDirty(), S_OK) << "the nested object must start dirty";
        ASSERT_EQ(persist->Save(NewStream().Get(), FALSE), S_OK);
        EXPECT_EQ(held->IsDirty(), S_OK) << "a save without clear-dirty cleaned a held object";
        ASSERT_EQ(persist->Save(NewStream().Get(), TRUE), S_OK);
        EXPECT_EQ(held->IsDirty(), S_FALSE);
    }
};

TEST_F(NestedSaveTest, ColorArrayPassesTheFlagToItsColours) {
    ComPtr<IZKRColorArray> array = Create<IZKRColorArray>(CLSID_ZKRColorArray);
    ASSERT_EQ(array->AppendColor(RgbWords(1, 2, 3).Get()), S_OK);
    ComPtr<IZKRColor> held;
    ASSERT_EQ(array->GetColorAt(0, held.Put()), S_OK);
    // The change is made through the pointer the array hands out, so it is the held colour itself
    // that becomes dirty.
    ASSERT_EQ(held->put_Alpha(0x8000), S_OK);
    ExpectSavesPassTheFlag(array.Get(), held.Get());
}

TEST_F(NestedSaveTest, FixedRampPassesTheFlagToItsArray) {
    ComPtr<IZKRColorArray> array = Create<IZKRColorArray>(CLSID_ZKRColorArray);
    ASSERT_EQ(array->AppendColor(RgbWords(1, 2, 3).Get()), S_OK);
    ComPtr<IZKRFixedColorRamp> ramp = Create<IZKRFixedColorRamp>(CLSID_ZKRFixedColorRamp);
    ASSERT_EQ(ramp->putref_Colors(array.Get()), S_OK);
    ExpectSavesPassTheFlag(ramp.Get(), array.Get());
}

TEST_F(NestedSaveTest, ContinuousRampPassesTheFlagToBothColoursOfAPart) {
    ComPtr<IZKRContinuousColorRamp> ramp =
        Create<IZKRContinuousColorRamp>(CLSID_ZKRContinuousColorRamp);
    ComPtr<IZKRColor> from = RgbWords(0, 0, 0), to = RgbWords(0xFFFF, 0, 0);
    ASSERT_EQ(ramp->AppendPart(nullptr, from.Get(), to.Get(), 0.0, 0, zoltZKRColorSpaceType(0),
                               zoltZKRPolarDirection(0)),
              S_OK);
    // Changed after AppendPart through the test's own pointers; the check works because the part
    // holds these same two objects.
    ASSERT_EQ(from->put_Alpha(0x8000), S_OK);
    ASSERT_EQ(to->put_Alpha(0x8000), S_OK);
    ExpectSavesPassTheFlag(ramp.Get(), from.Get());
    // The TRUE save in the first check cleaned the colours, so they must be changed again before
    // the second. 0x4000 differs from the 0x8000 already set, which makes it a real change.
    ASSERT_EQ(to->put_Alpha(0x4000), S_OK);
    ASSERT_EQ(from->put_Alpha(0x4000), S_OK);
    ExpectSavesPassTheFlag(ramp.Get(), to.Get());
}

}  // namespace
