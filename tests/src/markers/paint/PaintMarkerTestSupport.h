// The paint marker tests' fixture: a paint marker made by class identifier,
// the reference geometric effect (points become squares of half size 5), a
// real paint symbol with one logging fill op, and the reference canvas. Every
// test ends with a tidy canvas and chain.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "com/Instance.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "engine/geometry/Engine.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPaintMarkerSymbol.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "support/ModuleTest.h"
#include "support/painting/TestPaintOp.h"

namespace ZKRTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

inline ComPtr<IZKRMultiPoint> MakeMultiPoint(std::initializer_list<Trelmar::DPoint> points) {
    ComPtr<IZKRMultiPoint> multiPoint;
    EXPECT_EQ(zolt::engine::CreateMultiPoint(nullptr, multiPoint.Put()), S_OK);
    for (const Trelmar::DPoint& p : points)
        multiPoint->Query26(&p, 1);
    return multiPoint;
}

inline ComPtr<IZKRPath> MakeSquarePath(double x0, double y0, double side) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    path->MoveToXY(x0, y0);
    path->LineToXY(x0 + side, y0);
    path->LineToXY(x0 + side, y0 + side);
    path->LineToXY(x0, y0 + side);
    path->CloseFigure();
    return path;
}

inline IZKRBasicPaintSymbol* AsPaint(IZKRPaintSymbol* symbol) {
    return symbol;
}

// A paint symbol that fills with one solid colour.
inline ComPtr<IZKRPaintSymbol> SolidFillSymbol() {
    ComPtr<IZKRPaintSymbol> symbol;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(0, 128, 255, 255, color.Put()), S_OK);
    ComPtr<IZKRSolidPattern> solid;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
    EXPECT_EQ(solid->SetColor(color.Get()), S_OK);
    ComPtr<IZKRSimpleFillOp> fill;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    EXPECT_EQ(fill->putref_Pattern(solid.Get()), S_OK);
    ComPtr<IZKRPaintingOpCollection> ops;
    EXPECT_EQ(symbol->get_PaintingOpCollection(ops.Put()), S_OK);
    EXPECT_EQ(ops->Add(fill.Get()), S_OK);
    return symbol;
}

class PaintMarkerTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(canvas);
        ASSERT_TRUE(effect);
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintMarkerSymbol, marker.Put()), S_OK);
        effect->SetSquareHalfSize(5.0);
        effect->SetInflateCoefs(1.0, 5.0);  // how far its squares reach
        effect->ScriptQuery3(2);
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, paint.Put()), S_OK);
        ComPtr<IZKRPaintingOpCollection> ops;
        ASSERT_EQ(paint->get_PaintingOpCollection(ops.Put()), S_OK);
        op->LogTo(canvas.Get());
        ASSERT_EQ(ops->Add(static_cast<IZKRSimplePaintingOp*>(op.Get())), S_OK);
    }
    void TearDown() override {
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        op->LogTo(nullptr);
        marker = nullptr;
        paint = nullptr;
        op = nullptr;
        effect = nullptr;
        ModuleTest::TearDown();
    }

    // Effect and paint symbol set: a drawable marker.
    void MakeDrawable() {
        ASSERT_EQ(marker->putref_GeometricEffect(effect.Get()), S_OK);
        ASSERT_EQ(marker->putref_Symbol(static_cast<IZKRBasicPaintSymbol*>(paint.Get())), S_OK);
    }

    // The record lines of the given calls.
    std::vector<std::string> CallsOf(const std::vector<std::string>& names) const {
        return canvas->CallsOf(names);
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    ComPtr<IZKRPaintMarkerSymbol> marker;
    // The paint symbol: one fill op "A" that logs into the canvas's record.
    ComPtr<IZKRPaintSymbol> paint;
    ComPtr<TestPaintOp> op = TestPaintOp::Fill("A");
};

}  // namespace ZKRTest
