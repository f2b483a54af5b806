// Opening one element: the tag chosen, the attributes read by each
// generation's rules and the record pushed, read back as text.
#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "com/ComObject.h"
#include "support/ModuleTest.h"
#include "tagtext/Tag.h"
#include "tagtext/ZKRTagTextConverterAB.h"
#include "tagtext/ZKRTagTextConverterAB2.h"
#include "xmldom/SafeDOMParser.h"
#include "xmldom/XMLDOM.h"

namespace zolt::test {
namespace {

// Opens single elements on either converter generation and compares the record left on top of the
// tag stack, written out as one line of text, with the line expected. Opener parses the markup the
// way its generation does, calls OpenTag and passes the top record to Describe. One table holds
// elements both generations read alike, another those they read differently; further tests cover
// list numbers, failing allocations and, through an element double, failures of the first
// generation's DOM. An Opener keeps its stack from one call to the next, so a test that expects a
// lone record starts with a new one.
std::string Narrow(const Qon::BString& text) {
    // Null and empty must print apart, because the generations differ on just that: an empty
    // bullet attribute gives '' in the first and null in the second.
    if (text.Get() == nullptr)
        return "null";
    std::string out = "'";
    // Each UTF-16 unit is cut down to one char, which is enough for the ASCII markup of these
    // tests.
    for (char16_t c : text.View())
        out += static_cast<char>(c);
    return out + "'";
}

std::string Rgb(const ZKR::TagRGB& c) {
    std::ostringstream s;
    s << int(c.red) << ',' << int(c.green) << ',' << int(c.blue) << '@' << c.alpha;
    return s.str();
}

std::string Cmyk(const ZKR::TagCMYK& c) {
    std::ostringstream s;
    s << int(c.cyan) << ',' << int(c.magenta) << ',' << int(c.yellow) << ',' << int(c.black) << '@'
      << c.alpha;
    return s.str();
}

// The record as text: its kind, then only the fields that are given.
std::string Describe(const ZKR::TagBase* tag) {
    using ZKR::Tag;
    if (tag == nullptr)
        return "none";
    std::ostringstream s;
    switch (tag->m_tag) {
        case Tag::Font: {
            // The casts in this switch are unchecked and rely on m_tag naming the record's real
            // class. A new kind needs its case paired with the matching class.
            auto& t = static_cast<const ZKR::FontTag&>(*tag);
            s << "Font";
            if (t.m_name.Get() != nullptr)
                s << " name=" << Narrow(t.m_name);
            if (t.m_style.Get() != nullptr)
                s << " style=" << Narrow(t.m_style);
            if (t.m_namedInstance.Get() != nullptr)
                s << " instance=" << Narrow(t.m_namedInstance);
            // Numbers carry a flag of their own because 0 is a value too: an empty size prints as
            // "size=0" in the second generation and not at all in the first.
            if (t.m_sizeSet)
                s << " size=" << t.m_size;
            if (t.m_scaleSet)
                s << " scale=" << t.m_scale;
            // Axes print in the order they are stored, so the expected text also fixes that order:
            // opsz comes before wdth although the markup names wdth first.
            for (auto& [name, value] : t.m_axes)
                s << " axis:" << Narrow(name) << '=' << value;
            break;
        }
        case Tag::RGBColor: {
            auto& t = static_cast<const ZKR::RGBColorTag&>(*tag);
            s << "RGB " << Rgb({t.m_red, t.m_green, t.m_blue, t.m_alpha});
            break;
        }
        case Tag::CMYKColor: {
            auto& t = static_cast<const ZKR::CMYKColorTag&>(*tag);
            s << "CMYK " << Cmyk({t.m_cyan, t.m_magenta, t.m_yellow, t.m_black, t.m_alpha});
            break;
        }
        case Tag::SpotColor: {
            auto& t = static_cast<const ZKR::SpotColorTag&>(*tag);
            s << "Spot " << Narrow(t.m_spotName);
            // The colour that goes with the spot name is in either model, and its flag tells which
            // one was given.
            if (t.m_cmykSet)
                s << " cmyk=" << Cmyk(t.m_cmyk);
            if (t.m_rgbSet)
                s << " rgb=" << Rgb(t.m_rgb);
            // Alpha stays a percentage here, unlike the fraction behind the @. With alpha='30' the
            // line reads "rgb=2,0,0@1 alpha=30": the colour keeps its full 1 and the record holds
            // the 30.
            s << " alpha=" << t.m_alpha << " tint=" << t.m_tint;
            break;
        }
        case Tag::CharacterSpace: {
            auto& t = static_cast<const ZKR::CharacterSpaceTag&>(*tag);
            s << "Chr";
            if (t.m_widthSet)
                s << " width=" << t.m_width;
            // A value that does not convert leaves its flag unset, so spacing='x' beside width='2'
            // prints as "Chr width=2".
            if (t.m_spacingSet)
                s << " spacing=" << t.m_spacing;
            break;
        }
        case Tag::WordSpace: {
            auto& t = static_cast<const ZKR::WordSpaceTag&>(*tag);
            s << "Wrd";
            if (t.m_spacingSet)
                s << " spacing=" << t.m_spacing;
            break;
        }
        case Tag::LineSpace: {
            auto& t = static_cast<const ZKR::LineSpaceTag&>(*tag);
            s << "Lin";
            if (t.m_leadingSet)
                s << " leading=" << t.m_leading;
            if (t.m_leadingTypeSet)
                s << " type=" << t.m_leadingType;
            break;
        }
        case Tag::Align: {
            auto& t = static_cast<const ZKR::AlignTag&>(*tag);
            s << "Align";
            if (t.m_alignmentSet)
                s << " horizontal=" << t.m_alignment;
            break;
        }
        case Tag::Background: {
            auto& t = static_cast<const ZKR::BackgroundTag&>(*tag);
            s << "Bgd";
            // Both models have a flag and both would print, so a line with one fill also shows
            // that the other was not left set. That matters for red='1' yellow='200', where the
            // later yellow must replace the RGB fill.
            if (t.m_fillRGBSet)
                s << " fill=rgb " << Rgb(t.m_fillRGB);
            if (t.m_fillCMYKSet)
                s << " fill=cmyk " << Cmyk(t.m_fillCMYK);
            if (t.m_outlineRGBSet)
                s << " outline=rgb " << Rgb(t.m_outlineRGB);
            if (t.m_outlineCMYKSet)
                s << " outline=cmyk " << Cmyk(t.m_outlineCMYK);
            s << " width=" << t.m_width << " padding=" << t.m_padding << " applied=" << t.m_applied;
            break;
        }
        case Tag::CompositeCallout: {
            auto& t = static_cast<const ZKR::CompositeCalloutTag&>(*tag);
            s << "Part";
            if (t.m_position.Get() != nullptr)
                s << " position=" << Narrow(t.m_position);
            if (t.m_xOffsetSet)
                s << " x=" << t.m_xOffset;
            // The flag says the attribute was there, not that it was true: boxed='yes' prints
            // "boxed=0", while a missing attribute prints nothing.
            if (t.m_boxedSet)
                s << " boxed=" << t.m_boxed;
            break;
        }
        case Tag::NimbrelVMC: {
            auto& t = static_cast<const ZKR::NimbrelVMCTag&>(*tag);
            // These offsets have no flags, so one that is missing prints as its default 0:
            // y_offset='-2' alone gives "0,-2".
            s << "Vmc " << t.m_xOffset << ',' << t.m_yOffset;
            break;
        }
        case Tag::Link:
            s << "Link url=" << Narrow(static_cast<const ZKR::LinkTag&>(*tag).m_url);
            break;
        case Tag::List: {
            // All fields print, since a list's defaults matter too: value -1 and no items until
            // its first item, and "automatic" while no bullet choice has been settled.
            auto& t = static_cast<const ZKR::ListTag&>(*tag);
            s << "List #" << t.m_listNumber << (t.m_automatic ? " automatic" : "")
              << " type=" << t.m_bulletType << " bullet=" << Narrow(t.m_bulletText)
              << " value=" << t.m_value << " items=" << t.m_itemCount;
            break;
        }
        case Tag::ListItem:
            s << "Item started=" << static_cast<const ZKR::ListItemTag&>(*tag).m_started;
            break;
        case Tag::Bold:
            s << "Bold";
            break;
        case Tag::UnSubscript:
            s << "_Sub";
            break;
        case Tag::NoLink:
            s << "NoLink";
            break;
        case Tag::Unknown:
            s << "Unknown";
            break;
        // Kinds without a case print their number, so an unexpected record fails with a readable
        // line instead of an empty one.
        default:
            s << "kind " << int(tag->m_tag);
            break;
    }
    return s.str();
}

enum class Generation { First, Second };

// Parses one element and opens it on its generation's converter.
class Opener {
public:
    // Exactly one of the two pointers is set, and the other methods choose the generation by
    // testing m_first. The concrete classes are held because the tests call OpenTag and the
    // stack's methods directly.
    explicit Opener(Generation generation) : m_generation(generation) {
        if (generation == Generation::First)
            m_first = ComPtr<ZKR::ZKRTagTextConverterAB>::Attach(new ZKR::ZKRTagTextConverterAB());
        else
            m_second =
                ComPtr<ZKR2::ZKRTagTextConverterAB2>::Attach(new ZKR2::ZKRTagTextConverterAB2());
    }

    // Has to be called before Open: with links off, LINK and NOLINK open as Unknown.
    void SetTextLinks(bool on) { m_first ? m_first->SetTextLinks(on) : m_second->SetTextLinks(on); }

    // Opens the markup's root element and describes the top record.
    // With failAllocations every string allocation of the opening fails;
    // "threw" when it left by std::bad_alloc.
    std::string Open(const char16_t* markup, bool failAllocations = false) {
        ComPtr<IXMLDOMNode> element;
        // Declared out here because the parser owns its document, and the element handed to the
        // second generation must live until OpenTag returns.
        zolt::xml::SafeDOMParser parser;
        if (m_generation == Generation::First) {
            element = FirstElement(markup);
            if (!element)
                return "not parsed";
        } else {
            const std::string bytes = ZKR2::ToUtf8(markup);
            if (!parser.ParseBytes(bytes.data(), bytes.size()))
                return "not parsed";
        }
        // Armed only now, so that parsing, which needs strings of its own, cannot be what fails.
        // 1000 stands for more allocations than one opening makes; 0 arms nothing.
        zolt::FailNextBstrAllocations(failAllocations ? 1000 : 0);
        try {
            if (m_first)
                m_first->OpenTag(element.Get());
            else
                m_second->OpenTag(parser.getDocument()->getDocumentElement());
        } catch (const std::bad_alloc&) {
            // Disarmed on this path as well, or the remaining failures would hit whatever the test
            // allocates next.
            zolt::FailNextBstrAllocations(0);
            return "threw";
        }
        zolt::FailNextBstrAllocations(0);
        return Describe(Top());
    }

    // The first child is the root element only if nothing precedes it, so the markup must have no
    // declaration or comment in front. Null comes back when the text does not load, and Open
    // reports that as "not parsed".
    static ComPtr<IXMLDOMNode> FirstElement(const char16_t* markup) {
        ComPtr<IXMLDOMDocument> document;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        Bstr text(markup);
        ComPtr<IXMLDOMNode> element;
        // Both results are tested because malformed text can come back with a success code; the
        // loaded flag is what tells.
        if (SUCCEEDED(zolt::xml::CreateXMLDOMDocument(document.Put())) &&
            SUCCEEDED(document->loadXML(text.Get(), &loaded)) && loaded == VARIANT_TRUE)
            document->get_firstChild(element.Put());
        return element;
    }

    const ZKR::TagBase* Top() const { return m_first ? m_first->TopTag() : m_second->TopTag(); }
    uint32_t Count() const { return m_first ? m_first->TagCount() : m_second->TagCount(); }
    void Pop() { m_first ? m_first->PopTag() : m_second->PopTag(); }
    // Null for an opener of the second generation, so it is for tests that construct theirs with
    // Generation::First.
    ZKR::ZKRTagTextConverterAB* First() const { return m_first.Get(); }

private:
    Generation m_generation;
    ComPtr<ZKR::ZKRTagTextConverterAB> m_first;
    ComPtr<ZKR2::ZKRTagTextConverterAB2> m_second;
};

// The table fixes how colours are brought into range. RGB components wrap at 256: 300 gives 44,
// 258 gives 2 and -1 gives 255. CMYK stops at 100: 150 gives 100, and so does -1, as it would by
// wrapping to 255 first. Alpha is a percentage held between 0 and 1: 25 gives 0.25, 150 gives 1
// and -5 gives 0.
struct Case {
    const char16_t* markup;
    bool textLinks;
    // Because attributes arrive sorted, the last one read decides. RED sorts before cyan, so that
    // pair ends as CMYK; cyan sorts before red, so that one ends as RGB. A later value that is not
    // recognised can also undo an earlier one: LEADING_TYPE='exact' followed by
    // leading_type='double' leaves no type set.
    const char* expected;
};

// Both generations open these alike. The DOMs list attributes sorted by
// name (upper case first), which is the order they are read in.
const Case kCases[] = {
    {u"<fnt SIZE='12'/>", false, "Font size=12"},
    {u"<Fnt SIZE='12'/>", false, "Font size=12"},
    {u"<FNT SIZE='10' size='12' scale='0.5'/>", false, "Font size=12 scale=0.5"},
    {u"<FNT wght='700'/>", false, "Font axis:'wght'=700"},
    {u"<FNT name='Serif' Style='Bold' wdth='80' opsz='9'/>", false,
     "Font name='Serif' style='Bold' axis:'opsz'=9 axis:'wdth'=80"},
    {u"<nothing>x</nothing>", false, "Unknown"},
    {u"<fntx/>", false, "Unknown"},
    {u"<BOL size='1'/>", false, "Bold"},
    {u"<_sub/>", false, "_Sub"},
    {u"<ITM/>", false, "Item started=0"},
    {u"<LINK url='http://a'>x</LINK>", true, "Link url='http://a'"},
    {u"<LINK url='http://a'>x</LINK>", false, "Unknown"},
    {u"<link>http://b</link>", true, "Link url='http://b'"},
    {u"<LINK/>", true, "Link url=''"},
    {u"<NOLINK/>", true, "NoLink"},
    {u"<NOLINK/>", false, "Unknown"},
    {u"<CLR red='300'/>", false, "RGB 44,0,0@1"},
    {u"<CLR red='256'/>", false, "RGB 0,0,0@1"},
    {u"<CLR red='-1' green='7' BLUE='8'/>", false, "RGB 255,7,8@1"},
    {u"<CLR cyan='150'/>", false, "CMYK 100,0,0,0@1"},
    {u"<CLR cyan='-1'/>", false, "CMYK 100,0,0,0@1"},
    {u"<CLR RED='10' cyan='20'/>", false, "CMYK 20,0,0,0@1"},
    {u"<CLR cyan='20' red='10'/>", false, "RGB 10,0,0@1"},
    {u"<CLR/>", false, "RGB 0,0,0@1"},
    {u"<CLR spotname='S' tint='40'/>", false, "RGB 0,0,0@1"},
    {u"<CLR spotname='S' alpha='50'/>", false, "RGB 0,0,0@0.5"},
    {u"<CLR spotname='S' cyan='20' tint='40'/>", false,
     "Spot 'S' cmyk=20,0,0,0@1 alpha=100 tint=40"},
    {u"<CLR spotname='S' red='258' alpha='30'/>", false, "Spot 'S' rgb=2,0,0@1 alpha=30 tint=100"},
    {u"<CLR alpha='150'/>", false, "RGB 0,0,0@1"},
    {u"<CLR alpha='-5'/>", false, "RGB 0,0,0@0"},
    {u"<CLR magenta='40' alpha='25'/>", false, "CMYK 0,40,0,0@0.25"},
    {u"<BGD outline_cyan='30'/>", false,
     "Bgd fill=rgb 0,0,0@1 outline=cmyk 30,0,0,0@1 width=0 padding=0 applied=0"},
    {u"<BGD red='1' yellow='200' alpha='40' outline_blue='3' outline_alpha='-1' width='2' "
     u"padding='0.5'/>",
     false, "Bgd fill=cmyk 0,0,100,0@0.4 outline=rgb 0,0,3@0 width=2 padding=0.5 applied=0"},
    {u"<LST type='Square'/>", false, "List #0 type=3 bullet=null value=-1 items=0"},
    {u"<LST type='decimal'/>", false, "List #0 automatic type=0 bullet=null value=-1 items=0"},
    {u"<LST bullet='*' type='zig'/>", false,
     "List #0 automatic type=0 bullet='*' value=-1 items=0"},
    {u"<LST TYPE='zig' bullet='*'/>", false, "List #0 type=0 bullet='*' value=-1 items=0"},
    {u"<LST/>", false, "List #0 automatic type=0 bullet=null value=-1 items=0"},
    {u"<PART boxed='yes'/>", false, "Part boxed=0"},
    {u"<PART BOXED='true' position='top' x_offset='3'/>", false, "Part position='top' x=3 boxed=1"},
    {u"<LIN leading_type='EXACT'/>", false, "Lin type=2"},
    {u"<LIN leading='4' leading_type='double'/>", false, "Lin leading=4"},
    {u"<LIN LEADING_TYPE='exact' leading_type='double'/>", false, "Lin"},
    {u"<ALIGN horizontal='Center'/>", false, "Align horizontal=2"},
    {u"<ALIGN horizontal='middle'/>", false, "Align"},
    {u"<CHR width='2' spacing='x'/>", false, "Chr width=2"},
    {u"<WRD spacing='1.5'/>", false, "Wrd spacing=1.5"},
    {u"<VMC y_offset='-2'/>", false, "Vmc 0,-2"},
};

class OpenTagTest : public ModuleTest, public ::testing::WithParamInterface<Generation> {};

// Two groups of rows are easy to misread. A spot name counts only with a colour component beside
// it; with just a tint or an alpha the record is plain RGB black. In a list, type='zig' read after
// the bullet makes it automatic again, while TYPE='zig' read before the bullet does not, since the
// bullet then has the last word.
TEST_P(OpenTagTest, EachElementOpensOneRecordWithItsAttributes) {
    for (const Case& c : kCases) {
        Opener opener(GetParam());
        opener.SetTextLinks(c.textLinks);
        EXPECT_EQ(opener.Open(c.markup), c.expected) << Narrow(Qon::BString(c.markup));
        // Elements that are not recognised push a record as well, so each opening can be matched
        // by one pop.
        EXPECT_EQ(opener.Count(), 1u);
    }
}

// One element with the line each generation must give. In the first, an axis that does not convert
// is kept as 0 while a size is dropped; in the second, heavy is dropped but an empty value reads
// as 0 for both. An empty link address makes the second fall back to the element's text, where the
// first keeps the empty string.
struct Difference {
    const char16_t* markup;
    const char* first;
    const char* second;
};

// Where the generations read the same element differently.
const Difference kDifferences[] = {
    // A component that does not convert still selects the model in the first.
    {u"<CLR RED='5' cyan='x'/>", "CMYK 0,0,0,0@1", "RGB 5,0,0@1"},
    {u"<BGD outline_black='x'/>",
     "Bgd fill=rgb 0,0,0@1 outline=cmyk 0,0,0,0@1 width=0 padding=0 applied=0",
     "Bgd fill=rgb 0,0,0@1 outline=rgb 0,0,0@1 width=0 padding=0 applied=0"},
    // Empty converts to nothing in the first, to 0 in the second.
    {u"<FNT size=''/>", "Font", "Font size=0"},
    {u"<FNT wght='heavy'/>", "Font axis:'wght'=0", "Font"},
    {u"<FNT wght=''/>", "Font axis:'wght'=0", "Font axis:'wght'=0"},
    // An empty string is a string in the first, none in the second.
    {u"<FNT name=''/>", "Font name=''", "Font"},
    {u"<CLR spotname='' cyan='20'/>", "Spot '' cmyk=20,0,0,0@1 alpha=100 tint=100",
     "CMYK 20,0,0,0@1"},
    {u"<LINK url=''>text</LINK>", "Link url=''", "Link url='text'"},
    {u"<LST bullet=''/>", "List #0 type=0 bullet='' value=-1 items=0",
     "List #0 type=0 bullet=null value=-1 items=0"},
};

TEST_P(OpenTagTest, TheGenerationsDifferWhereTheirReadingDiffers) {
    for (const Difference& d : kDifferences) {
        Opener opener(GetParam());
        // Needed by the LINK row; the other rows hold no link element.
        opener.SetTextLinks(true);
        EXPECT_EQ(opener.Open(d.markup), GetParam() == Generation::First ? d.first : d.second)
            << Narrow(Qon::BString(d.markup));
    }
}

TEST_P(OpenTagTest, ListsAreNumberedInOrderOfOpening) {
    Opener opener(GetParam());
    EXPECT_EQ(opener.Open(u"<LST/>"), "List #0 automatic type=0 bullet=null value=-1 items=0");
    opener.Open(u"<BOL/>");
    EXPECT_EQ(opener.Open(u"<lst type='disk'/>"), "List #1 type=1 bullet=null value=-1 items=0");
    opener.Pop();
    // The number counts lists opened, not lists open: #1 has been popped, yet the next one is #2.
    // The BOL in between took no number, and the stack now holds list #0, the bold record and list
    // #2.
    EXPECT_EQ(opener.Open(u"<LST type='circle'/>"), "List #2 type=2 bullet=null value=-1 items=0");
    EXPECT_EQ(opener.Count(), 3u);
}

TEST_P(OpenTagTest, AnAllocationFailureLeavesTheStackAsItWas) {
    // Every string allocation fails from the opening on: the records whose
    // strings are copied after the push must be taken off again.
    for (const char16_t* markup : {u"<FNT name='Serif'/>", u"<LINK>text</LINK>", u"<nothing/>"}) {
        Opener opener(GetParam());
        opener.SetTextLinks(true);
        // A record underneath gives the check something to find: after the failed opening the top
        // must be this one again, not a half-filled record and not an empty stack.
        opener.Open(u"<BOL/>");
        const std::string opened = opener.Open(markup, /*failAllocations=*/true);
        // With no string to copy there is nothing to fail, so this opening succeeds and its record
        // stays, making two.
        if (std::u16string_view(markup) == u"<nothing/>" && GetParam() == Generation::Second) {
            EXPECT_EQ(opened, "Unknown") << "the second generation copies no string for it";
            EXPECT_EQ(opener.Count(), 2u);
        } else {
            EXPECT_EQ(opened, "threw");
            // The exception is passed on, but the count is back to the bold record alone. A record
            // left behind would put later pops out of step with their elements.
            EXPECT_EQ(opener.Count(), 1u);
            EXPECT_EQ(Describe(opener.Top()), "Bold");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, OpenTagTest,
                         ::testing::Values(Generation::First, Generation::Second),
                         [](const auto& info) {
                             return info.param == Generation::First ? "First" : "Second";
                         });

// Every call goes to an engine element except get_attributes, which can
// fail, and get_text, which can throw as an allocation failure would.
class ElementDouble : public ComObject<ElementDouble, IXMLDOMNode> {
public:
    // Passed straight on to inner, which must be set before the element is opened.
    HRESULT get_nodeName(BSTR* name) override { return inner->get_nodeName(name); }
    HRESULT get_nodeValue(VARIANT* value) override { return inner->get_nodeValue(value); }
    HRESULT get_nodeType(zoltDOMNodeType* type) override { return inner->get_nodeType(type); }
    HRESULT get_parentNode(IXMLDOMNode** parent) override { return inner->get_parentNode(parent); }
    HRESULT get_firstChild(IXMLDOMNode** child) override { return inner->get_firstChild(child); }
    HRESULT get_nextSibling(IXMLDOMNode** sibling) override {
        return inner->get_nextSibling(sibling);
    }
    HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) override {
        // Fails without touching the out parameter, so the caller has just the code to go by.
        if (failAttributes)
            return E_FAIL;
        return inner->get_attributes(attributes);
    }
    HRESULT get_text(BSTR* text) override {
        if (throwText)
            throw std::bad_alloc();
        return inner->get_text(text);
    }
    HRESULT put_text(BSTR text) override { return inner->put_text(text); }

    // Can be exchanged between openings, so one double may stand for several elements while its
    // switches stay as set.
    ComPtr<IXMLDOMNode> inner;
    bool failAttributes = false;
    bool throwText = false;
};

using FirstGenerationOpenTest = ModuleTest;

TEST_F(FirstGenerationOpenTest, AnAttributeListThatCannotBeHadOpensAnUnknownTag) {
    // Leaving the element pops one record: it must be the element's own.
    Opener opener(Generation::First);
    opener.Open(u"<BOL/>");
    auto element = MakeComObject<ElementDouble>();
    element->inner = Opener::FirstElement(u"<FNT size='12'/>");
    element->failAttributes = true;
    // Called on the converter directly, because Open would parse an element of its own instead of
    // taking the double.
    opener.First()->OpenTag(element.Get());
    EXPECT_EQ(Describe(opener.Top()), "Unknown");
    EXPECT_EQ(opener.Count(), 2u);
    // A tag that reads no attributes does not ask for them.
    element->inner = Opener::FirstElement(u"<ITA/>");
    opener.First()->OpenTag(element.Get());
    // The attribute list still fails here, so getting Italic rather than Unknown proves it was not
    // asked for. The kind is compared itself because Describe has no case for it.
    EXPECT_EQ(int(opener.Top()->m_tag), int(ZKR::Tag::Italic));
}

TEST_F(FirstGenerationOpenTest, AThrowingTextContentTakesTheLinkOffAgain) {
    Opener opener(Generation::First);
    opener.SetTextLinks(true);
    opener.Open(u"<BOL/>");
    auto element = MakeComObject<ElementDouble>();
    // Without a url attribute the address comes from the element's text, which is the call that
    // throws.
    element->inner = Opener::FirstElement(u"<LINK>text</LINK>");
    element->throwText = true;
    // OpenTag lets the exception through after taking its own record off; turning it into a code
    // is left to Convert.
    EXPECT_THROW(opener.First()->OpenTag(element.Get()), std::bad_alloc);
    EXPECT_EQ(opener.Count(), 1u);
    EXPECT_EQ(Describe(opener.Top()), "Bold");
}

TEST_F(FirstGenerationOpenTest, ARecordOpenedAfterACloseReusesTheFreedSlot) {
    Opener opener(Generation::First);
    opener.Open(u"<FNT name='Serif' wght='700'/>");
    opener.Open(u"<BGD red='1'/>");
    opener.Pop();
    // The font took slot 0 and the background slot 1, which the pop freed. The colour goes into
    // slot 1 and shows nothing of the old record, so the slot count stays 2 instead of growing to
    // 3.
    EXPECT_EQ(opener.Open(u"<CLR blue='9'/>"), "RGB 0,0,9@1");
    EXPECT_EQ(opener.First()->TagSlotCount(), 2u);
    EXPECT_EQ(opener.Count(), 2u);
    // Slot 0 is read again to show that reusing its neighbour left the font's strings and axis
    // intact.
    EXPECT_EQ(Describe(opener.First()->TagAt(0)), "Font name='Serif' axis:'wght'=700");
}

TEST_F(FirstGenerationOpenTest, ANullElementOpensNothing) {
    Opener opener(Generation::First);
    // A null element returns without a push, unlike an unrecognised one, which leaves an Unknown
    // record.
    opener.First()->OpenTag(nullptr);
    EXPECT_EQ(opener.Count(), 0u);
}

}  // namespace
}  // namespace zolt::test
