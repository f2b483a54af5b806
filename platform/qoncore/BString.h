// The framework's automation string: an owning BSTR. Making or copying a
// string throws std::bad_alloc when memory runs out (callers that must not
// throw catch it at their boundary); a null string reads as the empty one.
#pragma once

#include <string_view>

#include "com/OleAuto.h"

namespace Qon {

class BString {
public:
    BString() noexcept = default;
    // A copy of the text up to its terminating zero; null gives a null string.
    BString(const OLECHAR* text);  // NOLINT(google-explicit-constructor): "BString s = u"..."".
    explicit BString(std::u16string_view text);
    BString(const BString& other);
    BString(BString&& other) noexcept = default;
    BString& operator=(const BString& other);
    BString& operator=(BString&& other) noexcept = default;
    ~BString() = default;

    // Takes over `text`, which the string then frees.
    static BString Attach(BSTR text) noexcept;
    [[nodiscard]] BSTR Detach() noexcept { return m_text.Detach(); }
    BSTR Get() const noexcept { return m_text.Get(); }
    operator BSTR() const noexcept { return m_text.Get(); }  // NOLINT: passes as a BSTR argument.
    // Frees the string and hands out its slot for an out-argument.
    BSTR* Put() noexcept { return m_text.Put(); }
    // A new BSTR the caller owns (null for a null string).
    [[nodiscard]] BSTR Copy() const;

    uint32_t Length() const noexcept { return m_text.Length(); }
    bool IsEmpty() const noexcept { return Length() == 0; }
    std::u16string_view View() const noexcept { return m_text.View(); }

    // Qon::CompareNoCase of the two texts (a null string is empty):
    // 0 when they are equal without regard to case.
    int CompareNoCase(std::u16string_view other) const noexcept;
    int CompareNoCase(const OLECHAR* other) const noexcept;
    int CompareNoCase(const BString& other) const noexcept { return CompareNoCase(other.View()); }

private:
    zolt::Bstr m_text;
};

}  // namespace Qon
