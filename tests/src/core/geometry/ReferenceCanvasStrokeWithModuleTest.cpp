// The reference canvas's stroke intersection test with the module's
// geometry wrappers: the area its pen covers along a path, in device space.
#include <gtest/gtest.h>

#include "WrapperTestSupport.h"
#include "engine/canvas/ReferenceCanvas.h"

namespace {

using namespace wraptest;
using Trelmar::DRect;
using Trelmar::Transformation2D;

class ReferenceCanvasStroke : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        canvas = ZKR::ReferenceCanvas::Create();
        // The line (0,0)-(10,0) scaled by 2 is (0,0)-(20,0) in device space;
        // a pen 2 wide with flat caps covers (0,-1)-(20,1).
        const Transformation2D scale = Transformation2D::Scaling(2, 2);
        canvas->put_Transformation(&scale);
        canvas->Pen().State().width = 2.0;
        canvas->Pen().State().caps = zoltZKRCapsButt;
        line = LinePath({{0, 0}, {10, 0}});
    }
    void TearDown() override {
        line = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }
    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<IZKRPath> line;
};

TEST_F(ReferenceCanvasStroke, MeetsOrHoldsTheAreaThePenCovers) {
    struct Probe {
        DRect test;
        double tolerance;
        SHORT option;
        HRESULT expected;
    };
    const Probe probes[] = {
        {{5, 0.5, 6, 3}, 0.0, 0, S_OK},       // reaches into the stroke
        {{5, 1.5, 6, 3}, 0.0, 0, S_FALSE},    // above it
        {{5, 1.5, 6, 3}, 0.75, 0, S_OK},      // within the tolerance
        {{21, -3, 22, 3}, 0.0, 0, S_FALSE},   // beyond the flat end
        {{-1, -2, 21, 2}, 0.0, -1, S_OK},     // holds the whole stroke
        {{-1, -2, 15, 2}, 0.0, -1, S_FALSE},  // holds part of it
        {{5, 0.5, 6, 3}, 0.0, -1, S_FALSE},   // meets without holding
    };
    for (const Probe& p : probes) {
        const ComPtr<IFiguronWrapper> test =
            Wrap(RectPath(p.test.xmin, p.test.ymin, p.test.xmax, p.test.ymax).Get());
        ASSERT_TRUE(test);
        SHORT result = 7;
        EXPECT_EQ(canvas->Call122(test.Get(), p.tolerance, line.Get(), p.option, &result),
                  p.expected)
            << p.test.xmin << " " << p.test.ymin << " " << p.tolerance << " " << p.option;
        EXPECT_EQ(result, p.expected == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // The caller's path is left as it was.
    DRect bounds;
    line->QueryBounds(&bounds);
    EXPECT_EQ(bounds, DRect(0, 0, 10, 0));
}

TEST_F(ReferenceCanvasStroke, AScriptedAnswerStandsInForTheTest) {
    const ComPtr<IFiguronWrapper> far = Wrap(RectPath(100, 100, 101, 101).Get());
    canvas->SetCall122Answer(VARIANT_TRUE);
    SHORT result = 0;
    EXPECT_EQ(canvas->Call122(far.Get(), 0.0, line.Get(), 0, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    canvas->SetCall122Answer(std::nullopt);
    EXPECT_EQ(canvas->Call122(far.Get(), 0.0, line.Get(), 0, &result), S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
}

}  // namespace
