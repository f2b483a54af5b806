// The steps of Convert that both forward converter generations share; the
// generation supplies its front end, tag stack, preparation and walk:
//
//   HRESULT ParseMarkup(BSTR text);   // S_OK parsed, S_FALSE plain text,
//                                     // a failure code returned as it is
//   bool Prepare();                   // false: plain text
//   bool RootText(zolt::Bstr* text);  // false: no root element
//   bool Walk();                      // false: plain text
//   void ClearTagStack();
//   void EndParse();                  // drops what the parse left
//   void ResetTagStack();             // at the markup test
#pragma once

#include <new>
#include <string_view>

#include "com/ComPtr.h"
#include "engine/ClassFactory.h"
#include "engine/text/IZKRFormattedText.h"
#include "ostrivel/IZKRTagTextConverter.h"
#include "ostrivel/IZKRTextDraw.h"

namespace ZKR::tagtext {

// True when the text holds "</" within its length prefix.
bool IsMarkup(BSTR text) noexcept;

// "<ZKR>" + text up to its first NUL + "</ZKR>".
inline constexpr std::u16string_view kRootOpen = u"<ZKR>";
inline constexpr std::u16string_view kRootClose = u"</ZKR>";
// The root element's name; an element of this exact name ends the walk.
inline constexpr std::u16string_view kRootName = u"ZKR";
std::u16string_view UpToFirstNul(BSTR text) noexcept;

// A disabled solid paint symbol filling and stroking in transparent black,
// as a text draw; null when any step fails.
ComPtr<IZKRTextDraw> MakeDefaultTextDraw();

template <class Converter>
HRESULT RunConvert(Converter& c, BSTR pText, IZKRFont* piFont,
                   IZKRParagraphFormat* piParagraphFormat, IZKRTextDraw* piTextDraw,
                   zoltZKRBlockProgression progression, LONG option, SHORT textLinks,
                   IZKRFormattedText** ppiFT) {
    if (pText == nullptr || piFont == nullptr || piParagraphFormat == nullptr ||
        piTextDraw == nullptr || ppiFT == nullptr)
        return E_POINTER;

    // What an exception must undo before it is turned into a code.
    bool fallbackRead = false;
    SHORT fallback = 0;
    auto cleanUp = [&] {
        if (fallbackRead) {
            c.m_ipFormattedText->put_Option63(fallback);
            if (fallback != 0)
                c.m_ipFormattedText->Finish53();
            fallbackRead = false;
        }
        c.ClearTagStack();
        c.EndParse();
        c.m_pFont = nullptr;
        c.m_pParagraphFormat = nullptr;
        c.m_pTextDraw = nullptr;
    };

    try {
        ComPtr<IZKRClassFactory> factory;
        HRESULT hr = ZKR::GetZKRClassFactory(factory.Put());
        if (FAILED(hr))
            return hr;
        c.m_ipFormattedText.Reset();
        hr = factory->CreateFormattedText(c.m_ipFormattedText.Put());
        if (FAILED(hr))
            return hr;
        IZKRFormattedText* text = c.m_ipFormattedText.Get();

        text->put_BlockProgression(progression);
        text->put_Option10(option);
        if (ComPtr<IZKRFormattedTextEx> ex = QueryAs<IZKRFormattedTextEx>(text))
            ex->put_EnableTextLinks(textLinks);
        c.m_bTextLinks = textLinks != 0 ? 1 : 0;

        c.m_bAtParagraphStart = 1;
        c.ResetTagStack();
        bool plain = !IsMarkup(pText);
        if (!plain) {
            hr = c.ParseMarkup(pText);
            if (FAILED(hr)) {
                c.EndParse();
                return hr;
            }
            plain = hr != S_OK;
        }
        if (!plain) {
            c.m_pFont = piFont;
            c.m_pParagraphFormat = piParagraphFormat;
            c.m_pTextDraw = piTextDraw;
            c.m_nTextPosition = 0;
            c.m_ipDefaultTextDraw = MakeDefaultTextDraw();

            c.ClearTagStack();
            zolt::Bstr rootText;
            if (!c.Prepare() || !c.RootText(&rootText)) {
                cleanUp();
                plain = true;
            } else {
                c.m_bParagraphFormatChanged = 0;
                c.m_nListCount = 0;
                c.m_nListDepth = 0;
                c.m_nInsertedChars = 0;
                text->SetText(rootText.Get(), piFont, piParagraphFormat, piTextDraw);
                text->Query64(&fallback);
                fallbackRead = true;
                text->put_Option63(0);
                c.m_nTextLength = rootText.Length();
                const bool walked = c.Walk();
                cleanUp();
                plain = !walked;
            }
        }
        if (plain)
            text->SetPlainText(pText, piFont, piParagraphFormat, piTextDraw);
        return c.m_ipFormattedText.CopyTo(ppiFT);
    } catch (const std::bad_alloc&) {
        cleanUp();
        return E_OUTOFMEMORY;
    } catch (...) {
        cleanUp();
        return E_FAIL;
    }
}

}  // namespace ZKR::tagtext
