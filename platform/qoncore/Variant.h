// The framework's automation variant: an owning VARIANT (cleared when it
// goes) that is made from a wide string and changes its type by
// VariantChangeTypeEx, throwing Qon::ComError when the change fails.
//
//   Qon::Variant value(u" 12.5 ");
//   value.ChangeType(VT_R8);            // throws on "abc", "", "1e400"
//   const double d = double(value);     // 12.5
#pragma once

#include <exception>
#include <string_view>

#include "com/OleAuto.h"

namespace Qon {

// A failed automation call, with its result code.
class ComError : public std::exception {
public:
    explicit ComError(HRESULT code) noexcept : m_code(code) {}
    HRESULT Error() const noexcept { return m_code; }
    const char* what() const noexcept override;

private:
    HRESULT m_code;
};

class Variant : public zolt::Variant {
public:
    Variant() = default;
    // VT_BSTR holding a copy of the text (null: the empty string); throws
    // std::bad_alloc when memory runs out.
    explicit Variant(const OLECHAR* text);
    explicit Variant(std::u16string_view text);
    // A deep copy; throws std::bad_alloc when memory runs out.
    Variant(const Variant& other);
    Variant& operator=(const Variant& other);

    // Makes this variant hold `source`'s value (null: its own) converted to
    // `type`. With `usEnglish` (the usual case) text is read as US English
    // (locale 1033) without user overrides: a "." decimal point, optional
    // sign and exponent, blanks around it, integers rounded half to even;
    // otherwise in the user's default locale, which this platform reads the
    // same way. Empty or malformed text, a value out of the type's range, or
    // any other failure throws ComError with VariantChangeTypeEx's code
    // (std::bad_alloc when memory runs out), and the variant keeps what it
    // held.
    void ChangeType(VARTYPE type, const VARIANT* source = nullptr, bool usEnglish = true);

    // The value as a double (VT_R8) or a LONG (VT_I4): read directly when the
    // variant has that type, else converted as ChangeType converts (the
    // variant itself unchanged); a failed conversion throws ComError.
    explicit operator double() const;
    explicit operator LONG() const;
};

}  // namespace Qon
