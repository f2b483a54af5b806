/*
 * Translates callout part values between words and numbers, reads a part from a property set and
 * compares two parts. Each word table is indexed by the stored number, so reading searches a table
 * for the word and the word functions index it the other way. The inequality treats an optional
 * value as meaningful only when its flag is set, which is why the reader sets value and flag
 * together.
 */
#include "tagtext/CalloutPart.h"

#include <array>

#include "com/OleAuto.h"
#include "host/IHostPropertySet.h"
#include "qoncore/BString.h"
#include "qoncore/CaseFolding.h"

namespace ZKR {

namespace {

// The order is the numbering: "topright" is 3 because it stands at index 3, so moving an entry
// changes the meaning of stored values.
constexpr std::array<std::u16string_view, 10> c_positionWords = {
    u"middle", u"topleft",    u"top",    u"topright",    u"left",
    u"right",  u"bottomleft", u"bottom", u"bottomright", u"floating"};
constexpr std::array<std::u16string_view, 4> c_horizontalWords = {u"left", u"right", u"center",
                                                                  u"justify"};
// The numbers differ from the horizontal ones: "center" is 1 here but 2 there.
constexpr std::array<std::u16string_view, 4> c_verticalWords = {u"top", u"center", u"baseline",
                                                                u"bottom"};

// The index of `word` among `words` without regard to case, or `otherwise`.
template <size_t N>
uint32_t IndexOfWord(const std::array<std::u16string_view, N>& words, std::u16string_view word,
                     uint32_t otherwise) {
    for (size_t i = 0; i < N; ++i)
        if (Qon::CompareNoCase(words[i], word) == 0)
            return static_cast<uint32_t>(i);
    return otherwise;
}

// Optional values differ when exactly one is given, or both and unequal.
template <class T>
bool OptionalDiffers(bool hasA, T a, bool hasB, T b) {
    // Values without a flag are ignored: with both flags off, 1 and 2 do not differ.
    return hasA != hasB || (hasA && a != b);
}

// Reads one property into `value` (cleared first); true when it is set and
// of type `vt`.
bool ReadProperty(IHostPropertySet* properties, const char16_t* name, VARTYPE vt,
                  zolt::Variant& value) {
    // One variant serves a whole series of reads, so clearing releases the previous string and
    // keeps a stale value from passing the type test below.
    VariantClear(&value);
    const Qon::BString key(name);
    // No conversion takes place: an integer stored where a double is expected counts as unset.
    return properties->GetProperty(key, &value) == S_OK && value.vt == vt;
}

}  // namespace

bool operator!=(const CalloutPartState& a, const CalloutPartState& b) noexcept {
    if (!a.present || !b.present)
        return a.present != b.present;
    const CalloutPart& p = a.part;
    const CalloutPart& q = b.part;
    // Negated equality makes a NaN offset differ even from itself.
    return p.position != q.position ||
           OptionalDiffers(p.hasHorizontalAlignment, p.horizontalAlignment,
                           q.hasHorizontalAlignment, q.horizontalAlignment) ||
           OptionalDiffers(p.hasVerticalAlignment, p.verticalAlignment, q.hasVerticalAlignment,
                           q.verticalAlignment) ||
           !(p.xOffset == q.xOffset) || !(p.yOffset == q.yOffset) ||
           !(p.splitOffset == q.splitOffset) ||
           OptionalDiffers(p.hasBoxed, p.boxed, q.hasBoxed, q.boxed);
}

std::u16string_view PositionWord(uint32_t position) noexcept {
    return position < c_positionWords.size() ? c_positionWords[position] : std::u16string_view();
}

std::u16string_view VerticalAlignmentWord(uint32_t alignment) noexcept {
    return alignment < c_verticalWords.size() ? c_verticalWords[alignment] : std::u16string_view();
}

std::u16string_view AlignmentName(uint32_t alignment) noexcept {
    // This has to come before the table lookup, because 4 and 5 lie beyond its four entries.
    if (alignment >= 3 && alignment <= 5)
        return u"justify";
    return alignment < c_horizontalWords.size() ? c_horizontalWords[alignment]
                                                : std::u16string_view();
}

// Each property is read independently, and one that is missing or of another type leaves the
// member's default.
CalloutPart ReadCalloutPart(IHostPropertySet* properties) {
    CalloutPart part;
    if (properties == nullptr)
        return part;
    zolt::Variant value;
    // An unknown word falls back to 0, "middle". Position has no flag, so that result looks the
    // same as a missing property.
    if (ReadProperty(properties, u"position", VT_BSTR, value))
        part.position = IndexOfWord(c_positionWords, Qon::BString(value.bstrVal).View(), 0);
    if (ReadProperty(properties, u"horizontalAlignment", VT_BSTR, value)) {
        // An unknown word becomes 2, "center", and still sets the flag, unlike a missing property.
        part.horizontalAlignment =
            IndexOfWord(c_horizontalWords, Qon::BString(value.bstrVal).View(), 2);
        part.hasHorizontalAlignment = true;
    }
    if (ReadProperty(properties, u"verticalAlignment", VT_BSTR, value)) {
        // The fallback 2 means "baseline" in this table.
        part.verticalAlignment =
            IndexOfWord(c_verticalWords, Qon::BString(value.bstrVal).View(), 2);
        part.hasVerticalAlignment = true;
    }
    if (ReadProperty(properties, u"xOffset", VT_R8, value))
        part.xOffset = value.dblVal;
    if (ReadProperty(properties, u"yOffset", VT_R8, value))
        part.yOffset = value.dblVal;
    if (ReadProperty(properties, u"splitOffset", VT_R8, value))
        part.splitOffset = value.dblVal;
    if (ReadProperty(properties, u"isPartWithinCalloutBox", VT_BOOL, value)) {
        part.boxed = value.boolVal != 0;
        part.hasBoxed = true;
    }
    return part;
}

}  // namespace ZKR
