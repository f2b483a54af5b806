// The vertex-list form of a path: figures of straight and cubic Bezier
// segments, one flags byte per vertex.
//
// Vertex flags:
//   VertexFigureStart  (0x08) the vertex starts a figure;
//   VertexCloses       (0x20) after this vertex the figure closes with a
//                             straight line back to its start;
//   VertexControl      (0x01) a Bezier control point: two of them, then the
//                             segment's end vertex (without the flag).
// Path flags:
//   PathHasBeziers     (0x02) some segment is a cubic Bezier (any bit of
//                             PathCurveMask means curves);
//   PathWindingFill    (0x40000) filled with the non-default (non-zero
//                             winding) rule; the default is even-odd.
#pragma once

#include <cstdint>
#include <vector>

#include "trelmar/DPoint.h"

namespace Trelmar {

constexpr uint8_t VertexControl = 0x01;
constexpr uint8_t VertexFigureStart = 0x08;
constexpr uint8_t VertexCloses = 0x20;

constexpr uint32_t PathHasBeziers = 0x02;
constexpr uint32_t PathCurveMask = 0x16;
constexpr uint32_t PathWindingFill = 0x40000;

struct PathVertex {
    DPoint point;
    uint8_t flags = 0;
};

struct SimplePath {
    uint32_t flags = 0;
    // Zero: the vertices describe an area (polygon); non-zero: lines only
    // (set once closed figures have been broken into open ones).
    uint64_t lineOnly = 0;
    std::vector<PathVertex> vertices;

    bool HasCurves() const { return (flags & PathCurveMask) != 0; }
    size_t VertexCount() const { return vertices.size(); }
    void Clear() {
        vertices.clear();
        flags &= ~PathCurveMask;
        lineOnly = 0;
    }

    // Building. A LineTo or BezierTo without a figure starts one at its
    // first point; CloseFigure marks the current figure's last vertex.
    void MoveTo(const DPoint& p) { vertices.push_back({p, VertexFigureStart}); }
    void LineTo(const DPoint& p) {
        if (!InFigure()) {
            MoveTo(p);
            return;
        }
        vertices.push_back({p, 0});
    }
    void BezierTo(const DPoint& c1, const DPoint& c2, const DPoint& end) {
        if (!InFigure())
            MoveTo(c1);
        vertices.push_back({c1, VertexControl});
        vertices.push_back({c2, VertexControl});
        vertices.push_back({end, 0});
        flags |= PathHasBeziers;
    }
    // Closes the current figure; false when there is none or it is closed.
    bool CloseFigure() {
        if (!InFigure())
            return false;
        vertices.back().flags |= VertexCloses;
        return true;
    }

    // A figure is open for appending: there is a last vertex and it does
    // not close its figure.
    bool InFigure() const { return !vertices.empty() && !(vertices.back().flags & VertexCloses); }

    // Figure queries.
    size_t FigureCount() const;
    bool IsEveryFigureOpen() const;
    // Index of the first vertex of figure `figure` and the count of its vertices.
    bool FigureRange(size_t figure, size_t* first, size_t* count) const;
};

// Turns every closed figure into an open one that ends where it started (the
// start point is added as the figure's last vertex); marks the path as lines.
void BreakClosedFigures(SimplePath& path);

}  // namespace Trelmar
