// VARIANT life cycle and type conversion. Every locale converts as US English
// (1033) does: "." is the decimal point and no thousands separators are read.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "com/ComPtr.h"
#include "com/OleAuto.h"

namespace {

// Lists the types that a variant can hold directly and that may also be the element of an array or
// the target of a reference. VT_EMPTY, VT_NULL and VT_VARIANT are left out because IsValidVartype
// treats them by separate rules.
bool IsScalarType(VARTYPE base) {
    switch (base) {
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_UI4:
        case VT_I8:
        case VT_UI8:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_R8:
        case VT_BOOL:
        case VT_ERROR:
        case VT_BSTR:
        case VT_UNKNOWN:
        case VT_DISPATCH:
            return true;
        default:
            return false;
    }
}

// Without modifiers, VT_EMPTY, VT_NULL and the scalar types are valid. With VT_ARRAY or VT_BYREF,
// VT_VARIANT becomes valid while VT_EMPTY and VT_NULL do not: an array of variants is accepted,
// but a bare VT_VARIANT or a reference to VT_EMPTY is not. Any other modifier bit is refused.
bool IsValidVartype(VARTYPE vt) {
    const VARTYPE base = vt & VT_TYPEMASK;
    const VARTYPE modifiers = vt & ~VT_TYPEMASK;
    if (modifiers & ~(VT_ARRAY | VT_BYREF))
        return false;
    if (modifiers == 0)
        return base == VT_EMPTY || base == VT_NULL || IsScalarType(base);
    return IsScalarType(base) || base == VT_VARIANT;
}

bool IsInterface(VARTYPE vt) {
    return vt == VT_UNKNOWN || vt == VT_DISPATCH;
}

// Makes `target` an independent copy of `source` (a valid variant); `target`
// holds nothing on entry. On failure it is left empty.
HRESULT DeepCopy(const VARIANT& source, VARIANT* target) {
    VariantInit(target);
    // The bitwise copy is enough for numbers and for VT_BYREF, whose pointer stays shared with the
    // source. The branches below replace only what the variant owns. Until they succeed, the work
    // stays in this local, so an early return leaves the target empty rather than pointing at the
    // source's data.
    VARIANT copy = source;
    if (!(source.vt & VT_BYREF)) {
        if (source.vt & VT_ARRAY) {
            const HRESULT hr = SafeArrayCopy(source.parray, &copy.parray);
            if (FAILED(hr))
                return hr;
        } else if (source.vt == VT_BSTR && source.bstrVal) {
            // Copying by byte length keeps embedded zeros and an odd trailing byte, which a copy
            // by character count would lose. A null BSTR skips this branch and stays null.
            copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(source.bstrVal),
                                                 SysStringByteLen(source.bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if (IsInterface(source.vt)) {
            // The temporary takes a reference of its own and Detach hands it to the copy, so
            // source and copy are each released once.
            copy.punkVal = ComPtr<IUnknown>(source.punkVal).Detach();
        }
    }
    *target = copy;
    return S_OK;
}

// --- conversion --------------------------------------------------------------

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Only the view shrinks; the result still points into the caller's buffer and lives no longer than
// it does.
std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only the text is folded to lower case, so the word must already be given in lower case.
bool EqualsAsciiNoCase(std::u16string_view text, std::string_view word) {
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(word[i]))
            return false;
    }
    return true;
}

// A decimal number read from text: value = digits x 10^exponent, with the
// digits free of leading and trailing zeros (empty for zero).
struct Decimal {
    bool negative = false;
    std::string digits;
    int64_t exponent = 0;
};

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Blanks, an optional sign, digits with an optional ".", an optional
// exponent, blanks. At least one digit in the mantissa.
bool ParseDecimal(std::u16string_view text, Decimal* out) {
    // Traced with "-12.50e1": the digits collected are 1250 with two of them after the point, so
    // the exponent is 1 - 2 = -1. Stripping the trailing zero gives 125 and exponent 0, that is
    // -125. The output is written only on success.
    text = Trim(text);
    size_t i = 0;
    Decimal d;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        d.negative = text[i] == u'-';
        ++i;
    }
    // Counts every digit, including the leading zeros that are not stored, so "0" is accepted as
    // zero while "." or a lone sign is refused.
    size_t mantissaDigits = 0;
    int64_t fractionDigits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsDigit(c)) {
            ++mantissaDigits;
            if (point)
                ++fractionDigits;
            // Leading zeros are dropped; after the point they still scale.
            if (!d.digits.empty() || c != u'0')
                d.digits.push_back(static_cast<char>(c));
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    int64_t exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ++i;
        }
        size_t exponentDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++exponentDigits) {
            // Saturates far beyond any representable magnitude.
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (text[i] - u'0');
        }
        // An exponent mark needs at least one digit, so "1e" and "1e+" are refused rather than
        // read as 1.
        if (exponentDigits == 0)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Anything left over makes the whole text invalid, such as the comma in "1,000" or a second
    // point.
    if (i != text.size())
        return false;
    d.exponent = exponent - fractionDigits;
    // RoundDecimal relies on this stripping: it takes any digit after the first dropped one as
    // proof of a non-zero remainder.
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exponent;
    }
    *out = std::move(d);
    return true;
}

// The source value of a conversion.
struct Scalar {
    // Tells which of i, u, d and text holds the value. The defaults describe a signed 0, which is
    // why ReadScalar only has to set a flag for VT_EMPTY.
    enum Kind { Signed, Unsigned, Real, Text } kind = Signed;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    bool single = false;   // Real read from VT_R4
    bool boolean = false;  // Signed read from VT_BOOL
    bool empty = false;    // Signed 0 read from VT_EMPTY
    // Points into the source BSTR without copying it, so the source must stay alive and unchanged
    // until the conversion is done.
    std::u16string_view text;
};

// Widens each source type into one of four kinds, so that the To functions need no case for each
// pair of types. VT_NULL, VT_ERROR and interface pointers have no scalar value here and end as a
// type mismatch.
HRESULT ReadScalar(const VARIANT& v, Scalar* s) {
    switch (v.vt) {
        case VT_EMPTY:
            s->empty = true;
            return S_OK;
        case VT_I1:
            s->i = v.cVal;
            return S_OK;
        case VT_I2:
            s->i = v.iVal;
            return S_OK;
        case VT_I4:
        case VT_INT:
            s->i = v.lVal;
            return S_OK;
        case VT_I8:
            s->i = v.llVal;
            return S_OK;
        case VT_BOOL:
            s->i = v.boolVal;
            s->boolean = true;
            return S_OK;
        case VT_UI1:
            s->kind = Scalar::Unsigned;
            s->u = v.bVal;
            return S_OK;
        case VT_UI2:
            s->kind = Scalar::Unsigned;
            s->u = v.uiVal;
            return S_OK;
        case VT_UI4:
        case VT_UINT:
            s->kind = Scalar::Unsigned;
            s->u = v.ulVal;
            return S_OK;
        case VT_UI8:
            s->kind = Scalar::Unsigned;
            s->u = v.ullVal;
            return S_OK;
        case VT_R4:
            s->kind = Scalar::Real;
            s->d = v.fltVal;
            s->single = true;
            return S_OK;
        case VT_R8:
            s->kind = Scalar::Real;
            s->d = v.dblVal;
            return S_OK;
        case VT_BSTR:
            s->kind = Scalar::Text;
            // The length comes from the BSTR itself, so embedded zeros stay part of the text. A
            // null BSTR reads as empty text, which converts to neither a number nor a boolean.
            s->text = std::u16string_view(v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal));
            return S_OK;
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

using Int128 = __int128;

// Rounds half to even; false when the result is out of the 128-bit range.
bool RoundReal(double d, Int128* out) {
    // NaN and infinity have no integer value, and casting them would be undefined behaviour.
    if (!std::isfinite(d))
        return false;
    // Because floor rounds downwards, the fraction is never negative and one rule serves both
    // signs. For -2.5, r is -3 and the fraction 0.5; -3 is odd, so r moves up to -2. For 2.5, r is
    // 2, already even, and stays.
    double r = std::floor(d);
    const double fraction = d - r;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    // The signed 128-bit limit is about 1.7e38, so this bound keeps the cast below defined. The
    // narrower range of the target is checked in ToInteger.
    if (std::fabs(r) >= 1e38)
        return false;
    *out = static_cast<Int128>(r);
    return true;
}

// Rounds half to even; false beyond the range of any 64-bit target.
bool RoundDecimal(const Decimal& d, Int128* out) {
    if (d.digits.empty()) {
        *out = 0;
        return true;
    }
    const int64_t size = static_cast<int64_t>(d.digits.size());
    // The number of digits before the decimal point: digits 125 with exponent -1 give 2, for 12.5.
    // Zero or less means that the value is below 1.
    const int64_t integerDigits = size + d.exponent;
    if (integerDigits > 20)
        return false;  // at least 10^20, beyond 64 bits
    Int128 value = 0;
    // Positions past the stored digits are filled with zeros, so digits 12 with exponent 2 build
    // 1200. The limit of 20 digits keeps both the loop and the value small, even for a huge
    // exponent in the text.
    for (int64_t k = 0; k < integerDigits; ++k)
        value = value * 10 + (k < size ? d.digits[k] - '0' : 0);
    // Looks at the first dropped digit. 12.5 stays 12, because 12 is even and nothing follows the
    // 5; 13.5 becomes 14 and 12.51 becomes 13. With integerDigits below 0 the value is under 0.1
    // and the result stays 0.
    if (integerDigits >= 0 && integerDigits < size) {
        const int first = d.digits[integerDigits] - '0';
        // Trailing zeros are stripped, so any digit after the first is non-zero.
        const bool more = integerDigits + 1 < size;
        if (first > 5 || (first == 5 && (more || value % 2 != 0)))
            value += 1;
    }
    *out = d.negative ? -value : value;
    return true;
}

// The limits are held in 128 bits so that the int64_t and uint64_t ranges can be compared with a
// value without wrapping or sign trouble.
struct IntegerRange {
    Int128 min;
    Int128 max;
};

template <class T>
constexpr IntegerRange RangeOf() {
    return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

IntegerRange RangeOf(VARTYPE vt) {
    switch (vt) {
        case VT_I1:
            return RangeOf<int8_t>();
        case VT_UI1:
            return RangeOf<uint8_t>();
        case VT_I2:
            return RangeOf<int16_t>();
        case VT_UI2:
            return RangeOf<uint16_t>();
        case VT_I4:
        case VT_INT:
            return RangeOf<int32_t>();
        case VT_UI4:
        case VT_UINT:
            return RangeOf<uint32_t>();
        case VT_I8:
            return RangeOf<int64_t>();
        default:
            // Stands for VT_UI8, the only integer type that Convert passes on and that has no case
            // above.
            return RangeOf<uint64_t>();
    }
}

// Brings every kind of source to one 128-bit value and checks its range once, before narrowing.
// Rounding comes first, so 255.4 fits VT_UI1 as 255, while 255.5 rounds to 256 and overflows.
HRESULT ToInteger(const Scalar& s, VARTYPE vt, VARIANT* out) {
    const auto [min, max] = RangeOf(vt);
    Int128 value = 0;
    switch (s.kind) {
        case Scalar::Signed:
            // VARIANT_TRUE arrives as -1 and would fail the range check of an unsigned target. It
            // becomes the target's maximum instead, such as 255 for VT_UI1, while signed targets
            // keep -1.
            value = s.i;
            // True is all bits set in an unsigned target.
            if (s.boolean && value != 0 && min == 0)
                value = max;
            break;
        case Scalar::Unsigned:
            value = s.u;
            break;
        case Scalar::Real:
            if (!RoundReal(s.d, &value))
                return DISP_E_OVERFLOW;
            break;
        case Scalar::Text: {
            Decimal d;
            if (!ParseDecimal(s.text, &d))
                return DISP_E_TYPEMISMATCH;
            if (!RoundDecimal(d, &value))
                return DISP_E_OVERFLOW;
            break;
        }
    }
    if (value < min || value > max)
        return DISP_E_OVERFLOW;
    out->vt = vt;
    switch (vt) {
        case VT_I1:
            out->cVal = static_cast<int8_t>(value);
            break;
        case VT_UI1:
            out->bVal = static_cast<uint8_t>(value);
            break;
        case VT_I2:
            out->iVal = static_cast<int16_t>(value);
            break;
        case VT_UI2:
            out->uiVal = static_cast<uint16_t>(value);
            break;
        case VT_I4:
        case VT_INT:
            out->lVal = static_cast<int32_t>(value);
            break;
        case VT_UI4:
        case VT_UINT:
            out->ulVal = static_cast<uint32_t>(value);
            break;
        case VT_I8:
            out->llVal = static_cast<int64_t>(value);
            break;
        default:
            out->ullVal = static_cast<uint64_t>(value);
            break;
    }
    return S_OK;
}

// Works on the digits without their sign and applies the sign at the end. Zero is handled first,
// because it has no digits and the text built below would not be a number.
template <class Real>
HRESULT DecimalToReal(const Decimal& d, Real* out) {
    if (d.digits.empty()) {
        *out = d.negative ? -Real(0) : Real(0);
        return S_OK;
    }
    // Digits 125 with exponent -2 become "125e-2". from_chars ignores the process locale, so the
    // decimal point cannot change with it.
    const std::string text = d.digits + "e" + std::to_string(d.exponent);
    Real value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too small to represent is zero; too large is an overflow.
        if (static_cast<int64_t>(d.digits.size()) + d.exponent > 0)
            return DISP_E_OVERFLOW;
        // Reached when the decimal point lies at or before the first digit, as in "1e-400", where
        // 1 - 400 is negative. For "1e400" the sum is 401, and the overflow is returned above.
        value = Real(0);
    } else if (error != std::errc() || end != text.data() + text.size()) {
        return DISP_E_TYPEMISMATCH;
    }
    *out = d.negative ? -value : value;
    return S_OK;
}

HRESULT ToReal(const Scalar& s, VARTYPE vt, VARIANT* out) {
    double value = 0;
    switch (s.kind) {
        case Scalar::Signed:
            value = static_cast<double>(s.i);
            break;
        case Scalar::Unsigned:
            value = static_cast<double>(s.u);
            break;
        case Scalar::Real:
            value = s.d;
            break;
        case Scalar::Text: {
            Decimal d;
            if (!ParseDecimal(s.text, &d))
                return DISP_E_TYPEMISMATCH;
            if (vt == VT_R4) {
                // Text is parsed straight to float. Going through double would round twice and
                // could give a neighbouring float.
                float f = 0;
                const HRESULT hr = DecimalToReal(d, &f);
                if (FAILED(hr))
                    return hr;
                out->vt = VT_R4;
                out->fltVal = f;
                return S_OK;
            }
            const HRESULT hr = DecimalToReal(d, &value);
            if (FAILED(hr))
                return hr;
            break;
        }
    }
    out->vt = vt;
    if (vt == VT_R8) {
        out->dblVal = value;
        return S_OK;
    }
    // Only a finite value can overflow; infinity and NaN carry over to the float unchanged. The
    // caller discards the output on failure, so the type already set does no harm.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return DISP_E_OVERFLOW;
    out->fltVal = static_cast<float>(value);
    return S_OK;
}

HRESULT ToBool(const Scalar& s, VARIANT* out) {
    bool value = false;
    switch (s.kind) {
        case Scalar::Signed:
            value = s.i != 0;
            break;
        case Scalar::Unsigned:
            value = s.u != 0;
            break;
        case Scalar::Real:
            value = s.d != 0;
            break;
        case Scalar::Text: {
            // Words are tried before numbers, without regard to ASCII case or surrounding blanks.
            // Other text must parse as a number, or the types do not match.
            const std::u16string_view word = Trim(s.text);
            if (EqualsAsciiNoCase(word, "true")) {
                value = true;
            } else if (EqualsAsciiNoCase(word, "false")) {
                value = false;
            } else {
                Decimal d;
                if (!ParseDecimal(s.text, &d))
                    return DISP_E_TYPEMISMATCH;
                // Zero is the one value without digits, so "0.00" is false, while "1e-999" is true
                // although it would become 0 as a double.
                value = !d.digits.empty();
            }
            break;
        }
    }
    out->vt = VT_BOOL;
    out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Real numbers print with 7 (single) or 15 (double) significant digits, in
// fixed notation where it is short and with an upper-case exponent otherwise.
std::string FormatReal(double value, bool single) {
    // Minus zero compares equal to 0, so this assignment drops its sign.
    if (value == 0)
        value = 0;  // no "-0"
    char buffer[64];
    // The precision counts significant digits, and the general format drops trailing zeros: 0.1
    // prints as "0.1" and 1e20 as "1e+20", which the loop below turns into "1E+20". It also raises
    // the letters of infinity and NaN.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, single ? 7 : 15);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The boolean flag plays no part here, so VARIANT_TRUE becomes the text "-1" and VARIANT_FALSE
// "0".
HRESULT ToText(const Scalar& s, VARIANT* out) {
    std::string narrow;
    switch (s.kind) {
        case Scalar::Signed:
            // An empty variant reads as the empty string.
            if (!s.empty)
                narrow = std::to_string(s.i);
            break;
        case Scalar::Unsigned:
            narrow = std::to_string(s.u);
            break;
        case Scalar::Real:
            narrow = FormatReal(s.d, s.single);
            break;
        case Scalar::Text: {
            BSTR copy = SysAllocStringLen(s.text.data(), static_cast<uint32_t>(s.text.size()));
            if (!copy)
                return E_OUTOFMEMORY;
            out->vt = VT_BSTR;
            out->bstrVal = copy;
            return S_OK;
        }
    }
    // The narrow text is pure ASCII, so widening it character by character gives valid UTF-16.
    const std::u16string wide(narrow.begin(), narrow.end());
    BSTR text = SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
    if (!text)
        return E_OUTOFMEMORY;
    out->vt = VT_BSTR;
    out->bstrVal = text;
    return S_OK;
}

// Expects an output that is already empty, since the VT_EMPTY case returns without writing to it.
// The order of the tests matters: an equal type is copied whole, which lets arrays and interface
// pointers through, before the later tests refuse them for a real conversion.
HRESULT Convert(const VARIANT& source, VARTYPE vt, VARIANT* out) {
    if (vt == source.vt)
        return DeepCopy(source, out);
    if (vt == VT_EMPTY)
        return S_OK;
    // Neither arrays nor references are converted, not even between element types; a referenced
    // value is not followed.
    if ((source.vt | vt) & (VT_ARRAY | VT_BYREF))
        return DISP_E_TYPEMISMATCH;
    Scalar s;
    const HRESULT hr = ReadScalar(source, &s);
    if (FAILED(hr))
        return hr;
    switch (vt) {
        case VT_BSTR:
            return ToText(s, out);
        case VT_BOOL:
            return ToBool(s, out);
        case VT_R4:
        case VT_R8:
            return ToReal(s, vt, out);
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_UI4:
        case VT_I8:
        case VT_UI8:
        case VT_INT:
        case VT_UINT:
            return ToInteger(s, vt, out);
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

}  // namespace

// Zeroing the whole structure yields VT_EMPTY and null pointers. The old content is not released,
// so a variant that owns something needs VariantClear instead.
void VariantInit(VARIANT* v) {
    if (v)
        std::memset(static_cast<void*>(v), 0, sizeof *v);
}

// Needs an initialized variant, because the type field decides what is freed. A VT_BYREF variant
// owns nothing and is only reset.
HRESULT VariantClear(VARIANT* v) {
    if (!v)
        return E_INVALIDARG;
    if (!IsValidVartype(v->vt))
        return DISP_E_BADVARTYPE;
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            // If the array cannot be destroyed, the return comes before the reset, so the variant
            // still holds it and the caller can try again.
            const HRESULT hr = SafeArrayDestroy(v->parray);
            if (FAILED(hr))
                return hr;
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if (IsInterface(v->vt)) {
            ComPtr<IUnknown>::Attach(v->punkVal).Reset();
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
    if (!dest || !source)
        return E_INVALIDARG;
    if (dest == source)
        return S_OK;
    if (!IsValidVartype(source->vt))
        return DISP_E_BADVARTYPE;
    VARIANT copy;
    // The copy is made before the destination is cleared. A failed copy thus leaves the
    // destination as it was, and a source that lives inside something the destination owns is read
    // before it goes away.
    HRESULT hr = DeepCopy(*source, &copy);
    if (FAILED(hr))
        return hr;
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        // The destination kept its old content, so the fresh copy has no owner and must be
        // released here. This also happens when the destination holds an invalid type, so it must
        // be initialized before the call.
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

// The locale and the flags are unnamed because they have no effect on the result. The target type
// may not be a reference, since the result has to own its value.
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* source, LCID, uint16_t, VARTYPE vt) {
    if (!dest || !source)
        return E_INVALIDARG;
    if (!IsValidVartype(source->vt) || !IsValidVartype(vt) || (vt & VT_BYREF))
        return DISP_E_BADVARTYPE;
    // Converting into a local lets source and destination be the same variant: the source is read
    // completely before the destination is cleared, and a failed conversion leaves it unchanged.
    VARIANT result;
    VariantInit(&result);
    // Stays in force when Convert throws bad_alloc, so the exception reaches the caller as this
    // result code.
    HRESULT hr = E_OUTOFMEMORY;
    try {
        hr = Convert(*source, vt, &result);
    } catch (const std::bad_alloc&) {
        // Only text buffers allocate, and before any result is stored.
    }
    if (FAILED(hr))
        return hr;
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *dest = result;
    return S_OK;
}
