// The text painter's stream block: its layout, the length check of long
// texts, older versions, round trips and loads of damaged or crafted
// streams.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "TextPainterTestSupport.h"
#include "engine/Results.h"
#include "engine/background/ReferenceBackground.h"
#include "engine/color/ColorCreation.h"
#include "qoncore/Stream.h"
#include "symbols/SolidFillSymbols.h"
#include "text/TextSettings.h"

namespace {

using ZKRTest::Bytes;

// A read-only stream that cannot tell its size (no Seek, no Stat).
class UnsizedStream : public ComObject<UnsizedStream, IStream> {
public:
    // Takes the bytes by value and moves them in, so the caller's vector stays usable and a test
    // can build several streams from one buffer.
    explicit UnsizedStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    // Stands in for the Seek that this stream refuses: a test learns from it how far a failed load
    // had read.
    size_t Position() const { return m_position; }
    // Copies what is left when cb asks for more: with 3 bytes left and cb of 8 it copies 3 and
    // returns S_FALSE. m_position never passes the end, so the subtraction cannot wrap and a read
    // at the end yields 0 bytes.
    HRESULT Read(void* pv, ULONG cb, ULONG* read) override {
        const size_t n = std::min<size_t>(cb, m_bytes.size() - m_position);
        std::memcpy(pv, m_bytes.data() + m_position, n);
        m_position += n;
        if (read)
            *read = ULONG(n);
        return n == cb ? S_OK : S_FALSE;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    // With Seek and Stat both failing, a loader has no way to compare a stored count with the
    // bytes that remain, which is what the 2^24 tests need.
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

// The block written field by field; the defaults are a new painter's.
struct Block {
    int16_t version = 8;
    std::vector<uint8_t> formatting;                  // the nested text formatting
    // Built by count because a literal would end at the NUL. An empty text is therefore one unit
    // long, not zero.
    std::u16string units = std::u16string(1, u'\0');  // n units as stored
    double offsetX = 0, offsetY = 0;
    double shadowX = 0, shadowY = 0, halo = 0, flip = 0, rotation = 0;
    uint8_t switches[5] = {0, 0, 0, 0, 0};
    int32_t areaCount = 1;
    double gap = 12.0, inset = 0.0;
    uint8_t areaFlag = 0;
    double geometryRotation = 0.0;
    uint8_t ownRotation = 1;
    std::vector<uint32_t> parts;
    // Set to store a count that disagrees with the parts written after it.
    std::optional<uint32_t> partCount;  // none: parts.size()
    int32_t layoutFlags = 0;
    uint8_t overflow = 0;
    // Read from the current settings, as links is below, so the expected bytes match a new painter
    // whichever way the settings stand.
    uint8_t fontFallback = ZKR::CurrentTextSettings().fontFallback ? 1 : 0;
    uint8_t flagC = 1;
    uint8_t flagB = 0, textDrawn = 0, flagA = 0;
    uint8_t links = ZKR::CurrentTextSettings().enableTextLinks ? 1 : 0;
    uint8_t canvasOption = 0;
    uint32_t mode = 1;

    // The order of the Put calls is the layout, and the type of each argument sets the width
    // stored. The length check is never written here, so units must hold at most 16384 units for
    // the block to be loadable.
    std::vector<uint8_t> Bytes() const {
        // Qualified because inside this struct the plain name Bytes means this method.
        ZKRTest::Bytes b;
        b.Put(version).Append(formatting).Put(uint32_t(units.size()));
        for (char16_t u : units)
            b.Put(u);
        // A GUID_NULL takes 16 bytes where a nested object would be and marks it as absent; there
        // are three in the block, one here and two after the rotation.
        b.Put(offsetX).Put(offsetY).Put(GUID_NULL).Put(shadowX).Put(shadowY).Put(halo).Put(flip);
        b.Put(rotation).Put(GUID_NULL).Put(GUID_NULL);
        for (uint8_t s : switches)
            b.Put(s);
        b.Put(areaCount).Put(gap).Put(inset).Put(areaFlag).Put(geometryRotation).Put(ownRotation);
        b.Put(partCount.value_or(uint32_t(parts.size())));
        for (uint32_t p : parts)
            b.Put(p);
        b.Put(layoutFlags);
        // Each gate adds the fields that came with that version, so a version 1 block ends at
        // layoutFlags. There is no gate for 7: versions 6 and 7 have the same fields and differ
        // only in the number stored.
        if (version >= 2)
            b.Put(overflow);
        if (version >= 3)
            b.Put(fontFallback);
        if (version >= 4)
            b.Put(flagC);
        if (version >= 5)
            b.Put(flagB).Put(textDrawn).Put(flagA).Put(links);
        if (version >= 6)
            b.Put(canvasOption);
        if (version >= 8)
            b.Put(mode);
        return b.data;
    }
};

// Keeps one new painter per test and the stored form of a new painter's text formatting, which the
// blocks need because it sits before the text length and its size is not fixed here.
class TextPainterPersistTest : public ZKRTest::TextPainterTest {
protected:
    void SetUp() override {
        TextPainterTest::SetUp();
        painter = Fresh();
        ComPtr<IZKRTextFormatting> formatting;
        painter->get_TextFormatting(formatting.Put());
        ComPtr<IStream> stream;
        ZKR::CreateMemoryStream(stream.Put());
        // The formatting is saved alone to get the exact bytes a painter nests after its version.
        // DefaultBlock and LengthOffset both depend on them.
        ASSERT_EQ(Qon::SaveObject(stream.Get(), formatting.Get()), S_OK);
        defaultFormatting = ZKRTest::BytesOf(stream.Get());
    }
    void TearDown() override {
        // The painter is released before the base class tears down what it set up.
        painter = nullptr;
        TextPainterTest::TearDown();
    }

    Block DefaultBlock() const {
        Block b;
        b.formatting = defaultFormatting;
        return b;
    }
    // Where the text length n sits in a block.
    size_t LengthOffset() const { return 2 + defaultFormatting.size(); }
    // Copies with memcpy because the offset follows a nested object of arbitrary size and may be
    // unaligned. The caller must keep offset + 4 within the vector.
    static uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    }
    static void SetU32At(std::vector<uint8_t>* bytes, size_t offset, uint32_t v) {
        std::memcpy(bytes->data() + offset, &v, 4);
    }
    // A painter whose fields that old blocks lack are all off their defaults.
    void SetLaterFields(ZKR::ZKRTextPainter* p) {
        IZKRTextPainter* t = Itf(p);
        t->put_ShowLinkIcons(-1);
        // Set to the opposite of the current setting, so that a value kept from here differs from
        // one loaded out of a default block. EnableTextLinks gets the same treatment.
        t->put_FontFallback(ZKR::CurrentTextSettings().fontFallback ? 0 : -1);
        t->put_PainterFlagC(0);
        t->put_PainterFlagB(-1);
        t->put_PainterFlagA(-1);
        t->put_EnableTextLinks(ZKR::CurrentTextSettings().enableTextLinks ? 0 : -1);
        t->put_CanvasTextOption(-1);
        t->put_PainterMode(5);
    }

    ComPtr<ZKR::ZKRTextPainter> painter;
    std::vector<uint8_t> defaultFormatting;
};

TEST_F(TextPainterPersistTest, ADefaultPainterSavesTheBlockFieldByField) {
    EXPECT_EQ(Saved(painter.Get()), DefaultBlock().Bytes());
    // The terminating NUL is counted, so even an empty text has length 1.
    EXPECT_EQ(U32At(Saved(painter.Get()), LengthOffset()), 1u);
    auto loaded = Fresh();
    // Gives the load something to overwrite; on an empty painter the last check would pass even if
    // the text were never read.
    SetText(loaded.Get(), u"replaced");
    ASSERT_EQ(LoadInto(loaded.Get(), DefaultBlock().Bytes()), S_OK);
    EXPECT_EQ(TextOf(loaded.Get()), u"");
}

TEST_F(TextPainterPersistTest, EveryFieldGoesWhereTheLayoutPutsIt) {
    Block b = DefaultBlock();
    // The length 9 is the 8 visible units plus the NUL; without it the string would stop before
    // the NUL and the block would lack its terminator.
    b.units = std::u16string(u"<b>x</b>\0", 9);
    // The doubles in this block all differ from one another, so two fields read in the wrong order
    // show up as wrong values.
    b.offsetX = 1.5;
    b.offsetY = -2.5;
    b.shadowX = 0.25;
    b.shadowY = 0.75;
    b.halo = 2.0;
    b.flip = 0.5;
    b.rotation = 0.125;
    b.switches[0] = 1;
    b.switches[1] = 2;  // any non-zero byte is set
    b.switches[4] = 1;
    b.areaCount = 3;
    b.gap = 4.0;
    b.inset = 5.0;
    b.areaFlag = 1;
    b.geometryRotation = 0.3;
    b.ownRotation = 0;
    b.parts = {1, 2, 3};
    b.layoutFlags = 0x14;
    b.overflow = 1;
    b.fontFallback = 0;
    b.flagC = 0;
    b.flagB = 1;
    b.textDrawn = 1;
    b.flagA = 1;
    b.links = 1;
    b.canvasOption = 1;
    b.mode = 7;
    ASSERT_EQ(LoadInto(painter.Get(), b.Bytes()), S_OK);

    IZKRTextPainter* t = Itf(painter.Get());
    EXPECT_EQ(TextOf(painter.Get()), u"<b>x</b>");
    // The parser kind is not a field of the block. It is worked out on load from the text and the
    // plain-text flag: 2 here for tagged text, 0 in the round trip of the same kind of text saved
    // as plain.
    EXPECT_EQ(painter->ParserKind(), 2u) << "the plain-text flag was 0";
    double v = 0;
    t->get_OffsetX(&v);
    EXPECT_EQ(v, 1.5);
    t->get_OffsetY(&v);
    EXPECT_EQ(v, -2.5);
    t->get_GlyphShadowOffsetX(&v);
    EXPECT_EQ(v, 0.25);
    t->get_GlyphShadowOffsetY(&v);
    EXPECT_EQ(v, 0.75);
    t->get_HaloSize(&v);
    EXPECT_EQ(v, 2.0);
    t->get_FlipAngle(&v);
    EXPECT_EQ(v, 0.5);
    t->get_Rotation(&v);
    EXPECT_EQ(v, 0.125);
    // The painter answers with a sine of its rotation, so a load has to bring that in line with
    // the stored angle as well.
    EXPECT_DOUBLE_EQ(painter->TextRotationSin(), std::sin(0.125));
    // Called with a null pointer, these getters give the value as the result: S_OK for set,
    // S_FALSE for clear.
    EXPECT_EQ(t->get_DrawGlyphsAsGeometry(nullptr), S_OK);
    EXPECT_EQ(t->get_Wrap(nullptr), S_OK);
    EXPECT_EQ(t->get_ExtrapolateCurveBaselines(nullptr), S_FALSE);
    EXPECT_EQ(t->get_LayoutOption(nullptr), S_OK);
    LONG count = 0;
    Area(painter.Get())->get_AreaCount(&count);
    EXPECT_EQ(count, 3);
    // The block's gap comes back as AreaValue2 and its inset as AreaValue1, the reverse of their
    // order in the stream.
    Area(painter.Get())->get_AreaValue2(&v);
    EXPECT_EQ(v, 4.0);
    Area(painter.Get())->get_AreaValue1(&v);
    EXPECT_EQ(v, 5.0);
    EXPECT_EQ(Area(painter.Get())->get_AreaFlag(nullptr), S_OK);
    // This is the block's overflow byte.
    EXPECT_EQ(t->get_ShowLinkIcons(nullptr), S_OK);
    // Starts at 7, which is neither 0 nor -1, so a getter that leaves it untouched cannot pass.
    SHORT s = 7;
    t->get_FontFallback(&s);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(t->get_PainterFlagC(nullptr), S_FALSE);
    t->get_PainterFlagB(&s);
    EXPECT_EQ(s, -1);
    t->get_TextDrawn(&s);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(t->get_PainterFlagA(nullptr), S_OK);
    t->get_EnableTextLinks(&s);
    EXPECT_EQ(s, -1);
    t->get_CanvasTextOption(&s);
    EXPECT_EQ(s, -1);
    LONG mode = 0;
    t->get_PainterMode(&mode);
    EXPECT_EQ(mode, 7);

    // Saved again, the switches are 1 and everything else as it came.
    Block expected = b;
    expected.switches[1] = 1;
    // Also covers the fields not read through a getter above: geometryRotation, ownRotation, the
    // parts and layoutFlags.
    EXPECT_EQ(Saved(painter.Get()), expected.Bytes());
}

TEST_F(TextPainterPersistTest, OnlyTextsLongerThan16384UnitsCarryTheLengthCheck) {
    auto atLimit = Fresh();
    auto overLimit = Fresh();
    // With the NUL this makes 16384 stored units, the longest text without a check; the next one
    // makes 16385 and has it.
    SetText(atLimit.Get(), std::u16string(16383, u'a'));
    SetText(overLimit.Get(), std::u16string(16384, u'a'));
    const std::vector<uint8_t> at = Saved(atLimit.Get());
    const std::vector<uint8_t> over = Saved(overLimit.Get());
    EXPECT_EQ(U32At(at, LengthOffset()), 16384u);
    EXPECT_EQ(U32At(over, LengthOffset()), 16385u);
    // One more unit and the four bytes of the check.
    EXPECT_EQ(over.size(), at.size() + 2 + 4);
    // The first text byte follows the length directly, which shows that no check lies between
    // them.
    EXPECT_EQ(at[LengthOffset() + 4], 'a');
    for (const auto* bytes : {&at, &over}) {
        auto loaded = Fresh();
        ASSERT_EQ(LoadInto(loaded.Get(), *bytes), S_OK);
        EXPECT_EQ(Saved(loaded.Get()), *bytes);
    }

    // The length changed and its check left alone.
    std::vector<uint8_t> tampered = over;
    // The check was computed for 16385, so it no longer agrees with the length.
    SetU32At(&tampered, LengthOffset(), 16386);
    EXPECT_EQ(LoadInto(Fresh().Get(), tampered), E_FAIL);
}

TEST_F(TextPainterPersistTest, CraftedCountsAreRefusedBeforeAnythingIsAllocated) {
    // The NUL brings this to 16385 units, just enough for the saved block to carry a check that
    // can be reworked.
    SetText(painter.Get(), std::u16string(16384, u'a'));
    const std::vector<uint8_t> saved = Saved(painter.Get());
    // A huge length with a check that matches it: the check mixes n in by XOR.
    std::vector<uint8_t> huge = saved;
    const uint32_t n = U32At(saved, LengthOffset());
    const uint32_t check = U32At(saved, LengthOffset() + 4);
    const uint32_t crafted = 0x7FFFFFF0u;
    SetU32At(&huge, LengthOffset(), crafted);
    // XOR with n takes the old length out of the check and XOR with crafted puts the new one in.
    // For 0x4001 and 0x7FFFFFF0 the check changes by 0x7FFFBFF1. A mismatched check would also
    // give E_FAIL, and the size limit would go untested.
    SetU32At(&huge, LengthOffset() + 4, check ^ n ^ crafted);
    // Refused right after the length and its check: no text was sized or read.
    const size_t afterCheck = LengthOffset() + 8;
    ComPtr<IStream> stream = ZKRTest::StreamOn(huge);
    EXPECT_EQ(Persist(Fresh().Get())->Load(stream.Get()), E_FAIL);
    ULARGE_INTEGER position{};
    // A seek by zero from the current place only reports the position.
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position);
    EXPECT_EQ(position.QuadPart, afterCheck);
    // A stream that cannot tell its size takes no count beyond 2^24.
    SetU32At(&huge, LengthOffset(), (1u << 24) + 1);
    // Starts again from the saved check and n, not from the values crafted above, which are
    // overwritten.
    SetU32At(&huge, LengthOffset() + 4, check ^ n ^ ((1u << 24) + 1));
    auto unsized = MakeComObject<UnsizedStream>(huge);
    EXPECT_EQ(Persist(Fresh().Get())->Load(unsized.Get()), E_FAIL);
    EXPECT_EQ(unsized->Position(), afterCheck);

    // A part count the stream cannot hold stops the load at the count.
    Block b = DefaultBlock();
    b.parts = {2, 2};
    // Counts back from the end: two parts of 4 bytes, layoutFlags 4, overflow, fontFallback and
    // flagC 1 each, four bytes for flagB to links, canvasOption 1 and mode 4, 24 in all. A field
    // added after the parts must be subtracted here too.
    const size_t afterCount = b.Bytes().size() - 4 * 2 - 4 - 1 - 1 - 1 - 4 - 1 - 4;
    b.partCount = 0xFFFFFFFFu;
    stream = ZKRTest::StreamOn(b.Bytes());
    EXPECT_EQ(Persist(Fresh().Get())->Load(stream.Get()), E_FAIL);
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position);
    EXPECT_EQ(position.QuadPart, afterCount);
    b.partCount = (1u << 24) + 1;
    auto unsizedParts = MakeComObject<UnsizedStream>(b.Bytes());
    EXPECT_EQ(Persist(Fresh().Get())->Load(unsizedParts.Get()), E_FAIL);
    EXPECT_EQ(unsizedParts->Position(), afterCount);
    // The count follows the parts again and the same block loads, so the count alone caused the
    // refusals.
    b.partCount.reset();
    EXPECT_EQ(LoadInto(Fresh().Get(), b.Bytes()), S_OK);
}

TEST_F(TextPainterPersistTest, ColumnCountsAreBoundedOnLoad) {
    struct Case {
        // Zero and negative counts are raised to 1, while a count above 65536 is refused, not cut
        // down to the limit.
        int32_t stored;
        HRESULT result;
        LONG loaded;
    } cases[] = {{0, S_OK, 1}, {-3, S_OK, 1}, {65536, S_OK, 65536}, {65537, E_FAIL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Block b = DefaultBlock();
        b.areaCount = c.stored;
        auto loaded = Fresh();
        EXPECT_EQ(LoadInto(loaded.Get(), b.Bytes()), c.result);
        if (SUCCEEDED(c.result)) {
            LONG count = 0;
            Area(loaded.Get())->get_AreaCount(&count);
            EXPECT_EQ(count, c.loaded);
        }
    }
}

TEST_F(TextPainterPersistTest, TheLastUnitIsAlwaysTheNul) {
    Block b = DefaultBlock();
    // Three units with no NUL: the load puts the NUL over the x, so the text is "ab" and the count
    // stays 3.
    b.units = u"abx";
    ASSERT_EQ(LoadInto(painter.Get(), b.Bytes()), S_OK);
    EXPECT_EQ(TextOf(painter.Get()), u"ab");
    EXPECT_EQ(painter->Text().Count(), 3u);
}

TEST_F(TextPainterPersistTest, BrokenBlocksAreRefused) {
    Block zero = DefaultBlock();
    // Even an empty text needs one unit, so a length of 0 leaves no place for the NUL.
    zero.units.clear();
    EXPECT_EQ(LoadInto(Fresh().Get(), zero.Bytes()), E_FAIL) << "a length of 0";
    // Cut short in the text, in a double and in the last field.
    const std::vector<uint8_t> full = DefaultBlock().Bytes();
    // The first cut keeps two of the four length bytes. The second passes the length and the
    // single text unit and ends 3 bytes into offsetX. The third drops the last byte of the mode.
    for (const size_t cut : {LengthOffset() + 2, LengthOffset() + 4 + 2 + 3, full.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(LoadInto(Fresh().Get(), std::vector<uint8_t>(full.begin(), full.begin() + cut)),
                  E_FAIL);
    }
    // A block without a text formatting leaves the painter its own.
    Block none = DefaultBlock();
    // Sixteen zero bytes are a GUID_NULL in the place of the nested object.
    none.formatting = std::vector<uint8_t>(16, 0);
    ComPtr<IZKRTextFormatting> before;
    // The reference held here keeps the old object alive, so equal pointers afterwards really mean
    // the same object.
    painter->get_TextFormatting(before.Put());
    EXPECT_EQ(LoadInto(painter.Get(), none.Bytes()), E_FAIL);
    ComPtr<IZKRTextFormatting> after;
    painter->get_TextFormatting(after.Put());
    EXPECT_EQ(after.Get(), before.Get());
}

TEST_F(TextPainterPersistTest, OlderBlocksLeaveTheFieldsTheyLackAlone) {
    // The two ends of the range: 1 lacks all the gated fields, 7 lacks only the mode.
    for (const int16_t version : {int16_t{1}, int16_t{7}}) {
        SCOPED_TRACE(version);
        auto loaded = Fresh();
        // The block holds defaults and the painter their opposites, so each getter tells whether
        // its field was loaded or left alone.
        SetLaterFields(loaded.Get());
        Block b = DefaultBlock();
        b.version = version;
        b.units = std::u16string(u"<b>x</b>\0", 9);
        ASSERT_EQ(LoadInto(loaded.Get(), b.Bytes()), S_OK);
        EXPECT_EQ(loaded->ParserKind(), 2u) << "the parser kind is still derived";
        IZKRTextPainter* t = Itf(loaded.Get());
        LONG mode = 0;
        t->get_PainterMode(&mode);
        EXPECT_EQ(mode, 5) << "no version below 8 stores the mode";
        SHORT s = 0;
        t->get_CanvasTextOption(&s);
        EXPECT_EQ(s, version >= 6 ? 0 : -1);
        t->get_PainterFlagB(&s);
        EXPECT_EQ(s, version >= 5 ? 0 : -1);
        EXPECT_EQ(t->get_PainterFlagA(nullptr), version >= 5 ? S_FALSE : S_OK);
        // The stored default is 1 here, so the results are the other way round from flag A: S_OK
        // means loaded, S_FALSE means kept.
        EXPECT_EQ(t->get_PainterFlagC(nullptr), version >= 4 ? S_OK : S_FALSE);
        EXPECT_EQ(t->get_ShowLinkIcons(nullptr), version >= 2 ? S_FALSE : S_OK);
        t->get_FontFallback(&s);
        const SHORT setting = ZKR::CurrentTextSettings().fontFallback ? -1 : 0;
        // With the fallback setting on, version 7 loads -1 and version 1 keeps the 0 from
        // SetLaterFields; with it off the two values swap.
        EXPECT_EQ(s, version >= 3 ? setting : SHORT(setting ? 0 : -1));
    }
}

TEST_F(TextPainterPersistTest, ANewerVersionIsRefusedWithNothingChanged) {
    SetText(painter.Get(), u"kept");
    ComPtr<IZKRFormattedText> text = FormattedText(u"kept");
    Itf(painter.Get())->putref_FormattedText(text.Get());
    // Taken after both setters, so it records the state the refused load must leave.
    const std::vector<uint8_t> before = Saved(painter.Get());
    Block b = DefaultBlock();
    // One above the newest version written here. It has its own error code, apart from the E_FAIL
    // of damaged blocks.
    b.version = 9;
    EXPECT_EQ(LoadInto(painter.Get(), b.Bytes()), ZKR_E_STREAMVERSION);
    EXPECT_EQ(Saved(painter.Get()), before);
    // Compares the object itself, which equal saved bytes alone would not prove to be the same.
    EXPECT_EQ(painter->FormattedText(), text.Get());
}

TEST_F(TextPainterPersistTest, ARoundTripKeepsTheNestedObjectsAndPlainTaggedText) {
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    // Four different margins, so that swapped sides would be noticed after the load.
    background->SetMargins(1, 2, 3, 4);
    ComPtr<IZKRPaintSymbol> halo;
    ZKR::CreateSolidFillSymbol8(200, 100, 50, 255, halo.Put());
    ComPtr<IZKRColor> shadow;
    ZKR::CreateRGBColor8(10, 20, 30, 255, shadow.Put());
    IZKRTextPainter* t = Itf(painter.Get());
    // The last argument marks the text as plain: the tags stay part of the text and the parser
    // kind is 0.
    SetText(painter.Get(), u"<b>plain</b>", true);
    t->putref_Background(background.Get());
    t->putref_HaloSymbol(halo.Get());
    t->putref_GlyphShadowColor(shadow.Get());
    t->put_GlyphShadowOffsetX(1.0);
    t->put_HaloSize(2.0);
    const std::vector<uint8_t> saved = Saved(painter.Get());

    auto loaded = Fresh();
    ASSERT_EQ(LoadInto(loaded.Get(), saved), S_OK);
    EXPECT_EQ(loaded->ParserKind(), 0u) << "saved as plain text";
    EXPECT_EQ(TextOf(loaded.Get()), u"<b>plain</b>");
    ComPtr<IZKRBackground> loadedBackground;
    Itf(loaded.Get())->get_Background(loadedBackground.Put());
    ASSERT_TRUE(loadedBackground);
    double l = 0, top = 0, r = 0, bottom = 0;
    loadedBackground->QueryMargins(&l, &top, &r, &bottom);
    EXPECT_EQ(std::vector<double>({l, top, r, bottom}), std::vector<double>({1, 2, 3, 4}));
    ComPtr<IZKRColor> loadedShadow;
    Itf(loaded.Get())->get_GlyphShadowColor(loadedShadow.Put());
    ASSERT_TRUE(loadedShadow);
    BYTE argb[4] = {};
    loadedShadow->Query8(argb);
    // Query8 puts alpha first, so the colour created as 10, 20, 30 with alpha 255 reads back as
    // 255, 10, 20, 30.
    EXPECT_EQ(std::vector<BYTE>(argb, argb + 4), std::vector<BYTE>({255, 10, 20, 30}));
    EXPECT_TRUE(loaded->HasHalo());
    EXPECT_TRUE(loaded->HasGlyphShadow());
    EXPECT_EQ(loaded->FormattedText(), nullptr);
    // A load leaves the extent marked as modified.
    EXPECT_TRUE(loaded->IsExtentModified());
    // Saving the copy must give the same bytes, nested objects included, which covers what the
    // getters above do not ask for.
    EXPECT_EQ(Saved(loaded.Get()), saved);
}

}  // namespace
