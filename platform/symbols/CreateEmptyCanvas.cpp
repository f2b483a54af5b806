/*
 * Turns a reference canvas into a measuring one by switching off recording and the export offer
 * and giving it the caller's engine, all before the out pointer is set.
 */
#include "symbols/CreateEmptyCanvas.h"

#include "engine/canvas/ReferenceCanvas.h"

namespace ZKR {

HRESULT CreateEmptyCanvas(IZKREngine* engine, IZKRCanvas** canvas) {
    if (!canvas)
        return E_POINTER;
    *canvas = nullptr;
    if (!engine)
        return E_POINTER;
    ComPtr<ReferenceCanvas> made = ReferenceCanvas::Create();
    if (!made)
        return E_OUTOFMEMORY;
    made->Record().SetRecording(false);
    made->SetEngine(engine);
    made->OfferExport(false);
    *canvas = static_cast<IZKRCanvas*>(made.Detach());
    return S_OK;
}

}  // namespace ZKR
