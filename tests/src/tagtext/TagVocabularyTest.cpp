// The tag records, the attribute-name strings and the converters' own
// helpers and identity: tag stacks, upper-cased names, numeric attributes,
// UTF-8, the class record and aggregation.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

#include "base/ModuleObjectCount.h"
#include "com/Instance.h"
#include "module/ModuleEntry.h"
#include "ostrivel/IClassID.h"
#include "src/base/TestObjects.h"
#include "support/ModuleTest.h"
#include "tagtext/AttributeNames.h"
#include "tagtext/Tag.h"
#include "tagtext/ZKRTagTextConverterAB.h"
#include "tagtext/ZKRTagTextConverterAB2.h"
#include "xmldom/SafeDOMParser.h"

namespace zolt::test {
namespace {

using TagVocabularyTest = ModuleTest;

TEST(TagRecords, StartAtTheirDefaultsWithTheirKinds) {
    EXPECT_EQ(ZKR::FontTag().m_tag, ZKR::Tag::Font);
    // The numbers are spelled out so that inserting or reordering a kind in the enumeration is
    // noticed.
    EXPECT_EQ(int(ZKR::UnknownTag().m_tag), 27);
    EXPECT_EQ(int(ZKR::ListItemTag().m_tag), 26);
    EXPECT_EQ(int(ZKR::UnSubscriptTag().m_tag), 22);
    const ZKR::ListTag list;
    // The value starts at -1 rather than 0, so an unset value can be told from a real 0.
    EXPECT_EQ(list.m_value, -1.0);
    EXPECT_EQ(list.m_itemCount, 0u);
    const ZKR::FontTag font;
    // A null name, not an empty string, marks a font tag that names no font.
    EXPECT_EQ(font.m_name.Get(), nullptr);
    EXPECT_FALSE(font.m_sizeSet);
    EXPECT_FALSE(ZKR::BackgroundTag().m_applied);
    // The second generation's records are the same classes.
    static_assert(std::is_same_v<ZKR2::FontTag, ZKR::FontTag>);
    // Checked when compiling: giving the second generation tag records of its own would stop the
    // build here.
    static_assert(std::is_same_v<ZKR2::TagBase, ZKR::TagBase>);
}

TEST(SharedBStrConstant, TwoThreadsMakingItAtOnceShareOneString) {
    // A race may be missed in a single try, so it is run 50 times.
    for (int round = 0; round < 50; ++round) {
        // The record must be new in each round, because the string is made on the first Get and
        // later calls would find it ready.
        ZKR::SharedBStrConstant record{nullptr, u"outline_alpha", 0, nullptr};
        std::atomic<int> ready{0};
        BSTR seen[2] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, t] {
                // A small barrier: each thread announces itself and spins until the count is 2, so
                // both reach Get at nearly the same moment.
                ++ready;
                while (ready.load() < 2) {
                }
                seen[t] = record.Get();
            });
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_NE(seen[0], nullptr);
        // Compares addresses, not text. A thread that loses the race has to return the winner's
        // string, not one of its own.
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(record.Get(), seen[0]);
        EXPECT_EQ(std::u16string_view(record.c_str()), u"outline_alpha");
        EXPECT_EQ(SysStringLen(seen[0]), 13u);
    }  // each record frees its one string; the leak checker sees any other
}

TEST(SharedBStrConstant, AStringThatCannotBeMadeThrowsAndIsMadeLater) {
    ZKR::SharedBStrConstant record{nullptr, u"size", 0, nullptr};
    // Makes exactly the next string allocation fail, which is the one Get needs.
    zolt::FailNextBstrAllocations(1);
    EXPECT_THROW(record.Get(), std::bad_alloc);
    // Lifts the failure before the second attempt, and before any later test allocates a string.
    zolt::FailNextBstrAllocations(0);
    // A failed attempt must leave the slot empty, otherwise the retry below would return something
    // that was never made.
    EXPECT_EQ(record.m_bstr.load(), nullptr);
    EXPECT_EQ(std::u16string_view(record.Get()), u"size");
}

TEST(SharedBStrConstant, EachGenerationHasItsOwnTableOfEveryName) {
    EXPECT_EQ(std::u16string_view(ZKR::g_attributeNames.named_instance.c_str()), u"named_instance");
    EXPECT_EQ(std::u16string_view(ZKR2::g_attributeNames.outline_magenta.c_str()),
              u"outline_magenta");
    // The text is the same in both tables, but the two pointers must differ; within one table, the
    // next line expects the same pointer twice.
    EXPECT_NE(ZKR::g_attributeNames.url.Get(), ZKR2::g_attributeNames.url.Get());
    EXPECT_EQ(ZKR::g_attributeNames.url.Get(), ZKR::g_attributeNames.url.Get());
}

TEST_F(TagVocabularyTest, FirstGenerationReusesItsTagSlots) {
    auto converter = ComPtr<ZKR::ZKRTagTextConverterAB>::Attach(new ZKR::ZKRTagTextConverterAB());
    ZKR::FontTag* font = converter->PushTag<ZKR::FontTag>();
    // The name and the axis own heap memory, so clearing the stack has to destroy the tag
    // properly, not merely lower a count.
    font->m_name = Qon::BString(u"Serif");
    font->m_axes.emplace_back(Qon::BString(u"wght"), 700.0);
    converter->PushTag<ZKR::BackgroundTag>();
    converter->PushTag<ZKR::UnknownTag>();
    EXPECT_EQ(converter->TagCount(), 3u);
    EXPECT_EQ(converter->TopTag()->m_tag, ZKR::Tag::Unknown);
    converter->PopTag();
    EXPECT_EQ(converter->TopTag()->m_tag, ZKR::Tag::Background);
    // One tag was popped already, so this clears the remaining two, Font and Background. TopTag on
    // an empty stack gives null.
    converter->ClearTagStack();
    EXPECT_EQ(converter->TagCount(), 0u);
    EXPECT_EQ(converter->TopTag(), nullptr);
    // The first three pushes made three slots. These two go into slots 0 and 1, so the slot count
    // stays at 3 while only two tags are live.
    converter->PushTag<ZKR::ListTag>();
    converter->PushTag<ZKR::ItalicTag>();
    EXPECT_EQ(converter->TagSlotCount(), 3u) << "slots are kept and reused";
    // Slot 0 held the Font tag before; it must now read as the List tag and nothing of the old
    // one.
    EXPECT_EQ(converter->TagAt(0)->m_tag, ZKR::Tag::List);
    // Destruction destroys the live tags (the leak checker sees their strings).
}

TEST_F(TagVocabularyTest, SecondGenerationKeepsHeapTags) {
    auto converter =
        ComPtr<ZKR2::ZKRTagTextConverterAB2>::Attach(new ZKR2::ZKRTagTextConverterAB2());
    // PushTag returns the typed record, so its fields can be filled directly; TopTag gives only
    // the common base.
    converter->PushTag<ZKR2::LinkTag>()->m_url = Qon::BString(u"http://a");
    converter->PushTag<ZKR2::BoldTag>();
    EXPECT_EQ(converter->TopTag()->m_tag, ZKR::Tag::Bold);
    converter->PopTag();
    EXPECT_EQ(converter->TopTag()->m_tag, ZKR::Tag::Link);
    // Left on the stack on purpose, above the Link tag with its string, so the converter is
    // destroyed while tags are still live.
    converter->PushTag<ZKR2::FontTag>();
}

TEST(GetUpperNodeName, UpperCasesOnlyAsciiLetters) {
    ComPtr<IXMLDOMDocument> document;
    ASSERT_EQ(zolt::xml::CreateXMLDOMDocument(document.Put()), S_OK);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Mixes lower case, upper case, an underscore, an accented letter and a digit. Only the ASCII
    // letters may change, so the accented letter keeps its code.
    Bstr markup(u"<fNt_\u00e9x1/>");
    ASSERT_EQ(document->loadXML(markup.Get(), &loaded), S_OK);
    ComPtr<IXMLDOMNode> element;
    // The markup has no declaration or comment ahead of the element, so the document's first child
    // is the element itself.
    document->get_firstChild(element.Put());
    Qon::BString name;
    EXPECT_EQ(ZKR::ZKRTagTextConverterAB::GetUpperNodeName(element.Get(), &name), S_OK);
    EXPECT_EQ(name.View(), u"FNT_\u00e9X1");
    // The name still holds the previous result here. A null node counts as success and has to
    // empty it.
    EXPECT_EQ(ZKR::ZKRTagTextConverterAB::GetUpperNodeName(nullptr, &name), S_OK);
    EXPECT_EQ(name.View(), u"");
}

TEST(AttributeToNumber, ConvertsOrReportsFailure) {
    zolt::xml::SafeDOMParser parser;
    const char markup[] = R"(<e a="12.5" b="" c="abc" d=" 7 " f="1e400"/>)";
    // The length leaves out the literal's closing zero byte, which is not part of the markup.
    ASSERT_TRUE(parser.ParseBytes(markup, sizeof markup - 1));
    // The map and its nodes belong to the parser's document and may be used only while the parser
    // lives.
    const xercesc::DOMNamedNodeMap* attributes =
        parser.getDocument()->getDocumentElement()->getAttributes();
    // Gives null for a name the element lacks.
    auto attribute = [&](const char16_t* name) { return attributes->getNamedItem(name); };
    // Starts at a value that is neither success nor failure, so the first check proves the flag
    // was written.
    uint8_t ok = 9;
    EXPECT_EQ(ZKR2::AttributeToDouble(attribute(u"a"), &ok), 12.5);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(ZKR2::AttributeToDouble(attribute(u"b"), &ok), 0.0);
    EXPECT_EQ(ok, 1) << "an empty value is 0";
    EXPECT_EQ(ZKR2::AttributeToDouble(nullptr, &ok), 0.0);
    EXPECT_EQ(ok, 1) << "no attribute is 0";
    // Only the flag is checked on failure; callers should not rely on the returned number.
    ZKR2::AttributeToDouble(attribute(u"c"), &ok);
    EXPECT_EQ(ok, 0);
    // 1e400 is well formed but beyond the largest double, about 1.8e308, so overflow is reported
    // as failure instead of giving infinity.
    ZKR2::AttributeToDouble(attribute(u"f"), &ok);
    EXPECT_EQ(ok, 0);
    // Blanks around the digits are accepted.
    EXPECT_EQ(ZKR2::AttributeToLong(attribute(u"d"), &ok), 7);
    EXPECT_EQ(ok, 1);
    ZKR2::AttributeToLong(attribute(u"a"), &ok);
    EXPECT_EQ(ok, 1) << "12.5 rounds to an integer";
    // A tie goes to the even neighbour, so 12.5 gives 12 and not 13. ZKR::SaturatedRound treats
    // ties differently and takes 2.5 to 3.
    EXPECT_EQ(ZKR2::AttributeToLong(attribute(u"a"), &ok), 12) << "half to even";
}

TEST(XMLChHolder, ReleasesWhatTheLibraryAllocated) {
    // The string comes from the Xerces allocator, so the holder must give it back to that library
    // rather than use delete.
    ZKR2::XMLChHolder holder(xercesc::XMLString::replicate(u"fnt"));
    xercesc::XMLString::upperCase(holder.Get());
    EXPECT_EQ(std::u16string_view(holder.Get()), u"FNT");
    holder.Reset(xercesc::XMLString::replicate(u"lst"));  // the first is released here
    EXPECT_EQ(std::u16string_view(holder.Get()), u"lst");
}

TEST(ToUtf8, GivesTheBytesOfTheText) {
    EXPECT_EQ(ZKR2::ToUtf8(u""), "");
    // One, two and three bytes for the three characters, which covers each UTF-8 length below the
    // surrogate range.
    EXPECT_EQ(ZKR2::ToUtf8(u"a\u00e9\u20ac"), "a\xc3\xa9\xe2\x82\xac");
}

TEST_F(TagVocabularyTest, RecordSeventeenMakesTheFirstGeneration) {
    // Read before anything is made. The inner block ends the life of its smart pointers, so the
    // final comparison sees any object left behind.
    const LONG start = zolt::ModuleObjectCount();
    {
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRTagTextConverterAB, iid_of<IClassFactory>(),
                                             factory.PutVoid()),
                  S_OK);
        ComPtr<IZKRTagTextConverter> made;
        ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRTagTextConverter>(), made.PutVoid()),
                  S_OK);
        // IMarshal is reached through the same object, as is the class identity queried below.
        EXPECT_TRUE(QueryAs<IMarshal>(made.Get()));
        ComPtr<IClassID> identity = QueryAs<IClassID>(made.Get());
        ASSERT_TRUE(identity);
        CLSID clsid{};
        EXPECT_EQ(identity->GetCLSID(&clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_ZKRTagTextConverterAB);
    }
    EXPECT_EQ(zolt::ModuleObjectCount(), start);
}

TEST_F(TagVocabularyTest, TheFirstGenerationCanBeAggregated) {
    ComPtr<TestAggregator> outer = MakeComObject<TestAggregator>();
    // As COM requires for aggregation, only IUnknown is asked for; the converter interface is then
    // reached through the outer object.
    ASSERT_EQ(CoCreateInstance(CLSID_ZKRTagTextConverterAB, outer->GetUnknown(),
                               CLSCTX_INPROC_SERVER, iid_of<IUnknown>(), outer->m_inner.PutVoid()),
              S_OK);
    ComPtr<IZKRTagTextConverter> inner = QueryAs<IZKRTagTextConverter>(outer.Get());
    ASSERT_TRUE(inner);
    EXPECT_EQ(QueryAs<IUnknown>(inner.Get()).Get(), outer->GetUnknown());
    // The interface pointer counts on the outer object, so it is released before the inner
    // unknown.
    inner = nullptr;
    outer->m_inner = nullptr;
}

TEST_F(TagVocabularyTest, TheSecondGenerationAnswersTheFirstGenerationsIdentifier) {
    auto converter =
        ComPtr<ZKR2::ZKRTagTextConverterAB2>::Attach(new ZKR2::ZKRTagTextConverterAB2());
    EXPECT_EQ(std::u16string_view(converter->GetClassName()), u"ZKRTagTextConverterAB2");
    CLSID clsid{};
    EXPECT_EQ(converter->GetCLSID(&clsid), S_OK);
    // The class name tells the generations apart, but the identifier does not, so code holding
    // only a CLSID cannot know which one it has.
    EXPECT_EQ(clsid, CLSID_ZKRTagTextConverterAB);
    EXPECT_EQ(converter->GetCLSID(nullptr), E_POINTER);
    auto first = ComPtr<ZKR::ZKRTagTextConverterAB>::Attach(new ZKR::ZKRTagTextConverterAB());
    EXPECT_EQ(std::u16string_view(first->GetClassName()), u"ZKRTagTextConverterAB");
}

}  // namespace
}  // namespace zolt::test
