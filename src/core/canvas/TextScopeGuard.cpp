/*
 * Begins a text scope only if the canvas says it uses one, and ends it only if that begin
 * succeeded. A set m_begun therefore implies a non-null m_canvas.
 */
#include "core/canvas/TextScopeGuard.h"

#include "engine/canvas/IZKRCanvas.h"

namespace ZKR {

TextScopeGuard::TextScopeGuard(IZKRCanvas* canvas, HRESULT* result) noexcept : m_canvas(canvas) {
    HRESULT hr = S_OK;
    if (!canvas) {
        hr = E_POINTER;
    } else {
        // An answer that cannot be read counts as 0.
        VARIANT_BOOL use = VARIANT_FALSE;
        canvas->get_UseTextScope(&use);
        if (use) {
            hr = canvas->BeginTextScope();
            m_begun = SUCCEEDED(hr);
        }
    }
    if (result)
        *result = hr;
}

TextScopeGuard::~TextScopeGuard() {
    if (m_begun)
        m_canvas->EndTextScope();
}

}  // namespace ZKR
