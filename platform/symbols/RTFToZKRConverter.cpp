/*
 * Puts the text and style changes from the RTF reader into a formatted text object. The
 * constructor takes the base style from the base font, so the reader reports only departures from
 * that font. Deliver then sets the whole text first and applies one font per change, in text
 * order.
 */
#include "symbols/RTFToZKRConverter.h"

#include "com/OleAuto.h"

namespace ZKR {

RTFToZKRConverter::RTFToZKRConverter(IZKRFont* font, IZKRParagraphFormat* paragraphFormat,
                                     IZKRTextDraw* textDraw, IZKRFormattedText* formattedText)
    : m_font(font),
      m_paragraphFormat(paragraphFormat),
      m_textDraw(textDraw),
      m_formattedText(formattedText) {
    // A missing font or a failed query leaves the flags false; Deliver is what refuses a null
    // font.
    Style base;
    if (m_font) {
        LONG bits = 0;
        if (SUCCEEDED(m_font->Query25(&bits))) {
            base.bold = (bits & ZKRFontStyleBold) != 0;
            base.italic = (bits & ZKRFontStyleItalic) != 0;
        }
        VARIANT_BOOL underline = VARIANT_FALSE;
        if (SUCCEEDED(m_font->get_Underline(&underline)))
            base.underline = underline != VARIANT_FALSE;
    }
    SetBaseStyle(base);
}

ComPtr<IZKRFont> RTFToZKRConverter::FontFor(const Style& style) {
    // A return to the base style reuses the base font itself. Other styles get a clone, because
    // changing the shared font would also restyle the text already set with it.
    if (style == BaseStyle())
        return m_font;
    ComPtr<IZKRFont> font;
    if (FAILED(m_font->Clone(font.Put())) || !font)
        return nullptr;
    if (FAILED(font->SetBoldItalic(style.bold ? ZKRFontFlagOn : ZKRFontFlagOff,
                                   style.italic ? ZKRFontFlagOn : ZKRFontFlagOff)) ||
        FAILED(font->put_Underline(style.underline ? VARIANT_TRUE : VARIANT_FALSE)))
        return nullptr;
    return font;
}

bool RTFToZKRConverter::Deliver(const std::u16string& text,
                                const std::vector<StyleChange>& changes) {
    // The constructor accepts null objects, so all four are checked here before anything is
    // changed.
    if (!m_font || !m_paragraphFormat || !m_textDraw || !m_formattedText)
        return false;
    zolt::Bstr value(std::u16string_view{text});
    if (value.Get() == nullptr)
        return false;
    if (FAILED(m_formattedText->SetText(value.Get(), m_font.Get(), m_paragraphFormat.Get(),
                                        m_textDraw.Get())))
        return false;
    for (const StyleChange& change : changes) {
        ComPtr<IZKRFont> font = FontFor(change.style);
        if (!font ||
            FAILED(m_formattedText->SetRange15(static_cast<LONG>(change.start), font.Get())))
            return false;
    }
    return true;
}

}  // namespace ZKR
