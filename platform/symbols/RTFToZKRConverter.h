// The RTF reader bound to an engine formatted text: the text read is set
// with the three base formats, and each change of style becomes a font run,
// a clone of the base font with its bold, italic and underline set.
#pragma once

#include "com/ComPtr.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRFormattedText.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "ostrivel/IZKRTextDraw.h"
#include "symbols/RTFConverterBase.h"

namespace ZKR {

class RTFToZKRConverter : public RTFConverterBase {
public:
    RTFToZKRConverter(IZKRFont* font, IZKRParagraphFormat* paragraphFormat, IZKRTextDraw* textDraw,
                      IZKRFormattedText* formattedText);

protected:
    bool Deliver(const std::u16string& text, const std::vector<StyleChange>& changes) override;

private:
    ComPtr<IZKRFont> FontFor(const Style& style);

    ComPtr<IZKRFont> m_font;
    ComPtr<IZKRParagraphFormat> m_paragraphFormat;
    ComPtr<IZKRTextDraw> m_textDraw;
    ComPtr<IZKRFormattedText> m_formattedText;
};

}  // namespace ZKR
