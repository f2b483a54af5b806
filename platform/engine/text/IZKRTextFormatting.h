// The engine's text formatting: the font, paragraph format and text draw a
// text painter realises its text with, and the text's orientation. Each of
// the three objects may be absent (null).
//
// Slot numbers are given in the comments; an operation whose name ends in a
// number sits in that slot.
#pragma once

#include "com/Unknown.h"

struct IZKRFont;
struct IZKRParagraphFormat;
struct IZKRTextDraw;

struct IZKRTextFormatting : IUnknown {
    // The held objects themselves (a reference added), null when absent.
    virtual HRESULT get_Font(IZKRFont** font) = 0;                          // 3
    virtual HRESULT putref_Font(IZKRFont* font) = 0;                        // 4
    virtual HRESULT get_ParagraphFormat(IZKRParagraphFormat** format) = 0;  // 5
    // The option word handed to tag conversion with the text.
    virtual HRESULT Query6(LONG* option) = 0;                                 // 6
    virtual HRESULT putref_ParagraphFormat(IZKRParagraphFormat* format) = 0;  // 7
    virtual HRESULT get_TextDraw(IZKRTextDraw** draw) = 0;                    // 8
    virtual HRESULT putref_TextDraw(IZKRTextDraw* draw) = 0;                  // 9
    // The orientation: 1 vertical text (a quarter turn), else horizontal.
    virtual HRESULT get_Vertical(LONG* vertical) = 0;  // 10
    virtual HRESULT put_Vertical(LONG vertical) = 0;   // 11
    // Sets the word Query6 answers.
    virtual HRESULT put_Option(LONG option) = 0;  // 12
    // A new, independent text formatting: the font and the paragraph format
    // cloned, the text draw duplicated (IZKRTextDraw::DuplicateTextDraw).
    virtual HRESULT CopyTo(IZKRTextFormatting** copy) = 0;  // 13
};
ZOLT_DECLARE_IID(IZKRTextFormatting, "D8139DBC-F2F9-4664-B169-CBB701AF1A2F");
