/*
 * Wraps the automation calls so that failures surface as C++ exceptions: out of memory as
 * std::bad_alloc, other failed result codes as ComError. Both numeric operators and ChangeType go
 * through Convert, which picks the locale and checks the result; copying does its own check around
 * VariantCopy.
 */
#include "qoncore/Variant.h"

#include <new>

namespace Qon {

namespace {

constexpr LCID c_UserDefaultLocale = 0x0400;

// `source` converted to `type` into `target`, or a throw.
void Convert(VARIANT* target, const VARIANT* source, VARTYPE type, bool usEnglish) {
    const HRESULT hr =
        usEnglish ? VariantChangeTypeEx(target, source, LOCALE_US, VARIANT_NOUSEROVERRIDE, type)
                  : VariantChangeTypeEx(target, source, c_UserDefaultLocale, 0, type);
    if (hr == E_OUTOFMEMORY)
        throw std::bad_alloc();
    if (FAILED(hr))
        throw ComError(hr);
}

}  // namespace

const char* ComError::what() const noexcept {
    return "automation call failed";
}

Variant::Variant(const OLECHAR* text) : Variant(text ? std::u16string_view(text) : u"") {}

Variant::Variant(std::u16string_view text) {
    BSTR copy = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
    // The type tag is set only after the allocation succeeded, so a throw here never leaves a
    // VT_BSTR without its string.
    if (!copy)
        throw std::bad_alloc();
    vt = VT_BSTR;
    bstrVal = copy;
}

// The base is constructed empty first, because VariantCopy clears its target and needs a valid
// type tag there.
Variant::Variant(const Variant& other) : zolt::Variant() {
    *this = other;
}

Variant& Variant::operator=(const Variant& other) {
    const HRESULT hr = VariantCopy(this, &other);
    if (hr == E_OUTOFMEMORY)
        throw std::bad_alloc();
    if (FAILED(hr))
        throw ComError(hr);
    return *this;
}

void Variant::ChangeType(VARTYPE type, const VARIANT* source, bool usEnglish) {
    // Without a source, the same variant is input and target, which VariantChangeTypeEx allows.
    Convert(this, source ? source : this, type, usEnglish);
}

Variant::operator double() const {
    if (vt == VT_R8)
        return dblVal;
    zolt::Variant converted;
    Convert(&converted, this, VT_R8, true);
    return converted.dblVal;
}

Variant::operator LONG() const {
    if (vt == VT_I4)
        return lVal;
    zolt::Variant converted;
    Convert(&converted, this, VT_I4, true);
    return converted.lVal;
}

}  // namespace Qon
