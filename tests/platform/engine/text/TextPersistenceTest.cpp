// The three engine text objects as creatable, persistent, clonable classes:
// made by the engine class factory and by class identifier, round trips
// through the framework's object save and load and through IClone, and
// streams they did not write refused without a change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "TextTestSupport.h"
#include "com/Instance.h"
#include "engine/ClassFactory.h"
#include "engine/Results.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/ReferenceParagraphFormat.h"
#include "engine/text/ReferenceTextFormatting.h"

namespace {

using namespace zolt_text_test;
using ::testing::ElementsAre;

// The string is a temporary and lives until the end of the full expression, so B(...).Get() is
// good as a call argument but must not be stored.
zolt::Bstr B(const char16_t* text) {
    return zolt::Bstr(text);
}

// Sets the font's properties to values a new font does not have, so that one lost in saving shows
// up. The name goes in before the instance because an instance belongs to a family: loading
// refuses Bold for the family Sans.
ComPtr<IZKRFont> RichFont() {
    ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
    font->put_Name(B(u"Zolt Variable").Get());
    font->put_NamedInstance(B(u"Condensed").Get());
    font->SetBoldItalic(1, 1);
    font->put_Size(12.5);
    font->put_CharacterWidth(25.0);
    font->put_Underline(VARIANT_TRUE);
    font->put_Case(2);
    font->put_Effects(5);
    // 0.1 has no exact binary form. LoadedContentReadsBack compares it with plain equality, so the
    // bits themselves have to survive the stream.
    font->put_CharacterSpacing(0.1);
    font->put_WordSpacing(-0.5);
    font->put_FontType(zoltZKRFontType(3));
    font->put_Option23(7);
    font->Call26(2.5);
    return font;
}

// A format with all its values away from the defaults. It is also nested in RichFormatting and
// RichText, so those tests cover it inside another object's stream.
ComPtr<IZKRParagraphFormat> RichFormat() {
    ComPtr<IZKRParagraphFormat> format(ZKR::ReferenceParagraphFormat::Create().Get());
    format->put_Alignment(5);
    format->put_VerticalAlignment(3);
    format->SetLeading(2.5, 1);
    format->put_TextDirection(1);
    return format;
}

ComPtr<IZKRTextFormatting> RichFormatting() {
    // Loading makes the nested draw by its class identifier, so the test class has to be
    // registered before a saved formatting is read.
    RegisterTestTextDraw();
    ComPtr<IZKRTextFormatting> formatting(ZKR::ReferenceTextFormatting::Create().Get());
    // The temporary font dies with this statement; the formatting keeps it alive through its own
    // reference.
    formatting->putref_Font(RichFont().Get());
    formatting->putref_ParagraphFormat(RichFormat().Get());
    ComPtr<TestTextDraw> draw = MakeComObject<TestTextDraw>();
    draw->value = 7.0;
    formatting->putref_TextDraw(draw.Get());
    formatting->put_Vertical(1);
    formatting->put_Option(0x1234);
    return formatting;
}

// A formatted text with an entry of every kind, its objects persistent.
ComPtr<IZKRFormattedText> RichText() {
    // As in RichFormatting, the draw class must be known before the saved bytes are loaded.
    RegisterTestTextDraw();
    ComPtr<IZKRFormattedText> text(ZKR::ReferenceFormattedText::Create().Get());
    ComPtr<TestTextDraw> draw = MakeComObject<TestTextDraw>();
    draw->value = 3.0;
    ComPtr<TestTextDraw> background = MakeComObject<TestTextDraw>();
    background->value = 9.0;
    // The text has 12 units: Hello is 0 to 4, the break is 5 and 6, and the second paragraph
    // starts at 7. The positions used below refer to this count.
    text->SetText(B(u"Hello\r\nworld").Get(), RichFont().Get(), RichFormat().Get(), draw.Get());
    // A null font starts a second run at 7, so the saved text has both a run with an object and
    // one without.
    text->SetRange15(7, nullptr);
    // Starts the second draw run at 3. The same background object also serves the next list, so
    // one object is referenced from two places when the text is saved.
    text->SetRange22(3, background.Get());
    text->SetRange25(2, background.Get());
    text->SetRange28(4, draw->GetUnknown());
    text->SetParagraphFormat12(7, RichFormat().Get());
    text->SetParagraph38(1, VARIANT_TRUE, B(u"http://a").Get(), 2);
    // A link entry with no address, false flag and kind 1. Its null address must not turn into an
    // empty string on the way through the stream.
    text->SetParagraph38(5, VARIANT_FALSE, nullptr, 1);
    text->SetList41(7, 2, 3, 20.5, 1);
    text->SetList44(7, -1, 1.5);
    text->SetList44(8, 0, 0.0);
    // Gives the VMC range its first character, 2, and its two values; the next call sets the last
    // character, 6.
    text->SetRange31(2, 1.25, -3.5);
    text->SetRange32(6);
    text->put_BlockProgression(zoltZKRBlockProgression(2));
    text->put_Option10(0x4001);
    text->put_Option63(-1);
    text->Call65(TRUE);
    QueryAs<IZKRFormattedTextEx>(text.Get())->put_EnableTextLinks(-1);
    text->Scale(2.0, 0.5, 0);
    return text;
}

// One row for a class under test: how to make it by identifier, by the factory and filled with
// values. Holding functions instead of objects gives the callers a new instance per call and keeps
// COM objects out of static initialization.
struct Kind {
    const char* name;
    CLSID clsid;
    std::function<HRESULT(IZKRClassFactory*, ComPtr<IUnknown>*)> fromFactory;
    std::function<ComPtr<IUnknown>()> rich;
};

// Adapts a factory method with a typed out parameter to the common IUnknown form. `Itf` has to be
// named by the caller because it appears nowhere in the arguments, while `Make` is deduced.
template <class Itf, class Make>
std::function<HRESULT(IZKRClassFactory*, ComPtr<IUnknown>*)> Made(Make make) {
    return [make](IZKRClassFactory* factory, ComPtr<IUnknown>* out) {
        ComPtr<Itf> object;
        // The object is handed on even when the result is a failure, so a test sees both what was
        // returned and what was left in the pointer.
        const HRESULT hr = make(factory, object.Put());
        *out = ComPtr<IUnknown>(object.Get());
        return hr;
    };
}

// The tests that loop over this table treat the four classes alike, so a further persistent class
// joins them with one more row.
const Kind c_Kinds[] = {
    {"font", CLSID_ReferenceFont,
     Made<IZKRFont>([](IZKRClassFactory* f, IZKRFont** p) { return f->CreateFont(p); }),
     [] { return ComPtr<IUnknown>(RichFont().Get()); }},
    {"paragraph format", CLSID_ReferenceParagraphFormat,
     Made<IZKRParagraphFormat>(
         [](IZKRClassFactory* f, IZKRParagraphFormat** p) { return f->CreateParagraphFormat(p); }),
     [] { return ComPtr<IUnknown>(RichFormat().Get()); }},
    {"text formatting", CLSID_ReferenceTextFormatting,
     Made<IZKRTextFormatting>(
         [](IZKRClassFactory* f, IZKRTextFormatting** p) { return f->CreateTextFormatting(p); }),
     [] { return ComPtr<IUnknown>(RichFormatting().Get()); }},
    {"formatted text", CLSID_ReferenceFormattedText,
     Made<IZKRFormattedText>(
         [](IZKRClassFactory* f, IZKRFormattedText** p) { return f->CreateFormattedText(p); }),
     [] { return ComPtr<IUnknown>(RichText().Get()); }},
};

// Makes an object with its defaults through the registered class, without aggregation. A failure
// is reported here and null is returned.
ComPtr<IUnknown> Fresh(const Kind& kind) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(kind.clsid, nullptr, CLSCTX_INPROC_SERVER, iid_of<IUnknown>(),
                               object.PutVoid()),
              S_OK);
    return object;
}

// Saved bytes begin with the 16-byte class identifier that tells the loader what to create. An
// existing object's own Load expects the stream after it. `saved` must have at least those 16
// bytes.
std::vector<uint8_t> Block(const std::vector<uint8_t>& saved) {
    return std::vector<uint8_t>(saved.begin() + sizeof(GUID), saved.end());
}

TEST(TextPersistenceTest, MadeByTheEngineClassFactoryAndByClassIdentifier) {
    ComPtr<IZKRClassFactory> factory;
    ASSERT_EQ(ZKR::GetZKRClassFactory(factory.Put()), S_OK);
    for (const Kind& kind : c_Kinds) {
        SCOPED_TRACE(kind.name);
        ComPtr<IUnknown> made;
        ASSERT_EQ(kind.fromFactory(factory.Get(), &made), S_OK);
        ASSERT_TRUE(made);
        ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(made.Get());
        // The identifier below is asked for through this pointer, so an object that is not
        // persistent ends the test here.
        ASSERT_TRUE(persist);
        CLSID clsid{};
        persist->GetClassID(&clsid);
        // The saved stream names this identifier, so a wrong one would bring back an object of
        // another class.
        EXPECT_EQ(clsid, kind.clsid);
        EXPECT_TRUE(QueryAs<IClone>(made.Get()));
        EXPECT_TRUE(QueryAs<IMarshal>(made.Get())) << "free-threaded";
        EXPECT_TRUE(Fresh(kind));
        // Comparing the saved bytes compares all saved defaults at once, without a getter for each
        // class.
        EXPECT_EQ(SavedBytes(Fresh(kind).Get()), SavedBytes(made.Get()))
            << "the factory and the class identifier make the same new object";
    }
    ComPtr<IZKRFont> font;
    EXPECT_EQ(factory->CreateFont(nullptr), E_POINTER);
}

TEST(TextPersistenceTest, RoundTripsLoseNothing) {
    for (const Kind& kind : c_Kinds) {
        SCOPED_TRACE(kind.name);
        ComPtr<IUnknown> rich = kind.rich();
        const std::vector<uint8_t> saved = SavedBytes(rich.Get());
        ComPtr<IUnknown> loaded;
        // Works from the identifier in the bytes alone and creates the object itself, so no target
        // is handed in.
        ASSERT_EQ(LoadBytes(saved, &loaded), S_OK);
        ASSERT_TRUE(loaded);
        EXPECT_NE(loaded.Get(), rich.Get());
        // Saving the loaded object must give the same bytes again. This finds values dropped or
        // altered on the way in, and the comparison with a new object below rules out that both
        // sides simply hold defaults.
        EXPECT_EQ(SavedBytes(loaded.Get()), saved);
        EXPECT_NE(saved, SavedBytes(Fresh(kind).Get())) << "the rich object differs from a new one";

        ComPtr<IClone> clone;
        ASSERT_EQ(QueryAs<IClone>(rich.Get())->Clone(clone.Put()), S_OK);
        VARIANT_BOOL equal = VARIANT_FALSE;
        // IsEqual answers through its second argument, which starts as false so that the expected
        // true has to be written.
        QueryAs<IClone>(rich.Get())->IsEqual(clone.Get(), &equal);
        EXPECT_EQ(equal, VARIANT_TRUE);
        // The clone is its own object: loading a new one's block into it
        // leaves the source as it was.
        ComPtr<IPersistStream> clonePersist = QueryAs<IPersistStream>(clone.Get());
        // Load replaces the whole content, so the clone becomes equal to a new object while the
        // source keeps its bytes.
        ASSERT_EQ(LoadBlock(clonePersist.Get(), Block(SavedBytes(Fresh(kind).Get()))), S_OK);
        EXPECT_EQ(SavedBytes(rich.Get()), saved);
        QueryAs<IClone>(rich.Get())->IsEqual(clone.Get(), &equal);
        // `equal` still held true from the first comparison, so the false must come from this one.
        EXPECT_EQ(equal, VARIANT_FALSE);
    }
}

// The round trip compares bytes with bytes; this test reads the values through the getters, so a
// field saved or loaded in the wrong place is noticed too.
TEST(TextPersistenceTest, LoadedContentReadsBack) {
    ComPtr<IZKRFont> font;
    ASSERT_EQ(LoadBytes(SavedBytes(RichFont().Get()), &font), S_OK);
    EXPECT_EQ(FontName(font.Get()), u"Zolt Variable");
    EXPECT_EQ(FontStyle(font.Get()), u"Bold Italic");
    EXPECT_EQ(StyleWord(font.Get()), 3);
    EXPECT_EQ(Size(font.Get()), 12.5);
    double width = 0, spacing = 0, words = 0;
    font->get_CharacterWidth(&width);
    font->get_CharacterSpacing(&spacing);
    font->get_WordSpacing(&words);
    EXPECT_EQ(width, 25.0);
    EXPECT_EQ(spacing, 0.1);
    EXPECT_EQ(words, -0.5);
    VARIANT_BOOL underline = 0;
    LONG caseWord = 0, effects = 0;
    zoltZKRFontType type{};
    font->get_Underline(&underline);
    font->get_Case(&caseWord);
    font->get_Effects(&effects);
    font->get_FontType(&type);
    EXPECT_EQ(underline, VARIANT_TRUE);
    EXPECT_EQ(caseWord, 2);
    EXPECT_EQ(effects, 5);
    EXPECT_EQ(type, 3);
    // The stream names the ReferenceFont class, so the loaded object is one and the cast holds.
    // Option23 and Value26 are read through the class itself.
    auto* reference = static_cast<ZKR::ReferenceFont*>(font.Get());
    EXPECT_EQ(reference->Option23(), 7);
    EXPECT_EQ(reference->Value26(), 2.5);
    std::u16string instance;
    EXPECT_TRUE(HasNamedInstance(font.Get(), &instance));
    EXPECT_EQ(instance, u"Condensed");
    // Condensed stands at 400 and 75. The first coordinate stays 400 although bold is on, where
    // the Bold instance would have 700: the style and the axes are kept apart.
    EXPECT_THAT(Coordinates(font.Get()), ElementsAre(400.0, 75.0));

    ComPtr<IZKRTextFormatting> formatting;
    ASSERT_EQ(LoadBytes(SavedBytes(RichFormatting().Get()), &formatting), S_OK);
    ComPtr<IZKRFont> nestedFont;
    ComPtr<IZKRParagraphFormat> format;
    ComPtr<IZKRTextDraw> draw;
    formatting->get_Font(nestedFont.Put());
    formatting->get_ParagraphFormat(format.Put());
    formatting->get_TextDraw(draw.Put());
    // The values below are read through these three pointers, so a nested object lost in the
    // stream stops the test here.
    ASSERT_TRUE(nestedFont && format && draw);
    EXPECT_EQ(Size(nestedFont.Get()), 12.5);
    LONG alignment = 0, vertical = 0, type5 = 0, direction = 0, orientation = 0, option = 0;
    double leading = 0;
    format->get_Alignment(&alignment);
    format->get_VerticalAlignment(&vertical);
    format->get_Leading(&leading);
    format->get_LeadingType(&type5);
    format->get_TextDirection(&direction);
    formatting->get_Vertical(&orientation);
    formatting->Query6(&option);
    EXPECT_EQ(alignment, 5);
    EXPECT_EQ(vertical, 3);
    EXPECT_EQ(leading, 2.5);
    EXPECT_EQ(type5, 1);
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(orientation, 1);
    EXPECT_EQ(option, 0x1234);
    // The cast relies on RichFormatting having registered TestTextDraw, so that the loader makes
    // exactly this class for the nested draw.
    EXPECT_EQ(static_cast<TestTextDraw*>(draw.Get())->value, 7.0);

    // Absent objects stay absent.
    ComPtr<IZKRTextFormatting> empty(ZKR::ReferenceTextFormatting::Create().Get());
    empty->putref_Font(nullptr);
    empty->putref_ParagraphFormat(nullptr);
    ASSERT_EQ(LoadBytes(SavedBytes(empty.Get()), &formatting), S_OK);
    // `nestedFont` and `format` still held the objects of the first formatting, so the nulls
    // checked below must have come from these calls.
    formatting->get_Font(nestedFont.Put());
    formatting->get_ParagraphFormat(format.Put());
    EXPECT_EQ(nestedFont.Get(), nullptr);
    EXPECT_EQ(format.Get(), nullptr);
}

TEST(TextPersistenceTest, TruncatedBlocksAreRefusedAndChangeNothing) {
    for (const Kind& kind : c_Kinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<uint8_t> block = Block(SavedBytes(kind.rich().Get()));
        ComPtr<IUnknown> target = Fresh(kind);
        ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(target.Get());
        const std::vector<uint8_t> before = SavedBytes(target.Get());
        // Cuts the block at each possible length, from nothing to one byte short. The cuts fall
        // inside numbers, strings and nested objects alike, and a block missing only its last byte
        // must fail as well.
        for (size_t n = 0; n < block.size(); ++n) {
            const std::vector<uint8_t> cut(block.begin(), block.begin() + n);
            EXPECT_TRUE(FAILED(LoadBlock(persist.Get(), cut))) << n << " of " << block.size();
        }
        // One target took all the refused loads, so a change made by any of them and not undone
        // would show in these bytes.
        EXPECT_EQ(SavedBytes(target.Get()), before);
        // The full block still loads into the same object: earlier refusals leave it usable, and
        // it was the cut that failed and not the block.
        EXPECT_EQ(LoadBlock(persist.Get(), block), S_OK);
    }
}

TEST(TextPersistenceTest, NewerBlocksAreRefused) {
    for (const Kind& kind : c_Kinds) {
        SCOPED_TRACE(kind.name);
        std::vector<uint8_t> block = Block(SavedBytes(kind.rich().Get()));
        // Blocks are written with version 1, so 2 is the nearest version the classes do not know.
        const int16_t newer = 2;
        // The version is the first field of a block, so overwriting two bytes at its start changes
        // nothing else. Copying bytes also avoids assuming that the buffer is aligned for the
        // type.
        std::memcpy(block.data(), &newer, sizeof(newer));
        ComPtr<IUnknown> target = Fresh(kind);
        // The result is a code of its own, so a caller can tell a newer stream from a damaged one,
        // which gives E_FAIL in the tests below.
        EXPECT_EQ(LoadBlock(QueryAs<IPersistStream>(target.Get()).Get(), block),
                  ZKR_E_STREAMVERSION);
    }
}

// A font block written by hand, field by field as the class documents it.
struct FontBlock {
    // An absent string is not an empty one: it is written as the length 0xFFFFFFFF with no
    // characters, where an empty string would have the length 0.
    std::optional<std::u16string> name = u"Zolt Variable";
    double size = 10.0;
    std::optional<std::u16string> instance;
    // Kept apart from the vector below so that a case can announce more coordinates than it
    // delivers.
    uint32_t count = 0;
    std::vector<double> coordinates;
    std::optional<uint32_t> nameLength;  // a length that the text does not match

    // Builds the block in the order the font reads it. No field carries a tag, so one left out or
    // given another width would shift all that follow it.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        // Appends the value's raw bytes, as many as its type has. The type of each argument thus
        // decides the field width, which is why the calls below spell out int32_t{0} or uint8_t{0}
        // and write 0.0 for a double.
        auto put = [&](const auto& v) {
            const auto* p = reinterpret_cast<const uint8_t*>(&v);
            out.insert(out.end(), p, p + sizeof(v));
        };
        auto text = [&](const std::optional<std::u16string>& s, std::optional<uint32_t> length) {
            // The length counts UTF-16 units, not bytes, and no NUL follows. A given `length` wins
            // over the real one; Zolt Variable would have 13, while the last case claims
            // 0x40000000.
            put(length ? *length : s ? static_cast<uint32_t>(s->size()) : 0xFFFFFFFFu);
            if (s)
                for (char16_t c : *s)
                    put(c);
        };
        put(int16_t{1});
        text(name, nameLength);
        text(std::u16string(u"Regular"), std::nullopt);
        put(size);
        put(uint8_t{0}), put(uint8_t{0}), put(uint8_t{0});
        put(int32_t{0}), put(int32_t{0});
        put(1.0), put(0.0), put(0.0);
        put(int32_t{0}), put(int32_t{0});
        put(0.0);
        // The instance name comes before its coordinates, and both come after the fixed fields.
        text(instance, std::nullopt);
        put(count);
        for (double c : coordinates)
            put(c);
        return out;
    }
};

TEST(TextPersistenceTest, FontBlocksTheFontDidNotWriteAreRefused) {
    struct Case {
        const char* what;
        FontBlock block;
        HRESULT result;
    };
    // Starts from the default block and applies one change, so a case shows just what sets it
    // apart.
    auto with = [](auto change) {
        FontBlock b;
        change(b);
        return b;
    };
    // A size alone cannot be trusted before the data is there: 0x7FFFFFF0 coordinates of 8 bytes
    // would be about 16 GiB with not one of them in the stream. The other cases are well formed
    // but contradict the font, such as one coordinate for a family with two axes.
    const Case cases[] = {
        {"a sound block", with([](FontBlock& b) {
             // Written in lower case on purpose: the name matches without regard to case here and
             // reads back as Bold.
             b.instance = u"bold";
             b.count = 2;
             b.coordinates = {700, 100};
         }),
         S_OK},
        {"a huge coordinate count", with([](FontBlock& b) { b.count = 0x7FFFFFF0u; }), E_FAIL},
        {"a count beyond the cap", with([](FontBlock& b) { b.count = 0xFFFFFFFFu; }), E_FAIL},
        {"one coordinate for two axes", with([](FontBlock& b) {
             b.count = 1;
             b.coordinates = {700};
         }),
         E_FAIL},
        {"coordinates for a plain family", with([](FontBlock& b) {
             // Sans has no axes, so even two plausible coordinates do not belong to it.
             b.name = u"Sans";
             b.count = 2;
             b.coordinates = {700, 100};
         }),
         E_FAIL},
        {"an unknown instance", with([](FontBlock& b) { b.instance = u"Heavy"; }), E_FAIL},
        {"an instance of a plain family", with([](FontBlock& b) {
             b.name = u"Sans";
             b.instance = u"Bold";
         }),
         E_FAIL},
        {"a negative size", with([](FontBlock& b) { b.size = -2.0; }), E_FAIL},
        {"a size that is no number",
         with([](FontBlock& b) { b.size = std::numeric_limits<double>::quiet_NaN(); }), E_FAIL},
        {"a name longer than the stream", with([](FontBlock& b) { b.nameLength = 0x40000000u; }),
         E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<ZKR::ReferenceFont> font = ZKR::ReferenceFont::Create();
        // 33 is neither the default size nor that of the blocks, both 10, so it tells an untouched
        // font from one that was reset or partly loaded.
        font->put_Size(33.0);
        // The coordinates and the instance stand at the end of the block, after name and size. A
        // refusal there must still leave those as they were, so nothing may be taken over until
        // the whole block has passed.
        EXPECT_EQ(LoadBlock(font.Get(), c.block.Bytes()), c.result);
        if (SUCCEEDED(c.result)) {
            std::u16string instance;
            EXPECT_TRUE(HasNamedInstance(font.Get(), &instance));
            EXPECT_EQ(instance, u"Bold") << "the table's spelling";
            EXPECT_THAT(Coordinates(font.Get()), ElementsAre(700.0, 100.0));
        } else {
            EXPECT_EQ(Size(font.Get()), 33.0) << "a refused load changes nothing";
            EXPECT_EQ(FontName(font.Get()), u"Sans");
        }
    }
}

// What a loaded formatted text reads back.
TEST(TextPersistenceTest, LoadedFormattedTextReadsBack) {
    ComPtr<IZKRFormattedText> text;
    ASSERT_EQ(LoadBytes(SavedBytes(RichText().Get()), &text), S_OK);
    zolt::Bstr content;
    text->get_Text(content.Put());
    EXPECT_EQ(content.View(), u"Hello\r\nworld");
    LONG count = 0, start = -1;
    // The font runs start at 0 and 7, from SetText and from the null font set after it.
    text->Query16(&count);
    EXPECT_EQ(count, 2);
    ComPtr<IZKRFont> font;
    text->QueryRun17(0, &start, font.Put());
    ASSERT_TRUE(font);
    EXPECT_EQ(Size(font.Get()), 12.5);
    // `font` still holds the font of the first run, so the null expected below has to come from
    // this call.
    text->QueryRun17(1, &start, font.Put());
    EXPECT_EQ(start, 7);
    EXPECT_FALSE(font) << "a run without a font stays without";
    ComPtr<IZKRTextDraw> draw;
    // Run 1 is the background that starts at 3; run 0 is the draw given to SetText.
    text->get_TextDraw(1, &start, draw.Put());
    EXPECT_EQ(start, 3);
    EXPECT_EQ(static_cast<TestTextDraw*>(draw.Get())->value, 9.0);
    SHORT flag = 0;
    LONG kind = 0;
    zolt::Bstr url;
    // Links are ordered by position, so entry 1 is the one at 5 and the one with an address at 1
    // is entry 0.
    text->QueryLink40(1, &start, &flag, url.Put(), &kind);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(url) << "no address stays none";
    EXPECT_EQ(kind, 1);
    LONG level = 0, number = 0, type = 0;
    double value = 0;
    text->GetListParagraph(0, &start, &level, &number, &value, &type);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(value, 20.5);
    EXPECT_EQ(type, 1);
    LONG first = 0, last = 0;
    double x = 0, y = 0;
    // Gives back the range that RichText set in two calls: the first character with its values and
    // then the last character.
    EXPECT_EQ(text->GetVMCRange(&first, &last, &x, &y), S_OK);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 6);
    EXPECT_EQ(y, -3.5);
    auto* reference = static_cast<ZKR::ReferenceFormattedText*>(text.Get());
    EXPECT_EQ(reference->BlockProgression(), 2);
    EXPECT_EQ(reference->Option10(), 0x4001);
    EXPECT_EQ(reference->FontFallback(), -1);
    EXPECT_EQ(reference->StraightBaseline(), TRUE);
    EXPECT_EQ(reference->TextLinks(), -1);
    EXPECT_EQ(reference->ScaleX(), 2.0);
    EXPECT_EQ(reference->ScaleY(), 0.5);
    // The answer lies in the result code, so no out value is asked for.
    EXPECT_EQ(text->get_Modified(nullptr), S_OK) << "a load changes the text";
}

// Formatted text blocks patched where the interface could not have put
// their values; each is refused and the text keeps what it had.
TEST(TextPersistenceTest, FormattedTextBlocksItDidNotWriteAreRefused) {
    // "ab" in one run without a font: i16 version; u32 2, "ab"; u32 1 font
    // run, i32 start at byte 14, a null class identifier; u32 1 draw run ...
    ComPtr<IZKRFormattedText> source(ZKR::ReferenceFormattedText::Create().Get());
    // No fonts, formats or draws: an absent object takes just a null class identifier, which keeps
    // the entries at a fixed size and the offsets below computable.
    source->SetText(B(u"ab").Get(), nullptr, nullptr, nullptr);
    source->SetParagraph38(1, VARIANT_TRUE, nullptr, 0);
    source->SetRange31(0, 1, 1);
    const std::vector<uint8_t> block = Block(SavedBytes(source.Get()));
    // The version takes 2 bytes, the text length 4 and "ab" another 4, so the count is at 10 and
    // the first start, after the 4-byte count, at 14.
    constexpr size_t fontCount = 10, fontStart = 14;
    // Five run lists of one, one, zero, zero and one entries (20 bytes
    // each), then the links (14 bytes each), bullet marks, list paragraphs
    // and the VMC range.
    constexpr size_t linkCount = fontStart + 20 + 4 + 20 + 4 + 4 + 4 + 20;
    // A run entry is a 4-byte start and a 16-byte identifier, 20 in all, which puts linkCount at
    // 90. The count and the link's start take 4 bytes each, so its flag is at 98.
    constexpr size_t linkFlag = linkCount + 8;
    // From 90 on: 4 for the link count, 14 for the link, 4 each for the two empty lists, 1 byte
    // ahead of the range and 4 for its first character. The last character is therefore at 121.
    constexpr size_t vmcLast = linkCount + 4 + 14 + 4 + 4 + 1 + 4;
    // Works on a copy, so the cases do not affect one another. The number of bytes replaced
    // follows from the type of `value`, so it must match the field: int16_t for the flag, 32 bits
    // for counts and positions.
    auto patched = [&](size_t at, auto value) {
        std::vector<uint8_t> bytes = block;
        std::memcpy(bytes.data() + at, &value, sizeof(value));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        HRESULT result;
    };
    // The text has 2 characters. A run at 3 or -1 lies outside it, and a VMC range ending at 2 is
    // one past the last index, 1. The unchanged block comes first to show that the others fail
    // through their patch.
    const Case cases[] = {
        {"the block as written", block, S_OK},
        {"a huge run count", patched(fontCount, uint32_t{0x7FFFFFF0u}), E_FAIL},
        {"a count beyond the cap", patched(fontCount, uint32_t{0xFFFFFFFFu}), E_FAIL},
        {"a run past the text", patched(fontStart, int32_t{3}), E_FAIL},
        {"a run before it", patched(fontStart, int32_t{-1}), E_FAIL},
        {"a huge link count", patched(linkCount, uint32_t{0x40000000u}), E_FAIL},
        {"a link flag of 3", patched(linkFlag, int16_t{3}), E_FAIL},
        {"a VMC range past the text", patched(vmcLast, int32_t{2}), E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<ZKR::ReferenceFormattedText> target = ZKR::ReferenceFormattedText::Create();
        // A text other than the source's "ab" makes a refused load, which must leave "kept",
        // distinguishable from one that went through.
        target->put_Text(B(u"kept").Get());
        EXPECT_EQ(LoadBlock(target.Get(), c.bytes), c.result);
        zolt::Bstr content;
        target->get_Text(content.Put());
        EXPECT_EQ(std::u16string(content.View()), SUCCEEDED(c.result) ? u"ab" : u"kept");
    }
}

}  // namespace
