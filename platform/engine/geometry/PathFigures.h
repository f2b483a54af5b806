// Walking a path's vertex list: figures, flattening and bounds.
#pragma once

#include <cstddef>
#include <vector>

#include "trelmar/DRect.h"
#include "trelmar/SimplePath.h"
#include "trelmar/Transformation2D.h"

namespace zolt::engine {

// One figure with its curves replaced by straight segments.
struct Figure {
    std::vector<Trelmar::DPoint> points;
    bool closed = false;
};

// Receives a path's segments in order. Vertex indices refer to the path.
struct SegmentVisitor {
    virtual void Start(const Trelmar::DPoint& p, size_t vertex) = 0;
    virtual void Line(const Trelmar::DPoint& p, size_t vertex) = 0;
    virtual void Curve(const Trelmar::DPoint& c1, const Trelmar::DPoint& c2,
                       const Trelmar::DPoint& end, size_t endVertex) = 0;
    virtual void Close() = 0;

protected:
    ~SegmentVisitor() = default;
};

// Walks the vertices. Malformed lists are read leniently: a vertex before
// any figure start, or after a closed figure, starts a figure; control
// points that do not come as a pair before an end vertex count as plain
// vertices.
void WalkSegments(const Trelmar::SimplePath& path, SegmentVisitor& visitor);

// The figures with curves flattened within `tolerance` (see EffectiveTolerance).
std::vector<Figure> FlattenToFigures(const Trelmar::SimplePath& path, double tolerance);

// Replaces every curve by straight segments within `tolerance`. `source`
// (optional) receives, for each new vertex, the index of the old vertex
// whose per-vertex data it takes (a curve's points take its end vertex's).
void FlattenInPlace(Trelmar::SimplePath& path, double tolerance, std::vector<size_t>* source);

// Exact bounds of the path mapped by `transformation` (null: identity);
// points with a NaN coordinate are left out.
Trelmar::DRect PathBounds(const Trelmar::SimplePath& path,
                          const Trelmar::Transformation2D* transformation);

// Maps every vertex in place.
void TransformPath(Trelmar::SimplePath& path, const Trelmar::Transformation2D& transformation);

}  // namespace zolt::engine
