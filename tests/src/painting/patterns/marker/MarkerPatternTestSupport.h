// What the marker pattern's tests share: a pattern made by class
// identifier holding a square marker double, a reference canvas, the
// profiler's pattern-marker switch restored after each test, and the cell
// points the marker was asked to draw, read back from the canvas record.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "com/Instance.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/persist/MemoryStream.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSymbolProfiler.h"
#include "support/ModuleTest.h"
#include "support/markers/SquareMarker.h"

namespace ZKRTest {

inline ComPtr<IZKRMarkerPattern> NewMarkerPattern() {
    ComPtr<IZKRMarkerPattern> pattern;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRMarkerPattern, pattern.Put()), S_OK);
    return pattern;
}

inline void SetFilterPatternMarkers(VARIANT_BOOL on) {
    ComPtr<IZKRSymbolProfiler> profiler;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSymbolProfiler, profiler.Put()), S_OK);
    ASSERT_EQ(profiler->put_FilterPatternMarkers(on), S_OK);
}

// The centres of the squares drawn ("DrawPath(square {x0 y0 x1 y1}, 1)"),
// in the coordinates they were drawn in: the cells'.
inline std::vector<Trelmar::DPoint> DrawnCentres(const std::vector<std::string>& calls) {
    std::vector<Trelmar::DPoint> centres;
    for (const std::string& call : calls) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (std::sscanf(call.c_str(), "DrawPath(square {%lf %lf %lf %lf}", &x0, &y0, &x1, &y1) == 4)
            centres.push_back({(x0 + x1) / 2.0, (y0 + y1) / 2.0});
    }
    return centres;
}

inline std::vector<std::pair<double, double>> Pairs(const std::vector<Trelmar::DPoint>& points,
                                                    double scale = 1.0) {
    std::vector<std::pair<double, double>> out;
    for (const Trelmar::DPoint& p : points)
        out.emplace_back(p.x * scale, p.y * scale);
    return out;
}

// A pattern of step 10 holding a square of half side 1 that adds nothing
// to the rectangle it fills (inflate (1, 0)), on an identity canvas.
class MarkerPatternTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(canvas);
        pattern = NewMarkerPattern();
        ASSERT_TRUE(pattern);
        square = SquareMarker::Create(1.0, "Sq");
        ASSERT_TRUE(square);
        square->SetInflateCoefs(1.0, 0.0);
        square->LogTo(canvas.Get());
        ASSERT_EQ(pattern->putref_Marker(square->Marker()), S_OK);
    }
    void TearDown() override {
        SetFilterPatternMarkers(VARIANT_TRUE);
        pattern = nullptr;
        if (square)
            square->LogTo(nullptr);
        square = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }
    HRESULT Fill(Trelmar::DRect rect, IZKRGeometry* geometry = nullptr) {
        return pattern->FillRect(canvas.Get(), &rect, geometry);
    }
    // The map positions of the markers drawn, with the grid of step 10.
    std::vector<std::pair<double, double>> Drawn(double step = 10.0) const {
        return Pairs(DrawnCentres(canvas->Calls()), step);
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRMarkerPattern> pattern;
    ComPtr<SquareMarker> square;
};

}  // namespace ZKRTest
