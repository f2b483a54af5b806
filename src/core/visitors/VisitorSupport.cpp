/*
 * Answers the questions the visitors share: whether an object's colour may be changed, what a
 * marker placement paints, which markers it holds, and how widths and sizes found along a walk
 * combine into one result. The functions keep no state; the two Take rules accumulate in the
 * caller's result, which is meant to start at 0.
 */
#include "core/visitors/VisitorSupport.h"

#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "ostrivel/IZKRColorLock.h"

namespace ZKR::Visitors {

bool IsColorUnlocked(IUnknown* object) {
    const ComPtr<IZKRColorLock> lock = QueryAs<IZKRColorLock>(object);
    if (!lock)
        return false;
    VARIANT_BOOL locked = VARIANT_FALSE;
    // If this call fails without writing, the initial value stands and the object counts as
    // unlocked.
    lock->get_ColorLock(&locked);
    return locked == VARIANT_FALSE;
}

LONG PlacementPaintOp(IZKRMarkerPlacementOp* op) {
    if (op == nullptr)
        return 0;
    ComPtr<IZKRMarkerPlacement> placement;
    op->get_MarkerPlacement(placement.Put());
    if (!placement)
        return 0;
    zoltZKRPaintOp paintOp = zoltZKRPaintOp(0);
    // Callers test the result with a bit mask, so 0 passes neither the fill nor the stroke test.
    if (FAILED(placement->get_PaintOp(&paintOp)))
        return 0;
    return paintOp;
}

void ForEachPlacementMarker(IZKRMarkerPlacementOp* op,
                            const std::function<void(IZKRMarkerTransformation*)>& each) {
    if (op == nullptr)
        return;
    ComPtr<IZKRMarkerSymbolCollection> markers;
    op->get_MarkerCollection(markers.Put());
    if (!markers)
        return;
    LONG count = 0;
    if (FAILED(markers->get_Count(&count)))
        return;
    for (LONG i = 0; i < count; ++i) {
        // Released at the end of each round; a callback that keeps the pointer needs a reference
        // of its own.
        ComPtr<IZKRBasicMarkerSymbol> marker;
        markers->get_MarkerSymbol(i, marker.Put());
        const ComPtr<IZKRMarkerTransformation> transformation =
            QueryAs<IZKRMarkerTransformation>(marker.Get());
        if (transformation)
            each(transformation.Get());
    }
}

// The order of calls matters. From 0, widths -2 then 5 leave -2, because a negative result is
// final; widths 5 then -2 leave 5, because the result is no longer 0.
void TakeWidth(double width, double* result) {
    if (width < 0 && *result == 0)
        *result = width;
    if (*result >= 0 && width > *result)
        *result = width;
}

void TakeSize(double size, double* result) {
    if (size > 0 && size > *result)
        *result = size;
}

}  // namespace ZKR::Visitors
