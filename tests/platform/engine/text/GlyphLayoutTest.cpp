// The formatted text's glyph layout records and character operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "com/OleAuto.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/ZKRGlyphLayoutRecord.h"
#include "trelmar/Transformation2D.h"

namespace {

using Trelmar::Transformation2D;
using ZKR::ReferenceFormattedText;

// The layout matrix callers use: 2048 units to the em, y down.
const Transformation2D c_SizeUnits(2048, 0, 0, 0, -2048, 0);

// The size is the one thing that sets these fonts apart, so glyph scales and advances follow from
// a single number. Create's temporary is gone after its statement, so `font` has to hold a
// reference of its own.
ComPtr<IZKRFont> FontOfSize(double size) {
    ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
    font->put_Size(size);
    return font;
}

class GlyphLayoutTest : public ::testing::Test {
protected:
    // Puts all of `characters` under one font. A refused SetPlainText is reported here without
    // ending the test, because the text is returned either way.
    ComPtr<ReferenceFormattedText> Text(const char16_t* characters, double size = 10.0) {
        ComPtr<ReferenceFormattedText> text = ReferenceFormattedText::Create();
        ComPtr<IZKRFont> font = FontOfSize(size);
        EXPECT_EQ(text->SetPlainText(zolt::Bstr(characters).Get(), font.Get(), nullptr, nullptr),
                  S_OK);
        return text;
    }

    // Every record of `text` for `m`, with a buffer large enough.
    std::vector<ZKRGlyphLayoutRecord> Records(ReferenceFormattedText* text,
                                              const Transformation2D& m = c_SizeUnits,
                                              LONG first = -1) {
        // Sixteen records are more than the longest text in this file needs, which is four. Were a
        // text to need more, the completeness check below would report it.
        std::vector<ZKRGlyphLayoutRecord> records(16);
        LONG needed = -1;
        VARIANT_BOOL complete = VARIANT_FALSE;
        EXPECT_EQ(text->Call69(first, &m, nullptr, 16, records.data(), &needed, &complete), S_OK);
        EXPECT_EQ(complete, VARIANT_TRUE);
        // `needed` is the count for the request and not the buffer size, so cutting the vector to
        // it drops the unused tail.
        records.resize(size_t(needed));
        return records;
    }
};

TEST_F(GlyphLayoutTest, ARecordMapsTheGlyphCellIntoTheLayoutSpace) {
    ComPtr<ReferenceFormattedText> text = Text(u"A");
    const std::vector<ZKRGlyphLayoutRecord> r = Records(text.Get());
    ASSERT_EQ(r.size(), 1u);
    // The constructor takes the matrix row by row with the offset last in the row: m11, m12, dx,
    // then m21, m22, dy.
    const Transformation2D m(r[0].m11, r[0].m12, r[0].dx, r[0].m21, r[0].m22, r[0].dy);
    // The layout matrix has 2048 for an em of 2048 units, so the size alone is left: 2048 / 2048 *
    // 10 = 10. The y scale keeps the minus sign of the layout matrix.
    EXPECT_DOUBLE_EQ(m.m11, 10);
    EXPECT_DOUBLE_EQ(m.m22, -10);
    EXPECT_EQ(m.m12, 0);
    EXPECT_EQ(m.dx, 0);
    EXPECT_EQ(m.m21, 0);
    EXPECT_EQ(m.dy, 0);
    // The cell is in ems, x from 0.1 to 0.4 and y from -0.2 to 0.8. Scaled by 10 and -10 that
    // gives x 1 to 4 and y 2 to -8, and ApplyToRect puts the flipped y bounds back in order.
    const Trelmar::DRect ink = m.ApplyToRect(
        {r[0].cellX, r[0].cellY, r[0].cellX + r[0].cellWidth, r[0].cellY + r[0].cellHeight});
    EXPECT_DOUBLE_EQ(ink.xmin, 1);
    EXPECT_DOUBLE_EQ(ink.ymin, -8);
    EXPECT_DOUBLE_EQ(ink.xmax, 4);
    EXPECT_DOUBLE_EQ(ink.ymax, 2);
    // The two reference points lie one advance apart: 0 and 0.6 em, which is 6 at size 10.
    EXPECT_DOUBLE_EQ(m.Apply({r[0].referenceX1, r[0].referenceY1}).x, 0);
    EXPECT_DOUBLE_EQ(m.Apply({r[0].referenceX2, r[0].referenceY2}).x, 6);
    EXPECT_DOUBLE_EQ(r[0].lineHeight, 10);
    EXPECT_EQ(r[0].skip, VARIANT_FALSE);

    // The bytes the record does not name are 0.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r[0]);
    // Six slots of eight bytes are checked here and the bytes 170 to 183 below. Viewing the record
    // as unsigned char is the aliasing the language permits.
    for (size_t at : {80u, 88u, 96u, 104u, 152u, 160u})
        for (size_t b = 0; b < 8; ++b)
            EXPECT_EQ(bytes[at + b], 0) << "byte " << at + b;
    for (size_t b = 170; b < 184; ++b)
        EXPECT_EQ(bytes[b], 0) << "byte " << b;
}

TEST_F(GlyphLayoutTest, GlyphsFollowOneAnotherAlongTheLine) {
    ComPtr<ReferenceFormattedText> text = Text(u"AB \n");
    ComPtr<IZKRFont> twenty = FontOfSize(20);
    // The new font applies from character 1 to the end, so A alone stays at 10.
    text->SetRange15(1, twenty.Get());
    const std::vector<ZKRGlyphLayoutRecord> r = Records(text.Get());
    ASSERT_EQ(r.size(), 4u);
    // A at 10 advances 6; B and the rest at 20 advance 12 each.
    EXPECT_DOUBLE_EQ(r[1].dx, 6);
    EXPECT_DOUBLE_EQ(r[1].m11, 20);
    // The pen adds up the advances before a glyph: 6 for A, 6 + 12 = 18 after B, 18 + 12 = 30
    // after the blank.
    EXPECT_DOUBLE_EQ(r[2].dx, 18);
    EXPECT_DOUBLE_EQ(r[3].dx, 30) << "a break stays on the one line";
    EXPECT_DOUBLE_EQ(r[2].lineHeight, 20) << "blanks have their line height too";
    EXPECT_EQ(r[0].skip, VARIANT_FALSE);
    EXPECT_EQ(r[1].skip, VARIANT_FALSE);
    // The blank and the break keep their records, so record and character indexes stay in step;
    // `skip` marks them as having nothing to draw.
    EXPECT_EQ(r[2].skip, VARIANT_TRUE);
    EXPECT_EQ(r[3].skip, VARIANT_TRUE);

    // From a first character on, the pen is where the whole line has it.
    const std::vector<ZKRGlyphLayoutRecord> tail = Records(text.Get(), c_SizeUnits, 2);
    // Characters 2 and 3 remain. Their pen must include A and B although no record is returned for
    // those, hence 18 and not 0.
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_DOUBLE_EQ(tail[0].dx, 18);
}

TEST_F(GlyphLayoutTest, TheMatrixAndTheTextScaleShapeTheGlyphMatrix) {
    ComPtr<ReferenceFormattedText> text = Text(u"AB");
    text->Scale(2, 3, 0);
    // Rotated a quarter turn and moved: the em is 20 wide and 30 high.
    const Transformation2D m = Transformation2D::Translation(5, 7) *
                               Transformation2D::Rotation(3.141592653589793 / 2) *
                               Transformation2D::Scaling(2048, 2048);
    // The product applies its rightmost factor first: scale, then rotate, then move. Swapping the
    // factors would turn the translation as well.
    const std::vector<ZKRGlyphLayoutRecord> r = Records(text.Get(), m);
    ASSERT_EQ(r.size(), 2u);
    // B's origin: 0.6 em of 20 along x, turned onto y.
    const Transformation2D b(r[1].m11, r[1].m12, r[1].dx, r[1].m21, r[1].m22, r[1].dy);
    // The origin maps to the offset of the matrix. The advance of 0.6 * 20 = 12 lies along x, the
    // quarter turn makes it (0, 12), and the move by (5, 7) gives (5, 19). The tolerance absorbs
    // the rounded pi.
    const Trelmar::DPoint origin = b.Apply({0, 0});
    EXPECT_NEAR(origin.x, 5, 1e-9);
    EXPECT_NEAR(origin.y, 7 + 12, 1e-9);
    EXPECT_NEAR(r[1].lineHeight, 30, 1e-9) << "the line height scales like y, unsigned";
}

TEST_F(GlyphLayoutTest, ASmallBufferGetsOnlyWhatFitsAndTheCount) {
    ComPtr<ReferenceFormattedText> text = Text(u"AB");
    // One record on the heap: ASan sees any write past it.
    auto one = std::make_unique<ZKRGlyphLayoutRecord>();
    LONG needed = -1;
    // Starts as true so that the false expected below must have been written by the call.
    VARIANT_BOOL complete = VARIANT_TRUE;
    // Too small a buffer is no failure: the call returns S_OK, fills the one record and reports
    // through `needed` and `complete` that a second is due.
    ASSERT_EQ(text->Call69(-1, &c_SizeUnits, nullptr, 1, one.get(), &needed, &complete), S_OK);
    EXPECT_EQ(needed, 2);
    EXPECT_EQ(complete, VARIANT_FALSE);
    EXPECT_DOUBLE_EQ(one->m11, 10);
    // A capacity of 0 with no buffer asks for the count alone, which lets a caller size its buffer
    // first.
    EXPECT_EQ(text->Call69(-1, &c_SizeUnits, nullptr, 0, nullptr, &needed, &complete), S_OK);
    EXPECT_EQ(needed, 2);

    EXPECT_EQ(text->Call69(-1, nullptr, nullptr, 1, one.get(), &needed, &complete), E_POINTER);
    // A first character of 3 lies beyond a text of two; -1 stands for the whole text and is
    // accepted.
    EXPECT_EQ(text->Call69(3, &c_SizeUnits, nullptr, 1, one.get(), &needed, &complete),
              E_INVALIDARG);
    EXPECT_EQ(text->Call69(-1, &c_SizeUnits, nullptr, -1, one.get(), &needed, &complete),
              E_INVALIDARG);
    // The two calls that returned S_OK laid the text out once each, the pure count included.
    // Arguments are therefore checked before any layout work.
    EXPECT_EQ(text->LayoutCount(), 2) << "refused calls lay nothing out";
}

TEST_F(GlyphLayoutTest, CopyCharactersWritesCountLessOneUnitsAndNul) {
    ComPtr<ReferenceFormattedText> text = Text(u"abc");
    LONG length = -1;
    ASSERT_EQ(text->Query67(&length), S_OK);
    EXPECT_EQ(length, 3);
    struct Case {
        LONG count;
        HRESULT result;
        std::u16string written;
    };
    // The count includes the closing NUL, so a text of 3 takes at most 4. With 2 there is room for
    // one character, with 1 for the NUL alone. The expected strings give their length explicitly,
    // since an embedded NUL would otherwise end them.
    for (const Case& c :
         {Case{4, S_OK, std::u16string(u"abc\0", 4)}, Case{2, S_OK, std::u16string(u"a\0", 2)},
          Case{1, S_OK, std::u16string(u"\0", 1)}, Case{5, E_INVALIDARG, u""},
          Case{-1, E_INVALIDARG, u""}}) {
        std::u16string buffer(6, u'#');
        EXPECT_EQ(text->CopyCharacters(c.count, buffer.data()), c.result) << c.count;
        EXPECT_EQ(buffer.substr(0, c.written.size()), c.written) << c.count;
        // For a refused count `written` is empty, so this looks at the first unit and shows that
        // the buffer was not touched.
        EXPECT_EQ(buffer[c.written.size()], u'#') << "nothing past count: " << c.count;
    }
}

TEST_F(GlyphLayoutTest, ReplaceCharactersKeepsTheRuns) {
    ComPtr<ReferenceFormattedText> text = Text(u"abc");
    ComPtr<IZKRFont> twenty = FontOfSize(20);
    text->SetRange15(2, twenty.Get());
    // The text has three characters, so a count of 2 is refused: the operation swaps characters in
    // place and does not change the length.
    EXPECT_EQ(text->ReplaceCharacters(2, u"xy"), E_INVALIDARG);
    EXPECT_EQ(text->ReplaceCharacters(3, nullptr), E_POINTER);
    ASSERT_EQ(text->ReplaceCharacters(3, u"xyz"), S_OK);
    zolt::Bstr out;
    text->get_Text(out.Put());
    EXPECT_EQ(std::u16string(out.View()), u"xyz");
    LONG runs = 0;
    text->Query16(&runs);
    // The runs begin at 0 and 2 as before, so the new third character still takes size 20.
    EXPECT_EQ(runs, 2);
    EXPECT_DOUBLE_EQ(Records(text.Get())[2].m11, 20);
}

// Flags are held per UTF-16 unit, so this text has four. 0x10 marks a unit that begins a cluster
// and the second half of the pair gets 0. The literal is split in two because b is a hex digit and
// would be read as part of the escape before it.
TEST_F(GlyphLayoutTest, CharacterFlagsMarkClusterStartsUntilSet) {
    // A, then a surrogate pair, then b.
    ComPtr<ReferenceFormattedText> text = Text(
        u"A\xD83D\xDE00"
        u"b");
    std::vector<ULONG> flags(4, 99);
    ASSERT_EQ(text->GetCharacterFlags(4, flags.data()), S_OK);
    EXPECT_EQ(flags, (std::vector<ULONG>{0x10, 0x10, 0, 0x10}));
    EXPECT_EQ(text->GetCharacterFlags(5, flags.data()), E_INVALIDARG);

    const ULONG set[2] = {0x1000, 0x2000};
    // Flags set by the caller replace the computed ones for the first two units; the last two keep
    // theirs.
    ASSERT_EQ(text->SetCharacterFlags(2, set), S_OK);
    ASSERT_EQ(text->GetCharacterFlags(4, flags.data()), S_OK);
    EXPECT_EQ(flags, (std::vector<ULONG>{0x1000, 0x2000, 0, 0x10}));
    // `set` has two elements, so a count of 5 must be refused before the array is read.
    EXPECT_EQ(text->SetCharacterFlags(5, set), E_INVALIDARG);

    // A new text has its own cluster flags again.
    text->put_Text(zolt::Bstr(u"cd").Get());
    ASSERT_EQ(text->GetCharacterFlags(2, flags.data()), S_OK);
    EXPECT_EQ(flags[0], 0x10u);

    std::vector<ULONG> words(2, 7);
    // The 7s show that both words are really written, as zeros.
    ASSERT_EQ(text->Call70(2, words.data()), S_OK);
    EXPECT_EQ(words, (std::vector<ULONG>{0, 0}));

    ASSERT_EQ(text->put_Option74(3), S_OK);
    ASSERT_EQ(text->put_Option76(-1), S_OK);
    EXPECT_EQ(text->Option74(), 3);
    // The value put through put_Option76 is read back by MultipartOption and get_Option77 alike,
    // so the three share one setting.
    EXPECT_EQ(text->MultipartOption(), -1);
    SHORT multipart = 0;
    ASSERT_EQ(text->get_Option77(&multipart), S_OK);
    EXPECT_EQ(multipart, -1);
    EXPECT_EQ(text->get_Option77(nullptr), E_POINTER);
}

}  // namespace
