// Opens the canvas's text scope, when the canvas uses one, before text is
// set up on it, and ends it when the routine ends.
#pragma once

#include "com/Types.h"

struct IZKRCanvas;

namespace ZKR {

class TextScopeGuard {
public:
    // `result` (optional) receives S_OK, or the failure of BeginTextScope,
    // after which nothing is ended. A null canvas gives E_POINTER.
    TextScopeGuard(IZKRCanvas* canvas, HRESULT* result) noexcept;
    ~TextScopeGuard();
    TextScopeGuard(const TextScopeGuard&) = delete;
    TextScopeGuard& operator=(const TextScopeGuard&) = delete;

    bool IsBegun() const { return m_begun; }

private:
    bool m_begun = false;
    IZKRCanvas* m_canvas = nullptr;  // not counted
};

}  // namespace ZKR
