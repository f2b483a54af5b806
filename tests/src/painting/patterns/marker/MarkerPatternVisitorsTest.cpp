// The fill-size and fill-rotation visitors over the real marker pattern
// holding a real simple marker, and a simple fill op that holds both.
#include "MarkerPatternTestSupport.h"
#include "core/visitors/ZKRVisitorApplyFillRotation.h"
#include "core/visitors/ZKRVisitorApplyFillSize.h"
#include "core/visitors/ZKRVisitorQueryFillSize.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleMarkerSymbol.h"
#include "ostrivel/MarkerTransformation.h"

namespace ZKRTest {
namespace {

// Asks the object for its visitable interface and runs the visitor through it. The stop flag must
// still be false afterwards, so a visitor that breaks off the walk fails the test even when Accept
// returns S_OK.
void Walk(IUnknown* object, IZKRVisitor* visitor) {
    short stop = VARIANT_FALSE;
    const ComPtr<IZKRVisitable> visitable = QueryAs<IZKRVisitable>(object);
    ASSERT_TRUE(visitable);
    EXPECT_EQ(visitable->Accept(visitor, &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
}

class VisitorsTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        pattern = NewMarkerPattern();
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleMarkerSymbol, marker.Put()), S_OK);
        // Height() queries the marker, so the marker has to exist by now. Height 8 and steps 16
        // and 20 stay exact when halved, which lets the tests compare doubles with EXPECT_EQ.
        ASSERT_EQ(Height()->put_Height(8.0), S_OK);
        ASSERT_EQ(pattern->putref_Marker(marker.Get()), S_OK);
        ASSERT_EQ(pattern->put_StepX(16.0), S_OK);
        ASSERT_EQ(pattern->put_StepY(20.0), S_OK);
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
        ASSERT_EQ(fill->putref_Pattern(pattern.Get()), S_OK);
    }
    void TearDown() override {
        // Released here because members outlive TearDown: left to their destructors, they would go
        // only after ModuleTest::TearDown has run.
        fill = nullptr;
        pattern = nullptr;
        marker = nullptr;
        ModuleTest::TearDown();
    }
    ComPtr<IZKRMarkerTransformation> Height() const {
        return QueryAs<IZKRMarkerTransformation>(marker.Get());
    }
    double MarkerHeight() const {
        double h = 0;
        Height()->get_Height(&h);
        return h;
    }

    ComPtr<IZKRMarkerPattern> pattern;
    ComPtr<IZKRSimpleMarkerSymbol> marker;
    ComPtr<IZKRSimpleFillOp> fill;
};

TEST_F(VisitorsTest, TheFillSizeIsTheMarkersHeightAndScalesMarkerAndSteps) {
    // Both roots lead to the same pattern and nothing is reset between passes, so the second pass
    // starts from the first one's result: height 8, 4, 2, step x 16, 8, 4 and step y 20, 10, 5.
    for (IUnknown* root :
         {static_cast<IUnknown*>(pattern.Get()), static_cast<IUnknown*>(fill.Get())}) {
        SCOPED_TRACE(root == pattern.Get() ? "pattern" : "fill op");
        ZKR::ZKRVisitorQueryFillSize query;
        Walk(root, query.AsVisitor());
        const double reference = query.Size();
        EXPECT_EQ(reference, MarkerHeight());
        // Takes the new size first and the size it is measured against second; their ratio, here
        // one half, scales the marker and both steps.
        ZKR::ZKRVisitorApplyFillSize apply(reference / 2.0, reference);
        Walk(root, apply.AsVisitor());
    }
    // Halved twice.
    EXPECT_EQ(MarkerHeight(), 2.0);
    double x = 0, y = 0;
    pattern->get_StepX(&x);
    pattern->get_StepY(&y);
    EXPECT_EQ(x, 4.0);
    EXPECT_EQ(y, 5.0);
}

TEST_F(VisitorsTest, TheFillRotationTurnsTheGrid) {
    ASSERT_EQ(pattern->put_Rotation(0.25), S_OK);
    // The angle is added to the one held, not stored over it: 0.25 + 0.5 = 0.75. The walk starts
    // at the fill op, so it also has to reach the pattern inside.
    ZKR::ZKRVisitorApplyFillRotation rotate(0.5);
    Walk(fill.Get(), rotate.AsVisitor());
    double rotation = 0;
    pattern->get_Rotation(&rotation);
    EXPECT_EQ(rotation, 0.75);
}

}  // namespace
}  // namespace ZKRTest
