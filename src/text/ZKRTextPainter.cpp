// The text painter's construction, text, property accessors, copy,
// predicates and visiting.
#include "text/ZKRTextPainter.h"

#include <cmath>
#include <string>

#include "core/nesting/NestingGuard.h"
#include "engine/ClassFactory.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "symbols/SolidFillSymbols.h"
#include "text/TextSettings.h"

namespace ZKR {

namespace {

// Gives COM's VARIANT_BOOL form, where true is -1 with all bits set. A plain 1 would fail a
// caller's comparison with VARIANT_TRUE.
SHORT AsBool16(bool value) {
    return value ? SHORT(-1) : SHORT(0);
}

// A boolean getter: -1 or 0 when given a pointer, S_OK when set, S_FALSE
// when clear.
HRESULT AnswerFlag(bool value, SHORT* out) {
    // The pointer may be null, since the return value carries the answer too. S_OK and S_FALSE are
    // both success codes, so a caller must compare with S_OK; SUCCEEDED cannot tell a set flag
    // from a clear one.
    if (out)
        *out = AsBool16(value);
    return value ? S_OK : S_FALSE;
}

}  // namespace

// A constructor cannot return an HRESULT, so the outcome of the steps that can fail is kept in
// m_constructionResult, where PostConstructionCheck finds it.
ZKRTextPainter::ZKRTextPainter(IUnknown* outer) : Implements(outer) {
    // Both texts live in their inline buffers here, so the NUL always fits.
    m_text.PushBack(u'\0');
    m_SimplifiedTextString.PushBack(u'\0');
    // The settings are read here and kept as the painter's own values, so a later change of the
    // settings does not reach a painter that already exists.
    const TextSettings& settings = CurrentTextSettings();
    m_fontFallback = AsBool16(settings.fontFallback);
    m_enableTextLinks = AsBool16(settings.enableTextLinks);

    m_constructionResult = Qon::CallAtBoundary([&] {
        ComPtr<IZKRClassFactory> factory;
        HRESULT hr = GetZKRClassFactory(factory.Put());
        if (FAILED(hr))
            return hr;
        // Goes straight into the member: if a later step fails, the painter holds a text
        // formatting but has not been given its text draw.
        hr = factory->CreateTextFormatting(m_ipTextFormatting.Put());
        if (FAILED(hr))
            return hr;
        // A success code without an object counts as a failure too, because the code below and
        // methods such as GetTextFormatting and Duplicate use the pointer without testing it.
        if (!m_ipTextFormatting)
            return E_FAIL;
        ComPtr<IZKRPaintSymbol> fill;
        hr = CreateSolidFillSymbol8(0, 0, 0, 255, fill.Put());
        if (FAILED(hr))
            return hr;
        // The formatting takes a text draw, not a paint symbol, so the fill symbol is asked for
        // that interface first.
        const ComPtr<IZKRTextDraw> draw = QueryAs<IZKRTextDraw>(fill.Get());
        return m_ipTextFormatting->putref_TextDraw(draw.Get());
    });
}

// Members go in reverse order of declaration, which is the order the
// references are given up in.
ZKRTextPainter::~ZKRTextPainter() = default;

// --- the text ---

bool ZKRTextPainter::AssignText(TextBuffer* target, const OLECHAR* units, size_t count) {
    // The new text is built apart from the target, so `units` may even point into the target's own
    // buffer: its characters are copied before the target is cleared.
    TextBuffer fresh;
    // Room for the characters and the NUL is taken at once: "abc" reserves 4 units. A failure here
    // or in the append below returns before the target is touched.
    if (!fresh.Reserve(count + 1))
        return false;
    // With a count of 0 `units` may be null, as when put_Text is given a null BSTR, so nothing is
    // read from it.
    if (count > 0 && !fresh.Append(units, count))
        return false;
    fresh.PushBack(u'\0');
    target->Clear();
    // The count includes the NUL: "abc" is stored as 4 units, from which TextLength gives 3.
    return target->Append(fresh.Data(), fresh.Count());
}

bool ZKRTextPainter::TextContains(const char16_t* what) const {
    // The view leaves out the closing NUL and copies nothing. The search compares exact UTF-16
    // units, so it is case-sensitive.
    const std::u16string_view text(m_text.Data(), TextLength());
    return text.find(what) != std::u16string_view::npos;
}

// Stores the characters, finds the parser kind anew and then either carries the characters over to
// the held formatted text or drops it, leaving RealizeText to build another on demand.
HRESULT ZKRTextPainter::put_Text(BSTR text, SHORT plainText) {
    // A null BSTR is an empty text. The length is counted up to the first NUL, not taken from the
    // BSTR's own length, so "ab", NUL, "cd" is stored as 2 characters.
    const size_t count = text ? std::char_traits<char16_t>::length(text) : 0;
    if (!AssignText(&m_text, text, count))
        return E_OUTOFMEMORY;
    // Read before DetectParserKind overwrites it, because the choice below needs the kind before
    // and after.
    const uint32_t previousKind = m_parserKind;
    DetectParserKind(plainText != 0);
    if (m_ipFormattedText) {
        // Formatting that came from tags must not survive a change of text, so a tagged text on
        // either side rules out reuse. For example "<b>Hi</b>" with plainText 0 has 9 characters
        // and contains "</", so it is tagged and the formatted text goes.
        if (m_parserKind != c_PlainText || previousKind != c_PlainText) {
            DropFormattedText();
        } else {
            // Plain text before and after: the formatted text keeps its
            // formatting and takes the new characters.
            zolt::Bstr characters(std::u16string_view(m_text.Data(), TextLength()));
            // A null string is accepted for the empty text; with characters to carry it means the
            // allocation failed. The simplified text follows only after the formatted text has
            // taken the characters, which keeps the two equal.
            const bool updated = (count == 0 || characters.Get() != nullptr) &&
                                 SUCCEEDED(m_ipFormattedText->put_Text(characters.Get())) &&
                                 AssignText(&m_SimplifiedTextString, m_text.Data(), TextLength());
            // A formatted text that did not take the text is not this text's.
            if (!updated)
                DropFormattedText();
            // Back to the value of a painter that has realised nothing, so that flags recorded for
            // the old characters are not taken as valid for the new ones.
            m_realizedLayoutFlags = -1;
        }
    }
    // Keeps what the caller asked for, not what was detected: "abc" with plainText 0 stores 0 here
    // although its parser kind is plain.
    m_bPlainText = plainText != 0 ? 1 : 0;
    MarkStale();
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::get_Text(BSTR* text) {
    if (!text)
        return E_POINTER;
    *text = SysAllocStringLen(m_text.Data(), static_cast<uint32_t>(TextLength()));
    // SysAllocStringLen adds a NUL of its own, so the stored one is left out of the length. An
    // empty text gives a BSTR of length 0, not null; null here means out of memory. The caller
    // frees the string.
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT ZKRTextPainter::get_SimplifiedText(BSTR* text) {
    if (!text)
        return E_POINTER;
    *text = nullptr;
    // The simplified text is kept in step with the formatted text, so the text is realised first
    // with the painter's current layout flags.
    const HRESULT hr = RealizeText(static_cast<LONG>(m_layoutFlags), &m_textParts);
    if (FAILED(hr))
        return hr;
    // Success with a null BSTR, which by COM convention reads as an empty string; callers must be
    // ready for it.
    if (!m_ipFormattedText)
        return S_OK;
    // Taking 1 from a count of 0 would wrap round to a huge unsigned length, hence the test.
    const size_t length =
        m_SimplifiedTextString.Count() > 0 ? m_SimplifiedTextString.Count() - 1 : 0;
    *text = SysAllocStringLen(m_SimplifiedTextString.Data(), static_cast<uint32_t>(length));
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT ZKRTextPainter::get_IsEmpty(SHORT* pbEmpty) {
    // Looks at the stored text with its tags, so "<b></b>" is not empty although it shows no
    // characters.
    return AnswerFlag(TextLength() == 0, pbEmpty);
}

// --- text formatting and formatted text ---

HRESULT ZKRTextPainter::SetTextFormatting(IZKRTextFormatting* formatting) {
    // The held formatting is replaced only by a copy that was made, so the
    // painter always holds one.
    if (!formatting)
        return E_POINTER;
    // The painter keeps a copy, so later changes to the caller's object do not affect it;
    // putref_TextFormatting shares the object instead.
    ComPtr<IZKRTextFormatting> copy;
    const HRESULT hr = formatting->CopyTo(copy.Put());
    if (FAILED(hr))
        return hr;
    if (!copy)
        return E_FAIL;
    m_ipTextFormatting = copy;
    // The formatted text was built with the old formatting, so a new measurement alone would not
    // be enough. It is dropped once the replacement has succeeded; after a failed copy the old
    // pair stays together.
    DropFormattedText();
    MarkStale();
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::GetTextFormatting(IZKRTextFormatting** copy) {
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    // This CopyTo belongs to the text formatting and makes a new object; changes to it reach the
    // painter when it is handed back through SetTextFormatting.
    return m_ipTextFormatting->CopyTo(copy);
}

HRESULT ZKRTextPainter::putref_TextFormatting(IZKRTextFormatting* pTextFormatting) {
    ZOLT_CHECK_POINTER(pTextFormatting);
    if (m_ipTextFormatting.Get() != pTextFormatting)
        m_ipTextFormatting = pTextFormatting;
    // Done for the same object as well: its properties may have changed since it was set, and
    // setting it again is a way to have the text built anew.
    DropFormattedText();
    MarkStale();
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::get_TextFormatting(IZKRTextFormatting** formatting) {
    if (!formatting)
        return E_POINTER;
    // This CopyTo is the smart pointer's, so the caller gets the painter's own object. The painter
    // is not told of changes made through it; ResetFormattedText drops the outdated formatted text
    // afterwards.
    return m_ipTextFormatting.CopyTo(formatting);
}

HRESULT ZKRTextPainter::ResetFormattedText() {
    // The dirty flag stays as it is, because the formatted text is derived and not part of the
    // stream block.
    DropFormattedText();
    MarkStale();
    return S_OK;
}

HRESULT ZKRTextPainter::putref_FormattedText(IZKRFormattedText* pFormattedText) {
    ZOLT_CHECK_POINTER(pFormattedText);
    // Marks the text as supplied from outside: RealizeText then reuses it whatever the layout
    // flags are. The painter's own characters are not changed, so get_Text still answers the text
    // set through put_Text.
    m_bExternalText = 1;
    MarkStale();
    if (m_ipFormattedText.Get() != pFormattedText)
        m_ipFormattedText = pFormattedText;
    return S_OK;
}

HRESULT ZKRTextPainter::get_FormattedText(IZKRFormattedText** formattedText) {
    if (!formattedText)
        return E_POINTER;
    *formattedText = nullptr;
    // A held formatted text is handed out as it stands, even while the extent is marked stale; the
    // text is realised only when there is none.
    if (!m_ipFormattedText) {
        const HRESULT hr = RealizeText(static_cast<LONG>(m_layoutFlags), &m_textParts);
        if (FAILED(hr))
            return hr;
    }
    return m_ipFormattedText.CopyTo(formattedText);
}

// --- switches, shadow, halo, background ---

HRESULT ZKRTextPainter::put_Wrap(SHORT wrap) {
    // Any value but 0 is true, so 1 and -1 both store 1. Wrapping alters the measured size, which
    // is why the extent is marked stale as well.
    m_bWrap = wrap != 0 ? 1 : 0;
    MarkStale();
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::get_Wrap(SHORT* wrap) {
    return AnswerFlag(m_bWrap != 0, wrap);
}

HRESULT ZKRTextPainter::put_DrawGlyphsAsGeometry(SHORT value) {
    m_bDrawGlyphsAsGeometry = value != 0 ? 1 : 0;
    // The extent cache stays valid here, as in the setters for baselines, shadow, halo and flip
    // angle below; they mark the painter as changed without asking for a new measurement.
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::get_DrawGlyphsAsGeometry(SHORT* value) {
    return AnswerFlag(m_bDrawGlyphsAsGeometry != 0, value);
}

HRESULT ZKRTextPainter::put_ExtrapolateCurveBaselines(SHORT value) {
    m_bExtrapolateCurveBaselines = value != 0 ? 1 : 0;
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::get_ExtrapolateCurveBaselines(SHORT* value) {
    return AnswerFlag(m_bExtrapolateCurveBaselines != 0, value);
}

HRESULT ZKRTextPainter::putref_GlyphShadowColor(IZKRColor* color) {
    // Null is allowed and switches the shadow off, since HasGlyphShadow needs a colour. The object
    // is shared with the caller, whereas Duplicate clones it.
    m_ipGlyphShadowColor = color;
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::get_GlyphShadowColor(IZKRColor** ppColor) {
    ZOLT_CHECK_POINTER(ppColor);
    return m_ipGlyphShadowColor.CopyTo(ppColor);
}

HRESULT ZKRTextPainter::put_GlyphShadowOffsetX(double offset) {
    m_glyphShadowOffsetX = offset;
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::get_GlyphShadowOffsetX(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_glyphShadowOffsetX;
    return S_OK;
}

HRESULT ZKRTextPainter::put_GlyphShadowOffsetY(double offset) {
    m_glyphShadowOffsetY = offset;
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::get_GlyphShadowOffsetY(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_glyphShadowOffsetY;
    return S_OK;
}

HRESULT ZKRTextPainter::put_HaloSize(double size) {
    // Refused before anything changes, so the old size stays. A size of 0 is accepted and means no
    // halo, as HasHalo asks for more than 0.
    if (size < 0.0)
        return E_INVALIDARG;
    m_haloSize = size;
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::get_HaloSize(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_haloSize;
    return S_OK;
}

HRESULT ZKRTextPainter::putref_HaloSymbol(IZKRPaintSymbol* symbol) {
    m_ipHaloSymbol = symbol;
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::get_HaloSymbol(IZKRPaintSymbol** symbol) {
    if (!symbol)
        return E_POINTER;
    return m_ipHaloSymbol.CopyTo(symbol);
}

HRESULT ZKRTextPainter::put_FlipAngle(double angle) {
    // Stored as given, with no range check and no reduction to one turn.
    m_flipAngle = angle;
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::get_FlipAngle(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_flipAngle;
    return S_OK;
}

HRESULT ZKRTextPainter::get_Background(IZKRBackground** background) {
    if (!background)
        return E_POINTER;
    return m_ipBackground.CopyTo(background);
}

HRESULT ZKRTextPainter::putref_Background(IZKRBackground* background) {
    m_ipBackground = background;
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::put_LayoutOption(SHORT option) {
    // Brought to 0 or 1 before the comparison: -1 becomes 1 and so equals a stored 1.
    const uint8_t value = option != 0 ? 1 : 0;
    // Setting the same value again keeps the formatted text and leaves the dirty flag alone.
    if (value == m_bLegacyLayout)
        return S_OK;
    m_bLegacyLayout = value;
    // The option changes how the formatted text itself is built, such as its alignments and first
    // line, so it must be rebuilt and not just measured again.
    DropFormattedText();
    MarkStale();
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextPainter::get_LayoutOption(SHORT* option) {
    return AnswerFlag(m_bLegacyLayout != 0, option);
}

// --- options of layout and drawing ---

HRESULT ZKRTextPainter::put_ShowLinkIcons(SHORT value) {
    // Despite the property's name the value lands in the overflow marker switch; links have a
    // switch of their own in EnableTextLinks.
    m_bShowOverflowMarker = value != 0 ? 1 : 0;
    return S_OK;
}

HRESULT ZKRTextPainter::get_ShowLinkIcons(SHORT* value) {
    return AnswerFlag(m_bShowOverflowMarker != 0, value);
}

HRESULT ZKRTextPainter::put_FontFallback(SHORT value) {
    // Kept as given and not reduced to 0 or 1, so a value of 5 is read back as 5.
    m_fontFallback = value;
    return S_OK;
}

HRESULT ZKRTextPainter::get_FontFallback(SHORT* value) {
    // A null pointer answers E_INVALIDARG here and in the getters of PainterFlagB and
    // EnableTextLinks, while get_TextDrawn and get_CanvasTextOption answer E_POINTER.
    if (!value)
        return E_INVALIDARG;
    *value = m_fontFallback;
    return S_OK;
}

HRESULT ZKRTextPainter::put_PainterFlagA(SHORT value) {
    m_bPainterFlagA = value != 0 ? 1 : 0;
    return S_OK;
}

HRESULT ZKRTextPainter::get_PainterFlagA(SHORT* value) {
    return AnswerFlag(m_bPainterFlagA != 0, value);
}

HRESULT ZKRTextPainter::get_TextDrawn(SHORT* value) {
    // The interface has no setter for this value; callers can only read it.
    if (!value)
        return E_POINTER;
    *value = m_textDrawn;
    return S_OK;
}

HRESULT ZKRTextPainter::put_PainterFlagB(SHORT value) {
    m_painterFlagB = value;
    return S_OK;
}

HRESULT ZKRTextPainter::get_PainterFlagB(SHORT* value) {
    if (!value)
        return E_INVALIDARG;
    *value = m_painterFlagB;
    return S_OK;
}

HRESULT ZKRTextPainter::put_PainterFlagC(SHORT value) {
    m_bPainterFlagC = value != 0 ? 1 : 0;
    return S_OK;
}

HRESULT ZKRTextPainter::get_PainterFlagC(SHORT* value) {
    return AnswerFlag(m_bPainterFlagC != 0, value);
}

HRESULT ZKRTextPainter::put_EnableTextLinks(SHORT value) {
    m_enableTextLinks = value;
    return S_OK;
}

HRESULT ZKRTextPainter::get_EnableTextLinks(SHORT* value) {
    if (!value)
        return E_INVALIDARG;
    *value = m_enableTextLinks;
    return S_OK;
}

HRESULT ZKRTextPainter::put_CanvasTextOption(SHORT value) {
    m_canvasTextOption = value;
    return S_OK;
}

HRESULT ZKRTextPainter::get_CanvasTextOption(SHORT* value) {
    if (!value)
        return E_POINTER;
    *value = m_canvasTextOption;
    return S_OK;
}

HRESULT ZKRTextPainter::put_PainterMode(LONG mode) {
    // The bits are kept unsigned and cast back by the getter, so a negative mode such as -1 comes
    // back unchanged.
    m_painterMode = static_cast<uint32_t>(mode);
    return S_OK;
}

HRESULT ZKRTextPainter::get_PainterMode(LONG* mode) {
    if (!mode)
        return E_POINTER;
    *mode = static_cast<LONG>(m_painterMode);
    return S_OK;
}

// --- area text ---

HRESULT ZKRTextPainter::put_AreaValue1(double inset) {
    if (inset < 0.0)
        return E_INVALIDARG;
    m_areaValue1 = inset;
    return S_OK;
}

HRESULT ZKRTextPainter::get_AreaValue1(double* inset) {
    if (!inset)
        return E_POINTER;
    *inset = m_areaValue1;
    return S_OK;
}

HRESULT ZKRTextPainter::put_AreaCount(LONG count) {
    // Too small a count is raised, not refused: 0 and -3 both store 1 and answer S_OK, unlike a
    // negative inset or gap. SplitTextArea cuts the area into this many columns and needs at least
    // one.
    m_areaCount = count < 1 ? 1 : count;
    return S_OK;
}

HRESULT ZKRTextPainter::get_AreaCount(LONG* count) {
    if (!count)
        return E_POINTER;
    *count = m_areaCount;
    return S_OK;
}

HRESULT ZKRTextPainter::put_AreaValue2(double gap) {
    // Keeps the column gap from going negative; 0 is allowed and lets the columns touch.
    if (gap < 0.0)
        return E_INVALIDARG;
    m_areaValue2 = gap;
    return S_OK;
}

HRESULT ZKRTextPainter::get_AreaValue2(double* gap) {
    if (!gap)
        return E_POINTER;
    *gap = m_areaValue2;
    return S_OK;
}

HRESULT ZKRTextPainter::put_AreaFlag(VARIANT_BOOL value) {
    m_bAreaFlag = value != 0 ? 1 : 0;
    return S_OK;
}

HRESULT ZKRTextPainter::get_AreaFlag(VARIANT_BOOL* value) {
    return AnswerFlag(m_bAreaFlag != 0, value);
}

// --- copy ---

HRESULT ZKRTextPainter::Duplicate(IZKRTextPainter** copy) {
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        auto* made = new (std::nothrow) ZKRTextPainter();
        if (!made)
            return E_OUTOFMEMORY;
        // Attach takes over the reference the new object starts with, without adding one. Each
        // early return below therefore releases the half-filled copy, and the caller's pointer
        // stays null.
        ComPtr<ZKRTextPainter> target = ComPtr<ZKRTextPainter>::Attach(made);

        // Fields are written directly, because the setters would also drop the formatted text,
        // mark the extent stale and set the dirty flag. The formatted text is not carried over:
        // the copy realises its own on demand.
        target->m_bDrawGlyphsAsGeometry = m_bDrawGlyphsAsGeometry;
        target->m_bWrap = m_bWrap;
        target->m_bExtrapolateCurveBaselines = m_bExtrapolateCurveBaselines;
        target->m_glyphShadowOffsetX = m_glyphShadowOffsetX;
        target->m_glyphShadowOffsetY = m_glyphShadowOffsetY;
        target->m_haloSize = m_haloSize;
        target->m_flipAngle = m_flipAngle;
        target->m_bPlainText = m_bPlainText;
        if (!AssignText(&target->m_text, m_text.Data(), TextLength()))
            return E_OUTOFMEMORY;
        // Rotation and offsets are not fields of this class, so they go through their accessors.
        target->SetTextRotation(TextRotation());
        target->m_parserKind = m_parserKind;
        target->m_bLegacyLayout = m_bLegacyLayout;

        ComPtr<IZKRTextFormatting> formatting;
        // The formatting, shadow colour, halo symbol and background are copied as objects, not
        // shared, so that changing one painter's look leaves the other's alone. A failure in any
        // of these calls gives up the whole copy.
        HRESULT hr = m_ipTextFormatting->CopyTo(formatting.Put());
        if (FAILED(hr))
            return hr;
        if (!formatting)
            return E_FAIL;
        target->m_ipTextFormatting = formatting;
        target->m_ipGlyphShadowColor = nullptr;
        if (m_ipGlyphShadowColor) {
            hr = m_ipGlyphShadowColor->Clone(target->m_ipGlyphShadowColor.Put());
            if (FAILED(hr))
                return hr;
        }
        target->m_ipHaloSymbol = nullptr;
        if (m_ipHaloSymbol) {
            // Duplicate hands back the general symbol interface, so the paint symbol interface has
            // to be asked for again below.
            ComPtr<IZKRSymbol> halo;
            hr = m_ipHaloSymbol->Duplicate(halo.Put());
            if (FAILED(hr))
                return hr;
            // A copy that is not a paint symbol leaves the copy without a halo symbol.
            target->m_ipHaloSymbol = QueryAs<IZKRPaintSymbol>(halo.Get());
        }
        target->m_ipBackground = nullptr;
        if (m_ipBackground) {
            hr = m_ipBackground->Clone(target->m_ipBackground.Put());
            if (FAILED(hr))
                return hr;
        }

        target->SetTextOffsets(TextOffsetX(), TextOffsetY());
        target->m_areaCount = m_areaCount;
        target->m_areaValue2 = m_areaValue2;
        target->m_areaValue1 = m_areaValue1;
        target->m_bAreaFlag = m_bAreaFlag;
        target->m_extent = m_extent;
        target->m_metric1 = m_metric1;
        target->m_bExtentModified = m_bExtentModified;
        target->m_geometryRotation = m_geometryRotation;
        target->m_bOwnRotation = m_bOwnRotation;
        target->m_textParts.Clear();
        if (!target->m_textParts.Append(m_textParts.Data(), m_textParts.Count()))
            return E_OUTOFMEMORY;
        target->m_layoutFlags = m_layoutFlags;
        target->m_bShowOverflowMarker = m_bShowOverflowMarker;
        target->m_bPainterFlagC = m_bPainterFlagC;
        target->m_painterFlagB = m_painterFlagB;
        target->m_fontFallback = m_fontFallback;
        target->m_textDrawn = m_textDrawn;
        target->m_bPainterFlagA = m_bPainterFlagA;
        target->m_enableTextLinks = m_enableTextLinks;
        target->m_canvasTextOption = m_canvasTextOption;
        target->m_painterMode = m_painterMode;

        *copy = static_cast<IZKRTextPainter*>(target.Detach());
        return S_OK;
    });
}

// --- predicates and small answers ---

bool ZKRTextPainter::HasHalo() {
    // Written as not greater than 0 so that NaN is turned away too; a test for less than or equal
    // to 0 would let it through.
    if (!(m_haloSize > 0.0) || !m_ipHaloSymbol)
        return false;
    // An invisible symbol may answer with another success code such as S_FALSE, so the result is
    // compared with S_OK. An error also counts as no halo.
    return m_ipHaloSymbol->IsVisible(nullptr) == S_OK;
}

bool ZKRTextPainter::HasGlyphShadow() const {
    // NaN compares unequal to 0, so a NaN offset counts as set.
    return (m_glyphShadowOffsetX != 0.0 || m_glyphShadowOffsetY != 0.0) && m_ipGlyphShadowColor;
}

HRESULT ZKRTextPainter::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    // The text is not realised for this question: without a formatted text the mask is 0, even if
    // a shadow is set.
    if (!m_ipFormattedText)
        return S_OK;
    LONG flags = 0;
    // Collected in a local, so after a failure the caller's mask is still 0. The shadow's bit is
    // then added to the text's own: 0x4 becomes 0x5.
    const HRESULT hr = m_ipFormattedText->QueryModifiedGSFlags(&flags);
    if (FAILED(hr))
        return hr;
    // The glyph shadow fills with its own colour.
    if (HasGlyphShadow())
        flags |= 0x1;
    *pGraphicStateMask = flags;
    return hr;
}

HRESULT ZKRTextPainter::HasClipping(SHORT* pbYesNo) {
    ZOLT_CHECK_POINTER(pbYesNo);
    // Like QueryModifiedGSFlags this does not build the text; without one there is nothing to
    // clip, and the answer is 0 with S_FALSE.
    if (!m_ipFormattedText) {
        *pbYesNo = 0;
        return S_FALSE;
    }
    return m_ipFormattedText->HasClipping(pbYesNo);
}

HRESULT ZKRTextPainter::Accept(IZKRVisitor* visitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    *pbStop = VARIANT_FALSE;
    // Tested after the stop flag was cleared, so the caller finds a defined flag even when the
    // visitor is null.
    ZOLT_CHECK_POINTER(visitor);
    // Lives until the method returns and so spans the visit to the text draw below, which may lead
    // to further nested Accept calls.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        short children = VARIANT_FALSE;
        visitor->VisitTextPainter(static_cast<IZKRTextPainter*>(this), &children, pbStop);
        // The visitor decides on the descent: it must ask for the children and must not have asked
        // to stop.
        if (children && !*pbStop) {
            ComPtr<IZKRTextDraw> draw;
            m_ipTextFormatting->get_TextDraw(draw.Put());
            const ComPtr<IZKRVisitable> visitable = QueryAs<IZKRVisitable>(draw.Get());
            // A text draw that cannot be visited is passed over, and the formatted text is then
            // kept.
            if (visitable) {
                // The visitor may change the text draw: the text is realised anew.
                DropFormattedText();
                MarkStale();
                visitable->Accept(visitor, pbStop);
            }
        }
        // Matches the VisitTextPainter call above and is reached with or without a descent, and
        // after a stop too, so the visitor's entries and exits stay paired.
        visitor->Leave();
        return S_OK;
    });
}

// --- marker transformation: a frame of its own is never set ---

HRESULT ZKRTextPainter::AssignFrame(Trelmar::DRect* pFrame, short keepAspect) {
    (void)pFrame;
    (void)keepAspect;
    // The frame follows from the text's extent, so it cannot be assigned. This is the one method
    // of the group that answers with an error.
    ZOLT_REPORT("AssignFrame");
    return E_NOTIMPL;
}

HRESULT ZKRTextPainter::RecalculateFrame() {
    ZOLT_REPORT("RecalculateFrame");
    return S_OK;
}

HRESULT ZKRTextPainter::ResetFrame() {
    ZOLT_REPORT("ResetFrame");
    return S_OK;
}

HRESULT ZKRTextPainter::SetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits units) {
    (void)pPoint;
    (void)units;
    // S_FALSE is a success code: a caller testing with SUCCEEDED goes on, and one comparing with
    // S_OK learns that the point was not taken.
    ZOLT_REPORT("SetAnchorPoint");
    return S_FALSE;
}

HRESULT ZKRTextPainter::put_Height(double height) {
    (void)height;
    // The value is ignored, because the height comes from the text; put_Width does the same for
    // the width.
    ZOLT_REPORT("put_Height");
    return S_OK;
}

HRESULT ZKRTextPainter::put_Width(double width) {
    (void)width;
    ZOLT_REPORT("put_Width");
    return S_OK;
}

HRESULT ZKRTextPainter::GetClassID(CLSID* pClassID) {
    // By the IPersist contract this is the identity a reader uses to create the right class before
    // loading its data.
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRTextPainter;
    return S_OK;
}

}  // namespace ZKR
