// The XML DOM document interfaces the first-generation tag converter walks:
// load from a UTF-16 string, keep or drop white space, walk nodes and
// attributes. Only this process calls them, so the slot order is ours.
#pragma once

#include "com/OleAuto.h"
#include "com/Unknown.h"

enum zoltDOMNodeType : int32_t {
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
};

struct IXMLDOMNamedNodeMap;

// Getters of a node that has no such node (no first child, no next sibling,
// no parent, no attributes) answer S_FALSE and a null pointer.
struct IXMLDOMNode : IUnknown {
    // "#text", "#cdata-section", "#comment", "#document", a processing
    // instruction's target, an element's or attribute's name.
    virtual HRESULT get_nodeName(BSTR* name) = 0;
    // VT_BSTR for text, CDATA, comments, processing instructions and
    // attributes; VT_NULL for elements and the document.
    virtual HRESULT get_nodeValue(VARIANT* value) = 0;
    virtual HRESULT get_nodeType(zoltDOMNodeType* type) = 0;
    virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
    virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
    // Elements only.
    virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
    // The text and CDATA of the node and its descendants in document order.
    virtual HRESULT get_text(BSTR* text) = 0;
    // Sets the value of a character-data node or attribute; an element's
    // children become one text node of the text.
    virtual HRESULT put_text(BSTR text) = 0;
};
ZOLT_DECLARE_IID(IXMLDOMNode, "5C2C4E07-3E0B-4F6B-A51D-2F0C7B1E5D11");

struct IXMLDOMElement : IXMLDOMNode {};
ZOLT_DECLARE_IID(IXMLDOMElement, "2933BF86-7B36-11D2-B20E-00C04F983E60", IXMLDOMNode);

struct IXMLDOMNamedNodeMap : IUnknown {
    virtual HRESULT get_length(LONG* length) = 0;
    // S_FALSE and null for an index out of range.
    virtual HRESULT get_item(LONG index, IXMLDOMNode** item) = 0;
};
ZOLT_DECLARE_IID(IXMLDOMNamedNodeMap, "0E0D8C0F-6E9B-4B6A-9B0A-0C4C4D6F7E21");

struct IXMLDOMDocument : IXMLDOMNode {
    virtual HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) = 0;
    virtual HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) = 0;
    // Parses the markup. On success the document holds it (the previous
    // tree is gone) and `*loaded` is VARIANT_TRUE; on failure (malformed
    // markup, a DOCTYPE, nesting beyond the bound) the document is empty,
    // `*loaded` VARIANT_FALSE and the result S_FALSE.
    virtual HRESULT loadXML(BSTR markup, VARIANT_BOOL* loaded) = 0;
};
ZOLT_DECLARE_IID(IXMLDOMDocument, "8A1B7E4C-2D5F-4E3A-9C6B-7D8E9F0A1B32", IXMLDOMNode);

namespace zolt::xml {

// A new, empty document (white space not preserved).
HRESULT CreateXMLDOMDocument(IXMLDOMDocument** document);

}  // namespace zolt::xml
