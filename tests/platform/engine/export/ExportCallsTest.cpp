// The engine library's export calls: each reaches the canvas's export
// interface, is one record line and opens or closes its bracket; a canvas
// without the interface is left alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/canvas/ReferenceCanvas.h"
#include "engine/export/ExportCalls.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the export calls from one table of cases and compares results, recorded lines and open
// brackets. Cases() pairs an opening call with its closing call and the exact text both should
// record. The tests put those pairs through a working canvas, one that does not offer the export
// interface, a null canvas and one told to fail. Wherever a case needs a canvas it gets a new one,
// so lines and brackets of one case cannot show up in the next. The last test calls the interface
// directly, because the null arguments it checks are pointers there.
constexpr GUID c_MarkerId = MakeGuid("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}");

using Call = std::function<HRESULT(IZKRCanvas*)>;

// One export pair (or a lone call: no `close`) with the lines it records.
struct ExportCase {
    const char* label;
    Call open;
    // The full recorded text with its arguments. The part before the parenthesis is also the name
    // FailCall needs.
    std::string openLine;
    Call close;  // empty for a call that is no bracket
    // The closing calls take no further arguments, so this text is both the recorded line and the
    // name given to FailCall.
    std::string closeLine;
    const char* bracket;  // the bracket kind `open` opens, or null
};

std::vector<ExportCase> Cases() {
    // The marker case copies these two locals into its lambda with [=]. A capture by reference
    // would dangle, since the calls run after Cases() has returned.
    const Trelmar::DRect bounds(1, 2, 30, 40);
    const Trelmar::Transformation2D matrix(2, 0, 5, 0, 2, 6);
    // The lambdas fix the extra arguments so that each call fits the one signature; functions that
    // take just a canvas are listed as they are. A null name records the same "" as an empty one.
    // The name with ß is expected as the UTF-8 bytes C3 9F, and the literal is split after them
    // because the following "e" would otherwise be read as part of the hex escape.
    return {
        {"unnamed group", [](IZKRCanvas* c) { return ZKR::BeginGroup(c, 24, 0, u""); },
         R"(Export.BeginGroup(24, 0, ""))", ZKR::EndGroup, "Export.EndGroup", "Export.BeginGroup"},
        {"group without a name", [](IZKRCanvas* c) { return ZKR::BeginGroup(c, 24, 1, nullptr); },
         R"(Export.BeginGroup(24, 1, ""))", ZKR::EndGroup, "Export.EndGroup", "Export.BeginGroup"},
        {"named group", [](IZKRCanvas* c) { return ZKR::BeginGroup(c, 9, 0, u"Hauptstraße 7"); },
         "Export.BeginGroup(9, 0, \"Hauptstra\xC3\x9F"
         "e 7\")",
         ZKR::EndGroup, "Export.EndGroup", "Export.BeginGroup"},
        {"marker object",
         [=](IZKRCanvas* c) { return ZKR::BeginMarker(c, bounds, matrix, c_MarkerId); },
         "Export.BeginMarker({1 2 30 40}, [2 0 5; 0 2 6], {0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D})",
         ZKR::EndMarker, "Export.EndMarker", "Export.BeginMarker"},
        {"marker as fill", ZKR::BeginMarkerAsFill, "Export.BeginMarkerAsFill", ZKR::EndMarkerAsFill,
         "Export.EndMarkerAsFill", "Export.BeginMarkerAsFill"},
        {"disable marker as fill",
         ZKR::DisableMarkerAsFill,
         "Export.DisableMarkerAsFill",
         {},
         "",
         nullptr},
    };
}

TEST(ExportCallsTest, EachCallIsOneLineAndOpensOrClosesItsBracket) {
    for (const ExportCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
        ASSERT_TRUE(canvas);
        EXPECT_EQ(c.open(canvas.Get()), S_OK);
        EXPECT_THAT(canvas->Calls(), ElementsAre(c.openLine));
        // The lone call opens no bracket, so its bracket name is null and must not reach
        // OpenBracketCount.
        if (c.bracket) {
            EXPECT_EQ(canvas->OpenBracketCount(c.bracket), 1u);
            EXPECT_EQ(canvas->BracketProblems().size(), 1u) << "open until closed";
        }
        if (c.close) {
            EXPECT_EQ(c.close(canvas.Get()), S_OK);
            EXPECT_THAT(canvas->Calls(), ElementsAre(c.openLine, c.closeLine));
            EXPECT_EQ(canvas->OpenBracketCount(c.bracket), 0u);
        }
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }
}

TEST(ExportCallsTest, CanvasWithoutTheExportInterfaceIsLeftAlone) {
    for (const ExportCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
        ASSERT_TRUE(canvas);
        // Without the interface the calls answer S_FALSE, a success code, so a caller can go on.
        // Even a close is not recorded or reported, unlike an unmatched close on a canvas that has
        // the interface.
        canvas->OfferExport(false);
        EXPECT_EQ(c.open(canvas.Get()), S_FALSE);
        if (c.close) {
            EXPECT_EQ(c.close(canvas.Get()), S_FALSE);
        }
        EXPECT_THAT(canvas->Calls(), IsEmpty());
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        EXPECT_FALSE(canvas->MarkerAsFill());
    }
}

TEST(ExportCallsTest, NullCanvasIsAPointerError) {
    for (const ExportCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        // A missing canvas is an error, E_POINTER, and so differs from a canvas that lacks the
        // interface, which gives S_FALSE.
        EXPECT_EQ(c.open(nullptr), E_POINTER);
        if (c.close) {
            EXPECT_EQ(c.close(nullptr), E_POINTER);
        }
    }
}

TEST(ExportCallsTest, FailedCallHasNoEffect) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ASSERT_TRUE(canvas);
    canvas->FailCall("Export.BeginGroup", 1, E_FAIL);
    EXPECT_EQ(ZKR::BeginGroup(canvas.Get(), 24, 0, u""), E_FAIL);
    EXPECT_EQ(canvas->OpenBracketCount("Export.BeginGroup"), 0u);
    EXPECT_EQ(ZKR::BeginGroup(canvas.Get(), 26, 0, u""), S_OK) << "only the first fails";
    EXPECT_EQ(ZKR::EndGroup(canvas.Get()), S_OK);
    // The failed call keeps its line, marked with the result, but it opened no bracket. The single
    // EndGroup therefore belongs to the second group.
    EXPECT_THAT(canvas->Calls(), ElementsAre(R"(Export.BeginGroup(24, 0, "") -> E_FAIL)",
                                             R"(Export.BeginGroup(26, 0, ""))", "Export.EndGroup"));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());

    // Every pair: a failed open opens nothing and sets no state; a failed
    // close leaves its bracket open.
    for (const ExportCase& c : Cases()) {
        if (!c.close)
            continue;
        SCOPED_TRACE(c.label);
        ComPtr<ZKR::ReferenceCanvas> failing = ZKR::ReferenceCanvas::Create();
        ASSERT_TRUE(failing);
        // "Export.BeginGroup(24, 0, "")" gives "Export.BeginGroup". A line without a parenthesis,
        // such as "Export.BeginMarkerAsFill", makes find return npos, and substr then keeps the
        // whole text.
        const std::string openName = c.openLine.substr(0, c.openLine.find('('));
        failing->FailCall(openName, 1, E_ACCESSDENIED);
        EXPECT_EQ(c.open(failing.Get()), E_ACCESSDENIED);
        EXPECT_EQ(failing->OpenBracketCount(c.bracket), 0u);
        EXPECT_FALSE(failing->MarkerAsFill());
        VARIANT_BOOL open = 7;
        ASSERT_EQ(failing->Engine().get_Option26(&open), S_OK);
        EXPECT_EQ(open, VARIANT_FALSE);

        // The failure was set for one call only, so the same open now works and there is a bracket
        // for the failing close to leave alone.
        ASSERT_EQ(c.open(failing.Get()), S_OK);
        failing->FailCall(c.closeLine, 1, E_FAIL);
        EXPECT_EQ(c.close(failing.Get()), E_FAIL);
        EXPECT_EQ(failing->OpenBracketCount(c.bracket), 1u);
        // Because the failed close kept the bracket, the close can be repeated, and nothing is
        // left to report.
        EXPECT_EQ(c.close(failing.Get()), S_OK);
        EXPECT_THAT(failing->BracketProblems(), IsEmpty());
    }
}

TEST(ExportCallsTest, NullArgumentsOfTheInterfaceAreRefused) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ASSERT_TRUE(canvas);
    const Trelmar::DRect bounds(0, 0, 1, 1);
    const Trelmar::Transformation2D identity;
    IZKRExportCanvas* exporter = canvas.Get();
    // One argument is null in each of the three calls and the other two are valid, so each refusal
    // can be put down to a single pointer.
    EXPECT_EQ(exporter->BeginMarker(nullptr, &identity, &c_MarkerId), E_POINTER);
    EXPECT_EQ(exporter->BeginMarker(&bounds, nullptr, &c_MarkerId), E_POINTER);
    EXPECT_EQ(exporter->BeginMarker(&bounds, &identity, nullptr), E_POINTER);
    EXPECT_EQ(canvas->OpenBracketCount("Export.BeginMarker"), 0u);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

}  // namespace
