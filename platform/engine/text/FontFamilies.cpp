/*
 * Looks up variable font families by name in a table fixed at compile time. The entries are views
 * and spans over the arrays below, which last as long as the program, so a returned family may be
 * kept and must not be freed.
 */
#include "engine/text/FontFamilies.h"

#include <algorithm>
#include <iterator>

namespace ZKR {

namespace {

constexpr FontVariationAxis c_ZoltVariableAxes[] = {
    {u"wght", u"Weight", {100.0, 400.0, 900.0}},
    {u"wdth", u"Width", {75.0, 100.0, 125.0}},
};

// Values follow the order of c_ZoltVariableAxes, weight before width; reordering the axes means
// reordering these too.
constexpr double c_RegularCoordinates[] = {400.0, 100.0};
constexpr double c_BoldCoordinates[] = {700.0, 100.0};
constexpr double c_CondensedCoordinates[] = {400.0, 75.0};

constexpr FontNamedInstance c_ZoltVariableInstances[] = {
    {u"Regular", c_RegularCoordinates},
    {u"Bold", c_BoldCoordinates},
    {u"Condensed", c_CondensedCoordinates},
};

constexpr FontFamily c_VariableFamilies[] = {
    {u"Zolt Variable", c_ZoltVariableAxes, c_ZoltVariableInstances},
};

// Shifts A to Z only, so 'B' (66) becomes 'b' (98). Accented letters pass unchanged and must match
// exactly.
constexpr char16_t Fold(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

const FontFamily* FindVariableFontFamily(std::u16string_view name) {
    const auto found =
        std::find_if(std::begin(c_VariableFamilies), std::end(c_VariableFamilies),
                     [&](const FontFamily& f) { return FontNamesEqual(f.name, name); });
    return found == std::end(c_VariableFamilies) ? nullptr : &*found;
}

bool FontNamesEqual(std::u16string_view a, std::u16string_view b) {
    // Giving both ends makes std::equal compare lengths too, so a mere prefix does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

}  // namespace ZKR
