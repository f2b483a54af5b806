/*
 * Checks that GUID text and values convert both ways, that malformed text is refused, and that
 * standard interfaces keep their published identifiers.
 */
#include <gtest/gtest.h>

#include "com/Guid.h"
#include "com/Unknown.h"

namespace {

TEST(Guid, FormatsUpperCaseAndParsesBack) {
    constexpr GUID g = MakeGuid("{2a9b296e-f25b-4c6f-8566-86e642ec9025}");
    EXPECT_EQ(g.Data1, 0x2A9B296Eu);
    EXPECT_EQ(g.Data4[7], 0x25);
    EXPECT_EQ(zolt::FormatGuid(g), "{2A9B296E-F25B-4C6F-8566-86E642EC9025}");
    EXPECT_EQ(zolt::ParseGuid(zolt::FormatGuidW(g)), g);
    // The braces are optional when parsing, but only as a pair.
    EXPECT_EQ(zolt::ParseGuid("2A9B296E-F25B-4C6F-8566-86E642EC9025"), g);
}

TEST(Guid, RejectsMalformedText) {
    // Covers empty text, one digit too few or too many, a wrong separator, a non-hex digit, wrong
    // brackets and a missing closing brace.
    for (const char* text :
         {"", "{}", "{2A9B296E-F25B-4C6F-8566-86E642EC902}",
          "{2A9B296E-F25B-4C6F-8566-86E642EC90255}", "{2A9B296EXF25B-4C6F-8566-86E642EC9025}",
          "{2A9B296E-F25B-4C6F-8566-86E642EC902G}", "(2A9B296E-F25B-4C6F-8566-86E642EC9025)",
          "{2A9B296E-F25B-4C6F-8566-86E642EC9025"}) {
        EXPECT_FALSE(zolt::ParseGuid(text)) << text;
    }
    // The low byte of U+0162 is 0x62, the letter b. A parser that narrowed characters before
    // checking them would accept this text.
    EXPECT_FALSE(zolt::ParseGuid(u"{2A9B296E-F25B-4C6F-8566-86E642EC90\u01625}"));
}

TEST(Guid, StandardInterfacesKeepTheirIdentifiers) {
    EXPECT_EQ(zolt::FormatGuid(iid_of<IUnknown>()), "{00000000-0000-0000-C000-000000000046}");
    EXPECT_EQ(zolt::FormatGuid(iid_of<IPersistStream>()), "{00000109-0000-0000-C000-000000000046}");
    EXPECT_EQ(zolt::FormatGuid(iid_of<ISupportErrorInfo>()),
              "{DF0B3D60-548F-101B-8E65-08002B2BD119}");
}

}  // namespace
