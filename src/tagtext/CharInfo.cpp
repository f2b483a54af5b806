/*
 * Gathers a character's formatting from its font, text symbol, background symbol and paragraph
 * format into a CharInfo, and compares two such records. The Read methods fill separate groups of
 * fields and do not depend on one another's order. IsSameFormat gives a single answer, while
 * DifferenceMask tells which groups changed but leaves out the background, callout part and list
 * fields. Both rest on the same helpers for fonts, colours and URLs, and the canvas is only handed
 * on to the colour comparison.
 */
#include "tagtext/CharInfo.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/IZKRCanvas.h"
#include "engine/effects/IZKRGeometricEffectChain.h"
#include "engine/effects/IZKRPaddingEffect.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "ostrivel/IZKRTextDraw.h"
#include "tagtext/ColorPercent.h"

namespace ZKR {

namespace {

bool NamesEqual(const Qon::BString& a, const Qon::BString& b) {
    return a.CompareNoCase(b) == 0;
}

// Element by element with ==, so a NaN coordinate never matches.
bool CoordinatesEqual(const std::vector<double>& a, const std::vector<double>& b) {
    // The form with four iterators compares the lengths too, so fonts with different axis counts
    // are unequal and neither vector is read past its end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Both set and equal, or both unset.
bool SameColor(IZKRColor* a, IZKRColor* b, IZKRCanvas* infoCanvas) {
    // Two unset colours have to be caught here, because ColorsEqual answers false for any null.
    if (a == nullptr || b == nullptr)
        return a == b;
    return ColorsEqual(a, b, infoCanvas);
}

bool LinkDiffers(const CharInfo& a, const CharInfo& b) {
    // Kind and URL count even when neither side has a link.
    return a.hasLink != b.hasLink || a.linkKind != b.linkKind || !UrlsEqual(a.linkUrl, b.linkUrl);
}

// A colour standing alone is a background only when it is RGB or CMYK and
// not (nearly) fully transparent.
bool VisibleAlone(IZKRColor* color) {
    if (auto cmyk = QueryAs<IZKRCMYKColor>(color))
        return AlphaPercent(cmyk.Get()) != 0.0;
    if (auto rgb = QueryAs<IZKRRGBColor>(color))
        return AlphaPercent(rgb.Get()) != 0.0;
    return false;
}

// An unset colour and an invisible one count as the same background. SameColor is stricter: there,
// set against unset is a difference whatever the transparency.
bool BackgroundColorDiffers(IZKRColor* a, IZKRColor* b, IZKRCanvas* infoCanvas) {
    if (a != nullptr && b != nullptr)
        return !ColorsEqual(a, b, infoCanvas);
    if (a != nullptr)
        return VisibleAlone(a);
    if (b != nullptr)
        return VisibleAlone(b);
    return false;
}

// The colour of a pattern that is a solid pattern; null otherwise.
ComPtr<IZKRColor> SolidColorOf(IZKRPattern* pattern) {
    ComPtr<IZKRColor> color;
    if (auto solid = QueryAs<IZKRSolidPattern>(pattern))
        solid->GetColor(color.Put());
    return color;
}

}  // namespace

// A null string equals only another null, not an empty one. Unlike font names, URLs are compared
// with regard to case.
bool UrlsEqual(const Qon::BString& a, const Qon::BString& b) {
    if (a.Get() == nullptr || b.Get() == nullptr)
        return a.Get() == b.Get();
    return a.View() == b.View();
}

// The named instance and the axis names are not consulted: two fonts at the same coordinates are
// equal whichever instance name was found.
bool FontDiffers(const CharInfo& a, const CharInfo& b) {
    return !NamesEqual(a.fontName, b.fontName) || !NamesEqual(a.fontStyle, b.fontStyle) ||
           !CoordinatesEqual(a.variationCoords, b.variationCoords) || !(a.fontSize == b.fontSize);
}

bool ColorsEqual(IZKRColor* a, IZKRColor* b, IZKRCanvas* infoCanvas) {
    if (a == nullptr || b == nullptr)
        return false;
    // Starting from false means that a comparison which fails without writing a result counts as
    // unequal.
    VARIANT_BOOL equal = VARIANT_FALSE;
    a->IsEqual(b, infoCanvas, &equal);
    return equal != VARIANT_FALSE;
}

bool BackgroundDiffers(const CharInfo& a, const CharInfo& b, IZKRCanvas* infoCanvas) {
    // Width and padding are compared even when neither side has a background colour.
    return BackgroundColorDiffers(a.backgroundFill.Get(), b.backgroundFill.Get(), infoCanvas) ||
           BackgroundColorDiffers(a.backgroundOutline.Get(), b.backgroundOutline.Get(),
                                  infoCanvas) ||
           !(a.backgroundWidth == b.backgroundWidth) ||
           !(a.backgroundPadding == b.backgroundPadding);
}

// The plain fields come first and the colour comparisons last, so a difference in the former ends
// the chain before any colour object is called. The callout parts are compared by negating their
// inequality, the operator declared for them. A NaN in any compared number makes a record differ
// even from itself.
bool CharInfo::IsSameFormat(const CharInfo& a, const CharInfo& b, IZKRCanvas* infoCanvas) {
    return a.underline == b.underline && a.allCaps == b.allCaps && a.charSpacing == b.charSpacing &&
           a.charWidth == b.charWidth && NamesEqual(a.fontName, b.fontName) &&
           NamesEqual(a.fontStyle, b.fontStyle) &&
           CoordinatesEqual(a.variationCoords, b.variationCoords) && a.leading == b.leading &&
           a.leadingType == b.leadingType && a.alignment == b.alignment &&
           a.smallCaps == b.smallCaps && a.subscript == b.subscript &&
           a.superscript == b.superscript && a.wordSpacing == b.wordSpacing &&
           a.fontSize == b.fontSize && !(a.PartState() != b.PartState()) && a.hasVmc == b.hasVmc &&
           a.hasLink == b.hasLink && a.linkKind == b.linkKind && a.listId == b.listId &&
           a.listLevel == b.listLevel && a.listType == b.listType && a.listItem == b.listItem &&
           UrlsEqual(a.linkUrl, b.linkUrl) && SameColor(a.color.Get(), b.color.Get(), infoCanvas) &&
           !BackgroundDiffers(a, b, infoCanvas);
}

// Each group sets its own bit, so a change of size and underline gives CharInfoFontDiffers |
// CharInfoUnderlineDiffers. A zero mask does not imply IsSameFormat, since a changed background or
// list item sets no bit.
uint32_t CharInfo::DifferenceMask(const CharInfo& previous, const CharInfo& current,
                                  IZKRCanvas* infoCanvas) {
    const CharInfo& p = previous;
    const CharInfo& c = current;
    uint32_t mask = 0;
    if (FontDiffers(p, c))
        mask |= CharInfoFontDiffers;
    if (!SameColor(p.color.Get(), c.color.Get(), infoCanvas))
        mask |= CharInfoColorDiffers;
    if (p.underline != c.underline)
        mask |= CharInfoUnderlineDiffers;
    if (p.allCaps != c.allCaps)
        mask |= CharInfoAllCapsDiffers;
    if (p.smallCaps != c.smallCaps)
        mask |= CharInfoSmallCapsDiffers;
    if (p.superscript != c.superscript)
        mask |= CharInfoSuperscriptDiffers;
    if (p.subscript != c.subscript)
        mask |= CharInfoSubscriptDiffers;
    // Spacing and width share one bit, so the mask alone does not tell which of them changed.
    if (!(p.charSpacing == c.charSpacing) || !(p.charWidth == c.charWidth))
        mask |= CharInfoCharSpacingDiffers;
    if (!(p.wordSpacing == c.wordSpacing))
        mask |= CharInfoWordSpacingDiffers;
    if (!(p.leading == c.leading) || p.leadingType != c.leadingType)
        mask |= CharInfoLeadingDiffers;
    if (p.alignment != c.alignment)
        mask |= CharInfoAlignmentDiffers;
    if (LinkDiffers(p, c))
        mask |= CharInfoLinkDiffers;
    return mask;
}

// A null font leaves the record as it was. The getters' result codes are not read; each local
// starts with a default, which stands when a getter writes nothing.
void CharInfo::ReadFont(CharInfo& r, IZKRFont* font) {
    if (font == nullptr)
        return;
    VARIANT_BOOL underline = VARIANT_FALSE;
    font->get_Underline(&underline);
    r.underline = underline != 0;
    LONG caseWord = 0;
    font->get_Case(&caseWord);
    r.allCaps = caseWord == 2;
    LONG effects = 0;
    font->get_Effects(&effects);
    r.superscript = (effects & ZKRFontEffectSuperscript) != 0;
    r.subscript = (effects & ZKRFontEffectSubscript) != 0;
    r.smallCaps = (effects & ZKRFontEffectSmallCaps) != 0;
    font->get_Name(r.fontName.Put());
    font->get_Style(r.fontStyle.Put());
    double size = 0.0;
    font->get_Size(&size);
    r.fontSize = size;

    VARIANT_BOOL variable = VARIANT_FALSE;
    font->get_IsVariable(&variable);
    // For a font that is not variable, the variation fields and the named instance keep what the
    // record held before.
    if (variable == VARIANT_TRUE) {
        LONG axisCount = 0;
        font->get_AxisCount(&axisCount);
        LONG coordinateCount = 0;
        font->get_CoordinateCount(&coordinateCount);
        // A negative count has to become 0 before the cast, or it would turn into an enormous
        // size.
        const size_t n = static_cast<size_t>(std::max<LONG>(axisCount, 0));
        r.variationCoords.resize(n, 0.0);
        r.variationAxes.resize(n);
        // The font's coordinates are used only when there is one for each axis. With two axes and
        // no coordinates, both take their axis default.
        const bool explicitCoordinates = coordinateCount == axisCount;
        if (explicitCoordinates)
            font->GetCoordinates(axisCount, r.variationCoords.data());
        for (size_t i = 0; i < n; ++i) {
            Qon::BString displayName;
            ZKRVariationAxisRange range;
            font->GetAxis(static_cast<LONG>(i), r.variationAxes[i].Put(), displayName.Put(),
                          &range);
            // With a range of 100 to 900, a coordinate of 950 becomes 900. With the range
            // reversed, 500 is first raised to 900 and then cut to 100, so the result is always
            // the stated maximum.
            double& coordinate = r.variationCoords[i];
            // Written as std::max/min rather than std::clamp: an axis whose
            // range is given the wrong way round must not be undefined.
            coordinate = explicitCoordinates
                             ? std::min(std::max(coordinate, range.minimum), range.maximum)
                             : range.defaultValue;
        }
        r.hasVariations = true;

        LONG instanceCount = 0;
        font->get_NamedInstanceCount(&instanceCount);
        Qon::BString current;
        font->get_NamedInstance(current.Put());
        std::vector<double> coordinates(n);
        // When the font names its current instance, the match is by name without regard to case.
        // Otherwise the first instance with the same coordinates gives the name. If nothing
        // matches, namedInstance is left alone.
        for (LONG j = 0; j < instanceCount; ++j) {
            Qon::BString name;
            // The buffer is shared by all rounds, so without this reset an instance that writes
            // too few values would keep some from the one before.
            std::fill(coordinates.begin(), coordinates.end(), 0.0);
            font->GetNamedInstance(j, name.Put(), axisCount, coordinates.data());
            if (current.Get() != nullptr) {
                if (name.CompareNoCase(current) != 0)
                    continue;
                r.namedInstance = std::move(name);
                // Explicit coordinates take precedence over those of the instance; without them
                // the instance's values replace the axis defaults set above.
                if (!explicitCoordinates)
                    r.variationCoords = coordinates;
                break;
            }
            // The comparison is exact and uses the clamped coordinates, or the axis defaults when
            // the font gave none.
            if (coordinates == r.variationCoords) {
                r.namedInstance = std::move(name);
                break;
            }
        }
    }

    double spacing = 0.0;
    font->get_CharacterSpacing(&spacing);
    r.charSpacing = spacing;
    double width = 0.0;
    font->get_CharacterWidth(&width);
    // The width is kept as a whole percentage of the font size, so 6 at size 12 gives 50. It
    // relies on fontSize having been read above, and a zero size is kept out of the division.
    r.charWidth = r.fontSize == 0.0 ? 1.0 : std::round(width / r.fontSize * 100.0);
    double wordSpacing = 0.0;
    font->get_WordSpacing(&wordSpacing);
    r.wordSpacing = wordSpacing;
}

void CharInfo::ReadTextDraw(CharInfo& r, IZKRTextDraw* draw) {
    // Clearing first means that a null draw, or one that is not a paint symbol, ends with no
    // colour instead of an earlier one.
    r.color = nullptr;
    if (auto symbol = QueryAs<IZKRPaintSymbol>(draw))
        symbol->QueryColor(r.color.Put());
}

// Covers exactly the four fields ReadBackground can fill. The colour objects are shared, not
// cloned.
void CopyBackground(const CharInfo& from, CharInfo& to) {
    to.backgroundFill = from.backgroundFill;
    to.backgroundOutline = from.backgroundOutline;
    to.backgroundWidth = from.backgroundWidth;
    to.backgroundPadding = from.backgroundPadding;
}

// Walks the symbol's painting operations in order, so a later solid fill or stroke replaces what
// an earlier one set. Nothing is reset first: fields that no operation supplies keep their values.
void CharInfo::ReadBackground(CharInfo& r, IUnknown* attribute) {
    auto symbol = QueryAs<IZKRPaintSymbol>(attribute);
    if (!symbol)
        return;
    ComPtr<IZKRPaintingOpCollection> ops;
    symbol->get_PaintingOpCollection(ops.Put());
    if (!ops)
        return;
    LONG count = 0;
    ops->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IUnknown> op;
        ops->get_ElementInternal(i, op.Put());
        if (auto fill = QueryAs<IZKRSimpleFillOp>(op.Get())) {
            ComPtr<IZKRPattern> pattern;
            fill->get_Pattern(pattern.Put());
            // Without this test a fill that is not solid would erase the colour of an earlier one,
            // because SolidColorOf answers null for it.
            if (QueryAs<IZKRSolidPattern>(pattern.Get()))
                r.backgroundFill = SolidColorOf(pattern.Get());
        } else if (auto stroke = QueryAs<IZKRSimpleStrokeOp>(op.Get())) {
            ComPtr<IZKRPattern> pattern;
            stroke->get_Pattern(pattern.Put());
            if (QueryAs<IZKRSolidPattern>(pattern.Get()))
                r.backgroundOutline = SolidColorOf(pattern.Get());
            double width = 0.0;
            stroke->get_Width(&width);
            // The width is taken from a stroke of any pattern, so it can be set while the outline
            // colour is not.
            r.backgroundWidth = width;
            ComPtr<IZKRGeometricEffect> effect;
            // The geometric effect is reached through the general painting operation interface, so
            // the same object is queried once more.
            if (auto paintingOp = QueryAs<IZKRPaintingOp>(op.Get()))
                paintingOp->get_GeometricEffect(effect.Put());
            if (auto list = QueryAs<IZKRGeometricEffectList>(effect.Get())) {
                LONG effects = 0;
                list->get_Count(&effects);
                ComPtr<IZKRGeometricEffect> first;
                // Only the first effect in the list is examined. Padding further down, or an
                // effect that is not held in a list, leaves backgroundPadding unchanged.
                if (effects > 0)
                    list->get_Element(0, first.Put());
                if (auto padding = QueryAs<IZKRPaddingEffect>(first.Get())) {
                    double value = 0.0;
                    padding->get_Padding(&value);
                    r.backgroundPadding = value;
                }
            }
        }
    }
}

// A null format leaves leading and alignment as they were.
void CharInfo::ReadParagraphFormat(CharInfo& r, IZKRParagraphFormat* format) {
    if (format == nullptr)
        return;
    double leading = 0.0;
    format->get_Leading(&leading);
    r.leading = leading;
    LONG type = 0;
    format->get_LeadingType(&type);
    r.leadingType = static_cast<uint32_t>(type);
    // Kinds 4 and 5 are stored as 3, so characters that differ only in the kind of justification
    // compare equal in IsSameFormat and set no bit in DifferenceMask. Other values pass through
    // unchanged, as 2 stays 2.
    LONG alignment = 0;
    format->get_Alignment(&alignment);
    // The three justified kinds are one alignment in markup.
    r.alignment = alignment >= 3 && alignment <= 5 ? 3u : static_cast<uint32_t>(alignment);
}

}  // namespace ZKR
