// The marker pattern as an object: its interfaces, defaults, properties and
// their refusals, the dirty rules, Duplicate and visiting.
#include <cmath>
#include <limits>

#include "MarkerPatternTestSupport.h"
#include "engine/Results.h"
#include "ostrivel/IZKRVisitor.h"

namespace ZKRTest {
namespace {

using ObjectTest = MarkerPatternTest;

// Only S_OK counts as dirty here: S_FALSE and a failure code both read as clean.
bool IsDirty(IZKRMarkerPattern* pattern) {
    return QueryAs<IPersistStream>(pattern)->IsDirty() == S_OK;
}

// Resets the flag the way a real save does: the pattern is written to a throwaway memory stream
// with the clear-dirty argument TRUE. A failed ASSERT in here leaves only this helper, so the
// calling test still runs on.
void ClearDirty(IZKRMarkerPattern* pattern) {
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(QueryAs<IPersistStream>(pattern)->Save(stream.Get(), TRUE), S_OK);
    ASSERT_FALSE(IsDirty(pattern));
}

// Reads every value from a pattern made on the spot, because the fixture's own pattern already
// holds a marker and could not show the answers given without one.
TEST_F(ObjectTest, ANewPatternHasTheDocumentedDefaults) {
    const ComPtr<IZKRMarkerPattern> fresh = NewMarkerPattern();
    zoltZKRPatternType type{};
    EXPECT_EQ(fresh->get_Type(&type), S_OK);
    EXPECT_EQ(type, 0x4300002);
    double value = 0;
    EXPECT_EQ(fresh->get_StepX(&value), S_OK);
    EXPECT_EQ(value, 10.0);
    EXPECT_EQ(fresh->get_StepY(&value), S_OK);
    EXPECT_EQ(value, 10.0);
    double sx = 0, sy = 0;
    // Starts at -1 so that reading 0 proves the getter wrote the seed.
    LONG seed = -1;
    EXPECT_EQ(fresh->GetRandomGridParams(&sx, &sy, &seed), S_OK);
    EXPECT_EQ(sx, 10.0);
    EXPECT_EQ(sy, 10.0);
    EXPECT_EQ(seed, 0);
    zoltZKRMarkerGrid grid{};
    EXPECT_EQ(fresh->get_GridType(&grid), S_OK);
    EXPECT_EQ(grid, zoltZKRMarkerGridRegular);
    zoltZKRMarkerPatternClipping clipping{};
    EXPECT_EQ(fresh->get_Clipping(&clipping), S_OK);
    EXPECT_EQ(clipping, zoltZKRMarkerPatternClippingByCaller);
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that left the flag alone
    // would be noticed.
    short flag = 7;
    EXPECT_EQ(fresh->HasClipping(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // The answer comes twice, in the return code and in the flag: S_FALSE goes with VARIANT_FALSE,
    // S_OK with VARIANT_TRUE.
    EXPECT_EQ(fresh->get_ShiftOddRows(&flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    ComPtr<IZKRBasicMarkerSymbol> marker;
    EXPECT_EQ(fresh->get_Marker(marker.Put()), S_OK);
    EXPECT_FALSE(marker);
    // With no marker there is nothing to draw, so the pattern counts as invisible. The out pointer
    // may be null here, since the return code alone carries the answer.
    EXPECT_EQ(fresh->IsVisible(&flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(fresh->IsVisible(nullptr), S_FALSE);
    // The 5 must be overwritten: without a marker the mask is set to 0, not left as the caller had
    // it.
    LONG mask = 5;
    EXPECT_EQ(fresh->QueryModifiedGSFlags(&mask), S_OK);
    EXPECT_EQ(mask, 0);
}

// COM's identity rule: asking for IUnknown must give the same pointer whichever interface the
// question goes through. Callers compare objects by that pointer, so an interface that answers
// with its own IUnknown would look like a second object.
TEST_F(ObjectTest, TheInterfacesAnswerAsOneObject) {
    const ComPtr<IUnknown> self = QueryAs<IUnknown>(pattern.Get());
    for (const ComPtr<IUnknown>& face : {ComPtr<IUnknown>(QueryAs<IZKRPattern>(pattern.Get())),
                                         ComPtr<IUnknown>(QueryAs<IZKRRectPattern>(pattern.Get())),
                                         ComPtr<IUnknown>(QueryAs<IZKRVisitable>(pattern.Get())),
                                         ComPtr<IUnknown>(QueryAs<IPersistStream>(pattern.Get())),
                                         ComPtr<IUnknown>(QueryAs<IPersist>(pattern.Get())),
                                         ComPtr<IUnknown>(QueryAs<IClone>(pattern.Get())),
                                         ComPtr<IUnknown>(QueryAs<IMarshal>(pattern.Get()))}) {
        ASSERT_TRUE(face);
        // The faces themselves may lie at different addresses within the object, so each one is
        // asked for IUnknown again before comparing.
        EXPECT_EQ(QueryAs<IUnknown>(face.Get()).Get(), self.Get());
    }
    // Casting and querying must arrive at the same base pointer, otherwise code that mixes the two
    // would see two patterns.
    EXPECT_EQ(QueryAs<IZKRPattern>(pattern.Get()).Get(), static_cast<IZKRPattern*>(pattern.Get()));
    CLSID clsid{};
    EXPECT_EQ(QueryAs<IPersistStream>(pattern.Get())->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRMarkerPattern);
}

// The pattern keeps no visibility or flags of its own for this: both answers follow the marker,
// and a change made on the marker shows at the next call without touching the pattern.
TEST_F(ObjectTest, TheMarkerAnswersVisibilityAndFlags) {
    square->SetModifiedGSFlags(0x3);
    LONG mask = 0;
    EXPECT_EQ(pattern->QueryModifiedGSFlags(&mask), S_OK);
    EXPECT_EQ(mask, 0x3);
    short visible = 0;
    EXPECT_EQ(pattern->IsVisible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
    square->SetVisible(false);
    EXPECT_EQ(pattern->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
}

// Each call must return E_POINTER and also report the name of the offending argument. The getters
// that accept null, such as get_ShiftOddRows, IsVisible and GetRandomGridParams, are tested
// elsewhere and must stay out of this table.
TEST_F(ObjectTest, NullOutPointersAreReportedByName) {
    struct Case {
        const char* check;
        // A plain function pointer is enough because the lambdas below capture nothing.
        HRESULT (*call)(IZKRMarkerPattern*);
    };
    const Case cases[] = {
        {"pType", [](IZKRMarkerPattern* p) { return p->get_Type(nullptr); }},
        {"pGraphicStateMask",
         [](IZKRMarkerPattern* p) { return p->QueryModifiedGSFlags(nullptr); }},
        {"ppiCopy", [](IZKRMarkerPattern* p) { return p->Duplicate(nullptr); }},
        {"ppiMarker", [](IZKRMarkerPattern* p) { return p->get_Marker(nullptr); }},
        {"pType", [](IZKRMarkerPattern* p) { return p->get_GridType(nullptr); }},
        {"pValue", [](IZKRMarkerPattern* p) { return p->get_StepX(nullptr); }},
        {"pValue", [](IZKRMarkerPattern* p) { return p->get_StepY(nullptr); }},
        {"pRad", [](IZKRMarkerPattern* p) { return p->get_Rotation(nullptr); }},
        {"pOffset", [](IZKRMarkerPattern* p) { return p->get_OffsetX(nullptr); }},
        {"pOffset", [](IZKRMarkerPattern* p) { return p->get_OffsetY(nullptr); }},
        {"pClipping", [](IZKRMarkerPattern* p) { return p->get_Clipping(nullptr); }},
        {"piCanvas",
         [](IZKRMarkerPattern* p) {
             // A valid rectangle, so the missing canvas is the one thing to complain about.
             Trelmar::DRect r(0, 0, 1, 1);
             return p->FillRect(nullptr, &r, nullptr);
         }},
        {"pRectInPageUnits",
         [](IZKRMarkerPattern* p) {
             // A real canvas, so that the call gets past the canvas check and reaches the one for
             // the rectangle.
             ComPtr<ZKR::ReferenceCanvas> c = ZKR::ReferenceCanvas::Create();
             return p->FillRect(c.Get(), nullptr, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        // The expectation has to stand before the call that raises the report.
        ExpectReport(c.check);
        EXPECT_EQ(c.call(pattern.Get()), E_POINTER);
    }
}

// Signs are dropped on the way in: -3 and -4 come back as 3 and 4, while the seed is kept as
// given.
TEST_F(ObjectTest, RandomGridParamsStoreAbsoluteDeviationsAndSkipNullPointers) {
    EXPECT_EQ(pattern->SetRandomGridParams(-3.0, -4.0, 7), S_OK);
    double sx = 0, sy = 0;
    LONG seed = 0;
    EXPECT_EQ(pattern->GetRandomGridParams(&sx, &sy, &seed), S_OK);
    EXPECT_EQ(sx, 3.0);
    EXPECT_EQ(sy, 4.0);
    EXPECT_EQ(seed, 7);

    // Unlike the other getters, this one reports a null pointer but still returns S_OK and fills
    // the rest. The first call below accounts for pStdX, the second for pStdY and pRndSeed.
    ExpectReport("pStdX");
    ExpectReport("pStdY");
    ExpectReport("pRndSeed");
    // Zeroed again so that the 4 and 7 must come from this call and not from the one above.
    sy = 0;
    seed = 0;
    EXPECT_EQ(pattern->GetRandomGridParams(nullptr, &sy, &seed), S_OK);
    EXPECT_EQ(sy, 4.0);
    EXPECT_EQ(seed, 7);
    sx = 0;
    EXPECT_EQ(pattern->GetRandomGridParams(&sx, nullptr, nullptr), S_OK);
    EXPECT_EQ(sx, 3.0);
}

// A refused step must leave both the value and the dirty flag alone. NaN is in the list because it
// compares false with everything: a test written as "step <= 0" would let it through, one written
// as "not above 0" refuses it.
TEST_F(ObjectTest, StepsNotAboveZeroAreRefusedAndNothingChanges) {
    for (const double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        // Starts each round clean, so a set flag at the end could only come from the refused
        // calls.
        ClearDirty(pattern.Get());
        EXPECT_EQ(pattern->put_StepX(bad), ZKR_E_OUTOFRANGE);
        EXPECT_EQ(pattern->put_StepY(bad), ZKR_E_OUTOFRANGE);
        double x = 0, y = 0;
        pattern->get_StepX(&x);
        pattern->get_StepY(&y);
        EXPECT_EQ(x, 10.0);
        EXPECT_EQ(y, 10.0);
        EXPECT_FALSE(IsDirty(pattern.Get()));
    }
    // Steps below 1 are legal: the only bound is zero itself.
    EXPECT_EQ(pattern->put_StepX(0.25), S_OK);
    double x = 0;
    pattern->get_StepX(&x);
    EXPECT_EQ(x, 0.25);
}

// The shift is normalised while the clipping mode is not: 5 reads back as VARIANT_TRUE (-1), yet
// an odd clipping value survives unchanged.
TEST_F(ObjectTest, ShiftAndClippingAreStoredAsGiven) {
    short shift = 0;
    EXPECT_EQ(pattern->put_ShiftOddRows(5), S_OK);
    EXPECT_EQ(pattern->get_ShiftOddRows(&shift), S_OK);
    EXPECT_EQ(shift, VARIANT_TRUE);
    EXPECT_EQ(pattern->get_ShiftOddRows(nullptr), S_OK);

    short clips = 0;
    EXPECT_EQ(pattern->put_Clipping(zoltZKRMarkerPatternClippingCentre), S_OK);
    // HasClipping is true for the default, clipping by the caller, and turns false once the
    // pattern tests the cells by their centres.
    EXPECT_EQ(pattern->HasClipping(&clips), S_FALSE);
    EXPECT_EQ(clips, VARIANT_FALSE);
    // Not validated: a stored value is given back.
    EXPECT_EQ(pattern->put_Clipping(zoltZKRMarkerPatternClipping(9)), S_OK);
    zoltZKRMarkerPatternClipping clipping{};
    pattern->get_Clipping(&clipping);
    EXPECT_EQ(clipping, 9u);
}

// Every "same" call passes the value a new pattern already has, so this table depends on the
// defaults: if one changes, its entry must follow.
TEST_F(ObjectTest, SettersMarkDirtyOnlyWhenTheValueChanges) {
    struct Case {
        const char* name;
        HRESULT (*same)(IZKRMarkerPattern*);
        HRESULT (*change)(IZKRMarkerPattern*);
    };
    const Case cases[] = {
        {"StepX", [](IZKRMarkerPattern* p) { return p->put_StepX(10.0); },
         [](IZKRMarkerPattern* p) { return p->put_StepX(3.0); }},
        {"StepY", [](IZKRMarkerPattern* p) { return p->put_StepY(10.0); },
         [](IZKRMarkerPattern* p) { return p->put_StepY(3.0); }},
        {"Rotation", [](IZKRMarkerPattern* p) { return p->put_Rotation(0.0); },
         [](IZKRMarkerPattern* p) { return p->put_Rotation(1.0); }},
        {"OffsetX", [](IZKRMarkerPattern* p) { return p->put_OffsetX(0.0); },
         [](IZKRMarkerPattern* p) { return p->put_OffsetX(1.0); }},
        {"OffsetY", [](IZKRMarkerPattern* p) { return p->put_OffsetY(0.0); },
         [](IZKRMarkerPattern* p) { return p->put_OffsetY(1.0); }},
        {"GridType", [](IZKRMarkerPattern* p) { return p->put_GridType(zoltZKRMarkerGridRegular); },
         [](IZKRMarkerPattern* p) { return p->put_GridType(zoltZKRMarkerGridGaussian); }},
        {"Clipping",
         [](IZKRMarkerPattern* p) { return p->put_Clipping(zoltZKRMarkerPatternClippingByCaller); },
         [](IZKRMarkerPattern* p) { return p->put_Clipping(zoltZKRMarkerPatternClippingInside); }},
        {"Shift", [](IZKRMarkerPattern* p) { return p->put_ShiftOddRows(0); },
         [](IZKRMarkerPattern* p) { return p->put_ShiftOddRows(-1); }},
        // |-10| is the stored 10: no change.
        {"Deviations", [](IZKRMarkerPattern* p) { return p->SetRandomGridParams(-10.0, 10.0, 0); },
         [](IZKRMarkerPattern* p) { return p->SetRandomGridParams(10.0, 10.0, 1); }},
    };
    // A new pattern for each case keeps one setter's change from altering what "same" means for
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ComPtr<IZKRMarkerPattern> p = NewMarkerPattern();
        ClearDirty(p.Get());
        EXPECT_EQ(c.same(p.Get()), S_OK);
        EXPECT_FALSE(IsDirty(p.Get()));
        EXPECT_EQ(c.change(p.Get()), S_OK);
        EXPECT_TRUE(IsDirty(p.Get()));
    }
    // The marker reference leaves the flag alone.
    ClearDirty(pattern.Get());
    // The pattern does hold a marker at this point, so this is a real change of reference and not
    // a repeated value.
    EXPECT_EQ(pattern->putref_Marker(nullptr), S_OK);
    EXPECT_FALSE(IsDirty(pattern.Get()));
}

// The numeric fields get values that differ from the defaults and from one another, so a field
// left out of the copy, or two swapped, would show up.
TEST_F(ObjectTest, DuplicateCopiesEveryFieldAndTheMarker) {
    ASSERT_EQ(pattern->put_StepX(2.0), S_OK);
    ASSERT_EQ(pattern->put_StepY(3.0), S_OK);
    ASSERT_EQ(pattern->put_Rotation(0.5), S_OK);
    ASSERT_EQ(pattern->put_OffsetX(4.0), S_OK);
    ASSERT_EQ(pattern->put_OffsetY(5.0), S_OK);
    ASSERT_EQ(pattern->SetRandomGridParams(6.0, 7.0, 8), S_OK);
    ASSERT_EQ(pattern->put_GridType(zoltZKRMarkerGridUniform), S_OK);
    ASSERT_EQ(pattern->put_Clipping(zoltZKRMarkerPatternClippingCentre), S_OK);
    ASSERT_EQ(pattern->put_ShiftOddRows(VARIANT_TRUE), S_OK);
    // Changed after the marker was attached, so the copy must carry the marker's present state and
    // not a fresh default.
    square->SetHalfSide(2.5);

    ComPtr<IZKRPattern> copyPattern;
    ASSERT_EQ(pattern->Duplicate(copyPattern.Put()), S_OK);
    const ComPtr<IZKRMarkerPattern> copy = QueryAs<IZKRMarkerPattern>(copyPattern.Get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), pattern.Get());
    double v[5] = {};
    copy->get_StepX(&v[0]);
    copy->get_StepY(&v[1]);
    copy->get_Rotation(&v[2]);
    copy->get_OffsetX(&v[3]);
    copy->get_OffsetY(&v[4]);
    EXPECT_THAT(v, ::testing::ElementsAre(2.0, 3.0, 0.5, 4.0, 5.0));
    double sx = 0, sy = 0;
    LONG seed = 0;
    copy->GetRandomGridParams(&sx, &sy, &seed);
    EXPECT_EQ(sx, 6.0);
    EXPECT_EQ(sy, 7.0);
    EXPECT_EQ(seed, 8);
    zoltZKRMarkerGrid grid{};
    copy->get_GridType(&grid);
    EXPECT_EQ(grid, zoltZKRMarkerGridUniform);
    zoltZKRMarkerPatternClipping clipping{};
    copy->get_Clipping(&clipping);
    EXPECT_EQ(clipping, zoltZKRMarkerPatternClippingCentre);
    // Null is accepted, and S_OK alone says that the shift was copied as true.
    EXPECT_EQ(copy->get_ShiftOddRows(nullptr), S_OK);

    // The marker is a copy of its own, not the same object.
    ComPtr<IZKRBasicMarkerSymbol> marker;
    ASSERT_EQ(copy->get_Marker(marker.Put()), S_OK);
    ASSERT_TRUE(marker);
    EXPECT_NE(marker.Get(), square->Marker());
    // The half side is not part of the marker interface, so the test goes down to the concrete
    // class to read it.
    auto* copied = dynamic_cast<SquareMarker*>(marker.Get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->HalfSide(), 2.5);
}

// The marker is told to fail its own Duplicate. The pattern must pass that code on unchanged and
// hand out no half-built copy.
TEST_F(ObjectTest, AFailedMarkerCopyEndsDuplicateWithItsCode) {
    square->Fail("Duplicate", E_ACCESSDENIED);
    ComPtr<IZKRPattern> copy;
    EXPECT_EQ(pattern->Duplicate(copy.Put()), E_ACCESSDENIED);
    EXPECT_FALSE(copy);
}

}  // namespace
}  // namespace ZKRTest
