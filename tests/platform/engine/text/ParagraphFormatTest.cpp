// The engine paragraph format: defaults, values kept as given, the leading
// and its type set together (under both names), clones.
#include <gtest/gtest.h>

#include "engine/text/ReferenceParagraphFormat.h"

namespace {

using ZKR::ReferenceParagraphFormat;

// Every field starts at -1, which no default of a new format equals, so a getter that writes
// nothing shows up in the checks of the defaults.
struct Values {
    LONG alignment = -1, vertical = -1, type = -1, direction = -1;
    double leading = -1;
};

// Reads through the interface, so originals and clones are compared by the same path. The getters'
// results are not checked; a failed one leaves its -1.
Values Read(IZKRParagraphFormat* format) {
    Values v;
    format->get_Alignment(&v.alignment);
    format->get_VerticalAlignment(&v.vertical);
    format->get_Leading(&v.leading);
    format->get_LeadingType(&v.type);
    format->get_TextDirection(&v.direction);
    return v;
}

TEST(ParagraphFormatTest, NewFormatIsLeftTopWithoutLeading) {
    ComPtr<ReferenceParagraphFormat> format = ReferenceParagraphFormat::Create();
    const Values v = Read(format.Get());
    EXPECT_EQ(v.alignment, ZKRAlignmentLeft);
    EXPECT_EQ(v.vertical, ZKRVerticalAlignmentTop);
    EXPECT_EQ(v.leading, 0.0);
    EXPECT_EQ(v.type, ZKRLeadingExtra);
    EXPECT_EQ(v.direction, ZKRTextDirectionLeftToRight);
    // A missing out pointer is an error and must not be written through.
    EXPECT_EQ(format->get_Alignment(nullptr), E_POINTER);
    EXPECT_EQ(format->Reserved12(), E_NOTIMPL);
}

TEST(ParagraphFormatTest, ValuesAreKeptAsGiven) {
    // Justified kinds and unknown values are not folded: the layout reads
    // them, and the back conversion writes 3 to 5 as 3 itself.
    for (LONG alignment : {0, 1, 2, 3, 4, 5, 9, -1}) {
        // A new format for each value, so nothing left from the previous round can satisfy the
        // check.
        ComPtr<ReferenceParagraphFormat> format = ReferenceParagraphFormat::Create();
        ASSERT_EQ(format->put_Alignment(alignment), S_OK);
        EXPECT_EQ(Read(format.Get()).alignment, alignment);
    }
    ComPtr<ReferenceParagraphFormat> format = ReferenceParagraphFormat::Create();
    format->put_VerticalAlignment(ZKRVerticalAlignmentBottom);
    format->put_TextDirection(ZKRTextDirectionRightToLeft);
    const Values v = Read(format.Get());
    // Plain numbers instead of the enumerators pin the values themselves: bottom is 3 and right to
    // left is 1.
    EXPECT_EQ(v.vertical, 3);
    EXPECT_EQ(v.direction, 1);
    EXPECT_EQ(v.alignment, 0) << "the other values are left alone";
}

TEST(ParagraphFormatTest, LeadingAndTypeAreSetTogetherUnderBothNames) {
    ComPtr<ReferenceParagraphFormat> format = ReferenceParagraphFormat::Create();
    ASSERT_EQ(format->SetLeading(2.5, ZKRLeadingMultiple), S_OK);
    Values v = Read(format.Get());
    EXPECT_EQ(v.leading, 2.5);
    EXPECT_EQ(v.type, 1);

    IZKRParagraphFormat* itf = format.Get();
    // The second pair of names writes the same two values. A negative leading is stored without
    // clamping, and both getter pairs then return -4.0 and 0.
    ASSERT_EQ(itf->SetSpacing3(-4.0, ZKRLeadingExtra), S_OK);
    double spacing = 0;
    LONG kind = -1;
    itf->get_Spacing4(&spacing);
    itf->get_SpacingKind5(&kind);
    EXPECT_EQ(spacing, -4.0);
    EXPECT_EQ(kind, 0);
    // Reading through the first names shows that there is one stored pair and not two that could
    // drift apart.
    v = Read(format.Get());
    EXPECT_EQ(v.leading, -4.0);
    EXPECT_EQ(v.type, 0);
}

TEST(ParagraphFormatTest, ClonesAreIndependent) {
    ComPtr<ReferenceParagraphFormat> format = ReferenceParagraphFormat::Create();
    format->put_Alignment(5);
    format->SetLeading(3.0, 2);
    ComPtr<IZKRParagraphFormat> copy;
    ASSERT_EQ(format->Clone(copy.Put()), S_OK);
    Values v = Read(copy.Get());
    EXPECT_EQ(v.alignment, 5);
    EXPECT_EQ(v.leading, 3.0);
    EXPECT_EQ(v.type, 2);
    // Changes to the copy after cloning must not reach the source, which is read again below and
    // still has 5, 3.0 and 2.
    copy->put_Alignment(1);
    copy->SetLeading(0.0, 0);
    v = Read(format.Get());
    EXPECT_EQ(v.alignment, 5);
    EXPECT_EQ(v.leading, 3.0);
    EXPECT_EQ(v.type, 2);
    // A bare nullptr would not tell which Clone is meant, since the class also has the one from
    // IClone; the cast picks the paragraph format's own.
    EXPECT_EQ(format->Clone(static_cast<IZKRParagraphFormat**>(nullptr)), E_POINTER);
}

}  // namespace
