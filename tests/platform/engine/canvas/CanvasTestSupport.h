// Small helpers of the canvas tests: a fresh reference canvas and paths.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "engine/text/ReferenceFormattedText.h"

namespace canvas_test {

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
        first = false;
    }
    return path;
}

inline ComPtr<IZKRPath> Square(double x0, double y0, double x1, double y1) {
    ComPtr<IZKRPath> path = Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    path->CloseFigure();
    return path;
}

// A formatted text for the text calls that only record it (not
// SetCharacterText, which lays its text out).
// An empty formatted text: the canvas lays it out as no glyphs.
inline IZKRFormattedText* SomeText() {
    static const ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
    return text.Get();
}

inline Trelmar::DRect Bounds(IZKRGeometry* geometry) {
    Trelmar::DRect r;
    EXPECT_TRUE(SUCCEEDED(geometry->QueryBounds(&r)));
    return r;
}

}  // namespace canvas_test
