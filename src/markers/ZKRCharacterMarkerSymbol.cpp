// The character marker symbol: construction through the engine class
// factory, the glyph properties on the glyph text and its run font, the
// IZKRSymbol answers of the class, Duplicate, scaling and visiting.
#include "markers/ZKRCharacterMarkerSymbol.h"

#include <new>

#include "core/nesting/NestingGuard.h"
#include "engine/ClassFactory.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "ostrivel/IZKRTextDraw.h"
#include "qoncore/Assert.h"
#include "qoncore/BString.h"
#include "qoncore/Boundary.h"

namespace ZKR {

namespace {

constexpr LONG c_GlyphTextOption = 3;
constexpr double c_GlyphFontSize = 10.0;
// Every position of the glyph text.
constexpr VARIANT_BOOL c_AllPositions = -1;

}  // namespace

// A constructor cannot return an HRESULT, so the result of Construct is kept in a member.
// Duplicate calls PostConstructionCheck on its new object before using it.
ZKRCharacterMarkerSymbol::ZKRCharacterMarkerSymbol(IUnknown* outer) : ZKRMarkerSymbolObject(outer) {
    m_constructionStatus = Qon::CallAtBoundary([&] { return Construct(); });
}

ZKRCharacterMarkerSymbol::~ZKRCharacterMarkerSymbol() = default;

// Creates the glyph text with its font and the baseline path, leaving at the first failure. The
// members are filled on the way, so a glyph text that is present does not prove that construction
// finished. The paint symbol is not set here; putref_Symbol or Duplicate supplies it.
HRESULT ZKRCharacterMarkerSymbol::Construct() {
    ComPtr<IZKRClassFactory> factory;
    HRESULT hr = GetZKRClassFactory(factory.Put());
    if (FAILED(hr))
        return hr;
    if (!factory)
        return E_FAIL;
    ComPtr<IZKRFormattedText> text;
    hr = factory->CreateFormattedText(text.Put());
    if (FAILED(hr))
        return hr;
    // The factory hands out the plain text interface, but the class works through the extended
    // one, so a text without it ends construction.
    m_ipGlyphText = QueryAs<IZKRFormattedTextEx>(text.Get());
    if (!m_ipGlyphText)
        return E_NOINTERFACE;
    hr = m_ipGlyphText->put_Option10(c_GlyphTextOption);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRFont> font;
    hr = factory->CreateFont(font.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRParagraphFormat> format;
    hr = factory->CreateParagraphFormat(format.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKREngine> engine;
    hr = factory->CreateObject17(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    hr = engine->CreatePath(m_ipTextOption.Put());
    if (FAILED(hr))
        return hr;
    if (!m_ipTextOption)
        return E_FAIL;
    // The baseline the canvas lays the glyph along: (0, 0) to (1, 0).
    hr = m_ipTextOption->Call52(0.0, 0.0);
    if (SUCCEEDED(hr))
        hr = m_ipTextOption->Call57(1.0, 0.0);
    if (SUCCEEDED(hr))
        hr = m_ipTextOption->put_Kind49(1);
    if (FAILED(hr))
        return hr;
    // The factory calls can succeed and still hand back null, so both pointers are tested before
    // the font is used below.
    if (!font || !format)
        return E_FAIL;
    hr = font->put_Size(c_GlyphFontSize);
    if (SUCCEEDED(hr))
        hr = font->put_Option23(0);
    if (FAILED(hr))
        return hr;
    // One blank gives the text a first run with this font and format. RunFont later asks for run
    // 0, so the font properties have something to work on before a character code is set.
    Qon::BString blank(u" ");
    hr = m_ipGlyphText->SetPlainText(blank.Get(), font.Get(), format.Get(), nullptr);
    return FAILED(hr) ? hr : S_OK;
}

// --- the glyph text ---

void ZKRCharacterMarkerSymbol::MarkGlyphBoxStale() {
    // The flag is written and read under the same lock, so threads that mark and test the box do
    // not race on it.
    std::lock_guard lock(m_glyphBoxLock);
    m_bGlyphBoxStale = 1;
}

bool ZKRCharacterMarkerSymbol::IsGlyphBoxStale() {
    std::lock_guard lock(m_glyphBoxLock);
    return m_bGlyphBoxStale != 0;
}

// Fetches the font of run 0, which stands for the whole glyph text. Success guarantees a non-null
// font, because a null one becomes E_FAIL; the callbacks of ReadRunFont and ChangeRunFont rely on
// that and use it untested.
HRESULT ZKRCharacterMarkerSymbol::RunFont(ComPtr<IZKRFont>* font) {
    *font = nullptr;
    if (!m_ipGlyphText)
        return E_FAIL;
    LONG start = 0;
    const HRESULT hr = m_ipGlyphText->QueryRun17(0, &start, font->Put());
    if (FAILED(hr))
        return hr;
    return *font ? S_OK : E_FAIL;
}

// Needs a glyph text and does not test for one. ChangeRunFont gets here only after RunFont has
// made that test.
HRESULT ZKRCharacterMarkerSymbol::UpdateText() {
    const HRESULT hr = m_ipGlyphText->Update60(c_AllPositions);
    return FAILED(hr) ? hr : S_OK;
}

// Finds the paint symbol through the text's draw at index 0. A null text, or a draw that is no
// paint symbol, gives S_OK with a null symbol, so callers must look at the pointer as well as the
// result.
HRESULT ZKRCharacterMarkerSymbol::SymbolOfText(IZKRFormattedText* text,
                                               ComPtr<IZKRPaintSymbol>* symbol) {
    *symbol = nullptr;
    if (!text)
        return S_OK;
    LONG start = 0;
    ComPtr<IZKRTextDraw> draw;
    const HRESULT hr = text->get_TextDraw(0, &start, draw.Put());
    if (FAILED(hr))
        return hr;
    *symbol = QueryAs<IZKRPaintSymbol>(draw.Get());
    return S_OK;
}

// A refused nesting and a truly invisible marker both come back as false here. Callers that must
// tell them apart use VisibleOrBound.
bool ZKRCharacterMarkerSymbol::IsMarkerVisible() {
    if (!IsEnabled() || !m_ipGlyphText || !m_ipSymbol)
        return false;
    // A paint symbol that leads back here would ask again without end.
    const NestingGuard nesting;
    if (!nesting)
        return false;
    SHORT visible = VARIANT_FALSE;
    // The result code decides, not the flag: S_FALSE and failures both mean not visible, and the
    // value left in the local variable is ignored.
    return m_ipSymbol->IsVisible(&visible) == S_OK;
}

// Compares the refusal counter before and after the question. If it goes from 4 to 5, the nesting
// bound was hit somewhere below, perhaps deep inside the paint symbol, and the answer is the
// guard's failure instead of S_FALSE.
HRESULT ZKRCharacterMarkerSymbol::VisibleOrBound() {
    const unsigned refusals = NestingGuard::Refusals();
    const bool visible = IsMarkerVisible();
    if (NestingGuard::Refusals() != refusals)
        return NestingGuard::Failure();
    return visible ? S_OK : S_FALSE;
}

// --- IZKRCharacterMarkerSymbol ---

template <class Read>
HRESULT ZKRCharacterMarkerSymbol::ReadRunFont(Read&& read) {
    // The getters share this path: the callback runs only when a font was found, and the text is
    // not updated afterwards. Success codes other than S_OK are folded into S_OK.
    return Qon::CallAtBoundary([&] {
        ComPtr<IZKRFont> font;
        HRESULT hr = RunFont(&font);
        if (SUCCEEDED(hr))
            hr = read(font.Get());
        return FAILED(hr) ? hr : S_OK;
    });
}

// The setters share this path. The box is marked stale before the font is touched, so it stays
// marked even when the change fails halfway; a needless mark does no harm, a missed one would
// leave an old box in use. The text is updated only after the change succeeded.
template <class Change>
HRESULT ZKRCharacterMarkerSymbol::ChangeRunFont(bool reshapesGlyph, Change&& change) {
    return Qon::CallAtBoundary([&] {
        if (reshapesGlyph)
            MarkGlyphBoxStale();
        ComPtr<IZKRFont> font;
        HRESULT hr = RunFont(&font);
        if (SUCCEEDED(hr))
            hr = change(font.Get());
        return FAILED(hr) ? hr : UpdateText();
    });
}

HRESULT ZKRCharacterMarkerSymbol::get_FamilyName(BSTR* familyName) {
    ZOLT_CHECK_POINTER(familyName);
    return ReadRunFont([&](IZKRFont* font) { return font->get_FamilyName(familyName); });
}

// Another family draws the same character with another shape, hence the true that marks the glyph
// box stale.
HRESULT ZKRCharacterMarkerSymbol::put_FamilyName(BSTR name) {
    return ChangeRunFont(true, [&](IZKRFont* font) { return font->put_FamilyName(name); });
}

HRESULT ZKRCharacterMarkerSymbol::get_StyleName(BSTR* styleName) {
    ZOLT_CHECK_POINTER(styleName);
    return ReadRunFont([&](IZKRFont* font) { return font->get_StyleName(styleName); });
}

HRESULT ZKRCharacterMarkerSymbol::put_FontType(zoltZKRFontType type) {
    // The font type leaves the glyph's shape alone: the box stays.
    return ChangeRunFont(false, [&](IZKRFont* font) { return font->put_FontType(type); });
}

HRESULT ZKRCharacterMarkerSymbol::get_FontType(zoltZKRFontType* fontType) {
    ZOLT_CHECK_POINTER(fontType);
    return ReadRunFont([&](IZKRFont* font) { return font->get_FontType(fontType); });
}

HRESULT ZKRCharacterMarkerSymbol::put_StyleName(BSTR name) {
    return ChangeRunFont(true, [&](IZKRFont* font) { return font->put_StyleName(name); });
}

HRESULT ZKRCharacterMarkerSymbol::GetVariableFontCoordValues(LONG count, double* variationValues) {
    ZOLT_CHECK_POINTER(variationValues);
    return ReadRunFont([&](IZKRFont* font) {
        LONG axes = 0;
        const HRESULT hr = font->get_VariationAxisCount(&axes);
        if (FAILED(hr))
            return hr;
        // The count must match the font's axes exactly; there is no partial read. Asking for 2
        // values of a font with 3 axes gives E_FAIL before the array is handed to the font.
        if (count != axes)
            return E_FAIL;
        return font->GetVariationValues(count, variationValues);
    });
}

HRESULT ZKRCharacterMarkerSymbol::SetVariableFontCoordValues(LONG count, double* variationValues) {
    ZOLT_CHECK_POINTER(variationValues);
    return ChangeRunFont(true, [&](IZKRFont* font) {
        font->Query50();  // only its result code would matter, and none is asked for
        LONG axes = 0;
        const HRESULT hr = font->get_VariationAxisCount(&axes);
        if (FAILED(hr))
            return hr;
        // A mismatch leaves the font's values as they were and skips the text update, though the
        // glyph box has already been marked stale.
        if (count != axes)
            return E_FAIL;
        return font->SetVariationValues(axes, variationValues);
    });
}

HRESULT ZKRCharacterMarkerSymbol::get_CharacterCode(LONG* code) {
    if (code == nullptr) {
        ZOLT_REPORT("code");
        return E_POINTER;
    }
    *code = 0;
    if (!m_ipGlyphText)
        return E_FAIL;
    return Qon::CallAtBoundary([&] {
        // Room for one UTF-16 unit and a terminating zero. Starting with zeros makes the code 0 if
        // nothing is copied.
        OLECHAR value[2] = {0, 0};
        const HRESULT hr = m_ipGlyphText->CopyCharacters(2, value);
        // Going through uint16_t keeps the upper half of the range positive. A code stored as the
        // short -3913 is the unit 0xF0B7 and is read back as 61623.
        if (SUCCEEDED(hr))
            *code = static_cast<LONG>(static_cast<uint16_t>(value[0]));
        return FAILED(hr) ? hr : S_OK;
    });
}

HRESULT ZKRCharacterMarkerSymbol::put_CharacterCode(short code) {
    return Qon::CallAtBoundary([&] {
        MarkGlyphBoxStale();
        if (!m_ipGlyphText)
            return E_FAIL;
        // Exactly this one unit: a surrogate is not paired.
        const char16_t unit = static_cast<char16_t>(static_cast<uint16_t>(code));
        // The length is given explicitly because the single unit has no terminator behind it. It
        // also keeps code 0 as a text of one unit instead of an empty one.
        Qon::BString text(std::u16string_view(&unit, 1));
        const HRESULT hr = m_ipGlyphText->put_Text(text.Get());
        return FAILED(hr) ? hr : S_OK;
    });
}

// Reads the symbol from the glyph text, not from m_ipSymbol. The result can be S_OK with a null
// symbol; otherwise the caller receives a reference that it must release.
HRESULT ZKRCharacterMarkerSymbol::get_Symbol(IZKRPaintSymbol** symbol) {
    ZOLT_CHECK_POINTER(symbol);
    *symbol = nullptr;
    if (!m_ipGlyphText)
        return E_FAIL;
    return Qon::CallAtBoundary([&] {
        ComPtr<IZKRPaintSymbol> found;
        const HRESULT hr = SymbolOfText(m_ipGlyphText.Get(), &found);
        if (FAILED(hr))
            return hr;
        *symbol = found.Detach();
        return S_OK;
    });
}

HRESULT ZKRCharacterMarkerSymbol::putref_Symbol(IZKRPaintSymbol* symbol) {
    ZOLT_CHECK_POINTER(symbol);
    if (!m_ipGlyphText)
        return E_FAIL;
    return Qon::CallAtBoundary([&] {
        // The symbol is held in two places: this member answers visibility questions, while the
        // text carries it as its draw. get_Symbol and Duplicate read the text's side, so a change
        // to one must reach the other.
        m_ipSymbol = symbol;
        const ComPtr<IZKRTextDraw> draw = QueryAs<IZKRTextDraw>(symbol);
        const HRESULT hr = m_ipGlyphText->SetRange22(0, draw.Get());
        return FAILED(hr) ? hr : S_OK;
    });
}

HRESULT ZKRCharacterMarkerSymbol::get_MarkerOptions(zoltZKRMarkerOpts* pOpts) {
    ZOLT_CHECK_POINTER(pOpts);
    *pOpts = static_cast<zoltZKRMarkerOpts>(m_markerOptions);
    return S_OK;
}

HRESULT ZKRCharacterMarkerSymbol::put_MarkerOptions(zoltZKRMarkerOpts options) {
    m_markerOptions = static_cast<uint32_t>(options);
    return S_OK;
}

HRESULT ZKRCharacterMarkerSymbol::ApplyMarkerOptions(zoltZKRMarkerOpts options) {
    return put_MarkerOptions(options);
}

// --- IZKRSymbol ---

HRESULT ZKRCharacterMarkerSymbol::SetupCanvas(IZKRCanvas*) {
    return S_OK;
}

// The mask stays 0 when the marker is not visible or nesting is refused, and both cases still
// return S_OK.
HRESULT ZKRCharacterMarkerSymbol::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    return Qon::CallAtBoundary([&] {
        if (IsMarkerVisible()) {
            // The guard inside IsMarkerVisible ended when that call returned, so the call into the
            // text needs its own.
            const NestingGuard nesting;
            if (nesting)
                m_ipGlyphText->QueryModifiedGSFlags(pGraphicStateMask);
        }
        return S_OK;
    });
}

HRESULT ZKRCharacterMarkerSymbol::HasClipping(SHORT* clipping) {
    if (!m_ipGlyphText) {
        if (clipping != nullptr)
            *clipping = VARIANT_FALSE;
        return S_FALSE;
    }
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // The text's result is passed on unchanged, so an S_FALSE from it reaches the caller instead
    // of being folded into S_OK.
    return Qon::CallAtBoundary([&] { return m_ipGlyphText->HasClipping(clipping); });
}

HRESULT ZKRCharacterMarkerSymbol::get_LayerCount(LONG* pNum) {
    ZOLT_CHECK_POINTER(pNum);
    *pNum = 1;
    return S_OK;
}

// Applies the same conditions as IsMarkerVisible but hands on the paint symbol's own flag and
// result code. A missing text or symbol, a disabled marker or a refused nesting all end as
// VARIANT_FALSE with S_FALSE.
HRESULT ZKRCharacterMarkerSymbol::IsVisible(SHORT* visible) {
    return Qon::CallAtBoundary([&] {
        if (IsEnabled() && m_ipGlyphText && m_ipSymbol) {
            const NestingGuard nesting;
            if (nesting)
                return m_ipSymbol->IsVisible(visible);
        }
        if (visible != nullptr)
            *visible = VARIANT_FALSE;
        return S_FALSE;
    });
}

// Builds a fresh marker, copies the base state and the transformation, then replaces its text and
// paint symbol with duplicates. The output stays null until every step has succeeded.
HRESULT ZKRCharacterMarkerSymbol::Duplicate(IZKRSymbol** ppiSymbol) {
    ZOLT_CHECK_POINTER(ppiSymbol);
    *ppiSymbol = nullptr;
    return Qon::CallAtBoundary([&] {
        // The smart pointer owns the new object from the start, so each early return below
        // releases a half-filled copy.
        ComPtr<ZKRCharacterMarkerSymbol> copy =
            ComPtr<ZKRCharacterMarkerSymbol>::Attach(new (std::nothrow) ZKRCharacterMarkerSymbol());
        if (!copy)
            return E_OUTOFMEMORY;
        HRESULT hr = copy->PostConstructionCheck();
        if (FAILED(hr))
            return hr;
        hr = DuplicateBase(copy.Get());
        if (SUCCEEDED(hr))
            hr = ZKRMarkerTransformation::CopyTo(copy.Get());
        if (FAILED(hr))
            return hr;
        // The copy paints with the copy of the paint symbol its text carries.
        ComPtr<IZKRFormattedText> text;
        if (m_ipGlyphText) {
            // Duplicating the text can reach the paint symbol and from there this marker again;
            // the guard bounds that recursion.
            const NestingGuard nesting;
            if (!nesting)
                return nesting.Failure();
            hr = m_ipGlyphText->Duplicate(text.Put());
            if (FAILED(hr))
                return hr;
        }
        // Replaces the blank text that Construct made for the copy. If this marker has no text,
        // the copy ends with neither text nor paint symbol.
        copy->m_ipGlyphText = QueryAs<IZKRFormattedTextEx>(text.Get());
        hr = SymbolOfText(copy->m_ipGlyphText.Get(), &copy->m_ipSymbol);
        if (FAILED(hr))
            return hr;
        copy->m_bColorLock = m_bColorLock;
        copy->m_markerOptions = m_markerOptions;
        copy->m_bSaveCanvasState = m_bSaveCanvasState;
        // The copy's box is marked stale, not taken over from this marker, since its text is a new
        // object.
        copy->MarkGlyphBoxStale();
        *ppiSymbol = static_cast<IZKRCharacterMarkerSymbol*>(copy.Detach());
        return S_OK;
    });
}

HRESULT ZKRCharacterMarkerSymbol::ScaleImpl(double factor) {
    // The glyph grows with its text; the marker's size stays.
    ZKRMarkerTransformationBase::ScaleOffsetImpl(factor);
    if (m_ipGlyphText) {
        // A scaled text lays out a glyph of another size.
        MarkGlyphBoxStale();
        // One factor serves both directions, so the glyph keeps its proportions: 2.0 doubles its
        // width and its height.
        m_ipGlyphText->Scale(factor, factor, c_AllPositions);
    }
    return S_OK;
}

// --- IZKRVisitable ---

HRESULT ZKRCharacterMarkerSymbol::Accept(IZKRVisitor* visitor, short* pbStop) {
    // The stop flag is cleared before the visitor is tested, so a call with a null visitor still
    // leaves it defined.
    ZOLT_CHECK_POINTER(pbStop);
    *pbStop = VARIANT_FALSE;
    ZOLT_CHECK_POINTER(visitor);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        short children = VARIANT_FALSE;
        // The walk goes from the marker to its effect, then to the text and the text's draws. The
        // visitor steers it with two flags: the children flag allows the descent, and the stop
        // flag, shared by all levels, ends it.
        visitor->VisitMarkerSymbol(static_cast<IZKRCharacterMarkerSymbol*>(this), &children,
                                   pbStop);
        if (children && !*pbStop) {
            if (const ComPtr<IZKRVisitable> effect = QueryAs<IZKRVisitable>(m_ipEffect.Get()))
                effect->Accept(visitor, pbStop);
        }
        if (children && !*pbStop && m_ipGlyphText) {
            short textChildren = VARIANT_FALSE;
            visitor->VisitFormattedText(m_ipGlyphText.Get(), &textChildren, pbStop);
            if (textChildren && !*pbStop) {
                LONG count = 0;
                m_ipGlyphText->get_TextDrawCount(&count);
                // The stop flag is tested before each draw, because the previous draw's Accept may
                // have set it.
                for (LONG i = 0; i < count && !*pbStop; ++i) {
                    LONG start = 0;
                    ComPtr<IZKRTextDraw> draw;
                    // A draw that cannot be fetched is skipped, and the remaining ones are still
                    // visited.
                    if (FAILED(m_ipGlyphText->get_TextDraw(i, &start, draw.Put())))
                        continue;
                    if (const ComPtr<IZKRVisitable> visitable = QueryAs<IZKRVisitable>(draw.Get()))
                        visitable->Accept(visitor, pbStop);
                }
            }
            // Closes VisitFormattedText. It runs even when the text's children were declined or
            // the walk was stopped, so that each visit made here is matched by one Leave.
            visitor->Leave();
        }
        // Closes VisitMarkerSymbol on every path, including when the visitor declined the
        // children.
        visitor->Leave();
        return S_OK;
    });
}

}  // namespace ZKR
