// The straight-segment form of a path: all points of all figures in one
// array, the point count of each figure and a closed flag per figure. It
// holds no curves. Flags as SimplePath's (PathWindingFill).
#pragma once

#include <cstdint>
#include <vector>

#include "trelmar/DPoint.h"

namespace Trelmar {

struct SimplePath;

struct LinearPath {
    uint32_t flags = 0;
    std::vector<DPoint> points;
    std::vector<int32_t> figurePointCounts;
    std::vector<uint8_t> figureClosed;

    size_t PointCount() const { return points.size(); }
    size_t FigureCount() const { return figurePointCounts.size(); }
    // Points of figure `figure`; 0 outside the figures.
    int32_t GetFigurePointCount(size_t figure) const {
        return figure < figurePointCounts.size() ? figurePointCounts[figure] : 0;
    }
    bool IsFigureClosed(size_t figure) const {
        return figure < figureClosed.size() && figureClosed[figure] != 0;
    }
    bool IsEveryFigureOpen() const;
    void Clear() {
        points.clear();
        figurePointCounts.clear();
        figureClosed.clear();
    }
    // Appends one figure; an empty one is skipped.
    void AddFigure(const DPoint* pts, size_t count, bool closed);
};

// Conversions between the two forms. A simple path with curves has no
// linear form: ToLinearPath then answers false and leaves `out` empty.
bool ToLinearPath(const SimplePath& in, LinearPath* out);
void ToSimplePath(const LinearPath& in, SimplePath* out);

}  // namespace Trelmar
