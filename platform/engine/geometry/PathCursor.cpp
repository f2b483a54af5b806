/*
 * Takes a snapshot of a path and steps through it figure by figure and segment by segment. Create
 * walks the path once, and SegmentCollector turns each figure into a list of segments that carry
 * the vertex data of both ends. After that two indices are the whole state: the part calls move
 * one and reset the other, the segment calls move the second, and the queries read whatever
 * Current finds there. A query therefore needs a part and then a segment to be chosen first, and
 * gives E_UNEXPECTED otherwise.
 */
#include "engine/geometry/PathCursor.h"

#include "engine/geometry/CurveMath.h"
#include "engine/geometry/PathFigures.h"
#include "qoncore/Assert.h"

namespace zolt::engine {

using Trelmar::DPoint;

namespace {

// Remembers the previous vertex as well as the previous point, because a segment takes its
// identifiers and values by vertex index at both ends.
struct SegmentCollector final : SegmentVisitor {
    SegmentCollector(std::vector<std::vector<PathCursor::Segment>>& p, const std::vector<double>& i,
                     const std::vector<double>& v)
        : parts(p), ids(i), values(v) {}
    void Start(const DPoint& p, size_t vertex) override {
        parts.emplace_back();
        start = last = p;
        startVertex = lastVertex = vertex;
    }
    PathCursor::Segment Make(const DPoint& p, size_t vertex) const {
        PathCursor::Segment s;
        s.p0 = last;
        s.p1 = p;
        s.id0 = ids[lastVertex];
        s.id1 = ids[vertex];
        s.value0 = values[lastVertex];
        s.value1 = values[vertex];
        return s;
    }
    void Line(const DPoint& p, size_t vertex) override {
        parts.back().push_back(Make(p, vertex));
        last = p;
        lastVertex = vertex;
    }
    void Curve(const DPoint& c1, const DPoint& c2, const DPoint& end, size_t vertex) override {
        PathCursor::Segment s = Make(end, vertex);
        s.curve = true;
        s.c1 = c1;
        s.c2 = c2;
        parts.back().push_back(s);
        last = end;
        lastVertex = vertex;
    }
    // A closing line is added only if the figure does not already end on its start point. A closed
    // triangle of vertices 0, 1, 2 gets a third segment from 2 to 0, ending with the data of
    // vertex 0. If a fourth vertex repeats the start point, the third segment ends there with the
    // data of vertex 3 and nothing is added.
    void Close() override {
        if (!(last == start))
            Line(start, startVertex);
    }

    std::vector<std::vector<PathCursor::Segment>>& parts;
    const std::vector<double>& ids;
    const std::vector<double>& values;
    DPoint start, last;
    size_t startVertex = 0, lastVertex = 0;
};

}  // namespace

HRESULT PathCursor::Create(const PathData& data, IZKRPathCursor** cursor) {
    ComPtr<PathCursor> c = MakeComObject<PathCursor>();
    if (!c)
        return E_OUTOFMEMORY;
    // The copy is needed because Ids and Values resize their arrays to the vertex count, which
    // makes every vertex index valid in the collector. It must outlive the walk, since the
    // collector holds references into it.
    PathData copy = data;
    SegmentCollector collector(c->m_parts, copy.Ids(), copy.Values());
    WalkSegments(copy.Simple(), collector);
    *cursor = c.Detach();
    return S_OK;
}

HRESULT PathCursor::FirstPart(LONG reserved) {
    ZOLT_CHECK(reserved == 0, E_INVALIDARG);
    m_part = 0;
    m_segment = SIZE_MAX;
    return m_parts.empty() ? S_FALSE : S_OK;
}

HRESULT PathCursor::NextPart(LONG reserved) {
    ZOLT_CHECK(reserved == 0, E_INVALIDARG);
    // SIZE_MAX means no part was chosen yet, so the first NextPart lands on part 0 without
    // FirstPart.
    m_part = m_part == SIZE_MAX ? 0 : m_part + 1;
    m_segment = SIZE_MAX;
    if (m_part >= m_parts.size()) {
        // Held at the size, so repeated calls keep returning S_FALSE and the index cannot wrap
        // round to a part.
        m_part = m_parts.size();
        return S_FALSE;
    }
    return S_OK;
}

HRESULT PathCursor::FirstSegment(LONG reserved) {
    ZOLT_CHECK(reserved == 0, E_INVALIDARG);
    if (m_part >= m_parts.size())
        return S_FALSE;
    m_segment = 0;
    return m_parts[m_part].empty() ? S_FALSE : S_OK;
}

HRESULT PathCursor::NextSegment(LONG reserved) {
    ZOLT_CHECK(reserved == 0, E_INVALIDARG);
    if (m_part >= m_parts.size())
        return S_FALSE;
    const size_t n = m_parts[m_part].size();
    m_segment = m_segment == SIZE_MAX ? 0 : m_segment + 1;
    if (m_segment >= n) {
        m_segment = n;
        return S_FALSE;
    }
    return S_OK;
}

const PathCursor::Segment* PathCursor::Current() const {
    if (m_part >= m_parts.size() || m_segment >= m_parts[m_part].size())
        return nullptr;
    return &m_parts[m_part][m_segment];
}

// For a line t is the fraction of the way: from (0,0) to (10,4), t = 0.25 gives (2.5,1). It is not
// clamped, so values outside 0 to 1 run past the ends.
HRESULT PathCursor::QueryPointAt(double t, DPoint* point) {
    ZOLT_CHECK_POINTER(point);
    const Segment* s = Current();
    if (!s)
        return E_UNEXPECTED;
    *point = s->curve
                 ? BezierPoint(s->p0, s->c1, s->c2, s->p1, t)
                 : DPoint{s->p0.x + (s->p1.x - s->p0.x) * t, s->p0.y + (s->p1.y - s->p0.y) * t};
    return S_OK;
}

HRESULT PathCursor::QueryValues21(double* startId, double* endId) {
    ZOLT_CHECK_POINTER(startId);
    ZOLT_CHECK_POINTER(endId);
    const Segment* s = Current();
    if (!s)
        return E_UNEXPECTED;
    *startId = s->id0;
    *endId = s->id1;
    return S_OK;
}

HRESULT PathCursor::QueryValues22(double* startValue, double* endValue) {
    ZOLT_CHECK_POINTER(startValue);
    ZOLT_CHECK_POINTER(endValue);
    const Segment* s = Current();
    if (!s)
        return E_UNEXPECTED;
    *startValue = s->value0;
    *endValue = s->value1;
    return S_OK;
}

}  // namespace zolt::engine
