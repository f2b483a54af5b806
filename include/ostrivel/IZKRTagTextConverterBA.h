// Writes the engine's formatted text back as tagged text markup.
#pragma once

#include "com/OleAuto.h"
#include "com/Unknown.h"

struct IHostPropertySet;
struct IZKRFormattedText;
struct IZKRTextFormatting;

struct IZKRTagTextConverterBA : IUnknown {
    // The markup of `text`: every stretch whose format differs from the base
    // format (that of `textFormatting`, or of the first character without
    // one) inside the tags that say how. `baseProperties` (optional)
    // receives the base format as named properties. E_INVALIDARG for a null
    // text or result; E_OUTOFMEMORY, with *taggedText null, when the result
    // cannot be made.
    virtual HRESULT Convert(IZKRFormattedText* text, IZKRTextFormatting* textFormatting,
                            BSTR* taggedText, IHostPropertySet* baseProperties) = 0;  // 3
};
ZOLT_DECLARE_IID(IZKRTagTextConverterBA, "1D66B9B6-F9CC-44FB-87C7-8FEBA5FC7F9B");
