// Applying character formatting to one text node, for both converter
// generations: the records of the node's ancestors are opened from a parsed
// snippet, the converter is given a formatted text, a font and text draws,
// and the run is read back from the formatted text's call record and runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "engine/canvas/CanvasCallRecord.h"
#include "engine/color/ColorCreation.h"
#include "engine/color/ColorInterfaces.h"
#include "engine/effects/IZKRGeometricEffectChain.h"
#include "engine/effects/IZKRPaddingEffect.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/TextCreation.h"
#include "host/IHostPropertySet.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRBasicPaintSymbol.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "support/ModuleTest.h"
#include "support/ScopedClassOverride.h"
#include "support/visitors/TestSymbols.h"
#include "symbols/SolidFillSymbols.h"
#include "tagtext/CharacterFormat.h"
#include "tagtext/TagTextConvert.h"
#include "tagtext/ZKRTagTextConverterAB.h"
#include "tagtext/ZKRTagTextConverterAB2.h"
#include "xmldom/SafeDOMParser.h"
#include "xmldom/XMLDOM.h"

namespace zolt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ParseParam = ZKR::tagtext::ParseParam;

// Picks the converter that a test instance drives. Snippet reads it once, in its constructor, to
// choose the parser and converter; after that the choice shows only in which converter pointer is
// set, so the test bodies are the same for both.
enum class Generation { First, Second };

// The state in which no change is pending. A test that starts from it sees only the calls that the
// open tags cause by themselves, whereas a default-constructed ParseParam also brings the font,
// ink and background calls of a first node.
constexpr ParseParam kCleared{0, 0, 0, 0, 0, 0, 0};

// Keeps the low byte of each UTF-16 unit, which is enough for the ASCII markup and property names
// used here. A character above 0xFF would turn into another one: U+0142 would come out as B.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += static_cast<char>(c);
    return out;
}

// A colour as "rgb 10,20,30 a65535": its model, its 8-bit components and
// its 16-bit alpha; a spot colour shows its alternate.
std::string DescribeColor(IZKRColor* color) {
    // A missing colour gets a word of its own, so a draw or operation without one still gives a
    // string that can be compared.
    if (color == nullptr)
        return "none";
    zoltZKRColorSpaceType type{};
    color->get_ColorSpaceType(&type);
    USHORT alpha = 0;
    color->get_Alpha(&alpha);
    std::ostringstream s;
    // The alternate colour is described by the same function, so a spot colour shows two alphas:
    // in "spot of rgb 0,0,9 a65535 a32768" the first belongs to the alternate and the last to the
    // spot colour itself. If no alternate is delivered, the text reads "spot of none".
    if (type == zoltZKRColorSpaceSpot) {
        ComPtr<IZKRColorSpace> space;
        color->get_ColorSpace(space.Put());
        ComPtr<IZKRColor> alternate;
        if (auto spot = QueryAs<IZKRSpotColorSpace>(space.Get()))
            spot->GetAlternateColor(nullptr, alternate.Put());
        s << "spot of " << DescribeColor(alternate.Get());
    } else if (type == zoltZKRColorSpaceRGB) {
        // Byte 0 is left out of the text; the alpha printed at the end is the 16-bit one, which is
        // precise enough to tell 32767 from 32768.
        BYTE argb[4] = {};
        color->Query8(argb);
        s << "rgb " << int(argb[1]) << ',' << int(argb[2]) << ',' << int(argb[3]);
    } else {
        // The reported format decides whether the buffer is read as bytes or as 16-bit values, so
        // it has to be checked before the data is indexed. If the query delivers nothing, count
        // stays 0 and no component is printed.
        void* data = nullptr;
        LONG bytes = 0, count = 0, format = 0;
        color->QueryComponents(&data, &bytes, &count, &format);
        s << (type == zoltZKRColorSpaceCMYK ? "cmyk " : "rgb ");
        for (LONG i = 0; i < count; ++i) {
            const int value = format == c_ZKRColorFormat8 ? static_cast<const BYTE*>(data)[i]
                                                          : static_cast<const USHORT*>(data)[i];
            s << (i > 0 ? "," : "") << value;
        }
    }
    s << " a" << alpha;
    return s.str();
}

// A text draw as the colour its fills paint with and the colour its
// strokes paint with.
std::string DescribeDraw(IUnknown* draw) {
    ComPtr<IZKRBasicPaintSymbol> paint = QueryAs<IZKRBasicPaintSymbol>(draw);
    if (!paint)
        return "no paint";
    ComPtr<IZKRColor> fill;
    ComPtr<IZKRColor> stroke;
    // QueryColor supplies the fill half of the string and QueryPattern the stroke half. A colour
    // that is not delivered stays null and reads as "none".
    paint->QueryColor(fill.Put());
    paint->QueryPattern(stroke.Put());
    return "fill " + DescribeColor(fill.Get()) + " / stroke " + DescribeColor(stroke.Get());
}

// A symbol and text draw whose Duplicate fails.
class NoCopyDraw : public TestObject<NoCopyDraw, SymbolPart<IZKRSymbol>, IZKRTextDraw> {
public:
    // This code differs from the E_OUTOFMEMORY that the other failure tests expect, so the test
    // can tell that the error of the copy itself comes back from the converter.
    HRESULT Duplicate(IZKRSymbol**) override { return E_ACCESSDENIED; }
    // The failure test stops at Duplicate, so the drawing methods are mere stubs that complete the
    // interfaces.
    ZOLT_TEST_NOTIMPL(SetupCanvas, IZKRCanvas*)
    ZOLT_TEST_NOTIMPL(DrawText, IZKRCanvas*)
    ZOLT_TEST_NOTIMPL(QueryModifiedGSFlags, LONG*)
    ZOLT_TEST_NOTIMPL(QueryInflateCoefs, double*, double*)
    ZOLT_TEST_NOTIMPL(DuplicateTextDraw, IZKRTextDraw**)
    ZOLT_TEST_NOTIMPL(Scale, double)
    ZOLT_TEST_NOTIMPL(HasClipping, SHORT*)
    ZOLT_TEST_NOTIMPL(ApplyColor, IZKRColor*)
    ZOLT_TEST_NOTIMPL(QueryColor, IZKRColor**)
};

// One parsed snippet: its text nodes in document order, each with the
// elements it lies in (outermost first), opened on the generation's
// converter as the test moves from node to node.
class Snippet {
public:
    // Parses the markup and lists its text nodes at once, but opens no tag; MoveTo does that. Both
    // branches fill m_texts in the same form. If parsing fails the list stays empty, and the first
    // MoveTo throws from at() instead of testing nothing.
    Snippet(Generation generation, std::u16string_view markup) {
        if (generation == Generation::First) {
            m_first = ComPtr<ZKR::ZKRTagTextConverterAB>::Attach(new ZKR::ZKRTagTextConverterAB());
            Bstr text(markup);
            VARIANT_BOOL loaded = VARIANT_FALSE;
            zolt::xml::CreateXMLDOMDocument(m_document.Put());
            // Set before loadXML because it governs the parsing itself: a text node that is
            // nothing but a line break, as in the end-of-text test, has to survive as a node.
            m_document->put_preserveWhiteSpace(VARIANT_TRUE);
            m_document->loadXML(text.Get(), &loaded);
            ComPtr<IXMLDOMNode> root;
            if (loaded == VARIANT_TRUE)
                m_document->get_firstChild(root.Put());
            std::vector<size_t> path;
            if (root)
                VisitFirst(root.Get(), path);
        } else {
            m_second =
                ComPtr<ZKR2::ZKRTagTextConverterAB2>::Attach(new ZKR2::ZKRTagTextConverterAB2());
            // Kept as a member rather than a local because m_elements2 holds plain pointers into
            // the document that this parser produced.
            m_parser = std::make_unique<zolt::xml::SafeDOMParser>();
            const std::string bytes = ZKR2::ToUtf8(markup);
            std::vector<size_t> path;
            if (m_parser->ParseBytes(bytes.data(), bytes.size()))
                VisitSecond(m_parser->getDocument()->getDocumentElement(), path);
        }
    }
    // A test usually ends with tags still open. They are dropped here, in the destructor body,
    // while the parsed documents still exist: the members go in reverse order of declaration, so
    // the documents are released before the converters.
    ~Snippet() {
        if (m_first)
            m_first->ClearTagStack();
        else
            m_second->ClearTagStack();
    }

    struct TextNode {
        std::u16string text;
        // Indexes into m_elements1 or m_elements2, depending on the generation. For "ab" directly
        // under the root this is just {0}, the ZKR element.
        std::vector<size_t> elements;
        // Where the node starts in the joined text, in UTF-16 units. For abc, de and fgh the
        // positions are 0, 3 and 5.
        uint32_t position = 0;
    };
    const std::vector<TextNode>& Texts() const { return m_texts; }
    // Joins the nodes in document order. Load puts this same string into the formatted text, which
    // is why a node's position is valid there too.
    std::u16string RootText() const {
        std::u16string all;
        for (const TextNode& node : m_texts)
            all += node.text;
        return all;
    }

    // Exactly one of the two converters is set, so testing m_first is enough to find the one that
    // takes the call. The methods below rely on the same rule.
    void SetTextLinks(bool on) { m_first ? m_first->SetTextLinks(on) : m_second->SetTextLinks(on); }
    void SetRunTarget(const ZKR::tagtext::RunTarget& target) {
        m_first ? m_first->SetRunTarget(target) : m_second->SetRunTarget(target);
    }

    // Leaves the elements that do not hold text node `index` and opens the
    // ones that do, outermost first.
    void MoveTo(size_t index) {
        // An index past the last text node throws here, before any tag is opened or closed.
        const std::vector<size_t>& wanted = m_texts.at(index).elements;
        size_t same = 0;
        // Finds the elements that both nodes share. They stay open and keep their records, which
        // the test of a background applied once depends on. In that markup b lies in {0, 1, 2} and
        // c in {0, 1, 3}: two elements are shared, so one tag is popped and one opened.
        while (same < m_open.size() && same < wanted.size() && m_open[same] == wanted[same])
            ++same;
        // Leaves the innermost element first, as a stack demands. No ParseParam is passed along
        // here, so a test has to raise by hand the flag that leaving a tag would raise.
        while (m_open.size() > same) {
            m_first ? m_first->PopTag() : m_second->PopTag();
            m_open.pop_back();
        }
        for (size_t i = same; i < wanted.size(); ++i) {
            if (m_first)
                m_first->OpenTag(m_elements1[wanted[i]].Get());
            else
                m_second->OpenTag(m_elements2[wanted[i]]);
            m_open.push_back(wanted[i]);
        }
    }

    // The parameter carries the pending changes in and comes back cleared after a success. Tests
    // therefore reuse one ParseParam from node to node and set just the flag that the next step
    // needs.
    HRESULT Apply(const OLECHAR* text, ParseParam& param) {
        return m_first ? m_first->ApplyTextCharacterstics(text, param)
                       : m_second->ApplyTextCharacterstics(text, param);
    }

private:
    void AddText(std::u16string text, const std::vector<size_t>& path) {
        // Taken before the node is appended, so RootText covers exactly the nodes in front of it.
        const uint32_t position = static_cast<uint32_t>(RootText().size());
        m_texts.push_back({std::move(text), path, position});
    }
    void VisitFirst(IXMLDOMNode* node, std::vector<size_t>& path) {
        zoltDOMNodeType type{};
        node->get_nodeType(&type);
        if (type == NODE_TEXT) {
            Bstr text;
            node->get_text(text.Put());
            AddText(std::u16string(text.View()), path);
            return;
        }
        // Comments and other node types are skipped and add neither text nor an element number.
        if (type != NODE_ELEMENT)
            return;
        // The current size is the index that the next line fills. It goes on the path before the
        // children are visited and comes off after them, so each text node copies the full chain
        // of its ancestors. Elements are thus numbered in document order, starting with the root
        // at 0.
        path.push_back(m_elements1.size());
        m_elements1.emplace_back(node);
        ComPtr<IXMLDOMNode> child;
        node->get_firstChild(child.Put());
        while (child) {
            VisitFirst(child.Get(), path);
            ComPtr<IXMLDOMNode> next;
            child->get_nextSibling(next.Put());
            // Past the last sibling, next stays null and ends the loop.
            child = next;
        }
        path.pop_back();
    }
    // The same walk as VisitFirst on the other document model. Numbering, positions and skipped
    // node types have to match it, because the tests address nodes by index for both generations.
    void VisitSecond(const xercesc::DOMNode* node, std::vector<size_t>& path) {
        if (node->getNodeType() == xercesc::DOMNode::TEXT_NODE) {
            AddText(std::u16string(node->getNodeValue()), path);
            return;
        }
        if (node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
            return;
        path.push_back(m_elements2.size());
        m_elements2.push_back(node);
        for (const xercesc::DOMNode* child = node->getFirstChild(); child != nullptr;
             child = child->getNextSibling())
            VisitSecond(child, path);
        path.pop_back();
    }

    ComPtr<ZKR::ZKRTagTextConverterAB> m_first;
    ComPtr<ZKR2::ZKRTagTextConverterAB2> m_second;
    ComPtr<IXMLDOMDocument> m_document;
    std::unique_ptr<zolt::xml::SafeDOMParser> m_parser;
    // These entries hold references of their own, while those of m_elements2 borrow from the
    // parser's document.
    std::vector<ComPtr<IXMLDOMNode>> m_elements1;
    std::vector<const xercesc::DOMNode*> m_elements2;
    std::vector<TextNode> m_texts;
    // Mirrors the converter's tag stack as indexes. Each OpenTag and PopTag in MoveTo is paired
    // with a change here; opening a tag by another way would make the next MoveTo pop the wrong
    // number.
    std::vector<size_t> m_open;
};

// Shared set-up for the tests, which first call Load, then ApplyNode for one text node after
// another, and then compare the recorded calls or the runs read back from the text. The base font,
// ink and default draw live for the whole test, while Load replaces the snippet and the text, so a
// test can go through a table of markups.
class CharacterFormatTest : public ModuleTest, public ::testing::WithParamInterface<Generation> {
protected:
    CharacterFormatTest() {
        ZKR::CreateFont(font.Put());
        // The font and the formatted text write to the same record. Copies made from this font are
        // recorded as well, which is what CopyCalls reads.
        static_cast<ZKR::ReferenceFont*>(font.Get())->RecordCalls(record);
        ComPtr<IZKRColor> fill;
        ComPtr<IZKRColor> stroke;
        // Fill and stroke get different colours so that a test can see which of the two a colour
        // tag has changed.
        ZKR::CreateRGBColor8(200, 100, 50, 255, fill.Put());
        ZKR::CreateRGBColor8(10, 20, 30, 255, stroke.Put());
        ZKR::CreateSolidFillAndStrokeSymbol(fill.Get(), stroke.Get(), 1.0, zoltZKRCapsRound,
                                            zoltZKRJoinsRound, ink.Put());
        defaultDraw = ZKR::tagtext::MakeDefaultTextDraw();
        // A named object appears under its name in the recorded arguments. Copies that the
        // converter makes have no name and appear as font, draw or background, so a line such as
        // "SetRange22(0, ink)" also proves that no copy was used.
        record->Name(font.Get(), "base");
        record->Name(ink.Get(), "ink");
        record->Name(defaultDraw.Get(), "default");
    }

    // What a test made is released before the module count is compared.
    void TearDown() override {
        // The converter was handed the text through the run target, so it goes before the text
        // does.
        snippet.reset();
        text.Reset();
        ModuleTest::TearDown();
    }

    // Parses `<ZKR>` + markup + `</ZKR>` and gives the converter a formatted
    // text holding the snippet's text.
    void Load(std::u16string_view markup, bool textLinks = false) {
        // The added root guarantees that MoveTo opens at least one element, even for plain text.
        // Without it, a node outside any tag would run into the empty tag stack report.
        snippet = std::make_unique<Snippet>(
            GetParam(), std::u16string(u"<ZKR>") + std::u16string(markup) + u"</ZKR>");
        snippet->SetTextLinks(textLinks);
        ZKR::CreateFormattedText(text.Put());
        const std::u16string all = snippet->RootText();
        Bstr value(all);
        ComPtr<IZKRParagraphFormat> format;
        ZKR::CreateParagraphFormat(format.Put());
        text->SetText(value.Get(), font.Get(), format.Get(), InkDraw());
        // Recording starts after SetText, which keeps the set-up call out of the record.
        Reference()->RecordCalls(record);
        // The target takes plain pointers, so the fixture has to hold these objects for as long as
        // the converter may use them.
        target.text = text.Get();
        target.font = font.Get();
        target.textDraw = InkDraw();
        target.defaultTextDraw = defaultDraw.Get();
        // The length of the whole text, not of one node. An open offset is extended to its last
        // character and a font range that would start at it is dropped, so a wrong value here
        // changes the expected calls.
        target.textLength = static_cast<uint32_t>(all.size());
    }

    // Opens the elements around text node `index` and applies its run at
    // its own position; the record then holds only this node's calls.
    HRESULT ApplyNode(size_t index, ParseParam& param, bool atParagraphStart = false) {
        // The ancestors must be open before the run is applied, since their records are what gets
        // applied.
        snippet->MoveTo(index);
        const auto& node = snippet->Texts().at(index);
        target.position = node.position;
        // Position 0 starts a paragraph in any case; for later nodes the caller has to say so.
        // This decides whether a leading line break is skipped by the font range.
        target.atParagraphStart = atParagraphStart || node.position == 0;
        snippet->SetRunTarget(target);
        // Cleared last, right before the call under test, so nothing from the earlier nodes or
        // from opening the tags is left in the record.
        record->Clear();
        return snippet->Apply(node.text.c_str(), param);
    }

    // The returned pointer carries no reference of its own; it is good for as long as ink holds
    // the object.
    IZKRTextDraw* InkDraw() { return QueryAs<IZKRTextDraw>(ink.Get()).Get(); }
    ZKR::ReferenceFormattedText* Reference() {
        return static_cast<ZKR::ReferenceFormattedText*>(text.Get());
    }
    // The formatted text's lines without their "FormattedText." prefix.
    std::vector<std::string> TextCalls() const {
        std::vector<std::string> lines;
        // Searching backwards from offset 0 can match just at the start of the line, so this is a
        // prefix test. The prefix is 14 characters long, which is what gets cut off.
        for (const std::string& line : record->Lines())
            if (line.rfind("FormattedText.", 0) == 0)
                lines.push_back(line.substr(14));
        return lines;
    }
    // The calls on the run's own font copy (the base font is named "base").
    std::vector<std::string> CopyCalls() const {
        std::vector<std::string> lines;
        // An empty result means that the run has no touched font copy: calls on the base font are
        // recorded under its name and do not pass this filter.
        for (const std::string& line : record->Lines())
            if (line.rfind("Font.", 0) == 0)
                lines.push_back(line.substr(5));
        return lines;
    }
    // The object of the last run of `count`/`get` that starts at or before `position`.
    template <class T, class Get>
    ComPtr<T> RunAt(LONG position, LONG count, Get get) {
        // Relies on the runs being listed by ascending start, as the last match wins. With runs
        // starting at 0 and 2, position 1 gives the first and position 2 the second. If no run
        // starts early enough the result is null.
        ComPtr<T> found;
        for (LONG i = 0; i < count; ++i) {
            LONG start = 0;
            ComPtr<T> object;
            get(i, &start, object.Put());
            if (start <= position)
                found = object;
        }
        return found;
    }
    ComPtr<IZKRFont> FontAt(LONG position) {
        LONG count = 0;
        // Query16 delivers the number of font runs and QueryRun17 the start and font of one of
        // them.
        text->Query16(&count);
        return RunAt<IZKRFont>(position, count,
                               [&](LONG i, LONG* s, IZKRFont** f) { text->QueryRun17(i, s, f); });
    }
    ComPtr<IZKRTextDraw> DrawAt(LONG position) {
        LONG count = 0;
        text->get_TextDrawCount(&count);
        return RunAt<IZKRTextDraw>(position, count, [&](LONG i, LONG* s, IZKRTextDraw** d) {
            text->get_TextDraw(i, s, d);
        });
    }
    ComPtr<IUnknown> BackgroundAt(LONG position) {
        LONG count = 0;
        // The plain run count and get_Run of the formatted text stand for the background runs
        // here.
        text->get_RunCount(&count);
        return RunAt<IUnknown>(position, count,
                               [&](LONG i, LONG* s, IUnknown** b) { text->get_Run(i, s, b); });
    }

    // Created with the member itself, because the constructor already hands it to the font. It is
    // shared among the fixture, the font and each formatted text that Load makes.
    std::shared_ptr<ZKR::CanvasCallRecord> record = std::make_shared<ZKR::CanvasCallRecord>();
    ComPtr<IZKRFont> font;
    ComPtr<IZKRPaintSymbol> ink;
    ComPtr<IZKRTextDraw> defaultDraw;
    ComPtr<IZKRFormattedText> text;
    // Keeps its values between nodes, so a test can replace one field after Load, such as the text
    // draw or the length. ApplyNode overwrites the position and the paragraph start each time.
    ZKR::tagtext::RunTarget target;
    std::unique_ptr<Snippet> snippet;
};

// True once all seven flags are zero, the state that a successful run has to leave behind.
bool Cleared(const ParseParam& p) {
    return p.bColorChanged == 0 && p.bFontChanged == 0 && p.bBackgroundChanged == 0 &&
           p.bPartChanged == 0 && p.bOffsetChanged == 0 && p.bLinkClosed == 0 &&
           p.bNoLinkClosed == 0;
}

TEST_P(CharacterFormatTest, TheFirstTextNodeGetsTheBaseFontTheInkAndTheDefaultBackground) {
    Load(u"ab");
    // The default state has changes pending, which is why font, ink and background are set
    // although no formatting tag is open. The pending offset makes no call, since no character
    // precedes position 0.
    ParseParam param;
    EXPECT_EQ(ApplyNode(0, param), S_OK);
    EXPECT_THAT(TextCalls(),
                ElementsAre("SetRange15(0, base)", "SetRange22(0, ink)", "SetRange25(0, default)"));
    EXPECT_THAT(CopyCalls(), IsEmpty());
    EXPECT_TRUE(Cleared(param));
}

TEST_P(CharacterFormatTest, AnEmptyTextGetsNoFontRange) {
    Load(u"<VMC x_offset='1'>a</VMC>");
    // Changed after Load, which would otherwise set it to 1. The steps of ApplyNode are written
    // out here because that helper would pass the node's own text instead of an empty one.
    target.textLength = 0;
    ParseParam param;
    snippet->MoveTo(0);
    snippet->SetRunTarget(target);
    record->Clear();
    // With nothing to cover, an open offset makes no call either.
    EXPECT_EQ(snippet->Apply(u"", param), S_OK);
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange22(0, ink)", "SetRange25(0, default)"));
}

TEST_P(CharacterFormatTest, AnEmptyTagStackIsReportedAndTheDefaultsStillApply) {
    Load(u"ab");
    target.position = 0;
    snippet->SetRunTarget(target);
    // Nothing was opened with MoveTo, so the stack lacks even the root. Each generation words the
    // check in terms of its own stack, hence two texts. The expectation has to be in place before
    // the call that triggers it.
    ExpectReport(GetParam() == Generation::First ? "m_tagStackPosition > 0" : "!m_arrTag.empty()");
    ParseParam param;
    EXPECT_EQ(snippet->Apply(u"ab", param), S_OK);
    EXPECT_THAT(TextCalls(),
                ElementsAre("SetRange15(0, base)", "SetRange22(0, ink)", "SetRange25(0, default)"));
}

struct SizeCase {
    const char16_t* markup;
    double size;  // with a base size of 10
};

TEST_P(CharacterFormatTest, SizesAndNestedScalesGiveTheRunFontItsSize) {
    // A size is absolute, so 12 stays 12 inside a scale of 200. Nested scales multiply: 10 × 2 ×
    // 0.5 = 10 and 10 × 2 × 1.5 = 30. A scale given with or inside a size starts from the base
    // size and not from that size: 10 × 1.5 = 15, not 30. A tag without a size, like BOL, leaves
    // the outer 20 in force.
    const SizeCase cases[] = {
        {u"<FNT scale='200'><FNT size='12'>x</FNT></FNT>", 12.0},
        {u"<FNT scale='200'><FNT scale='50'>x</FNT></FNT>", 10.0},
        {u"<FNT scale='200'><FNT scale='150'>x</FNT></FNT>", 30.0},
        {u"<FNT size='20' scale='150'>x</FNT>", 15.0},
        {u"<FNT size='20'><FNT scale='150'>x</FNT></FNT>", 15.0},
        {u"<FNT size='20'><BOL>x</BOL></FNT>", 20.0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(Narrow(c.markup));
        Load(c.markup);
        ParseParam param;
        ASSERT_EQ(ApplyNode(0, param), S_OK);
        ComPtr<IZKRFont> run = FontAt(0);
        ASSERT_TRUE(run);
        // Holds even for the second case, where the scales cancel out and the size is 10 again:
        // the run still gets a copy.
        EXPECT_NE(run.Get(), font.Get());
        double size = 0.0;
        run->get_Size(&size);
        EXPECT_DOUBLE_EQ(size, c.size);
        font->get_Size(&size);
        EXPECT_DOUBLE_EQ(size, 10.0);  // the base font is left alone
    }
}

struct FontCase {
    const char16_t* markup;
    std::vector<std::string> copyCalls;  // the calls on the run's font copy
};

TEST_P(CharacterFormatTest, TheFoldedTagsReachTheFontCopyInOrder) {
    // An inner tag overrides an outer one of its kind: SUB inside SUP gives effect 3, and _SUP
    // resets it to 0 explicitly. Bold and italic go in one call, with 2 for the one that no tag
    // sets. Small and all caps use separate calls, so both appear. Character spacing is divided by
    // 100, so 10 becomes 0.1, while word spacing counts from 100: (150 - 100) / 100 = 0.5.
    const FontCase cases[] = {
        {u"<BOL><_BOL>x</_BOL></BOL>", {"SetBoldItalic(0, 2)", "get_IsVariable"}},
        {u"<ITA><BOL>x</BOL></ITA>", {"SetBoldItalic(1, 1)", "get_IsVariable"}},
        {u"<SUP><SUB>x</SUB></SUP>", {"get_IsVariable", "put_Effects(3)"}},
        {u"<SUP><_SUP>x</_SUP></SUP>", {"get_IsVariable", "put_Effects(0)"}},
        {u"<SCP><ACP>x</ACP></SCP>", {"get_IsVariable", "put_Effects(4)", "put_Case(2)"}},
        {u"<UND><_UND>x</_UND></UND>", {"get_IsVariable", "put_Underline(0)"}},
        {u"<CHR spacing='10'>x</CHR>", {"get_IsVariable", "put_CharacterSpacing(0.1)"}},
        {u"<WRD spacing='100'>x</WRD>", {"get_IsVariable", "put_WordSpacing(0)"}},
        {u"<WRD spacing='150'>x</WRD>", {"get_IsVariable", "put_WordSpacing(0.5)"}},
        {u"<FNT name='Serif' style='Italic'>x</FNT>",
         {"Call76", "put_Name(\"Serif\")", "put_Style(\"Italic\")", "get_IsVariable"}},
        {u"<FNT name='Zolt Variable' wght='700'>x</FNT>",
         {"Call76", "put_Name(\"Zolt Variable\")", "get_IsVariable", "Call73",
          "SetVariationCoordinate(\"wght\", 700)", "Call51"}},
        // The inner record keeps the outer name and clears its axes.
        {u"<FNT name='Zolt Variable' wght='700'><FNT size='12'>x</FNT></FNT>",
         {"Call76", "put_Name(\"Zolt Variable\")", "get_IsVariable", "Call73", "Call51",
          "put_Size(12)"}},
        {u"<FNT name='Zolt Variable' style='Bold'>x</FNT>",
         {"Call76", "put_Name(\"Zolt Variable\")", "put_Style(\"Bold\")", "get_IsVariable",
          "Call73", "put_NamedInstance(\"Bold\")", "Call51"}},
        // A record that sets nothing does not touch the font: the base goes on.
        {u"<CHR>x</CHR>", {}},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(Narrow(c.markup));
        Load(c.markup);
        ParseParam param;
        ASSERT_EQ(ApplyNode(0, param), S_OK);
        // The order is part of the check. The name is put before get_IsVariable because the answer
        // depends on the font just chosen: "Zolt Variable" leads to the variation calls between
        // Call73 and Call51, "Serif" does not. The size comes after them.
        EXPECT_THAT(CopyCalls(), ElementsAreArray(c.copyCalls));
    }
}

TEST_P(CharacterFormatTest, ACharacterWidthIsAShareOfTheFontsCurrentWidth) {
    Load(u"<CHR width='150'>x</CHR>");
    // Read from the font instead of being written as a number, so the test holds for whatever
    // width the base font has. A width of 150 then means 1.5 times that value.
    double baseWidth = 0.0;
    font->get_CharacterWidth(&baseWidth);
    ParseParam param;
    ASSERT_EQ(ApplyNode(0, param), S_OK);
    double width = 0.0;
    FontAt(0)->get_CharacterWidth(&width);
    EXPECT_DOUBLE_EQ(width, 1.5 * baseWidth);
}

struct ColorCase {
    const char16_t* markup;
    // In the format of DescribeDraw. An alpha of 50 is half of 65535, that is 32767.5, which comes
    // out as 32767 for an ordinary colour and for the stroke, but as 32768 for a spot colour. The
    // stroke takes the alpha and keeps its own colour. An alpha of 400 is limited to 65535.
    const char* draw;  // the run's text draw: its fill and stroke colours
};

// CMYK parts are percentages of 255, rounded: 50 gives 127.5 and so 128, and 1 gives 2.55 and so
// 3. RGB parts are taken as they are. An inner tag does not inherit components: blue 9 inside red
// 1 gives 0,0,9.
TEST_P(CharacterFormatTest, ColourTagsRecolourACopyOfTheInk) {
    // The ink fills in 200,100,50 and strokes in 10,20,30, both opaque.
    const ColorCase cases[] = {
        {u"<CLR cyan='50' magenta='100' yellow='1'>x</CLR>",
         "fill cmyk 128,255,3,0 a65535 / stroke rgb 10,20,30 a65535"},
        {u"<CLR red='1' green='2' blue='3' alpha='50'>x</CLR>",
         "fill rgb 1,2,3 a32767 / stroke rgb 10,20,30 a32767"},
        {u"<CLR spotname='S' cyan='20'><CLR red='1' green='2' blue='3'>x</CLR></CLR>",
         "fill rgb 1,2,3 a65535 / stroke rgb 10,20,30 a65535"},
        {u"<CLR red='1'><CLR spotname='S' blue='9' alpha='50'>x</CLR></CLR>",
         "fill spot of rgb 0,0,9 a65535 a32768 / stroke rgb 10,20,30 a32767"},
        {u"<CLR spotname='S' cyan='100' alpha='400'>x</CLR>",
         "fill spot of cmyk 255,0,0,0 a65535 a65535 / stroke rgb 10,20,30 a65535"},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(Narrow(c.markup));
        // The leading "ab" puts the coloured node at position 2, so the run starts inside the
        // text. It also explains SetRange32(1): the default flags report a closed offset, which
        // ends at the character before the node.
        Load(u"ab" + std::u16string(c.markup));
        ParseParam param;
        ASSERT_EQ(ApplyNode(1, param), S_OK);
        EXPECT_THAT(TextCalls(), ElementsAre("SetRange15(2, base)", "SetRange22(2, draw)",
                                             "SetRange32(1)", "SetRange25(2, default)"));
        ComPtr<IZKRTextDraw> run = DrawAt(2);
        // Both sides are compared as IUnknown because COM promises a stable identity for that
        // interface alone; pointers to other interfaces may differ for one object.
        EXPECT_NE(QueryAs<IUnknown>(run.Get()).Get(), QueryAs<IUnknown>(ink.Get()).Get());
        EXPECT_EQ(DescribeDraw(run.Get()), c.draw);
        // Checked again for each case, because the ink is shared by all of them and a change to it
        // would spoil the later ones.
        EXPECT_EQ(DescribeDraw(ink.Get()),
                  "fill rgb 200,100,50 a65535 / stroke rgb 10,20,30 a65535");
    }
}

TEST_P(CharacterFormatTest, AnOpenColourRaisesItsFlagAndAClosedOneGoesBackToTheInk) {
    Load(u"<CLR red='5'>a</CLR>b");
    // With no flag raised, the recolouring still has to happen: an open CLR is enough to cause the
    // call. Going back to the ink is different, as the second node has no colour tag of its own
    // and needs the flag to know that one has closed.
    ParseParam param = kCleared;
    ASSERT_EQ(ApplyNode(0, param), S_OK);
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange22(0, draw)"));
    param.bColorChanged = 1;  // as leaving the CLR raises it
    ASSERT_EQ(ApplyNode(1, param), S_OK);
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange22(1, ink)"));
}

struct BreakCase {
    const char16_t* markup;  // the second text node starts at 5
    // Passed to ApplyNode. True means that the break belongs to the paragraph's own start and is
    // not stepped over.
    bool atParagraphStart;
    const char* font;
};

TEST_P(CharacterFormatTest, OnlyTheFontRangeStepsOverALeadingLineBreak) {
    // A pair of different break characters counts as one break in either order, so the font range
    // starts at 5 + 2 = 7. A single one moves it to 6, and of two equal ones just the first is
    // skipped, again giving 6. At a paragraph start it stays at 5. Ink and background begin at 5
    // in each case, and the closed offset ends at 4.
    const BreakCase cases[] = {
        {u"abcde<BOL>&#13;&#10;ab</BOL>", false, "SetRange15(7, font)"},
        {u"abcde<BOL>&#10;&#13;ab</BOL>", false, "SetRange15(7, font)"},
        {u"abcde<BOL>&#10;ab</BOL>", false, "SetRange15(6, font)"},
        {u"abcde<BOL>&#13;ab</BOL>", false, "SetRange15(6, font)"},
        {u"abcde<BOL>&#10;&#10;ab</BOL>", false, "SetRange15(6, font)"},
        {u"abcde<BOL>&#13;&#10;ab</BOL>", true, "SetRange15(5, font)"},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(Narrow(c.markup));
        Load(c.markup);
        ParseParam param;
        ASSERT_EQ(ApplyNode(1, param, c.atParagraphStart), S_OK);
        EXPECT_THAT(TextCalls(), ElementsAre(c.font, "SetRange22(5, ink)", "SetRange32(4)",
                                             "SetRange25(5, default)"));
    }
    // The same break at the very start of the text: position 0 makes ApplyNode report a paragraph
    // start, so nothing is skipped and the font begins at 0.
    Load(u"<BOL>&#13;&#10;ab</BOL>");
    ParseParam param;
    ASSERT_EQ(ApplyNode(0, param), S_OK);
    EXPECT_THAT(TextCalls(),
                ElementsAre("SetRange15(0, font)", "SetRange22(0, ink)", "SetRange25(0, default)"));
}

TEST_P(CharacterFormatTest, AFontRangeAtTheEndOfTheTextIsLeftOut) {
    // "a" then a node that is only a line break: its font range would start
    // past the end.
    Load(u"a<BOL>&#10;</BOL>");
    // The text has two characters and the node starts at 1. Stepping over the break gives 1 + 1 =
    // 2, which equals the length, so no SetRange15 follows although BOL is open.
    ParseParam param = kCleared;
    ASSERT_EQ(ApplyNode(1, param), S_OK);
    EXPECT_THAT(TextCalls(), IsEmpty());
}

TEST_P(CharacterFormatTest, AVerticalOffsetCoversTheRestOfTheTextUntilItCloses) {
    Load(u"abc<VMC x_offset='1.5' y_offset='-2'>de</VMC>fgh");
    ParseParam param = kCleared;
    ASSERT_EQ(ApplyNode(1, param), S_OK);
    // The range starts at the node and first runs to the last character of the whole text, index 7
    // of 8 characters, because its real end is not known yet.
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange31(3, 1.5, -2)", "SetRange32(7)"));
    // The closing is noticed at the next node, at position 5, and the range is cut back to 5 - 1 =
    // 4. Read back as inclusive bounds, 3 to 4 covers just "de".
    param.bOffsetChanged = 1;
    ASSERT_EQ(ApplyNode(2, param), S_OK);
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange32(4)"));
    LONG first = 0, last = 0;
    double x = 0.0, y = 0.0;
    text->GetVMCRange(&first, &last, &x, &y);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 4);

    // Closed before the first character: nothing to end.
    Load(u"ab");
    param = kCleared;
    // At position 0 the last covered character would be -1, so the raised flag must not lead to a
    // call.
    param.bOffsetChanged = 1;
    ASSERT_EQ(ApplyNode(0, param), S_OK);
    EXPECT_THAT(TextCalls(), IsEmpty());
}

TEST_P(CharacterFormatTest, ACalloutPartHandsItsAttributesInAPropertySet) {
    Load(
        u"ab<PART position='top' h_align='left' y_offset='2.5' boxed='true'>"
        u"<PART v_align='bottom' x_offset='1'>c</PART></PART>");
    ParseParam param = kCleared;
    // The outer part gives position and h_align, the inner one v_align and x_offset, and one call
    // hands over the merged result for the innermost open part.
    ASSERT_EQ(ApplyNode(1, param), S_OK);
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange28(2, properties)"));
    LONG start = 0;
    ComPtr<IUnknown> part;
    ASSERT_EQ(text->GetPartRun(0, &start, part.Put()), S_OK);
    EXPECT_EQ(start, 2);
    ComPtr<IHostPropertySet> set = QueryAs<IHostPropertySet>(part.Get());
    ASSERT_TRUE(set);
    // The inner record keeps the outer strings and replaces every offset.
    std::vector<std::string> properties;
    LONG count = 0;
    set->get_Count(&count);
    // Read by index, so the order in which the properties were added is checked too. The exact
    // list also shows that neither the outer y_offset nor boxed is handed over.
    for (LONG i = 0; i < count; ++i) {
        Bstr name;
        set->GetName(i, name.Put());
        Variant value;
        set->GetProperty(name.Get(), &value);
        std::ostringstream s;
        s << Narrow(name.View()) << '=';
        // Strings and doubles are the types expected here. Any other one prints as its type
        // number, so a wrong variant shows up in the failure message.
        if (value.vt == VT_BSTR)
            s << Narrow(std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)));
        else if (value.vt == VT_R8)
            s << value.dblVal;
        else
            s << "vt" << value.vt;
        properties.push_back(s.str());
    }
    EXPECT_THAT(properties, ElementsAre("position=top", "horizontalAlignment=left",
                                        "verticalAlignment=bottom", "xOffset=1"));
}

TEST_P(CharacterFormatTest, APartWithoutPositionOrAClosedPartMakesNoCall) {
    Load(u"<PART h_align='left' boxed='true'>a</PART>b");
    // With the default flags a part change is pending as well, yet without a position the part is
    // not applied. The other attributes alone are not enough.
    ParseParam param;
    ASSERT_EQ(ApplyNode(0, param), S_OK);
    EXPECT_THAT(TextCalls(),
                ElementsAre("SetRange15(0, base)", "SetRange22(0, ink)", "SetRange25(0, default)"));
    Load(u"<PART position='top'>a</PART>b");
    param = kCleared;
    ASSERT_EQ(ApplyNode(0, param), S_OK);
    // Unlike an offset or a link, a closed part has no call that ends it; the flag is simply used
    // up.
    param.bPartChanged = 1;
    ASSERT_EQ(ApplyNode(1, param), S_OK);
    EXPECT_THAT(TextCalls(), IsEmpty());
}

// The background copy: its enabled flag, fill colour, and the stroke op
// with its width, caps, joins, template offset, colour and padding effect.
std::string DescribeBackground(IUnknown* background) {
    // Walks the painting operations in their stored order, so the resulting string also fixes that
    // the fill comes before the stroke.
    ComPtr<IZKRPaintSymbol> paint = QueryAs<IZKRPaintSymbol>(background);
    if (!paint)
        return "not a paint symbol";
    std::ostringstream s;
    SHORT enabled = 0;
    paint->get_Enabled(&enabled);
    s << (enabled != 0 ? "enabled" : "disabled");
    ComPtr<IZKRPaintingOpCollection> ops;
    paint->get_PaintingOpCollection(ops.Put());
    LONG count = 0;
    ops->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IUnknown> element;
        ops->get_ElementInternal(i, element.Put());
        ComPtr<IZKRPattern> pattern;
        // The interface that an operation answers to tells fill from stroke, and each branch
        // fetches the pattern whose colour is printed below.
        if (auto fill = QueryAs<IZKRSimpleFillOp>(element.Get())) {
            fill->get_Pattern(pattern.Put());
            s << "; fill ";
        } else if (auto stroke = QueryAs<IZKRSimpleStrokeOp>(element.Get())) {
            stroke->get_Pattern(pattern.Put());
            double width = 0.0, offset = 0.0;
            zoltZKRCaps caps{};
            zoltZKRJoins joins{};
            stroke->get_Width(&width);
            stroke->get_Caps(&caps);
            stroke->get_Joins(&joins);
            stroke->get_TemplateOffset(&offset);
            s << "; stroke " << width << " caps " << int(caps) << " joins " << int(joins)
              << " offset " << offset << ' ';
            ComPtr<IZKRGeometricEffect> effect;
            QueryAs<IZKRPaintingOp>(element.Get())->get_GeometricEffect(effect.Put());
            // Padding is looked for inside an effect list. A stroke without one, such as that of
            // the default draw, prints no padding text at all, which is how the tests see that
            // none was added.
            if (auto list = QueryAs<IZKRGeometricEffectList>(effect.Get())) {
                ComPtr<IZKRGeometricEffect> first;
                list->get_Element(0, first.Put());
                // Stays at -1 when the first effect in the list is not a padding effect, a value
                // that no expected string contains.
                double padding = -1.0;
                if (auto pad = QueryAs<IZKRPaddingEffect>(first.Get()))
                    pad->get_Padding(&padding);
                LONG effects = 0;
                list->get_Count(&effects);
                s << "padding " << padding << " of " << effects << ' ';
            }
        }
        // Remains null for a pattern that is not solid, which then prints as "none".
        ComPtr<IZKRColor> color;
        if (auto solid = QueryAs<IZKRSolidPattern>(pattern.Get()))
            solid->GetColor(color.Put());
        s << DescribeColor(color.Get());
    }
    return s.str();
}

TEST_P(CharacterFormatTest, ABackgroundIsAnEnabledColouredCopyOfTheDefaultDraw) {
    Load(
        u"ab<BGD red='10' green='20' blue='30' alpha='50' outline_cyan='100' "
        u"outline_alpha='25' width='2' padding='1.5'>c</BGD>");
    // Taken before the node is applied, so that the comparison at the end shows that the copy was
    // coloured and not the shared default.
    const std::string before = DescribeBackground(defaultDraw.Get());
    ParseParam param = kCleared;
    ASSERT_EQ(ApplyNode(1, param), S_OK);
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange25(2, background)"));
    // The alphas are cut off, not rounded: half of 65535 gives 32767 and a quarter, 16383.75,
    // gives 16383. The padding of 1.5 arrives twice, as the template offset of the stroke and in
    // its padding effect.
    EXPECT_EQ(DescribeBackground(BackgroundAt(2).Get()),
              "enabled; fill rgb 10,20,30 a32767; stroke 2 caps 1 joins 2 offset 1.5 "
              "padding 1.5 of 1 cmyk 255,0,0,0 a16383");
    EXPECT_EQ(DescribeBackground(defaultDraw.Get()), before);
    EXPECT_EQ(before, "disabled; fill rgb 0,0,0 a0; stroke 0 caps 0 joins 0 offset 0 rgb 0,0,0 a0");
}

TEST_P(CharacterFormatTest, AnOutlineOfWidthZeroIsNoneAndTakesNoPadding) {
    // No width is given, so the outline colour and the padding have no effect. The stroke stays as
    // it is in the default draw, while the fill is still coloured and the symbol enabled.
    Load(u"<BGD cyan='100' outline_red='255' padding='3'>c</BGD>");
    ParseParam param = kCleared;
    ASSERT_EQ(ApplyNode(0, param), S_OK);
    EXPECT_EQ(DescribeBackground(BackgroundAt(0).Get()),
              "enabled; fill cmyk 255,0,0,0 a65535; stroke 0 caps 0 joins 0 offset 0 rgb 0,0,0 a0");
}

TEST_P(CharacterFormatTest, ABackgroundIsAppliedOnceAndTheDefaultComesBackWhenItCloses) {
    Load(u"<BGD red='1'>a<BOL>b</BOL><BGD blue='2'>c</BGD>d</BGD>e");
    ParseParam param = kCleared;
    ASSERT_EQ(ApplyNode(0, param), S_OK);
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange25(0, background)"));
    // The open BGD is the one already applied for the first node and is not set again. MoveTo has
    // kept it open, so its record has not been made anew.
    ASSERT_EQ(ApplyNode(1, param), S_OK);  // the same record again
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange15(1, font)"));
    // Stands for leaving BOL, which brings the base font back. The inner background needs no flag,
    // since a newly opened record is applied by itself. It also inherits nothing: with just blue
    // given, the fill is 0,0,2 without the outer red.
    param.bFontChanged = 1;
    ASSERT_EQ(ApplyNode(2, param), S_OK);  // a new inner record
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange15(2, base)", "SetRange25(2, background)"));
    // The first 30 characters end right after the fill's alpha, so the stroke is left out of the
    // comparison.
    EXPECT_EQ(DescribeBackground(BackgroundAt(2).Get()).substr(0, 30),
              "enabled; fill rgb 0,0,2 a65535");
    param.bBackgroundChanged = 1;  // the inner one closed: the outer again
    ASSERT_EQ(ApplyNode(3, param), S_OK);
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange25(3, background)"));
    EXPECT_EQ(DescribeBackground(BackgroundAt(3).Get()).substr(0, 30),
              "enabled; fill rgb 1,0,0 a65535");
    // Raised once more because the successful call before has cleared it. With no BGD left open,
    // the default draw is set again.
    param.bBackgroundChanged = 1;
    ASSERT_EQ(ApplyNode(4, param), S_OK);
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange25(4, default)"));
}

struct LinkCase {
    const char16_t* markup;
    const char* call;
};

TEST_P(CharacterFormatTest, LinksWinOverNoLinksAndUnsafeAddressesAreMarked) {
    // A -1 as second argument leaves the range open until the link closes. The last argument is 0
    // for the http address, 2 for the javascript one, which is still passed on unchanged, and 1
    // for NOLINK. With both kinds of tag open the link is applied, whichever of them is the inner
    // one.
    const LinkCase cases[] = {
        {u"<LINK url='http://x.org'>a</LINK>", "SetParagraph38(0, -1, \"http://x.org\", 0)"},
        {u"<LINK url='javascript:alert(1)'>a</LINK>",
         "SetParagraph38(0, -1, \"javascript:alert(1)\", 2)"},
        {u"<LINK url='http://x.org'><NOLINK>a</NOLINK></LINK>",
         "SetParagraph38(0, -1, \"http://x.org\", 0)"},
        {u"<NOLINK><LINK url='http://x.org'>a</LINK></NOLINK>",
         "SetParagraph38(0, -1, \"http://x.org\", 0)"},
        {u"<NOLINK>a</NOLINK>", "SetParagraph38(0, -1, null, 1)"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(Narrow(c.markup));
        Load(c.markup, true);
        ParseParam param = kCleared;
        ASSERT_EQ(ApplyNode(0, param), S_OK);
        EXPECT_THAT(TextCalls(), ElementsAre(c.call));
    }
}

TEST_P(CharacterFormatTest, AClosedLinkOrNoLinkEndsItsRange) {
    Load(u"<LINK url='http://x.org'>a</LINK>b<NOLINK>c</NOLINK>d", true);
    ParseParam param = kCleared;
    ASSERT_EQ(ApplyNode(0, param), S_OK);
    // Closing passes 0 as the second argument, where opening passes -1, and no address. The last
    // argument tells which kind of range ends: 2 for a link, 1 for a NOLINK. The position is that
    // of the first node after the closed tag.
    param.bLinkClosed = 1;
    ASSERT_EQ(ApplyNode(1, param), S_OK);
    EXPECT_THAT(TextCalls(), ElementsAre("SetParagraph38(1, 0, null, 2)"));
    ASSERT_EQ(ApplyNode(2, param), S_OK);
    param.bNoLinkClosed = 1;
    ASSERT_EQ(ApplyNode(3, param), S_OK);
    EXPECT_THAT(TextCalls(), ElementsAre("SetParagraph38(3, 0, null, 1)"));
}

TEST_P(CharacterFormatTest, ANoLinkRightAfterAClosedLinkStillStartsItsRange) {
    Load(u"<LINK url='http://x.org'>a</LINK><NOLINK>b</NOLINK>", true);
    ParseParam param = kCleared;
    ASSERT_EQ(ApplyNode(0, param), S_OK);
    // A link ends and a NOLINK begins at the same position, so one node makes two calls. The end
    // has to come first, or it would follow the range that was just opened at 1.
    param.bLinkClosed = 1;
    ASSERT_EQ(ApplyNode(1, param), S_OK);
    EXPECT_THAT(TextCalls(),
                ElementsAre("SetParagraph38(1, 0, null, 2)", "SetParagraph38(1, -1, null, 1)"));
}

TEST_P(CharacterFormatTest, AFailedInkCopyStopsTheNodeAndTheNextAppliesEverythingPending) {
    Load(u"<CLR red='7'>a<BGD red='1'>b</BGD></CLR>");
    ComPtr<NoCopyDraw> broken = NoCopyDraw::Make();
    // Set after Load, which would put the ink back. The target does not own the draw, so the local
    // variable has to keep it alive during the call.
    target.textDraw = broken.Get();
    ParseParam param;
    EXPECT_EQ(ApplyNode(0, param), E_ACCESSDENIED);
    // The font went before the colour; nothing after it.
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange15(0, base)"));
    // The failed step and those after it keep their flags, so nothing pending is lost when the
    // node is given up halfway.
    EXPECT_EQ(param.bColorChanged, 1);
    EXPECT_EQ(param.bBackgroundChanged, 1);
    EXPECT_EQ(param.bOffsetChanged, 1);

    // With a draw that can be copied, the next node makes up for the colour and adds its own
    // background. SetRange32(0) is the offset end still pending from the first node, placed one
    // character before position 1.
    target.textDraw = InkDraw();
    ASSERT_EQ(ApplyNode(1, param), S_OK);
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange15(1, base)", "SetRange22(1, draw)",
                                         "SetRange32(0)", "SetRange25(1, background)"));
    EXPECT_EQ(DescribeDraw(DrawAt(1).Get()), "fill rgb 7,0,0 a65535 / stroke rgb 10,20,30 a65535");
    EXPECT_TRUE(Cleared(param));
}

TEST_P(CharacterFormatTest, ARefusedPropertySetStopsTheNodeWithOutOfMemory) {
    Load(u"<PART position='top'>a<BGD red='1'>b</BGD></PART>");
    ParseParam param;
    {
        // The refusal lasts for this block only, so the second node below can create its property
        // set. The E_FAIL from creating the object reaches the caller as E_OUTOFMEMORY.
        ScopedClassOverride refused(CLSID_HostPropertySet, FailWith(E_FAIL));
        EXPECT_EQ(ApplyNode(0, param), E_OUTOFMEMORY);
    }
    // Font and ink come before the part in the order of steps, so they are already set; the
    // background comes after it and is not reached.
    EXPECT_THAT(TextCalls(), ElementsAre("SetRange15(0, base)", "SetRange22(0, ink)"));
    EXPECT_EQ(param.bPartChanged, 1);
    EXPECT_EQ(param.bBackgroundChanged, 1);

    ASSERT_EQ(ApplyNode(1, param), S_OK);
    EXPECT_THAT(TextCalls(),
                ElementsAre("SetRange15(1, base)", "SetRange22(1, ink)", "SetRange32(0)",
                            "SetRange28(1, properties)", "SetRange25(1, background)"));
    EXPECT_TRUE(Cleared(param));
}

TEST_P(CharacterFormatTest, ARefusedPaddingEffectStopsTheBackground) {
    // The width matters: an outline of width zero takes no padding effect, and then there would be
    // nothing to refuse. No padding attribute is given, which shows that the effect is created for
    // the outline itself.
    Load(u"<BGD red='1' outline_red='2' width='1'>a</BGD>");
    ParseParam param = kCleared;
    ScopedClassOverride refused(CLSID_ZKRPaddingEffect, FailWith(E_FAIL));
    EXPECT_EQ(ApplyNode(0, param), E_OUTOFMEMORY);
    // The copy is handed to the text after it has been fully set up, so a failure on the way
    // leaves the text without a half-finished background.
    EXPECT_THAT(TextCalls(), IsEmpty());
}

// Runs each test above once per converter, so a difference between the generations shows as a
// failure of one of the two.
INSTANTIATE_TEST_SUITE_P(BothGenerations, CharacterFormatTest,
                         ::testing::Values(Generation::First, Generation::Second),
                         [](const auto& info) {
                             // The names end up in the full test names, where googletest accepts
                             // letters, digits and underscores and requires each to be unique.
                             return info.param == Generation::First ? "First" : "Second";
                         });

}  // namespace
}  // namespace zolt::test
