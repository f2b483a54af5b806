/*
 * Makes an empty formatted text through the class factory, sets its options and has an RTF reader
 * fill it, using the given font, paragraph format and text drawing. The text is handed over only
 * at the end, so a failure to create it leaves the caller with null.
 */
#include "tagtext/ZKRTagTextConverterRB.h"

#include "com/ComPtr.h"
#include "engine/ClassFactory.h"
#include "engine/text/IZKRFormattedText.h"
#include "qoncore/Assert.h"
#include "symbols/RTFToZKRConverter.h"

namespace ZKR {

HRESULT ZKRTagTextConverterRB::Convert(BSTR pText, IZKRFont* piFont,
                                       IZKRParagraphFormat* piParagraphFormat,
                                       IZKRTextDraw* piTextDraw,
                                       zoltZKRBlockProgression progression, LONG option,
                                       SHORT textLinks, IZKRFormattedText** ppiFT) {
    ZOLT_CHECK_POINTER(ppiFT);
    *ppiFT = nullptr;
    ZOLT_CHECK(pText && piFont && piParagraphFormat && piTextDraw, E_POINTER);

    ComPtr<IZKRClassFactory> factory;
    HRESULT hr = GetZKRClassFactory(factory.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRFormattedText> text;
    hr = factory->CreateFormattedText(text.Put());
    if (FAILED(hr))
        return hr;
    if (!text)
        return E_FAIL;

    // The link setting lives on a second interface; a text that lacks it is converted without the
    // setting.
    if (ComPtr<IZKRFormattedTextEx> ex = QueryAs<IZKRFormattedTextEx>(text.Get()))
        ex->put_EnableTextLinks(textLinks);
    text->put_BlockProgression(progression);
    text->put_Option10(option);

    bool read = false;
    {
        // The block ends the reader's life while this method still holds its reference to the
        // text.
        RTFToZKRConverter reader(piFont, piParagraphFormat, piTextDraw, text.Get());
        read = reader.Convert(pText, nullptr);
    }
    *ppiFT = text.Detach();
    return read ? S_OK : E_FAIL;
}

}  // namespace ZKR
