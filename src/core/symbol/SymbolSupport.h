// Small steps the symbol base's roads share.
#pragma once

#include <optional>

#include "com/ComPtr.h"
#include "core/canvas/GraphicStateGuard.h"
#include "host/CancelTracker.h"
#include "host/HostGeometry.h"
#include "ostrivel/IZKRSymbol.h"

namespace ZKR::SymbolSupport {

// The canvas's local transformation (geometry to device).
HRESULT CanvasTransformation(IZKRCanvas* canvas, Trelmar::Transformation2D* transformation);

// The canvas's cancel tracker when it offers one, else null.
ComPtr<ICancelTracker> CanvasCancelTracker(IZKRCanvas* canvas);

// An independent copy of the geometry mapped by the transformation.
HRESULT TransformedCopy(IZKRGeometry* geometry, const Trelmar::Transformation2D& transformation,
                        ComPtr<IZKRGeometry>* copy);

// Pushes the local graphic state (flag 32) when `needed`, into `guard`,
// which pops it; the push's result, S_OK when none was needed.
HRESULT PushLocalState(IZKRCanvas* canvas, bool needed, std::optional<GraphicStateGuard>* guard);

// The canvas's visible device rectangle (empty when it reports none).
Trelmar::DRect VisibleBounds(IZKRCanvas* canvas);

// A device rectangle brought back to geometry units through the inverse of
// the transformation (an empty one stays empty).
Trelmar::DRect MapBack(const Trelmar::DRect& rect, const Trelmar::Transformation2D& transformation);

// A host geometry's envelope, normalised; left as the caller preset it
// (empty) when the geometry reports an empty one.
void GetEnvelope(IGeometry* geometry, Trelmar::DRect& envelope);

// Intersection tests: the test is decided once the result word's truth
// differs from the option's; the answer is S_OK while the word is non-zero.
inline bool IsDecided(SHORT option, SHORT result) {
    return (option != 0) != (result != 0);
}
inline HRESULT AnswerFrom(SHORT result) {
    return result != 0 ? S_OK : S_FALSE;
}

}  // namespace ZKR::SymbolSupport
