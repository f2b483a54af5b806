// The fixture of the marker tests: a simple marker (fill colour "fill",
// size 10 until a test changes it), the reference canvas it draws on,
// builders for multipoints, paths and colours, and the position under test
// placed on the canvas's transformation chain. Every test ends with a tidy
// canvas and chain.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "engine/Results.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "markers/ZKRSimpleMarkerSymbol.h"
#include "support/ModuleTest.h"

namespace ZKRTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

inline ComPtr<IZKRMultiPoint> MakeMultiPoint(std::initializer_list<Trelmar::DPoint> points) {
    ComPtr<IZKRMultiPoint> multiPoint;
    zolt::engine::CreateMultiPoint(nullptr, multiPoint.Put());
    for (const Trelmar::DPoint& p : points)
        multiPoint->Query26(&p, 1);
    return multiPoint;
}

// Points (i, 0) for i = 1 .. count.
inline ComPtr<IZKRMultiPoint> MakeRow(int count) {
    ComPtr<IZKRMultiPoint> multiPoint;
    zolt::engine::CreateMultiPoint(nullptr, multiPoint.Put());
    std::vector<Trelmar::DPoint> points;
    for (int i = 1; i <= count; ++i)
        points.push_back({double(i), 0.0});
    multiPoint->Query26(points.data(), LONG(points.size()));
    return multiPoint;
}

inline ComPtr<IZKRPath> MakePath(std::initializer_list<Trelmar::DPoint> points) {
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    bool first = true;
    for (const Trelmar::DPoint& p : points) {
        if (first)
            path->MoveTo(&p);
        else
            path->LineTo(&p);
        first = false;
    }
    return path;
}

inline ComPtr<IZKRPath> MakeRectPath(const Trelmar::DRect& r) {
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    path->Query74(&r);
    return path;
}

inline ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRColor> color;
    ZKR::CreateRGBColor8(r, g, b, 255, color.Put());
    return color;
}

class MarkerTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        canvas = ZKR::ReferenceCanvas::Create();
        marker = ComPtr<ZKR::ZKRSimpleMarkerSymbol>::Attach(new ZKR::ZKRSimpleMarkerSymbol());
        fill = Rgb(200, 0, 0);
        stroke = Rgb(0, 0, 200);
        canvas->Name(fill.Get(), "fill");
        canvas->Name(stroke.Get(), "stroke");
        marker->putref_Color(fill.Get());
    }
    void TearDown() override {
        if (canvas) {
            EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        }
        marker = nullptr;
        fill = nullptr;
        stroke = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }

    IZKRSimpleMarkerSymbol* Marker() { return static_cast<IZKRSimpleMarkerSymbol*>(marker.Get()); }
    IZKRMarkerTransformation* Transformation() {
        return static_cast<IZKRMarkerTransformation*>(marker.Get());
    }
    // The DrawSimpleMarker lines of the record.
    std::vector<std::string> Markers() const { return canvas->CallsOf({"DrawSimpleMarker"}); }

    // What a hit or intersection test is looking for, as the host hands it to the chain.
    void PlaceHitTest(Trelmar::DPoint point, double tolerance) {
        ZKRChainQueryRecord record;
        record.kind = 1;
        record.point = point;
        record.tolerance = tolerance;
        canvas->Chain().Query7(&record);
    }
    void PlaceIntersectionTest(IFiguronWrapper* test, double tolerance) {
        ZKRChainQueryRecord record;
        record.kind = 2;
        record.point = {std::nan(""), std::nan("")};
        record.test = test;
        record.tolerance = tolerance;
        canvas->Chain().Query7(&record);
    }

    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> marker;
    ComPtr<IZKRColor> fill;
    ComPtr<IZKRColor> stroke;
};

}  // namespace ZKRTest
