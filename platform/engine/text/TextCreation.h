// The engine's text objects as the class factory makes them: each new, as
// its class describes (ReferenceFont.h, ReferenceParagraphFormat.h,
// ReferenceTextFormatting.h). A null out pointer gives E_POINTER.
#pragma once

#include "com/Unknown.h"

struct IZKRFont;
struct IZKRParagraphFormat;
struct IZKRTextFormatting;

namespace ZKR {

HRESULT CreateFont(IZKRFont** font);
HRESULT CreateParagraphFormat(IZKRParagraphFormat** format);
HRESULT CreateTextFormatting(IZKRTextFormatting** formatting);

}  // namespace ZKR
