/*
 * Finds the figures of a vertex-list path by scanning for start flags, and converts between that
 * form and the one with point counts. A SimplePath stores no figure index, so counting or locating
 * figures walks the vertices. Both conversions clear the output first and drop the curve bits,
 * while flags outside PathCurveMask carry over.
 */
#include <algorithm>

#include "trelmar/LinearPath.h"
#include "trelmar/SimplePath.h"

namespace Trelmar {

size_t SimplePath::FigureCount() const {
    size_t n = 0;
    for (const PathVertex& v : vertices)
        if (v.flags & VertexFigureStart)
            ++n;
    return n;
}

bool SimplePath::IsEveryFigureOpen() const {
    return std::none_of(vertices.begin(), vertices.end(),
                        [](const PathVertex& v) { return (v.flags & VertexCloses) != 0; });
}

// Figures are numbered from 0 by their start flags, so vertices before the first start belong to
// none. Either out pointer may be null, and neither is written when the answer is false.
bool SimplePath::FigureRange(size_t figure, size_t* first, size_t* count) const {
    size_t index = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!(vertices[i].flags & VertexFigureStart))
            continue;
        if (index++ != figure)
            continue;
        size_t end = i + 1;
        while (end < vertices.size() && !(vertices[end].flags & VertexFigureStart))
            ++end;
        if (first)
            *first = i;
        if (count)
            *count = end - i;
        return true;
    }
    return false;
}

void BreakClosedFigures(SimplePath& path) {
    std::vector<PathVertex> out;
    out.reserve(path.vertices.size() + path.FigureCount());
    // Indexes `out`, not the old list, because each added point shifts what follows. A closed A,
    // B, C becomes A, B, C, A without the closing flag.
    size_t start = 0;
    for (size_t i = 0; i < path.vertices.size(); ++i) {
        PathVertex v = path.vertices[i];
        if (v.flags & VertexFigureStart)
            start = out.size();
        const bool closes = (v.flags & VertexCloses) != 0;
        v.flags &= static_cast<uint8_t>(~VertexCloses);
        out.push_back(v);
        if (closes)
            out.push_back({out[start].point, 0});
    }
    path.vertices = std::move(out);
    path.lineOnly = 1;
}

bool LinearPath::IsEveryFigureOpen() const {
    return std::none_of(figureClosed.begin(), figureClosed.end(), [](uint8_t c) { return c != 0; });
}

void LinearPath::AddFigure(const DPoint* pts, size_t count, bool closed) {
    if (count == 0)
        return;
    points.insert(points.end(), pts, pts + count);
    figurePointCounts.push_back(static_cast<int32_t>(count));
    figureClosed.push_back(closed ? 1 : 0);
}

bool ToLinearPath(const SimplePath& in, LinearPath* out) {
    out->Clear();
    out->flags = in.flags & ~PathCurveMask;
    if (in.HasCurves())
        return false;
    std::vector<DPoint> figure;
    bool closed = false;
    for (const PathVertex& v : in.vertices) {
        // A start flushes the figure before it. At the first start nothing is gathered and
        // AddFigure skips it; the last figure is flushed after the loop.
        if (v.flags & VertexFigureStart) {
            out->AddFigure(figure.data(), figure.size(), closed);
            figure.clear();
            closed = false;
        }
        figure.push_back(v.point);
        if (v.flags & VertexCloses)
            closed = true;
    }
    out->AddFigure(figure.data(), figure.size(), closed);
    return true;
}

void ToSimplePath(const LinearPath& in, SimplePath* out) {
    out->Clear();
    out->flags = in.flags & ~PathCurveMask;
    size_t at = 0;
    for (size_t f = 0; f < in.FigureCount(); ++f) {
        // A negative count is read as 0. Counts 3 and 2 take points 0 to 2 and 3 to 4, and the
        // test on `at` stops at the end of the points if the counts promise more.
        const size_t n = static_cast<size_t>(std::max<int32_t>(in.figurePointCounts[f], 0));
        for (size_t i = 0; i < n && at < in.points.size(); ++i, ++at) {
            if (i == 0)
                out->MoveTo(in.points[at]);
            else
                out->LineTo(in.points[at]);
        }
        if (n > 0 && in.IsFigureClosed(f))
            out->CloseFigure();
    }
}

}  // namespace Trelmar
