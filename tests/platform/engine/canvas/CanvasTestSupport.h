// Small helpers of the canvas tests: a fresh reference canvas and paths.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/canvas/IZKRTextPathEnum.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "engine/text/ReferenceFormattedText.h"

namespace canvas_test {

// Builds canvases, paths and an empty text for the canvas tests, and turns results back into plain
// values they can compare. The helpers use EXPECT, so a failure is reported in the calling test
// but does not stop it. Cells flow from an enumerator through ReadCells into ExpectRect.
inline ComPtr<ZKR::ReferenceCanvas> NewCanvas() {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    EXPECT_TRUE(canvas);
    return canvas;
}

// An open polyline through the points.
inline ComPtr<IZKRPath> Polyline(std::initializer_list<Trelmar::DPoint> points) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    bool first = true;
    for (const Trelmar::DPoint& p : points) {
        if (first)
            path->MoveTo(&p);
        else
            path->LineTo(&p);
        // The first point starts the figure and the others add segments. An empty list leaves the
        // path empty.
        first = false;
    }
    return path;
}

inline ComPtr<IZKRPath> Square(double x0, double y0, double x1, double y1) {
    ComPtr<IZKRPath> path = Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    // Draws the fourth side, so the first corner is not repeated in the list.
    path->CloseFigure();
    return path;
}

// An empty formatted text: the canvas lays it out as no glyphs.
inline IZKRFormattedText* SomeText() {
    // The static keeps its reference until the program ends, so callers may use the bare pointer
    // without releasing it. All of them share this one text, and a change to it would reach other
    // tests.
    static const ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
    return text.Get();
}

inline Trelmar::DRect Bounds(IZKRGeometry* geometry) {
    Trelmar::DRect r;
    EXPECT_TRUE(SUCCEEDED(geometry->QueryBounds(&r)));
    return r;
}

// A glyph cell handed out by a text path enumerator.
struct Cell {
    double value = -1;  // the character's index
    Trelmar::DRect bounds;
    std::vector<Trelmar::DPoint> points;
};

inline std::vector<Cell> ReadCells(IZKRTextPathEnum* paths) {
    std::vector<Cell> cells;
    for (;;) {
        ComPtr<IZKRPath> path;
        // Any result but S_OK ends the list, an error as well as the normal end.
        if (paths->Next(path.Put(), nullptr) != S_OK)
            break;
        Cell c;
        path->Query76(&c.value);
        path->QueryBounds(&c.bounds);
        LONG count = 0;
        path->get_PointCount(&count);
        // QueryPoints fills the caller's arrays, so both need their size first. The flags are then
        // dropped.
        c.points.resize(size_t(count));
        std::vector<LONG> flags(static_cast<size_t>(count));
        path->QueryPoints(c.points.data(), flags.data(), count);
        cells.push_back(c);
    }
    return cells;
}

inline void ExpectRect(const Trelmar::DRect& r, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(r.xmin, x0, 1e-9);
    EXPECT_NEAR(r.ymin, y0, 1e-9);
    EXPECT_NEAR(r.xmax, x1, 1e-9);
    EXPECT_NEAR(r.ymax, y1, 1e-9);
}

}  // namespace canvas_test
