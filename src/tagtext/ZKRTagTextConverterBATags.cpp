// The back converter's tag writers: the opening texts with their
// attributes, the closing texts and the escaping of text.
#include <algorithm>
#include <array>
#include <iterator>

#include "engine/color/ColorInterfaces.h"
#include "tagtext/ColorPercent.h"
#include "tagtext/MarkupNumbers.h"
#include "tagtext/ZKRTagTextConverterBA.h"

namespace ZKR {

namespace {

// Names by tag value; the three colour tags share one.
constexpr std::array<std::u16string_view, 27> c_tagNames = {
    u"FNT",  u"CLR",  u"CLR",  u"CLR",  u"BOL",  u"ITA",  u"UND",    u"ACP", u"SCP",
    u"SUP",  u"SUB",  u"CHR",  u"WRD",  u"LIN",  u"BGD",  u"PART",   u"VMC", u"ALIGN",
    u"_BOL", u"_ITA", u"_UND", u"_SUP", u"_SUB", u"LINK", u"NOLINK", u"LST", u"ITM"};

std::u16string_view NameOf(Tag tag) {
    const auto index = static_cast<size_t>(tag);
    // The table is indexed by the enum's value, so its order has to follow the order of Tag. A tag
    // beyond the table gets an empty name, for which no opening or closing text is produced.
    return index < c_tagNames.size() ? c_tagNames[index] : std::u16string_view();
}

bool IsWhiteSpace(char16_t c) {
    // Just these five characters separate the parts of a tag; a no-break space, for example,
    // counts as part of a name or value.
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ';
}

char16_t FoldAscii(char16_t c) {
    // Works on the 26 ASCII capitals alone, so Q becomes q while an accented capital stays as it
    // is.
    return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c;
}

// Whether `text` at `pos` begins with `lower` (lower-case ASCII) without
// regard to case.
bool StartsWithNoCase(std::u16string_view text, size_t pos, std::u16string_view lower) {
    // The subtraction is unsigned, so pos must not lie beyond the end of the text.
    if (text.size() - pos < lower.size())
        return false;
    for (size_t i = 0; i < lower.size(); ++i)
        if (FoldAscii(text[pos + i]) != lower[i])
            return false;
    return true;
}

// The length of the predefined entity reference "&...;" at `pos`, or 0
// when the "&" there starts none.
size_t ReferenceLength(std::u16string_view text, size_t pos) {
    static constexpr std::u16string_view c_references[] = {u"gt;", u"lt;", u"amp;", u"apos;",
                                                           u"quot;"};
    // The table leaves out the "&", which the caller has already seen, and the 1 puts it back into
    // the length: for "amp;" the result is 5. Capitals match too. Numeric references are not in
    // the table, so their "&" is escaped.
    for (const std::u16string_view reference : c_references)
        if (StartsWithNoCase(text, pos + 1, reference))
            return 1 + reference.size();
    return 0;
}

// Appends the escaped character at `pos` (one of & < > " ') and returns the
// characters consumed.
size_t AppendEscaped(std::u16string& out, std::u16string_view text, size_t pos) {
    switch (text[pos]) {
        case u'&':
            // A reference that is already there is copied whole, so that escaping does not turn it
            // into an escaped "&" followed by its name. A lone "&" consumes one character and
            // writes five.
            if (const size_t reference = ReferenceLength(text, pos)) {
                out.append(text.substr(pos, reference));
                return reference;
            }
            out += u"&amp;";
            return 1;
        case u'<':
            out += u"&lt;";
            return 1;
        case u'>':
            out += u"&gt;";
            return 1;
        case u'"':
            out += u"&quot;";
            return 1;
        case u'\'':
            out += u"&apos;";
            return 1;
        // Other characters go through unchanged, so the returned count is at least 1 and the
        // callers' loops move on.
        default:
            out += text[pos];
            return 1;
    }
}

// Whether the "<" at `pos` opens or closes a BSE or DYN tag that the text
// carries through.
bool IsPassThroughTag(std::u16string_view text, size_t pos) {
    // At least four characters have to follow the "<": a three-letter name and one more, or a
    // slash and the name. This also keeps the read of the next character inside the text.
    if (text.size() - pos - 1 < 4)
        return false;
    size_t name = pos + 1;
    if (text[name] == u'/')
        ++name;
    // The comparison covers the first three letters, in either case, so a longer name that begins
    // with them is carried through as well.
    return StartsWithNoCase(text, name, u"bse") || StartsWithNoCase(text, name, u"dyn");
}

// Copies the tag at `pos` through its first ">" outside a quoted value, or
// to the end of the text; returns the position after it.
size_t CopyTag(std::u16string& out, std::u16string_view text, size_t pos) {
    const size_t n = text.size();
    // Copies characters as long as the condition holds and moves i along; it stops at the end of
    // the text, so the steps below can use it on an unfinished tag.
    const auto copyWhile = [&](size_t& i, auto keep) {
        while (i < n && keep(text[i]))
            out += text[i++];
    };
    const auto copyWhiteSpace = [&](size_t& i) { copyWhile(i, IsWhiteSpace); };
    size_t i = pos;
    out += text[i++];  // "<"
    if (i < n && text[i] == u'/')
        out += text[i++];
    // The name reaches to white space or ">", so a slash directly before the ">" is copied as part
    // of it.
    copyWhile(i, [](char16_t c) { return !IsWhiteSpace(c) && c != u'>'; });
    while (i < n) {
        const char16_t c = text[i];
        if (c == u'>') {
            out += c;
            return i + 1;
        }
        if (IsWhiteSpace(c)) {
            copyWhiteSpace(i);
            continue;
        }
        // An attribute name, which is empty when white space stood before the "=". The "=" is then
        // consumed just below, so each turn of the loop copies at least one character and the loop
        // ends.
        copyWhile(i, [](char16_t d) { return d != u'=' && !IsWhiteSpace(d) && d != u'>'; });
        if (i < n && text[i] == u'=') {
            out += text[i++];
            copyWhiteSpace(i);
            if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
                const char16_t quote = text[i];
                out += text[i++];
                // Inside quotes a ">" is ordinary text. In a value such as "x>y" the tag goes on
                // to the closing quote and beyond; ending at the first ">" would let the rest be
                // escaped as text.
                copyWhile(i, [quote](char16_t d) { return d != quote; });
                // The closing quote is absent when the text ends inside the value.
                if (i < n)
                    out += text[i++];
            } else {
                // A value without quotes ends at white space or at the ">" that closes the tag.
                copyWhile(i, [](char16_t d) { return !IsWhiteSpace(d) && d != u'>'; });
            }
        }
    }
    // Reached when the text ends before the tag does; what there was has been copied, and the
    // position is the end of the text.
    return i;
}

// An XML name: a letter or "_" first, then letters, digits, "_", "-" or
// ".". Only ASCII counts, which every axis tag is.
bool IsXmlName(std::u16string_view name) {
    const auto letter = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    };
    // The empty name is refused before its first character is read.
    if (name.empty() || !letter(name[0]))
        return false;
    // Digits, "-" and "." are allowed from the second character on: "wght" and "a1" pass, "1a" and
    // "a b" do not.
    for (const char16_t c : name.substr(1))
        if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'-' && c != u'.')
            return false;
    return true;
}

void AppendNumberAttribute(std::u16string& out, std::u16string_view name, double value) {
    ZKRTagTextConverterBA::AppendAttribute(out, name, NumberText(value));
}

void AppendIntegerAttribute(std::u16string& out, std::u16string_view name, int64_t value) {
    ZKRTagTextConverterBA::AppendAttribute(out, name, IntegerText(value));
}

// The attribute names of one colour: plain for text and fills, prefixed
// for background outlines.
struct ColorNames {
    // Lets the same writers serve both sets of names. The two constants below are filled by
    // position, so a change in the order of these fields has to be made in them too.
    std::u16string_view red, green, blue, cyan, magenta, yellow, black, alpha;
};
constexpr ColorNames c_colorNames = {u"red",     u"green",  u"blue",  u"cyan",
                                     u"magenta", u"yellow", u"black", u"alpha"};
constexpr ColorNames c_outlineNames = {u"outline_red",   u"outline_green",   u"outline_blue",
                                       u"outline_cyan",  u"outline_magenta", u"outline_yellow",
                                       u"outline_black", u"outline_alpha"};

void AppendCMYK(std::u16string& out, IZKRCMYKColor* color, const ColorNames& names) {
    // Zeroed first, so components that the call does not fill in are written from 0 and not from
    // stray memory.
    BYTE cmyk[4] = {};
    color->get_Components(cmyk);
    AppendIntegerAttribute(out, names.cyan, CMYKPercent(cmyk[0]));
    AppendIntegerAttribute(out, names.magenta, CMYKPercent(cmyk[1]));
    AppendIntegerAttribute(out, names.yellow, CMYKPercent(cmyk[2]));
    AppendIntegerAttribute(out, names.black, CMYKPercent(cmyk[3]));
}

void AppendRGB(std::u16string& out, IZKRRGBColor* color, const ColorNames& names) {
    // The bytes come in the order blue, green, red, alpha, so 10, 20, 30 are written as red 30,
    // green 20 and blue 10. The fourth byte is not used here; callers write the alpha themselves.
    BYTE bgra[4] = {};
    color->get_Components(bgra);
    AppendIntegerAttribute(out, names.red, bgra[2]);
    AppendIntegerAttribute(out, names.green, bgra[1]);
    AppendIntegerAttribute(out, names.blue, bgra[0]);
}

// The colour as an RGB colour: itself, or its conversion to kind 1.
ComPtr<IZKRRGBColor> AsRGB(IZKRColor* color) {
    // Tried first, so a colour that is already RGB is used as it is. The result is null if there
    // is no colour or its conversion gives none, and callers have to test it.
    if (auto rgb = QueryAs<IZKRRGBColor>(color))
        return rgb;
    ComPtr<IZKRColor> converted;
    if (color != nullptr)
        color->ConvertToKind(1, converted.Put());
    return QueryAs<IZKRRGBColor>(converted.Get());
}

// A background colour: its components unless it is fully transparent, then
// its alpha; nothing for a colour with no CMYK or RGB form.
void AppendBackgroundColor(std::u16string& out, IZKRColor* color, const ColorNames& names) {
    // CMYK is asked for first, because AsRGB would offer such a colour for conversion and its own
    // components would not be written.
    if (auto cmyk = QueryAs<IZKRCMYKColor>(color)) {
        const double alpha = AlphaPercent(cmyk.Get());
        // At an alpha of 0 the components are left out and the alpha stands alone, which still
        // tells a transparent colour from one that is not given.
        if (alpha != 0.0)
            AppendCMYK(out, cmyk.Get(), names);
        AppendNumberAttribute(out, names.alpha, alpha);
    } else if (auto rgb = AsRGB(color)) {
        const double alpha = AlphaPercent(rgb.Get());
        if (alpha != 0.0)
            AppendRGB(out, rgb.Get(), names);
        AppendNumberAttribute(out, names.alpha, alpha);
    }
}

std::u16string Opening(std::u16string_view name) {
    // The tag is left without its ">", so that attributes can be appended; the caller finishes it.
    std::u16string out = u"<";
    out += name;
    return out;
}

}  // namespace

void ZKRTagTextConverterBA::AppendAttribute(std::u16string& out, std::u16string_view name,
                                            std::u16string_view value) {
    // Starts with the blank that separates it from the tag name or the attribute before it, so
    // calls can simply follow one another.
    out += u' ';
    out += name;
    out += u"=\"";
    for (size_t i = 0; i < value.size();) {
        const char16_t c = value[i];
        // Quotes are escaped as well, since a bare one would end the value early. Unlike in
        // EscapeText, a BSE or DYN tag is not carried through here: its "<" is escaped like
        // others.
        if (c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'')
            i += AppendEscaped(out, value, i);
        else
            out += value[i++];
    }
    out += u'"';
}

std::u16string ZKRTagTextConverterBA::EscapeText(const OLECHAR* text, size_t length) {
    // A null text counts as empty whatever length comes with it.
    const std::u16string_view view(text != nullptr ? text : u"", text != nullptr ? length : 0);
    std::u16string out;
    out.reserve(view.size());
    for (size_t i = 0; i < view.size();) {
        const char16_t c = view[i];
        // The test for a carried tag has to come before the escaping, which would otherwise take
        // its "<". Note the two ways to move on: CopyTag returns a position, while AppendEscaped
        // returns the number of characters consumed.
        if (c == u'<' && IsPassThroughTag(view, i))
            i = CopyTag(out, view, i);
        else if (c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'')
            i += AppendEscaped(out, view, i);
        else
            out += view[i++];
    }
    return out;
}

std::u16string ZKRTagTextConverterBA::OpeningText(Tag tag) {
    // Gives the tag without attributes. A tag without a name, such as one past the end of the
    // table, gives an empty text.
    const std::u16string_view name = NameOf(tag);
    if (name.empty())
        return {};
    std::u16string out = Opening(name);
    out += u'>';
    return out;
}

std::u16string ZKRTagTextConverterBA::ClosingText(Tag tag) {
    // The three colour tags share a name, so they close with the same text whichever of them was
    // opened.
    const std::u16string_view name = NameOf(tag);
    if (name.empty())
        return {};
    std::u16string out = u"</";
    out += name;
    out += u'>';
    return out;
}

std::u16string ZKRTagTextConverterBA::FormatFontTag(bool sizeChanged, bool nameChanged,
                                                    bool styleChanged, bool instanceChanged,
                                                    bool coordinatesChanged, const CharInfo& r) {
    // Writes the attributes that changed and leaves the others to the enclosing font tag. If the
    // size alone changes, the tag carries the size and nothing else.
    std::u16string out = Opening(u"FNT");
    if (nameChanged)
        AppendAttribute(out, u"name", r.fontName.View());
    // A new font name brings its style along even when the style is unchanged, so the pair is
    // complete. An empty style is left out.
    if ((nameChanged || styleChanged) && !r.fontStyle.IsEmpty())
        AppendAttribute(out, u"style", r.fontStyle.View());
    // Axis values take precedence: when they are due, the named instance is not written, even if
    // it changed and even if no axis name could be used.
    if ((nameChanged || coordinatesChanged) && r.hasVariations) {
        // The two lists may differ in length; axes or coordinates without a partner are dropped.
        const size_t pairs = std::min(r.variationAxes.size(), r.variationCoords.size());
        for (size_t i = 0; i < pairs; ++i) {
            // An axis name is written as an attribute name: one that could
            // not be read back as such is left out with its value.
            const std::u16string_view axis = r.variationAxes[i].View();
            if (IsXmlName(axis))
                AppendNumberAttribute(out, axis, r.variationCoords[i]);
        }
    } else if (instanceChanged && !r.namedInstance.IsEmpty()) {
        AppendAttribute(out, u"named_instance", r.namedInstance.View());
    }
    if (sizeChanged)
        AppendNumberAttribute(out, u"size", r.fontSize);
    out += u'>';
    return out;
}

std::u16string ZKRTagTextConverterBA::FormatLinkTag(const CharInfo& r) {
    // Kind 1 has a tag of its own, which carries no address.
    if (r.linkKind == 1)
        return u"<NOLINK>";
    std::u16string out = Opening(u"LINK");
    // A link without an address still gives a tag, just without the attribute.
    if (!r.linkUrl.IsEmpty())
        AppendAttribute(out, u"url", r.linkUrl.View());
    out += u'>';
    return out;
}

// Tries CMYK first, then spot, then RGB with conversion. When no form fits, the tag comes out
// bare; OpeningPhase compares with exactly that text and then opens nothing, so the bare form must
// not change here alone.
std::u16string ZKRTagTextConverterBA::FormatColorTag(const CharInfo& r) {
    IZKRColor* color = r.color.Get();
    std::u16string out = Opening(u"CLR");
    if (auto cmyk = QueryAs<IZKRCMYKColor>(color)) {
        AppendCMYK(out, cmyk.Get(), c_colorNames);
        AppendNumberAttribute(out, u"alpha", AlphaPercent(cmyk.Get()));
    } else if (auto spot = QueryAs<IZKRSpotColor>(color)) {
        ComPtr<IZKRColorSpace> space;
        spot->get_ColorSpace(space.Put());
        ComPtr<IZKRColor> alternate;
        if (auto spotSpace = QueryAs<IZKRSpotColorSpace>(space.Get())) {
            ComPtr<IZKRColorSpace> alternateSpace;
            spotSpace->GetAlternateColor(alternateSpace.Put(), alternate.Put());
        }
        auto alternateCMYK = QueryAs<IZKRCMYKColor>(alternate.Get());
        auto alternateRGB = QueryAs<IZKRRGBColor>(alternate.Get());
        // A spot colour is written with the components of its alternate colour. If that is neither
        // CMYK nor RGB, nothing is added, not even the name, and the tag stays bare.
        if (alternateCMYK || alternateRGB) {
            Qon::BString name;
            spot->get_Name(name.Put());
            AppendAttribute(out, u"spotname", name.View());
            if (alternateCMYK)
                AppendCMYK(out, alternateCMYK.Get(), c_colorNames);
            else
                AppendRGB(out, alternateRGB.Get(), c_colorNames);
            AppendNumberAttribute(out, u"alpha", AlphaPercent(spot.Get()));
            // The largest 16-bit value, that is the full tint, stands if the colour does not fill
            // in its own.
            USHORT tint = 65535;
            spot->get_Tint(&tint);
            AppendNumberAttribute(out, u"tint", PercentOf16Bit(tint));
        }
    } else if (auto rgb = AsRGB(color)) {
        AppendRGB(out, rgb.Get(), c_colorNames);
        AppendNumberAttribute(out, u"alpha", AlphaPercent(rgb.Get()));
    }
    out += u'>';
    return out;
}

std::u16string ZKRTagTextConverterBA::FormatBackgroundTag(const CharInfo& r) {
    std::u16string out = Opening(u"BGD");
    if (r.backgroundFill)
        AppendBackgroundColor(out, r.backgroundFill.Get(), c_colorNames);
    // An outline counts only with both a colour and a width other than 0. The padding is written
    // inside this branch, so it is left out for a background that has a fill alone.
    if (r.backgroundOutline && r.backgroundWidth != 0.0) {
        AppendBackgroundColor(out, r.backgroundOutline.Get(), c_outlineNames);
        AppendNumberAttribute(out, u"width", r.backgroundWidth);
        if (r.backgroundPadding != 0.0)
            AppendNumberAttribute(out, u"padding", r.backgroundPadding);
    }
    out += u'>';
    return out;
}

std::u16string ZKRTagTextConverterBA::FormatPartTag(const CharInfo& r) {
    std::u16string out = Opening(u"PART");
    // Without a part the tag stays bare, which OpeningPhase recognises and does not push.
    if (r.hasPart) {
        const CalloutPart& p = r.part;
        AppendAttribute(out, u"position", PositionWord(p.position));
        // Optional values have a flag of their own, because their value alone cannot show whether
        // they were given. The offsets below have none: an offset of 0 is simply left out.
        if (p.hasHorizontalAlignment)
            AppendAttribute(out, u"h_align", AlignmentName(p.horizontalAlignment));
        if (p.hasVerticalAlignment)
            AppendAttribute(out, u"v_align", VerticalAlignmentWord(p.verticalAlignment));
        if (p.xOffset != 0.0)
            AppendNumberAttribute(out, u"x_offset", p.xOffset);
        if (p.yOffset != 0.0)
            AppendNumberAttribute(out, u"y_offset", p.yOffset);
        if (p.splitOffset != 0.0)
            AppendNumberAttribute(out, u"split_offset", p.splitOffset);
        // Three outcomes are possible: true, false, or no attribute at all.
        if (p.hasBoxed)
            AppendAttribute(out, u"boxed", p.boxed ? u"true" : u"false");
    }
    out += u'>';
    return out;
}

std::u16string ZKRTagTextConverterBA::FormatLineSpaceTag(bool typeChanged, const CharInfo& r) {
    static constexpr std::u16string_view c_types[] = {u"extra", u"multiple", u"exact"};
    std::u16string out = Opening(u"LIN");
    AppendNumberAttribute(out, u"leading", r.leading);
    // Type 0 is named only when the type changed. Going from "exact" back to type 0 writes
    // "extra", while a new leading within type 0 writes just the number.
    if (typeChanged || r.leadingType != 0)
        AppendAttribute(
            out, u"leading_type",
            r.leadingType < std::size(c_types) ? c_types[r.leadingType] : std::u16string_view());
    out += u'>';
    return out;
}

std::u16string ZKRTagTextConverterBA::FormatVMCTag(const CharInfo& r) {
    std::u16string out = Opening(u"VMC");
    // Zero offsets are left out, so the tag may be bare. Unlike a bare colour or part tag it is
    // still pushed, since PushVMCTag makes no such test.
    if (r.vmcOffsetX != 0.0)
        AppendNumberAttribute(out, u"x_offset", r.vmcOffsetX);
    if (r.vmcOffsetY != 0.0)
        AppendNumberAttribute(out, u"y_offset", r.vmcOffsetY);
    out += u'>';
    return out;
}

std::u16string ZKRTagTextConverterBA::FormatAlignTag(const CharInfo& r) {
    std::u16string out = Opening(u"ALIGN");
    AppendAttribute(out, u"horizontal", AlignmentName(r.alignment));
    out += u'>';
    return out;
}

std::u16string ZKRTagTextConverterBA::FormatCharacterSpaceTag(bool spacingChanged,
                                                              bool widthChanged,
                                                              const CharInfo& r) {
    std::u16string out = Opening(u"CHR");
    // The spacing is stored as a fraction and scaled by 100, so 0.05 becomes 5; the width is
    // written without scaling.
    if (spacingChanged)
        AppendIntegerAttribute(out, u"spacing", SaturatedRound(r.charSpacing * 100.0));
    if (widthChanged)
        AppendIntegerAttribute(out, u"width", SaturatedTruncate(r.charWidth));
    out += u'>';
    return out;
}

std::u16string ZKRTagTextConverterBA::FormatWordSpaceTag(const CharInfo& r) {
    std::u16string out = Opening(u"WRD");
    // Counted from normal spacing as 100: a stored 0 gives 100 and -0.2 gives 80, the same scale
    // that WriteBaseProperties uses.
    AppendIntegerAttribute(out, u"spacing", SaturatedRound((r.wordSpacing + 1.0) * 100.0));
    out += u'>';
    return out;
}

}  // namespace ZKR
