// The engine's text objects as the class factory makes them: each new, as
// its class describes (ReferenceFont.h, ReferenceParagraphFormat.h,
// ReferenceTextFormatting.h, ReferenceFormattedText.h). A null out pointer
// gives E_POINTER.
#pragma once

#include "com/Unknown.h"

struct IZKRFont;
struct IZKRParagraphFormat;
struct IZKRTextFormatting;
struct IZKRFormattedText;

namespace ZKR {

HRESULT CreateFont(IZKRFont** font);
HRESULT CreateParagraphFormat(IZKRParagraphFormat** format);
HRESULT CreateTextFormatting(IZKRTextFormatting** formatting);
HRESULT CreateFormattedText(IZKRFormattedText** text);

}  // namespace ZKR
