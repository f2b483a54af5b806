// The text painter's tag conversion front: whether the text is tagged, its
// conversion into formatted text and the effective paragraph alignment.
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "ostrivel/IZKRTextDraw.h"
#include "text/TagConverterSeam.h"
#include "text/TextSettings.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

// Texts this short are never read as markup.
constexpr size_t c_MaxUntaggedLength = 6;

}  // namespace

// Decides which way ConvertTags and GetParagraphAlignment go, so it must run before them once the
// text has changed. A closing tag is what marks markup: "<b>x</b>" is tagged, "<br> line" is
// plain, and so is "x</b>", being just 5 units long.
void ZKRTextPainter::DetectParserKind(bool plain) {
    if (plain || TextLength() <= c_MaxUntaggedLength) {
        m_parserKind = c_PlainText;
        return;
    }
    m_parserKind = TextContains(u"</") ? c_TaggedText : c_PlainText;
}

// Returns null for plain text, a missing converter, a failed conversion or an exception, and
// RealizeText then formats the text as it stands.
ComPtr<IZKRFormattedText> ZKRTextPainter::ConvertTags() {
    if (m_parserKind != c_TaggedText)
        return nullptr;
    const TagParserGeneration generation = CurrentTextSettings().enableNewTagParser
                                               ? TagParserGeneration::Second
                                               : TagParserGeneration::First;
    const ComPtr<IZKRTagTextConverter> converter = MakeTagConverter(generation);
    if (!converter)
        return nullptr;
    try {
        zolt::Bstr text(std::u16string_view(m_text.Data(), TextLength()));
        // These defaults go to the converter where a getter writes nothing, since the getters'
        // results aren't checked.
        ComPtr<IZKRFont> font;
        ComPtr<IZKRParagraphFormat> format;
        ComPtr<IZKRTextDraw> draw;
        LONG vertical = 0;
        LONG option = 0;
        m_ipTextFormatting->get_Font(font.Put());
        m_ipTextFormatting->get_ParagraphFormat(format.Put());
        m_ipTextFormatting->get_TextDraw(draw.Put());
        m_ipTextFormatting->get_Vertical(&vertical);
        m_ipTextFormatting->Query6(&option);
        ComPtr<IZKRFormattedText> result;
        const HRESULT hr = converter->Convert(text.Get(), font.Get(), format.Get(), draw.Get(),
                                              static_cast<zoltZKRBlockProgression>(vertical),
                                              option, m_enableTextLinks, result.Put());
        return SUCCEEDED(hr) ? result : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// Answers for the first paragraph, from the realised text if there is one, else from a trial
// conversion, else from the text formatting; 0 when none of them has a format.
LONG ZKRTextPainter::GetParagraphAlignment() {
    ComPtr<IZKRFormattedText> text = m_ipFormattedText;
    // Only for this answer: the converted text is not kept.
    if (!text && m_parserKind == c_TaggedText &&
        (TextContains(u"<ALIGN") || TextContains(u"<align")))
        text = ConvertTags();
    ComPtr<IZKRParagraphFormat> format;
    if (text) {
        LONG start = 0;
        text->QueryRun14(0, &start, format.Put());
    }
    if (!format && m_ipTextFormatting)
        m_ipTextFormatting->get_ParagraphFormat(format.Put());
    LONG alignment = 0;
    if (format)
        format->get_Alignment(&alignment);
    return alignment;
}

}  // namespace ZKR
