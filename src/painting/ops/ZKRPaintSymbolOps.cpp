/*
 * Answers questions about single painting ops and decides when a fill and the stroke behind it can
 * be painted in one go. The pairing functions build on the small queries: each runs its tests in a
 * fixed order, leaves with null at the first one that fails, and otherwise hands back the stroke's
 * optimizer, which stands for both ops. Nothing is kept between calls, so the answer holds for the
 * ops and the canvas as they are at that moment.
 */
#include "painting/ops/ZKRPaintSymbolOps.h"

#include "ostrivel/IZKRSimplePaintingOp.h"
#include "ostrivel/IZKRTextProperties.h"

namespace ZKR::PaintSymbolOps {

LONG TypeOf(IZKRPaintingOp* op) {
    zoltZKRPaintingOp type = zoltZKRPaintingOpStroke;
    // The initial value is the stroke type, so a null op or a failed call has to leave here with
    // -1; going on would report it as a stroke.
    if (op == nullptr || FAILED(op->get_Type(&type)))
        return -1;
    return type;
}

bool IsOpEnabled(IZKRPaintingOp* op) {
    VARIANT_BOOL enabled = VARIANT_FALSE;
    return op != nullptr && SUCCEEDED(op->get_Enabled(&enabled)) && enabled != VARIANT_FALSE;
}

bool SavesCanvasState(IZKRPaintingOp* op) {
    const ComPtr<IZKRSimplePaintingOp> simple = QueryAs<IZKRSimplePaintingOp>(op);
    VARIANT_BOOL save = VARIANT_FALSE;
    // A failed read counts the same as a missing interface, so two such ops compare as equal in
    // the pairing tests.
    if (!simple || FAILED(simple->get_SaveCanvasState(&save)))
        return false;
    return save != VARIANT_FALSE;
}

bool IsTextCapable(IZKRPaintingOp* op) {
    return op != nullptr && QueryAs<IZKRTextProperties>(op) != nullptr;
}

ComPtr<IZKRDrawOptimizer> BundlingOptimizer(IZKRPaintingOp* op, IZKRCanvas* canvas) {
    ComPtr<IZKRDrawOptimizer> optimizer = QueryAs<IZKRDrawOptimizer>(op);
    // S_FALSE is a success code too, so a SUCCEEDED test would let an op through that says no.
    if (!optimizer || optimizer->CanBeBundled(canvas) != S_OK)
        return nullptr;
    return optimizer;
}

ComPtr<IZKRDrawOptimizer> PairForSetup(IZKRPaintingOp* fill, IZKRPaintingOp* stroke,
                                       IZKRCanvas* canvas) {
    if (fill == nullptr || stroke == nullptr)
        return nullptr;
    if (TypeOf(fill) != zoltZKRPaintingOpFill || TypeOf(stroke) != zoltZKRPaintingOpStroke)
        return nullptr;
    if (SavesCanvasState(fill) != SavesCanvasState(stroke))
        return nullptr;
    // Both interfaces are fetched before either op is asked about bundling, so a stroke without an
    // optimizer ends the test before the fill's CanBeBundled is called.
    const ComPtr<IZKRDrawOptimizer> first = QueryAs<IZKRDrawOptimizer>(fill);
    ComPtr<IZKRDrawOptimizer> second = QueryAs<IZKRDrawOptimizer>(stroke);
    if (!first || !second)
        return nullptr;
    if (first->CanBeBundled(canvas) != S_OK || second->CanBeBundled(canvas) != S_OK)
        return nullptr;
    return second;
}

ComPtr<IZKRDrawOptimizer> PairForDraw(IZKRPaintingOp* op, IZKRPaintingOp* next,
                                      IZKRCanvas* canvas) {
    if (TypeOf(op) != zoltZKRPaintingOpFill)
        return nullptr;
    if (next == nullptr || !IsOpEnabled(next) || TypeOf(next) != zoltZKRPaintingOpStroke)
        return nullptr;
    if (SavesCanvasState(op) != SavesCanvasState(next))
        return nullptr;
    // The fill's optimizer only serves as a yes or no and is released at once; the stroke's is the
    // one the caller paints with.
    if (!BundlingOptimizer(op, canvas))
        return nullptr;
    return BundlingOptimizer(next, canvas);
}

ComPtr<IZKRDrawOptimizer> PairIgnoringSaveState(IZKRPaintingOp* op, IZKRPaintingOp* next,
                                                IZKRCanvas* canvas) {
    if (TypeOf(op) != zoltZKRPaintingOpFill)
        return nullptr;
    if (next == nullptr || !IsOpEnabled(next) || TypeOf(next) != zoltZKRPaintingOpStroke)
        return nullptr;
    if (!BundlingOptimizer(op, canvas))
        return nullptr;
    return BundlingOptimizer(next, canvas);
}

bool IsLeftToStroke(IZKRPaintingOp* op, IZKRPaintingOp* next, IZKRCanvas* canvas) {
    return PairIgnoringSaveState(op, next, canvas) != nullptr;
}

}  // namespace ZKR::PaintSymbolOps
