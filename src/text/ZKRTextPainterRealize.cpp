// Realising the painter's text into the engine's formatted text, and
// measuring it into the extent cache.
#include <string>

#include "engine/ClassFactory.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

// The formatted text's length in UTF-16 units.
HRESULT CharacterCount(IZKRFormattedText* text, LONG* count) {
    *count = 0;
    if (const ComPtr<IZKRFormattedTextEx> ex = QueryAs<IZKRFormattedTextEx>(text))
        return ex->Query67(count);
    zolt::Bstr characters;
    const HRESULT hr = text->get_Text(characters.Put());
    if (SUCCEEDED(hr))
        *count = static_cast<LONG>(characters.Length());
    return hr;
}

// Replaces the formatted text's characters by as many others.
HRESULT ReplaceCharacters(IZKRFormattedText* text, const OLECHAR* characters, size_t count) {
    if (const ComPtr<IZKRFormattedTextEx> ex = QueryAs<IZKRFormattedTextEx>(text))
        return ex->ReplaceCharacters(static_cast<LONG>(count), characters);
    zolt::Bstr value(std::u16string_view(characters, count));
    return text->put_Text(value.Get());
}

void PutOption74(IZKRFormattedText* text, SHORT option) {
    if (const ComPtr<IZKRFormattedTextEx> ex = QueryAs<IZKRFormattedTextEx>(text))
        ex->put_Option74(option);
}

// Gives the paragraph run `index` a format of its own before it is changed,
// so that the text formatting the run came from stays as the user set it.
HRESULT OwnParagraphFormat(IZKRFormattedText* text, LONG index,
                           ComPtr<IZKRParagraphFormat>* format) {
    LONG start = 0;
    ComPtr<IZKRParagraphFormat> shared;
    HRESULT hr = text->QueryRun14(index, &start, shared.Put());
    // Without a format the result is S_FALSE, which passes a SUCCEEDED test, so callers must also
    // check that `*format` was set.
    if (FAILED(hr) || !shared)
        return FAILED(hr) ? hr : S_FALSE;
    ComPtr<IZKRParagraphFormat> own;
    hr = shared->Clone(own.Put());
    if (FAILED(hr))
        return hr;
    // The clone goes into the text at the run's start before the caller changes it, so the later
    // setters rely on the text holding this very object.
    hr = text->SetParagraphFormat12(start, own.Get());
    if (SUCCEEDED(hr))
        *format = own;
    return hr;
}

}  // namespace

// Refreshes m_SimplifiedTextString, the plain characters that RealizeText later writes back into a
// reused object. The copy goes through a local buffer, so a failed read leaves the old string in
// place.
HRESULT ZKRTextPainter::CopySimplifiedTextFrom(IZKRFormattedText* text) {
    LONG n = 0;
    HRESULT hr = CharacterCount(text, &n);
    if (FAILED(hr))
        return hr;
    // A count of -1 cast to size_t and raised by 1 would wrap to a buffer of 0 elements.
    if (n < 0)
        return E_FAIL;
    TextBuffer characters;
    // One element more than the text, for the terminator: "abc" has n = 3, takes 4 elements and
    // ends at index 3.
    if (!characters.Resize(static_cast<size_t>(n) + 1))
        return E_OUTOFMEMORY;
    if (const ComPtr<IZKRFormattedTextEx> ex = QueryAs<IZKRFormattedTextEx>(text)) {
        hr = ex->CopyCharacters(n + 1, characters.Data());
    } else {
        zolt::Bstr value;
        hr = text->get_Text(value.Put());
        if (SUCCEEDED(hr))
            std::char_traits<char16_t>::copy(characters.Data(), value.View().data(),
                                             std::min<size_t>(value.Length(), size_t(n)));
        characters[size_t(n)] = u'\0';
    }
    if (FAILED(hr))
        return hr;
    if (characters[size_t(n)] != 0) {
        ZOLT_REPORT("m_SimplifiedTextString[length] == 0");
        characters[size_t(n)] = 0;
    }
    return AssignText(&m_SimplifiedTextString, characters.Data(), size_t(n)) ? S_OK : E_OUTOFMEMORY;
}

// Fills the cached extent and metrics, marks them current and hands out copies; null output
// pointers are skipped. A null or empty text, or `measure` being false, gives zeros instead of a
// measurement.
HRESULT ZKRTextPainter::UpdateExtent(IZKRFormattedText* text, Trelmar::DRect* extent, double* m1,
                                     double* m2, bool measure) {
    if (!m_bExtentModified)
        ZOLT_REPORT("m_bExtentModified");
    LONG n = 0;
    if (text) {
        const HRESULT hr = CharacterCount(text, &n);
        if (FAILED(hr))
            return hr;
    }
    if (n != 0 && measure) {
        // Measured into locals first, so a failing UpdateMetrics leaves the cached values and the
        // flag as they were.
        Trelmar::DRect measured;
        double a = 0.0;
        double b = 0.0;
        const HRESULT hr = text->UpdateMetrics(&measured, &a, &b);
        if (FAILED(hr))
            return hr;
        m_extent = measured;
        m_metric1 = a;
        m_metric2 = b;
    } else {
        m_extent = Trelmar::DRect(0.0, 0.0, 0.0, 0.0);
        m_metric1 = 0.0;
        m_metric2 = 0.0;
        m_bFirstLineShift = 0;
    }
    m_bExtentModified = 0;
    if (extent)
        *extent = m_extent;
    if (m1)
        *m1 = m_metric1;
    if (m2)
        *m2 = m_metric2;
    return S_OK;
}

// Turns a negative line advance of the first paragraph positive. Texts it doesn't apply to, and
// those whose format or font can't be read, return S_OK unchanged; errors are passed on once the
// format is being changed.
HRESULT ZKRTextPainter::CorrectFirstLine(IZKRFormattedText* text) {
    LONG kind = -1;
    if (FAILED(text->Query9(&kind)) || kind != 0)
        return S_OK;
    LONG start = 0;
    ComPtr<IZKRParagraphFormat> format;
    if (FAILED(text->QueryRun14(0, &start, format.Put())) || !format)
        return S_OK;
    LONG spacingKind = -1;
    double v = 0.0;
    if (FAILED(format->get_LeadingType(&spacingKind)) || spacingKind != 0 ||
        FAILED(format->get_Leading(&v)) || !(v < 0.0))
        return S_OK;
    ComPtr<IZKRFont> font;
    if (FAILED(text->QueryRun17(0, &start, font.Put())) || !font)
        return S_OK;
    ZKRFontMetrics metrics;
    double size = 0.0;
    if (FAILED(font->QueryMetrics(&metrics)) || FAILED(font->get_Size(&size)) ||
        metrics.unitsPerEm == 0)
        return S_OK;
    // The natural line height in the unit of the font size: ascent 1500, descent -500, no gap,
    // size 10 and 2000 units per em give 10.
    const double d =
        ((metrics.ascent - metrics.descent) + metrics.lineGap) * size / metrics.unitsPerEm;
    if (!(d + v < 0.0))
        return S_OK;
    ComPtr<IZKRParagraphFormat> own;
    HRESULT hr = OwnParagraphFormat(text, 0, &own);
    if (FAILED(hr))
        return hr;
    hr = text->put_BlockProgression(static_cast<zoltZKRBlockProgression>(2));
    // With d = 10 and v = -12 the advance d + v is -2; the new leading is 2 - 10 = -8, which makes
    // the advance +2.
    if (SUCCEEDED(hr) && own)
        hr = own->SetLeading(-(d + v) - d, 0);
    if (FAILED(hr))
        return hr;
    m_bFirstLineShift = 1;
    return S_OK;
}

// Rewrites the paragraph alignments for the flags: with 0x1 set, 3 and 4 become 5; without it, 4
// and 5 become 3. The change stays in the text, so a later call starts from it: a 4 turned into 5
// comes back as 3.
HRESULT ZKRTextPainter::RewriteAlignments(IZKRFormattedText* text, LONG layoutFlags) {
    LONG count = 0;
    HRESULT hr = text->Query13(&count);
    if (FAILED(hr))
        return hr;
    for (LONG i = 0; i < count; ++i) {
        LONG start = 0;
        ComPtr<IZKRParagraphFormat> format;
        if (FAILED(text->QueryRun14(i, &start, format.Put())) || !format)
            continue;
        LONG alignment = 0;
        format->get_Alignment(&alignment);
        LONG rewritten = alignment;
        if (layoutFlags & 0x1) {
            if (alignment == 3 || alignment == 4)
                rewritten = 5;
        } else if (alignment == 4 || alignment == 5) {
            rewritten = 3;
        }
        if (rewritten == alignment)
            continue;
        ComPtr<IZKRParagraphFormat> own;
        hr = OwnParagraphFormat(text, i, &own);
        if (FAILED(hr))
            return hr;
        if (own)
            own->put_Alignment(rewritten);
    }
    return text->put_Option10((layoutFlags & 0x4) ? 0x5001 : 0x4001);
}

// Returns the cached object when it still fits, refills it when the flags changed or the call is
// multipart, and builds a new one when there is none. Output pointers may be null. The parts are
// left to PrepareTextObject.
HRESULT ZKRTextPainter::RealizeText(IZKRFormattedText** formattedText, Trelmar::DRect* extent,
                                    double* m1, double* m2, bool* firstLineShift, LONG layoutFlags,
                                    const LabelTextMapper::TextParts* parts, SHORT option,
                                    bool measure) {
    (void)parts;
    if (formattedText)
        *formattedText = nullptr;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        HRESULT hr = S_OK;
        const bool multipart = (layoutFlags & 0x10) != 0;
        // External text is reused whatever the flags say. For the painter's own text a multipart
        // call goes past the cache even with equal flags, so that its characters are put back
        // first.
        if (m_ipFormattedText &&
            (m_bExternalText || (m_realizedLayoutFlags == layoutFlags && !multipart))) {
            if (m_bExternalText) {
                hr = CopySimplifiedTextFrom(m_ipFormattedText.Get());
                if (FAILED(hr))
                    return hr;
            }
            if (firstLineShift)
                *firstLineShift = m_bFirstLineShift != 0;
            PutOption74(m_ipFormattedText.Get(), option);
            if (m_bExtentModified) {
                hr = UpdateExtent(m_ipFormattedText.Get(), nullptr, nullptr, nullptr, measure);
                if (FAILED(hr))
                    return hr;
            }
            if (extent)
                *extent = m_extent;
            if (m1)
                *m1 = m_metric1;
            if (m2)
                *m2 = m_metric2;
            return formattedText ? m_ipFormattedText.CopyTo(formattedText) : S_OK;
        }

        // Set before the text is touched: UpdateExtent expects it, and a failure on the way leaves
        // the old extent marked as stale.
        m_bExtentModified = 1;
        ComPtr<IZKRFormattedText> text = m_ipFormattedText;
        // Needed because the last step of an earlier call may have left spaces in the object where
        // the simplified text has tabs and line breaks. Count() - 1 leaves out the terminator.
        if (text) {
            // The same object again: its characters as they were realised.
            hr = ReplaceCharacters(text.Get(), m_SimplifiedTextString.Data(),
                                   m_SimplifiedTextString.Count() - 1);
            if (FAILED(hr))
                return hr;
        } else {
            m_bFirstLineShift = 0;
            // Null for untagged text and for a conversion that failed; both then go the plain way
            // below, where markup is passed on as ordinary characters.
            text = ConvertTags();
            if (text) {
                if (m_fontFallback != 0) {
                    text->put_Option63(m_fontFallback);
                    text->Finish53();
                }
                PutOption74(text.Get(), option);
            } else {
                ComPtr<IZKRClassFactory> factory;
                hr = GetZKRClassFactory(factory.Put());
                if (SUCCEEDED(hr))
                    hr = factory->CreateFormattedText(text.Put());
                if (FAILED(hr))
                    return hr;
                if (!text)
                    return E_FAIL;
                text->put_Option63(m_fontFallback);
                PutOption74(text.Get(), option);
                if (const ComPtr<IZKRFormattedTextEx> ex = QueryAs<IZKRFormattedTextEx>(text.Get()))
                    ex->put_EnableTextLinks(m_enableTextLinks);
                zolt::Bstr characters(std::u16string_view(m_text.Data(), TextLength()));
                hr = text->ApplyTextFormatting(characters.Get(), m_ipTextFormatting.Get());
                if (FAILED(hr))
                    return hr;
                if (m_bLegacyLayout) {
                    hr = CorrectFirstLine(text.Get());
                    if (FAILED(hr))
                        return hr;
                }
            }
            // Taken while the object still holds the realised characters, before the substitution
            // of spaces below.
            hr = CopySimplifiedTextFrom(text.Get());
            if (FAILED(hr))
                return hr;
        }

        if (m_bLegacyLayout) {
            hr = RewriteAlignments(text.Get(), layoutFlags);
            if (FAILED(hr))
                return hr;
        }
        if (firstLineShift)
            *firstLineShift = m_bFirstLineShift != 0;
        if (option == 0)
            PutOption74(text.Get(), 0);
        hr = UpdateExtent(text.Get(), extent, m1, m2, measure);
        if (FAILED(hr))
            return hr;
        // Comes after UpdateExtent, so the cached extent is that of the text with its tabs and
        // breaks. One character is replaced by one space, "a\tb" by "a b", so the length stays the
        // same.
        if ((layoutFlags & 0x1) && m_bLegacyLayout) {
            // Drawn as spaces; the simplified text keeps them.
            std::u16string spaced(m_SimplifiedTextString.Data(),
                                  m_SimplifiedTextString.Count() - 1);
            for (char16_t& c : spaced) {
                if (c == u'\t' || c == u'\n' || c == u'\r')
                    c = u' ';
            }
            hr = ReplaceCharacters(text.Get(), spaced.data(), spaced.size());
            if (FAILED(hr))
                return hr;
        }
        // Stored last: when a step fails for a newly built text, the painter keeps no half-made
        // object and the next call builds it afresh.
        m_ipFormattedText = text;
        m_realizedLayoutFlags = layoutFlags;
        return formattedText ? text.CopyTo(formattedText) : S_OK;
    });
}

HRESULT ZKRTextPainter::RealizeText(LONG layoutFlags, const LabelTextMapper::TextParts* parts) {
    return RealizeText(nullptr, nullptr, nullptr, nullptr, nullptr, layoutFlags, parts, 0, true);
}

}  // namespace ZKR
