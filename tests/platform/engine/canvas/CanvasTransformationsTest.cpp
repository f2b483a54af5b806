// The canvas's transformations multiply on the side the caller asks for.
#include <gtest/gtest.h>

#include "CanvasTestSupport.h"

namespace {

using canvas_test::NewCanvas;
using Trelmar::DPoint;
using Trelmar::Transformation2D;

// Ties a setter, a multiply method and the stored field together through member pointers, so one
// test body covers all rows. The result is read from the canvas's own field and not through a
// getter.
struct MultiplyCase {
    const char* name;
    HRESULT (IZKRCanvas::*put)(const Transformation2D*);
    HRESULT (IZKRCanvas::*multiply)(const Transformation2D*, VARIANT_BOOL);
    Transformation2D ZKR::CanvasTransformations::*field;
};

// The map transformation has no row here; it is offset instead of multiplied and has its own test
// below.
const MultiplyCase kCases[] = {
    {"local", &IZKRCanvas::put_Transformation, &IZKRCanvas::MultiplyTransformation,
     &ZKR::CanvasTransformations::local},
    {"page", &IZKRCanvas::put_PageTransformation, &IZKRCanvas::MultiplyPageTransformation,
     &ZKR::CanvasTransformations::page},
    {"text", &IZKRCanvas::put_TextTransformation, &IZKRCanvas::MultiplyTextTransformation,
     &ZKR::CanvasTransformations::text},
    {"marker", &IZKRCanvas::put_Transformation133, &IZKRCanvas::Multiply61,
     &ZKR::CanvasTransformations::marker},
};

// Scaling and translation do not commute, so the two orders give different x values, 4 and 3. With
// two translations the test could not tell the sides apart.
TEST(CanvasTransformations, FactorAppliesFirstOrLast) {
    const Transformation2D start = Transformation2D::Scaling(2, 2);
    const Transformation2D factor = Transformation2D::Translation(1, 0);
    const DPoint p(1, 1);
    for (const MultiplyCase& mc : kCases) {
        ComPtr<ZKR::ReferenceCanvas> canvas = NewCanvas();
        IZKRCanvas* c = canvas.Get();
        (c->*mc.put)(&start);
        ASSERT_EQ((c->*mc.multiply)(&factor, VARIANT_FALSE), S_OK);
        // The factor first: (1,1) -> (2,1) -> (4,2).
        EXPECT_EQ((canvas->Transformations().*mc.field).Apply(p), DPoint(4, 2)) << mc.name;

        (c->*mc.put)(&start);
        // The start value is put again before this call, since the first multiply changed the
        // field. Passing 1 instead of VARIANT_TRUE (-1) shows that a nonzero value other than -1
        // counts as true.
        ASSERT_EQ((c->*mc.multiply)(&factor, 1), S_OK);
        // The factor last: (1,1) -> (2,2) -> (3,2).
        EXPECT_EQ((canvas->Transformations().*mc.field).Apply(p), DPoint(3, 2)) << mc.name;
    }
}

// The offset is applied after the existing mapping: (1,1) -> (3,3) -> (7,1). Applied before the
// scaling it would give (5,-1) -> (15,-3).
TEST(CanvasTransformations, MapOffsetMovesTheOutput) {
    ComPtr<ZKR::ReferenceCanvas> canvas = NewCanvas();
    const Transformation2D map = Transformation2D::Scaling(3, 3);
    canvas->put_MapTransformation(&map);
    canvas->OffsetMapTransformation(4, -2);
    EXPECT_EQ(canvas->Transformations().map.Apply({1, 1}), DPoint(7, 1));
    canvas->ResetMapTransformation();
    EXPECT_TRUE(canvas->Transformations().map.IsIdentity());
}

}  // namespace
