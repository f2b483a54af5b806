/*
 * Converts tagged text by wrapping it in a root element, loading it into an XML DOM document and
 * walking the tree. RunConvert and DocumentWalk, both templates, drive the work; XmlDom gives the
 * walk its view of the nodes, and DomElement and DomAttribute give OpenElement its view of one
 * element. OpenTag pushes a record for each element it is given, and ApplyTextCharacterstics folds
 * the open records into the format of a text run. ParseMarkup must return S_OK before Prepare,
 * Walk or RootText run, because they use the document it loaded.
 */
#include "tagtext/ZKRTagTextConverterAB.h"

#include "engine/ClassFactory.h"
#include "qoncore/Assert.h"
#include "tagtext/AttributeNames.h"
#include "tagtext/DocumentWalk.h"
#include "tagtext/OpenTag.h"
#include "tagtext/TagTextConvert.h"
#include "trelmar/FastArray.h"

namespace ZKR {

namespace {

// The DOM answers an allocation failure with a code; the opening leaves by
// the exception that every other allocation failure throws.
HRESULT ThrowIfOutOfMemory(HRESULT hr) {
    // Every other code, success or failure, passes through unchanged, so a call can be wrapped in
    // this and still be tested with FAILED.
    if (hr == E_OUTOFMEMORY)
        throw std::bad_alloc();
    return hr;
}

// One attribute of the XML DOM: names and words compare by BString's
// case-insensitive compare, numbers convert as US English without user
// overrides, and an empty value is an empty string that converts to nothing.
class DomAttribute {
public:
    static constexpr bool kFailedNumberCounts = true;

    // The node is borrowed. ForEach holds the reference only while its callback runs, so an
    // attribute object must not be kept after that.
    DomAttribute(IXMLDOMNode* node, Qon::BString name) : m_node(node), m_name(std::move(name)) {}

    // The name is null when get_nodeName failed in ForEach; such an attribute matches no name.
    bool Is(SharedBStrConstant& name) const {
        return m_name.Get() != nullptr && m_name.CompareNoCase(name.c_str()) == 0;
    }
    const Qon::BString& Name() const noexcept { return m_name; }
    Qon::BString String() const {
        zolt::Variant value;
        // The length comes from the BSTR itself, so a null string counts as 0 characters and an
        // embedded NUL does not cut the value short.
        if (SUCCEEDED(ThrowIfOutOfMemory(m_node->get_nodeValue(&value))) && value.vt == VT_BSTR)
            return Qon::BString(std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)));
        return Qon::BString(std::u16string_view());
    }
    // Writes *out only on success, so a default that the caller placed there survives a value that
    // is not a number. Long keeps the same rule.
    bool Number(double* out) const {
        zolt::Variant value;
        if (!Convert(&value, VT_R8))
            return false;
        *out = value.dblVal;
        return true;
    }
    bool Long(LONG* out) const {
        zolt::Variant value;
        if (!Convert(&value, VT_I4))
            return false;
        *out = value.lVal;
        return true;
    }
    // The value is fetched once, before the match, and not again for each word.
    int32_t Enum(std::span<const tagtext::EnumWord> words) const {
        const Qon::BString value = String();
        return tagtext::MatchWord(
            words, [&](const char16_t* word) { return value.CompareNoCase(word) == 0; });
    }
    // Only the word TRUE, in any letter case, gives true; an empty value, "1" or "YES" gives
    // false.
    bool Boxed() const { return String().CompareNoCase(u"TRUE") == 0; }

private:
    // Converts in place, from string to number in the same variant. The fixed locale makes "1.5"
    // read as 1.5 even where the user's decimal sign is a comma. The type test comes before the
    // conversion so that only string values are converted.
    bool Convert(zolt::Variant* value, VARTYPE type) const {
        constexpr LCID kUsEnglish = 1033;
        return SUCCEEDED(ThrowIfOutOfMemory(m_node->get_nodeValue(value))) &&
               value->vt == VT_BSTR &&
               SUCCEEDED(
                   VariantChangeTypeEx(value, value, kUsEnglish, VARIANT_NOUSEROVERRIDE, type));
    }

    IXMLDOMNode* m_node;
    Qon::BString m_name;
};

// Borrows both pointers. OpenTag leaves the attribute map null for a plain tag, and ForEach
// dereferences it, so ForEach may be called only for a tag that is not plain.
class DomElement {
public:
    using Attribute = DomAttribute;

    DomElement(IXMLDOMNode* node, IXMLDOMNamedNodeMap* attributes)
        : m_node(node), m_attributes(attributes) {}

    template <class F>
    void ForEach(F&& f) {
        LONG length = 0;
        if (FAILED(m_attributes->get_length(&length)))
            return;
        for (LONG i = 0; i < length; ++i) {
            ComPtr<IXMLDOMNode> item;
            // An attribute that cannot be fetched is skipped and the remaining ones are still
            // visited.
            if (FAILED(m_attributes->get_item(i, item.Put())) || !item)
                continue;
            Qon::BString name;
            ThrowIfOutOfMemory(item->get_nodeName(name.Put()));
            f(DomAttribute(item.Get(), std::move(name)));
        }
    }
    Qon::BString Text() {
        Qon::BString text;
        if (FAILED(ThrowIfOutOfMemory(m_node->get_text(text.Put()))) || text.Get() == nullptr)
            return Qon::BString(std::u16string_view());
        return text;
    }

private:
    IXMLDOMNode* m_node;
    IXMLDOMNamedNodeMap* m_attributes;
};

// The walk's view of the XML DOM.
struct XmlDom {
    using Node = ComPtr<IXMLDOMNode>;

    // CDATA counts as text just as ordinary characters do. A node whose type cannot be read is
    // classed as Other, together with the types not listed here.
    static tagtext::NodeKind Kind(const Node& node) {
        zoltDOMNodeType type{};
        if (FAILED(node->get_nodeType(&type)))
            return tagtext::NodeKind::Other;
        switch (type) {
            case NODE_ELEMENT:
                return tagtext::NodeKind::Element;
            case NODE_TEXT:
            case NODE_CDATA_SECTION:
                return tagtext::NodeKind::Text;
            case NODE_COMMENT:
            case NODE_PROCESSING_INSTRUCTION:
                return tagtext::NodeKind::Skipped;
            default:
                return tagtext::NodeKind::Other;
        }
    }
    // A failed call and a missing child both give a null node, so the caller has one end condition
    // to test. NextSibling and Parent work the same way.
    static Node FirstChild(const Node& node) {
        Node child;
        if (FAILED(node->get_firstChild(child.Put())))
            return Node();
        return child;
    }
    static Node NextSibling(const Node& node) {
        Node sibling;
        if (FAILED(node->get_nextSibling(sibling.Put())))
            return Node();
        return sibling;
    }
    static Node Parent(const Node& node) {
        Node parent;
        if (FAILED(node->get_parentNode(parent.Put())))
            return Node();
        return parent;
    }
    // Compares the name exactly as written, case included, whereas UpperName folds a-z first.
    static bool IsRoot(const Node& node) {
        Qon::BString name;
        ThrowIfOutOfMemory(node->get_nodeName(name.Put()));
        return name.Get() != nullptr && name.View() == tagtext::kRootName;
    }
    static std::u16string UpperName(const Node& node) {
        Qon::BString name;
        if (FAILED(ThrowIfOutOfMemory(ZKRTagTextConverterAB::GetUpperNodeName(node.Get(), &name))))
            return {};
        return std::u16string(name.View());
    }
    static std::u16string Text(const Node& node) {
        zolt::Variant value;
        if (FAILED(ThrowIfOutOfMemory(node->get_nodeValue(&value))) || value.vt != VT_BSTR)
            return {};
        return std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
    }
    static void SetText(const Node& node, const std::u16string& text) {
        zolt::Bstr value(text);
        // A null string here means the allocation failed, so it is thrown before put_text could
        // receive a null.
        if (value.Get() == nullptr)
            throw std::bad_alloc();
        node->put_text(value.Get());
    }
    static void Open(ZKRTagTextConverterAB& converter, const Node& node) {
        converter.OpenTag(node.Get());
    }
};

using Walker = tagtext::DocumentWalk<ZKRTagTextConverterAB, XmlDom>;

}  // namespace

// The tags are built by placement inside the slots' byte arrays. Destroying the deque would
// release those bytes without running the tags' destructors, so they are popped first.
ZKRTagTextConverterAB::~ZKRTagTextConverterAB() {
    ClearTagStack();
}

HRESULT ZKRTagTextConverterAB::Convert(BSTR pText, IZKRFont* piFont,
                                       IZKRParagraphFormat* piParagraphFormat,
                                       IZKRTextDraw* piTextDraw,
                                       zoltZKRBlockProgression progression, LONG option,
                                       SHORT textLinks, IZKRFormattedText** ppiFT) {
    return tagtext::RunConvert(*this, pText, piFont, piParagraphFormat, piTextDraw, progression,
                               option, textLinks, ppiFT);
}

HRESULT ZKRTagTextConverterAB::GetUpperNodeName(IXMLDOMNode* node, Qon::BString* name) {
    if (name == nullptr)
        return E_POINTER;
    if (node == nullptr) {
        *name = Qon::BString(u"");
        return S_OK;
    }
    const HRESULT hr = node->get_nodeName(name->Put());
    if (FAILED(hr))
        return hr;
    // The string is owned by *name, so it can be edited in place. Each letter moves by the
    // distance between the two alphabets: 'b' is 98, and 98 - 97 + 65 gives 66, 'B'. A null string
    // has length 0 and skips the loop.
    BSTR text = name->Get();
    for (uint32_t i = 0, n = SysStringLen(text); i < n; ++i)
        if (text[i] >= u'a' && text[i] <= u'z')
            text[i] = static_cast<OLECHAR>(text[i] - u'a' + u'A');
    return hr;
}

void ZKRTagTextConverterAB::OpenTag(IXMLDOMNode* element) {
    if (element == nullptr)
        return;
    Qon::BString name;
    if (FAILED(ThrowIfOutOfMemory(GetUpperNodeName(element, &name))) || name.IsEmpty()) {
        PushTag<UnknownTag>();
        return;
    }
    const Tag tag = tagtext::ChooseTag(name.View(), m_bTextLinks != 0);
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    // The plain test comes first so that no attribute map is fetched for a tag that needs none.
    // For other tags, success with a null map is treated as a failure, since the reader would
    // dereference it.
    if (!tagtext::IsPlainTag(tag) &&
        (FAILED(ThrowIfOutOfMemory(element->get_attributes(attributes.Put()))) || !attributes)) {
        PushTag<UnknownTag>();
        return;
    }
    // The reader only borrows the map; the local ComPtr keeps it alive until OpenElement returns.
    DomElement reader(element, attributes.Get());
    tagtext::OpenElement(*this, tag, reader, g_attributeNames, m_nListCount);
}

// Runs the destructor without freeing memory, because PushTag built the tag inside the slot. With
// a position of 3, slot 2 is destroyed and the position becomes 2; the slot stays in the deque for
// the next push. An empty stack is left alone.
void ZKRTagTextConverterAB::PopTag() noexcept {
    if (m_tagStackPosition == 0)
        return;
    TagSlot& slot = m_tagStack[--m_tagStackPosition];
    slot.tag->~TagBase();
    slot.tag = nullptr;
}

void ZKRTagTextConverterAB::ClearTagStack() noexcept {
    while (m_tagStackPosition > 0)
        PopTag();
}

HRESULT ZKRTagTextConverterAB::ApplyTextCharacterstics(const OLECHAR* text, ParseParam& param) {
    // The root element is open throughout the walk.
    if (m_tagStackPosition == 0)
        ZOLT_REPORT("m_tagStackPosition > 0");
    tagtext::RunFormat format;
    // Folds from the outermost element inwards. The bound is the stack position and not the
    // deque's size, because slots above the position are kept for reuse and hold no live tag.
    for (uint32_t i = 0; i < m_tagStackPosition; ++i)
        tagtext::FoldTag(*m_tagStack[i].tag, format, param);
    return tagtext::ApplyRunFormat(format, CurrentRunTarget(), text, param);
}

// The formatted text and the default text draw are held by ComPtr members, but the font and the
// text draw are plain pointers, so the caller must keep those two alive while they are in use.
void ZKRTagTextConverterAB::SetRunTarget(const tagtext::RunTarget& target) {
    m_ipFormattedText = target.text;
    m_pFont = target.font;
    m_pTextDraw = target.textDraw;
    m_ipDefaultTextDraw = target.defaultTextDraw;
    m_nTextPosition = target.position;
    m_nTextLength = target.textLength;
    m_bAtParagraphStart = target.atParagraphStart ? 1 : 0;
}

tagtext::RunTarget ZKRTagTextConverterAB::CurrentRunTarget() const noexcept {
    tagtext::RunTarget target;
    target.text = m_ipFormattedText.Get();
    target.font = m_pFont;
    target.textDraw = m_pTextDraw;
    target.defaultTextDraw = m_ipDefaultTextDraw.Get();
    target.position = m_nTextPosition;
    target.textLength = m_nTextLength;
    target.atParagraphStart = m_bAtParagraphStart != 0;
    return target;
}

// Each failure return here is S_FALSE, which SUCCEEDED accepts, so the result has to be compared
// with S_OK.
HRESULT ZKRTagTextConverterAB::ParseMarkup(BSTR text) {
    // 128 characters inline: the wrapped form of a short text needs no heap.
    Trelmar::FastArray<OLECHAR, 128> buffer;
    // Keeps a NUL just past the counted text. Appending 3 characters to an empty buffer makes the
    // count 4 with the NUL, then 3 again; the next part overwrites that NUL.
    auto append = [&buffer](std::u16string_view part) {
        if (!buffer.Append(part.data(), part.size()) || !buffer.PushBack(u'\0'))
            return false;
        buffer.Resize(buffer.Count() - 1);  // the NUL stays behind the text
        return true;
    };
    if (!append(tagtext::kRootOpen) || !append(tagtext::UpToFirstNul(text)) ||
        !append(tagtext::kRootClose))
        return S_FALSE;
    zolt::Bstr markup =
        zolt::Bstr::Attach(SysAllocStringLen(buffer.Data(), static_cast<uint32_t>(buffer.Count())));
    if (markup.Get() == nullptr)
        return S_FALSE;

    // The document is created on first use and kept; each later loadXML replaces its content.
    if (!m_ipXMLDocument) {
        ComPtr<IZKRClassFactory> factory;
        if (FAILED(ZKR::GetZKRClassFactory(factory.Put())))
            return S_FALSE;
        ComPtr<IZKRClassFactoryUnk> unk = QueryAs<IZKRClassFactoryUnk>(factory.Get());
        if (!unk || FAILED(unk->CreateXMLDocument4(m_ipXMLDocument.Put())) || !m_ipXMLDocument) {
            // Leaves the pointer null so that the next conversion tries to create the document
            // again.
            m_ipXMLDocument.Reset();
            return S_FALSE;
        }
    }
    // Must be set before loadXML, as it governs the parse: without it, a space standing alone
    // between two tagged words would be dropped.
    m_ipXMLDocument->put_preserveWhiteSpace(VARIANT_TRUE);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Malformed markup can come back as S_FALSE, which FAILED does not catch, so the loaded flag
    // is tested too.
    if (FAILED(m_ipXMLDocument->loadXML(markup.Get(), &loaded)) || loaded != VARIANT_TRUE)
        return S_FALSE;
    return S_OK;
}

void ZKRTagTextConverterAB::ReportEmptyTagStack() const {
    ZOLT_REPORT("m_tagStackPosition > 0");
}

// Nothing is caught here or in Walk, so a std::bad_alloc thrown by XmlDom goes on to the caller.
bool ZKRTagTextConverterAB::Prepare() {
    Walker(*this).PrepareDocument(XmlDom::Node(m_ipXMLDocument.Get()));
    return true;
}

bool ZKRTagTextConverterAB::Walk() {
    Walker(*this).WalkDocument(XmlDom::Node(m_ipXMLDocument.Get()));
    return true;
}

// The markup begins with the root's opening tag, so the document's first child is expected to be
// the root element. If it is not an element, the result is false and *text is untouched.
bool ZKRTagTextConverterAB::RootText(zolt::Bstr* text) {
    ComPtr<IXMLDOMNode> first;
    m_ipXMLDocument->get_firstChild(first.Put());
    ComPtr<IXMLDOMElement> root = QueryAs<IXMLDOMElement>(first.Get());
    if (!root)
        return false;
    root->get_text(text->Put());
    return true;
}

}  // namespace ZKR
