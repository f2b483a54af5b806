/*
 * Converts tagged text with the Xerces DOM: the text is wrapped in a root element, encoded as
 * UTF-8, parsed by a parser made for that conversion, and walked. The parser owns the document, so
 * node pointers and the strings read from them are valid only until m_pParser is replaced or
 * reset. ParseMarkup must return S_OK before Prepare, Walk or RootText, which reach the document
 * through the parser without testing it. OpenTag records elements in m_arrTag, whose pointers this
 * class deletes. Exceptions raised while parsing, preparing or walking become E_FAIL or false.
 */
#include "tagtext/ZKRTagTextConverterAB2.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "com/StringConversion.h"
#include "qoncore/Assert.h"
#include "qoncore/CaseFolding.h"
#include "qoncore/Variant.h"
#include "tagtext/AttributeNames.h"
#include "tagtext/DocumentWalk.h"
#include "tagtext/OpenTag.h"
#include "tagtext/TagTextConvert.h"

namespace ZKR2 {

namespace {

// The module's own hold on the XML library, here so that everything that
// links this converter (the module and the unit tests) initialises it.
// The library counts Initialize/Terminate pairs.
struct XercesModuleInit {
    // An exception leaving the constructor of a namespace-scope object would end the program or
    // fail the module's load, so it is caught here. The flag then stays false and the destructor
    // skips Terminate, which keeps the library's count paired.
    XercesModuleInit() {
        try {
            // The null arguments select the library's own message location, panic handler and
            // memory manager.
            xercesc::XMLPlatformUtils::Initialize(xercesc::XMLUni::fgXercescDefaultLocale, nullptr,
                                                  nullptr, nullptr);
            initialised = true;
        } catch (...) {
            // Parsers then fail to build, and every conversion falls back to plain text.
        }
    }
    ~XercesModuleInit() {
        if (initialised)
            xercesc::XMLPlatformUtils::Terminate();
    }
    bool initialised = false;
};
// Built during static initialisation and destroyed at exit or unload. The order relative to
// statics of other source files is not fixed, so no conversion may run from their constructors or
// destructors.
const XercesModuleInit g_xercesModuleInit;

// Tells "no value" from "bad value". A null attribute or an empty value returns 0 with *success at
// 1; a value whose conversion throws returns 0 with *success at 0. The text "12" read as VT_I4
// returns 12 with *success at 1.
template <class T>
T AttributeTo(const xercesc::DOMNode* attribute, VARTYPE type, uint8_t* success) {
    *success = 1;
    const XMLCh* value = attribute != nullptr ? attribute->getNodeValue() : nullptr;
    if (value == nullptr || *value == 0)
        return T(0);
    try {
        Qon::Variant variant(value);
        variant.ChangeType(type, nullptr, true);
        return static_cast<T>(variant);
    } catch (...) {
        *success = 0;
        return T(0);
    }
}

// One attribute of the XML library's DOM: names compare by _wcsicmp and
// words by the library's case-insensitive compare; an empty value is no
// string and converts to 0.
class XercesAttribute {
public:
    static constexpr bool kFailedNumberCounts = false;

    // m_name points at the DOM's own string and is not a copy, so this object must not outlive the
    // document.
    explicit XercesAttribute(const xercesc::DOMNode* node) noexcept
        : m_node(node), m_name(node->getNodeName()) {}

    bool Is(ZKR::SharedBStrConstant& name) const {
        return m_name != nullptr && _wcsicmp(m_name, name.c_str()) == 0;
    }
    Qon::BString Name() const {
        // A view cannot be built from a null pointer, so a missing name is replaced by the empty
        // literal.
        return Qon::BString(std::u16string_view(m_name != nullptr ? m_name : u""));
    }
    Qon::BString String() const {
        const XMLCh* value = m_node->getNodeValue();
        if (value == nullptr || *value == 0)
            return Qon::BString();
        return Qon::BString(std::u16string_view(value));
    }
    bool Number(double* out) const;
    bool Long(LONG* out) const;
    // A missing value is compared as the empty string, so it can match only an empty word.
    int32_t Enum(std::span<const ZKR::tagtext::EnumWord> words) const {
        const XMLCh* value = m_node->getNodeValue();
        const XMLCh* text = value != nullptr ? value : u"";
        return ZKR::tagtext::MatchWord(words, [&](const char16_t* word) {
            return xercesc::XMLString::compareIString(text, word) == 0;
        });
    }
    bool Boxed() const {
        const XMLCh* value = m_node->getNodeValue();
        return Qon::BString(std::u16string_view(value != nullptr ? value : u""))
                   .CompareNoCase(u"TRUE") == 0;
    }

private:
    const xercesc::DOMNode* m_node;
    const XMLCh* m_name;
};

class XercesElement {
public:
    using Attribute = XercesAttribute;

    explicit XercesElement(const xercesc::DOMNode* node) noexcept : m_node(node) {}

    // A node without an attribute map is visited as one with no attributes. The count is read once
    // before the loop, so the callback must not add or remove attributes.
    template <class F>
    void ForEach(F&& f) {
        const xercesc::DOMNamedNodeMap* attributes = m_node->getAttributes();
        if (attributes == nullptr)
            return;
        for (XMLSize_t i = 0, n = attributes->getLength(); i < n; ++i)
            if (const xercesc::DOMNode* item = attributes->item(i))
                f(XercesAttribute(item));
    }
    // For an element, getTextContent joins the text of all its descendants, so nested tags
    // contribute their characters but not their names.
    Qon::BString Text() const {
        const XMLCh* text = m_node->getTextContent();
        return Qon::BString(std::u16string_view(text != nullptr ? text : u""));
    }

private:
    const xercesc::DOMNode* m_node;
};

}  // namespace

// Success does not prove that a number was present: a null or empty attribute also succeeds, with
// 0. AttributeToLong follows the same rule.
double AttributeToDouble(const xercesc::DOMNode* attribute, uint8_t* success) {
    return AttributeTo<double>(attribute, VT_R8, success);
}

LONG AttributeToLong(const xercesc::DOMNode* attribute, uint8_t* success) {
    return AttributeTo<LONG>(attribute, VT_I4, success);
}

// Takes ownership of the new text and frees the old one through the memory manager that replicate
// was given. The new text must not be the one already held, since that is released first.
void XMLChHolder::Reset(XMLCh* text) noexcept {
    if (m_text != nullptr)
        xercesc::XMLString::release(&m_text, xercesc::XMLPlatformUtils::fgMemoryManager);
    m_text = text;
}

// Returns an empty string both for empty input and for failure. ParseTaggedText can read empty as
// failure because its input always carries the root tags.
std::string ToUtf8(std::u16string_view text) {
    // WideCharToMultiByte takes its length as an int, so a longer text is refused before the cast.
    if (text.empty() || text.size() > static_cast<size_t>(INT32_MAX))
        return {};
    const int count = static_cast<int>(text.size());
    // The first call only measures. Since the length is passed explicitly, no terminator is
    // counted: a single U+00E9 gives a size of 2. With the flags at 0, an unpaired surrogate is
    // replaced and does not cause an error.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, text.data(), count, bytes.data(), size, nullptr, nullptr) !=
        size)
        return {};
    return bytes;
}

// m_arrTag holds plain pointers, so destroying the container would not delete the tags.
ZKRTagTextConverterAB2::~ZKRTagTextConverterAB2() {
    ClearTagStack();
}

HRESULT ZKRTagTextConverterAB2::Convert(BSTR pText, IZKRFont* piFont,
                                        IZKRParagraphFormat* piParagraphFormat,
                                        IZKRTextDraw* piTextDraw,
                                        zoltZKRBlockProgression progression, LONG option,
                                        SHORT textLinks, IZKRFormattedText** ppiFT) {
    return ZKR::tagtext::RunConvert(*this, pText, piFont, piParagraphFormat, piTextDraw,
                                    progression, option, textLinks, ppiFT);
}

// Making a new parser destroys the previous one along with its document, so no node of an earlier
// conversion may still be in use. On failure the parser can remain in m_pParser; ParseMarkup is
// the one that drops it.
HRESULT ZKRTagTextConverterAB2::ParseTaggedText(BSTR text) {
    try {
        std::u16string wrapped(ZKR::tagtext::kRootOpen);
        wrapped += ZKR::tagtext::UpToFirstNul(text);
        wrapped += ZKR::tagtext::kRootClose;
        // No DTD, no external entity, nesting bounded: the text is the host's.
        m_pParser = std::make_unique<zolt::xml::SafeDOMParser>();
        const std::string bytes = ToUtf8(wrapped);
        if (bytes.empty())
            return E_FAIL;
        return m_pParser->ParseBytes(bytes.data(), bytes.size()) ? S_OK : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT ZKRTagTextConverterAB2::ApplyTextCharacterstics(const OLECHAR* text, ParseParam& param) {
    // The root element is open throughout the walk.
    if (m_arrTag.empty())
        ZOLT_REPORT("!m_arrTag.empty()");
    ZKR::tagtext::RunFormat format;
    // The outermost element comes first, since PopTag removes from the back, so inner tags are
    // folded after the ones around them. Null entries are skipped.
    for (ZKR::TagBase* tag : m_arrTag)
        if (tag != nullptr)
            ZKR::tagtext::FoldTag(*tag, format, param);
    return ZKR::tagtext::ApplyRunFormat(format, CurrentRunTarget(), text, param);
}

// The font and the text draw are stored as given, while CurrentRunTarget reads the other two
// objects through smart pointers. The position and length are plain copies.
void ZKRTagTextConverterAB2::SetRunTarget(const ZKR::tagtext::RunTarget& target) {
    m_ipFormattedText = target.text;
    m_pFont = target.font;
    m_pTextDraw = target.textDraw;
    m_ipDefaultTextDraw = target.defaultTextDraw;
    m_nTextPosition = target.position;
    m_nTextLength = target.textLength;
    m_bAtParagraphStart = target.atParagraphStart ? 1 : 0;
}

ZKR::tagtext::RunTarget ZKRTagTextConverterAB2::CurrentRunTarget() const noexcept {
    ZKR::tagtext::RunTarget target;
    target.text = m_ipFormattedText.Get();
    target.font = m_pFont;
    target.textDraw = m_pTextDraw;
    target.defaultTextDraw = m_ipDefaultTextDraw.Get();
    target.position = m_nTextPosition;
    target.textLength = m_nTextLength;
    target.atParagraphStart = m_bAtParagraphStart != 0;
    return target;
}

// A parse that fails gives S_FALSE, while one that succeeds without a document gives E_FAIL. Both
// drop the parser, so a conversion that got S_OK is the only one that leaves it set for the later
// steps.
HRESULT ZKRTagTextConverterAB2::ParseMarkup(BSTR text) {
    if (FAILED(ParseTaggedText(text))) {
        m_pParser.reset();
        return S_FALSE;
    }
    // Tested once here, so that Prepare, Walk and RootText can use the document directly.
    if (m_pParser->getDocument() == nullptr) {
        m_pParser.reset();
        return E_FAIL;
    }
    return S_OK;
}

// An empty root is a success that leaves *text untouched, as when the input holds nothing but
// empty elements. False means that there was no root or that its text could not be allocated.
bool ZKRTagTextConverterAB2::RootText(zolt::Bstr* text) {
    const xercesc::DOMNode* root = m_pParser->getDocument()->getFirstChild();
    if (root == nullptr)
        return false;
    const XMLCh* content = root->getTextContent();
    if (content != nullptr && *content != 0) {
        *text = zolt::Bstr(std::u16string_view(content));
        // Like a failed preparation, a root text that cannot be had falls
        // back to plain text.
        if (text->Get() == nullptr)
            return false;
    }
    return true;
}

namespace {

// The walk's view of the XML library's DOM.
struct XercesDom {
    using Node = xercesc::DOMNode*;

    // CDATA sections are handled as text; a node type not listed, such as the document itself, is
    // Other.
    static ZKR::tagtext::NodeKind Kind(Node node) {
        switch (node->getNodeType()) {
            case xercesc::DOMNode::ELEMENT_NODE:
                return ZKR::tagtext::NodeKind::Element;
            case xercesc::DOMNode::TEXT_NODE:
            case xercesc::DOMNode::CDATA_SECTION_NODE:
                return ZKR::tagtext::NodeKind::Text;
            case xercesc::DOMNode::COMMENT_NODE:
            case xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE:
                return ZKR::tagtext::NodeKind::Skipped;
            default:
                return ZKR::tagtext::NodeKind::Other;
        }
    }
    // These return pointers that the document owns, so nothing is released, and null marks the end
    // of the children, the siblings or the way up.
    static Node FirstChild(Node node) { return node->getFirstChild(); }
    static Node NextSibling(Node node) { return node->getNextSibling(); }
    static Node Parent(Node node) { return node->getParentNode(); }
    // The match is exact in letter case, unlike names that go through UpperName.
    static bool IsRoot(Node node) {
        const XMLCh* name = node->getNodeName();
        return name != nullptr && std::u16string_view(name) == ZKR::tagtext::kRootName;
    }
    static std::u16string UpperName(Node node) {
        // The node's name belongs to the DOM and upperCase writes in place, so the work is done on
        // a copy, which the holder frees on every return. A null name gives a null copy and so an
        // empty result.
        XMLChHolder upper(xercesc::XMLString::replicate(
            node->getNodeName(), xercesc::XMLPlatformUtils::fgMemoryManager));
        if (upper.Get() == nullptr)
            return {};
        xercesc::XMLString::upperCase(upper.Get());
        return std::u16string(upper.Get());
    }
    static std::u16string Text(Node node) {
        const XMLCh* value = node->getNodeValue();
        return value != nullptr ? std::u16string(value) : std::u16string();
    }
    // On an element this replaces all of its children with a single text node, so child pointers
    // taken earlier no longer belong to the tree.
    static void SetText(Node node, const std::u16string& text) {
        node->setTextContent(text.c_str());
    }
    static void Open(ZKRTagTextConverterAB2& converter, Node node) { converter.OpenTag(node); }
};

using Walker = ZKR::tagtext::DocumentWalk<ZKRTagTextConverterAB2, XercesDom>;

}  // namespace

void ZKRTagTextConverterAB2::ReportEmptyTagStack() const {
    ZOLT_REPORT("!m_arrTag.empty()");
}

// Only E_FAIL or an exception gives false; any other code from the walker counts as done. Walk
// follows the same rule.
bool ZKRTagTextConverterAB2::Prepare() {
    try {
        return Walker(*this).PrepareDocument(m_pParser->getDocument()) != E_FAIL;
    } catch (...) {
        return false;  // falls back to plain text
    }
}

bool ZKRTagTextConverterAB2::Walk() {
    try {
        // Uses the same tree as Prepare, so a change made there through SetText is what the walk
        // reads.
        return Walker(*this).WalkDocument(m_pParser->getDocument()) != E_FAIL;
    } catch (...) {
        return false;  // falls back to plain text
    }
}

namespace {

// Writes *out only on success. An empty value succeeds and writes 0, replacing the caller's
// default, whereas the text "abc" fails to convert and leaves it alone.
bool XercesAttribute::Number(double* out) const {
    uint8_t success = 0;
    const double value = AttributeToDouble(m_node, &success);
    if (success != 0)
        *out = value;
    return success != 0;
}

// Follows the same rule as Number: an empty value writes 0 and a failed conversion writes nothing.
bool XercesAttribute::Long(LONG* out) const {
    uint8_t success = 0;
    const LONG value = AttributeToLong(m_node, &success);
    if (success != 0)
        *out = value;
    return success != 0;
}

}  // namespace

// Pushes a record even when the name is null or empty, so that a later PopTag for this element
// removes its own record and not its parent's. No attribute failure needs handling here, because
// the reader treats a missing map as no attributes.
void ZKRTagTextConverterAB2::OpenTag(const xercesc::DOMNode* element) {
    if (element == nullptr)
        return;
    const XMLCh* name = element->getNodeName();
    // Copied because the name is upper-cased in place before ChooseTag sees it. The holder keeps
    // the copy alive until the function returns.
    XMLChHolder upper(
        xercesc::XMLString::replicate(name, xercesc::XMLPlatformUtils::fgMemoryManager));
    if (upper.Get() == nullptr || *upper.Get() == 0) {
        PushTag<UnknownTag>();
        return;
    }
    xercesc::XMLString::upperCase(upper.Get());
    const ZKR::Tag tag =
        ZKR::tagtext::ChooseTag(std::u16string_view(upper.Get()), m_bTextLinks != 0);
    XercesElement reader(element);
    ZKR::tagtext::OpenElement(*this, tag, reader, g_attributeNames, m_nListCount);
}

// Deletes the tag before removing its pointer from the array. With nothing open, the call does
// nothing.
void ZKRTagTextConverterAB2::PopTag() noexcept {
    if (m_arrTag.empty())
        return;
    delete m_arrTag.back();
    m_arrTag.pop_back();
}

void ZKRTagTextConverterAB2::ClearTagStack() noexcept {
    for (ZKR::TagBase* tag : m_arrTag)
        delete tag;
    // Emptying the array after the deletes leaves no stale pointers, so a second call, such as the
    // destructor's after an earlier clear, finds nothing to delete.
    m_arrTag.clear();
}

}  // namespace ZKR2
