// The paint symbol's drawing road: the wire road, one layer, the cached
// combined pair, and the walk over every op that pairs fills with the
// strokes that follow them.
#include "engine/Results.h"
#include "painting/ops/ZKRPaintSymbol.h"
#include "painting/ops/ZKRPaintSymbolOps.h"
#include "qoncore/Assert.h"

namespace ZKR {

using namespace PaintSymbolOps;

namespace {

// The geometry of a kind as the op interfaces take it.
struct Shape {
    IZKRPath* path = nullptr;
    IZKRMultiPath* multiPath = nullptr;
};

Shape ShapeOf(IZKRGeometry* geometry, ZKRPaintSymbol::PaintType kind) {
    Shape shape;
    // The hooks hand the geometry in through its own interface, so the
    // downcast is exact.
    if (kind == ZKRPaintSymbol::paintTypePath)
        shape.path = static_cast<IZKRPath*>(geometry);
    else if (kind == ZKRPaintSymbol::paintTypeMultiPath)
        shape.multiPath = static_cast<IZKRMultiPath*>(geometry);
    return shape;
}

HRESULT Paint(IZKRPaintingOp* op, IZKRCanvas* canvas, const Shape& shape,
              ZKRPaintSymbol::PaintType kind) {
    switch (kind) {
        case ZKRPaintSymbol::paintTypePath:
            return op->PaintPath(canvas, shape.path, nullptr, 0.0);
        case ZKRPaintSymbol::paintTypeMultiPath:
            return op->PaintMultiPath(canvas, shape.multiPath);
        case ZKRPaintSymbol::paintTypeText:
            return op->PaintText(canvas);
    }
    ZOLT_REPORT("0");
    return E_FAIL;
}

HRESULT FillAndStroke(IZKRDrawOptimizer* optimizer, IZKRCanvas* canvas, const Shape& shape,
                      ZKRPaintSymbol::PaintType kind) {
    switch (kind) {
        case ZKRPaintSymbol::paintTypePath:
            return optimizer->FillAndStrokePath(canvas, shape.path);
        case ZKRPaintSymbol::paintTypeMultiPath:
            return optimizer->FillAndStrokeMultiPath(canvas, shape.multiPath);
        case ZKRPaintSymbol::paintTypeText:
            return optimizer->FillAndStrokeText(canvas);
    }
    ZOLT_REPORT("0");
    return E_FAIL;
}

}  // namespace

HRESULT ZKRPaintSymbol::DrawZKRPathImpl(IZKRCanvas* canvas, IZKRPath* path, LONG flags) {
    return DrawZKRGeomImpl(canvas, path, flags, paintTypePath);
}

HRESULT ZKRPaintSymbol::DrawZKRMultiPathImpl(IZKRCanvas* canvas, IZKRMultiPath* multiPath,
                                             LONG flags) {
    return DrawZKRGeomImpl(canvas, multiPath, flags, paintTypeMultiPath);
}

HRESULT ZKRPaintSymbol::DrawZKRMultiPointImpl(IZKRCanvas*, IZKRMultiPoint*, LONG) {
    return ZKR_E_UNSUPPORTEDGEOMETRY;
}

HRESULT ZKRPaintSymbol::DrawZKRGeomImpl(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG layer,
                                        PaintType kind) {
    IZKRCanvas* piCanvas = canvas;
    ZOLT_CHECK_POINTER(piCanvas);
    LONG modes = 0;
    HRESULT hr = canvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    if (modes & zoltZKRBracketWire)
        return DrawZKRGeomWireImpl(canvas, geometry, kind);

    if (!IsEnabled())
        return S_OK;
    if (IsOutOfRange(layer))
        return ZKR_E_OUTOFRANGE;
    // The draw goes on: the ops refuse the missing geometry themselves.
    if (geometry == nullptr && kind != paintTypeText)
        ZOLT_REPORT("piGeom || What == paintTypeText");

    // SetupCanvas set the ops up when it could: a single op always, a
    // combined pair when it cached the pair's optimizer.
    const bool setUp = m_ops.Count() == 1 || m_ipDrawOptimizer;
    const Shape shape = ShapeOf(geometry, kind);
    if (layer >= 0) {
        IZKRPaintingOp* op = m_ops.At(layer);
        if (op == nullptr || !IsOpEnabled(op))
            return S_OK;
        if (!setUp) {
            hr = op->SetupCanvas(canvas);
            if (FAILED(hr))
                return hr;
        }
        return Paint(op, canvas, shape, kind);
    }
    if (m_ops.Count() == 2 && m_ipDrawOptimizer)
        return FillAndStroke(m_ipDrawOptimizer.Get(), canvas, shape, kind);
    return DrawAllLayers(canvas, geometry, kind, setUp);
}

HRESULT ZKRPaintSymbol::DrawAllLayers(IZKRCanvas* canvas, IZKRGeometry* geometry, PaintType kind,
                                      bool setUp) {
    const Shape shape = ShapeOf(geometry, kind);
    const LONG count = m_ops.Count();
    for (LONG i = 0; i < count; ++i) {
        IZKRPaintingOp* op = m_ops.At(i);
        if (op == nullptr || !IsOpEnabled(op))
            continue;
        const LONG remaining = count - i;
        IZKRPaintingOp* next = remaining >= 2 ? m_ops.At(i + 1) : nullptr;
        if (remaining >= 2) {
            if (const ComPtr<IZKRDrawOptimizer> stroke = PairForDraw(op, next, canvas)) {
                // A pair always sets both up: SetupCanvas prepared at most
                // a pair of a two-op symbol, which never walks.
                HRESULT hr = op->SetupCanvas(canvas);
                if (SUCCEEDED(hr))
                    hr = next->SetupCanvas(canvas);
                if (SUCCEEDED(hr))
                    hr = FillAndStroke(stroke.Get(), canvas, shape, kind);
                if (FAILED(hr))
                    return hr;
                ++i;  // the stroke is painted
                continue;
            }
        }
        if (!setUp) {
            const HRESULT hr = op->SetupCanvas(canvas);
            if (FAILED(hr))
                return hr;
        }
        const HRESULT hr = Paint(op, canvas, shape, kind);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT ZKRPaintSymbol::DrawZKRGeomWireImpl(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                            PaintType kind) {
    const Shape shape = ShapeOf(geometry, kind);
    HRESULT hr = S_OK;
    switch (kind) {
        case paintTypePath:
        case paintTypeMultiPath:
            // The canvas is handed no geometry it would have to refuse.
            if (geometry == nullptr) {
                ZOLT_REPORT("piGeom || What == paintTypeText");
                return E_POINTER;
            }
            hr = shape.path ? canvas->DrawPath(shape.path, zoltZKRPaintOpStroke)
                            : canvas->DrawMultiPath(shape.multiPath, zoltZKRPaintOpStroke);
            break;
        default:
            ZOLT_REPORT("0");
            return E_FAIL;
    }
    if (FAILED(hr))
        return hr;
    // Only text shows on a wire canvas besides the outline; what the text
    // ops answer does not decide.
    for (LONG i = 0; i < m_ops.Count(); ++i) {
        IZKRPaintingOp* op = m_ops.At(i);
        if (!IsTextCapable(op) || FAILED(op->SetupCanvas(canvas)))
            continue;
        if (shape.path)
            op->PaintPath(canvas, shape.path, nullptr, 0.0);
        else
            op->PaintMultiPath(canvas, shape.multiPath);
    }
    return S_OK;
}

}  // namespace ZKR
