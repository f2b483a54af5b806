// What the paint symbol asks of its ops, and the forms of its
// fill-and-stroke pairing rule. Each form tests exactly what its road
// needs, in the order given, so that an op is asked no more than the road
// asks.
#pragma once

#include "com/ComPtr.h"
#include "engine/canvas/IZKRCanvas.h"
#include "ostrivel/IZKRDrawOptimizer.h"
#include "ostrivel/IZKRPaintingOp.h"

namespace ZKR::PaintSymbolOps {

// The op's type; -1 when it cannot tell.
LONG TypeOf(IZKRPaintingOp* op);
// Whether the op says it is enabled.
bool IsOpEnabled(IZKRPaintingOp* op);
// The op's save-canvas-state flag as a truth value; an op without
// IZKRSimplePaintingOp does not save.
bool SavesCanvasState(IZKRPaintingOp* op);
// Whether the op answers IZKRTextProperties.
bool IsTextCapable(IZKRPaintingOp* op);
// The op's optimizer when it answers IZKRDrawOptimizer and its CanBeBundled
// returns exactly S_OK; null otherwise.
ComPtr<IZKRDrawOptimizer> BundlingOptimizer(IZKRPaintingOp* op, IZKRCanvas* canvas);

// The set-up form (a symbol of exactly two ops): op 0 a fill and op 1 a
// stroke, equal save-state flags, both answering IZKRDrawOptimizer, then
// op 0's and op 1's CanBeBundled. The enabled flags take no part. Gives the
// stroke's optimizer, or null when the two do not combine.
ComPtr<IZKRDrawOptimizer> PairForSetup(IZKRPaintingOp* fill, IZKRPaintingOp* stroke,
                                       IZKRCanvas* canvas);

// The draw-walk form: `op` (enabled) a fill; `next` present, enabled and a
// stroke; equal save-state flags; then the fill's and the stroke's
// CanBeBundled. Gives the stroke's optimizer, or null.
ComPtr<IZKRDrawOptimizer> PairForDraw(IZKRPaintingOp* op, IZKRPaintingOp* next, IZKRCanvas* canvas);

// The form without the save-state comparison: `op` a fill; `next`
// present, enabled and a stroke; then the fill's and the stroke's
// CanBeBundled. Gives the stroke's optimizer, or null. The clipped
// painting-op group pairs its ops by it.
ComPtr<IZKRDrawOptimizer> PairIgnoringSaveState(IZKRPaintingOp* op, IZKRPaintingOp* next,
                                                IZKRCanvas* canvas);

// The hit-test and snap form: whether a fill is left to the stroke that
// follows it because the two would be painted together (the save-state
// flags are not compared).
bool IsLeftToStroke(IZKRPaintingOp* op, IZKRPaintingOp* next, IZKRCanvas* canvas);

}  // namespace ZKR::PaintSymbolOps
