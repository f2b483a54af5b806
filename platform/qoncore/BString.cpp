/*
 * Builds, copies and compares owned BSTRs, sending each text it copies through one helper that
 * turns a failed allocation into an exception. A null string stays null when copied, distinct from
 * an empty one, though comparisons treat the two alike.
 */
#include "qoncore/BString.h"

#include <new>

#include "qoncore/CaseFolding.h"

namespace Qon {

namespace {

zolt::Bstr MakeOrThrow(std::u16string_view text) {
    zolt::Bstr made(text);
    if (!made)
        throw std::bad_alloc();
    return made;
}

}  // namespace

BString::BString(const OLECHAR* text) {
    if (text)
        m_text = MakeOrThrow(std::u16string_view(text));
}

BString::BString(std::u16string_view text) : m_text(MakeOrThrow(text)) {}

BString::BString(const BString& other) {
    if (other.Get())
        m_text = MakeOrThrow(other.View());
}

BString& BString::operator=(const BString& other) {
    // The copy is complete before the old text is replaced, so a throw leaves this string as it
    // was.
    if (this != &other)
        *this = BString(other);
    return *this;
}

BString BString::Attach(BSTR text) noexcept {
    BString s;
    s.m_text = zolt::Bstr::Attach(text);
    return s;
}

BSTR BString::Copy() const {
    if (!Get())
        return nullptr;
    return MakeOrThrow(View()).Detach();
}

int BString::CompareNoCase(std::u16string_view other) const noexcept {
    return Qon::CompareNoCase(View(), other);
}

int BString::CompareNoCase(const OLECHAR* other) const noexcept {
    return Qon::CompareNoCase(View(), other ? std::u16string_view(other) : std::u16string_view());
}

}  // namespace Qon
