// The simple fill op: canvas set-up and painting.
#include "core/canvas/CanvasStateGuard.h"
#include "core/canvas/GraphicStateGuard.h"
#include "engine/canvas/IZKRBrush.h"
#include "engine/canvas/IZKRTextureBrush.h"
#include "engine/color/ColorInterfaces.h"
#include "painting/ops/ZKRFillSupport.h"
#include "painting/ops/ZKRSimpleFillOp.h"
#include "qoncore/Assert.h"
#include "symbols/DisplayAlignedRotation.h"
#include "symbols/ExportCanvas.h"

namespace ZKR {

namespace {

// Flags for BeginClip and BeginGroup. PaintPattern swaps in the export pair when IsExportCanvas
// says so; PaintLayered uses the first pair on every canvas.
constexpr LONG c_ClipFlags = 16;
constexpr LONG c_GroupFlags = 256;
constexpr LONG c_ExportClipFlags = 3;
constexpr LONG c_ExportGroupFlags = 0;

// Solid and brush patterns pass in any mode, since SetupCanvas can put them on the canvas brush.
// Either mode bit sends the rectangle and custom patterns here as well, and a plain fill then uses
// whatever brush the canvas holds.
bool IsPlainRoad(LONG modes, zoltZKRPatternType type) {
    return (modes & (zoltZKRCanvasModePlain | zoltZKRCanvasModePlainKeepColor)) != 0 ||
           type == zoltZKRPatternSolid || (type & zoltZKRPatternFamilyBrush) != 0;
}

// Unreadable modes count as 0, so the canvas is treated as having no special mode.
LONG ModesOf(IZKRCanvas* canvas) {
    LONG modes = 0;
    if (FAILED(canvas->get_Modes(&modes)))
        modes = 0;
    return modes;
}

// Fills the geometry of the kind with the canvas's brush (paint op 1).
HRESULT DrawShape(IZKRCanvas* canvas, IZKRGeometry* geometry, int kind) {
    // The numbers are those of PaintKind, which is private to the class and so cannot be named in
    // this free function. The casts trust the kind: a geometry that does not match it would be
    // undefined behaviour. Text passes a null geometry, which case 2 does not touch.
    switch (kind) {
        case 0:
            return canvas->DrawPath(static_cast<IZKRPath*>(geometry), zoltZKRPaintOpFill);
        case 1:
            return canvas->DrawMultiPath(static_cast<IZKRMultiPath*>(geometry), zoltZKRPaintOpFill);
        case 2:
            return canvas->DrawText(zoltZKRPaintOpFill);
        default:
            ZOLT_REPORT("0");
            return E_FAIL;
    }
}

// The bounds of the current text's outline paths (empty without any).
HRESULT TextOutlineBounds(IZKRCanvas* canvas, Trelmar::DRect* bounds) {
    ComPtr<IZKRPathEnum> paths;
    // A text without outlines returns the success code with the bounds as the caller passed them.
    HRESULT hr = canvas->GetTextOutlinePaths(paths.Put());
    if (FAILED(hr) || !paths)
        return hr;
    for (;;) {
        ComPtr<IZKRPath> path;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = paths->Next(path.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (!fetched || !path)
            return S_OK;
        Trelmar::DRect one;
        hr = path->QueryBounds13(&one);
        if (FAILED(hr))
            return hr;
        // Outlines spanning 0 to 10 and 12 to 20 give 0 to 20, gap included. A failure part way
        // leaves the bounds of the paths read so far.
        bounds->Union(one);
    }
}

// A new multipath of `canvas`'s engine holding copies of every path of the enumerator.
HRESULT GatherPaths(IZKRCanvas* canvas, IZKRPathEnum* paths, ComPtr<IZKRMultiPath>* gathered) {
    ComPtr<IZKREngine> engine;
    HRESULT hr = canvas->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    ComPtr<IZKRMultiPath> multiPath;
    hr = engine->CreateMultiPath(multiPath.Put());
    if (FAILED(hr))
        return hr;
    if (!multiPath)
        return E_FAIL;
    // Reads on from where the enumerator stands, so a caller that needs every path must make sure
    // it is at the start. With no paths left, the result is an empty multipath and not null.
    for (;;) {
        ComPtr<IZKRPath> path;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = paths->Next(path.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (!fetched || !path)
            break;
        hr = multiPath->InsertPath(-1, path.Get());
        if (FAILED(hr))
            return hr;
    }
    *gathered = std::move(multiPath);
    // The output is set only after every path went in, so on failure it is as it was before the
    // call.
    return S_OK;
}

// The device-space copy a rectangle pattern gets when nothing clips: a
// clone of the path or multipath, or the text's outline paths in one
// multipath, moved by the canvas's current transformation. Null without
// text paths.
HRESULT DeviceCopy(IZKRCanvas* canvas, IZKRGeometry* geometry, int kind,
                   ComPtr<IZKRGeometry>* copy) {
    ComPtr<IZKRGeometry> made;
    HRESULT hr = S_OK;
    // Text has no geometry object to clone, so its shape is collected from the outline paths.
    if (kind == 2) {
        ComPtr<IZKRPathEnum> paths;
        hr = canvas->GetTextOutlinePaths(paths.Put());
        if (FAILED(hr) || !paths)
            return hr;
        // TextOutlineBounds may have walked the outlines already, so reading starts again from the
        // first path.
        hr = paths->Reset();
        if (FAILED(hr))
            return hr;
        ComPtr<IZKRMultiPath> gathered;
        hr = GatherPaths(canvas, paths.Get(), &gathered);
        if (FAILED(hr))
            return hr;
        made = gathered.As<IZKRGeometry>();
    } else {
        hr = geometry->Clone(made.Put());
        if (FAILED(hr))
            return hr;
    }
    // Catches a call that reported success without giving an object.
    if (!made)
        return E_FAIL;
    // The transformation is applied to the copy just made, so the caller's geometry keeps its
    // coordinates.
    Trelmar::Transformation2D transformation;
    hr = canvas->get_Transformation(&transformation);
    if (SUCCEEDED(hr))
        hr = made->Transform(&transformation);
    if (FAILED(hr))
        return hr;
    *copy = std::move(made);
    return S_OK;
}

}  // namespace

// --- set-up ---

HRESULT ZKRSimpleFillOp::SetupCanvas(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    // A disabled or patternless op leaves the canvas brush exactly as it was.
    if (!m_ipPattern || !IsEnabled())
        return S_OK;
    ComPtr<IZKRBrush> brush;
    HRESULT hr = piCanvas->get_Brush(brush.Put());
    if (FAILED(hr))
        return hr;
    if (!brush)
        return E_FAIL;
    // Clears what an earlier op may have left on the brush. This must come before SetupEffect, or
    // it would wipe the effect set there. Both steps run even when the canvas keeps its brush,
    // because the mode test comes after them.
    brush->put_Effect(zoltZKRBrushEffectNone);
    if (m_ipFillEffect)
        m_ipFillEffect->SetupEffect(piCanvas);
    // The canvas asks to keep the brush it set up.
    if (ModesOf(piCanvas) & (zoltZKRCanvasModeKeepBrush | zoltZKRCanvasModePlainKeepColor))
        return S_OK;

    const zoltZKRPatternType type = PatternTypeOf(m_ipPattern.Get());
    // Solid is tested as a whole value, the brush family as a bit, so one test cannot stand in for
    // the other.
    if (type == zoltZKRPatternSolid) {
        const ComPtr<IZKRSolidPattern> solid = m_ipPattern.As<IZKRSolidPattern>();
        if (!solid)
            return E_NOINTERFACE;
        ComPtr<IZKRColor> color;
        hr = solid->GetColor(color.Put());
        if (FAILED(hr))
            return hr;
        return brush->putref_Color(color.Get());
    }
    if (type & zoltZKRPatternFamilyBrush) {
        const ComPtr<IZKRBrushPattern> brushPattern = m_ipPattern.As<IZKRBrushPattern>();
        if (!brushPattern)
            return E_NOINTERFACE;
        ComPtr<IZKRBrush> texture;
        hr = brushPattern->QueryBrush(texture.Put());
        if (FAILED(hr))
            return hr;
        // Tiling is optional: a brush pattern that is not tiled, or a brush that is not a texture
        // brush, skips the parameters and is still set. For a tiled one they are applied before
        // the brush goes on the canvas.
        const ComPtr<IZKRTiledPattern> tiled = m_ipPattern.As<IZKRTiledPattern>();
        const ComPtr<IZKRTextureBrush> textureBrush = QueryAs<IZKRTextureBrush>(texture.Get());
        if (tiled && textureBrush)
            tiled->SetupBrushParameters(textureBrush.Get(), GetDisplayAlignedRotation(piCanvas));
        return brush->putref_Texture(texture.Get());
    }
    // Rectangle and custom patterns paint for themselves.
    return S_OK;
}

// --- the painting routine ---

HRESULT ZKRSimpleFillOp::PaintInt(IZKRCanvas* canvas, IZKRGeometry* geometry, PaintKind kind) {
    if (!m_ipPattern)
        return S_OK;
    HRESULT hr = S_OK;
    // The last argument is false only when SaveCanvasState is on and the op is enabled. The guard
    // reports through hr, which is checked before anything is drawn. As a named local it lives
    // until the return and so spans whichever road is taken.
    CanvasStateGuard state(canvas, &hr, !(m_bSaveCanvasState && IsEnabled()));
    if (FAILED(hr))
        return hr;
    const zoltZKRPatternType type = PatternTypeOf(m_ipPattern.Get());
    // Solid and brush patterns must leave here: PaintPattern takes whatever is not of the
    // rectangle family for a custom pattern.
    if (IsPlainRoad(ModesOf(canvas), type))
        return PaintPlain(canvas, geometry, kind, type);
    return PaintPattern(canvas, geometry, kind, type);
}

HRESULT ZKRSimpleFillOp::PaintPlain(IZKRCanvas* canvas, IZKRGeometry* geometry, PaintKind kind,
                                    zoltZKRPatternType type) {
    if (kind == PaintKind::Path) {
        // The flag matters for single paths only; multipaths and text go straight to DrawShape. If
        // it cannot be read, it counts as off.
        VARIANT_BOOL override = VARIANT_FALSE;
        if (FAILED(canvas->get_OverrideFlag(&override)))
            override = VARIANT_FALSE;
        // A rectangle pattern gets this far only through one of the plain modes. With the flag on
        // it still paints itself, and with it off the path is filled with the canvas brush.
        if (!override || !(type & zoltZKRPatternFamilyRect))
            return canvas->DrawPath(static_cast<IZKRPath*>(geometry), zoltZKRPaintOpFill);
        return PaintLayered(canvas, static_cast<IZKRPath*>(geometry));
    }
    return DrawShape(canvas, geometry, int(kind));
}

// The override road: a rectangle pattern paints inside a clip of the path.
HRESULT ZKRSimpleFillOp::PaintLayered(IZKRCanvas* canvas, IZKRPath* path) {
    const ComPtr<IZKRRectPattern> pattern = m_ipPattern.As<IZKRRectPattern>();
    if (!pattern)
        return E_NOINTERFACE;
    Trelmar::DRect bounds;
    // Preset to true, so a pattern that fails to answer without writing is still clipped to the
    // path.
    VARIANT_BOOL needClip = VARIANT_TRUE;
    pattern->HasClipping(&needClip);
    // Without bounds there is no rectangle to fill: the failure is the answer.
    HRESULT hr = canvas->QueryPathBounds(path, zoltZKRPaintOpFill, &bounds);
    // Leaving here needs no clean-up, because the clip is opened only after the bounds are known.
    if (FAILED(hr))
        return hr;
    LONG clipCookie = -1;
    hr = canvas->BeginClip(c_ClipFlags, &clipCookie);
    if (FAILED(hr))
        return hr;
    FillBracket clip;
    clip.Opened(canvas, clipCookie);
    // The path drawn inside the group gives the clip its shape. The group must be ended by its
    // cookie before FillRect, or the pattern's own drawing would become part of that shape. When
    // the pattern asks for no clip, the rectangle is filled without one.
    if (needClip) {
        LONG groupCookie = -1;
        hr = canvas->BeginGroup(c_GroupFlags, &groupCookie);
        if (FAILED(hr))
            return hr;
        canvas->DrawPath(path, zoltZKRPaintOpFill);
        canvas->RestoreState(groupCookie);
    }
    // The answer is the fill's result; the result of closing the clip is dropped.
    hr = pattern->FillRect(canvas, &bounds, nullptr);
    clip.Close();
    return hr;
}

HRESULT ZKRSimpleFillOp::PaintPattern(IZKRCanvas* canvas, IZKRGeometry* geometry, PaintKind kind,
                                      zoltZKRPatternType type) {
    Trelmar::DRect bounds;
    // The two families start from opposite defaults: a custom pattern is clipped only if it says
    // so, while a rectangle pattern, preset to true below, is clipped unless it says no.
    VARIANT_BOOL needClip = VARIANT_FALSE;
    ComPtr<IZKRRectPattern> rectPattern;
    ComPtr<IZKRCustomPattern> customPattern;
    HRESULT hr = S_OK;
    if (type & zoltZKRPatternFamilyRect) {
        rectPattern = m_ipPattern.As<IZKRRectPattern>();
        if (!rectPattern)
            return E_NOINTERFACE;
        needClip = VARIANT_TRUE;
        rectPattern->HasClipping(&needClip);
        // Text comes with a null geometry, so its rectangle is built from the outlines. Only
        // rectangle patterns need bounds, because custom ones are given the geometry itself.
        hr = kind == PaintKind::Text
                 ? TextOutlineBounds(canvas, &bounds)
                 : canvas->QueryPathBounds(geometry, zoltZKRPaintOpFill, &bounds);
        if (FAILED(hr))
            return hr;
    } else {
        customPattern = m_ipPattern.As<IZKRCustomPattern>();
        if (!customPattern) {
            ZOLT_REPORT("ipCustomPattern");
            return E_NOINTERFACE;
        }
        customPattern->QueryClippingRequired(canvas, zoltZKRPaintingOpFill, &needClip);
    }

    // Declared outside the block below so that the clip is still in force when the pattern fills.
    // The group's bracket lives inside the block and is destroyed before this one on every way
    // out.
    FillBracket clip;
    ComPtr<IZKRGeometry> copy;
    if (needClip) {
        // Export canvases take their own flags for both the clip and the group, so the two must be
        // switched together.
        const bool exporting = IsExportCanvas(canvas, false, false, false);
        LONG clipCookie = -1;
        hr = canvas->BeginClip(exporting ? c_ExportClipFlags : c_ClipFlags, &clipCookie);
        if (FAILED(hr))
            return hr;
        clip.Opened(canvas, clipCookie);
        LONG groupCookie = -1;
        hr = canvas->BeginGroup(exporting ? c_ExportGroupFlags : c_GroupFlags, &groupCookie);
        if (FAILED(hr))
            return hr;
        FillBracket group;
        group.Opened(canvas, groupCookie);
        hr = DrawShape(canvas, geometry, int(kind));
        if (FAILED(hr))
            return hr;
        // Ends the shape; the clip stays in force.
        hr = group.Close();
        if (FAILED(hr))
            return hr;
    } else {
        // Nothing will limit the fill to the shape, so a rectangle pattern is handed the shape
        // itself in device space. A failed copy is reported but does not stop the paint: the
        // pattern then gets a null copy with the same bounds.
        const HRESULT hrDup = DeviceCopy(canvas, geometry, int(kind), &copy);
        if (FAILED(hrDup)) {
            ZOLT_REPORT("(((HRESULT)(hrDup)) >= 0)");
            copy = nullptr;
        }
    }

    if (rectPattern) {
        // The copy is null whenever a clip is in force, so a pattern can tell from it whether it
        // must keep to the shape by itself.
        hr = rectPattern->FillRect(canvas, &bounds, copy.Get());
    } else {
        // A custom pattern takes the geometry in its original coordinates; only text needs a
        // detour, since it has no geometry to pass.
        switch (kind) {
            case PaintKind::Path:
                hr = customPattern->FillPath(canvas, static_cast<IZKRPath*>(geometry));
                break;
            case PaintKind::MultiPath:
                hr = customPattern->FillMultiPath(canvas, static_cast<IZKRMultiPath*>(geometry));
                break;
            case PaintKind::Text:
                hr = FillCustomText(canvas, customPattern.Get());
                break;
            default:
                ZOLT_REPORT("Unrecognized paint operand");
                hr = E_FAIL;
                break;
        }
    }
    // Closed only after the fill, which depends on the clip. The fill's result is the one
    // returned.
    clip.Close();
    return hr;
}

// A custom pattern fills the text's outline paths in device space.
HRESULT ZKRSimpleFillOp::FillCustomText(IZKRCanvas* canvas, IZKRCustomPattern* pattern) {
    Trelmar::Transformation2D textTransformation;
    // A text transformation that cannot be read is no failure: the pattern keeps the one it has.
    if (SUCCEEDED(canvas->get_TextTransformation(&textTransformation)))
        pattern->SetTransformation(&textTransformation);
    ComPtr<IZKRPathEnum> paths;
    HRESULT hr = canvas->GetTextOutlinePaths(paths.Put());
    // Text without outlines ends here, before the canvas transformation is touched.
    if (FAILED(hr) || !paths)
        return hr;
    Trelmar::Transformation2D saved;
    // Must be read before the reset, which overwrites it; the last lines put it back.
    hr = canvas->get_Transformation(&saved);
    if (FAILED(hr))
        return hr;
    hr = canvas->ResetTransformation();
    if (FAILED(hr))
        return hr;
    // A count that cannot be read becomes 0, which sends the outlines down the one-by-one branch.
    LONG count = 0;
    if (FAILED(paths->Query5(&count)))
        count = 0;
    // Three outlines are gathered and filled in one call, so the pattern sees them as one shape. A
    // single outline needs no multipath.
    if (count > 1) {
        ComPtr<IZKRMultiPath> gathered;
        // A failure is kept in hr and not returned at once, so that the transformation is still
        // restored.
        hr = GatherPaths(canvas, paths.Get(), &gathered);
        if (SUCCEEDED(hr))
            hr = pattern->FillMultiPath(canvas, gathered.Get());
    } else {
        for (;;) {
            ComPtr<IZKRPath> path;
            VARIANT_BOOL fetched = VARIANT_FALSE;
            hr = paths->Next(path.Put(), &fetched);
            if (FAILED(hr) || !fetched || !path) {
                // Next may end the walk with a success code other than S_OK, which would otherwise
                // leak out as the result.
                if (SUCCEEDED(hr))
                    hr = S_OK;
                break;
            }
            hr = pattern->FillPath(canvas, path.Get());
            if (FAILED(hr))
                break;
        }
    }
    // Runs after a failed fill too, and the fill's error wins. If the fill gives E_FAIL and the
    // restore succeeds, the result is E_FAIL; if only the restore fails, its error is returned.
    const HRESULT restored = canvas->put_Transformation(&saved);
    return FAILED(hr) ? hr : restored;
}

// --- the entry points ---

HRESULT ZKRSimpleFillOp::PaintPath(IZKRCanvas* piCanvas, IZKRPath* piPath, Trelmar::DRect*,
                                   double HatchPatternOffset) {
    ZOLT_CHECK(piCanvas && piPath, E_POINTER);
    // A wire canvas gets the outline with its current pen, whatever the op holds.
    if (ModesOf(piCanvas) & zoltZKRBracketWire)
        return piCanvas->DrawPath(piPath, zoltZKRPaintOpStroke);
    if (!m_ipPattern)
        return S_OK;
    // Without an effect the offset is not used. With one, it becomes the position handed to the
    // effect's Apply.
    if (!m_ipEffect)
        return PaintInt(piCanvas, piPath, PaintKind::Path);
    return PaintThroughEffect(piCanvas, piPath, HatchPatternOffset);
}

HRESULT ZKRSimpleFillOp::PaintMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) {
    ZOLT_CHECK(piCanvas && piMultiPath, E_POINTER);
    if (ModesOf(piCanvas) & zoltZKRBracketWire)
        return piCanvas->DrawMultiPath(piMultiPath, zoltZKRPaintOpStroke);
    if (!m_ipPattern)
        return S_OK;
    if (!m_ipEffect)
        return PaintInt(piCanvas, piMultiPath, PaintKind::MultiPath);
    // A multipath has no offset parameter, so the effect starts at position 0.
    return PaintThroughEffect(piCanvas, piMultiPath, 0.0);
}

// Paints one geometry an effect made: paths and multipaths; other kinds
// are left out.
HRESULT ZKRSimpleFillOp::PaintPiece(IZKRCanvas* canvas, IZKRGeometry* piece) {
    // Pieces go to PaintInt and not back to PaintPath, which would apply the geometric effect a
    // second time. A piece whose interface does not match its reported type is skipped with S_OK,
    // like the other kinds.
    LONG kind = 0;
    piece->get_GeometryType(&kind);
    if (kind == zoltZKRGeometryTypePath) {
        if (const ComPtr<IZKRPath> path = QueryAs<IZKRPath>(piece))
            return PaintInt(canvas, path.Get(), PaintKind::Path);
    } else if (kind == zoltZKRGeometryTypeMultiPath) {
        if (const ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(piece))
            return PaintInt(canvas, multiPath.Get(), PaintKind::MultiPath);
    }
    return S_OK;
}

HRESULT ZKRSimpleFillOp::PaintThroughEffect(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                            double position) {
    const ComPtr<ICancelTracker> tracker = CanvasCancelTracker(canvas);
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    // Taken while the canvas still has the caller's transformation, before the reset further down.
    // The one clip serves the whole call.
    const Trelmar::DRect clip = EffectClip(canvas, 0.0);

    // The effect works in device space.
    ComPtr<IZKRGeometry> device = geometry;
    Trelmar::Transformation2D transformation;
    HRESULT hr = canvas->get_Transformation(&transformation);
    if (FAILED(hr))
        return hr;
    // With an identity transformation the caller's geometry is already in device space and goes to
    // the effect directly. Otherwise a clone is moved, because transforming the original would
    // change the caller's object.
    if (!transformation.IsIdentity()) {
        device = nullptr;
        hr = geometry->Clone(device.Put());
        if (SUCCEEDED(hr) && !device)
            hr = E_FAIL;
        if (SUCCEEDED(hr))
            hr = device->Transform(&transformation);
        if (FAILED(hr))
            return hr;
    }

    ComPtr<IZKRGeometryEnumerator> results;
    hr = m_ipEffect->Apply(device.Get(), &clip, tracker.Get(), position, tolerance, results.Put());
    if (FAILED(hr))
        return hr;
    // An effect that makes nothing leaves nothing to paint, so no state is pushed.
    if (!results)
        return S_OK;

    // The guard takes the result of the push and lives until the return, so it covers every way
    // out of the loop. A failed push must end the call before the reset, which would otherwise
    // change the caller's canvas state.
    GraphicStateGuard pushed(canvas, canvas->PushGraphicState(zoltZKRGraphicStateLocal));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    // The pieces are in device space already. At a scale of 2, a point at 10 became 20 in the
    // clone; without this reset the canvas would draw it at 40.
    canvas->ResetTransformation();
    for (;;) {
        ComPtr<IZKRGeometry> piece;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        // A failure to read on ends the call with its error; pieces painted before it stay on the
        // canvas.
        hr = results->Next(piece.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (!fetched || !piece)
            return S_OK;
        // One piece that fails to paint does not stop the others.
        PaintPiece(canvas, piece.Get());
    }
}

HRESULT ZKRSimpleFillOp::PaintText(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    if (!m_ipPattern)
        return S_OK;
    // Text is filled, not outlined, on a wire canvas too.
    if (!m_ipEffect)
        return PaintInt(piCanvas, nullptr, PaintKind::Text);

    ComPtr<IZKRPathEnum> outlines;
    HRESULT hr = piCanvas->GetTextOutlinePaths(outlines.Put());
    if (FAILED(hr))
        return hr;
    // Text without outlines is a success with nothing painted.
    if (!outlines)
        return S_OK;
    const ComPtr<ICancelTracker> tracker = CanvasCancelTracker(piCanvas);
    double tolerance = 0.0;
    piCanvas->get_Tolerance(&tolerance);
    // Computed once, before the reset, and used for every outline.
    const Trelmar::DRect clip = EffectClip(piCanvas, 0.0);

    GraphicStateGuard pushed(piCanvas, piCanvas->PushGraphicState(zoltZKRGraphicStateLocal));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    // The outlines go to the effect as they were read, and the pieces made from them are painted
    // under the identity transformation.
    piCanvas->ResetTransformation();
    for (;;) {
        ComPtr<IZKRPath> outline;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        // The end of the outlines, or a failure to read them, ends the paint.
        if (FAILED(outlines->Next(outline.Put(), &fetched)) || !fetched || !outline)
            return S_OK;
        ComPtr<IZKRGeometryEnumerator> results;
        // Each outline passes through the effect on its own, starting at position 0. From here on
        // the text is painted as paths and multipaths, so the canvas's DrawText is not used.
        hr = m_ipEffect->Apply(outline.Get(), &clip, tracker.Get(), 0.0, tolerance, results.Put());
        if (FAILED(hr))
            return hr;
        // An outline that yields nothing is skipped, and the ones after it are still painted.
        if (!results)
            continue;
        for (;;) {
            ComPtr<IZKRGeometry> piece;
            VARIANT_BOOL pieceFetched = VARIANT_FALSE;
            // Unlike the outer loop, where a failed read ends the paint with S_OK, a failure here
            // is returned to the caller.
            hr = results->Next(piece.Put(), &pieceFetched);
            if (FAILED(hr))
                return hr;
            if (!pieceFetched || !piece)
                break;
            // The result is dropped, so a piece that fails does not hold back the rest of the
            // text.
            PaintPiece(piCanvas, piece.Get());
        }
    }
}

}  // namespace ZKR
