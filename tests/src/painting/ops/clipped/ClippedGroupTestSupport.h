// The clipped group tests' fixture: a group made by class identifier over
// the square (0, 0, 10, 10), a reference canvas, clipping paint symbols
// whose fill a reference effect moves sideways (so that the clip covers
// only part of the square), real fills and strokes, and test ops that log
// into the canvas's record.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "com/Instance.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "engine/geometry/Engine.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRClippedPaintingOpGroup.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "support/ModuleTest.h"
#include "support/painting/TestPaintOp.h"

namespace ZKRTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

inline ComPtr<IZKRPath> MakeSquare(double x0, double y0, double w, double h = -1.0) {
    if (h < 0.0)
        h = w;
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    path->MoveToXY(x0, y0);
    path->LineToXY(x0 + w, y0);
    path->LineToXY(x0 + w, y0 + h);
    path->LineToXY(x0, y0 + h);
    path->CloseFigure();
    return path;
}

inline ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(r, g, b, 255, color.Put()), S_OK);
    return color;
}

inline ComPtr<IZKRSolidPattern> Solid(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRSolidPattern> solid;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
    EXPECT_EQ(solid->SetColor(Rgb(r, g, b).Get()), S_OK);
    return solid;
}

inline ComPtr<IZKRSimpleFillOp> RealFill() {
    ComPtr<IZKRSimpleFillOp> fill;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    EXPECT_EQ(fill->putref_Pattern(Solid(200, 0, 0).Get()), S_OK);
    return fill;
}

inline ComPtr<IZKRSimpleStrokeOp> RealStroke(double width) {
    ComPtr<IZKRSimpleStrokeOp> stroke;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
    EXPECT_EQ(stroke->putref_Pattern(Solid(0, 0, 200).Get()), S_OK);
    EXPECT_EQ(stroke->put_Width(width), S_OK);
    return stroke;
}

// A paint symbol filling the geometry moved by (dx, 0): over the square
// with dx 5 its shape is (5, 0, 15, 10), so the clip keeps the square's
// right half.
inline ComPtr<IZKRPaintSymbol> ClipSymbol(double dx = 5.0) {
    ComPtr<IZKRPaintSymbol> symbol;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
    ComPtr<IZKRPaintingOpCollection> ops;
    EXPECT_EQ(symbol->get_PaintingOpCollection(ops.Put()), S_OK);
    EXPECT_EQ(ops->Add(RealFill().Get()), S_OK);
    if (dx != 0.0) {
        const ComPtr<ZKR::ReferenceGeometricEffect> effect =
            ZKR::ReferenceGeometricEffect::Create();
        effect->SetOffset(dx, 0.0);
        EXPECT_EQ(symbol->putref_GeometricEffect(effect.Get()), S_OK);
    }
    return symbol;
}

// The area of a path's polygons (shoelace, outer rings counter-clockwise
// or clockwise alike, so only for paths of one ring).
inline double RingArea(IZKRPath* path) {
    LONG count = 0;
    EXPECT_EQ(path->get_PointCount(&count), S_OK);
    std::vector<Trelmar::DPoint> points(count);
    std::vector<LONG> flags(count);
    if (count == 0)
        return 0.0;
    EXPECT_EQ(path->QueryPoints(points.data(), flags.data(), count), S_OK);
    double twice = 0.0;
    for (LONG i = 0; i < count; ++i) {
        const Trelmar::DPoint& a = points[i];
        const Trelmar::DPoint& b = points[(i + 1) % count];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2.0;
}

class ClippedGroupTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(canvas);
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRClippedPaintingOpGroup, group.Put()), S_OK);
        ASSERT_EQ(group->get_Collection(ops.Put()), S_OK);
        canvas->Name(square.Get(), "square");
    }
    void TearDown() override {
        if (canvas->HasCurrentText())
            canvas->ClearCurrentText();
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        for (const ComPtr<TestPaintOp>& op : doubles)
            op->LogTo(nullptr);
        doubles.clear();
        ops = nullptr;
        group = nullptr;
        ModuleTest::TearDown();
    }

    void Clip(IZKRBasicPaintSymbol* symbol) {
        ASSERT_EQ(group->putref_ClippingSymbol(symbol), S_OK);
    }
    void Add(IUnknown* op) { ASSERT_EQ(ops->Add(op), S_OK); }
    // Adds a test op whose calls land in the canvas's record.
    void Add(const ComPtr<TestPaintOp>& op) {
        op->LogTo(canvas.Get());
        doubles.push_back(op);
        ASSERT_EQ(ops->Add(static_cast<IZKRSimplePaintingOp*>(op.Get())), S_OK);
    }
    void Type(ULONG type) {
        ASSERT_EQ(group->put_ClippingType(static_cast<zoltZKRSymbolClippingType>(type)), S_OK);
    }
    HRESULT Paint() { return group->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0); }
    HRESULT Hit(double x, double y, VARIANT_BOOL* hit) {
        Trelmar::DPoint point{x, y};
        return group->HitTestPath(&point, 0.25, canvas.Get(), square.Get(), hit);
    }
    ComPtr<IFiguronWrapper> Wrapper(double x, double y, double w, double h) {
        ComPtr<IFiguronWrapper> wrapper;
        EXPECT_EQ(CreateInstanceAs(CLSID_FiguronWrapper, wrapper.Put()), S_OK);
        EXPECT_EQ(wrapper->CreateFrom(MakeSquare(x, y, w, h).Get(), VARIANT_TRUE, 0.01), S_OK);
        return wrapper;
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRClippedPaintingOpGroup> group;
    ComPtr<IZKRSimplePaintingOpCollection> ops;
    std::vector<ComPtr<TestPaintOp>> doubles;
    ComPtr<IZKRPath> square = MakeSquare(0, 0, 10);
};

}  // namespace ZKRTest
