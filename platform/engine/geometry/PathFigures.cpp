/*
 * Decodes the flagged vertex list of a path into figures, lines and cubic curves, and builds
 * flattening and bounds on that one decoder. WalkSegments reads the flags and calls a visitor in
 * path order: Start, then lines and curves, then Close if the figure is closed. The visitors keep
 * the last point themselves where they need it, since a call passes only the new points.
 * Flattening and bounds thus agree on what counts as a curve or a figure.
 */
#include "engine/geometry/PathFigures.h"

#include "engine/geometry/CurveMath.h"

namespace zolt::engine {

using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::PathVertex;
using Trelmar::SimplePath;

void WalkSegments(const SimplePath& path, SegmentVisitor& visitor) {
    const std::vector<PathVertex>& v = path.vertices;
    const size_t n = v.size();
    bool inFigure = false;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t f = v[i].flags;
        // A vertex after a closed figure, or the very first one, opens a figure even without the
        // start flag, so visitors always get Start before anything else.
        if ((f & Trelmar::VertexFigureStart) || !inFigure) {
            visitor.Start(v[i].point, i);
            inFigure = true;
        } else if ((f & Trelmar::VertexControl) && i + 2 < n &&
                   (v[i + 1].flags & Trelmar::VertexControl) &&
                   !(v[i + 1].flags & Trelmar::VertexFigureStart) &&
                   !(v[i + 2].flags & (Trelmar::VertexControl | Trelmar::VertexFigureStart)) &&
                   !(f & Trelmar::VertexCloses) && !(v[i + 1].flags & Trelmar::VertexCloses)) {
            // Reached only for two control vertices and a plain end vertex within one figure, with
            // no close on the controls. A control vertex that does not fit this pattern is passed
            // on as the end of a line.
            visitor.Curve(v[i].point, v[i + 1].point, v[i + 2].point, i + 2);
            // Moves to the end vertex so that the close test below reads its flags. With controls
            // at 1 and 2 and the end at 3, i becomes 3 and the loop goes on at 4.
            i += 2;
        } else {
            visitor.Line(v[i].point, i);
        }
        if (v[i].flags & Trelmar::VertexCloses) {
            visitor.Close();
            inFigure = false;
        }
    }
}

namespace {

struct FigureCollector final : SegmentVisitor {
    explicit FigureCollector(double tol) : tolerance(tol) {}
    void Start(const DPoint& p, size_t) override {
        figures.emplace_back();
        figures.back().points.push_back(p);
    }
    void Line(const DPoint& p, size_t) override { figures.back().points.push_back(p); }
    void Curve(const DPoint& c1, const DPoint& c2, const DPoint& end, size_t) override {
        std::vector<DPoint>& pts = figures.back().points;
        // A copy, because appending to pts can move the storage that back() refers to.
        const DPoint p0 = pts.back();
        AppendFlattenedBezier(pts, p0, c1, c2, end, tolerance);
    }
    void Close() override { figures.back().closed = true; }

    double tolerance;
    std::vector<Figure> figures;
};

// Builds the new vertex list and, in parallel, the old vertex index each new vertex came from, in
// the form PathData::EditSimple takes as its source.
struct Flattener final : SegmentVisitor {
    Flattener(const SimplePath& p, double tol) : path(p), tolerance(tol) {}
    void Add(const DPoint& p, uint8_t flags, size_t from) {
        out.push_back({p, flags});
        source.push_back(from);
    }
    void Start(const DPoint& p, size_t i) override {
        Add(p, Trelmar::VertexFigureStart, i);
        last = p;
    }
    void Line(const DPoint& p, size_t i) override {
        Add(p, 0, i);
        last = p;
    }
    void Curve(const DPoint& c1, const DPoint& c2, const DPoint& end, size_t i) override {
        std::vector<DPoint> pts;
        AppendFlattenedBezier(pts, last, c1, c2, end, tolerance);
        // Every point of a flattened curve is assigned to the curve's end vertex. If that is
        // vertex 3, all of them later take the data of vertex 3, and the data of the control
        // vertices is dropped.
        for (const DPoint& p : pts)
            Add(p, 0, i);
        last = end;
    }
    // Added to the existing flags, so a figure of one vertex keeps its start flag.
    void Close() override { out.back().flags |= Trelmar::VertexCloses; }

    const SimplePath& path;
    double tolerance;
    DPoint last;
    std::vector<PathVertex> out;
    std::vector<size_t> source;
};

struct BoundsCollector final : SegmentVisitor {
    explicit BoundsCollector(const Trelmar::Transformation2D* t) : map(t) {}
    DPoint M(const DPoint& p) const { return map ? map->Apply(p) : p; }
    void Start(const DPoint& p, size_t) override {
        last = M(p);
        bounds.Extend(last);
    }
    void Line(const DPoint& p, size_t) override {
        last = M(p);
        bounds.Extend(last);
    }
    void Curve(const DPoint& c1, const DPoint& c2, const DPoint& end, size_t) override {
        // Kept apart from last, which must still hold the mapped start of the curve when the
        // bounds are extended.
        const DPoint e = M(end);
        ExtendByBezier(bounds, last, M(c1), M(c2), e);
        last = e;
    }
    // The closing line joins two points already inside the bounds, so it cannot enlarge them.
    void Close() override {}

    const Trelmar::Transformation2D* map;
    DPoint last;
    DRect bounds;
};

}  // namespace

std::vector<Figure> FlattenToFigures(const SimplePath& path, double tolerance) {
    FigureCollector collector(tolerance);
    WalkSegments(path, collector);
    return std::move(collector.figures);
}

void FlattenInPlace(SimplePath& path, double tolerance, std::vector<size_t>* source) {
    Flattener flattener(path, tolerance);
    WalkSegments(path, flattener);
    // Replaced only after the walk, which reads the old vertices by reference.
    path.vertices = std::move(flattener.out);
    path.flags &= ~Trelmar::PathCurveMask;
    if (source)
        *source = std::move(flattener.source);
}

DRect PathBounds(const SimplePath& path, const Trelmar::Transformation2D* transformation) {
    // A null map lets M return points unchanged instead of applying the identity to each.
    if (transformation && transformation->IsIdentity())
        transformation = nullptr;
    BoundsCollector collector(transformation);
    WalkSegments(path, collector);
    return collector.bounds;
}

// Moves control vertices along with the others and leaves flags and order alone, so per-vertex
// data still matches by index.
void TransformPath(SimplePath& path, const Trelmar::Transformation2D& transformation) {
    for (PathVertex& v : path.vertices)
        v.point = transformation.Apply(v.point);
}

}  // namespace zolt::engine
