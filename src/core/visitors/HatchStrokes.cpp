/*
 * Walks a hatch pattern's stroke collection by index and hands each op it finds to a callback. A
 * missing collection or a failed count ends the walk before the first call.
 */
#include "core/visitors/HatchStrokes.h"

#include "ostrivel/Collections.h"

namespace ZKR::Visitors {

void ForEachHatchStroke(IZKRHatchPattern* hatch,
                        const std::function<void(IZKRSimplePaintingOp*)>& each) {
    ComPtr<IZKRSimplePaintingOpCollection> strokes;
    hatch->get_StrokeCollection(strokes.Put());
    if (!strokes)
        return;
    LONG count = 0;
    if (FAILED(strokes->get_Count(&count)))
        return;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRSimplePaintingOp> op;
        strokes->get_SimplePaintingOp(i, op.Put());
        if (op)
            each(op.Get());
    }
}

}  // namespace ZKR::Visitors
