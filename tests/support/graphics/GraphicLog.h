// The one log the graphics doubles (symbols, text painters, materials)
// write to, in call order; attached to a reference canvas it appends every
// line to that canvas's record too, so one sequence shows the doubles'
// calls among the canvas calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "engine/canvas/ReferenceCanvas.h"

namespace ZKRTest {

class GraphicLog {
public:
    static std::shared_ptr<GraphicLog> Make() { return std::make_shared<GraphicLog>(); }

    // Null detaches.
    void LogTo(ZKR::ReferenceCanvas* canvas) { m_canvas = canvas; }
    void Add(std::string line) {
        if (m_canvas)
            m_canvas->Record().Append(line);
        m_lines.push_back(std::move(line));
    }
    const std::vector<std::string>& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }

private:
    ComPtr<ZKR::ReferenceCanvas> m_canvas;
    std::vector<std::string> m_lines;
};

}  // namespace ZKRTest
