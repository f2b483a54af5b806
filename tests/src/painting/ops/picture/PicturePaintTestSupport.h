// The fixture of the picture paint symbol tests: a symbol made through the
// object table, the reference canvas, a 200 x 100 pixel picture and a few
// paths named on the canvas. Every test ends with a tidy canvas.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/Instance.h"
#include "engine/Results.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPicturePaintSymbol.h"
#include "src/markers/PictureMarkerTestSupport.h"
#include "support/ModuleTest.h"

namespace ZKRTest {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Builds one closed ring from the listed corners: the first point is a move, the rest are lines,
// and CloseFigure supplies the last edge, so the list need not repeat its first point.
inline ComPtr<IZKRPath> Polygon(std::initializer_list<Trelmar::DPoint> points) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    bool first = true;
    for (const Trelmar::DPoint& p : points) {
        if (first)
            path->MoveToXY(p.x, p.y);
        else
            path->LineToXY(p.x, p.y);
        first = false;
    }
    path->CloseFigure();
    return path;
}

inline ComPtr<IZKRPath> Box(double x0, double y0, double x1, double y1) {
    return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Puts the paths into one multipath in list order; Several({}) gives an empty one that a query can
// fill.
inline ComPtr<IZKRMultiPath> Several(std::initializer_list<IZKRPath*> paths) {
    ComPtr<IZKRMultiPath> multiPath;
    EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, multiPath.Put()), S_OK);
    for (IZKRPath* path : paths)
        multiPath->InsertPath(-1, path);
    return multiPath;
}

// Common ground of the picture symbol tests. The canvas records calls under the names given in
// SetUp, and the tests read that record back.
class PicturePaintTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        canvas = ZKR::ReferenceCanvas::Create();
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPicturePaintSymbol, symbol.Put()), S_OK);
        picture = PictureOf(200, 100);
        canvas->Name(static_cast<IZKRImage*>(picture.Get()), "picture");
        canvas->Name(square.Get(), "square");
        canvas->Name(triangle.Get(), "triangle");
    }
    void TearDown() override {
        // An ASSERT that fails in SetUp can leave the canvas unset, hence the check. It must come
        // before the canvas is dropped below, since the canvas holds the record.
        if (canvas) {
            EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
            EXPECT_EQ(canvas->LockDepth(), 0);
        }
        symbol = nullptr;
        picture = nullptr;
        canvas = nullptr;
        square = nullptr;
        triangle = nullptr;
        ModuleTest::TearDown();
    }
    // Kept out of SetUp so that a test chooses whether its symbol has a picture.
    void SetUpPicture() {
        ASSERT_EQ(symbol->SetupPicture(picture.Get(), nullptr, nullptr, VARIANT_TRUE), S_OK);
    }
    HRESULT Draw(IZKRGeometry* geometry) {
        return symbol->DrawZKRGeometry(canvas.Get(), geometry, -1);
    }
    // Narrows the record to clipping, grouping and drawing calls, so expectations do not depend on
    // other canvas calls.
    std::vector<std::string> Drawing() const {
        return canvas->CallsOf(
            {"BeginClip", "BeginGroup", "DrawPath", "DrawMultiPath", "RestoreState", "DrawImage"});
    }

    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<IZKRPicturePaintSymbol> symbol;
    ComPtr<ZKR::EngineImage> picture;
    // Built with the fixture object itself, hence already there when SetUp names them on the
    // canvas.
    ComPtr<IZKRPath> square = Box(0, 0, 100, 100);
    ComPtr<IZKRPath> triangle = Polygon({{0, 0}, {100, 0}, {50, 100}});
};

}  // namespace ZKRTest
