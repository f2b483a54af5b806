// The simple stroke op's direct routine: one path or multipath stroked,
// hit-tested, outlined, intersected or measured in the coordinates it is
// given.
#include <cmath>

#include "core/request/GetOutlineRequestArgs.h"
#include "core/request/HitTestRequestArgs.h"
#include "core/request/IntersectTestRequestArgs.h"
#include "core/request/QueryBoundsRequestArgs.h"
#include "painting/ops/ZKRSimpleStrokeOp.h"
#include "painting/ops/ZKRStrokeCanvas.h"
#include "qoncore/Assert.h"
#include "symbols/ConvertToFiguronWrapper.h"
#include "symbols/HitTestPath.h"

namespace ZKR {

namespace {

// Pens of this kind are measured by stroking the geometry.
constexpr LONG c_PenKindStroked = 2;
// The limit is absolute and applies to points one unit from the origin, so a drift it lets through
// grows with the coordinates: a scale error of 1e-7 shifts a point at x = 1,000,000 by 0.1.
constexpr double c_IdentityTolerance = 1e-7;

// Each comparison is false for NaN, so a transformation that yields NaN counts as different from
// the identity.
bool Near(const Trelmar::DPoint& a, const Trelmar::DPoint& b) {
    return std::fabs(a.x - b.x) <= c_IdentityTolerance &&
           std::fabs(a.y - b.y) <= c_IdentityTolerance;
}

// Whether the transformation moves the unit frame by no more than the
// tolerance: measuring then needs no transformed copy.
bool IsNearIdentity(const Trelmar::Transformation2D& t) {
    // For an affine map these three points are enough: the origin shows a translation, the two
    // unit ends show scale, rotation and shear. A shift of 0.5 in x already fails at the first
    // point.
    for (const Trelmar::DPoint p : {Trelmar::DPoint{0, 0}, {1, 0}, {0, 1}}) {
        if (!Near(t.Apply(p), p))
            return false;
    }
    return true;
}

// The length of one device unit in the geometry's units, through the
// inverse of the map transformation.
double DeviceUnitSize(IZKRCanvas* canvas) {
    Trelmar::Transformation2D map;
    canvas->get_MapTransformation(&map);
    // With a map that scales lengths by 4 this gives 0.25, and OutlineShape then takes half of it,
    // 0.125, as the width of a stroke that has none.
    return map.Inverse().LengthScale();
}

// Puts the pen width back when the hit test ends.
class PenWidthRestorer {
public:
    // The pen is borrowed without a reference. In SimpleStrokeGeom the ComPtr is declared before
    // this object, so it is destroyed after it and the pen is still alive in the destructor.
    PenWidthRestorer(IZKRPen* pen, double width) : m_pen(pen), m_width(width) {}
    ~PenWidthRestorer() { m_pen->put_Width(m_width); }
    // A copy would put the width back a second time, at the end of its own lifetime.
    PenWidthRestorer(const PenWidthRestorer&) = delete;
    PenWidthRestorer& operator=(const PenWidthRestorer&) = delete;

private:
    IZKRPen* m_pen;
    double m_width;
};

// Calls `body` (path, stop flag) for each path of the shape, skipping the
// missing paths of a multipath, until a body fails or raises the flag; the
// first failure is returned, else S_OK.
template <class Body>
HRESULT ForEachPath(const ZKRSimpleStrokeOp::Shape& shape, Body&& body, bool* stopped) {
    *stopped = false;
    // A single path takes precedence over the multipath, and the body's result goes back
    // unchanged, S_FALSE included.
    if (shape.path != nullptr)
        return body(shape.path, stopped);
    LONG count = 0;
    HRESULT hr = shape.multiPath->get_PathCount(&count);
    if (FAILED(hr))
        return hr;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRPath> path;
        // A path that cannot be fetched is treated like a null one, so one bad entry does not end
        // the run.
        if (FAILED(shape.multiPath->get_Path(i, path.Put())) || !path)
            continue;
        // A success code such as S_FALSE does not end the loop and is lost once the loop runs out.
        // Callers that need a yes or no must take it from the flag or from the request.
        hr = body(path.Get(), stopped);
        if (FAILED(hr) || *stopped)
            return hr;
    }
    return S_OK;
}

}  // namespace

HRESULT ZKRSimpleStrokeOp::SimpleStrokeGeom(IZKRCanvas* canvas, const Shape& shape,
                                            double dashOffset, PaintOpRequestArgs* request) {
    ZOLT_CHECK(canvas && shape.Geometry() && request, E_POINTER);
    ComPtr<IZKRPen> pen;
    HRESULT hr = canvas->get_Pen(pen.Put());
    if (FAILED(hr))
        return hr;
    if (!pen)
        return E_FAIL;
    // NaN counts as an offset too.
    if (!(dashOffset == 0.0))
        pen->put_DashOffset(dashOffset + m_TemplateOffset);
    // The modes and the pattern type are read once here, and DrawShape gets the same values that
    // the clip decision was based on.
    const LONG modes = StrokeCanvasModes(canvas);
    const zoltZKRPatternType type = PatternType();
    // A rectangle pattern fills a whole rectangle, so it needs the stroke as a clip. A custom
    // pattern is asked instead, but not on a plain canvas, where DrawShape strokes with the pen
    // and never looks at the flag.
    bool needClip = (type & zoltZKRPatternFamilyRect) != 0;
    if ((type & zoltZKRPatternFamilyCustom) && !IsPlainStrokeCanvas(modes)) {
        if (ComPtr<IZKRCustomPattern> custom = m_ipPattern.As<IZKRCustomPattern>()) {
            VARIANT_BOOL required = VARIANT_FALSE;
            custom->QueryClippingRequired(canvas, zoltZKRPaintingOpStroke, &required);
            // VARIANT_TRUE is -1, so the test is against zero. The variable starts as false, so a
            // pattern that leaves it alone gets no clip.
            needClip = required != 0;
        }
    }

    // m_kind alone decides which argument class the request is cast to further down, so it must
    // agree with the object's real type.
    switch (request->m_kind) {
        case kDrawRequest:
            return DrawShape(canvas, shape, modes, type, needClip);
        case kHitTestRequest: {
            double width = 0.0;
            hr = pen->get_Width(&width);
            if (FAILED(hr))
                return hr;
            // The guard is made before the pen is widened, so each return below puts the width
            // back. With a width of 2 and a tolerance of 0.5 the test runs at 2.5 and the pen ends
            // at 2 again.
            const PenWidthRestorer restore(pen.Get(), width);
            pen->put_Width(width + static_cast<HitTestRequestArgs*>(request)->m_tolerance);
            return HitTestShape(canvas, shape, request);
        }
        case kGetOutlineRequest:
            return OutlineShape(canvas, shape, request);
        case kIntersectTestRequest:
            return IntersectShape(canvas, shape, request);
        case kQueryBoundsRequest:
            return BoundsOfShape(canvas, shape, request);
        default:
            ZOLT_REPORT("RETURN_ERROR");
            return E_INVALIDARG;
    }
}

HRESULT ZKRSimpleStrokeOp::DrawShape(IZKRCanvas* canvas, const Shape& shape, LONG modes,
                                     zoltZKRPatternType type, bool needClip) {
    // The same drawing call serves twice: to paint the stroke directly, and to give
    // BeginStrokeClip the shape of the clip.
    const auto stroke = [&] {
        return shape.path ? canvas->DrawPath(shape.path, zoltZKRPaintOpStroke)
                          : canvas->DrawMultiPath(shape.multiPath, zoltZKRPaintOpStroke);
    };
    const bool rect = (type & zoltZKRPatternFamilyRect) != 0;
    const bool custom = (type & zoltZKRPatternFamilyCustom) != 0;
    // The pen paints solid and brush strokes, and every stroke of a plain canvas.
    if ((!rect && !custom) || IsPlainStrokeCanvas(modes))
        return stroke();

    // The stroke's shape becomes the clip the pattern paints into.
    LONG clipCookie = -1;
    HRESULT hr = S_OK;
    // If the clip cannot be begun there is nothing to restore and the method leaves at once. After
    // that, painting errors are kept in hr instead of returned, so that the restore at the end is
    // reached.
    if (needClip) {
        hr = BeginStrokeClip(canvas, stroke, &clipCookie);
        if (FAILED(hr))
            return hr;
    }

    // The rectangle family is tested first, so a type with both family bits is painted as a
    // rectangle pattern.
    if (rect) {
        if (ComPtr<IZKRRectPattern> pattern = m_ipPattern.As<IZKRRectPattern>()) {
            Trelmar::DRect bounds;
            hr = canvas->QueryPathBounds(shape.Geometry(), zoltZKRPaintOpStroke, &bounds);
            if (SUCCEEDED(hr))
                hr = pattern->FillRect(canvas, &bounds, shape.Geometry());
        } else {
            ZOLT_REPORT("0");
            hr = E_FAIL;
        }
    } else if (ComPtr<IZKRCustomPattern> pattern = m_ipPattern.As<IZKRCustomPattern>()) {
        hr = shape.path ? pattern->StrokePath(canvas, shape.path)
                        : pattern->StrokeMultiPath(canvas, shape.multiPath);
    } else {
        ZOLT_REPORT("0");
        hr = E_FAIL;
    }
    // This runs after failed painting too, otherwise the clip would stay on the canvas for later
    // drawing. The restore's own result is dropped in favour of the painting result.
    if (needClip)
        canvas->RestoreState(clipCookie);
    return hr;
}

// --- hit test ------------------------------------------------------------------------

HRESULT ZKRSimpleStrokeOp::HitTestShape(IZKRCanvas* canvas, const Shape& shape,
                                        PaintOpRequestArgs* request) {
    if (shape.path != nullptr)
        return HitTestOnePath(canvas, shape.path, request);
    bool hit = false;
    // The hit is reported through the stop flag, because ForEachPath does not pass on the S_FALSE
    // of a path that was missed. The first path after which the request says it is done ends the
    // search.
    const HRESULT hr = ForEachPath(
        shape,
        [&](IZKRPath* path, bool* stop) {
            const HRESULT tested = HitTestOnePath(canvas, path, request);
            *stop = SUCCEEDED(tested) && request->IsDone();
            return tested;
        },
        &hit);
    if (FAILED(hr))
        return hr;
    return hit ? S_OK : S_FALSE;
}

HRESULT ZKRSimpleStrokeOp::HitTestOnePath(IZKRCanvas* canvas, IZKRPath* path,
                                          PaintOpRequestArgs* request) {
    auto* hitTest = static_cast<HitTestRequestArgs*>(request);
    ZOLT_CHECK_POINTER(hitTest->m_pResult);
    // An area is hit anywhere inside it; a line only on its stroke.
    if (path->Query88(0) == S_OK &&
        ZKR::HitTestPath(&hitTest->m_point, hitTest->m_tolerance, canvas, path, false,
                         hitTest->m_pResult) == S_OK)
        return S_OK;
    // A miss or a failure of the area test also ends up here, so a point outside the area can
    // still hit its stroke. This call takes no tolerance, which is why SimpleStrokeGeom widens the
    // pen beforehand.
    return canvas->HitTestStroke(&hitTest->m_point, path, hitTest->m_pResult);
}

// --- outline -------------------------------------------------------------------------

HRESULT ZKRSimpleStrokeOp::OutlineShape(IZKRCanvas* canvas, const Shape& shape,
                                        PaintOpRequestArgs* request) {
    // The request holds the reference to the result multipath. Paths go into it one by one, so
    // those inserted before a failure stay there.
    IZKRMultiPath* outline = static_cast<GetOutlineRequestArgs*>(request)->m_ipOutline.Get();
    ZOLT_CHECK_POINTER(outline);
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    // A stroke without a width of its own still shows as a hairline.
    const double width = m_Width > 0.0 ? m_Width : DeviceUnitSize(canvas) / 2.0;
    bool stopped = false;
    return ForEachPath(
        shape,
        [&](IZKRPath* path, bool*) {
            ComPtr<IZKRPath> copy;
            // Call39 works on the copy in place, so the caller's path keeps its geometry.
            HRESULT hr = path->ClonePath(copy.Put());
            if (FAILED(hr))
                return hr;
            if (!copy)
                return E_FAIL;
            hr = copy->Call39(width, m_Caps, m_Joins, static_cast<float>(m_MiterLimit), tolerance);
            if (FAILED(hr))
                return hr;
            hr = outline->InsertPath(-1, copy.Get());
            // Other success codes are folded into S_OK, so a single path and a multipath give the
            // same answer.
            return FAILED(hr) ? hr : S_OK;
        },
        &stopped);
}

// --- intersection test -------------------------------------------------------------------

HRESULT ZKRSimpleStrokeOp::IntersectShape(IZKRCanvas* canvas, const Shape& shape,
                                          PaintOpRequestArgs* request) {
    auto* test = static_cast<IntersectTestRequestArgs*>(request);
    ZOLT_CHECK_POINTER(test->m_pResult);
    if (shape.path != nullptr)
        return IntersectOnePath(canvas, shape.path, request);
    bool stopped = false;
    HRESULT answer = S_OK;
    const HRESULT hr = ForEachPath(
        shape,
        [&](IZKRPath* path, bool* stop) {
            answer = IntersectOnePath(canvas, path, request);
            *stop = SUCCEEDED(answer) && request->IsDone();
            return answer;
        },
        &stopped);
    if (FAILED(hr))
        return hr;
    // The path that settled the question also supplies the return value, which may be S_FALSE.
    if (stopped)
        return answer;
    // No path ended the loop, so the value now in m_pResult decides. If no path was tested, that
    // is the value the caller put there.
    return *test->m_pResult != 0 ? S_OK : S_FALSE;
}

HRESULT ZKRSimpleStrokeOp::IntersectOnePath(IZKRCanvas* canvas, IZKRPath* path,
                                            PaintOpRequestArgs* request) {
    auto* test = static_cast<IntersectTestRequestArgs*>(request);
    ZOLT_CHECK_POINTER(test->m_ipTest.Get());
    if (path->Query88(0) == S_OK) {
        // A first answer from the centre line of the area; the canvas
        // decides what the stroke's width may change.
        double tolerance = 0.0;
        canvas->get_Tolerance(&tolerance);
        ComPtr<IZKRPath> copy;
        HRESULT hr = path->ClonePath(copy.Put());
        if (FAILED(hr))
            return hr;
        if (!copy)
            return E_FAIL;
        Trelmar::Transformation2D transformation;
        hr = canvas->get_Transformation(&transformation);
        if (FAILED(hr))
            return hr;
        // The copy is moved by the canvas transformation before it is compared with the test
        // geometry. Only an exact identity skips the step; the tolerance used for bounds plays no
        // part here.
        if (!transformation.IsIdentity()) {
            hr = copy->Transform(&transformation);
            if (FAILED(hr))
                return hr;
        }
        ComPtr<IFiguronWrapper> wrapper =
            ConvertToFiguronWrapper(copy.Get(), VARIANT_TRUE, tolerance);
        if (!wrapper)
            return E_FAIL;
        VARIANT_BOOL relation = VARIANT_FALSE;
        bool result = false;
        // Option 0 asks whether the two geometries meet, so the answer to Disjoint is inverted.
        // Any other option asks whether the test geometry contains the path.
        if (test->m_option == 0) {
            hr = test->m_ipTest->Disjoint(wrapper.Get(), &relation);
            result = relation == 0;
        } else {
            hr = test->m_ipTest->Contains(wrapper.Get(), &relation);
            result = relation != 0;
        }
        if (FAILED(hr))
            return hr;
        *test->m_pResult = result ? VARIANT_TRUE : VARIANT_FALSE;
        // Only an answer that the stroke's width cannot overturn returns here. With option 0 a
        // centre line that meets the test geometry gives true != false and returns S_OK; with
        // another option one that is not contained gives false != true and returns S_FALSE. The
        // opposite answers go on to the canvas.
        if (result != (test->m_option != 0))
            return result ? S_OK : S_FALSE;
    }
    // The canvas gets the original path, not the transformed copy, and the same result pointer,
    // which may already hold the first answer.
    return canvas->Call122(test->m_ipTest.Get(), test->m_tolerance, path, test->m_option,
                           test->m_pResult);
}

// --- bounds ---------------------------------------------------------------------------------

HRESULT ZKRSimpleStrokeOp::BoundsOfShape(IZKRCanvas* canvas, const Shape& shape,
                                         PaintOpRequestArgs* request) {
    Trelmar::DRect* bounds = static_cast<QueryBoundsRequestArgs*>(request)->m_pBounds;
    ZOLT_CHECK_POINTER(bounds);
    ComPtr<IZKRPen> pen;
    HRESULT hr = canvas->get_Pen(pen.Put());
    if (FAILED(hr))
        return hr;
    if (!pen)
        return E_FAIL;
    LONG penKind = 0;
    // A pen that cannot tell its kind is measured by the margin method below.
    if (FAILED(pen->get_Kind14(&penKind)))
        penKind = 0;
    Trelmar::Transformation2D transformation;
    hr = canvas->get_Transformation(&transformation);
    if (FAILED(hr))
        return hr;

    if (penKind == c_PenKindStroked) {
        // The pen's own shape decides: stroke a device-space copy and measure it.
        double tolerance = 0.0;
        canvas->get_Tolerance(&tolerance);
        // This is worked out once for all paths. Leaving out a near-identity transformation saves
        // changing every copy.
        const bool transform = !IsNearIdentity(transformation);
        bool stopped = false;
        return ForEachPath(
            shape,
            [&](IZKRPath* path, bool*) {
                ComPtr<IZKRPath> copy;
                HRESULT step = path->ClonePath(copy.Put());
                if (FAILED(step))
                    return step;
                if (!copy)
                    return E_FAIL;
                if (transform) {
                    // The transformation comes before the pen stroke, so the pen's size is applied
                    // in the transformed space and is not scaled with the geometry.
                    step = copy->Transform(&transformation);
                    if (FAILED(step))
                        return step;
                }
                step = copy->StrokeByPen(pen.Get(), tolerance);
                if (FAILED(step))
                    return step;
                Trelmar::DRect stroked;
                copy->QueryBounds(&stroked);
                // The result is added to the caller's rectangle, not written over it, so what that
                // rectangle holds on entry stays part of the answer.
                bounds->Union(stroked);
                return S_OK;
            },
            &stopped);
    }

    double margin = 0.0;
    pen->QueryStrokeGeometry(0.0, &margin);
    Trelmar::DRect measured;
    // The shape is measured in one call, multipath or not, and in transformed space, so the margin
    // is added after the transformation.
    hr = shape.Geometry()->QueryTransformedBounds(&transformation, &measured);
    if (FAILED(hr))
        return hr;
    // Inflating an empty rectangle could turn nothing into a box of the margin's size. A range of
    // 0 to 10 with a margin of 2 becomes -2 to 12.
    if (!measured.IsEmpty()) {
        measured.Inflate(margin);
        bounds->Union(measured);
    }
    return S_OK;
}

}  // namespace ZKR
