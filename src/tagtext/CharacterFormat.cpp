/*
 * Turns the markup tags in force over a stretch of text into formatting calls on the target's text
 * object. FoldTag merges one tag after another into a RunFormat, where a later tag overrides or
 * adds to an earlier one, and RaiseClosedFlag notes in a ParseParam which groups a tag's end has
 * changed. ApplyRunFormat then takes both, writes font, colour, offset, callout part, background
 * and link from the target's position on, and clears the flags for the next run. The RunFormat
 * points into the tags' own strings and lists, so the tags must stay alive and unmoved until it
 * has been applied.
 */
#include "tagtext/CharacterFormat.h"

#include "com/ComPtr.h"
#include "engine/color/ColorCreation.h"
#include "engine/effects/IZKRGeometricEffectChain.h"
#include "engine/effects/IZKRPaddingEffect.h"
#include "host/IHostPropertySet.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRBasicPaintSymbol.h"
#include "ostrivel/IZKRColorLock.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "ostrivel/IZKRSymbol.h"
#include "qoncore/SafeUriChecker.h"
#include "qoncore/Stream.h"
#include "symbols/CreateSpotColor.h"
#include "tagtext/OpenTag.h"

namespace ZKR::tagtext {

namespace {

// Instance creation context of what a run makes by class identifier.
constexpr DWORD c_CreationContext = 0x17;

using ColorKind = RunFormat::ColorKind;

// A CMYK percent as a component byte, rounded half up.
BYTE PercentByte(uint8_t percent) noexcept {
    // 50 percent gives 127.5 + 0.5 = 128, and 100 percent gives 255.5, which the cast cuts to 255.
    // A percent above 100 would not fit the byte.
    return static_cast<BYTE>(static_cast<double>(percent) / 100.0 * 255.0 + 0.5);
}

// A fraction of opacity as the colour's 16-bit alpha (65535 opaque).
USHORT AlphaWord(double fraction) noexcept {
    // The product is cut, not rounded: 0.5 gives 32767. The fraction has to lie between 0 and 1,
    // since a larger one does not fit 16 bits.
    return static_cast<USHORT>(fraction * 65535.0);
}

// The two overloads let the template below pick the colour model from the component type. Both
// make an opaque colour; the tag's alpha is put on afterwards in 16 bits, which a spot colour's
// alternate goes without.
HRESULT CreateColor(const TagRGB& rgb, IZKRColor** color) {
    return ZKR::CreateRGBColor8(rgb.red, rgb.green, rgb.blue, 255, color);
}

HRESULT CreateColor(const TagCMYK& cmyk, IZKRColor** color) {
    return ZKR::CreateCMYKColor8(PercentByte(cmyk.cyan), PercentByte(cmyk.magenta),
                                 PercentByte(cmyk.yellow), PercentByte(cmyk.black), 255, color);
}

// A plain colour with its alpha put on.
template <class Components>
HRESULT CreateColorWithAlpha(const Components& components, double alpha, ComPtr<IZKRColor>* color) {
    const HRESULT hr = CreateColor(components, color->Put());
    if (FAILED(hr))
        return hr;
    (*color)->put_Alpha(AlphaWord(alpha));
    return hr;
}

// Creates the object as IUnknown and then asks it for T. A missing class and a missing interface
// both end in a failed `hr` and an empty pointer, so callers may test either one.
template <class T>
ComPtr<T> CreateByClass(REFCLSID clsid, HRESULT* hr) {
    ComPtr<IUnknown> object;
    *hr =
        QonCreateInstance(clsid, nullptr, c_CreationContext, iid_of<IUnknown>(), object.PutVoid());
    if (FAILED(*hr))
        return nullptr;
    ComPtr<T> typed;
    *hr = object->QueryInterface(iid_of<T>(), typed.PutVoid());
    return typed;
}

// Where the font range starts: a line break that opens the text, off a
// paragraph start, belongs to the text before it.
uint32_t FontRangeStart(const RunTarget& target, const OLECHAR* text) noexcept {
    // `text` begins at the target's position, not at the start of the whole text. At position 5, a
    // text opening with CR LF gives 7, one opening with a lone LF gives 6, and one opening with a
    // letter gives 5.
    const uint32_t position = target.position;
    if (position == 0 || target.atParagraphStart || text == nullptr)
        return position;
    const OLECHAR first = text[0];
    if (first != u'\n' && first != u'\r')
        return position;
    // Reading the second character is within bounds because the first one is a line break and so
    // not the terminator of the string.
    const OLECHAR second = text[1];
    // Two equal breaks, such as LF LF, are two lines and not a pair, so just the first of them is
    // skipped.
    if ((first == u'\n' && second == u'\r') || (first == u'\r' && second == u'\n'))
        return position + 2;
    return position + 1;
}

// Builds the run's font from the target's base font and sets it from the range start on. The base
// font is the starting point for each run, so changes from an earlier run do not pile up; a run
// whose font tags have closed gets the base font back.
HRESULT ApplyFont(const RunFormat& f, const RunTarget& target, const OLECHAR* text) {
    ComPtr<IZKRFont> font;
    if (f.fontTouched) {
        // The setters below change the font object in place, so a run with font tags works on a
        // clone. FoldTag raises fontTouched together with the font fields it sets, which keeps tag
        // values from being written into the target's own font.
        const HRESULT hr = target.font->Clone(font.Put());
        if (FAILED(hr))
            return hr;
    } else {
        font = target.font;
    }
    const uint32_t start = FontRangeStart(target, text);
    if (f.name != nullptr) {
        font->Call76();
        font->put_Name(f.name->Get());
    }
    if (f.style != nullptr)
        font->put_Style(f.style->Get());
    // FoldTag writes 1 for on and 0 for off, so 2 stands for a property no tag has spoken about.
    // Both values go into one call, and the untouched one is passed on as 2.
    if (f.bold != 2 || f.italic != 2)
        font->SetBoldItalic(f.bold, f.italic);
    // Asked after the name and style are set, because a new name can turn a static font into a
    // variable one or the other way round.
    VARIANT_BOOL variable = VARIANT_FALSE;
    font->get_IsVariable(&variable);
    if (variable != VARIANT_FALSE) {
        if (f.name != nullptr)
            font->Call73();
        // Without an explicit named instance the style name serves as one, so a plain style tag
        // also works on a variable font. With neither, the instance is left alone.
        if (const Qon::BString* instance = f.namedInstance != nullptr ? f.namedInstance : f.style)
            font->put_NamedInstance(instance->Get());
        if (f.axes != nullptr)
            for (const auto& [axis, coordinate] : *f.axes)
                font->SetVariationCoordinate(axis.Get(), coordinate);
        font->Call51();
    }
    if (f.sizeSet)
        font->put_Size(f.size);
    if (f.scaleSet) {
        // The percentage refers to the target's base font: a base size of 12 with a scale of 150
        // gives 18. Nested scales have already been multiplied together in FoldTag.
        double base = 0.0;
        target.font->get_Size(&base);
        font->put_Size(base * f.scale / 100.0);
    }
    if (f.effectsTouched)
        font->put_Effects(static_cast<LONG>(f.effects));
    if (f.caseTouched)
        font->put_Case(static_cast<LONG>(f.caseWord));
    if (f.widthSet) {
        // The width is relative to what the font already has: a current width of 100 and a tag
        // width of 80 give 80, while a current width of 50 would give 40.
        double current = 0.0;
        font->get_CharacterWidth(&current);
        font->put_CharacterWidth(f.width / 100.0 * current);
    }
    // The tag holds a percent and the font takes a fraction, so 20 becomes 0.2.
    if (f.spacingSet)
        font->put_CharacterSpacing(f.spacing / 100.0);
    // Word spacing is written with 100 as normal and the font wants the deviation from it: 100
    // becomes 0, 150 becomes 0.5 and 75 becomes -0.25.
    if (f.wordSpacingSet)
        font->put_WordSpacing((f.wordSpacing - 100.0) / 100.0);
    if (f.underlineTouched)
        font->put_Underline(f.underline ? VARIANT_TRUE : VARIANT_FALSE);
    // Skipping a leading line break can move the start to the end of the text, and an empty text
    // has no character at all. There is then nothing to set the font on.
    if (start < target.textLength)
        target.text->SetRange15(static_cast<LONG>(start), font.Get());
    return S_OK;
}

// The run's colour and the fraction of opacity its paint gets again.
HRESULT CreateRunColor(const RunFormat& f, ComPtr<IZKRColor>* color, double* alpha) {
    // ApplyColor has dealt with the None kind before this call, so the default branch stands for
    // spot colours. RGB and CMYK tags carry their alpha as a fraction, whereas the spot tag's is a
    // percent.
    switch (f.colorKind) {
        case ColorKind::RGB:
            *alpha = f.alpha;
            return CreateColorWithAlpha(f.rgb, f.alpha, color);
        case ColorKind::CMYK:
            *alpha = f.alpha;
            return CreateColorWithAlpha(f.cmyk, f.alpha, color);
        default: {
            ComPtr<IZKRColor> alternate;
            // The alternate is made opaque; the tint and the alpha percent go to the spot colour
            // that wraps it.
            HRESULT hr = f.spotAlternateRGB ? CreateColor(f.rgb, alternate.Put())
                                            : CreateColor(f.cmyk, alternate.Put());
            if (FAILED(hr))
                return hr;
            // A spot colour's alpha is a percent as written; its paint gets
            // the same fraction the spot colour itself was made with.
            *alpha = AlphaFraction(f.alpha);
            const BSTR name = f.spotName != nullptr ? f.spotName->Get() : nullptr;
            return ZKR::CreateSpotColor(name, f.tint, f.alpha, alternate.Get(), color->Put());
        }
    }
}

// Recolours a duplicate of the target's text draw, so the original stays as it is and can be put
// back when the colour tags have closed.
HRESULT ApplyColor(const RunFormat& f, const RunTarget& target) {
    const LONG position = static_cast<LONG>(target.position);
    // Reached when the last open colour tag has closed: the flag is raised but no tag gave a
    // colour, so the original text draw returns from here on.
    if (f.colorKind == ColorKind::None) {
        target.text->SetRange22(position, target.textDraw);
        return S_OK;
    }
    ComPtr<IZKRSymbol> symbol = QueryAs<IZKRSymbol>(target.textDraw);
    // A text draw that is not a symbol cannot be recoloured. The run keeps the colour it has, and
    // this does not count as a failure.
    if (!symbol)
        return S_OK;
    ComPtr<IZKRSymbol> copy;
    HRESULT hr = symbol->Duplicate(copy.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRColor> color;
    double alpha = 1.0;
    hr = CreateRunColor(f, &color, &alpha);
    if (FAILED(hr))
        return hr;
    copy->ApplyColor(color.Get());
    // The paint's own colour takes the alpha as well.
    if (ComPtr<IZKRBasicPaintSymbol> paint = QueryAs<IZKRBasicPaintSymbol>(copy.Get())) {
        ComPtr<IZKRColor> painted;
        paint->QueryPattern(painted.Put());
        USHORT paintedAlpha = 0;
        if (painted)
            painted->get_Alpha(&paintedAlpha);
        // A paint that is fully transparent stays so. Giving it the run's alpha would make an
        // invisible paint show.
        if (paintedAlpha != 0) {
            ComPtr<IZKRColor> clone;
            hr = painted->Clone(clone.Put());
            if (FAILED(hr))
                return hr;
            clone->put_Alpha(AlphaWord(alpha));
            paint->ApplyPattern(clone.Get());
        }
    }
    target.text->SetRange22(position, QueryAs<IZKRTextDraw>(copy.Get()).Get());
    return S_OK;
}

// An offset is opened as running to the end of the text and cut back later if its tag closes. In a
// text of 10 characters, an offset opened at 4 ends at 9 for now; when it closes before a run at
// 7, its end moves to 6.
void ApplyOffset(const RunFormat& f, const RunTarget& target, const ParseParam& param) {
    if (f.offsetOpen) {
        // An empty text has no last character to end the offset at.
        if (target.textLength > 0) {
            target.text->SetRange31(static_cast<LONG>(target.position), f.offsetX, f.offsetY);
            target.text->SetRange32(static_cast<LONG>(target.textLength - 1));
        }
    } else if (param.bOffsetChanged != 0 && target.position != 0) {
        // The character before the run is the last one the closed offset covers. At position 0
        // there is no such character.
        target.text->SetRange32(static_cast<LONG>(target.position - 1));
    }
}

// SysAllocStringLen copies the text, so the property holds a string of its own and the tag's
// string is left untouched.
void SetStringProperty(IHostPropertySet* set, const char16_t* name, const Qon::BString& value) {
    zolt::Bstr key(name);
    zolt::Variant v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(value.Get(), value.Length());
    set->SetProperty(key.Get(), v);
}

void SetDoubleProperty(IHostPropertySet* set, const char16_t* name, double value) {
    zolt::Bstr key(name);
    zolt::Variant v;
    v.vt = VT_R8;
    v.dblVal = value;
    set->SetProperty(key.Get(), v);
}

// Describes the callout part as a set of named properties. Values the markup did not give are left
// out rather than written as defaults, so a reader can tell absent from zero. The position is
// dereferenced unchecked: the caller must have seen that it is not null.
HRESULT ApplyPart(const RunFormat& f, const RunTarget& target) {
    HRESULT hr = S_OK;
    ComPtr<IHostPropertySet> set = CreateByClass<IHostPropertySet>(CLSID_HostPropertySet, &hr);
    if (!set)
        return E_OUTOFMEMORY;
    SetStringProperty(set.Get(), u"position", *f.partPosition);
    if (f.partHAlign != nullptr)
        SetStringProperty(set.Get(), u"horizontalAlignment", *f.partHAlign);
    if (f.partVAlign != nullptr)
        SetStringProperty(set.Get(), u"verticalAlignment", *f.partVAlign);
    if (f.partX.set)
        SetDoubleProperty(set.Get(), u"xOffset", f.partX.value);
    if (f.partY.set)
        SetDoubleProperty(set.Get(), u"yOffset", f.partY.value);
    if (f.splitOffset.set)
        SetDoubleProperty(set.Get(), u"splitOffset", f.splitOffset.value);
    if (f.boxed.set) {
        zolt::Bstr key(u"isPartWithinCalloutBox");
        zolt::Variant v;
        v.vt = VT_BOOL;
        v.boolVal = f.boxed.value ? VARIANT_TRUE : VARIANT_FALSE;
        set->SetProperty(key.Get(), v);
    }
    target.text->SetRange28(static_cast<LONG>(target.position), set.Get());
    return S_OK;
}

// A background colour: RGB or CMYK with its alpha, whichever is given.
HRESULT CreateBackgroundColor(const Optional<TagRGB>& rgb, const Optional<TagCMYK>& cmyk,
                              ComPtr<IZKRColor>* color) {
    // RGB wins when both are given. With neither set this would read an empty CMYK value, so
    // ApplyFill and ApplyOutline return before calling it in that case.
    if (rgb.set)
        return CreateColorWithAlpha(rgb.value, rgb.value.alpha, color);
    return CreateColorWithAlpha(cmyk.value, cmyk.value.alpha, color);
}

// The op of the background's paint symbol: the last one found, else a new
// one of `clsid` added to the collection.
template <class Op>
HRESULT EnsureOp(ComPtr<Op>* op, REFCLSID clsid, IZKRCollection* ops) {
    // The pointer comes in filled when the symbol already has such an op, which is then changed in
    // place instead of a second one being stacked on it.
    if (*op)
        return S_OK;
    HRESULT hr = S_OK;
    *op = CreateByClass<Op>(clsid, &hr);
    if (FAILED(hr))
        return hr;
    ops->Add(op->Get());
    return S_OK;
}

HRESULT CreateSolidPattern(IZKRColor* color, ComPtr<IZKRSolidPattern>* pattern) {
    HRESULT hr = S_OK;
    *pattern = CreateByClass<IZKRSolidPattern>(CLSID_ZKRSolidPattern, &hr);
    if (FAILED(hr))
        return hr;
    (*pattern)->SetColor(color);
    return S_OK;
}

// Called just before a new pattern is put on the op. An op without the lock interface is passed
// over.
void UnlockColor(IUnknown* op) {
    if (ComPtr<IZKRColorLock> lock = QueryAs<IZKRColorLock>(op))
        lock->put_ColorLock(VARIANT_FALSE);
}

// Without a fill colour in the tag the symbol's own fill stays. The op is taken by value because
// it may be empty on entry and is then replaced by a new one.
HRESULT ApplyFill(const RunFormat& f, ComPtr<IZKRSimpleFillOp> fill, IZKRCollection* ops) {
    if (!f.fillRGB.set && !f.fillCMYK.set)
        return S_OK;
    ComPtr<IZKRColor> color;
    HRESULT hr = CreateBackgroundColor(f.fillRGB, f.fillCMYK, &color);
    if (FAILED(hr))
        return hr;
    hr = EnsureOp(&fill, CLSID_ZKRSimpleFillOp, ops);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRSolidPattern> pattern;
    hr = CreateSolidPattern(color.Get(), &pattern);
    if (FAILED(hr))
        return hr;
    UnlockColor(fill.Get());
    fill->putref_Pattern(pattern.Get());
    return S_OK;
}

// Sets up the stroke around the text. Like ApplyFill it works on the duplicated symbol, so when a
// step fails halfway the half-built stroke is dropped with that duplicate and does not reach the
// text.
HRESULT ApplyOutline(const RunFormat& f, ComPtr<IZKRSimpleStrokeOp> stroke, IZKRCollection* ops) {
    if (!f.outlineRGB.set && !f.outlineCMYK.set)
        return S_OK;
    HRESULT hr = EnsureOp(&stroke, CLSID_ZKRSimpleStrokeOp, ops);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRColor> color;
    hr = CreateBackgroundColor(f.outlineRGB, f.outlineCMYK, &color);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRSolidPattern> pattern;
    hr = CreateSolidPattern(color.Get(), &pattern);
    if (FAILED(hr))
        return hr;
    stroke->put_Width(f.outlineWidth);
    stroke->put_Caps(static_cast<zoltZKRCaps>(1));
    stroke->put_Joins(static_cast<zoltZKRJoins>(2));
    // The padding is used twice, here as the template offset and below as the size of the padding
    // effect.
    stroke->put_TemplateOffset(f.padding);

    // The outline goes round the padded box of the text.
    ComPtr<IZKRGeometricEffectList> list =
        CreateByClass<IZKRGeometricEffectList>(CLSID_ZKRGeometricEffectList, &hr);
    if (!list)
        return E_OUTOFMEMORY;
    list->Call13();
    ComPtr<IZKRPaddingEffect> padding =
        CreateByClass<IZKRPaddingEffect>(CLSID_ZKRPaddingEffect, &hr);
    if (!padding)
        return E_OUTOFMEMORY;
    padding->put_Padding(f.padding);
    padding->put_Option11(0);
    list->Add(QueryAs<IZKRGeometricEffect>(padding.Get()).Get());
    // The stroke has a single effect slot. The list is itself a geometric effect, so it can fill
    // that slot and carry the padding effect inside.
    ComPtr<IZKRGeometricEffect> effect = QueryAs<IZKRGeometricEffect>(list.Get());
    if (!effect)
        return E_OUTOFMEMORY;
    if (ComPtr<IZKRPaintingOp> op = QueryAs<IZKRPaintingOp>(stroke.Get()))
        op->putref_GeometricEffect(effect.Get());
    UnlockColor(stroke.Get());
    stroke->putref_Pattern(pattern.Get());
    return S_OK;
}

// Puts the innermost background on a duplicate of the default text draw, or the default itself
// when no background tag is open, which ends an earlier background at this position.
HRESULT ApplyBackground(const RunFormat& f, const RunTarget& target) {
    const LONG position = static_cast<LONG>(target.position);
    if (!f.backgroundOpen) {
        target.text->SetRange25(position, target.defaultTextDraw);
        return S_OK;
    }
    ComPtr<IZKRSymbol> symbol = QueryAs<IZKRSymbol>(target.defaultTextDraw);
    if (!symbol)
        return S_OK;
    ComPtr<IZKRSymbol> copy;
    HRESULT hr = symbol->Duplicate(copy.Put());
    if (FAILED(hr))
        return hr;
    // The default text draw may be switched off, and its duplicate has to be visible to show a
    // background.
    copy->put_Enabled(VARIANT_TRUE);

    ComPtr<IZKRPaintingOpCollection> ops;
    if (ComPtr<IZKRPaintSymbol> paint = QueryAs<IZKRPaintSymbol>(copy.Get()))
        paint->get_PaintingOpCollection(ops.Put());
    // A symbol without painting ops has no place for fill or outline; its enabled duplicate is set
    // as it stands.
    if (ops) {
        ComPtr<IZKRSimpleFillOp> fill;
        ComPtr<IZKRSimpleStrokeOp> stroke;
        LONG count = 0;
        ops->get_Count(&count);
        // Later ops overwrite earlier finds, so the last fill and the last stroke are the ones
        // changed. The search ends before ApplyFill and ApplyOutline may add ops, so the count
        // stays right during the loop. Elements that cannot be read are skipped.
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IUnknown> element;
            if (FAILED(ops->get_ElementInternal(i, element.Put())) || !element)
                continue;
            if (ComPtr<IZKRSimpleFillOp> op = QueryAs<IZKRSimpleFillOp>(element.Get()))
                fill = op;
            if (ComPtr<IZKRSimpleStrokeOp> op = QueryAs<IZKRSimpleStrokeOp>(element.Get()))
                stroke = op;
        }
        hr = ApplyFill(f, fill, ops.Get());
        if (FAILED(hr))
            return hr;
        hr = ApplyOutline(f, stroke, ops.Get());
        if (FAILED(hr))
            return hr;
    }
    target.text->SetRange25(position, QueryAs<IZKRTextDraw>(copy.Get()).Get());
    return S_OK;
}

// The last argument of SetParagraph38 is the kind: 0 for a link whose url passed the check, 2 for
// one that did not, 1 for a no-link range. An open link takes precedence over an open no-link tag,
// as the second branch is reached just when no link is open or has closed.
void ApplyLink(const RunFormat& f, const RunTarget& target, const ParseParam& param) {
    const LONG position = static_cast<LONG>(target.position);
    if (f.linkOpen || param.bLinkClosed != 0) {
        // An open link without a url passes a null address; so does the end of a link.
        const BSTR address =
            f.linkOpen && f.linkAddress != nullptr ? f.linkAddress->Get() : nullptr;
        target.text->SetParagraph38(position, f.linkOpen ? VARIANT_TRUE : VARIANT_FALSE, address,
                                    f.linkSafe ? 0 : 2);
        // A link that ends where a no-link range begins: the no-link range
        // still starts here, or its text would never be marked.
        if (!f.linkOpen && f.noLinkOpen)
            target.text->SetParagraph38(position, VARIANT_TRUE, nullptr, 1);
    } else if (f.noLinkOpen || param.bNoLinkClosed != 0) {
        target.text->SetParagraph38(position, f.noLinkOpen ? VARIANT_TRUE : VARIANT_FALSE, nullptr,
                                    1);
    }
}

}  // namespace

// A closed tag is no longer folded, so the RunFormat alone cannot show that something ended. When
// the one open Bold closes, for example, fontTouched may be false; bFontChanged then still makes
// ApplyFont run and restore the base font. Paragraph, list and unknown tags raise nothing.
void RaiseClosedFlag(Tag tag, ParseParam& param) noexcept {
    switch (tag) {
        case Tag::RGBColor:
        case Tag::CMYKColor:
        case Tag::SpotColor:
            param.bColorChanged = 1;
            break;
        case Tag::Font:
        case Tag::Bold:
        case Tag::Italic:
        case Tag::Underline:
        case Tag::Allcaps:
        case Tag::Smallcaps:
        case Tag::Superscript:
        case Tag::Subscript:
        case Tag::CharacterSpace:
        case Tag::WordSpace:
        case Tag::UnBold:
        case Tag::UnItalic:
        case Tag::UnUnderline:
        case Tag::UnSuperscript:
        case Tag::UnSubscript:
            param.bFontChanged = 1;
            break;
        case Tag::Background:
            param.bBackgroundChanged = 1;
            break;
        case Tag::CompositeCallout:
            param.bPartChanged = 1;
            break;
        case Tag::NimbrelVMC:
            param.bOffsetChanged = 1;
            break;
        case Tag::Link:
            param.bLinkClosed = 1;
            break;
        case Tag::NoLink:
            param.bNoLinkClosed = 1;
            break;
        default:
            break;
    }
}

// Call it from the outermost open tag to the innermost, as the later call wins. Strings are kept
// as pointers into the tag, not copied. The tag is taken as non-const because a background records
// here that it has been used.
void FoldTag(TagBase& tag, RunFormat& f, ParseParam& param) {
    switch (tag.m_tag) {
        case Tag::Font: {
            auto& t = static_cast<FontTag&>(tag);
            // A null string means the attribute was not written, so the value of an enclosing font
            // tag stays in force.
            if (t.m_name.Get() != nullptr)
                f.name = &t.m_name;
            if (t.m_style.Get() != nullptr)
                f.style = &t.m_style;
            if (t.m_namedInstance.Get() != nullptr)
                f.namedInstance = &t.m_namedInstance;
            f.axes = &t.m_axes;
            if (t.m_sizeSet) {
                f.size = t.m_size;
                f.sizeSet = true;
                f.scaleSet = false;  // a size starts the scale chain again
            }
            if (t.m_scaleSet) {
                // Scales multiply along the nesting: 200 around 50 gives 200 * 50 / 100 = 100. The
                // first scale, or one following a size, is taken as it is.
                f.scale = f.scaleSet ? f.scale * t.m_scale / 100.0 : t.m_scale;
                f.scaleSet = true;
            }
            f.fontTouched = true;
            break;
        }
        case Tag::RGBColor: {
            auto& t = static_cast<RGBColorTag&>(tag);
            f.colorKind = ColorKind::RGB;
            f.rgb = {t.m_red, t.m_green, t.m_blue, t.m_alpha};
            f.alpha = t.m_alpha;
            // Colour has no touched field of its own, so an open colour tag raises the change flag
            // itself. Without this ApplyRunFormat would pass over ApplyColor for a newly opened
            // colour.
            param.bColorChanged = 1;
            break;
        }
        case Tag::CMYKColor: {
            auto& t = static_cast<CMYKColorTag&>(tag);
            f.colorKind = ColorKind::CMYK;
            f.cmyk = {t.m_cyan, t.m_magenta, t.m_yellow, t.m_black, t.m_alpha};
            f.alpha = t.m_alpha;
            param.bColorChanged = 1;
            break;
        }
        case Tag::SpotColor: {
            auto& t = static_cast<SpotColorTag&>(tag);
            f.colorKind = ColorKind::Spot;
            f.spotName = &t.m_spotName;
            f.tint = t.m_tint;
            f.alpha = t.m_alpha;
            // The alternate is CMYK when the tag gives one, else the tag's RGB value. One of the
            // two is thus filled for CreateRunColor to build on.
            f.spotAlternateRGB = !t.m_cmykSet;
            if (t.m_cmykSet)
                f.cmyk = t.m_cmyk;
            else
                f.rgb = t.m_rgb;
            param.bColorChanged = 1;
            break;
        }
        case Tag::Bold:
        case Tag::UnBold:
            // The un-tag writes an explicit 0 instead of returning to 2, so it also removes bold
            // that comes from the base font or the style.
            f.bold = tag.m_tag == Tag::Bold ? 1 : 0;
            f.fontTouched = true;
            break;
        case Tag::Italic:
        case Tag::UnItalic:
            f.italic = tag.m_tag == Tag::Italic ? 1 : 0;
            f.fontTouched = true;
            break;
        case Tag::Underline:
        case Tag::UnUnderline:
            f.underline = tag.m_tag == Tag::Underline;
            // Kept apart from the value, so that an un-underline tag switches the underline off
            // instead of looking like no tag at all.
            f.underlineTouched = true;
            f.fontTouched = true;
            break;
        case Tag::Allcaps:
            f.caseWord |= 2;
            f.caseTouched = true;
            f.fontTouched = true;
            break;
        case Tag::Smallcaps:
            // Small caps, superscript and subscript share one word as the bits 4, 1 and 2.
            // Superscript inside small caps gives 5, and an UnSuperscript within that brings it
            // back to 4 without losing the small caps.
            f.effects |= 4;
            f.effectsTouched = true;
            f.fontTouched = true;
            break;
        case Tag::Superscript:
        case Tag::UnSuperscript:
            f.effects = tag.m_tag == Tag::Superscript ? (f.effects | 1) : (f.effects & ~1u);
            f.effectsTouched = true;
            f.fontTouched = true;
            break;
        case Tag::Subscript:
        case Tag::UnSubscript:
            f.effects = tag.m_tag == Tag::Subscript ? (f.effects | 2) : (f.effects & ~2u);
            f.effectsTouched = true;
            f.fontTouched = true;
            break;
        case Tag::CharacterSpace: {
            auto& t = static_cast<CharacterSpaceTag&>(tag);
            f.width = t.m_width;
            // The set flags are copied along with the values, so the innermost tag decides for
            // both: one that gives a width alone also switches off the spacing of an enclosing
            // tag.
            f.widthSet = t.m_widthSet;
            f.spacing = t.m_spacing;
            f.spacingSet = t.m_spacingSet;
            if (t.m_widthSet || t.m_spacingSet)
                f.fontTouched = true;
            break;
        }
        case Tag::WordSpace: {
            auto& t = static_cast<WordSpaceTag&>(tag);
            f.wordSpacing = t.m_spacing;
            f.wordSpacingSet = t.m_spacingSet;
            if (t.m_spacingSet)
                f.fontTouched = true;
            break;
        }
        case Tag::Background: {
            auto& t = static_cast<BackgroundTag&>(tag);
            f.backgroundOpen = true;
            // Fill and outline are replaced as a whole, set flags included. A nested background
            // without a fill does not inherit the fill around it.
            f.fillRGB = {t.m_fillRGB, t.m_fillRGBSet};
            f.fillCMYK = {t.m_fillCMYK, t.m_fillCMYKSet};
            // An outline of width 0 is none, and its padding is not taken.
            const bool outline = t.m_width != 0.0;
            f.outlineRGB = {t.m_outlineRGB, t.m_outlineRGBSet && outline};
            f.outlineCMYK = {t.m_outlineCMYK, t.m_outlineCMYKSet && outline};
            if (f.outlineRGB.set || f.outlineCMYK.set) {
                f.outlineWidth = t.m_width;
                f.padding = t.m_padding;
            }
            // The old state has to be read before the tag is marked. The first run under this tag
            // then sees false and sets the background; later runs see true and leave it, unless a
            // background has closed in between. In reverse order the first run would count as done
            // already.
            f.backgroundApplied = t.m_applied;
            t.m_applied = true;
            break;
        }
        case Tag::CompositeCallout: {
            auto& t = static_cast<CompositeCalloutTag&>(tag);
            f.partOpen = true;
            if (t.m_position.Get() != nullptr)
                f.partPosition = &t.m_position;
            if (t.m_hAlign.Get() != nullptr)
                f.partHAlign = &t.m_hAlign;
            if (t.m_vAlign.Get() != nullptr)
                f.partVAlign = &t.m_vAlign;
            // Offsets and the box flag come from this tag alone, set or not, whereas the position
            // and alignments above fall back to an enclosing callout tag.
            f.partX = {t.m_xOffset, t.m_xOffsetSet};
            f.partY = {t.m_yOffset, t.m_yOffsetSet};
            f.splitOffset = {t.m_splitOffset, t.m_splitOffsetSet};
            f.boxed = {t.m_boxed, t.m_boxedSet};
            break;
        }
        case Tag::NimbrelVMC: {
            auto& t = static_cast<NimbrelVMCTag&>(tag);
            f.offsetOpen = true;
            // Nested offsets replace each other and are not added up.
            f.offsetX = t.m_xOffset;
            f.offsetY = t.m_yOffset;
            break;
        }
        case Tag::Link: {
            auto& t = static_cast<LinkTag&>(tag);
            f.linkOpen = true;
            f.linkAddress = &t.m_url;
            // A url that fails the check is not dropped here; the result merely chooses the kind
            // that ApplyLink passes with it.
            f.linkSafe = Qon::SafeUriChecker::IsSafeUri(t.m_url.View());
            break;
        }
        case Tag::NoLink:
            f.noLinkOpen = true;
            break;
        default:  // paragraph, list and unknown tags
            break;
    }
}

HRESULT ApplyRunFormat(const RunFormat& f, const RunTarget& target, const OLECHAR* text,
                       ParseParam& param) {
    HRESULT hr = S_OK;
    // The flag covers font tags that have closed, fontTouched those still open. Either way the
    // font is built anew from the base font.
    if (param.bFontChanged != 0 || f.fontTouched) {
        hr = ApplyFont(f, target, text);
        if (FAILED(hr))
            return hr;
    }
    if (param.bColorChanged != 0) {
        hr = ApplyColor(f, target);
        if (FAILED(hr))
            return hr;
    }
    // Offset and link are handled without a condition here because both functions look at the
    // flags and open tags themselves.
    ApplyOffset(f, target, param);
    // The position is required: ApplyPart dereferences it, so a callout tag without one sets no
    // part.
    if ((param.bPartChanged != 0 || f.partOpen) && f.partPosition != nullptr) {
        hr = ApplyPart(f, target);
        if (FAILED(hr))
            return hr;
    }
    if (param.bBackgroundChanged != 0 || !f.backgroundApplied) {
        hr = ApplyBackground(f, target);
        if (FAILED(hr))
            return hr;
    }
    ApplyLink(f, target, param);
    // The flags describe changes up to this run and must not carry over, or the next run would
    // repeat the closings at its own position. A failure above returns before this line and leaves
    // them raised.
    param = ParseParam{0, 0, 0, 0, 0, 0, 0};
    return S_OK;
}

}  // namespace ZKR::tagtext
