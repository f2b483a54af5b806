// The clipped painting-op group's queries: hit test, bounds, outline and
// intersection test, each combining the ops' answers with the clipping
// symbol's shape. Type 0 keeps what lies inside that shape, type 1 what
// lies outside it.
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/canvas/IZKRCanvas.h"
#include "painting/ops/ZKRClippedPaintingOpGroup.h"
#include "painting/ops/ZKRFillSupport.h"
#include "qoncore/Assert.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKR {

namespace {

// The stroke outline that widens an op's shapes by the test tolerance.
constexpr LONG c_WidenCaps = zoltZKRCapsRound;
// Round caps and joins keep the edge of the widened stroke at the same distance from the outline
// everywhere, at corners and open ends too.
constexpr LONG c_WidenJoins = zoltZKRJoinsRound;
constexpr float c_WidenMiterLimit = 10.0f;

// A failed read gives 0.0, so a canvas without a readable tolerance never makes a query fail. The
// value is set again after the failure because the call may already have written to it.
double CanvasTolerance(IZKRCanvas* canvas) {
    double tolerance = 0.0;
    if (FAILED(canvas->get_Tolerance(&tolerance)))
        tolerance = 0.0;
    return tolerance;
}

// Success with a null output becomes E_FAIL, so callers that check only the HRESULT may
// dereference the path.
HRESULT NewPath(IZKREngine* engine, ComPtr<IZKRPath>* path) {
    const HRESULT hr = engine->CreatePath(path->Put());
    if (SUCCEEDED(hr) && !*path)
        return E_FAIL;
    return hr;
}

// Keeps the same promise as NewPath, so one HRESULT check is enough before the multipath is used.
HRESULT NewMultiPath(IZKREngine* engine, ComPtr<IZKRMultiPath>* multiPath) {
    const HRESULT hr = engine->CreateMultiPath(multiPath->Put());
    if (SUCCEEDED(hr) && !*multiPath)
        return E_FAIL;
    return hr;
}

// The intersection answer of the result word.
HRESULT AnswerOf(VARIANT_BOOL result) {
    // Both answers are success codes, so a caller that uses only SUCCEEDED cannot tell a no from a
    // yes.
    return result != VARIANT_FALSE ? S_OK : S_FALSE;
}

}  // namespace

// --- hit test ---

HRESULT ZKRClippedPaintingOpGroup::HitTestPath(Trelmar::DPoint* pTestPoint, double tolerance,
                                               IZKRCanvas* piCanvas, IZKRPath* piSymbolGeometry,
                                               VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK_POINTER(pTestPoint);
    ZOLT_CHECK(piCanvas && piSymbolGeometry, E_POINTER);
    ZOLT_CHECK_POINTER(pbYesNo);
    *pbYesNo = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // Visible() returns a plain bool and cannot report that nesting was refused inside it. The
    // refusal count is therefore read before and after: if it goes from 3 to 4, the false answer
    // means a refusal and the method returns the failure, not "no hit".
    const unsigned refusals = NestingGuard::Refusals();
    const bool visible = Visible();
    if (NestingGuard::Refusals() != refusals)
        return NestingGuard::Failure();
    if (!visible)
        return S_FALSE;

    // The clip's own shape decides exactly where the ops show.
    SHORT inClip = VARIANT_FALSE;
    // The clip is tested with tolerance 0.0, while the ops below get the caller's tolerance. With
    // a tolerance of 3, a point 2 units outside an inside clip is rejected here, even when an op's
    // shape lies within reach of it.
    HRESULT hr =
        m_ipClippingSymbol->HitTest(pTestPoint, 0.0, piCanvas, piSymbolGeometry, -1, &inClip);
    if (FAILED(hr))
        return hr;
    // Any nonzero inClip counts as inside. A clipping type other than these two matches neither
    // condition, so the ops alone then decide the answer.
    if ((m_ClippingType == zoltZKRSymbolClippingInside && inClip == VARIANT_FALSE) ||
        (m_ClippingType == zoltZKRSymbolClippingOutside && inClip != VARIANT_FALSE))
        return S_FALSE;
    for (LONG i = 0; i < m_Ops.Count(); ++i) {
        IZKRSimplePaintingOp* op = m_Ops.At(i);
        if (op == nullptr)
            continue;
        // Starts at false for each op, and the answer is read from this value, because an op that
        // was missed may still return a success code such as S_FALSE.
        VARIANT_BOOL hit = VARIANT_FALSE;
        hr = op->HitTestPath(pTestPoint, tolerance, piCanvas, piSymbolGeometry, &hit);
        if (FAILED(hr))
            return hr;
        if (hit != VARIANT_FALSE) {
            *pbYesNo = VARIANT_TRUE;
            return S_OK;
        }
    }
    return S_FALSE;
}

// --- bounds ---

HRESULT ZKRClippedPaintingOpGroup::QueryPathBounds(IZKRCanvas* piCanvas, IZKRPath* piSymbolGeometry,
                                                   zoltZKRBoundsType boundsType,
                                                   Trelmar::DRect* pRect) {
    ZOLT_CHECK(piCanvas && piSymbolGeometry, E_POINTER);
    ZOLT_CHECK_POINTER(pRect);
    // Emptied before the first early return, and written again only after all ops have answered. A
    // refusal, an invisible group or an op failing halfway therefore leaves an empty rectangle,
    // not a partial one.
    pRect->SetEmpty();
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    const bool visible = Visible();
    if (NestingGuard::Refusals() != refusals)
        return NestingGuard::Failure();
    if (!visible)
        return S_OK;

    // Outside the clip the ops reach as far as they paint.
    const bool inside = m_ClippingType == zoltZKRSymbolClippingInside;
    // Filled and read only when the type is inside; the flag taken above guards both places, so
    // they must stay in step.
    Trelmar::DRect clipBounds;
    HRESULT hr = S_OK;
    if (inside) {
        hr = m_ipClippingSymbol->QueryBounds(piCanvas, piSymbolGeometry, boundsType, -1,
                                             &clipBounds);
        if (FAILED(hr))
            return hr;
    }
    Trelmar::DRect bounds;
    for (LONG i = 0; i < m_Ops.Count(); ++i) {
        IZKRSimplePaintingOp* op = m_Ops.At(i);
        if (op == nullptr)
            continue;
        Trelmar::DRect opBounds;
        hr = op->QueryPathBounds(piCanvas, piSymbolGeometry, boundsType, &opBounds);
        if (FAILED(hr))
            return hr;
        bounds.Union(opBounds);
    }
    // Ops spanning x 0 to 10 and 5 to 20 unite to 0 to 20; an inside clip spanning 8 to 15 cuts
    // that to 8 to 15. For an outside clip the result stays 0 to 20, which may be larger than what
    // remains visible but does not cut off any of it.
    if (inside)
        bounds.Intersect(clipBounds);
    *pRect = bounds;
    return S_OK;
}

// --- outline ---

HRESULT ZKRClippedPaintingOpGroup::MakeClipPath(IZKREngine* engine, IZKRCanvas* canvas,
                                                IZKRPath* path,
                                                Trelmar::Transformation2D* transformation,
                                                IZKRMultiPath** clipShapes, IZKRPath** clipPath) {
    // The clip is built in two steps: the symbol's outline is collected in a multipath, then
    // united into one path. Both stay in local pointers until the end, so a failure on the way
    // leaves the caller's outputs untouched.
    ComPtr<IZKRMultiPath> shapes;
    HRESULT hr = NewMultiPath(engine, &shapes);
    if (FAILED(hr))
        return hr;
    // The ops' outlines must be queried with the same transformation as this one, or the two areas
    // would be combined in different coordinates. QueryOutline passes its caller's on to both,
    // IntersectTestPath passes null to both.
    hr = m_ipClippingSymbol->QueryOutline(shapes.Get(), canvas, path, transformation);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRPath> merged;
    hr = NewPath(engine, &merged);
    if (FAILED(hr))
        return hr;
    const ComPtr<ICancelTracker> tracker = CanvasCancelTracker(canvas);
    // The union leaves one area even when the symbol has several overlapping shapes, so the later
    // intersection or difference has a single clip operand.
    hr = shapes->Clip34(merged.Get(), zoltZKRGeometricOperationUnion, tracker.Get(), 0,
                        CanvasTolerance(canvas));
    if (FAILED(hr))
        return hr;
    *clipShapes = shapes.Detach();
    *clipPath = merged.Detach();
    return S_OK;
}

// Unites the outlines of all ops, combines that area with the clip path and adds the result to
// piOutlinePath as one more path, without clearing what the caller already has there. Unlike the
// other queries it does not ask Visible().
HRESULT ZKRClippedPaintingOpGroup::QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* piCanvas,
                                                IZKRPath* piSymbolGeometry,
                                                Trelmar::Transformation2D* transformation) {
    ZOLT_CHECK_POINTER(piOutlinePath);
    ZOLT_CHECK(piCanvas && piSymbolGeometry, E_POINTER);
    // Without a clipping symbol there is no shape to keep or cut away.
    if (!m_ipClippingSymbol)
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();

    ComPtr<IZKREngine> engine;
    HRESULT hr = piOutlinePath->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    // The multipath is kept along with the merged clip path because it is used again below to hold
    // the operands of the last operation.
    ComPtr<IZKRMultiPath> shapes;
    ComPtr<IZKRPath> clipPath;
    hr = MakeClipPath(engine.Get(), piCanvas, piSymbolGeometry, transformation, shapes.Put(),
                      clipPath.Put());
    if (FAILED(hr))
        return hr;

    const ComPtr<ICancelTracker> tracker = CanvasCancelTracker(piCanvas);
    const double canvasTolerance = CanvasTolerance(piCanvas);
    ComPtr<IZKRMultiPath> opShapes;
    hr = NewMultiPath(engine.Get(), &opShapes);
    if (FAILED(hr))
        return hr;
    // The ops share one multipath, so their outlines gather there and overlaps disappear in the
    // union after the loop.
    for (LONG i = 0; i < m_Ops.Count(); ++i) {
        IZKRSimplePaintingOp* op = m_Ops.At(i);
        if (op == nullptr)
            continue;
        hr = op->QueryOutline(opShapes.Get(), piCanvas, piSymbolGeometry, transformation);
        if (FAILED(hr))
            return hr;
    }
    ComPtr<IZKRPath> opPath;
    hr = NewPath(engine.Get(), &opPath);
    if (SUCCEEDED(hr))
        hr = opShapes->Clip34(opPath.Get(), zoltZKRGeometricOperationUnion, tracker.Get(), 0,
                              canvasTolerance);
    if (FAILED(hr))
        return hr;

    // Intersection serves the inside type. A type that is neither inside nor outside ends in
    // E_NOTIMPL here, whereas the hit test lets it through unclipped.
    LONG operation = zoltZKRGeometricOperationIntersection;
    if (m_ClippingType == zoltZKRSymbolClippingOutside) {
        // Outside the clip: what the ops paint less the clip's shape.
        operation = zoltZKRGeometricOperationDifference;
    } else if (m_ClippingType != zoltZKRSymbolClippingInside) {
        ZOLT_REPORT("RETURN_ERROR");
        return E_NOTIMPL;
    }
    // Emptying loses nothing: the clip's area was already merged into the separate clipPath.
    shapes->SetEmpty();
    // The ops go in before the clip, and this order matters for the difference. Ops over 0 to 10
    // less a clip over 6 to 20 leave 0 to 6; swapped, they would leave 10 to 20.
    shapes->InsertPath(-1, opPath.Get());
    shapes->InsertPath(-1, clipPath.Get());
    ComPtr<IZKRPath> result;
    hr = NewPath(engine.Get(), &result);
    if (SUCCEEDED(hr))
        hr = shapes->Clip34(result.Get(), operation, tracker.Get(), 0, canvasTolerance);
    if (FAILED(hr))
        return hr;
    return piOutlinePath->InsertPath(-1, result.Get());
}

// --- intersection test ---

HRESULT ZKRClippedPaintingOpGroup::TestOpArea(IZKRPaintingOp* op, IFiguronWrapper* test,
                                              double tolerance, IZKRCanvas* canvas, IZKRPath* path,
                                              IZKRPath* clipPath, IZKRMultiPath* opShapes,
                                              IZKRPath* opPath, VARIANT_BOOL option,
                                              VARIANT_BOOL* result) {
    const bool contains = option != VARIANT_FALSE;
    const double canvasTolerance = CanvasTolerance(canvas);
    const ComPtr<ICancelTracker> tracker = CanvasCancelTracker(canvas);
    // The caller passes the same multipath for every op, so the shapes of the previous op must go
    // first or they would count towards this one.
    HRESULT hr = opShapes->SetEmpty();
    if (SUCCEEDED(hr))
        hr = op->QueryOutline(opShapes, canvas, path, nullptr);
    if (FAILED(hr))
        return hr;
    if (tolerance > 0.0) {
        LONG count = 0;
        hr = opShapes->get_PathCount(&count);
        if (FAILED(hr))
            return hr;
        // The count is read before the loop, so widened copies added at index -1 are not widened
        // in turn. This relies on -1 adding them behind the existing paths.
        for (LONG k = 0; k < count; ++k) {
            ComPtr<IZKRPath> shape;
            hr = opShapes->get_Path(k, shape.Put());
            if (FAILED(hr))
                return hr;
            if (!shape)
                return E_FAIL;
            // Containment asks for the widened boundary; meeting keeps the
            // area too, so the widened boundary goes beside it.
            ComPtr<IZKRPath> widened = shape;
            // Without the clone, widened is the same object as shape, and Call39 changes that
            // object itself. When testing for meeting, the clone keeps the original area intact.
            if (!contains) {
                hr = shape->ClonePath(widened.Put());
                if (FAILED(hr))
                    return hr;
                if (!widened)
                    return E_FAIL;
            }
            // A stroke lies half on each side of its line, hence the doubled width: a tolerance of
            // 0.5 gives a stroke 1.0 wide that reaches 0.5 beyond the outline.
            hr = widened->Call39(2.0 * tolerance, c_WidenCaps, c_WidenJoins, c_WidenMiterLimit,
                                 canvasTolerance);
            if (FAILED(hr))
                return hr;
            if (!contains) {
                hr = opShapes->InsertPath(-1, widened.Get());
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    hr =
        opShapes->Clip34(opPath, zoltZKRGeometricOperationUnion, tracker.Get(), 0, canvasTolerance);
    if (FAILED(hr))
        return hr;
    // The clip is applied after widening, so the tolerance cannot carry an op across the clip's
    // edge. An op widened to x = 11 is cut back to 10 when an inside clip ends there. Other types
    // leave the area unclipped, and hr still holds the union's success.
    if (m_ClippingType == zoltZKRSymbolClippingInside)
        hr = opPath->Call80(clipPath, zoltZKRGeometricOperationIntersection, tracker.Get(), 0,
                            canvasTolerance);
    else if (m_ClippingType == zoltZKRSymbolClippingOutside)
        hr = opPath->Call80(clipPath, zoltZKRGeometricOperationDifference, tracker.Get(), 0,
                            canvasTolerance);
    if (FAILED(hr))
        return hr;
    const ComPtr<IFiguronWrapper> area =
        ConvertToFiguronWrapper(opPath, VARIANT_TRUE, canvasTolerance);
    if (!area)
        return E_FAIL;
    VARIANT_BOOL relation = VARIANT_FALSE;
    if (contains) {
        // The direction matters: the test shape must contain the op's clipped area, not the other
        // way round.
        hr = test->Contains(area.Get(), &relation);
        if (FAILED(hr))
            return hr;
        *result = relation != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        // Meeting is the opposite of disjoint, so the relation is inverted when it is stored.
        hr = test->Disjoint(area.Get(), &relation);
        if (FAILED(hr))
            return hr;
        *result = relation != VARIANT_FALSE ? VARIANT_FALSE : VARIANT_TRUE;
    }
    return S_OK;
}

// Containment needs every op to be contained, while meeting needs just one op to be met. pbYesNo
// is also an input: for an invisible group its incoming value picks the return code, so callers
// must set it beforehand.
HRESULT ZKRClippedPaintingOpGroup::IntersectTestPath(IFiguronWrapper* piTestPath, double tolerance,
                                                     IZKRCanvas* piCanvas,
                                                     IZKRPath* piSymbolGeometry,
                                                     VARIANT_BOOL option, VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK(piCanvas && piSymbolGeometry, E_POINTER);
    ZOLT_CHECK_POINTER(piTestPath);
    ZOLT_CHECK_POINTER(pbYesNo);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    const bool visible = Visible();
    if (NestingGuard::Refusals() != refusals)
        return NestingGuard::Failure();
    // Nothing to test: the caller's word stands.
    if (!visible)
        return AnswerOf(*pbYesNo);

    // Normalised because the loop compares with ==. An option of 1 would not equal VARIANT_TRUE,
    // which is -1, and the loop would stop after the first contained op.
    const VARIANT_BOOL wanted = option != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE;
    *pbYesNo = wanted;
    ComPtr<IZKREngine> engine;
    HRESULT hr = piCanvas->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    // The clip path is built once and used for every op; only the ops' shapes change from one turn
    // to the next.
    ComPtr<IZKRMultiPath> clipShapes;
    ComPtr<IZKRPath> clipPath;
    hr = MakeClipPath(engine.Get(), piCanvas, piSymbolGeometry, nullptr, clipShapes.Put(),
                      clipPath.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRMultiPath> opShapes;
    ComPtr<IZKRPath> opPath;
    hr = NewMultiPath(engine.Get(), &opShapes);
    if (SUCCEEDED(hr))
        hr = NewPath(engine.Get(), &opPath);
    if (FAILED(hr))
        return hr;
    // Meeting: the first op met decides; containment: the first op not
    // contained.
    for (LONG i = 0; i < m_Ops.Count() && *pbYesNo == wanted; ++i) {
        IZKRSimplePaintingOp* op = m_Ops.At(i);
        if (op == nullptr)
            continue;
        VARIANT_BOOL result = wanted;
        hr = TestOpArea(op, piTestPath, tolerance, piCanvas, piSymbolGeometry, clipPath.Get(),
                        opShapes.Get(), opPath.Get(), wanted, &result);
        if (FAILED(hr))
            return hr;
        *pbYesNo = result;
    }
    // With no ops the starting value stands: containment answers S_OK, meeting S_FALSE. If the
    // second of three ops is met, the loop ends there and the third is not tested.
    return AnswerOf(*pbYesNo);
}

}  // namespace ZKR
