// What the painting doubles were asked, in order: each double keeps its own
// lines and, when a reference canvas is attached, appends them to that
// canvas's record too, so a test sees a pattern's or an effect's calls in
// order with the canvas calls around them ("RectPattern.FillRect(...)").
// The double holds the canvas: a double the canvas holds in turn (a texture
// put on its brush) must not log to it, or the two keep each other alive.
#pragma once

#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Geometry.h"

namespace ZKRTest {

class DoubleLog {
public:
    // Null detaches.
    void LogTo(ZKR::ReferenceCanvas* canvas) { m_canvas = canvas; }
    const std::vector<std::string>& Lines() const { return m_lines; }
    void ClearLines() { m_lines.clear(); }

protected:
    // The canvas the lines go to, or null.
    ZKR::ReferenceCanvas* LoggedCanvas() const { return m_canvas.Get(); }
    void Log(std::string line) {
        if (m_canvas)
            m_canvas->Record().Append(line);
        m_lines.push_back(std::move(line));
    }

private:
    ComPtr<ZKR::ReferenceCanvas> m_canvas;
    std::vector<std::string> m_lines;
};

// "none", or the geometry's kind and its bounds: "path {0 0 10 10}".
std::string DescribeGeometry(IZKRGeometry* geometry);

}  // namespace ZKRTest
