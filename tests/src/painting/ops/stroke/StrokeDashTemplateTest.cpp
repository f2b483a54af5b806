// The dash template: what SetDashTemplate accepts and refuses, and what
// GetDashTemplate hands back.
#include "StrokeTestSupport.h"

namespace ZKRTest {
namespace {

// Stores a dash template through Set, a thin wrapper over SetDashTemplate, and reads it back
// through State, which gathers the values, both offsets, the reset option and the flag into one
// DashState. A test that expects a refusal first stores a known template, then reads it again to
// show that nothing moved. The tests of the handed-out array and of missing pointers call
// GetDashTemplate directly, because State hides both.
struct DashState {
    std::vector<double> values;
    double offset;
    double offset2;
    uint32_t reset;
    short option;
};

class StrokeDashTest : public StrokeOpTest {
protected:
    // The values come from DashValues, and the array fetched here only has to be accepted. EXPECT
    // is used since an ASSERT cannot return from a function with a result.
    DashState State() {
        DashState state{DashValues(), 0, 0, 0, 0};
        zolt::SafeArrayPtr array;
        zoltZKRTemplateOffsetResetOption reset{};
        EXPECT_EQ(Op()->GetDashTemplate(array.Put(), &state.offset, &state.offset2, &reset,
                                        &state.option),
                  S_OK);
        state.reset = uint32_t(reset);
        return state;
    }
    // Takes the reset option as a plain number and returns the result unchecked, so that a test
    // can expect a refusal.
    HRESULT Set(SAFEARRAY* array, double offset, double offset2, uint32_t reset, short option) {
        return Op()->SetDashTemplate(array, offset, offset2,
                                     zoltZKRTemplateOffsetResetOption(reset), option);
    }
};

TEST_F(StrokeDashTest, ValuesAndOptionsComeBackAsSet) {
    // The lower bound is not part of the template.
    zolt::SafeArrayPtr array = Doubles({5, 2.5, 1}, 7);
    ASSERT_EQ(Set(array.Get(), 1.25, -3, 256, VARIANT_TRUE), S_OK);
    const DashState state = State();
    EXPECT_THAT(state.values, ElementsAre(5, 2.5, 1));
    EXPECT_EQ(state.offset, 1.25);
    EXPECT_EQ(state.offset2, -3);
    EXPECT_EQ(state.reset, 256u);
    EXPECT_EQ(state.option, VARIANT_TRUE);
    // Setting the template does not switch it on.
    EXPECT_EQ(Op()->get_UseDashTemplate(nullptr), S_FALSE);

    // The array went in with lower bound 7 and must come out counted from 0. The starting values
    // -1 and VT_EMPTY make an untouched output fail.
    zolt::SafeArrayPtr copy;
    double offset = 0, offset2 = 0;
    zoltZKRTemplateOffsetResetOption reset{};
    short option = 0;
    ASSERT_EQ(Op()->GetDashTemplate(copy.Put(), &offset, &offset2, &reset, &option), S_OK);
    LONG lower = -1;
    VARTYPE vt = VT_EMPTY;
    ASSERT_EQ(SafeArrayGetLBound(copy.Get(), 1, &lower), S_OK);
    ASSERT_EQ(SafeArrayGetVartype(copy.Get(), &vt), S_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(vt, VT_R8);
}

TEST_F(StrokeDashTest, BadArraysAreRefusedAndChangeNothing) {
    zolt::SafeArrayPtr first = Doubles({4, 4});
    ASSERT_EQ(Set(first.Get(), 1, 2, 256, VARIANT_TRUE), S_OK);

    // Each array breaks one rule: three hold elements that are not doubles, while the square one
    // holds doubles but has two dimensions.
    zolt::SafeArrayPtr longs(SafeArrayCreateVector(VT_I4, 0, 2));
    zolt::SafeArrayPtr floats(SafeArrayCreateVector(VT_R4, 0, 2));
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    zolt::SafeArrayPtr square(SafeArrayCreate(VT_R8, 2, bounds));
    zolt::SafeArrayPtr variants(SafeArrayCreateVector(VT_VARIANT, 0, 2));
    for (SAFEARRAY* bad : {longs.Get(), floats.Get(), square.Get(), variants.Get()}) {
        // A null array is a valid argument that clears the values, so a failed creation has to be
        // caught before the call.
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(Set(bad, 9, 9, 0, VARIANT_FALSE), E_INVALIDARG);
    }
    const DashState state = State();
    EXPECT_THAT(state.values, ElementsAre(4, 4));
    EXPECT_EQ(state.offset, 1);
    EXPECT_EQ(state.offset2, 2);
    EXPECT_EQ(state.reset, 256u);
    EXPECT_EQ(state.option, VARIANT_TRUE);
}

TEST_F(StrokeDashTest, EmptyOrNullArrayClearsTheValuesAndStoresTheRest) {
    zolt::SafeArrayPtr empty = Doubles({});
    for (SAFEARRAY* array : {empty.Get(), static_cast<SAFEARRAY*>(nullptr)}) {
        SCOPED_TRACE(array ? "empty" : "null");
        // Values are stored again in each pass; otherwise the null pass would start from a
        // template that the empty pass had already cleared.
        zolt::SafeArrayPtr first = Doubles({4, 4});
        ASSERT_EQ(Set(first.Get(), 0, 0, 0, VARIANT_FALSE), S_OK);
        ASSERT_EQ(Set(array, 3, 4, 256, VARIANT_TRUE), S_OK);
        const DashState state = State();
        EXPECT_THAT(state.values, IsEmpty());
        EXPECT_EQ(state.offset, 3);
        EXPECT_EQ(state.offset2, 4);
        EXPECT_EQ(state.reset, 256u);
        EXPECT_EQ(state.option, VARIANT_TRUE);
    }
    // No values: no array is handed out.
    zolt::SafeArrayPtr none = Doubles({1});
    double offset = 0, offset2 = 0;
    zoltZKRTemplateOffsetResetOption reset{};
    short option = 0;
    ASSERT_EQ(Set(nullptr, 0, 0, 0, 0), S_OK);
    // Having no values is not an error, so a caller must test the array for null even after S_OK.
    ASSERT_EQ(Op()->GetDashTemplate(none.Put(), &offset, &offset2, &reset, &option), S_OK);
    EXPECT_EQ(none.Get(), nullptr);
}

TEST_F(StrokeDashTest, GetDashTemplateChecksEveryOutPointer) {
    zolt::SafeArrayPtr array;
    double offset = 0, offset2 = 0;
    zoltZKRTemplateOffsetResetOption reset{};
    short option = 0;
    ExpectReport("pTemplate && pTemplateOffset");
    EXPECT_EQ(Op()->GetDashTemplate(nullptr, &offset, &offset2, &reset, &option), E_POINTER);
    ExpectReport("pTemplate && pTemplateOffset");
    EXPECT_EQ(Op()->GetDashTemplate(array.Put(), nullptr, &offset2, &reset, &option), E_POINTER);
    // One condition guards the last three pointers, so each pass nulls one of them, in the order
    // offset2, reset, option, and expects the same report.
    for (int missing = 0; missing < 3; ++missing) {
        ExpectReport("offset2 && reset && option");
        EXPECT_EQ(Op()->GetDashTemplate(array.Put(), &offset, missing == 0 ? nullptr : &offset2,
                                        missing == 1 ? nullptr : &reset,
                                        missing == 2 ? nullptr : &option),
                  E_POINTER);
    }
}

}  // namespace
}  // namespace ZKRTest
