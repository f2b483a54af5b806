/*
 * Holds the URI filter to a table of counted UTF-16 addresses, each paired with its expected
 * verdict, then to the zero-terminated form, a null pointer and a zero inside a counted view.
 */
#include <gtest/gtest.h>

#include <string>

#include "qoncore/SafeUriChecker.h"

namespace {

TEST(SafeUriChecker, AcceptsWebAndMailAddressesOnly) {
    struct Case {
        std::u16string_view address;
        bool safe;
    };
    const Case cases[] = {
        {u"http://a", true},
        {u"HTTPS://a", true},
        {u"ftp://host/file", true},
        {u"www.a", true},
        {u"WwW.example.com/\u00E9", true},  // characters beyond ASCII are allowed
        {u"mailto:x@y", true},
        {u"javascript:alert(1)", false},
        {u"file:///etc", false},
        {u"data:,x", false},
        {u"", false},
        {u"http://", false},  // nothing after the scheme
        {u"www.", false},
        {u"http://a b", false},
        {u"http://a\tb", false},
        {u"http://a\u007F", false},
        {u" http://a", false},
        {u"relative/path.html", false},
        {u"httpx://a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Qon::SafeUriChecker::IsSafeUri(c.address), c.safe)
            << std::string(c.address.begin(), c.address.end());
}

TEST(SafeUriChecker, TerminatedAndNullAddresses) {
    EXPECT_TRUE(Qon::SafeUriChecker::IsSafeUri(u"https://a"));
    EXPECT_FALSE(Qon::SafeUriChecker::IsSafeUri(static_cast<const OLECHAR*>(nullptr)));
    // A zero inside a counted address is a control character.
    EXPECT_FALSE(Qon::SafeUriChecker::IsSafeUri(std::u16string_view(u"http://a\0javascript:", 20)));
}

}  // namespace
