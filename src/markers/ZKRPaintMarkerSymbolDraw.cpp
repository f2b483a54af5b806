// The paint marker at one point: drawing, hit and intersection tests. Each
// places the marker on the canvas, makes a one-point multipoint there and
// hands it to the symbol base's effect roads, which pass the effect's
// shapes to the paint symbol through the path hooks.
#include "core/nesting/NestingGuard.h"
#include "core/symbol/SymbolSupport.h"
#include "markers/ZKRPaintMarkerSymbol.h"

namespace ZKR {

namespace {

// The drawable rule as an entry sees it: a bound hit while the paint
// symbol was asked for its visibility ends the entry there.
struct DrawableCheck {
    bool drawable = false;
    // Has to be tested before `drawable`. A refusal also makes the marker look undrawable, and an
    // entry that read that first would quietly answer as for an invisible marker.
    bool refused = false;
};

// Takes a callable because IsDrawable is private: the lambdas are written inside member functions
// and so have access to it. The count has to be read again after the call, since a refusal deeper
// down may come back as a plain "not visible".
template <class Check>
DrawableCheck CheckDrawable(Check&& check) {
    const unsigned refusals = NestingGuard::Refusals();
    DrawableCheck result;
    result.drawable = check();
    result.refused = NestingGuard::Refusals() != refusals;
    return result;
}

}  // namespace

// A success code with a null object is turned into E_FAIL at both steps, so after a success the
// caller can use the multipoint without testing it.
HRESULT ZKRPaintMarkerSymbol::MakePointOnCanvas(IZKRCanvas* canvas, const Trelmar::DPoint& point,
                                                ComPtr<IZKRMultiPoint>* multiPoint) {
    ComPtr<IZKREngine> engine;
    HRESULT hr = canvas->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    hr = engine->CreateMultiPoint(multiPoint->Put());
    if (FAILED(hr))
        return hr;
    if (!*multiPoint)
        return E_FAIL;
    return (*multiPoint)->Query26(&point, 1);
}

// Being undrawable is a success that draws nothing, while a cycle is a failure. The guard must
// come before the check, because IsDrawable relies on its caller for the nesting bound.
HRESULT ZKRPaintMarkerSymbol::DrawMarkerInternal(IZKRCanvas* piCanvas, double x, double y,
                                                 const Trelmar::Transformation2D* transform,
                                                 LONG layer) {
    ZOLT_CHECK_POINTER(piCanvas);
    IZKRCanvas* const canvas = piCanvas;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const DrawableCheck check = CheckDrawable([&] { return IsDrawable(); });
    if (check.refused)
        return NestingGuard::Failure();
    if (!check.drawable)
        return S_OK;

    // The callback that DrawMarkerAt runs once the canvas is set up. It gets the placed point, not
    // x and y, and builds its multipoint from that. It holds the marker by reference, so it must
    // not outlive this call.
    struct Content {
        ZKRPaintMarkerSymbol& marker;
        LONG layer;
        HRESULT Draw(IZKRCanvas* piCanvas, const Trelmar::DPoint& placed) const {
            ComPtr<IZKRMultiPoint> point;
            const HRESULT hr = MakePointOnCanvas(piCanvas, placed, &point);
            if (FAILED(hr))
                return hr;
            // The layer travels as the draw call's flags.
            return marker.FilterAndDraw(piCanvas, point.Get(), layer);
        }
        // Answers false whatever the result was, so a failed draw is no reason to end the loop.
        bool EndsLoop(HRESULT) const { return false; }
    } content{*this, layer};
    // A fresh count, taken after the drawable check, covers the drawing alone. If it changes, the
    // failure replaces even a successful result, as in PaintShape.
    const unsigned refusals = NestingGuard::Refusals();
    const HRESULT hr = DrawMarkerAt(*this, canvas, x, y, transform, SavesCanvasState(), content);
    return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : hr;
}

namespace {

// Places `marker` at `at` under `transform` and runs `test(placed, chain)`
// while it is placed; the guards end on every path.
template <class Test>
HRESULT WithMarkerPlaced(ZKRMarkerTransformationHelper& marker, IZKRCanvas* canvas,
                         const Trelmar::DPoint& at, Trelmar::Transformation2D* transform,
                         Test&& test) {
    // Both guards need names: an unnamed temporary would end with its own statement, and the test
    // would run on an unplaced marker. They end in reverse order, the location before the
    // transformation.
    auto local = marker.BeginMarkerTransformation(canvas);
    // A working copy, so the caller's position is not changed. The later steps use this copy and
    // not `at`, which is why the location has to be begun before the transformation is calculated.
    Trelmar::DPoint placed = at;
    auto location = marker.BeginCurrentMarkerLocation(canvas, placed);
    ZKRMarkerTransformationInfo info;
    marker.CalculateMarkerTransformation(canvas, placed, transform, info);
    marker.ApplyMarkerTransformation(canvas, info);
    ComPtr<IZKRTransformationChain> ipChain;
    // Fetched after the marker's transformation has been applied. The pointer decides: without a
    // chain the call's own error is returned, or E_FAIL if it claimed success.
    HRESULT hr = canvas->get_TransformationChain(ipChain.Put());
    if (!ipChain) {
        ZOLT_REPORT("ipChain");
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The test runs while the return value is formed, before the guards end. The chain pointer is
    // borrowed and must not be kept beyond the test.
    return test(placed, ipChain.Get());
}

}  // namespace

// The test point is merely checked for null and the tolerance is ignored; the values really used
// come from the transformation chain once the marker is placed.
HRESULT ZKRPaintMarkerSymbol::HitTestPointImpl(Trelmar::DPoint* pTestPoint, double,
                                               IZKRCanvas* piCanvas,
                                               Trelmar::DPoint* pMarkerPosition,
                                               Trelmar::Transformation2D* transform, LONG flags,
                                               SHORT* pbHit) {
    ZOLT_CHECK(pTestPoint && pMarkerPosition, E_POINTER);
    ZOLT_CHECK_POINTER(piCanvas);
    IZKRCanvas* const canvas = piCanvas;
    Trelmar::DPoint* const at = pMarkerPosition;
    // Left open by the interface: without a flag there is no answer to give.
    ZOLT_CHECK(pbHit, E_POINTER);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const DrawableCheck check = CheckDrawable([&] { return IsDrawable(); });
    if (check.refused)
        return NestingGuard::Failure();
    if (!check.drawable) {
        *pbHit = VARIANT_FALSE;
        return S_FALSE;
    }
    const HRESULT hr =
        WithMarkerPlaced(*this, canvas, *at, transform,
                         [&](const Trelmar::DPoint& placed, IZKRTransformationChain* chain) {
                             // Filled while the marker is placed, so that its point and tolerance
                             // fit the coordinates in which the multipoint is made.
                             ZKRChainQueryRecord record;
                             HRESULT result = chain->QueryTransformation8(&record);
                             if (FAILED(result))
                                 return result;
                             ComPtr<IZKRMultiPoint> marker;
                             result = MakePointOnCanvas(canvas, placed, &marker);
                             if (FAILED(result))
                                 return result;
                             *pbHit = VARIANT_FALSE;
                             // The flag is cleared just before this call, so a failure in an
                             // earlier step leaves the caller's value as it was.
                             return FilterAndHitTest(&record.point, record.tolerance, canvas,
                                                     marker.Get(), flags, pbHit);
                         });
    // Success codes are folded into S_OK, so a miss also answers S_OK here and the caller must
    // read the flag. S_FALSE comes only from the undrawable case above.
    return FAILED(hr) ? hr : S_OK;
}

// Runs like the hit test, with two differences: the canvas's mapping is undone first, and the
// incoming result is kept instead of cleared.
HRESULT ZKRPaintMarkerSymbol::IntersectTestPointImpl(IFiguronWrapper* piTestPath, double,
                                                     IZKRCanvas* piCanvas,
                                                     Trelmar::DPoint* pMarkerPosition,
                                                     Trelmar::Transformation2D* transform,
                                                     LONG flags, SHORT option, SHORT* pbResult) {
    ZOLT_CHECK(piTestPath && pMarkerPosition, E_POINTER);
    ZOLT_CHECK_POINTER(piCanvas);
    IZKRCanvas* const canvas = piCanvas;
    Trelmar::DPoint* const at = pMarkerPosition;
    ZOLT_CHECK_POINTER(pbResult);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const DrawableCheck check = CheckDrawable([&] { return IsDrawable(); });
    if (check.refused)
        return NestingGuard::Failure();
    // Nothing to intersect adds nothing: the return code follows the result the caller brought in.
    if (!check.drawable)
        return SymbolSupport::AnswerFrom(*pbResult);
    const HRESULT hr =
        WithMarkerPlaced(*this, canvas, *at, transform,
                         [&](const Trelmar::DPoint& placed, IZKRTransformationChain* chain) {
                             // The test wrapper is in device space: undo the canvas's mapping.
                             Trelmar::Transformation2D current;
                             canvas->get_Transformation(&current);
                             // If the canvas doubles coordinates, this halves them. It must reach
                             // the chain before the record is read, or the test shape would still
                             // be in device space.
                             const Trelmar::Transformation2D inverse = current.Inverse();
                             HRESULT result = chain->ApplyTransformation9(&inverse);
                             if (FAILED(result))
                                 return result;
                             ZKRChainQueryRecord record;
                             result = chain->QueryTransformation8(&record);
                             if (FAILED(result))
                                 return result;
                             ComPtr<IZKRMultiPoint> marker;
                             result = MakePointOnCanvas(canvas, placed, &marker);
                             if (FAILED(result))
                                 return result;
                             // The shape and tolerance are taken from the record, not from the
                             // parameters, which are in the caller's space.
                             return IsIntersectingFiltered(record.test, record.tolerance, canvas,
                                                           marker.Get(), flags, option, pbResult);
                         });
    // As in the hit test, the answer itself is in the flag; the code tells failure from success
    // and no more.
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace ZKR
