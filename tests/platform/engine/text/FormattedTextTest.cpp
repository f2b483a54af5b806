// The engine's formatted text: every setter read back by its getters, entries
// replaced from their position on (or at their own position), moved by
// insertions, refused positions and indices changing nothing; the reset of
// SetText, the clamping of put_Text, the VMC range, the metrics of unwrapped
// lines, the change flag, the draws' answers, deep clones, the options, the
// call record and the test seam without the second face.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TextTestSupport.h"
#include "engine/ClassFactory.h"
#include "engine/Results.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/ReferenceParagraphFormat.h"
#include "engine/text/ReferenceTextFormatting.h"
#include "trelmar/DRect.h"

namespace {

using namespace zolt_text_test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ZKR::ReferenceFormattedText;

zolt::Bstr B(const char16_t* text) {
    return zolt::Bstr(text);
}

// The characters are copied into a string of their own, because the string object they come from
// ends with this function.
std::u16string TextOf(IZKRFormattedText* text) {
    zolt::Bstr out;
    EXPECT_EQ(text->get_Text(out.Put()), S_OK);
    return std::u16string(out.View());
}

// The temporary pointer from Create keeps the font alive until the end of the declaration, by
// which time `font` holds its own reference.
ComPtr<IZKRFont> FontOfSize(double size) {
    ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
    font->put_Size(size);
    return font;
}

ComPtr<TestTextDraw> Draw() {
    return MakeComObject<TestTextDraw>();
}

// Names the objects a test hands in, so entries read back as "start name".
class Names {
public:
    // The key is the object's IUnknown, which COM keeps the same for whatever interface one asks
    // through. A draw added as a text draw is therefore found again when a getter hands it back as
    // a plain IUnknown.
    void Add(IUnknown* object, std::string name) {
        m_names[QueryAs<IUnknown>(object).Get()] = std::move(name);
    }
    // "null" stands for no object and "other" for one that was not added, so a copy of a known
    // object never reads as the original.
    std::string Of(IUnknown* object) const {
        if (!object)
            return "null";
        const auto it = m_names.find(QueryAs<IUnknown>(object).Get());
        return it == m_names.end() ? "other" : it->second;
    }

private:
    // The keys are bare pointers that keep nothing alive. Named objects have to outlive the map's
    // use, or a new object at the same address would take over the name; the fixture holds them in
    // its members.
    std::map<IUnknown*, std::string> m_names;
};

// One kind of entry: how a test sets entry `tag` at a position, and how the
// entries read back.
struct EntryKind {
    const char* name;
    bool fromPosition;  // replaces every entry at or after it, else only its own
    bool hasBaseRun;    // SetText makes one at 0 ("0 base")
    // Returns what the setter returns, so the same function serves for accepted and refused
    // positions.
    std::function<HRESULT(IZKRFormattedText*, LONG position, int tag)> set;
    std::function<LONG(IZKRFormattedText*)> count;
    // S_OK and the entry's text, or the getter's failure.
    std::function<HRESULT(IZKRFormattedText*, LONG index, std::string*)> get;
};

// Holds one text and ten tagged sets of font, paragraph format and draw. Most checks run over the
// table from Kinds(), which turns eight kinds of entry into the same three functions and compares
// them as short strings such as "3 #1".
class FormattedTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTextDraw();
        names.Add(baseFont.Get(), "base");
        names.Add(baseFormat.Get(), "base");
        names.Add(baseDraw.Get(), "base");
        // Font sizes run from 10 to 19, so fonts[1] has size 11. Font, format and draw of one tag
        // share the name "#1"; they cannot be confused, since each kind of entry reads back just
        // one sort of object.
        for (int tag = 0; tag < 10; ++tag) {
            fonts.push_back(FontOfSize(10.0 + tag));
            formats.push_back(
                ComPtr<IZKRParagraphFormat>(ZKR::ReferenceParagraphFormat::Create().Get()));
            draws.push_back(ComPtr<IZKRTextDraw>(Draw().Get()));
            const std::string name = "#" + std::to_string(tag);
            names.Add(fonts.back().Get(), name);
            names.Add(formats.back().Get(), name);
            names.Add(draws.back().Get(), name);
        }
        NewText();
    }

    // "Hello world" in the base font, format and draw.
    void NewText() {
        // A new object rather than a reset one, so entries, scale and options of the previous text
        // are gone as well.
        text = ReferenceFormattedText::Create();
        ASSERT_EQ(text->SetText(B(u"Hello world").Get(), baseFont.Get(), baseFormat.Get(),
                                baseDraw.Get()),
                  S_OK);
    }

    template <class T>
    std::string Entry(LONG start, T* object) const {
        return std::to_string(start) + " " + names.Of(object);
    }

    // The order is part of the contract, because tests pick rows by index: 0 fonts, 1 text draws,
    // 2 backgrounds, 3 callout parts, 4 paragraph formats, 5 links, 6 bullet marks, 7 list
    // paragraphs. Insert a new kind at the end. The functions capture the fixture and must not
    // outlive it.
    std::vector<EntryKind> Kinds() {
        // Turns a getter of start and object into one that writes "start name". The string is
        // written on S_OK alone, so a test can see that a refused index left it untouched.
        auto object = [this](auto get) {
            return [this, get](IZKRFormattedText* t, LONG i, std::string* out) {
                LONG start = -1;
                ComPtr<IUnknown> o;
                const HRESULT hr = get(t, i, &start, &o);
                if (hr == S_OK)
                    *out = std::to_string(start) + " " + names.Of(o.Get());
                return hr;
            };
        };
        // Wraps a counting getter given as a member pointer. The start value -1 makes a failed
        // count yield no entries, besides the failure it reports.
        auto counter = [](HRESULT (IZKRFormattedText::*op)(LONG*)) {
            return [op](IZKRFormattedText* t) {
                LONG n = -1;
                EXPECT_EQ((t->*op)(&n), S_OK);
                return n;
            };
        };
        return {
            {"fonts", true, true,
             [this](IZKRFormattedText* t, LONG p, int tag) {
                 return t->SetRange15(p, fonts[size_t(tag)].Get());
             },
             counter(&IZKRFormattedText::Query16),
             object([](IZKRFormattedText* t, LONG i, LONG* s, ComPtr<IUnknown>* o) {
                 ComPtr<IZKRFont> f;
                 // This getter hands out a typed pointer, which is converted so that the name
                 // lookup can treat it like the others. Backgrounds and callout parts arrive as
                 // IUnknown and need no such step.
                 const HRESULT hr = t->QueryRun17(i, s, f.Put());
                 *o = ComPtr<IUnknown>(f.Get());
                 return hr;
             })},
            {"text draws", true, true,
             [this](IZKRFormattedText* t, LONG p, int tag) {
                 return t->SetRange22(p, draws[size_t(tag)].Get());
             },
             counter(&IZKRFormattedText::get_TextDrawCount),
             object([](IZKRFormattedText* t, LONG i, LONG* s, ComPtr<IUnknown>* o) {
                 ComPtr<IZKRTextDraw> d;
                 const HRESULT hr = t->get_TextDraw(i, s, d.Put());
                 *o = ComPtr<IUnknown>(d.Get());
                 return hr;
             })},
            {"backgrounds", true, false,
             [this](IZKRFormattedText* t, LONG p, int tag) {
                 return t->SetRange25(p, draws[size_t(tag)].Get());
             },
             counter(&IZKRFormattedText::get_RunCount),
             object([](IZKRFormattedText* t, LONG i, LONG* s, ComPtr<IUnknown>* o) {
                 return t->get_Run(i, s, o->Put());
             })},
            {"callout parts", true, false,
             [this](IZKRFormattedText* t, LONG p, int tag) {
                 return t->SetRange28(p, draws[size_t(tag)].Get());
             },
             counter(&IZKRFormattedText::get_PartRunCount),
             object([](IZKRFormattedText* t, LONG i, LONG* s, ComPtr<IUnknown>* o) {
                 return t->GetPartRun(i, s, o->Put());
             })},
            {"paragraph formats", true, true,
             [this](IZKRFormattedText* t, LONG p, int tag) {
                 return t->SetParagraphFormat12(p, formats[size_t(tag)].Get());
             },
             counter(&IZKRFormattedText::Query13),
             object([](IZKRFormattedText* t, LONG i, LONG* s, ComPtr<IUnknown>* o) {
                 ComPtr<IZKRParagraphFormat> f;
                 const HRESULT hr = t->QueryRun14(i, s, f.Put());
                 *o = ComPtr<IUnknown>(f.Get());
                 return hr;
             })},
            {"links", true, false,
             [](IZKRFormattedText* t, LONG p, int tag) {
                 // The tag goes into three places: the last letter of the address, the flag (odd
                 // tags are true) and the kind. Tag 1 at position 3 thus reads back as "3 #1 -1
                 // b".
                 const std::u16string url = u"http://" + std::u16string(1, char16_t(u'a' + tag));
                 return t->SetParagraph38(p, tag % 2 ? VARIANT_TRUE : VARIANT_FALSE,
                                          zolt::Bstr(url).Get(), tag);
             },
             counter(&IZKRFormattedText::Query39),
             [](IZKRFormattedText* t, LONG i, std::string* out) {
                 LONG start = -1, kind = -1;
                 // Starts at 7, which is neither of the two flag values 0 and -1, so a flag that
                 // was not written shows up in the entry.
                 SHORT flag = 7;
                 zolt::Bstr url;
                 const HRESULT hr = t->QueryLink40(i, &start, &flag, url.Put(), &kind);
                 // Taking the last character needs an address that is not empty, so links read
                 // through this function must have one.
                 if (hr == S_OK)
                     *out = std::to_string(start) + " #" + std::to_string(kind) + " " +
                            std::to_string(flag) + " " + std::string(1, char(url.View().back()));
                 return hr;
             }},
            {"bullet marks", false, false,
             [](IZKRFormattedText* t, LONG p, int tag) {
                 // The tag is stored as a half and doubled again when read. Halves are exact in
                 // binary, so the cast to int loses nothing: tag 3 is stored as 1.5 and reads as
                 // 3.
                 return t->SetList44(p, tag % 2 ? SHORT(-1) : SHORT(0), tag * 0.5);
             },
             counter(&IZKRFormattedText::Query45),
             [](IZKRFormattedText* t, LONG i, std::string* out) {
                 LONG position = -1;
                 SHORT flag = 7;
                 double value = -1;
                 const HRESULT hr = t->QueryList46(i, &position, &flag, &value);
                 if (hr == S_OK)
                     *out = std::to_string(position) + " #" + std::to_string(int(value * 2)) + " " +
                            std::to_string(flag);
                 return hr;
             }},
            {"list paragraphs", false, false,
             [](IZKRFormattedText* t, LONG p, int tag) {
                 // The four values are derived from the tag in different ways, so that swapped
                 // arguments show: tag 3 at position 5 reads back as "5 #3 4 6 5".
                 return t->SetList41(p, tag, tag + 1, tag * 2.0, tag + 2);
             },
             counter(&IZKRFormattedText::get_ListParagraphCount),
             [](IZKRFormattedText* t, LONG i, std::string* out) {
                 LONG start = -1, level = -1, number = -1, type = -1;
                 double value = -1;
                 const HRESULT hr = t->GetListParagraph(i, &start, &level, &number, &value, &type);
                 if (hr == S_OK)
                     *out = std::to_string(start) + " #" + std::to_string(level) + " " +
                            std::to_string(number) + " " + std::to_string(int(value)) + " " +
                            std::to_string(type);
                 return hr;
             }},
        };
    }

    // Reads as many entries as the count promises and expects each of them to succeed, so a count
    // and a list that disagree fail here.
    std::vector<std::string> Entries(const EntryKind& kind) {
        std::vector<std::string> out;
        const LONG n = kind.count(text.Get());
        for (LONG i = 0; i < n; ++i) {
            std::string entry;
            EXPECT_EQ(kind.get(text.Get(), i, &entry), S_OK);
            out.push_back(entry);
        }
        return out;
    }

    // What entry `tag` at `position` reads back as.
    std::string Expected(const EntryKind& kind, LONG position, int tag) {
        // A separate text works out the expected string, so the one under test is not touched. It
        // has the same 11 units, which keeps the same positions valid.
        ComPtr<IZKRFormattedText> probe(ReferenceFormattedText::Create().Get());
        probe->SetText(B(u"Hello world").Get(), nullptr, nullptr, nullptr);
        EXPECT_EQ(kind.set(probe.Get(), position, tag), S_OK);
        std::string entry;
        // Where SetText made a base run the new entry comes second, otherwise first. This holds
        // for positions above 0: an entry at 0 would replace the base run and stand at index 0
        // itself.
        EXPECT_EQ(kind.get(probe.Get(), kind.hasBaseRun ? 1 : 0, &entry), S_OK);
        return entry;
    }

    // Puts the base run in front for the kinds that have one, so a test can list just the entries
    // it set.
    std::vector<std::string> WithBase(const EntryKind& kind, std::vector<std::string> entries) {
        if (kind.hasBaseRun)
            entries.insert(entries.begin(), "0 base");
        return entries;
    }

    Names names;
    ComPtr<IZKRFont> baseFont = FontOfSize(10.0);
    ComPtr<IZKRParagraphFormat> baseFormat{ZKR::ReferenceParagraphFormat::Create().Get()};
    ComPtr<IZKRTextDraw> baseDraw{Draw().Get()};
    std::vector<ComPtr<IZKRFont>> fonts;
    std::vector<ComPtr<IZKRParagraphFormat>> formats;
    std::vector<ComPtr<IZKRTextDraw>> draws;
    // The tests replace or edit this text; SetUp makes a new one before each of them.
    ComPtr<ReferenceFormattedText> text;
};

TEST_F(FormattedTextTest, SettersReadBackAndReplaceFromTheirPosition) {
    for (const EntryKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        NewText();
        // Five different tags, so an entry that survived by mistake cannot look like the one that
        // should have replaced it.
        const std::string at3 = Expected(kind, 3, 1), at7 = Expected(kind, 7, 2),
                          at5 = Expected(kind, 5, 3), at3b = Expected(kind, 3, 4),
                          at11 = Expected(kind, 11, 5);
        EXPECT_EQ(at3.substr(0, 2), "3 ");
        EXPECT_EQ(kind.set(text.Get(), 3, 1), S_OK);
        EXPECT_EQ(kind.set(text.Get(), 7, 2), S_OK);
        EXPECT_THAT(Entries(kind), ElementsAreArray(WithBase(kind, {at3, at7})));

        // Entries stand at 3 and 7 when 5 is set. The kinds that replace from their position on
        // lose the one at 7 and end with 3 and 5; the others keep it and show 3, 5 and 7 in order
        // of position.
        EXPECT_EQ(kind.set(text.Get(), 5, 3), S_OK);
        if (kind.fromPosition) {
            EXPECT_THAT(Entries(kind), ElementsAreArray(WithBase(kind, {at3, at5})));
        } else {
            EXPECT_THAT(Entries(kind), ElementsAreArray({at3, at5, at7}));
        }
        // Setting 3 again shows the other half of the rule: a list that replaces onwards shrinks
        // to this entry, while the others exchange the one at 3 and keep 5 and 7.
        EXPECT_EQ(kind.set(text.Get(), 3, 4), S_OK);
        if (kind.fromPosition) {
            EXPECT_THAT(Entries(kind), ElementsAreArray(WithBase(kind, {at3b})));
        } else {
            EXPECT_THAT(Entries(kind), ElementsAreArray({at3b, at5, at7}));
        }

        // The end of the text is a position; past it and before 0 are not.
        EXPECT_EQ(kind.set(text.Get(), 11, 5), S_OK);
        // Taken before the refused calls and compared afterwards, so a call that fails but changes
        // an entry is caught.
        const std::vector<std::string> before = Entries(kind);
        EXPECT_EQ(before.back(), at11);
        EXPECT_EQ(kind.set(text.Get(), 12, 6), E_INVALIDARG);
        EXPECT_EQ(kind.set(text.Get(), -1, 6), E_INVALIDARG);
        std::string entry = "untouched";
        // The number of entries is the first index past the end, and -1 lies before the start.
        // Both getters must fail without writing.
        EXPECT_EQ(kind.get(text.Get(), LONG(before.size()), &entry), ZKR_E_OUTOFRANGE);
        EXPECT_EQ(kind.get(text.Get(), -1, &entry), ZKR_E_OUTOFRANGE);
        EXPECT_EQ(entry, "untouched");
        EXPECT_EQ(Entries(kind), before);
    }
}

TEST_F(FormattedTextTest, InsertionsMoveTheEntriesAfterThem) {
    struct Case {
        const char* what;
        LONG position;
        // Two units go in, so an entry that moves does so by 2. It moves when it starts after the
        // insertion and stays when it starts exactly there: inserting at 3 leaves 3 and turns 7
        // into 9.
        std::vector<LONG> starts;  // of the entries first at 3 and 7
    };
    const Case cases[] = {
        {"before both", 2, {5, 9}},   {"at the first", 3, {3, 9}}, {"between", 5, {3, 9}},
        {"at the second", 7, {3, 7}}, {"after both", 11, {3, 7}},
    };
    // The characters are passed as one LONG per UTF-16 unit, not as a string.
    const LONG units[] = {u'x', 0x2022};
    for (const EntryKind& kind : Kinds()) {
        for (const Case& c : cases) {
            // Both insertion calls have to move entries in the same way.
            for (bool ex : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + c.what + (ex ? ", Query80" : ""));
                NewText();
                kind.set(text.Get(), 3, 1);
                kind.set(text.Get(), 7, 2);
                LONG position = c.position;
                EXPECT_EQ(
                    ex ? text->Query80(units, &position, 2, 0) : text->Query48(units, &position, 2),
                    S_OK);
                EXPECT_EQ(position, c.position) << "the position is only read";
                std::u16string expected = u"Hello world";
                expected.insert(size_t(c.position), u"x\u2022");
                EXPECT_EQ(TextOf(text.Get()), expected);
                std::vector<std::string> moved = {Expected(kind, 3, 1), Expected(kind, 7, 2)};
                // The expected strings begin with a start of one digit, which is exchanged for the
                // moved one: "3 #1" becomes "5 #1". A first start of two digits would need a
                // longer replacement.
                for (size_t i = 0; i < 2; ++i)
                    moved[i].replace(0, 1, std::to_string(c.starts[i]));
                EXPECT_THAT(Entries(kind), ElementsAreArray(WithBase(kind, moved)));
            }
        }
    }
}

TEST_F(FormattedTextTest, RefusedInsertionsChangeNothing) {
    // This run is index 1 after the base run, and its start of 3 serves below as the sign that no
    // entry moved.
    text->SetRange15(3, fonts[1].Get());
    struct Case {
        const char* what;
        std::vector<LONG> units;
        LONG position;
        LONG count;
        HRESULT result;
    };
    // In the first case the "a" is valid and must still not be inserted, so the units are checked
    // before the text is touched. Inserting nothing succeeds, but it neither moves an entry nor
    // sets the change flag.
    const Case cases[] = {
        {"a unit above 0xFFFF", {u'a', 0x10000}, 0, 2, E_INVALIDARG},
        {"a negative unit", {-1}, 0, 1, E_INVALIDARG},
        {"a negative count", {u'a'}, 0, -1, E_INVALIDARG},
        {"past the end", {u'a'}, 12, 1, E_INVALIDARG},
        {"before the start", {u'a'}, -1, 1, E_INVALIDARG},
        {"nothing to insert", {}, 4, 0, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text->put_Modified(0);
        LONG position = c.position;
        EXPECT_EQ(text->Query48(c.units.data(), &position, c.count), c.result);
        EXPECT_EQ(TextOf(text.Get()), u"Hello world");
        LONG start = -1;
        ComPtr<IZKRFont> font;
        text->QueryRun17(1, &start, font.Put());
        EXPECT_EQ(start, 3);
        // The flag was cleared before the call, so S_FALSE shows that neither a refusal nor an
        // empty insertion counts as a change. The getter accepts null when just the answer is
        // wanted.
        EXPECT_EQ(text->get_Modified(nullptr), S_FALSE);
    }
    const LONG unit = u'a';
    EXPECT_EQ(text->Query48(&unit, nullptr, 1), E_POINTER);
    LONG position = 0;
    EXPECT_EQ(text->Query48(nullptr, &position, 1), E_POINTER);
}

TEST_F(FormattedTextTest, SetTextResetsEveryListToTheThreeBaseRuns) {
    for (const EntryKind& kind : Kinds())
        kind.set(text.Get(), 4, 1);
    text->SetRange31(2, 1.0, 2.0);
    // SetText and SetPlainText have to clear the same lists, so both run through the same checks.
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "SetPlainText" : "SetText");
        const HRESULT hr = plain ? text->SetPlainText(B(u"Other").Get(), fonts[2].Get(),
                                                      formats[2].Get(), draws[2].Get())
                                 : text->SetText(B(u"Other").Get(), fonts[2].Get(),
                                                 formats[2].Get(), draws[2].Get());
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(TextOf(text.Get()), u"Other");
        for (const EntryKind& kind : Kinds()) {
            SCOPED_TRACE(kind.name);
            if (kind.hasBaseRun) {
                // The base run is remade from the new arguments, so nothing of the old base object
                // is left.
                EXPECT_THAT(Entries(kind), ElementsAre("0 #2"));
            } else {
                EXPECT_THAT(Entries(kind), IsEmpty());
            }
        }
        LONG first = -1, last = -1;
        double x = 0, y = 0;
        EXPECT_EQ(text->GetVMCRange(&first, &last, &x, &y), S_FALSE);
        // Fills the lists again so that the second call has something to clear. Position 4 is
        // valid because "Other" has five units.
        for (const EntryKind& kind : Kinds())
            kind.set(text.Get(), 4, 1);
    }
}

TEST_F(FormattedTextTest, ANullTextIsEmptyAndNullObjectsAreHeldAsNone) {
    // The three base runs exist even when there is nothing to hold, so they read back as "0 null"
    // and the lists are not empty.
    ASSERT_EQ(text->SetText(nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(TextOf(text.Get()), u"");
    zolt::Bstr call7;
    EXPECT_EQ(text->Call7(call7.Put()), S_OK);
    // An empty text is handed out as an allocated string of length 0, not as a null one.
    EXPECT_TRUE(call7);
    EXPECT_EQ(call7.View(), u"");
    for (const EntryKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        if (kind.hasBaseRun) {
            EXPECT_THAT(Entries(kind), ElementsAre("0 null"));
        }
        EXPECT_EQ(kind.set(text.Get(), 1, 1), E_INVALIDARG) << "an empty text has position 0 only";
    }
}

// The address is the one out value that may be left out. Without a place for the flag the call
// fails with E_POINTER.
TEST_F(FormattedTextTest, ALinkIsReadWithoutItsAddressWhenNoneIsAsked) {
    ASSERT_EQ(text->SetParagraph38(6, VARIANT_TRUE, B(u"here").Get(), 2), S_OK);
    LONG start = -1, kind = -1;
    SHORT flag = 7;
    ASSERT_EQ(text->QueryLink40(0, &start, &flag, nullptr, &kind), S_OK);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(text->QueryLink40(1, &start, &flag, nullptr, &kind), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(text->QueryLink40(0, &start, nullptr, nullptr, &kind), E_POINTER);
}

// The tags 3, 4 and 5 differ, so an object that lands in the wrong list is noticed. The background
// set beforehand has to go, as it does with SetText.
TEST_F(FormattedTextTest, ApplyTextFormattingSetsTheFormattingsThreeObjects) {
    ComPtr<IZKRTextFormatting> formatting(ZKR::ReferenceTextFormatting::Create().Get());
    formatting->putref_Font(fonts[3].Get());
    formatting->putref_ParagraphFormat(formats[4].Get());
    formatting->putref_TextDraw(draws[5].Get());
    text->SetRange25(2, draws[1].Get());
    ASSERT_EQ(text->ApplyTextFormatting(B(u"Plain").Get(), formatting.Get()), S_OK);
    EXPECT_EQ(TextOf(text.Get()), u"Plain");
    const std::vector<EntryKind> kinds = Kinds();
    EXPECT_THAT(Entries(kinds[0]), ElementsAre("0 #3"));
    EXPECT_THAT(Entries(kinds[1]), ElementsAre("0 #5"));
    EXPECT_THAT(Entries(kinds[2]), IsEmpty());
    EXPECT_THAT(Entries(kinds[4]), ElementsAre("0 #4"));
    // A missing formatting is refused before the text is replaced, so "Plain" stays.
    EXPECT_EQ(text->ApplyTextFormatting(B(u"x").Get(), nullptr), E_POINTER);
    EXPECT_EQ(TextOf(text.Get()), u"Plain");
}

// A shorter text limits every start to its length; of the entries brought
// to one start the last stays.
TEST_F(FormattedTextTest, PutTextKeepsTheRunsWithinTheNewLength) {
    // The entries are chosen to collide at length 3. Runs at 0, 3 and 7 become 0, 3 and 3, and the
    // later font #2 stays. Bullets at 1, 4 and 8 become 1, 3 and 3, and the last one stays, whose
    // value 2.0 reads back as "#4".
    text->SetRange15(3, fonts[1].Get());
    text->SetRange15(7, fonts[2].Get());
    text->SetParagraph38(9, VARIANT_TRUE, B(u"http://a").Get(), 0);
    text->SetList44(1, -1, 0.0);
    text->SetList44(4, 0, 1.0);
    text->SetList44(8, -1, 2.0);
    text->SetRange31(6, 1.0, 1.0);
    ASSERT_EQ(text->put_Text(B(u"Hey").Get()), S_OK);
    EXPECT_EQ(TextOf(text.Get()), u"Hey");
    const std::vector<EntryKind> kinds = Kinds();
    EXPECT_THAT(Entries(kinds[0]), ElementsAre("0 base", "3 #2"));
    EXPECT_THAT(Entries(kinds[1]), ElementsAre("0 base"));
    EXPECT_THAT(Entries(kinds[5]), ElementsAre("3 #0 -1 a"));
    EXPECT_THAT(Entries(kinds[6]), ElementsAre("1 #0 -1", "3 #4 -1"));
    LONG first = -1, last = -1;
    double x = 0, y = 0;
    EXPECT_EQ(text->GetVMCRange(&first, &last, &x, &y), S_OK);
    // The start 6 is limited to the length 3, and the range ends at the last character, 3 - 1 = 2.
    // An end before its start means that the range covers nothing.
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 2);

    // A longer text keeps the starts as they are.
    ASSERT_EQ(text->put_Text(B(u"Hey there").Get()), S_OK);
    // The font run that came from 7 does not return there; limiting a start is final.
    EXPECT_THAT(Entries(kinds[0]), ElementsAre("0 base", "3 #2"));
}

// There is at most one such range. SetRange31 starts it and lets it run to the last character, and
// SetRange32 moves its end. Without a range both the getter and SetRange32 answer S_FALSE, which
// is no failure code, so callers have to look at the exact result.
TEST_F(FormattedTextTest, TheOneVmcRange) {
    LONG first = -1, last = -1;
    double x = 0, y = 0;
    EXPECT_EQ(text->GetVMCRange(&first, &last, &x, &y), S_FALSE);
    EXPECT_EQ(first, -1) << "nothing written without a range";
    EXPECT_EQ(text->SetRange32(5), S_FALSE) << "no range to end";
    ASSERT_EQ(text->SetRange31(2, 1.5, -2.0), S_OK);
    EXPECT_EQ(text->GetVMCRange(&first, &last, &x, &y), S_OK);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 10) << "to the end of the text";
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2.0);
    EXPECT_EQ(text->SetRange32(5), S_OK);
    // The end is the index of a character, so 0 to 10 are valid in 11 units. A start may also lie
    // at the end of the text, which makes 12 the first refused one.
    for (LONG refused : {-1, 11})
        EXPECT_EQ(text->SetRange32(refused), E_INVALIDARG) << refused;
    EXPECT_EQ(text->SetRange31(12, 0, 0), E_INVALIDARG);

    struct Case {
        LONG position;
        LONG first;
        LONG last;
    };
    // First moves when the insertion is before it, last when at or before it.
    const Case cases[] = {{1, 4, 7}, {2, 2, 7}, {5, 2, 7}, {6, 2, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Set anew in each pass, because the previous insertion and the put_Text at the end of the
        // loop have changed the range.
        text->SetRange31(2, 1.5, -2.0);
        text->SetRange32(5);
        const LONG units[] = {u'a', u'b'};
        LONG position = c.position;
        ASSERT_EQ(text->Query48(units, &position, 2), S_OK);
        text->GetVMCRange(&first, &last, &x, &y);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        text->put_Text(B(u"Hello world").Get());
    }
    ComPtr<IZKRFormattedText> empty(ReferenceFormattedText::Create().Get());
    ASSERT_EQ(empty->SetRange31(0, 1, 1), S_OK);
    empty->GetVMCRange(&first, &last, &x, &y);
    EXPECT_EQ(first, 0);
    // The end is the length less one, which for an empty text gives -1.
    EXPECT_EQ(last, -1) << "an empty text's range covers nothing";
}

struct MetricsCase {
    const char* what;
    std::u16string text;
    Trelmar::DRect extent;
    double m1;
    double m2;
};

TEST_F(FormattedTextTest, MetricsStackTheUnwrappedLines) {
    const MetricsCase cases[] = {
        {"one line", u"Hello", {0, 0, 30, 10}, 8, 2},
        {"two lines", u"Hello\nWorld", {0, 0, 30, 20}, 8, 2},
        {"CR LF is one break", u"ab\r\ncd", {0, 0, 12, 20}, 8, 2},
        {"CR CR are two", u"ab\r\rcd", {0, 0, 12, 30}, 8, 2},
        {"paragraph and line separators", u"a\u2029bcd\u2028e", {0, 0, 18, 30}, 8, 2},
        {"a final break starts an empty line", u"abc\n", {0, 0, 18, 20}, 8, 2},
        {"blanks are as wide as letters", u" \t ", {0, 0, 18, 10}, 8, 2},
        {"empty", u"", {0, 0, 0, 0}, 0, 0},
    };
    for (const MetricsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // put_Text keeps the base run at 0, so the size stays 10 from case to case.
        text->put_Text(zolt::Bstr(c.text).Get());
        Trelmar::DRect extent;
        // Starts below zero so that the zeros expected for the empty text have to be written.
        double m1 = -1, m2 = -1;
        ASSERT_EQ(text->UpdateMetrics(&extent, &m1, &m2), S_OK);
        EXPECT_EQ(extent.xmin, c.extent.xmin);
        EXPECT_EQ(extent.ymin, c.extent.ymin);
        EXPECT_DOUBLE_EQ(extent.xmax, c.extent.xmax);
        EXPECT_DOUBLE_EQ(extent.ymax, c.extent.ymax);
        EXPECT_DOUBLE_EQ(m1, c.m1);
        EXPECT_DOUBLE_EQ(m2, c.m2);
    }
}

TEST_F(FormattedTextTest, MetricsFollowTheRunFontsAndTheScale) {
    // "ab" at 10 on the first line, "cd" at 20 and "e" at 10 on the second.
    text->put_Text(B(u"ab\ncde").Get());
    ComPtr<IZKRFont> twenty = FontOfSize(20.0);
    // A font run replaces those after it, so the runs have to be set from left to right. The units
    // are a, b, break, c, d, e, which puts "cd" at 3 and "e" at 5.
    text->SetRange15(3, twenty.Get());
    text->SetRange15(5, baseFont.Get());
    Trelmar::DRect extent;
    double m1 = 0, m2 = 0;
    ASSERT_EQ(text->UpdateMetrics(&extent, &m1, &m2), S_OK);
    // The second line is the wider one: two letters of 12 and one of 6 make 30, against 12 for the
    // first.
    EXPECT_DOUBLE_EQ(extent.xmax, 12 + 12 + 6);
    EXPECT_DOUBLE_EQ(extent.ymax, 10 + 20);
    EXPECT_DOUBLE_EQ(m1, 8);
    EXPECT_DOUBLE_EQ(m2, 4) << "the last line is as high as its largest font";

    text->SetText(B(u"Hello").Get(), baseFont.Get(), nullptr, nullptr);
    ASSERT_EQ(text->Scale(2, 1, 0), S_OK);
    text->UpdateMetrics(&extent, &m1, &m2);
    EXPECT_DOUBLE_EQ(extent.xmax, 60);
    EXPECT_DOUBLE_EQ(extent.ymax, 10);
    // With -1 as the third argument the factors multiply onto the scale already set: 2 * 1 = 2 and
    // 1 * 3 = 3. If they replaced it, the width would fall back to 30. The scale also reaches the
    // two line values, 8 * 3 = 24 and 2 * 3 = 6.
    ASSERT_EQ(text->Scale(1, 3, -1), S_OK);
    text->UpdateMetrics(&extent, &m1, &m2);
    EXPECT_DOUBLE_EQ(extent.xmax, 60);
    EXPECT_DOUBLE_EQ(extent.ymax, 30);
    EXPECT_DOUBLE_EQ(m1, 24);
    EXPECT_DOUBLE_EQ(m2, 6);
    EXPECT_EQ(text->ScaleX(), 2.0);
    EXPECT_EQ(text->ScaleY(), 3.0);
    // NaN is refused and leaves the earlier scale in force.
    EXPECT_EQ(text->Scale(std::numeric_limits<double>::quiet_NaN(), 1, 0), E_INVALIDARG);
    EXPECT_EQ(text->ScaleX(), 2.0);

    // A run without a font is measured at a new font's size.
    text->SetText(B(u"ab").Get(), nullptr, nullptr, nullptr);
    text->UpdateMetrics(&extent, nullptr, nullptr);
    // Two letters of 6 at the default size 10, times the horizontal scale 2, make 24: SetText does
    // not reset the scale.
    EXPECT_DOUBLE_EQ(extent.xmax, 2 * 6 * 2);
}

TEST_F(FormattedTextTest, TheChangeFlagIsSetByEveryChange) {
    struct Case {
        const char* what;
        std::function<void(IZKRFormattedText*)> act;
        bool changes;
    };
    const LONG unit = u'z';
    // The cases run on one text in this order and depend on it. After SetText the text is "a", so
    // position 1 is its end and still valid; put_Text then makes it three units long. The cases
    // that expect no change are a refused call, measuring, the options and plain reads.
    const Case cases[] = {
        {"SetText", [&](auto* t) { t->SetText(B(u"a").Get(), nullptr, nullptr, nullptr); }, true},
        {"SetPlainText",
         [&](auto* t) { t->SetPlainText(B(u"a").Get(), nullptr, nullptr, nullptr); }, true},
        {"put_Text", [&](auto* t) { t->put_Text(B(u"abc").Get()); }, true},
        {"a font run", [&](auto* t) { t->SetRange15(1, fonts[1].Get()); }, true},
        {"a text draw", [&](auto* t) { t->SetRange22(1, draws[1].Get()); }, true},
        {"a background", [&](auto* t) { t->SetRange25(1, draws[1].Get()); }, true},
        {"a callout part", [&](auto* t) { t->SetRange28(1, draws[1].Get()); }, true},
        {"a paragraph format", [&](auto* t) { t->SetParagraphFormat12(1, formats[1].Get()); },
         true},
        {"a link", [&](auto* t) { t->SetParagraph38(1, VARIANT_TRUE, nullptr, 1); }, true},
        {"a bullet mark", [&](auto* t) { t->SetList44(1, -1, 0); }, true},
        {"a list paragraph", [&](auto* t) { t->SetList41(1, 1, 0, 20, 1); }, true},
        {"a VMC range", [&](auto* t) { t->SetRange31(1, 1, 1); }, true},
        {"an insertion",
         [&](auto* t) {
             LONG p = 0;
             t->Query48(&unit, &p, 1);
         },
         true},
        {"a scale", [&](auto* t) { t->Scale(2, 2, 0); }, true},
        {"put_Modified(-1)", [&](auto* t) { t->put_Modified(VARIANT_TRUE); }, true},
        {"Update60(-1)", [&](auto* t) { t->Update60(-1); }, true},
        {"a refused run", [&](auto* t) { t->SetRange15(99, fonts[1].Get()); }, false},
        {"metrics", [&](auto* t) { t->UpdateMetrics(nullptr, nullptr, nullptr); }, false},
        {"options",
         [&](auto* t) {
             t->put_Option10(3);
             t->put_Option63(-1);
             t->Finish53();
             t->Call65(TRUE);
             t->put_BlockProgression(zoltZKRBlockProgression(2));
         },
         false},
        {"reading",
         [&](auto* t) {
             zolt::Bstr s;
             t->get_Text(s.Put());
             LONG n = 0;
             t->Query16(&n);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the flag of the previous case. The check right below makes sure the clearing
        // itself worked, otherwise the cases that expect a change would prove nothing.
        ASSERT_EQ(text->put_Modified(0), S_OK);
        VARIANT_BOOL flag = 7;
        EXPECT_EQ(text->get_Modified(&flag), S_FALSE);
        EXPECT_EQ(flag, VARIANT_FALSE);
        c.act(text.Get());
        EXPECT_EQ(text->get_Modified(&flag), c.changes ? S_OK : S_FALSE);
        EXPECT_EQ(flag, c.changes ? VARIANT_TRUE : VARIANT_FALSE);
        // Query61 gives the same answer as get_Modified through its return value alone.
        EXPECT_EQ(text->Query61(), c.changes ? S_OK : S_FALSE);
    }
}

TEST_F(FormattedTextTest, VisibilityAndTheDrawsAnswers) {
    struct Visible {
        std::u16string text;
        bool visible;
    };
    // Blanks, tabs and breaks leave a text invisible. The no-break space counts as visible,
    // although the glyph metrics give it no ink.
    for (const Visible& v : {Visible{u"", false}, Visible{u" \t\r\n\u2029", false},
                             Visible{u" \u00A0", true}, Visible{u"\n.", true}}) {
        text->put_Text(zolt::Bstr(v.text).Get());
        SHORT flag = 7;
        EXPECT_EQ(text->IsVisible(&flag), v.visible ? S_OK : S_FALSE);
        EXPECT_EQ(flag, v.visible ? -1 : 0);
        // The answer is also the return value, so the flag pointer may be null.
        EXPECT_EQ(text->IsVisible(nullptr), v.visible ? S_OK : S_FALSE);
    }

    ComPtr<TestTextDraw> first = Draw(), second = Draw();
    first->flags = 0x1;
    first->inflate = 2.0;
    second->flags = 0x4;
    second->inflate = 5.0;
    text->SetText(B(u"ab").Get(), nullptr, nullptr, first.Get());
    SHORT clipping = 7;
    EXPECT_EQ(text->HasClipping(&clipping), S_FALSE);
    EXPECT_EQ(clipping, 0);
    text->SetRange22(1, second.Get());
    // A background is no text draw.
    ComPtr<TestTextDraw> background = Draw();
    background->flags = 0x100;
    background->inflate = 50.0;
    background->clips = true;
    text->SetRange25(0, background.Get());
    LONG flags = 0;
    EXPECT_EQ(text->QueryModifiedGSFlags(&flags), S_OK);
    // The flags of the text draws are combined with OR: 0x1 and 0x4 give 0x5. The background's
    // 0x100 must not appear.
    EXPECT_EQ(flags, 0x5);
    double factor = 0, value = 0;
    EXPECT_EQ(text->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    // The larger of the two values wins, 5 over 2; they are not added up, and the background's 50
    // stays out.
    EXPECT_EQ(value, 5.0);
    EXPECT_EQ(text->HasClipping(&clipping), S_FALSE);
    // Changed on the draw itself, without setting it again. The text asks its draws at the time of
    // the call and keeps no earlier answer.
    second->clips = true;
    EXPECT_EQ(text->HasClipping(&clipping), S_OK);
    EXPECT_EQ(clipping, -1);
    EXPECT_EQ(text->QueryModifiedGSFlags(nullptr), E_POINTER);
    EXPECT_EQ(text->QueryInflateCoefs(&factor, nullptr), E_POINTER);
}

TEST_F(FormattedTextTest, CloneIsDeepAndKeepsSharedObjectsShared) {
    ComPtr<TestTextDraw> draw = Draw();
    draw->value = 4.0;
    ComPtr<TestTextDraw> properties = Draw();  // persistent, so clonable
    text->SetText(B(u"Hello world").Get(), fonts[1].Get(), formats[1].Get(), draw.Get());
    // The same font is held by two runs and the same draw by a text run and a background, so the
    // clone has to remember what it has already copied.
    text->SetRange15(6, fonts[1].Get());
    text->SetRange25(2, draw.Get());
    text->SetRange28(1, properties->GetUnknown());
    text->SetParagraph38(3, VARIANT_TRUE, B(u"http://x").Get(), 2);
    text->SetList41(0, 1, 0, 20.0, 1);
    text->SetList44(0, -1, 0.0);
    text->SetRange31(5, 1, 2);
    text->Scale(2, 3, 0);
    text->put_Option10(0x4001);
    text->put_Option63(-1);
    // The setters above have raised the change flag. It is cleared here so that the S_FALSE on the
    // copy shows that cloning does not raise it again.
    text->put_Modified(0);

    ComPtr<IZKRFormattedText> copy;
    ASSERT_EQ(text->Duplicate(copy.Put()), S_OK);
    ASSERT_TRUE(copy);
    EXPECT_EQ(draw->duplicates, 1) << "one draw held twice is duplicated once";
    // Comparing the saved bytes covers the whole persistent state at once. What follows checks
    // what bytes cannot show: which objects are the same and which are new.
    EXPECT_EQ(SavedBytes(copy.Get()), SavedBytes(text->GetUnknown()));
    EXPECT_EQ(copy->get_Modified(nullptr), S_FALSE);

    LONG s0 = -1, s1 = -1;
    ComPtr<IZKRFont> f0, f1;
    copy->QueryRun17(0, &s0, f0.Put());
    copy->QueryRun17(1, &s1, f1.Put());
    EXPECT_NE(f0.Get(), fonts[1].Get());
    EXPECT_EQ(f0.Get(), f1.Get()) << "one font held twice stays one";
    ComPtr<IZKRTextDraw> d0;
    ComPtr<IUnknown> background, p0;
    copy->get_TextDraw(0, &s0, d0.Put());
    copy->get_Run(0, &s0, background.Put());
    EXPECT_NE(d0.Get(), ComPtr<IZKRTextDraw>(draw.Get()).Get());
    // Compared through IUnknown, because the two getters hand out different interfaces of what
    // should be one object.
    EXPECT_EQ(QueryAs<IUnknown>(d0.Get()).Get(), background.Get());
    EXPECT_EQ(static_cast<TestTextDraw*>(d0.Get())->value, 4.0);
    copy->GetPartRun(0, &s0, p0.Put());
    EXPECT_NE(p0.Get(), QueryAs<IUnknown>(properties.Get()).Get()) << "cloned through IClone";
    EXPECT_TRUE(QueryAs<IZKRTextDraw>(p0.Get()));
    auto* reference = static_cast<ReferenceFormattedText*>(copy.Get());
    EXPECT_EQ(reference->Option10(), 0x4001);
    EXPECT_EQ(reference->FontFallback(), -1);
    EXPECT_EQ(reference->ScaleY(), 3.0);

    // Independent both ways.
    const std::vector<uint8_t> source = SavedBytes(text->GetUnknown());
    copy->put_Text(B(u"Changed").Get());
    copy->SetRange15(1, fonts[2].Get());
    // Changes the copied font, not just the copy's list of runs. The source font must keep its
    // size of 11.
    f0->put_Size(40);
    EXPECT_EQ(SavedBytes(text->GetUnknown()), source);
    EXPECT_EQ(Size(fonts[1].Get()), 11.0);

    // A failing duplicate fails the clone and hands out nothing.
    draw->duplicateResult = E_OUTOFMEMORY;
    ComPtr<IZKRFormattedText> failed;
    EXPECT_EQ(text->Clone(failed.Put()), E_OUTOFMEMORY);
    EXPECT_FALSE(failed);
    EXPECT_EQ(text->Clone(static_cast<IZKRFormattedText**>(nullptr)), E_POINTER);
}

// An object that cannot clone itself.
class PlainObject final : public ComObject<PlainObject, IUnknown> {};

TEST_F(FormattedTextTest, APropertySetWithoutICloneIsShared) {
    ComPtr<PlainObject> plain = MakeComObject<PlainObject>();
    text->SetRange28(4, plain->GetUnknown());
    ComPtr<IZKRFormattedText> copy;
    ASSERT_EQ(text->Clone(copy.Put()), S_OK);
    LONG start = -1;
    ComPtr<IUnknown> properties;
    ASSERT_EQ(copy->GetPartRun(0, &start, properties.Put()), S_OK);
    EXPECT_EQ(start, 4);
    // With no way to copy the object, source and clone hold the same one, and a change to it would
    // show in both.
    EXPECT_EQ(properties.Get(), plain->GetUnknown());
}

// These calls have no visible effect here beyond being kept; the getters on the concrete class let
// tests see what was passed. put_EnableTextLinks belongs to the second interface, so it is reached
// through a query.
TEST_F(FormattedTextTest, OptionsAreStoredForTests) {
    SHORT fallback = 7;
    LONG query9 = 7;
    EXPECT_EQ(text->Query64(&fallback), S_OK);
    EXPECT_EQ(fallback, 0) << "font fallback is off when new";
    EXPECT_EQ(text->Query9(&query9), S_OK);
    EXPECT_EQ(query9, 0);
    text->put_Option10(0x5001);
    text->put_Option63(-1);
    text->Finish53();
    text->Finish53();
    text->Call65(TRUE);
    text->put_BlockProgression(zoltZKRBlockProgression(2));
    ComPtr<IZKRFormattedTextEx> ex = QueryAs<IZKRFormattedTextEx>(text.Get());
    ASSERT_TRUE(ex);
    ex->put_EnableTextLinks(-1);
    text->Query64(&fallback);
    // Query64 reads back the value that put_Option63 stored.
    EXPECT_EQ(fallback, -1);
    EXPECT_EQ(text->Option10(), 0x5001);
    EXPECT_EQ(text->FinishCount(), 2);
    EXPECT_EQ(text->StraightBaseline(), TRUE);
    EXPECT_EQ(text->BlockProgression(), 2);
    EXPECT_EQ(text->TextLinks(), -1);
}

TEST_F(FormattedTextTest, WithoutTheSecondFace) {
    EXPECT_TRUE(QueryAs<IZKRFormattedTextEx>(text.Get()));
    // From here on a query for the second interface fails while the first one still answers. A
    // caller that caches the second pointer beforehand would not notice, so this has to be set
    // before the text is used.
    text->OfferEx(false);
    EXPECT_FALSE(QueryAs<IZKRFormattedTextEx>(text.Get()));
    EXPECT_TRUE(QueryAs<IZKRFormattedText>(text.Get()));
    ComPtr<IZKRFormattedText> copy;
    ASSERT_EQ(text->Clone(copy.Put()), S_OK);
    EXPECT_FALSE(QueryAs<IZKRFormattedTextEx>(copy.Get())) << "a clone is the same engine's";

    ComPtr<IZKRClassFactory> factory;
    ASSERT_EQ(ZKR::GetZKRClassFactory(factory.Put()), S_OK);
    // This switch is global and applies to texts the factory makes while it is off. It has to be
    // turned on again, or texts made later would lack the second face; `with` checks that this
    // worked.
    ZKR::OfferFormattedTextEx(false);
    ComPtr<IZKRFormattedText> without;
    ASSERT_EQ(factory->CreateFormattedText(without.Put()), S_OK);
    ZKR::OfferFormattedTextEx(true);
    ComPtr<IZKRFormattedText> with;
    ASSERT_EQ(factory->CreateFormattedText(with.Put()), S_OK);
    EXPECT_FALSE(QueryAs<IZKRFormattedTextEx>(without.Get()));
    EXPECT_TRUE(QueryAs<IZKRFormattedTextEx>(with.Get()));
}

TEST_F(FormattedTextTest, CallRecord) {
    auto record = std::make_shared<ZKR::CanvasCallRecord>();
    // Objects named on the record appear by that name, unnamed ones by their sort, such as "font"
    // or "draw", and a missing one as "null".
    record->Name(baseFont.Get(), "base");
    record->Name(draws[1].Get(), "red");
    text->RecordCalls(record);
    ComPtr<IZKRFormattedTextEx> ex = QueryAs<IZKRFormattedTextEx>(text.Get());
    text->SetText(B(u"Hi").Get(), baseFont.Get(), nullptr, draws[1].Get());
    text->SetRange15(1, fonts[1].Get());
    const LONG lf = u'\n';
    LONG position = 1;
    // Called through the second interface, yet recorded under the same "FormattedText" prefix. The
    // position is read through its pointer and shown as a number.
    ex->Query80(&lf, &position, 1, 0);
    text->SetParagraph38(0, VARIANT_TRUE, B(u"http://a").Get(), 0);
    // "Hi" and the inserted break make three units, so 9 is past the end. The refused call is
    // still recorded, with its result behind the arrow.
    text->SetRange15(9, baseFont.Get());
    text->UpdateMetrics(nullptr, nullptr, nullptr);
    text->put_Modified(0);
    // Makes the next SetRange22 fail with the given result without being carried out, which the
    // unchanged draw confirms below.
    record->FailCall("FormattedText.SetRange22", 1, E_UNEXPECTED);
    EXPECT_EQ(text->SetRange22(0, draws[2].Get()), E_UNEXPECTED);
    EXPECT_THAT(
        record->Lines(),
        ElementsAre("FormattedText.SetText(\"Hi\", base, null, red)",
                    "FormattedText.SetRange15(1, font)", "FormattedText.Query80(\"\n\", 1, 1, 0)",
                    "FormattedText.SetParagraph38(0, -1, \"http://a\", 0)",
                    "FormattedText.SetRange15(9, base) -> E_INVALIDARG",
                    "FormattedText.UpdateMetrics", "FormattedText.put_Modified(0)",
                    "FormattedText.SetRange22(0, draw) -> E_UNEXPECTED"));
    LONG count = 0;
    text->get_TextDrawCount(&count);
    LONG start = -1;
    ComPtr<IZKRTextDraw> draw;
    text->get_TextDraw(0, &start, draw.Put());
    EXPECT_EQ(draw.Get(), draws[1].Get()) << "the injected failure changed nothing";

    record->Clear();
    text->RecordCalls(nullptr);
    text->SetRange15(0, nullptr);
    EXPECT_THAT(record->Lines(), IsEmpty());

    // Texts made while recording is on record from the start.
    ZKR::RecordFormattedTextCalls(record);
    ComPtr<IZKRClassFactory> factory;
    ASSERT_EQ(ZKR::GetZKRClassFactory(factory.Put()), S_OK);
    ComPtr<IZKRFormattedText> made;
    ASSERT_EQ(factory->CreateFormattedText(made.Put()), S_OK);
    ZKR::RecordFormattedTextCalls(nullptr);
    made->put_Option10(3);
    EXPECT_THAT(record->Lines(), ElementsAre("FormattedText.put_Option10(3)"));
}

// Copies and blocks taken while another thread edits are whole states: each
// loads back, so no entry lies outside its text.
TEST_F(FormattedTextTest, CopiesMadeWhileAnotherThreadEditsAreWhole) {
    // Each pass makes the text one unit longer and sets entries near its end: at i = 0 there are
    // 12 units and the entries go to 11. Cutting the text back every 50 passes forces those
    // entries to be moved, which is where a half-done state would show.
    std::thread editor([&] {
        const LONG unit = u'x';
        for (int i = 0; i < 300; ++i) {
            LONG start = 0;
            text->Query48(&unit, &start, 1);
            text->SetRange15(LONG(11 + i), fonts[size_t(i % 10)].Get());
            text->SetList44(LONG(11 + i), -1, 0.0);
            if (i % 50 == 49)
                text->put_Text(B(u"Hello world").Get());
        }
    });
    for (int i = 0; i < 100; ++i) {
        ComPtr<IZKRFormattedText> copy;
        ASSERT_EQ(text->Clone(copy.Put()), S_OK);
        ComPtr<IZKRFormattedText> loaded;
        // Loading the saved copy is the actual check, since a block with an entry outside its text
        // would not load. The copy is saved instead of the live text, because no other thread
        // touches it.
        ASSERT_EQ(LoadBytes(SavedBytes(copy.Get()), &loaded), S_OK);
        Trelmar::DRect extent;
        EXPECT_EQ(text->UpdateMetrics(&extent, nullptr, nullptr), S_OK);
    }
    // The editor uses the fixture's text and fonts by reference, so it has to end before the
    // fixture is destroyed.
    editor.join();
}

}  // namespace
