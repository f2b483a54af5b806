// The character marker tests' fixture: a character marker made by class
// identifier, a real paint symbol whose one fill op "A" logs into the
// reference canvas's record, and the canvas (FlipY TRUE, as a map canvas
// is). Every test ends with a tidy canvas and chain.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "com/Instance.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "engine/text/ReferenceFormattedText.h"
#include "markers/ZKRCharacterMarkerSymbol.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPaintSymbol.h"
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

// Points (i, 0) for i = 1 .. count.
inline ComPtr<IZKRMultiPoint> MakeRow(int count) {
    ComPtr<IZKRMultiPoint> multiPoint;
    EXPECT_EQ(zolt::engine::CreateMultiPoint(nullptr, multiPoint.Put()), S_OK);
    std::vector<Trelmar::DPoint> points;
    for (int i = 1; i <= count; ++i)
        points.push_back({double(i), 0.0});
    multiPoint->Query26(points.data(), LONG(points.size()));
    return multiPoint;
}

// The layout counter of the marker's glyph text.
inline LONG LayoutCount(ZKR::ZKRCharacterMarkerSymbol* marker) {
    auto* text = static_cast<ZKR::ReferenceFormattedText*>(marker->GlyphText());
    return text ? text->LayoutCount() : -1;
}

class CharacterMarkerTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(canvas);
        canvas->SetFlipY(VARIANT_TRUE);
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRCharacterMarkerSymbol, marker.Put()), S_OK);
        impl = static_cast<ZKR::ZKRCharacterMarkerSymbol*>(marker.Get());
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, paint.Put()), S_OK);
        ComPtr<IZKRPaintingOpCollection> ops;
        ASSERT_EQ(paint->get_PaintingOpCollection(ops.Put()), S_OK);
        op->LogTo(canvas.Get());
        ASSERT_EQ(ops->Add(static_cast<IZKRSimplePaintingOp*>(op.Get())), S_OK);
    }
    void TearDown() override {
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        op->LogTo(nullptr);
        impl = nullptr;
        marker = nullptr;
        paint = nullptr;
        op = nullptr;
        ModuleTest::TearDown();
    }

    // The glyph "A" painted by the fixture's paint symbol.
    void MakeA() {
        ASSERT_EQ(marker->put_CharacterCode(short(u'A')), S_OK);
        ASSERT_EQ(marker->putref_Symbol(paint.Get()), S_OK);
    }
    IZKRMarkerTransformation* Transformation() {
        return static_cast<IZKRMarkerTransformation*>(impl);
    }
    std::vector<std::string> CallsOf(const std::vector<std::string>& names) const {
        return canvas->CallsOf(names);
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRCharacterMarkerSymbol> marker;
    ZKR::ZKRCharacterMarkerSymbol* impl = nullptr;  // the marker's object
    // One fill op "A" that logs into the canvas's record.
    ComPtr<IZKRPaintSymbol> paint;
    ComPtr<TestPaintOp> op = TestPaintOp::Fill("A");
};

}  // namespace ZKRTest
