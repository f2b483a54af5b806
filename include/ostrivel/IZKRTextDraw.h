// The text-draw object of formatted text: the engine's formatted text paints
// its glyph runs through it, as the canvas's current text. Paint symbols are
// text-draw objects.
#pragma once

#include "com/Unknown.h"

struct IZKRCanvas;
struct IZKRColor;

struct IZKRTextDraw : IUnknown {
    // Prepares the canvas for a run of text draws.
    virtual HRESULT SetupCanvas(IZKRCanvas* canvas) = 0;  // 3
    // Paints the canvas's current text.
    virtual HRESULT DrawText(IZKRCanvas* canvas) = 0;  // 4
    // The graphic-state flags a draw changes (zoltZKRGraphicStateFlags).
    virtual HRESULT QueryModifiedGSFlags(LONG* flags) = 0;  // 5
    // How far the painting reaches beyond the glyphs: a rectangle grows on
    // each side by (factor - 1) / 2 of its extent plus value.
    virtual HRESULT QueryInflateCoefs(double* factor, double* value) = 0;  // 6
    // An independent deep copy.
    virtual HRESULT DuplicateTextDraw(IZKRTextDraw** ppCopy) = 0;  // 7
    virtual HRESULT Scale(double factor) = 0;                      // 8
    virtual HRESULT HasClipping(SHORT* clipping) = 0;              // 9
    virtual HRESULT ApplyColor(IZKRColor* color) = 0;              // 10
    virtual HRESULT QueryColor(IZKRColor** color) = 0;             // 11
};
ZOLT_DECLARE_IID(IZKRTextDraw, "4BDDCD4C-86B1-4F6C-83FD-6E90B14A27E9");
