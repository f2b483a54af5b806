// The clipped painting-op group's drawing road: the wire shortcut, the clip
// made from the clipping symbol's drawing, and the op walk that pairs a
// fill with the stroke after it.
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "ostrivel/IZKRTextDraw.h"
#include "painting/ops/ZKRClippedPaintingOpGroup.h"
#include "painting/ops/ZKRFillSupport.h"
#include "painting/ops/ZKRPaintSymbolOps.h"
#include "qoncore/Assert.h"

namespace ZKR {

using namespace PaintSymbolOps;

namespace {

// The clip bracket takes the clip group's shape; group flag 3 inverts it,
// so that the ops paint outside the shape.
constexpr LONG c_ClipFlags = 3;
constexpr LONG c_GroupInside = 0;
constexpr LONG c_GroupOutside = 3;

// The hooks hand the geometry in through its own interface, so the
// downcasts are exact.
IZKRPath* AsPath(IZKRGeometry* geometry) {
    return static_cast<IZKRPath*>(geometry);
}
IZKRMultiPath* AsMultiPath(IZKRGeometry* geometry) {
    return static_cast<IZKRMultiPath*>(geometry);
}

}  // namespace

HRESULT ZKRClippedPaintingOpGroup::PaintPath(IZKRCanvas* piCanvas, IZKRPath* piPath,
                                             Trelmar::DRect*, double HatchPatternOffset) {
    // The group always paints its ops from the path's start.
    if (HatchPatternOffset != 0.0)
        ZOLT_REPORT("!HatchPatternOffset");
    ZOLT_CHECK(piCanvas && piPath, E_POINTER);
    LONG modes = 0;
    const HRESULT hr = piCanvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    if (modes & zoltZKRBracketWire)
        return piCanvas->DrawPath(piPath, zoltZKRPaintOpStroke);
    return DrawZKRGeomImpl(piCanvas, piPath, drawPath);
}

HRESULT ZKRClippedPaintingOpGroup::PaintMultiPath(IZKRCanvas* piCanvas,
                                                  IZKRMultiPath* piMultiPath) {
    ZOLT_CHECK(piCanvas && piMultiPath, E_POINTER);
    LONG modes = 0;
    const HRESULT hr = piCanvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    if (modes & zoltZKRBracketWire)
        return piCanvas->DrawMultiPath(piMultiPath, zoltZKRPaintOpStroke);
    return DrawZKRGeomImpl(piCanvas, piMultiPath, drawMultiPath);
}

HRESULT ZKRClippedPaintingOpGroup::PaintText(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    // Text has no outline to draw on a wire canvas: the ops decide.
    return DrawZKRGeomImpl(piCanvas, nullptr, drawText);
}

HRESULT ZKRClippedPaintingOpGroup::DrawZKRGeomImpl(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                                   LONG kind) {
    // The draw goes on: the ops refuse the missing geometry themselves.
    if (geometry == nullptr && kind != drawText)
        ZOLT_REPORT("piGeom || What == 2");
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    const bool visible = Visible();
    if (NestingGuard::Refusals() != refusals)
        return NestingGuard::Failure();
    if (!visible)
        return S_OK;

    LONG modes = 0;
    HRESULT hr = canvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    FillBracket clip;
    if (!(modes & (zoltZKRCanvasModePlain | zoltZKRCanvasModePlainKeepColor))) {
        LONG clipCookie = -1;
        hr = canvas->BeginClip(c_ClipFlags, &clipCookie);
        // Unclipped, the ops would paint where the group must not.
        if (FAILED(hr))
            return hr;
        clip.Opened(canvas, clipCookie);
        LONG groupCookie = -1;
        hr = canvas->BeginGroup(
            m_ClippingType != zoltZKRSymbolClippingInside ? c_GroupOutside : c_GroupInside,
            &groupCookie);
        if (FAILED(hr))
            return hr;
        FillBracket group;
        group.Opened(canvas, groupCookie);
        hr = DrawClippingShape(canvas, geometry, kind);
        // Closing the group leaves its shape as the clip.
        group.Close();
        if (FAILED(hr))
            return hr;
        // The symbol's answer is ignored, but not a draw that led back here
        // beyond the bound: this level's ops would paint an unfinished clip.
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
    }
    return PaintOps(canvas, geometry, kind);
}

HRESULT ZKRClippedPaintingOpGroup::DrawClippingShape(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                                     LONG kind) {
    // What the symbol answers does not decide: whatever it drew is the clip.
    IZKRBasicPaintSymbol* symbol = m_ipClippingSymbol.Get();
    switch (kind) {
        case drawPath:
            symbol->SetupCanvas(canvas);
            symbol->DrawZKRPath(canvas, AsPath(geometry), -1);
            return S_OK;
        case drawMultiPath:
            symbol->SetupCanvas(canvas);
            symbol->DrawZKRMultiPath(canvas, AsMultiPath(geometry), -1);
            return S_OK;
        case drawText:
            if (const ComPtr<IZKRTextDraw> text = QueryAs<IZKRTextDraw>(symbol)) {
                if (SUCCEEDED(text->SetupCanvas(canvas)))
                    text->DrawText(canvas);
            }
            return S_OK;
    }
    ZOLT_REPORT("0");
    return E_FAIL;
}

HRESULT ZKRClippedPaintingOpGroup::PaintOps(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG kind) {
    const LONG count = m_Ops.Count();
    for (LONG i = 0; i < count; ++i) {
        IZKRSimplePaintingOp* op = m_Ops.At(i);
        if (op == nullptr || !IsOpEnabled(op))
            continue;
        IZKRSimplePaintingOp* next = count - i >= 2 ? m_Ops.At(i + 1) : nullptr;
        const ComPtr<IZKRDrawOptimizer> stroke =
            next != nullptr ? PairIgnoringSaveState(op, next, canvas) : nullptr;
        HRESULT hr = op->SetupCanvas(canvas);
        if (SUCCEEDED(hr) && stroke)
            hr = next->SetupCanvas(canvas);
        if (FAILED(hr))
            return hr;
        switch (kind) {
            case drawPath:
                hr = stroke ? stroke->FillAndStrokePath(canvas, AsPath(geometry))
                            : op->PaintPath(canvas, AsPath(geometry), nullptr, 0.0);
                break;
            case drawMultiPath:
                hr = stroke ? stroke->FillAndStrokeMultiPath(canvas, AsMultiPath(geometry))
                            : op->PaintMultiPath(canvas, AsMultiPath(geometry));
                break;
            case drawText:
                hr = stroke ? stroke->FillAndStrokeText(canvas) : op->PaintText(canvas);
                break;
            default:
                ZOLT_REPORT("0");
                return E_FAIL;
        }
        if (FAILED(hr))
            return hr;
        if (stroke)
            ++i;  // the stroke is painted
    }
    return S_OK;
}

}  // namespace ZKR
