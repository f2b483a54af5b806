// PushGraphicState / PopGraphicState put back exactly the parts the flags select.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CanvasTestSupport.h"

namespace {

using canvas_test::NewCanvas;
using Trelmar::Transformation2D;

// Two full sets of values: what the canvas holds at the push, and what it
// is changed to before the pop.
struct Values {
    Transformation2D local, map, page, text, marker;
    double penWidth;
    LONG brushEffect;
};

// Each member differs from its counterpart in kChanged, so a comparison tells which set the canvas
// holds. The five transformations also differ among themselves, which exposes a value restored
// into the wrong slot. Keep both properties when changing a number.
const Values kAtPush{Transformation2D(2, 0, 1, 0, 2, 1),
                     Transformation2D(3, 0, 0, 0, 3, 0),
                     Transformation2D(1, 0, 7, 0, 1, 7),
                     Transformation2D(0, -1, 0, 1, 0, 0),
                     Transformation2D(1, 0, 0, 0, -1, 0),
                     1.5,
                     zoltZKRBrushEffectEmboss};
const Values kChanged{Transformation2D(5, 0, 0, 0, 5, 0),  Transformation2D(1, 0, 9, 0, 1, 9),
                      Transformation2D(4, 0, 0, 0, 4, 0),  Transformation2D(1, 0, 3, 0, 1, 3),
                      Transformation2D(0, 1, 0, -1, 0, 0), 8.0,
                      zoltZKRBrushEffectSoftedge};

// The transformations are replaced through their setters, but pen and brush are fetched from the
// canvas and edited in place. A push therefore has to save the pen's width and the brush's effect
// by value; keeping just the pointers would bring back the edited objects.
void Apply(IZKRCanvas* canvas, const Values& v) {
    canvas->put_Transformation(&v.local);
    canvas->put_MapTransformation(&v.map);
    canvas->put_PageTransformation(&v.page);
    canvas->put_TextTransformation(&v.text);
    canvas->put_Transformation133(&v.marker);
    ComPtr<IZKRPen> pen;
    canvas->get_Pen(pen.Put());
    pen->put_Width(v.penWidth);
    ComPtr<IZKRBrush> brush;
    canvas->get_Brush(brush.Put());
    brush->put_Effect(v.brushEffect);
}

// Joins a part of the state to the flag bit that saves it. The lambdas capture nothing, so they
// convert to the plain function pointer held here.
struct Part {
    const char* name;
    LONG flag;
    bool (*equals)(ZKR::ReferenceCanvas&, const Values&);
};

// Text and marker share the bit 0x100 and are saved and restored together; neither can be selected
// without the other.
const Part kParts[] = {
    {"local", 0x20,
     [](ZKR::ReferenceCanvas& c, const Values& v) { return c.Transformations().local == v.local; }},
    {"map", 0x40,
     [](ZKR::ReferenceCanvas& c, const Values& v) { return c.Transformations().map == v.map; }},
    {"page", 0x80,
     [](ZKR::ReferenceCanvas& c, const Values& v) { return c.Transformations().page == v.page; }},
    {"text", 0x100,
     [](ZKR::ReferenceCanvas& c, const Values& v) { return c.Transformations().text == v.text; }},
    {"marker", 0x100,
     [](ZKR::ReferenceCanvas& c, const Values& v) {
         return c.Transformations().marker == v.marker;
     }},
    {"pen", 0x2,
     [](ZKR::ReferenceCanvas& c, const Values& v) { return c.Pen().State().width == v.penWidth; }},
    {"brush", 0x1,
     [](ZKR::ReferenceCanvas& c, const Values& v) {
         return c.Brush().State().effect == v.brushEffect;
     }},
};

class GraphicStateFlags : public testing::TestWithParam<LONG> {};

// Sets the first values, pushes, overwrites everything and pops. Each part must then hold its
// pushed value if its bit was in the flags, and its changed value otherwise, so restoring too much
// fails just as restoring too little does.
TEST_P(GraphicStateFlags, PopRestoresSelectedPartsOnly) {
    const LONG flags = GetParam();
    ComPtr<ZKR::ReferenceCanvas> canvas = NewCanvas();
    Apply(canvas.Get(), kAtPush);
    ASSERT_EQ(canvas->PushGraphicState(flags), S_OK);
    Apply(canvas.Get(), kChanged);
    ASSERT_EQ(canvas->PopGraphicState(), S_OK);

    for (const Part& part : kParts) {
        // With flags 0x22, local (0x20) and pen (0x2) are expected from kAtPush and the other
        // parts from kChanged.
        const Values& expected = (flags & part.flag) ? kAtPush : kChanged;
        EXPECT_TRUE(part.equals(*canvas, expected)) << part.name << " with flags " << flags;
    }
    // Push and pop must pair up even when the flags select nothing, as with 0.
    EXPECT_THAT(canvas->BracketProblems(), testing::IsEmpty());
}

// 0x1E0 is 0x20, 0x40, 0x80 and 0x100 together, that is all five transformations without pen and
// brush. 0 and 0x4 match no row in kParts, so every listed part must keep its changed value.
INSTANTIATE_TEST_SUITE_P(Flags, GraphicStateFlags,
                         testing::Values(0, 0x20, 0x40, 0x80, 0x100, 0x22, 0x60, 0x120, 0x1E0,
                                         0x3FF, 0x1, 0x4));

// The two pushes save different parts, so a pop has to use the flags of its own push.
TEST(GraphicState, NestedPushesPopInReverseOrder) {
    ComPtr<ZKR::ReferenceCanvas> canvas = NewCanvas();
    const Transformation2D a = Transformation2D::Translation(1, 0);
    const Transformation2D b = Transformation2D::Translation(2, 0);
    const Transformation2D c = Transformation2D::Translation(3, 0);
    canvas->put_Transformation(&a);
    canvas->PushGraphicState(0x20);
    canvas->put_Transformation(&b);
    canvas->PushGraphicState(0x40);  // does not cover the local transformation
    canvas->put_Transformation(&c);

    canvas->PopGraphicState();
    // The inner push saved the map transformation alone, so its pop leaves the local one at c. The
    // outer pop then goes straight back to a; b was never saved.
    EXPECT_EQ(canvas->Transformations().local, c);
    canvas->PopGraphicState();
    EXPECT_EQ(canvas->Transformations().local, a);
    EXPECT_THAT(canvas->BracketProblems(), testing::IsEmpty());
}

// A pop on an empty stack fails and is also listed as a bracket problem, so a caller that ignores
// the result is still noticed.
TEST(GraphicState, PopWithoutPushFailsAndIsReported) {
    ComPtr<ZKR::ReferenceCanvas> canvas = NewCanvas();
    EXPECT_EQ(canvas->PopGraphicState(), E_UNEXPECTED);
    EXPECT_THAT(canvas->BracketProblems(),
                testing::ElementsAre(testing::HasSubstr("nothing to close: #0 PopGraphicState")));
}

}  // namespace
