/*
 * Holds a path in one of two storage forms and sends each operation to the one m_kind selects.
 * Switching converts the content into the other form and leaves the old one behind as stale data,
 * so nothing may read a form without checking m_kind. The values, identifiers and z arrays belong
 * to vertices by index, and Sync fits them to the current vertex count around edits and before
 * they are handed out.
 */
#include "engine/geometry/PathData.h"

#include <cstdint>

#include "trelmar/Transformation2D.h"

namespace zolt::engine {

using Trelmar::DPoint;

bool PathData::SetKind(LONG kind) {
    // Any two nonzero kinds share the straight-segment form, so going from 1 to 2 just records the
    // number.
    if ((kind == 0) == (m_kind == 0)) {
        m_kind = kind;
        return true;
    }
    if (kind == 0) {
        Trelmar::ToSimplePath(m_linear, &m_simple);
    } else {
        if (m_simple.HasCurves())
            return false;
        Trelmar::ToLinearPath(m_simple, &m_linear);
    }
    m_kind = kind;
    Sync();
    return true;
}

size_t PathData::VertexCount() const {
    return m_kind == 0 ? m_simple.vertices.size() : m_linear.points.size();
}

const Trelmar::SimplePath& PathData::Simple() const {
    if (m_kind == 0)
        return m_simple;
    // Rebuilt on each call, so the returned reference shows later changes only after another call.
    Trelmar::ToSimplePath(m_linear, &m_view);
    return m_view;
}

uint32_t PathData::Flags() const {
    return m_kind == 0 ? m_simple.flags : m_linear.flags;
}

// Takes over only the fill rule bit; the other bits describe the stored form and stay as they are.
void PathData::SetFlags(uint32_t flags) {
    const uint32_t keep = ~Trelmar::PathWindingFill;
    if (m_kind == 0)
        m_simple.flags = (m_simple.flags & keep) | (flags & Trelmar::PathWindingFill);
    else
        m_linear.flags = (m_linear.flags & keep) | (flags & Trelmar::PathWindingFill);
}

size_t PathData::FigureCount() const {
    return m_kind == 0 ? m_simple.FigureCount() : m_linear.FigureCount();
}

Trelmar::SimplePath* PathData::SimpleStorage() {
    if (!SetKind(0))
        return nullptr;
    return &m_simple;
}

Trelmar::LinearPath* PathData::LinearStorage() {
    if (m_kind == 0 && !SetKind(1))
        return nullptr;
    return &m_linear;
}

void PathData::ReplaceSimple(Trelmar::SimplePath path) {
    // Read before the form can change, because Flags looks at the current one. The path keeps its
    // own fill rule and ignores that of the new content.
    const uint32_t fill = Flags() & Trelmar::PathWindingFill;
    m_values.clear();
    m_ids.clear();
    m_z.clear();
    if (m_kind != 0 && !path.HasCurves()) {
        Trelmar::ToLinearPath(path, &m_linear);
        m_linear.flags = (m_linear.flags & ~Trelmar::PathWindingFill) | fill;
    } else {
        if (m_kind != 0)
            m_kind = 0;
        m_simple = std::move(path);
        m_simple.flags = (m_simple.flags & ~Trelmar::PathWindingFill) | fill;
    }
    Sync();
}

void PathData::MoveTo(const DPoint& p) {
    // Cuts leftovers before the vertex is added. With 5 values but only 3 vertices left after
    // direct changes, new vertex 3 would otherwise inherit old value 3 instead of 0.
    Sync();
    if (m_kind == 0)
        m_simple.MoveTo(p);
    else
        m_linear.AddFigure(&p, 1, false);
    Sync();
}

void PathData::LineTo(const DPoint& p) {
    Sync();
    if (m_kind == 0) {
        m_simple.LineTo(p);
    } else if (m_linear.FigureCount() > 0 && !m_linear.figureClosed.back()) {
        // Points of all figures lie in one list, so the last figure grows by appending a point and
        // raising its count: an open figure of 3 becomes 4.
        m_linear.points.push_back(p);
        ++m_linear.figurePointCounts.back();
    } else {
        m_linear.AddFigure(&p, 1, false);
    }
    Sync();
}

bool PathData::CloseFigure() {
    if (m_kind == 0)
        return m_simple.CloseFigure();
    if (m_linear.FigureCount() == 0 || m_linear.figureClosed.back())
        return false;
    m_linear.figureClosed.back() = 1;
    return true;
}

void PathData::CloseAllFigures() {
    if (m_kind != 0) {
        for (uint8_t& c : m_linear.figureClosed)
            c = 1;
        return;
    }
    std::vector<Trelmar::PathVertex>& v = m_simple.vertices;
    for (size_t i = 0; i < v.size(); ++i) {
        // A figure ends where the next vertex starts another or the list ends: with starts at 0
        // and 3 in 5 vertices, 2 and 4 are marked.
        const bool last = i + 1 == v.size() || (v[i + 1].flags & Trelmar::VertexFigureStart);
        if (last)
            v[i].flags |= Trelmar::VertexCloses;
    }
}

// The kind, the path's own value and m_hasValues survive.
void PathData::Clear() {
    m_simple.Clear();
    m_linear.Clear();
    m_values.clear();
    m_ids.clear();
    m_z.clear();
}

std::vector<double>& PathData::Values() {
    Sync();
    return m_values;
}
std::vector<double>& PathData::Ids() {
    Sync();
    return m_ids;
}
std::vector<double>& PathData::Z() {
    Sync();
    return m_z;
}

void PathData::Transform(const Trelmar::Transformation2D& t) {
    if (m_kind == 0) {
        for (Trelmar::PathVertex& v : m_simple.vertices)
            v.point = t.Apply(v.point);
    } else {
        for (DPoint& p : m_linear.points)
            p = t.Apply(p);
    }
}

void PathData::Sync() const {
    const size_t n = VertexCount();
    m_values.resize(n, 0.0);
    m_ids.resize(n, 0.0);
    m_z.resize(n, 0.0);
}

void PathData::Remap(const std::vector<size_t>& source) {
    auto remap = [&source](std::vector<double>& data) {
        // Built separately because an old entry may be needed several times or after its slot is
        // overwritten. Source {0, SIZE_MAX, 1} turns {5, 7} into {5, 0, 7}.
        std::vector<double> out(source.size(), 0.0);
        for (size_t i = 0; i < source.size(); ++i)
            if (source[i] < data.size())
                out[i] = data[source[i]];
        data = std::move(out);
    };
    remap(m_values);
    remap(m_ids);
    remap(m_z);
}

}  // namespace zolt::engine
