// The paint symbol's query hooks: hit tests, visual snapping, intersection
// tests, outlines and bounds of one path, each on the normal and the wire
// road.
#include <optional>

#include "core/canvas/GraphicStateGuard.h"
#include "core/geometry/FiguronWrapper.h"
#include "core/symbol/SymbolSupport.h"
#include "engine/Results.h"
#include "engine/canvas/IZKRPen.h"
#include "host/CancelTracker.h"
#include "painting/ops/ZKRPaintSymbol.h"
#include "painting/ops/ZKRPaintSymbolOps.h"
#include "qoncore/Assert.h"

namespace ZKR {

using namespace PaintSymbolOps;
using SymbolSupport::AnswerFrom;
using SymbolSupport::IsDecided;

namespace {

// The answer is the return code itself. S_FALSE and a failure both count as no curves, and the
// path is then used as it stands.
bool HasCurves(IZKRPath* path) {
    return path->HasCurves(nullptr) == S_OK;
}

// A copy of the path mapped into device space with its curves replaced by
// straight segments.
HRESULT FlattenedCopy(IZKRCanvas* canvas, IZKRPath* path, ComPtr<IZKRPath>* copy) {
    // FlattenPath below changes the path it is given, so it works on a clone and the caller's path
    // keeps its curves and coordinates.
    HRESULT hr = path->ClonePath(copy->Put());
    if (FAILED(hr))
        return hr;
    // A clone call that succeeds without giving a path is turned into a failure here, because the
    // callers use the copy without testing it again.
    if (!*copy)
        return E_FAIL;
    return canvas->FlattenPath(copy->Get());
}

// The tests of a curved path run on its flattened copy in device space: the
// canvas's local state is pushed (into `pushed`) and its transformation reset.
// `working` is the path the tests use.
HRESULT TestInDeviceSpace(IZKRCanvas* canvas, IZKRPath* path,
                          std::optional<GraphicStateGuard>* pushed, ComPtr<IZKRPath>* working) {
    *working = path;
    // Without curves the tests use the caller's own path under the unchanged canvas: nothing is
    // pushed and `pushed` stays empty. The working path is then the original, not a copy, so it
    // must not be modified.
    if (!HasCurves(path))
        return S_OK;
    HRESULT hr = SymbolSupport::PushLocalState(canvas, true, pushed);
    if (SUCCEEDED(hr))
        hr = FlattenedCopy(canvas, path, working);
    // The reset has to come after the flattening, which needs the transformation to reach device
    // space. Done earlier, the copy would stay in its old coordinates; left out, the device
    // coordinates would be transformed a second time. The guard belongs to the caller, so the
    // pushed state outlasts this function.
    if (SUCCEEDED(hr))
        hr = canvas->ResetTransformation();
    return hr;
}

bool IsWire(LONG modes) {
    return (modes & zoltZKRBracketWire) != 0;
}

}  // namespace

// --- hit tests ---

HRESULT ZKRPaintSymbol::HitTestPathImpl(Trelmar::DPoint* point, double tolerance,
                                        IZKRCanvas* canvas, IZKRPath* path, LONG flags,
                                        SHORT* result) {
    if (!(canvas && path)) {
        ZOLT_REPORT("piCanvas && piPath");
        return E_POINTER;
    }
    Trelmar::DPoint* pPoint = point;
    ZOLT_CHECK_POINTER(pPoint);
    // A caller that only wants the return code may pass null. The local takes its place, so the
    // code below can read and write the result without testing the pointer.
    SHORT local = VARIANT_FALSE;
    if (result == nullptr)
        result = &local;
    *result = VARIANT_FALSE;
    LONG modes = 0;
    const HRESULT hr = canvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    // The wire road comes before the enabled and range checks: on a wire canvas a disabled symbol
    // can still be hit by its outline, and the layer is not looked at.
    if (IsWire(modes))
        return HitTestWire(point, tolerance, canvas, path, result);
    if (!IsEnabled())
        return S_FALSE;
    // Despite its name the flags argument carries the layer: zero and up picks one op, a negative
    // value asks the whole collection.
    if (IsOutOfRange(flags))
        return ZKR_E_OUTOFRANGE;
    return HitTestOps(point, tolerance, canvas, path, flags, result);
}

HRESULT ZKRPaintSymbol::HitTestOps(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                                   IZKRPath* path, LONG layer, SHORT* result) {
    // Declared at function level so that the pushed state covers every op test below, including
    // the early returns.
    std::optional<GraphicStateGuard> pushed;
    ComPtr<IZKRPath> working;
    HRESULT hr = TestInDeviceSpace(canvas, path, &pushed, &working);
    if (FAILED(hr))
        return hr;
    if (layer >= 0) {
        IZKRPaintingOp* op = m_ops.At(layer);
        if (op == nullptr || !IsOpEnabled(op))
            return S_FALSE;
        hr = op->HitTestPath(point, tolerance, canvas, working.Get(), result);
        if (FAILED(hr))
            return hr;
        return AnswerFrom(*result);
    }
    // The walk ends at the first op that reports a hit. Take an enabled fill at 0 and an enabled
    // stroke at 1 that bundle: the fill is skipped, and the stroke, not being a fill, fails the
    // pair test at once and is asked for both. For the last op the index i + 1 lies past the end,
    // and the pair test takes a null there as no stroke.
    for (LONG i = 0; i < m_ops.Count() && !*result; ++i) {
        IZKRPaintingOp* op = m_ops.At(i);
        if (op == nullptr || !IsOpEnabled(op))
            continue;
        // The stroke answers for the fill it would be painted with.
        if (IsLeftToStroke(op, m_ops.At(i + 1), canvas))
            continue;
        hr = op->HitTestPath(point, tolerance, canvas, working.Get(), result);
        if (FAILED(hr))
            return hr;
    }
    return AnswerFrom(*result);
}

HRESULT ZKRPaintSymbol::HitTestWire(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                                    IZKRPath* path, SHORT* result) {
    const bool curves = HasCurves(path);
    // The pen state is pushed along with the local state because the hairline settings below are
    // written to the canvas's pen. Nothing may be changed before the push is known to have worked.
    GraphicStateGuard pushed(
        canvas, canvas->PushGraphicState(zoltZKRGraphicStateLocal | zoltZKRGraphicStatePen));
    HRESULT hr = pushed.PushResult();
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRPath> working(path);
    // Only a curved path is moved to device space. A straight one is tested in its own coordinates
    // with the transformation still in force.
    if (curves) {
        hr = FlattenedCopy(canvas, path, &working);
        if (SUCCEEDED(hr))
            hr = canvas->ResetTransformation();
        if (FAILED(hr))
            return hr;
    }
    // The outline as the wire canvas draws it: a plain hairline.
    ComPtr<IZKRPen> pen;
    // The pen is not set back on the canvas afterwards, so this relies on get_Pen handing out the
    // pen that HitTestStroke uses, not a detached copy.
    hr = canvas->get_Pen(pen.Put());
    if (FAILED(hr))
        return hr;
    if (!pen)
        return E_FAIL;
    pen->put_Caps(zoltZKRCapsRound);
    pen->put_Joins(zoltZKRJoinsRound);
    pen->put_Width(1.0);
    VARIANT_BOOL hit = VARIANT_FALSE;
    hr = canvas->HitTestStroke(point, working.Get(), &hit);
    if (FAILED(hr))
        return hr;
    // A hit on the outline settles the answer, and the text ops are not asked.
    if (hit) {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    // As in wire drawing, text ops are picked by capability alone and their enabled flag is not
    // read. They get the same working path as the outline test, which matches the transformation
    // the canvas has at this point.
    for (LONG i = 0; i < m_ops.Count(); ++i) {
        IZKRPaintingOp* op = m_ops.At(i);
        if (!IsTextCapable(op))
            continue;
        hr = op->HitTestPath(point, tolerance, canvas, working.Get(), result);
        if (FAILED(hr))
            return hr;
        if (*result)
            return S_OK;
    }
    return S_FALSE;
}

// A point geometry never counts as hit. The result is cleared when there is one, and no other
// argument is read.
HRESULT ZKRPaintSymbol::HitTestPointImpl(Trelmar::DPoint*, double, IZKRCanvas*, Trelmar::DPoint*,
                                         Trelmar::Transformation2D*, LONG, SHORT* result) {
    if (result != nullptr)
        *result = VARIANT_FALSE;
    return S_FALSE;
}

// --- visual snapping ---

HRESULT ZKRPaintSymbol::VisualSnapPathImpl(IZKRSnapSystem2D* snapSystem, IZKRPath* path, LONG flags,
                                           SHORT* handled) {
    // The canvas comes from the snap system, so a null snap system leaves it null and is caught by
    // the same check as a missing path.
    ComPtr<IZKRCanvas> ipCanvas;
    if (snapSystem != nullptr)
        snapSystem->get_ZKRCanvas(ipCanvas.Put());
    IZKRPath* ipPath = path;
    if (!(ipCanvas && ipPath)) {
        ZOLT_REPORT("ipCanvas && ipPath");
        return E_POINTER;
    }
    SHORT local = VARIANT_FALSE;
    if (handled == nullptr)
        handled = &local;
    LONG modes = 0;
    HRESULT hr = ipCanvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    // There is no wire road for snapping: a wire canvas and a disabled symbol both answer S_FALSE,
    // and this happens before the layer is checked.
    if (IsWire(modes) || !IsEnabled())
        return S_FALSE;
    if (IsOutOfRange(flags))
        return ZKR_E_OUTOFRANGE;
    if (flags >= 0) {
        IZKRPaintingOp* op = m_ops.At(flags);
        if (op == nullptr || !IsOpEnabled(op))
            return S_FALSE;
        hr = op->VisualSnapPath(snapSystem, path, handled);
        // Other success codes, S_FALSE among them, become S_OK; whether the op snapped is told by
        // `handled` alone.
        return FAILED(hr) ? hr : S_OK;
    }
    // Unlike the hit test, this walk does not stop once `handled` is set, so later ops still get
    // their turn. The tracker is fetched again before each op.
    for (LONG i = 0; i < m_ops.Count(); ++i) {
        ComPtr<ICancelTracker> tracker;
        snapSystem->get_CancelTracker(tracker.Put());
        if (tracker) {
            VARIANT_BOOL stop = VARIANT_FALSE;
            tracker->Continue(&stop);
            if (stop)
                return ZKR_E_CANCELED;
        }
        IZKRPaintingOp* op = m_ops.At(i);
        if (op == nullptr || !IsOpEnabled(op))
            continue;
        // The same rule as in the hit test: the stroke snaps for the fill it would be painted
        // with, so the pair is not asked twice.
        if (IsLeftToStroke(op, m_ops.At(i + 1), ipCanvas.Get()))
            continue;
        hr = op->VisualSnapPath(snapSystem, path, handled);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT ZKRPaintSymbol::VisualSnapPointImpl(IZKRSnapSystem2D*, Trelmar::DPoint*, double, SHORT,
                                            Trelmar::Transformation2D*, LONG, SHORT*) {
    return S_FALSE;
}

// --- intersection tests ---

HRESULT ZKRPaintSymbol::IntersectTestPathImpl(IFiguronWrapper* test, double tolerance,
                                              IZKRCanvas* canvas, IZKRPath* path, LONG flags,
                                              SHORT option, SHORT* result) {
    if (!(canvas && path)) {
        ZOLT_REPORT("piCanvas && piPath");
        return E_POINTER;
    }
    // Here the result pointer is required, where the hit test allows null, because its value on
    // entry can become the answer.
    if (!(test && result)) {
        ZOLT_REPORT("piTestPath && pbYesNo");
        return E_POINTER;
    }
    LONG modes = 0;
    const HRESULT hr = canvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    if (IsWire(modes))
        return IntersectWire(test, tolerance, canvas, path, option, result);
    // A disabled symbol leaves the caller's value in place and answers from it, so the caller has
    // to set the result before the call.
    if (!IsEnabled())
        return AnswerFrom(*result);
    if (IsOutOfRange(flags))
        return ZKR_E_OUTOFRANGE;
    return IntersectOps(test, tolerance, canvas, path, flags, option, result);
}

HRESULT ZKRPaintSymbol::IntersectOps(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                     IZKRPath* path, LONG layer, SHORT option, SHORT* result) {
    std::optional<GraphicStateGuard> pushed;
    ComPtr<IZKRPath> working;
    HRESULT hr = TestInDeviceSpace(canvas, path, &pushed, &working);
    if (FAILED(hr))
        return hr;
    if (layer >= 0) {
        IZKRPaintingOp* op = m_ops.At(layer);
        // An absent or disabled op is no error: the result keeps the value it came in with, and
        // the return code is formed from that.
        if (op != nullptr && IsOpEnabled(op)) {
            hr = op->IntersectTestPath(test, tolerance, canvas, working.Get(), option, result);
            if (FAILED(hr))
                return hr;
        }
        return AnswerFrom(*result);
    }
    *result = option;
    // The running result starts as the option and is passed from op to op until IsDecided finds it
    // settled for that option. Fills are not left to their strokes here, so both ops of a pair can
    // be asked.
    for (LONG i = 0; i < m_ops.Count() && !IsDecided(option, *result); ++i) {
        IZKRPaintingOp* op = m_ops.At(i);
        if (op == nullptr || !IsOpEnabled(op))
            continue;
        hr = op->IntersectTestPath(test, tolerance, canvas, working.Get(), option, result);
        if (FAILED(hr))
            return hr;
    }
    return AnswerFrom(*result);
}

HRESULT ZKRPaintSymbol::IntersectWire(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                      IZKRPath* path, SHORT option, SHORT* result) {
    GraphicStateGuard pushed(
        canvas, canvas->PushGraphicState(zoltZKRGraphicStateLocal | zoltZKRGraphicStatePen));
    HRESULT hr = pushed.PushResult();
    if (FAILED(hr))
        return hr;
    // The outline in device space, where the test geometry is. The
    // flattened copy is there already; a plain copy is moved there.
    ComPtr<IZKRPath> working;
    if (HasCurves(path)) {
        hr = FlattenedCopy(canvas, path, &working);
    } else {
        // The clone is transformed below, so the caller's path keeps its own coordinates.
        hr = path->ClonePath(working.Put());
        if (SUCCEEDED(hr) && !working)
            hr = E_FAIL;
        Trelmar::Transformation2D t;
        if (SUCCEEDED(hr))
            hr = canvas->get_Transformation(&t);
        // With a transformation that shifts by (10, 0), a vertex at (5, 5) of the clone moves to
        // (15, 5). Under the identity the clone is in device space already and needs no work.
        if (SUCCEEDED(hr) && !t.IsIdentity())
            hr = working->Transform(&t);
    }
    if (FAILED(hr))
        return hr;
    // The outline is compared with the canvas's own tolerance; the one passed in by the caller
    // goes to the text ops only. The value starts at 0.0 in case the canvas leaves it unset.
    double canvasTolerance = 0.0;
    canvas->get_Tolerance(&canvasTolerance);
    hr = FiguronWrapper::TestAgainstZKRGeometry(test, working.Get(), canvasTolerance, option,
                                                result);
    if (FAILED(hr))
        return hr;
    for (LONG i = 0; i < m_ops.Count() && !IsDecided(option, *result); ++i) {
        IZKRPaintingOp* op = m_ops.At(i);
        if (!IsTextCapable(op))
            continue;
        // The ops get the original path, not the working copy. The transformation has not been
        // reset on this road, so the copy, already in device space, would not fit it.
        hr = op->IntersectTestPath(test, tolerance, canvas, path, option, result);
        if (FAILED(hr))
            return hr;
    }
    return AnswerFrom(*result);
}

// Nothing is tested for a point: the caller's own value comes back as the answer, and S_FALSE when
// there is no result to read.
HRESULT ZKRPaintSymbol::IntersectTestPointImpl(IFiguronWrapper*, double, IZKRCanvas*,
                                               Trelmar::DPoint*, Trelmar::Transformation2D*, LONG,
                                               SHORT, SHORT* result) {
    return result != nullptr ? AnswerFrom(*result) : S_FALSE;
}

// --- outlines and bounds ---

HRESULT ZKRPaintSymbol::QueryZKRPathOutline(IZKRMultiPath* outline, IZKRCanvas* canvas,
                                            IZKRPath* path, Trelmar::Transformation2D* transform) {
    IZKRPath* piPath = path;
    ZOLT_CHECK_POINTER(piPath);
    IZKRMultiPath* piOutlinePath = outline;
    ZOLT_CHECK_POINTER(piOutlinePath);
    if (!IsEnabled())
        return S_OK;
    ComPtr<IZKRPath> working(path);
    // The canvas is only required when there are curves to flatten. For a straight path a null
    // canvas is passed on to the ops as it is.
    if (HasCurves(path)) {
        IZKRCanvas* piCanvas = canvas;
        ZOLT_CHECK_POINTER(piCanvas);
        const HRESULT hr = FlattenedCopy(canvas, path, &working);
        if (FAILED(hr))
            return hr;
    }
    // Every op takes part whatever the layer.
    for (LONG i = 0; i < m_ops.Count(); ++i) {
        IZKRPaintingOp* op = m_ops.At(i);
        if (op == nullptr || !IsOpEnabled(op))
            continue;
        // The ops share one outline. Nothing here clears it, neither before the walk nor when an
        // op fails partway.
        const HRESULT hr = op->QueryOutline(outline, canvas, working.Get(), transform);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT ZKRPaintSymbol::QueryOutlineAtPoint(IZKRMultiPath*, IZKRCanvas*, Trelmar::DPoint*,
                                            Trelmar::Transformation2D*) {
    return S_OK;
}

HRESULT ZKRPaintSymbol::QueryPathBounds(IZKRCanvas* canvas, IZKRPath* path, zoltZKRBoundsType type,
                                        LONG flags, Trelmar::DRect* bounds) {
    if (!(canvas && path)) {
        ZOLT_REPORT("piCanvas && piPath");
        return E_POINTER;
    }
    Trelmar::DRect* pRect = bounds;
    ZOLT_CHECK_POINTER(pRect);
    LONG modes = 0;
    HRESULT hr = canvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    // On a wire canvas the bounds are those of the transformed path alone. The ops, the layer and
    // the enabled flag take no part, so a disabled symbol still has bounds here.
    if (IsWire(modes)) {
        Trelmar::Transformation2D t;
        hr = canvas->get_Transformation(&t);
        if (FAILED(hr))
            return hr;
        return path->QueryTransformedBounds(&t, bounds);
    }
    // Emptied before the checks that follow, so that a disabled symbol or a disabled layer gives
    // an empty rectangle together with S_OK.
    bounds->SetEmpty();
    if (!IsEnabled())
        return S_OK;
    if (IsOutOfRange(flags))
        return ZKR_E_OUTOFRANGE;
    if (flags >= 0) {
        IZKRPaintingOp* op = m_ops.At(flags);
        if (op == nullptr || !IsOpEnabled(op))
            return S_OK;
        return op->QueryPathBounds(canvas, path, type, bounds);
    }
    for (LONG i = 0; i < m_ops.Count(); ++i) {
        IZKRPaintingOp* op = m_ops.At(i);
        if (op == nullptr || !IsOpEnabled(op))
            continue;
        // Each op writes to a fresh rectangle of its own. Handing it `bounds` directly could
        // overwrite what the earlier ops gave: with x ranges 0 to 10 and 5 to 20, the union is 0
        // to 20.
        Trelmar::DRect opBounds;
        hr = op->QueryPathBounds(canvas, path, type, &opBounds);
        if (FAILED(hr))
            return hr;
        bounds->Union(opBounds);
    }
    return S_OK;
}

// The rectangle is not written, so the caller keeps whatever it held before.
HRESULT ZKRPaintSymbol::QueryBoundsAtPoint(IZKRCanvas*, Trelmar::DPoint*, zoltZKRBoundsType,
                                           Trelmar::Transformation2D*, LONG, Trelmar::DRect*) {
    return S_OK;
}

}  // namespace ZKR
