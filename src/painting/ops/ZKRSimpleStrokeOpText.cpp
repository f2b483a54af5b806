// The simple stroke op's text route, its visual snapping and its half of
// the fill-and-stroke combination.
#include <optional>

#include "core/canvas/CanvasStateGuard.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/request/DrawRequestArgs.h"
#include "core/symbol/SymbolSupport.h"
#include "host/CancelTracker.h"
#include "ostrivel/IZKRSnapSystem2D.h"
#include "painting/ops/ZKRSimpleStrokeOp.h"
#include "painting/ops/ZKRStrokeCanvas.h"
#include "qoncore/Assert.h"

namespace ZKR {

// --- text ------------------------------------------------------------------------

HRESULT ZKRSimpleStrokeOp::PaintText(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    // A wire canvas lets even a disabled op continue, since its text is still outlined.
    const bool wire = (StrokeCanvasModes(piCanvas) & zoltZKRBracketWire) != 0;
    if (!IsDrawable() && !wire)
        return S_OK;
    HRESULT hr = S_OK;
    // The last argument is false only when the op is enabled and m_bSaveCanvasState is set, so a
    // disabled op on a wire canvas passes true.
    CanvasStateGuard state(piCanvas, &hr, !(m_bSaveCanvasState && m_bEnabled));
    if (FAILED(hr))
        return hr;
    // Without a pattern (only a wire canvas gets here) the text is outlined
    // as it is; with one, the pattern and the effect choose the road on
    // every canvas.
    if (!m_ipPattern)
        return piCanvas->DrawText(zoltZKRPaintOpStroke);
    // Solid is compared as a whole value, while the families are tested as bits. Solid and brush
    // patterns without an effect go directly to DrawText; the others need ComplexStrokeText.
    const zoltZKRPatternType type = PatternType();
    if ((type != zoltZKRPatternSolid && !(type & zoltZKRPatternFamilyBrush)) || HasComplexEffect())
        return ComplexStrokeText(piCanvas, type);
    return piCanvas->DrawText(zoltZKRPaintOpStroke);
}

HRESULT ZKRSimpleStrokeOp::ComplexStrokeText(IZKRCanvas* canvas, zoltZKRPatternType type) {
    if (PatternChangesPen()) {
        const HRESULT hr = SetupPen(canvas, true);
        if (FAILED(hr))
            return hr;
    }
    // This test must come first: a rectangle pattern with an effect has to take the geometry road,
    // because the clipped road below applies no effect.
    if (HasComplexEffect() || (type & zoltZKRPatternFamilyCustom))
        return StrokeTextAsGeometry(canvas);
    // On a plain stroke canvas, or with a pattern outside the rectangle family, the pen set up
    // above is enough.
    if (IsPlainStrokeCanvas(StrokeCanvasModes(canvas)) || !(type & zoltZKRPatternFamilyRect))
        return canvas->DrawText(zoltZKRPaintOpStroke);
    return StrokeTextClipped(canvas);
}

// Gathers the glyph outlines into one multipath and sends it through ComplexStrokeGeom as a draw,
// so the effect is applied once to the whole text rather than glyph by glyph.
HRESULT ZKRSimpleStrokeOp::StrokeTextAsGeometry(IZKRCanvas* canvas) {
    ComPtr<IZKRPathEnum> paths;
    HRESULT hr = canvas->GetTextOutlinePaths(paths.Put());
    // Success without an enumerator means there is nothing to stroke, and the canvas's code is
    // returned.
    if (FAILED(hr) || !paths)
        return hr;
    ComPtr<IZKREngine> engine;
    hr = canvas->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    ComPtr<IZKRMultiPath> glyphs;
    hr = engine->CreateMultiPath(glyphs.Put());
    if (FAILED(hr))
        return hr;
    if (!glyphs)
        return E_FAIL;
    for (;;) {
        ComPtr<IZKRPath> path;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = paths->Next(path.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (!path)
            break;
        hr = glyphs->AddPath(-1, path.Get());
        if (FAILED(hr))
            return hr;
    }
    // The outline paths are in device space already.
    Trelmar::Transformation2D transformation;
    hr = SymbolSupport::CanvasTransformation(canvas, &transformation);
    if (FAILED(hr))
        return hr;
    std::optional<GraphicStateGuard> pushed;
    // Resetting keeps the outlines from being transformed twice: under a scale of 2, a device
    // point at (20, 10) would land at (40, 20). ComplexStrokeGeom then reads the canvas's
    // transformation again before it decides whether to move its copy.
    if (!transformation.IsIdentity()) {
        hr = SymbolSupport::PushLocalState(canvas, true, &pushed);
        if (FAILED(hr))
            return hr;
        canvas->ResetTransformation();
    }
    DrawRequestArgs request;
    return ComplexStrokeGeom(canvas, Shape{nullptr, glyphs.Get()}, 0.0, &request);
}

// Paints a rectangle pattern through the text: the stroked glyphs become the clip, the pattern
// fills their bounds, and the clip is taken off again.
HRESULT ZKRSimpleStrokeOp::StrokeTextClipped(IZKRCanvas* canvas) {
    ComPtr<IZKRRectPattern> pattern = m_ipPattern.As<IZKRRectPattern>();
    if (!pattern) {
        ZOLT_REPORT("0");
        return E_FAIL;
    }
    LONG clipCookie = -1;
    // The callback draws the stroke that forms the clip. The cookie received here is what
    // RestoreState needs below, so every path after this point must reach that call.
    HRESULT hr = BeginStrokeClip(
        canvas, [&] { return canvas->DrawText(zoltZKRPaintOpStroke); }, &clipCookie);
    if (FAILED(hr))
        return hr;

    // The pattern fills the glyphs' bounds grown by the stroke's reach.
    Trelmar::DRect bounds;
    // Failing to get the outlines is not an error here: the bounds stay as constructed and the
    // fill and restore still run.
    ComPtr<IZKRPathEnum> paths;
    if (SUCCEEDED(canvas->GetTextOutlinePaths(paths.Put())) && paths) {
        for (;;) {
            ComPtr<IZKRPath> path;
            VARIANT_BOOL fetched = VARIANT_FALSE;
            // Any result other than S_OK ends the loop, and the glyphs united so far still count.
            if (paths->Next(path.Put(), &fetched) != S_OK || !path)
                break;
            Trelmar::DRect glyph;
            path->QueryBounds13(&glyph);
            bounds.Union(glyph);
        }
    }
    double factor = 1.0;
    double value = 0.0;
    if (SUCCEEDED(QueryInflateCoefs(0.0, &factor, &value)))
        bounds.Inflate(factor, value);
    // The fill's result is kept and returned only after the restore, so a failed fill does not
    // leave the clip on the canvas.
    hr = pattern->FillRect(canvas, &bounds, nullptr);
    canvas->RestoreState(clipCookie);
    return hr;
}

// --- visual snapping ---------------------------------------------------------------------

HRESULT ZKRSimpleStrokeOp::VisualSnapPath(IZKRSnapSystem2D* piSnapSystem, IZKRPath* piPath,
                                          VARIANT_BOOL* pbHandled) {
    // Tested before the pointers, so a disabled op answers S_FALSE even when given null arguments.
    if (!m_bEnabled || !m_ipPattern)
        return S_FALSE;
    ZOLT_CHECK_POINTER(piSnapSystem);
    ComPtr<IZKRCanvas> canvas;
    // The result is not examined; a canvas that was not delivered is caught by the null check that
    // follows.
    piSnapSystem->get_ZKRCanvas(canvas.Put());
    ZOLT_CHECK(canvas && piPath, E_POINTER);
    HRESULT hr = SetupPen(canvas.Get(), false);
    if (FAILED(hr))
        return hr;
    // Without an effect the op adds no snap geometry of its own.
    if (m_Width == 0.0 || !m_ipEffect)
        return S_FALSE;
    ComPtr<IZKRSnapSystem2DInternal2> snapObjects =
        QueryAs<IZKRSnapSystem2DInternal2>(piSnapSystem);
    if (!snapObjects)
        return E_NOINTERFACE;

    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    // There is no start rectangle and no margin, so the effect is limited to the visible area
    // grown by the stroke's reach.
    const Trelmar::DRect clip = GrownClip(canvas.Get(), Trelmar::DRect(), 0.0);
    ComPtr<ICancelTracker> tracker;
    piSnapSystem->get_CancelTracker(tracker.Put());
    ComPtr<IZKRGeometryEnumerator> outputs;
    // The caller's path goes in as it is, neither cloned nor moved to device space as in
    // ComplexStrokeGeom.
    hr = m_ipEffect->Apply(piPath, &clip, tracker.Get(), 0.0, tolerance, outputs.Put());
    if (FAILED(hr) || !outputs)
        return hr;
    for (;;) {
        ComPtr<IZKRGeometry> output;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = outputs->Next(output.Put(), &fetched);
        // The enumerator's last code becomes the result, both on failure and when the outputs run
        // out.
        if (FAILED(hr) || !output)
            return hr;
        const HRESULT added = snapObjects->AddSnapGeometry(nullptr, output.Get());
        if (FAILED(added))
            return added;
        // The flag is optional. It is set once an output has been added and is not cleared
        // anywhere here, so the caller must initialise it.
        if (pbHandled != nullptr)
            *pbHandled = VARIANT_TRUE;
    }
}

// --- IZKRDrawOptimizer ------------------------------------------------------------------------

HRESULT ZKRSimpleStrokeOp::CanBeBundled(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    if (!IsDrawable() || HasComplexEffect())
        return S_FALSE;
    // Only what the pen paints alone can share one call with the fill.
    const zoltZKRPatternType type = PatternType();
    // The same condition lets PaintText call DrawText directly. A rectangle pattern, for example,
    // gives S_FALSE, because its text may need a clip and a separate fill.
    return type == zoltZKRPatternSolid || (type & zoltZKRPatternFamilyBrush) ? S_OK : S_FALSE;
}

// Issues the combined draw for whichever geometry is given: the path first, then the multipath,
// and the canvas's text when both are null. No pen is set up here, so the canvas's current one is
// used.
HRESULT ZKRSimpleStrokeOp::FillAndStroke(IZKRCanvas* canvas, IZKRPath* path,
                                         IZKRMultiPath* multiPath) {
    if (!m_bEnabled || !m_ipPattern)
        return S_OK;
    HRESULT hr = S_OK;
    CanvasStateGuard state(canvas, &hr, !m_bSaveCanvasState);
    if (FAILED(hr))
        return hr;
    if (path != nullptr)
        return canvas->DrawPath(path, zoltZKRPaintOpFillAndStroke);
    if (multiPath != nullptr)
        return canvas->DrawMultiPath(multiPath, zoltZKRPaintOpFillAndStroke);
    return canvas->DrawText(zoltZKRPaintOpFillAndStroke);
}

HRESULT ZKRSimpleStrokeOp::FillAndStrokePath(IZKRCanvas* piCanvas, IZKRPath* piPath) {
    // The path must be checked here: FillAndStroke would take a null one as a request to paint
    // text.
    ZOLT_CHECK(piCanvas && piPath, E_POINTER);
    return FillAndStroke(piCanvas, piPath, nullptr);
}

HRESULT ZKRSimpleStrokeOp::FillAndStrokeMultiPath(IZKRCanvas* piCanvas,
                                                  IZKRMultiPath* piMultiPath) {
    ZOLT_CHECK(piCanvas && piMultiPath, E_POINTER);
    return FillAndStroke(piCanvas, nullptr, piMultiPath);
}

HRESULT ZKRSimpleStrokeOp::FillAndStrokeText(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    // Two nulls select the text branch.
    return FillAndStroke(piCanvas, nullptr, nullptr);
}

}  // namespace ZKR
