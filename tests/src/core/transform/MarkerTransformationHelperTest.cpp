// The marker transformation helper on the reference canvas and its chain.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "TestMarkerSymbol.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "support/ModuleTest.h"
#include "symbols/ExportCanvas.h"

using testing::ElementsAre;
using testing::IsEmpty;
using Trelmar::DPoint;
using Trelmar::Transformation2D;
using ZKR::ZKRMarkerTransformationInfo;
using ZKRTest::TestMarkerSymbol;

namespace {

// Writes a matrix with the canvas's own formatter, so that expected calls can be compared as text
// with the logged ones.
std::string M(const Transformation2D& m) {
    return ZKR::CanvasFormat::Matrix(&m);
}

void ExpectNear(const Transformation2D& actual, const Transformation2D& expected) {
    constexpr double eps = 1e-12;
    EXPECT_NEAR(actual.m11, expected.m11, eps);
    EXPECT_NEAR(actual.m12, expected.m12, eps);
    EXPECT_NEAR(actual.dx, expected.dx, eps);
    EXPECT_NEAR(actual.m21, expected.m21, eps);
    EXPECT_NEAR(actual.m22, expected.m22, eps);
    EXPECT_NEAR(actual.dy, expected.dy, eps);
}

// The calls that apply a placement to the canvas.
const std::vector<std::string> c_ApplyCalls = {"MultiplyTransformation",
                                               "MultiplyPageTransformation",
                                               "Chain.ApplyTransformation9",
                                               "MultiplyTextTransformation",
                                               "Multiply61",
                                               "Chain.Commit10"};
// The calls that close what the helper opened.
const std::vector<std::string> c_CloseCalls = {"PopGraphicState", "Chain.Pop22", "Chain.Pop6",
                                               "Chain.EndLocalTransformation"};

// Gives each test a fresh canvas that logs its calls and a marker with known sizes. The tests read
// the log through CallsOf and ask BracketProblems whether what was opened has been closed
// properly.
class MarkerHelper : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        canvas = ZKR::ReferenceCanvas::Create();
        ASSERT_TRUE(canvas);
    }
    void TearDown() override {
        // The canvas is let go before the base class tears down. Left to the member's destructor,
        // it would be released only afterwards, when the fixture itself is destroyed.
        canvas.Reset();
        ModuleTest::TearDown();
    }

    // One marker placed at `point` as the marker symbols place one; `whilePlaced`
    // runs before the guards end.
    ZKRMarkerTransformationInfo PlaceOne(ZKR::ZKRMarkerTransformationHelper& helper, DPoint point,
                                         const Transformation2D* extra = nullptr) {
        // The order of the two guards matters: locals are destroyed in reverse, so the location is
        // closed first and the local transformation around it last.
        auto local = helper.BeginMarkerTransformation(canvas.Get());
        // This call may rewrite the point, for instance to device coordinates, and the calculation
        // below has to work with the rewritten one. The parameter is a copy, so the caller's point
        // stays as it was.
        auto location = helper.BeginCurrentMarkerLocation(canvas.Get(), point);
        ZKRMarkerTransformationInfo info;
        helper.CalculateMarkerTransformation(canvas.Get(), point, extra, info);
        helper.ApplyMarkerTransformation(canvas.Get(), info);
        // The placement can be observed only here, after it has been applied and before the return
        // destroys the guards, which put the canvas back.
        if (whilePlaced)
            whilePlaced();
        return info;
    }

    ComPtr<ZKR::ReferenceCanvas> canvas;
    TestMarkerSymbol marker;  // frame (0, 0, 20, 10) to a 10 x 10 marker
    std::function<void()> whilePlaced;
};

TEST_F(MarkerHelper, IdentityPlacementChangesNothingButStillCommits) {
    ZKR::ZKRMarkerTransformationHelper plain;
    const ZKRMarkerTransformationInfo info = PlaceOne(plain, {0.0, 0.0});
    EXPECT_TRUE(info.marker.IsIdentity());
    EXPECT_TRUE(info.location.IsIdentity());
    // The full log is compared, so an extra, missing or reordered call fails. No Multiply call
    // appears because both matrices are the identity, but the chain is still committed.
    EXPECT_THAT(
        canvas->Calls(),
        ElementsAre(  // BeginMarkerTransformation
            "get_TransformationChain", "Chain.BeginLocalTransformation", "Chain.get_CurrentEntry",
            "get_Modes", "Chain.put_Option27(0)", "Chain.put_CurrentEntry",
            "Chain.get_LocalTransformationCount", "Chain.put_Mode11(0)",
            // BeginCurrentMarkerLocation
            "PushGraphicState(480)", "get_TransformationChain", "Chain.Push5", "Chain.Push21",
            "Chain.get_LocalTransformation",
            // CalculateMarkerTransformation
            "get_TransformationChain", "Chain.get_LocalTransformation", "Chain.get_Entry18",
            // ApplyMarkerTransformation
            "get_TransformationChain", "Chain.get_Entry18", "Chain.Commit10",
            // the location guard, then the local-transformation guard
            "PopGraphicState", "get_TransformationChain", "Chain.Pop22", "Chain.Pop6",
            "get_TransformationChain", "Chain.get_LocalTransformationCount", "Chain.put_Mode11(0)",
            "Chain.Call15", "Chain.EndLocalTransformation"));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(MarkerHelper, MarkerMatrixGoesIntoTheMainTransformationsWhenAllowed) {
    // The local matrix has the translation (-5, -5); placing it at (3, 4) gives (-2, -1).
    const Transformation2D expected{0.5, 0, -2, 0, 1, -1};  // T(3, 4) * local matrix
    whilePlaced = [&] { EXPECT_EQ(canvas->Transformations().local, expected); };
    const ZKRMarkerTransformationInfo info = PlaceOne(marker, {3.0, 4.0});
    EXPECT_EQ(info.marker, expected);
    // The main and page transformations receive the matrix itself, while the chain receives its
    // inverse, here x to 2x + 4 and y to y + 1. The commit comes last, after the transformations
    // are in place.
    EXPECT_THAT(
        canvas->CallsOf(c_ApplyCalls),
        ElementsAre("MultiplyTransformation(" + M(expected) + ", 0)",
                    "MultiplyPageTransformation(" + M(expected) + ", 0)",
                    "Chain.ApplyTransformation9(" + M(expected.Inverse()) + ")", "Chain.Commit10"));
    // The pushed state puts the canvas back.
    EXPECT_TRUE(canvas->Transformations().local.IsIdentity());
    EXPECT_TRUE(canvas->Transformations().page.IsIdentity());
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

// The main route is open when the option word is -1 and the canvas's main and text transformations
// are both still the identity. Each of the refusing cases breaks just one of these conditions.
struct RouteCase {
    const char* name;
    SHORT optionWord;
    Transformation2D local;
    Transformation2D text;
    bool mainRoute;
};

// GoogleTest finds this overload by argument lookup and prints the case name in its messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class MarkerHelperRoute : public MarkerHelper, public testing::WithParamInterface<RouteCase> {};

TEST_P(MarkerHelperRoute, OtherwiseTheMarkerMatrixGoesToTheTextAndMarkerTransformations) {
    const RouteCase& c = GetParam();
    marker.optionWord = c.optionWord;
    // The canvas must be prepared before placing, because the route depends on the state the
    // helper finds there.
    canvas->Transformations().local = c.local;
    canvas->Transformations().text = c.text;
    const ZKRMarkerTransformationInfo info = PlaceOne(marker, {0.0, 0.0});
    // The matrix is taken from the result, so this test judges the route alone and leaves the
    // numbers to the others.
    const std::string m = M(info.marker);
    if (c.mainRoute) {
        EXPECT_THAT(canvas->CallsOf(c_ApplyCalls),
                    ElementsAre("MultiplyTransformation(" + m + ", 0)",
                                "MultiplyPageTransformation(" + m + ", 0)",
                                "Chain.ApplyTransformation9(" + M(info.marker.Inverse()) + ")",
                                "Chain.Commit10"));
    } else {
        // On this route neither the page transformation nor the chain's inverse is touched, but
        // the commit still follows.
        EXPECT_THAT(canvas->CallsOf(c_ApplyCalls),
                    ElementsAre("MultiplyTextTransformation(" + m + ", 0)",
                                "Multiply61(" + m + ", 0)", "Chain.Commit10"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerHelperRoute,
    testing::Values(RouteCase{"Allowed", -1, {}, {}, true},
                    RouteCase{"OptionZero", 0, {}, {}, false},
                    RouteCase{"TransformedCanvas", -1, Transformation2D::Scaling(2, 2), {}, false},
                    RouteCase{
                        "TransformedText", -1, {}, Transformation2D::Translation(1, 0), false}),
    [](const testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

TEST_F(MarkerHelper, NestedLocalTransformationsSetModeMinusOne) {
    {
        auto outer = marker.BeginMarkerTransformation(canvas.Get());
        auto inner = marker.BeginMarkerTransformation(canvas.Get());
        EXPECT_EQ(canvas->Chain().LocalTransformationCount(), 2u);
        EXPECT_EQ(canvas->Chain().Mode(), -1);
        EXPECT_TRUE(inner.IsActive());
    }
    // The mode follows the nesting depth: 0 when the outer one begins, -1 when the inner one makes
    // it two, 0 again when the inner one ends, and 0 once more for the outer one.
    EXPECT_THAT(canvas->CallsOf({"Chain.put_Mode11"}),
                ElementsAre("Chain.put_Mode11(0)", "Chain.put_Mode11(-1)", "Chain.put_Mode11(0)",
                            "Chain.put_Mode11(0)"));
    EXPECT_EQ(canvas->Chain().LocalTransformationCount(), 0u);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(MarkerHelper, RecordIsFilledByTheMarkersHooks) {
    marker.put_TransformationFlag(0);
    marker.optionWord = -1;
    // The record is looked up while the local transformation is open, since it is the chain's
    // current entry only within the guards.
    whilePlaced = [&] {
        ZKRMarkerLocalTransformationInfo* record = nullptr;
        canvas->Chain().get_CurrentEntry(&record);
        // A failed ASSERT in a lambda leaves only the lambda; the placement around it goes on and
        // closes its guards.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->modeWord, 0);
        EXPECT_EQ(record->optionWord, -1);
        // The hook has scaled the 20 x 10 frame to the 10 x 10 marker: 10 / 20 in x and 10 / 10 in
        // y.
        EXPECT_EQ(record->size, Transformation2D::Scaling(0.5, 1));
    };
    PlaceOne(marker, {0.0, 0.0});
    // The chain keeps the option it was given even after the guards have ended.
    EXPECT_EQ(canvas->Chain().Option(), -1);
}

// The option word is cleared when the modes contain 0x2 and the device kind contains the export
// flag; further bits in either make no difference. If one of the two is missing, the marker's own
// -1 gets through.
struct ExportCase {
    const char* name;
    LONG modes;
    LONG deviceKind;
    SHORT option;  // what the chain receives for a marker asking for -1
};

void PrintTo(const ExportCase& c, std::ostream* os) {
    *os << c.name;
}

class MarkerHelperExport : public MarkerHelper, public testing::WithParamInterface<ExportCase> {};

TEST_P(MarkerHelperExport, PlainExportCanvasClearsTheOptionWord) {
    const ExportCase& c = GetParam();
    canvas->SetModes(c.modes);
    canvas->DeviceSettings().deviceKind = c.deviceKind;
    marker.optionWord = -1;
    const ZKRMarkerTransformationInfo info = PlaceOne(marker, {3.0, 4.0});
    EXPECT_THAT(canvas->CallsOf({"Chain.put_Option27"}),
                ElementsAre("Chain.put_Option27(" + std::to_string(c.option) + ")"));
    // With the option cleared the marker goes the text road.
    EXPECT_EQ(canvas->CallsOf({"Multiply61"}).size(), c.option == 0 ? 1u : 0u);
    // Clearing the option changes the route and not the matrix, which is the same for each case.
    EXPECT_EQ(info.marker, Transformation2D(0.5, 0, -2, 0, 1, -1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerHelperExport,
    testing::Values(ExportCase{"PlainExport", 0x2, zoltZKRDeviceExport, 0},
                    ExportCase{"PlainExportWithMore", 0x2 | 0x1,
                               zoltZKRDeviceExport | zoltZKRDeviceExportVector, 0},
                    ExportCase{"ExportNotPlain", 0x8, zoltZKRDeviceExport, -1},
                    ExportCase{"PlainScreen", 0x2, 0, -1}),
    [](const testing::TestParamInfo<ExportCase>& info) { return info.param.name; });

TEST_F(MarkerHelper, LocationFormTurnsAgainstTheCanvasRotation) {
    const double angle = std::numbers::pi / 6;  // 30 degrees
    const Transformation2D toDevice =
        Transformation2D::Translation(100, 50) * Transformation2D::Rotation(angle);
    canvas->Transformations().local = toDevice;
    // This rotation is the one the location form turns against. It matches the rotation inside the
    // main transformation, as on a canvas turned by 30 degrees.
    canvas->Transformations().marker = Transformation2D::Rotation(angle);
    canvas->Chain().SetLocationWord(0);
    // Rotation word 0 asks for the turn against the canvas; with 1, as in the next test, the
    // marker is only moved.
    canvas->Chain().SetRotationWord(0);
    ZKR::ZKRMarkerTransformationHelper plain;

    DPoint point{2.0, 0.0};
    auto local = plain.BeginMarkerTransformation(canvas.Get());
    auto location = plain.BeginCurrentMarkerLocation(canvas.Get(), point);
    const DPoint device = toDevice.Apply({2.0, 0.0});
    // The point was passed by reference and now holds device coordinates, about (101.73, 51).
    EXPECT_EQ(point, device);
    // The mapping is already contained in the point, so the main transformation has to be reset.
    // Otherwise the marker would be moved and turned by it a second time.
    EXPECT_TRUE(canvas->Transformations().local.IsIdentity());

    ZKRMarkerTransformationInfo info;
    plain.CalculateMarkerTransformation(canvas.Get(), point, nullptr, info);
    // The marker is turned back by 30 degrees about its own origin first and then moved to the
    // device point, so it stands upright there.
    const Transformation2D expected =
        Transformation2D::Translation(device.x, device.y) * Transformation2D::Rotation(-angle);
    ExpectNear(info.location, expected);
    // The plain helper adds no placement of its own, so what there is to apply lies in the
    // location matrix.
    EXPECT_TRUE(info.marker.IsIdentity());

    plain.ApplyMarkerTransformation(canvas.Get(), info);
    ExpectNear(canvas->Transformations().local, expected);
    EXPECT_THAT(canvas->CallsOf({"ResetTextTransformation", "ResetTransformation"}),
                ElementsAre("ResetTextTransformation", "ResetTransformation"));
}

TEST_F(MarkerHelper, LocationFormWithoutRotationWordOnlyMoves) {
    // The canvas rotation is set on purpose: if the form used it despite rotation word 1, the
    // location would not be a pure translation.
    canvas->Transformations().marker = Transformation2D::Rotation(0.5);
    canvas->Chain().SetLocationWord(1);
    canvas->Chain().SetRotationWord(1);
    ZKR::ZKRMarkerTransformationHelper plain;
    const ZKRMarkerTransformationInfo info = PlaceOne(plain, {2.0, 3.0});
    EXPECT_EQ(info.location, Transformation2D::Translation(2, 3));
    // The rotation is not even queried when it is not needed.
    EXPECT_THAT(canvas->CallsOf({"QueryTransformation132"}), IsEmpty());
}

TEST_F(MarkerHelper, ExtraTransformationIsAppliedLastToTheTarget) {
    const Transformation2D extra = Transformation2D::Scaling(3, 3);
    const ZKRMarkerTransformationInfo atPoint = PlaceOne(marker, {3.0, 4.0}, &extra);
    // The extra matrix stands on the left and so acts after the placement: the scale 0.5 becomes
    // 1.5 and the translation (-2, -1) becomes (-6, -3).
    EXPECT_EQ(atPoint.marker, extra * Transformation2D(0.5, 0, -2, 0, 1, -1));

    canvas->Chain().SetLocationWord(0);
    canvas->Chain().SetRotationWord(1);
    const ZKRMarkerTransformationInfo atLocation = PlaceOne(marker, {3.0, 4.0}, &extra);
    // In the location form the extra matrix goes to the location, which becomes a scale of 3 with
    // the translation (9, 12). The marker matrix keeps its (-5, -5), without the point and without
    // the extra.
    EXPECT_EQ(atLocation.location, extra * Transformation2D::Translation(3, 4));
    EXPECT_EQ(atLocation.marker, Transformation2D(0.5, 0, -5, 0, 1, -5));
}

// An injected failure of one call; what must be reported and what must
// still be closed, in order.
struct FaultCase {
    const char* name;
    const char* call;
    int nth;
    std::vector<std::string> reports;
    std::vector<std::string> closes;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class MarkerHelperFault : public MarkerHelper, public testing::WithParamInterface<FaultCase> {};

// Places one marker with a single call made to fail. However far the opening got, the count must
// return to 0 and the log must show closing calls for just those steps that succeeded.
TEST_P(MarkerHelperFault, GuardsCloseWhatWasOpenedInReverseOrder) {
    const FaultCase& c = GetParam();
    for (const std::string& report : c.reports)
        ExpectReport(report);
    // The number counts calls of this name from the start of the log, so the cases can pick, say,
    // the second request for the chain.
    canvas->FailCall(c.call, c.nth, E_FAIL);
    PlaceOne(marker, {3.0, 4.0});
    EXPECT_THAT(canvas->CallsOf(c_CloseCalls), testing::ElementsAreArray(c.closes));
    EXPECT_EQ(canvas->Chain().LocalTransformationCount(), 0u);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

// Within one file such objects are initialised in the order of definition, so the vector copied
// here is already filled.
const std::vector<std::string> c_AllCloses = c_CloseCalls;

// Each close depends on its own opening call: Pop6 answers Push5 and Pop22 answers Push21, so a
// failed push drops one close and keeps the others. If the local transformation never began, the
// calculation and the apply step each report the missing record, hence two reports. The graphic
// state is pushed before the location asks for the chain, so NoChainForLocation still pops it.
INSTANTIATE_TEST_SUITE_P(
    Injected, MarkerHelperFault,
    testing::Values(
        FaultCase{"None", "none", 1, {}, c_AllCloses},
        FaultCase{"PushGraphicState",
                  "PushGraphicState",
                  1,
                  {"hr == ((HRESULT)0L)"},
                  {"Chain.Pop22", "Chain.Pop6", "Chain.EndLocalTransformation"}},
        FaultCase{"Push5",
                  "Chain.Push5",
                  1,
                  {},
                  {"PopGraphicState", "Chain.Pop22", "Chain.EndLocalTransformation"}},
        FaultCase{"Push21",
                  "Chain.Push21",
                  1,
                  {},
                  {"PopGraphicState", "Chain.Pop6", "Chain.EndLocalTransformation"}},
        FaultCase{"BeginLocalTransformation",
                  "Chain.BeginLocalTransformation",
                  1,
                  {"hr == ((HRESULT)0L)", "localTransformation != 0", "localTransformation != 0"},
                  {"PopGraphicState", "Chain.Pop22", "Chain.Pop6"}},
        FaultCase{"NoChainToBegin",
                  "get_TransformationChain",
                  1,
                  {"ipTransformationChain", "localTransformation != 0", "localTransformation != 0"},
                  {"PopGraphicState", "Chain.Pop22", "Chain.Pop6"}},
        FaultCase{"NoChainForLocation",
                  "get_TransformationChain",
                  2,
                  {"ipTransformationChain"},
                  {"PopGraphicState", "Chain.EndLocalTransformation"}},
        FaultCase{"NoRecordToFill",
                  "Chain.get_CurrentEntry",
                  1,
                  {"localTransformation != 0"},
                  c_AllCloses},
        FaultCase{"NoRecordToCalculate",
                  "Chain.get_Entry18",
                  1,
                  {"localTransformation != 0"},
                  c_AllCloses},
        FaultCase{
            "NoRecordToApply", "Chain.get_Entry18", 2, {"localTransformation != 0"}, c_AllCloses},
        FaultCase{"NoCount",
                  "Chain.get_LocalTransformationCount",
                  1,
                  {"numOfLocalTransformations > 0"},
                  c_AllCloses}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(MarkerHelper, CountBelowOneIsReportedAndTheModeStillSet) {
    ExpectReport("numOfLocalTransformations > 0");
    canvas->FailCall("Chain.get_LocalTransformationCount", 1, E_FAIL);
    // The guard is still open when the log is read, so the calls of its closing are not among
    // those expected below.
    auto local = marker.BeginMarkerTransformation(canvas.Get());
    EXPECT_THAT(canvas->CallsOf({"Chain.get_LocalTransformationCount", "Chain.put_Mode11"}),
                ElementsAre("Chain.get_LocalTransformationCount -> E_FAIL", "Chain.put_Mode11(0)"));
}

TEST_F(MarkerHelper, FailedApplyStepsDoNotCommit) {
    ExpectReport("localTransformation != 0");
    // The first request for the entry belongs to the calculation, the second to the apply step.
    // Failing the second leaves the matrices computed but not applied, and there must be no commit
    // either.
    canvas->FailCall("Chain.get_Entry18", 2, E_FAIL);
    PlaceOne(marker, {3.0, 4.0});
    EXPECT_THAT(canvas->CallsOf(c_ApplyCalls), IsEmpty());
}

TEST_F(MarkerHelper, NullCanvasIsReportedAndNothingIsOpened) {
    // One report is expected from each of the four calls below; none of them may pass over the
    // null canvas silently.
    for (int i = 0; i < 4; ++i)
        ExpectReport("piCanvas");
    DPoint point{1.0, 2.0};
    auto local = marker.BeginMarkerTransformation(nullptr);
    auto location = marker.BeginCurrentMarkerLocation(nullptr, point);
    ZKRMarkerTransformationInfo info;
    info.marker = Transformation2D::Scaling(7, 7);
    marker.CalculateMarkerTransformation(nullptr, point, nullptr, info);
    marker.ApplyMarkerTransformation(nullptr, info);
    // Inactive guards have nothing to close, so their destructors must not reach for the canvas.
    EXPECT_FALSE(local.IsActive());
    EXPECT_FALSE(location.IsActive());
    // The outputs keep the values the caller put in: neither the point nor the matrix is reset on
    // failure.
    EXPECT_EQ(point, DPoint(1.0, 2.0));
    EXPECT_EQ(info.marker, Transformation2D::Scaling(7, 7));
}

TEST_F(MarkerHelper, ThrowingHookStillEndsTheLocalTransformation) {
    // The hook runs once the chain has begun the local transformation. The caller never receives a
    // guard in this case, so the closing has to happen while the exception leaves
    // BeginMarkerTransformation.
    marker.beforeFill = [](IZKRCanvas*) { throw std::runtime_error("hook failed"); };
    EXPECT_THROW(marker.BeginMarkerTransformation(canvas.Get()), std::runtime_error);
    EXPECT_EQ(canvas->Chain().LocalTransformationCount(), 0u);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(MarkerHelper, GuardEndsOnlyWhatIsStillOpen) {
    ExpectReport("numOfLocalTransformations > 0");
    {
        auto local = marker.BeginMarkerTransformation(canvas.Get());
        canvas->Chain().EndLocalTransformation();  // ended behind the guard's back
    }
    // The only end in the log is the test's own. The guard asks for the count first, finds nothing
    // open, reports it and skips Call15 and the second end.
    EXPECT_THAT(canvas->CallsOf({"Chain.EndLocalTransformation", "Chain.Call15"}),
                ElementsAre("Chain.EndLocalTransformation"));
}

TEST_F(MarkerHelper, MovedGuardEndsOnce) {
    DPoint point;
    {
        auto local = marker.BeginMarkerTransformation(canvas.Get());
        auto location = marker.BeginCurrentMarkerLocation(canvas.Get(), point);
        // After the move the new guards carry the duty to close. They are declared in the same
        // order as the old ones, so the location still ends before the local transformation.
        auto movedLocal = std::move(local);
        auto movedLocation = std::move(location);
        EXPECT_FALSE(location.IsActive());
        EXPECT_TRUE(movedLocation.IsActive());
    }
    // Four guard objects are destroyed here, yet each closing call appears once, because those
    // moved from are inactive.
    EXPECT_THAT(canvas->CallsOf(c_CloseCalls), testing::ElementsAreArray(c_CloseCalls));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

}  // namespace
