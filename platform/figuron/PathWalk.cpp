/*
 * Rebuilds an engine path as a polygon or polyline, keeping the order of its points. The kind of
 * the path selects one of two walks: over vertices whose flags mark where figures start and close,
 * or over one point array cut up by per-figure counts. Both walks create the target first, add the
 * parts, and apply the fill rule last. Failures are reported by exception, so no partly filled
 * result reaches the caller.
 */
#include "figuron/PathWalk.h"

#include "com/ComPtr.h"
#include "figuron/Polygon.h"
#include "figuron/Polyline.h"
#include "trelmar/LinearPath.h"

namespace ZKR {

using namespace ZOLT::Figuron;

namespace {

Ref<Multi_path> MakeMultiPath(bool polygon) {
    if (polygon)
        return Ref<Multi_path>(new Polygon());
    return Ref<Multi_path>(new Polyline());
}

void ApplyFillRule(Multi_path& path, bool polygon, uint32_t flags) {
    // The cast is valid only while polygon has the value that MakeMultiPath was given. Without the
    // winding flag a polygon keeps its even-odd default.
    if (polygon && (flags & Trelmar::PathWindingFill))
        static_cast<Polygon&>(path).set_fill_rule(fill_rule_winding);
}

Ref<Multi_path> LinearPathToFiguron(const Trelmar::LinearPath& linear, bool polygon) {
    Ref<Multi_path> result = MakeMultiPath(polygon);
    const size_t total = linear.PointCount();
    if (total != 0) {
        result->reserve(total);
        size_t at = 0;
        for (size_t figure = 0; figure < linear.FigureCount(); ++figure) {
            // Since at never exceeds total, the subtraction below cannot wrap. With 10 points and
            // at = 6, a count of 4 passes and 5 throws before any point is read.
            const int32_t count = linear.GetFigurePointCount(figure);
            // The figure counts must describe the point array exactly.
            if (count < 0 || static_cast<size_t>(count) > total - at)
                throw FiguronConversionError("error converting zkrpath to figuron");
            result->add_path(linear.points.data() + at, static_cast<size_t>(count), true);
            // Only polylines are closed explicitly, and an empty figure never reaches the close
            // call.
            if (!polygon && count > 0 && linear.IsFigureClosed(figure))
                result->close_path_with_line();
            at += static_cast<size_t>(count);
        }
    }
    ApplyFillRule(*result, polygon, linear.flags);
    return result;
}

}  // namespace

Ref<Multi_path> SimplePathToFiguron(const Trelmar::SimplePath& path, bool polygon) {
    Ref<Multi_path> result = MakeMultiPath(polygon);
    // An empty path leaves here with the default fill rule, whatever its flags say.
    if (path.vertices.empty())
        return result;
    result->reserve(path.vertices.size());
    for (const Trelmar::PathVertex& v : path.vertices) {
        // A start vertex skips the closing test below, so a closing flag on it has no effect.
        if (v.flags & Trelmar::VertexFigureStart) {
            result->start_path(v.point);
            continue;
        }
        // The vertex is added before its closing flag is acted on, so the closing line runs from
        // this vertex.
        result->line_to(v.point);
        if (!polygon && (v.flags & Trelmar::VertexCloses))
            result->close_path_with_line();
    }
    ApplyFillRule(*result, polygon, path.flags);
    return result;
}

Ref<Multi_path> ZKRPathToFiguron(bool polygon, IZKRPath* path) {
    ComPtr<IZKRSimplePathAccess> access = QueryAs<IZKRSimplePathAccess>(path);
    if (!access)
        throw FiguronConversionError("error converting zkrpath to figuron");
    LONG kind = 0;
    if (FAILED(path->get_Kind48(&kind)))
        throw FiguronConversionError("error converting zkrpath to figuron");
    if (kind == 0) {
        Trelmar::SimplePath* simple = nullptr;
        if (FAILED(access->QuerySimplePath(&simple)) || !simple)
            throw FiguronConversionError("error converting zkrpath to figuron");
        // The walk joins vertices with straight lines and would flatten curves without notice, so
        // they are refused.
        if (simple->flags & Trelmar::PathCurveMask)
            throw FiguronConversionError("error converting zkrpath to figuron (densify required)");
        return SimplePathToFiguron(*simple, polygon);
    }
    Trelmar::LinearPath* linear = nullptr;
    if (FAILED(access->QueryLinearPath(&linear)) || !linear)
        throw FiguronConversionError("error converting zkrpath to figuron");
    return LinearPathToFiguron(*linear, polygon);
}

}  // namespace ZKR
