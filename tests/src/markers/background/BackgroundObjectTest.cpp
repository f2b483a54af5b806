// The background as its owner's part: the owner answers IZKRMarkerBackground,
// the marker and scale type properties, the reference size taken when the
// marker is set, the refusal of markers without a transformation, and the
// visibility answer.
#include "BackgroundTestSupport.h"
#include "engine/Results.h"
#include "support/markers/SquareMarker.h"

namespace ZKRTest {
namespace {

// Only the background part of an owner: one without a transformation.
class Orphan final : public ZKR::ZKRMarkerBackground,
                     public OwnerIdentity<Orphan, ZKR::ZKRMarkerBackground> {
public:
    // The null stands where BackgroundOwner passes itself, which leaves the background with no
    // transformation to ask for a size or a frame.
    Orphan() : ZKRMarkerBackground(nullptr) {}
    // This sends the IUnknown methods to OwnerIdentity, whose count starts at 1 and whose last
    // release deletes the object.
    ZKR_TEST_FORWARD_IUNKNOWN
    IUnknown* Identity() { return static_cast<IZKRMarkerBackground*>(this); }
};

// Release returns the count left after it, so the pair reads the count and leaves it as it was: 1
// goes to 2 and back, and 1 is returned. The caller must hold a reference of its own.
ULONG References(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

using BackgroundObjectTest = BackgroundTest;

TEST_F(BackgroundObjectTest, TheOwnerAnswersTheBackgroundThroughItsOwnIdentity) {
    const ComPtr<IZKRMarkerBackground> background =
        QueryAs<IZKRMarkerBackground>(owner->Identity());
    ASSERT_TRUE(background);
    EXPECT_EQ(background.Get(), owner->Background());
    // Its IUnknown is the owner's.
    EXPECT_EQ(QueryAs<IUnknown>(background.Get()).Get(), owner->Identity());
    // COM requires that an interface of an object can be reached from its others, so the embedded
    // background must pass such queries to its owner.
    EXPECT_TRUE(QueryAs<IZKRMarkerTransformation>(background.Get()));
}

TEST_F(BackgroundObjectTest, ANewBackgroundHasNoMarkerNoFittingAndTheDefaultReferenceSize) {
    // The outputs start with a real marker and an odd scale type, so the null and the None below
    // must have been written by the getters.
    ComPtr<IZKRBasicMarkerSymbol> marker = recorder->Marker();
    EXPECT_EQ(owner->Background()->get_BackgroundMarker(marker.Put()), S_OK);
    EXPECT_FALSE(marker);
    zoltZKRMarkerBackgroundScale type = zoltZKRMarkerBackgroundScale(5);
    EXPECT_EQ(owner->Background()->get_ScaleType(&type), S_OK);
    EXPECT_EQ(type, zoltZKRMarkerBackgroundScaleNone);
    EXPECT_EQ(owner->ReferenceWidth(), 10.0);
    EXPECT_EQ(owner->ReferenceHeight(), 10.0);
    EXPECT_FALSE(owner->IsVisible());

    // A null output is refused with E_POINTER and also reported under the parameter's name, so
    // renaming the parameter changes the expected text.
    ExpectReport("ppiMarker");
    EXPECT_EQ(owner->Background()->get_BackgroundMarker(nullptr), E_POINTER);
    ExpectReport("pValue");
    EXPECT_EQ(owner->Background()->get_ScaleType(nullptr), E_POINTER);
}

// The setter does no range check: 7 and -1 come back as they went in. Code that chooses by scale
// type has to cope with values outside the named ones.
TEST_F(BackgroundObjectTest, AnyScaleTypeIsStoredAsGiven) {
    for (LONG value : {0, 1, 2, 3, 4, 7, -1}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(owner->Background()->put_ScaleType(zoltZKRMarkerBackgroundScale(value)), S_OK);
        zoltZKRMarkerBackgroundScale type = zoltZKRMarkerBackgroundScaleNone;
        EXPECT_EQ(owner->Background()->get_ScaleType(&type), S_OK);
        EXPECT_EQ(LONG(type), value);
    }
}

TEST_F(BackgroundObjectTest, SettingAMarkerHoldsItAndRecordsTheOwnersCurrentSize) {
    ComPtr<IZKRBasicMarkerSymbol> simple = SimpleMarker();
    // The count is taken before the marker is attached, so before + 1 means exactly one reference
    // held by the background.
    const ULONG before = References(simple.Get());
    // The reference size is read from the owner at the moment the marker is set, so the size has
    // to be in place first.
    owner->SetSize(20, 8);
    EXPECT_EQ(owner->Background()->putref_BackgroundMarker(simple.Get()), S_OK);
    EXPECT_EQ(References(simple.Get()), before + 1);
    EXPECT_EQ(owner->ReferenceWidth(), 20.0);
    EXPECT_EQ(owner->ReferenceHeight(), 8.0);

    ComPtr<IZKRBasicMarkerSymbol> answered;
    EXPECT_EQ(owner->Background()->get_BackgroundMarker(answered.Put()), S_OK);
    EXPECT_EQ(answered.Get(), simple.Get());
    // The getter handed out a reference of its own. Kept, it would make the next count before + 2.
    answered = nullptr;

    // The same marker again takes no second reference.
    EXPECT_EQ(owner->Background()->putref_BackgroundMarker(simple.Get()), S_OK);
    EXPECT_EQ(References(simple.Get()), before + 1);

    // The owner's end releases it.
    owner = nullptr;
    // Nothing but the background had added a reference, so the count is back where it began.
    EXPECT_EQ(References(simple.Get()), before);
}

TEST_F(BackgroundObjectTest, ReplacingTheMarkerReleasesTheOldOne) {
    ComPtr<IZKRBasicMarkerSymbol> first = SimpleMarker();
    ComPtr<IZKRBasicMarkerSymbol> second = SimpleMarker();
    const ULONG before = References(first.Get());
    owner->Background()->putref_BackgroundMarker(first.Get());
    EXPECT_EQ(owner->Background()->putref_BackgroundMarker(second.Get()), S_OK);
    // A return to the starting count shows that the old marker was let go at the replacement, not
    // at the owner's end.
    EXPECT_EQ(References(first.Get()), before);
    ComPtr<IZKRBasicMarkerSymbol> answered;
    owner->Background()->get_BackgroundMarker(answered.Put());
    EXPECT_EQ(answered.Get(), second.Get());
}

TEST_F(BackgroundObjectTest, ClearingTheMarkerSucceedsAndStillRecordsTheOwnersSize) {
    // The marker is attached at 20 x 10 and the owner then becomes 40 x 5. Clearing must therefore
    // move the reference size to 40 x 5, although there is no marker left to fit.
    Attach(SimpleMarker().Get(), 20, 10, 40, 5, 2);
    EXPECT_EQ(owner->Background()->putref_BackgroundMarker(nullptr), S_OK);
    // Starting from a real marker shows that the getter writes null when there is none.
    ComPtr<IZKRBasicMarkerSymbol> answered = recorder->Marker();
    EXPECT_EQ(owner->Background()->get_BackgroundMarker(answered.Put()), S_OK);
    EXPECT_FALSE(answered);
    EXPECT_EQ(owner->ReferenceWidth(), 40.0);
    EXPECT_EQ(owner->ReferenceHeight(), 5.0);
}

TEST_F(BackgroundObjectTest, AMarkerWithoutATransformationIsRefusedAndNothingChanges) {
    ComPtr<IZKRBasicMarkerSymbol> simple = SimpleMarker();
    // The reference size is 20 x 10 while the owner is already 40 x 5, so a size taken during the
    // refused call would show below.
    Attach(simple.Get(), 20, 10, 40, 5, 1);
    ComPtr<SquareMarker> square = SquareMarker::Create();
    const ULONG squareReferences = References(square->Marker());
    // The transformation is needed for fitting, so a marker that lacks it is turned away. The
    // check has to come before the old marker and the reference size are touched, which the
    // remaining lines verify.
    EXPECT_EQ(owner->Background()->putref_BackgroundMarker(square->Marker()),
              ZKR_E_MISSINGINTERFACE);
    // An unchanged count means that the refusal keeps no reference to the rejected marker.
    EXPECT_EQ(References(square->Marker()), squareReferences);
    ComPtr<IZKRBasicMarkerSymbol> answered;
    owner->Background()->get_BackgroundMarker(answered.Put());
    EXPECT_EQ(answered.Get(), simple.Get());
    EXPECT_EQ(owner->ReferenceWidth(), 20.0);
    EXPECT_EQ(owner->ReferenceHeight(), 10.0);
}

TEST_F(BackgroundObjectTest, VisibleMeansAMarkerWhoseFlagSaysSo) {
    struct Case {
        const char* name;
        HRESULT result;
        SHORT flag;
        // False makes the recorder leave the flag unwritten. The background's own flag must then
        // start as false, or the last case would come out visible.
        bool writes;
        bool visible;
    } cases[] = {
        {"visible", S_OK, VARIANT_TRUE, true, true},
        {"invisible", S_FALSE, VARIANT_FALSE, true, false},
        // The result code is not consulted, only the flag.
        {"flag with a failure", E_FAIL, VARIANT_TRUE, true, true},
        {"success without a flag", S_OK, VARIANT_TRUE, false, false},
    };
    owner->Background()->putref_BackgroundMarker(recorder->Marker());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker stays attached through the loop and just its script changes, so each answer
        // must be asked for anew and not remembered.
        recorder->SetVisible(c.result, c.flag, c.writes);
        EXPECT_EQ(owner->IsVisible(), c.visible);
    }
    owner->Background()->putref_BackgroundMarker(nullptr);
    EXPECT_FALSE(owner->IsVisible());
}

TEST_F(BackgroundObjectTest, ARealMarkerIsVisibleWhileItHasAColour) {
    ComPtr<IZKRBasicMarkerSymbol> simple = SimpleMarker();
    owner->Background()->putref_BackgroundMarker(simple.Get());
    EXPECT_TRUE(owner->IsVisible());
    // The cast down is valid because SimpleMarker builds its pointer from this very interface.
    // Removing the colour changes the marker behind the background's back, and the next IsVisible
    // must notice it.
    static_cast<IZKRSimpleMarkerSymbol*>(simple.Get())->putref_Color(nullptr);
    EXPECT_FALSE(owner->IsVisible());
}

TEST_F(BackgroundObjectTest, ABackgroundWithoutAnOwnerIsReportedAndKeepsItsReferenceSize) {
    ExpectReport("m_pMT");
    ComPtr<Orphan> orphan = Orphan::Make();
    // Setting a marker without an owner still succeeds: the missing transformation is reported,
    // and there is no size to take.
    EXPECT_EQ(orphan->putref_BackgroundMarker(recorder->Marker()), S_OK);
    ExpectReport("m_pMT");
    Trelmar::Transformation2D t;
    // Without an owner there is nothing to compute a matrix from, so this one does fail, and the
    // caller is left with an identity matrix.
    EXPECT_EQ(orphan->GetTransform(nullptr, t), E_UNEXPECTED);
    EXPECT_TRUE(t.IsIdentity());
}

}  // namespace
}  // namespace ZKRTest
