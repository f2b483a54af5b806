// The area fit: the vertical stretch at which area text finds room, found
// by trial layouts on stretched copies of the area.
//
// At size 10 a line is 10 high and a character 6 wide; the area is the
// trapezoid (0, 0), (100, 0), (90, h), (0, h), which is no rectangle and so
// gets area text, laid out from its top down. Four one-letter lines need a
// height of 40: at a stretch s the area holds them when h * s >= 40.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TextPainterTestSupport.h"
#include "engine/canvas/ReferenceCanvas.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A text draw that notes, each time the text is drawn, the top of the
// highest glyph cell placed: the top of the (stretched) area.
class TopRecorder : public ComObject<TopRecorder, IZKRTextDraw> {
public:
    HRESULT SetupCanvas(IZKRCanvas*) override { return S_OK; }
    HRESULT DrawText(IZKRCanvas* canvas) override {
        ComPtr<IZKRTextPathEnum> cells;
        HRESULT hr = canvas->GetTextPathEnum(0, 0, 2, cells.Put());
        if (FAILED(hr) || !cells)
            return hr;
        double top = -1.0;
        for (;;) {
            ComPtr<IZKRPath> cell;
            if (cells->Next(cell.Put(), nullptr) != S_OK || !cell)
                break;
            Trelmar::DRect r;
            cell->QueryBounds(&r);
            top = std::max(top, r.ymax);
        }
        tops.push_back(top);
        return S_OK;
    }
    HRESULT QueryModifiedGSFlags(LONG* f) override {
        *f = 0;
        return S_OK;
    }
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        *factor = 1.0;
        *value = 0.0;
        return S_OK;
    }
    HRESULT DuplicateTextDraw(IZKRTextDraw** copy) override {
        return ComPtr<IZKRTextDraw>(MakeComObject<TopRecorder>().Get()).CopyTo(copy);
    }
    HRESULT Scale(double) override { return S_OK; }
    HRESULT HasClipping(SHORT* clipping) override {
        *clipping = 0;
        return S_FALSE;
    }
    HRESULT ApplyColor(IZKRColor*) override { return S_OK; }
    HRESULT QueryColor(IZKRColor** color) override {
        *color = nullptr;
        return S_OK;
    }

    std::vector<double> tops;
};

class TextPainterAreaFitTest : public ZKRTest::TextPainterTest {
protected:
    void SetUp() override {
        TextPainterTest::SetUp();
        painter = Fresh();
        canvas = ZKR::ReferenceCanvas::Create();
        canvas->get_Engine(engine.Put());
        recorder = MakeComObject<TopRecorder>();
        UseText(u"A\nB\nC\nD");
    }
    void TearDown() override {
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        EXPECT_FALSE(canvas->HasCurrentText());
        EXPECT_EQ(canvas->Flag135(), VARIANT_FALSE);
        painter = nullptr;
        engine = nullptr;
        canvas = nullptr;
        recorder = nullptr;
        TextPainterTest::TearDown();
    }
    void UseText(const std::u16string& text) {
        ASSERT_EQ(P()->putref_FormattedText(FormattedText(text, recorder.Get()).Get()), S_OK);
    }
    // The trapezoid (0, 0), (100, 0), (right, h), (0, h).
    ComPtr<IZKRPath> Trapezoid(double h, double bottom = 100, double right = 90) {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        path->MoveToXY(0, 0);
        path->LineToXY(bottom, 0);
        path->LineToXY(right, h);
        path->LineToXY(0, h);
        path->LineToXY(0, 0);
        return path;
    }
    HRESULT Fit(IZKRGeometry* geometry, double& factor,
                zoltGeometryType type = zoltGeometryPolygon) {
        factor = 7.0;
        recorder->tops.clear();
        canvas->ClearCalls();
        return P()->QueryAreaFitFactor(canvas.Get(), geometry, type, &factor);
    }
    // The stretch of every trial layout, from the area's top as drawn.
    std::vector<double> Stretches(double h) const {
        std::vector<double> out;
        for (double top : recorder->tops)
            out.push_back(top / h);
        return out;
    }
    static std::vector<::testing::Matcher<double>> Near(const std::vector<double>& values) {
        std::vector<::testing::Matcher<double>> out;
        for (double v : values)
            out.push_back(::testing::DoubleNear(v, 1e-9));
        return out;
    }
    SHORT TextDrawn() {
        SHORT drawn = 7;
        EXPECT_EQ(P()->get_TextDrawn(&drawn), S_OK);
        return drawn;
    }
    IZKRTextPainter* P() { return Itf(painter.Get()); }

    ComPtr<ZKR::ZKRTextPainter> painter;
    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<IZKREngine> engine;
    ComPtr<TopRecorder> recorder;
};

TEST_F(TextPainterAreaFitTest, TheSearchProbesUpwardsThenBisectsToTheFit) {
    struct Case {
        const char* name;
        double height;
        double factor;
        std::vector<double> stretches;
        std::vector<double> fits;
    } cases[] = {
        // 40 high holds the four lines as it is: one trial, no search.
        {"fits unstretched", 40, 1.0, {1.0}, {}},
        // 20 high first holds them at 2.0 (40); 1.75 (35), 1.875 (37.5),
        // 1.9375 (38.75) and 1.96875 (39.375) do not, and the next half
        // step (1/64) is below 0.025: the lowest fit, 2.0, is the answer.
        {"first fit at 2.0", 20, 2.0, {1.0, 1.5, 2.0, 1.75, 1.875, 1.9375, 1.96875}, {2.0}},
        // 22 high needs 40 / 22 = 1.818...: 2.0 (44) and 1.875 (41.25) fit,
        // 1.75 (38.5) and 1.8125 (39.875) do not, 1.84375 (40.5625) fits
        // and is the answer, as the half step after it is 1/64.
        {"fit between probes",
         22,
         1.84375,
         {1.0, 1.5, 2.0, 1.75, 1.875, 1.8125, 1.84375},
         {2.0, 1.875}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IZKRPath> area = Trapezoid(c.height);
        double factor = 0.0;
        ASSERT_EQ(Fit(area.Get(), factor), S_OK);
        EXPECT_DOUBLE_EQ(factor, c.factor);
        EXPECT_THAT(Stretches(c.height), ElementsAreArray(Near(c.stretches)));
        EXPECT_THAT(painter->FitList(), ElementsAreArray(Near(c.fits)));
        // Every trial ran with the canvas told so; the caller's area is
        // never stretched.
        const std::vector<std::string> flags = canvas->CallsOf({"put_Flag135"});
        EXPECT_THAT(flags, ElementsAre("put_Flag135(-1)", "put_Flag135(0)"));
        Trelmar::DRect bounds;
        area->QueryBounds(&bounds);
        EXPECT_EQ(bounds.ymax, c.height);
    }
}

TEST_F(TextPainterAreaFitTest, TextThatNeverFitsStopsAtTheLargestStretch) {
    // The second line is wider than the area (wrap is off): no stretch
    // helps. The probes go up by 0.5 from 1.5 to 100, then the search gives up.
    UseText(u"A\nHello Hello Hello Hello Hello");
    ComPtr<IZKRPath> area = Trapezoid(20);
    double factor = 0.0;
    ASSERT_EQ(Fit(area.Get(), factor), S_FALSE);
    EXPECT_EQ(factor, -1.0);
    const std::vector<double> stretches = Stretches(20);
    ASSERT_EQ(stretches.size(), 1u + 198u);
    EXPECT_NEAR(stretches[1], 1.5, 1e-9);
    EXPECT_NEAR(stretches[2], 2.0, 1e-9);
    EXPECT_NEAR(stretches.back(), 100.0, 1e-9);
    EXPECT_THAT(painter->FitList(), IsEmpty());
}

TEST_F(TextPainterAreaFitTest, LayoutsOtherThanAreaTextAreNotMeasured) {
    ComPtr<IZKRPath> baseline;
    engine->CreatePath(baseline.Put());
    baseline->MoveToXY(0, 0);
    baseline->LineToXY(100, 0);
    ComPtr<IZKRPath> rectangle;
    engine->CreatePath(rectangle.Put());
    const Trelmar::DRect r(0, 0, 100, 20);
    rectangle->Query74(&r);
    struct Case {
        const char* name;
        IZKRGeometry* geometry;
        zoltGeometryType type;
    } cases[] = {
        {"along a line", baseline.Get(), zoltGeometryPolyline},
        {"in a box", rectangle.Get(), zoltGeometryPolygon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double factor = 0.0;
        EXPECT_EQ(Fit(c.geometry, factor, c.type), E_NOTIMPL);
        EXPECT_EQ(factor, 0.0);
        EXPECT_THAT(recorder->tops, IsEmpty()) << "no trial layout";
        EXPECT_THAT(canvas->CallsOf({"put_Flag135"}), IsEmpty());
        // The laid-out text is gone (the fixture checks it too).
        EXPECT_FALSE(canvas->HasCurrentText());
    }
}

TEST_F(TextPainterAreaFitTest, ArgumentsAndNothingToLayOut) {
    ComPtr<IZKRPath> area = Trapezoid(20);
    canvas->ClearCalls();
    double factor = 7.0;
    EXPECT_EQ(P()->QueryAreaFitFactor(canvas.Get(), nullptr, zoltGeometryPolygon, &factor),
              S_FALSE);
    EXPECT_EQ(P()->QueryAreaFitFactor(canvas.Get(), area.Get(), zoltGeometryNull, &factor),
              S_FALSE);
    EXPECT_EQ(factor, 7.0) << "nothing written without a geometry";

    ExpectReport("piCanvas");
    EXPECT_EQ(P()->QueryAreaFitFactor(nullptr, area.Get(), zoltGeometryPolygon, &factor),
              E_POINTER);
    ExpectReport("factor");
    EXPECT_EQ(P()->QueryAreaFitFactor(canvas.Get(), area.Get(), zoltGeometryPolygon, nullptr),
              E_POINTER);
    EXPECT_THAT(canvas->Calls(), IsEmpty());

    // An inset of half the area's width leaves no room: nothing to measure.
    Area(painter.Get())->put_AreaValue1(50.0);
    ASSERT_EQ(Fit(area.Get(), factor), S_OK);
    EXPECT_EQ(factor, 0.0);
    EXPECT_THAT(canvas->CallsOf({"put_Flag135", "DrawTextAt"}), IsEmpty());
}

TEST_F(TextPainterAreaFitTest, TheTrialsLeaveThePaintersTextDrawnAsItWas) {
    // The last trial of a 22 high area fits, of a 20 high one does not: a
    // value copied from either would show.
    ComPtr<IZKRPath> low = Trapezoid(20);
    ComPtr<IZKRPath> tall = Trapezoid(40);
    double factor = 0.0;
    ASSERT_EQ(TextDrawn(), 0);
    const std::vector<uint8_t> before = Saved(painter.Get());
    ComPtr<IZKRPath> fitsLast = Trapezoid(22);
    ASSERT_EQ(Fit(fitsLast.Get(), factor), S_OK);
    EXPECT_EQ(TextDrawn(), 0);
    EXPECT_EQ(Saved(painter.Get()), before);

    // Drawn on the tall area the text fitted; the fit on the low area ends
    // with a trial that did not.
    ASSERT_EQ(P()->DrawZKRGeometry(canvas.Get(), tall.Get(), zoltGeometryPolygon), S_OK);
    ASSERT_NE(TextDrawn(), 0);
    ASSERT_EQ(Fit(low.Get(), factor), S_OK);
    EXPECT_NE(TextDrawn(), 0);
}

TEST_F(TextPainterAreaFitTest, FailuresLeaveTheCanvasTidy) {
    struct Case {
        const char* call;
        int nth;
        HRESULT result;
        double factor;
    } cases[] = {
        // The query's own layout.
        {"PushGraphicState", 1, E_OUTOFMEMORY, 0.0},
        {"SetTextInArea", 1, E_OUTOFMEMORY, 0.0},
        // The unstretched trial: its failure is the answer.
        {"PushGraphicState", 2, E_OUTOFMEMORY, 1.0},
        {"SetTextInArea", 2, E_OUTOFMEMORY, 1.0},
        {"get_TextDrawn", 1, E_OUTOFMEMORY, 1.0},
        // A trial of the search: no factor.
        {"SetTextInArea", 3, S_FALSE, -1.0},
        {"DrawTextAt", 2, S_FALSE, -1.0},
        {"PushGraphicState", 5, S_FALSE, -1.0},
    };
    ComPtr<IZKRPath> area = Trapezoid(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.call << " " << c.nth);
        canvas->ClearCalls();
        canvas->FailCall(c.call, c.nth, E_OUTOFMEMORY);
        double factor = 7.0;
        EXPECT_EQ(P()->QueryAreaFitFactor(canvas.Get(), area.Get(), zoltGeometryPolygon, &factor),
                  c.result);
        EXPECT_EQ(factor, c.factor);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        EXPECT_FALSE(canvas->HasCurrentText());
        EXPECT_EQ(canvas->Flag135(), VARIANT_FALSE);
        EXPECT_EQ(TextDrawn(), 0);
        canvas->Record().ClearFaults();
    }
}

}  // namespace
