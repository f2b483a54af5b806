// Turns tagged text markup into the engine's formatted text.
#pragma once

#include "com/OleAuto.h"
#include "com/Unknown.h"
#include "engine/text/IZKRFormattedText.h"

struct IZKRFont;
struct IZKRParagraphFormat;
struct IZKRTextDraw;

struct IZKRTagTextConverter : IUnknown {
    // The formatted text of `text` in the base formats; text that is not
    // markup becomes plain text. S_OK whenever a formatted text is handed
    // out; E_POINTER for a null argument; otherwise the engine's code.
    virtual HRESULT Convert(BSTR text, IZKRFont* font, IZKRParagraphFormat* paragraphFormat,
                            IZKRTextDraw* textDraw, zoltZKRBlockProgression progression,
                            LONG option, SHORT textLinks,
                            IZKRFormattedText** formattedText) = 0;  // 3
};
ZOLT_DECLARE_IID(IZKRTagTextConverter, "81D13896-3421-4CA1-9B95-601011A96BCD");
