/*
 * Moves outlines sideways by one stored distance, m_offset. Apply splits each path into figures:
 * closed ones are gathered into a polygon area and buffered, open ones go through OffsetFigure,
 * and both kinds of result are collected in one list that EffectGeometry::FinishApply turns into
 * the answer together with the clip. The setter, Scale and Load change the distance through
 * DistanceBlock, and the dirty flag follows only when that succeeds.
 */
#include "engine/effects/ReferenceOffsetEffect.h"

#include <cmath>

#include "engine/effects/DistanceBlock.h"
#include "engine/effects/EffectGeometry.h"
#include "engine/geometry/Engine.h"
#include "engine/persist/BlockVersion.h"
#include "figuron/Buffer.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// Handed to both DistanceBlock::Load and DistanceBlock::Save, so reading and writing have to stay
// in step when it changes.
constexpr int16_t c_Version = 1;

using Trelmar::DPoint;

// The figure moved sideways by `offset`: each segment moves along its left
// normal, and neighbouring segments meet where their moved lines cross
// (parallel ones at the shared vertex moved along the normal).
std::vector<DPoint> OffsetFigure(const std::vector<DPoint>& figure, double offset) {
    // Repeated neighbours are dropped first: a zero-length segment would make the division by
    // `length` below 0/0 and spread NaN through the result.
    std::vector<DPoint> points;
    for (const DPoint& p : figure)
        if (points.empty() || p.x != points.back().x || p.y != points.back().y)
            points.push_back(p);
    // With fewer than two distinct points there is no direction to move along. The points come
    // back unmoved, and Apply skips such a result.
    if (points.size() < 2)
        return points;
    std::vector<DPoint> normals;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double dx = points[i + 1].x - points[i].x;
        const double dy = points[i + 1].y - points[i].y;
        const double length = std::hypot(dx, dy);
        // The direction turned a quarter counter-clockwise, at unit length: the segment (0,0) to
        // (10,0) gives (0,1), so offset 2 lifts it to y = 2 and offset -2 lowers it to y = -2.
        normals.push_back(DPoint(-dy / length, dx / length));
    }
    std::vector<DPoint> moved;
    // One place more than the input, because a reversal puts two points at its vertex. Further
    // reversals just let the vector grow.
    moved.reserve(points.size() + 1);
    moved.push_back(points.front() + normals.front() * offset);
    // Inner vertices only, as the two ends have a single normal. For (0,0), (10,0), (10,10) and
    // offset 2 the normals at the corner are (0,1) and (-1,0), the cosine is 0, and the corner
    // moves by (-1,1) * 2 to (8,2), where y = 2 and x = 8 cross.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        const DPoint& a = normals[i - 1];
        const DPoint& b = normals[i];
        // Both normals have unit length, so these are the cosine and sine of the turn between the
        // two segments.
        const double cosine = a.x * b.x + a.y * b.y;
        const double cross = a.x * b.y - a.y * b.x;
        // The sine is also near zero for a reversal, so the sign of the cosine is what tells
        // straight on from turning back.
        if (std::fabs(cross) < 1e-12 && cosine > 0.0) {
            moved.push_back(points[i] + b * offset);
        } else if (1.0 + cosine < 1e-12) {
            // The figure turns back on itself: the moved lines never meet.
            moved.push_back(points[i] + a * offset);
            // Two points, one for each side of the vertex, join the outward and the returning line
            // by a short cross segment. The division by 1 + cosine in the last branch would be by
            // nearly zero here.
            moved.push_back(points[i] + b * offset);
        } else {
            // The corner where both moved lines cross, along the bisector.
            moved.push_back(points[i] + (a + b) * (offset / (1.0 + cosine)));
        }
    }
    moved.push_back(points.back() + normals.back() * offset);
    return moved;
}

}  // namespace

ComPtr<ReferenceOffsetEffect> ReferenceOffsetEffect::Create() {
    return MakeComObject<ReferenceOffsetEffect>();
}

// Query 1 is the one query answered; for other queries `value` is left untouched.
HRESULT ReferenceOffsetEffect::Query3(LONG query, ULONG* value) {
    if (!value)
        return E_POINTER;
    if (query != 1)
        return E_INVALIDARG;
    *value = 1;
    return S_OK;
}

// The null checks come first and `*result` is cleared before `geometry` is checked, so later
// failures start from a null result. `position` has no influence on the outcome.
HRESULT ReferenceOffsetEffect::Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip,
                                     ICancelTracker* tracker, double /*position*/, double tolerance,
                                     IZKRGeometryEnumerator** result) {
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!geometry)
        return E_POINTER;
    // The vectors below can throw, and an exception must not leave a COM method, so the whole body
    // runs inside the boundary call.
    return Qon::CallAtBoundary([&]() -> HRESULT {
        HRESULT hr = EffectGeometry::Poll(tracker);
        if (FAILED(hr))
            return hr;
        std::vector<ComPtr<IZKRGeometry>> output;
        // Points have no direction to move along. They are cloned, so the output does not share an
        // object with the input, and still pass through FinishApply with the clip.
        if (QueryAs<IZKRMultiPoint>(geometry)) {
            ComPtr<IZKRGeometry> copy;
            hr = geometry->Clone(copy.Put());
            if (FAILED(hr))
                return hr;
            output.push_back(copy);
            return EffectGeometry::FinishApply(std::move(output), clip, result);
        }
        // The result is not tested: if no engine comes back the pointer stays null, which
        // CreatePath takes as the process's engine.
        ComPtr<IZKREngine> engine;
        geometry->get_Engine(engine.Put());
        hr = EffectGeometry::ForEachPath(geometry, [&](IZKRPath* path) -> HRESULT {
            std::vector<EffectGeometry::Figure> figures;
            HRESULT read = EffectGeometry::ReadFigures(path, tolerance, &figures);
            if (FAILED(read))
                return read;
            // Both collectors live for one path. Its closed figures are buffered together, so that
            // the fill rule can relate them (a ring inside another), while figures of different
            // paths are not combined here.
            ZOLT::Figuron::Polygon area;
            ComPtr<IZKRPath> lines;
            for (const EffectGeometry::Figure& figure : figures) {
                if (figure.closed) {
                    area.add_path(figure.points.data(), figure.points.size(), true);
                    area.close_path_with_line();
                    continue;
                }
                const std::vector<DPoint> moved = OffsetFigure(figure.points, m_offset);
                if (moved.size() < 2)
                    continue;
                // Made on the first open figure that yields a line, so a path with closed figures
                // only adds no empty path to the output.
                if (!lines) {
                    read = zolt::engine::CreatePath(engine.Get(), lines.Put());
                    if (FAILED(read))
                        return read;
                }
                // MoveTo at index 0 starts a new figure, which lets all moved figures of this path
                // share `lines` without being connected.
                for (size_t i = 0; i < moved.size(); ++i) {
                    read = i == 0 ? lines->MoveTo(&moved[i]) : lines->LineTo(&moved[i]);
                    if (FAILED(read))
                        return read;
                }
            }
            // Preset to even-odd, which therefore holds if the rule cannot be read. The rule must
            // be set on `area` before the buffer call that uses it.
            LONG rule = zoltZKRFillRuleAlternate;
            path->get_FillRule(&rule);
            area.set_fill_rule(rule == zoltZKRFillRuleWinding ? ZOLT::Figuron::fill_rule_winding
                                                              : ZOLT::Figuron::fill_rule_odd_even);
            read = EffectGeometry::AppendPolygons(
                engine.Get(),
                *ZOLT::Figuron::buffer(area, m_offset, ZOLT::Figuron::Buffer_style{}, tolerance),
                &output);
            if (FAILED(read))
                return read;
            // Added after the polygons, so for each path the grown areas come before the moved
            // lines.
            if (lines)
                output.push_back(ComPtr<IZKRGeometry>(lines.Get()));
            return S_OK;
        });
        if (FAILED(hr))
            return hr;
        return EffectGeometry::FinishApply(std::move(output), clip, result);
    });
}

HRESULT ReferenceOffsetEffect::QueryInflateCoefs(double* factor, double* value) {
    if (!factor || !value)
        return E_POINTER;
    *factor = 1.0;
    *value = std::fabs(m_offset);
    return S_OK;
}

// Takes the same way in as put_Offset, so a scaled distance meets the same checks. Offset 4 with
// factor 0.5 becomes 2; a negative factor changes the side.
HRESULT ReferenceOffsetEffect::Scale(double factor) {
    const HRESULT hr = DistanceBlock::Put(m_offset * factor, &m_offset);
    if (SUCCEEDED(hr))
        SetDirty();
    return hr;
}

HRESULT ReferenceOffsetEffect::get_Offset(double* offset) {
    if (!offset)
        return E_POINTER;
    *offset = m_offset;
    return S_OK;
}

// Only a successful store marks the object dirty, and it does so even when the new offset equals
// the old one.
HRESULT ReferenceOffsetEffect::put_Offset(double offset) {
    const HRESULT hr = DistanceBlock::Put(offset, &m_offset);
    if (SUCCEEDED(hr))
        SetDirty();
    return hr;
}

HRESULT ReferenceOffsetEffect::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ReferenceOffsetEffect;
    return S_OK;
}

// After a successful load the object matches the stream, so the dirty flag is cleared; a failed
// load leaves the flag as it was.
HRESULT ReferenceOffsetEffect::Load(IStream* stream) {
    const HRESULT hr = DistanceBlock::Load(stream, c_Version, &m_offset);
    if (SUCCEEDED(hr))
        SetDirty(false);
    return hr;
}

// The block is written first, and SaveCompleted then gets the write's result together with
// `clearDirty`.
HRESULT ReferenceOffsetEffect::Save(IStream* stream, BOOL clearDirty) {
    return SaveCompleted(DistanceBlock::Save(stream, c_Version, m_offset), clearDirty);
}

}  // namespace ZKR
