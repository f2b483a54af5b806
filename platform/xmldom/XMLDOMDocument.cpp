// The XML DOM document: markup parsed by SafeDOMParser and copied into a
// tree of our own, so that node objects outlive neither the parser nor each
// other badly: every node object holds the tree it belongs to, and a new
// load replaces the document's tree without touching nodes already handed
// out.
#include <xercesc/dom/DOM.hpp>

#include <memory>
#include <string>
#include <vector>

#include "com/ComObject.h"
#include "xmldom/SafeDOMParser.h"
#include "xmldom/XMLDOM.h"

namespace zolt::xml {

namespace {

// One node of the copied tree. A parent owns its children and attributes through unique_ptr, so a
// node keeps its address when those vectors grow or are compacted, and raw NodeData pointers stay
// usable while the node is owned. `parent` is null for the document, for attributes and for
// children cut off by put_text.
struct NodeData {
    zoltDOMNodeType type = NODE_DOCUMENT;
    std::u16string name;
    std::u16string value;
    NodeData* parent = nullptr;
    size_t index = 0;  // among the parent's children
    std::vector<std::unique_ptr<NodeData>> children;
    std::vector<std::unique_ptr<NodeData>> attributes;
};

// The unit of lifetime: node objects share ownership of the whole tree and point at a NodeData
// inside it. One object still in use therefore keeps every node of its tree alive, the detached
// ones included.
struct Tree {
    NodeData document;
    // Nodes cut from the tree by put_text: node objects may still point at them.
    std::vector<std::unique_ptr<NodeData>> detached;
};

NodeData* Append(NodeData* parent, zoltDOMNodeType type, std::u16string name,
                 std::u16string value) {
    auto node = std::make_unique<NodeData>();
    node->type = type;
    node->name = std::move(name);
    node->value = std::move(value);
    node->parent = parent;
    // Taken before the push, so it is the slot the node is about to fill.
    node->index = parent->children.size();
    parent->children.push_back(std::move(node));
    return parent->children.back().get();
}

std::u16string Text(const XMLCh* text) {
    return text ? std::u16string(text) : std::u16string();
}

// Tests for the four white space characters of XML; a no-break space is not among them. Empty text
// counts as white space.
bool IsWhiteSpace(const std::u16string& text) {
    for (char16_t c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    return true;
}

// Copies the children of `from` under `to`; adjacent text becomes one node.
// The parser bounds the depth, so the recursion stays short.
void CopyChildren(const xercesc::DOMNode* from, NodeData* to, bool preserveWhiteSpace) {
    for (const xercesc::DOMNode* child = from->getFirstChild(); child;
         child = child->getNextSibling()) {
        switch (child->getNodeType()) {
            case xercesc::DOMNode::ELEMENT_NODE: {
                // The parser runs without namespace processing, so a prefixed name such as a:b is
                // kept whole.
                NodeData* element = Append(to, NODE_ELEMENT, Text(child->getNodeName()), {});
                if (const xercesc::DOMNamedNodeMap* map = child->getAttributes()) {
                    for (XMLSize_t i = 0; i < map->getLength(); ++i) {
                        const xercesc::DOMNode* attribute = map->item(i);
                        // `parent` stays null here, so an attribute object answers S_FALSE when
                        // asked for its parent or next sibling.
                        auto data = std::make_unique<NodeData>();
                        data->type = NODE_ATTRIBUTE;
                        data->name = Text(attribute->getNodeName());
                        data->value = Text(attribute->getNodeValue());
                        data->index = element->attributes.size();
                        element->attributes.push_back(std::move(data));
                    }
                }
                CopyChildren(child, element, preserveWhiteSpace);
                break;
            }
            case xercesc::DOMNode::TEXT_NODE:
                // Only the last copied child is looked at: text on both sides of a comment stays
                // two nodes, while text around a node kind skipped by the default case is joined.
                if (!to->children.empty() && to->children.back()->type == NODE_TEXT)
                    to->children.back()->value += Text(child->getNodeValue());
                else
                    Append(to, NODE_TEXT, u"#text", Text(child->getNodeValue()));
                break;
            case xercesc::DOMNode::CDATA_SECTION_NODE:
                Append(to, NODE_CDATA_SECTION, u"#cdata-section", Text(child->getNodeValue()));
                break;
            case xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE:
                Append(to, NODE_PROCESSING_INSTRUCTION, Text(child->getNodeName()),
                       Text(child->getNodeValue()));
                break;
            case xercesc::DOMNode::COMMENT_NODE:
                Append(to, NODE_COMMENT, u"#comment", Text(child->getNodeValue()));
                break;
            default:
                break;
        }
    }
    if (preserveWhiteSpace)
        return;
    // Text of white space only is dropped once merged.
    auto& children = to->children;
    // Waiting until the merge is done matters: a blank piece followed by "a" is one node with both
    // and is kept, where testing piece by piece would lose the blank.
    std::erase_if(children, [](const std::unique_ptr<NodeData>& node) {
        return node->type == NODE_TEXT && IsWhiteSpace(node->value);
    });
    // Erasing leaves gaps in the numbering. If blank, b, blank, c had indexes 0 to 3, b and c must
    // become 0 and 1, since the sibling lookups use index + 1 as a position in this vector.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->index = i;
}

std::shared_ptr<Tree> EmptyTree() {
    auto tree = std::make_shared<Tree>();
    tree->document.name = u"#document";
    return tree;
}

// The text and CDATA below `node` in document order, without recursion.
std::u16string DescendantText(const NodeData* node) {
    // Text, CDATA, comments, processing instructions and attributes answer their own value. The
    // walk below is for elements and the document, and it passes over comments and processing
    // instructions.
    if (node->type != NODE_ELEMENT && node->type != NODE_DOCUMENT)
        return node->value;
    std::u16string text;
    const NodeData* current = node->children.empty() ? nullptr : node->children.front().get();
    // Goes down to a first child where there is one, otherwise on to the next sibling, climbing as
    // needed. For an element holding "x", a child b with "y", and "z", it takes x, enters b for y,
    // climbs back to b and moves on to z, giving "xyz".
    while (current) {
        if (current->type == NODE_TEXT || current->type == NODE_CDATA_SECTION)
            text += current->value;
        if (!current->children.empty()) {
            current = current->children.front().get();
            continue;
        }
        // Up until a next sibling exists, never above `node`.
        while (current != node) {
            const NodeData* parent = current->parent;
            if (current->index + 1 < parent->children.size()) {
                current = parent->children[current->index + 1].get();
                break;
            }
            current = parent;
        }
        // The climb came back to the starting node, so its whole subtree has been visited.
        if (current == node)
            break;
    }
    return text;
}

// Allocates a new string that the caller must free. Passing the length keeps any embedded null
// character.
HRESULT OutBstr(const std::u16string& text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), uint32_t(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Declared ahead because NodeAccess creates node objects, while the Node class they are made from
// derives from NodeAccess.
HRESULT NodeObject(const std::shared_ptr<Tree>& tree, NodeData* node, IXMLDOMNode** out);

// The node operations, one body for node objects and the document.
class NodeAccess {
public:
    NodeAccess(std::shared_ptr<Tree> tree, NodeData* node)
        : m_tree(std::move(tree)), m_node(node) {}

    HRESULT Name(BSTR* name) const {
        if (!name)
            return E_POINTER;
        return OutBstr(m_node->name, name);
    }
    HRESULT Value(VARIANT* value) const {
        if (!value)
            return E_POINTER;
        // Overwrites the VARIANT without releasing what it held, so the caller must pass one that
        // owns nothing.
        VariantInit(value);
        if (m_node->type == NODE_ELEMENT || m_node->type == NODE_DOCUMENT) {
            value->vt = VT_NULL;
            return S_FALSE;
        }
        value->vt = VT_BSTR;
        return OutBstr(m_node->value, &value->bstrVal);
    }
    HRESULT Type(zoltDOMNodeType* type) const {
        if (!type)
            return E_POINTER;
        *type = m_node->type;
        return S_OK;
    }
    HRESULT Parent(IXMLDOMNode** parent) const {
        if (!parent)
            return E_POINTER;
        *parent = nullptr;
        // The parent of the root element is the tree's document node, wrapped in a Node rather
        // than in the Document object. Each call makes a new object, so comparing pointers does
        // not tell whether two of them stand for the same node.
        return m_node->parent ? NodeObject(m_tree, m_node->parent, parent) : S_FALSE;
    }
    HRESULT FirstChild(IXMLDOMNode** child) const {
        if (!child)
            return E_POINTER;
        *child = nullptr;
        return m_node->children.empty() ? S_FALSE
                                        : NodeObject(m_tree, m_node->children.front().get(), child);
    }
    HRESULT NextSibling(IXMLDOMNode** sibling) const {
        if (!sibling)
            return E_POINTER;
        *sibling = nullptr;
        const NodeData* parent = m_node->parent;
        // The last of three children has index 2, and 2 + 1 reaches the size, so there is no
        // sibling.
        if (!parent || m_node->index + 1 >= parent->children.size())
            return S_FALSE;
        return NodeObject(m_tree, parent->children[m_node->index + 1].get(), sibling);
    }
    HRESULT Attributes(IXMLDOMNamedNodeMap** attributes) const;
    HRESULT GetText(BSTR* text) const {
        if (!text)
            return E_POINTER;
        return OutBstr(DescendantText(m_node), text);
    }
    HRESULT PutText(BSTR text) {
        // A null BSTR is taken as empty text. The copy goes by the stored length, not up to a null
        // character.
        std::u16string value = text ? std::u16string(text, SysStringLen(text)) : std::u16string();
        switch (m_node->type) {
            case NODE_DOCUMENT:
                return E_FAIL;
            case NODE_ELEMENT:
                // Node objects may hold raw pointers to these children, so they move to the tree's
                // detached list instead of being destroyed. They stay there until the tree itself
                // goes, which means repeated calls on an element keep adding to it.
                for (auto& child : m_node->children) {
                    // With no parent, a detached node answers S_FALSE for its parent and next
                    // sibling instead of using an index into a list it has left. Its own subtree
                    // stays intact and can still be walked.
                    child->parent = nullptr;
                    m_tree->detached.push_back(std::move(child));
                }
                // The moves left null pointers in the slots. They must go before Append, which
                // takes the new node's index from the size of this vector.
                m_node->children.clear();
                // The text node is added even when the text is empty.
                Append(m_node, NODE_TEXT, u"#text", std::move(value));
                return S_OK;
            default:
                // Changes the shared NodeData, so other objects for the same node see the new
                // value too.
                m_node->value = std::move(value);
                return S_OK;
        }
    }

protected:
    // Keeps `m_node` alive: the raw pointer is valid only because this reference holds the tree
    // that owns the node.
    std::shared_ptr<Tree> m_tree;
    NodeData* m_node;
};

// Reads the element's attributes directly from the tree and shares its ownership, so the map stays
// usable after the element object is released or the document loads again.
class AttributeMap final : public ComObject<AttributeMap, IXMLDOMNamedNodeMap> {
public:
    AttributeMap(std::shared_ptr<Tree> tree, NodeData* element)
        : m_tree(std::move(tree)), m_element(element) {}
    HRESULT get_length(LONG* length) override {
        if (!length)
            return E_POINTER;
        *length = LONG(m_element->attributes.size());
        return S_OK;
    }
    HRESULT get_item(LONG index, IXMLDOMNode** item) override {
        if (!item)
            return E_POINTER;
        *item = nullptr;
        if (index < 0 || size_t(index) >= m_element->attributes.size())
            return S_FALSE;
        return NodeObject(m_tree, m_element->attributes[size_t(index)].get(), item);
    }

private:
    std::shared_ptr<Tree> m_tree;
    NodeData* m_element;
};

HRESULT NodeAccess::Attributes(IXMLDOMNamedNodeMap** attributes) const {
    if (!attributes)
        return E_POINTER;
    *attributes = nullptr;
    // Other node types answer S_FALSE, but an element without attributes still gets a map, one of
    // length 0.
    if (m_node->type != NODE_ELEMENT)
        return S_FALSE;
    ComPtr<AttributeMap> map = MakeComObject<AttributeMap>(m_tree, m_node);
    if (!map)
        return E_OUTOFMEMORY;
    *attributes = map.Detach();
    return S_OK;
}

// A node of a tree; elements also answer IXMLDOMElement.
class Node final : public ComObject<Node, IXMLDOMElement>, private NodeAccess {
public:
    Node(std::shared_ptr<Tree> tree, NodeData* node) : NodeAccess(std::move(tree), node) {}

    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        // This one class serves nodes of all types, so its interface list alone would let a text
        // node pass as an element. The request is turned down here, before the general lookup;
        // callers can thus use QueryInterface to tell elements apart.
        if (iid == iid_of<IXMLDOMElement>() && m_node->type != NODE_ELEMENT) {
            if (!ppv)
                return E_POINTER;
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return ComObject::QueryInterface(iid, ppv);
    }
    HRESULT get_nodeName(BSTR* name) override { return Name(name); }
    HRESULT get_nodeValue(VARIANT* value) override { return Value(value); }
    HRESULT get_nodeType(zoltDOMNodeType* type) override { return Type(type); }
    HRESULT get_parentNode(IXMLDOMNode** parent) override { return Parent(parent); }
    HRESULT get_firstChild(IXMLDOMNode** child) override { return FirstChild(child); }
    HRESULT get_nextSibling(IXMLDOMNode** sibling) override { return NextSibling(sibling); }
    HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) override {
        return Attributes(attributes);
    }
    HRESULT get_text(BSTR* text) override { return GetText(text); }
    HRESULT put_text(BSTR text) override { return PutText(text); }
};

// Wraps a node of any type in a new object whose one reference passes to the caller. `out` is
// written only on success, so the callers set it to null beforehand.
HRESULT NodeObject(const std::shared_ptr<Tree>& tree, NodeData* node, IXMLDOMNode** out) {
    ComPtr<Node> object = MakeComObject<Node>(tree, node);
    if (!object)
        return E_OUTOFMEMORY;
    *out = static_cast<IXMLDOMElement*>(object.Detach());
    return S_OK;
}

// The document object owns no nodes directly: it answers the node methods through the document
// node of its current tree. `m_tree` always points at a tree, an empty one before the first load
// and after a failed one.
class Document final : public ComObject<Document, IXMLDOMDocument> {
public:
    Document() : m_tree(EmptyTree()) {}

    HRESULT get_nodeName(BSTR* name) override { return Access().Name(name); }
    HRESULT get_nodeValue(VARIANT* value) override { return Access().Value(value); }
    HRESULT get_nodeType(zoltDOMNodeType* type) override { return Access().Type(type); }
    HRESULT get_parentNode(IXMLDOMNode** parent) override { return Access().Parent(parent); }
    HRESULT get_firstChild(IXMLDOMNode** child) override { return Access().FirstChild(child); }
    HRESULT get_nextSibling(IXMLDOMNode** sibling) override {
        return Access().NextSibling(sibling);
    }
    HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) override {
        return Access().Attributes(attributes);
    }
    HRESULT get_text(BSTR* text) override { return Access().GetText(text); }
    // Ends in E_FAIL, as PutText refuses the document node.
    HRESULT put_text(BSTR text) override { return Access().PutText(text); }

    HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) override {
        // Any non-zero value counts as true. The setting is read during loadXML, so changing it
        // leaves a tree already loaded as it is.
        m_preserveWhiteSpace = preserve != 0;
        return S_OK;
    }
    HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) override {
        if (!preserve)
            return E_POINTER;
        *preserve = m_preserveWhiteSpace ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT loadXML(BSTR markup, VARIANT_BOOL* loaded) override {
        if (!loaded)
            return E_POINTER;
        *loaded = VARIANT_FALSE;
        // Dropped before parsing, so every failure below leaves the document empty. Node objects
        // from the earlier load keep the old tree through their own references.
        m_tree = EmptyTree();
        try {
            // Owns the Xerces document, which is destroyed with it at the end of this block; the
            // copy has to be finished by then.
            SafeDOMParser parser;
            if (!markup || !parser.ParseText(markup, SysStringLen(markup)))
                return S_FALSE;
            // Filled aside and installed only when complete, so running out of memory halfway does
            // not leave a partial tree in the document.
            std::shared_ptr<Tree> tree = EmptyTree();
            CopyChildren(parser.getDocument(), &tree->document, m_preserveWhiteSpace);
            m_tree = std::move(tree);
        } catch (const std::bad_alloc&) {
            // Reached when memory runs out while building or copying the tree. A failure inside
            // the parse is caught by the parser and comes back as S_FALSE above.
            return E_OUTOFMEMORY;
        } catch (...) {
            return S_FALSE;
        }
        *loaded = VARIANT_TRUE;
        return S_OK;
    }

private:
    // Made anew for each call so that it uses the tree in place at that moment; a stored one would
    // go on serving the old tree after a load.
    NodeAccess Access() { return NodeAccess(m_tree, &m_tree->document); }

    std::shared_ptr<Tree> m_tree;
    bool m_preserveWhiteSpace = false;
};

}  // namespace

// The caller receives the only reference and must release it. On failure `document` is not
// written.
HRESULT CreateXMLDOMDocument(IXMLDOMDocument** document) {
    if (!document)
        return E_POINTER;
    ComPtr<Document> made = MakeComObject<Document>();
    if (!made)
        return E_OUTOFMEMORY;
    *document = made.Detach();
    return S_OK;
}

}  // namespace zolt::xml
