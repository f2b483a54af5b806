/*
 * Loads short markup strings into a DOM document through its COM interfaces and compares the tree,
 * flattened by Describe into one line of text, with an expected string. Load turns each loadXML
 * call into a plain yes or no after checking that the HRESULT and the loaded flag agree. Several
 * tests reuse one document for many loads, so they also show that each load replaces the tree
 * before it. The nesting and doctype tests drive SafeDOMParser directly as well, because it tells
 * why a parse was refused and whether an entity was requested.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "com/ComPtr.h"
#include "com/OleAuto.h"
#include "engine/ClassFactory.h"
#include "xmldom/SafeDOMParser.h"
#include "xmldom/XMLDOM.h"

namespace {

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

// Each byte becomes one UTF-16 unit without UTF-8 decoding, so the markup given to Load has to be
// ASCII.
std::u16string Widen(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// One node as "type:name", then ='value' for nodes with a string value,
// [name=value ...] for attributes and {children} for elements.
std::string Describe(IXMLDOMNode* node) {
    zoltDOMNodeType type{};
    zolt::Bstr name;
    zolt::Variant value;
    EXPECT_EQ(node->get_nodeType(&type), S_OK);
    EXPECT_EQ(node->get_nodeName(name.Put()), S_OK);
    // The return code is ignored on purpose: the variant's type decides below. VT_BSTR is printed,
    // and a node without a value must have set VT_NULL.
    node->get_nodeValue(&value);
    std::string out = std::to_string(int(type)) + ":" + Narrow(name.View());
    // The length comes from the BSTR itself rather than from a terminator, so an embedded null
    // character would not cut the value short.
    if (value.vt == VT_BSTR)
        out += "='" + Narrow(std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal))) + "'";
    else
        EXPECT_EQ(value.vt, VT_NULL);
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    // Only nodes that own a map answer S_OK. An element without attributes still has one, of
    // length zero, and prints "[]", while text nodes and the document print no brackets at all.
    if (node->get_attributes(attributes.Put()) == S_OK) {
        LONG length = 0;
        attributes->get_length(&length);
        out += "[";
        for (LONG i = 0; i < length; ++i) {
            ComPtr<IXMLDOMNode> attribute;
            EXPECT_EQ(attributes->get_item(i, attribute.Put()), S_OK);
            zolt::Bstr attributeName, attributeText;
            attribute->get_nodeName(attributeName.Put());
            attribute->get_text(attributeText.Put());
            out +=
                (i ? " " : "") + Narrow(attributeName.View()) + "=" + Narrow(attributeText.View());
        }
        out += "]";
    }
    ComPtr<IXMLDOMNode> child;
    if (node->get_firstChild(child.Put()) == S_OK) {
        out += "{";
        bool first = true;
        while (child) {
            out += (first ? "" : " ") + Describe(child.Get());
            first = false;
            // A fresh pointer receives the sibling while child is still the node being asked.
            // After the last sibling it stays null, and assigning it to child ends the loop.
            ComPtr<IXMLDOMNode> next;
            child->get_nextSibling(next.Put());
            child = next;
        }
        out += "}";
    }
    return out;
}

// EXPECT rather than ASSERT, here and in the other helpers that return a value: a fatal gtest
// assertion returns void and would not compile in them.
ComPtr<IXMLDOMDocument> NewDocument() {
    ComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(zolt::xml::CreateXMLDOMDocument(document.Put()), S_OK);
    return document;
}

bool Load(IXMLDOMDocument* document, std::string_view markup) {
    zolt::Bstr text(Widen(markup));
    // Preset to the opposite of a failure, so a failed load that forgot to write the flag would
    // show up as a mismatch with S_FALSE.
    VARIANT_BOOL loaded = VARIANT_TRUE;
    const HRESULT hr = document->loadXML(text.Get(), &loaded);
    // S_FALSE is a success code, so SUCCEEDED could not tell a rejected document from a loaded
    // one.
    EXPECT_EQ(hr, loaded ? S_OK : S_FALSE);
    return loaded == VARIANT_TRUE;
}

std::string Nested(int depth) {
    std::string markup;
    for (int i = 0; i < depth; ++i)
        markup += "<a>";
    for (int i = 0; i < depth; ++i)
        markup += "</a>";
    return markup;
}

TEST(XMLDOMDocumentTest, DocumentsWalkNodeByNode) {
    // The number before each name is the DOM node type: 1 element, 3 text, 4 CDATA, 7 processing
    // instruction, 8 comment, 9 document. The last row shows that the XML declaration leaves no
    // node, although the processing instruction in the row before it does.
    const struct {
        const char* markup;
        const char* walk;
    } cases[] = {
        {"<ZKR>plain</ZKR>", "9:#document{1:ZKR[]{3:#text='plain'}}"},
        {"<ZKR><FNT name='Arial' size=\"12\">x</FNT>y</ZKR>",
         "9:#document{1:ZKR[]{1:FNT[name=Arial size=12]{3:#text='x'} 3:#text='y'}}"},
        // References resolve into one text node with the text around them.
        {"<ZKR>a &lt;b&gt; &amp; &#65;&#x42;</ZKR>", "9:#document{1:ZKR[]{3:#text='a <b> & AB'}}"},
        {"<ZKR>a<!--note-->b<?fmt keep?><![CDATA[<raw>]]></ZKR>",
         "9:#document{1:ZKR[]{3:#text='a' 8:#comment='note' 3:#text='b' 7:fmt='keep' "
         "4:#cdata-section='<raw>'}}"},
        {"<?xml version='1.0' encoding='UTF-8'?><ZKR><BOL/></ZKR>",
         "9:#document{1:ZKR[]{1:BOL[]}}"},
    };
    ComPtr<IXMLDOMDocument> document = NewDocument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        ASSERT_TRUE(Load(document.Get(), c.markup));
        EXPECT_EQ(Describe(document.Get()), c.walk);
    }
}

TEST(XMLDOMDocumentTest, WhiteSpaceOnlyTextIsDroppedUnlessPreserved) {
    ComPtr<IXMLDOMDocument> document = NewDocument();
    // Starts as true so that the default of false must really have been written by the getter.
    VARIANT_BOOL preserve = VARIANT_TRUE;
    ASSERT_EQ(document->get_preserveWhiteSpace(&preserve), S_OK);
    EXPECT_EQ(preserve, VARIANT_FALSE);
    const char* markup = "<ZKR> <a> x </a>\n\t<b/> </ZKR>";
    ASSERT_TRUE(Load(document.Get(), markup));
    EXPECT_EQ(Describe(document.Get()), "9:#document{1:ZKR[]{1:a[]{3:#text=' x '} 1:b[]}}");
    // The same markup is parsed again with the switch on, and the three runs between tags now
    // become text nodes. The text ' x ' keeps its outer spaces in both modes, since it is not
    // white space only.
    document->put_preserveWhiteSpace(VARIANT_TRUE);
    ASSERT_TRUE(Load(document.Get(), markup));
    EXPECT_EQ(Describe(document.Get()),
              "9:#document{1:ZKR[]{3:#text=' ' 1:a[]{3:#text=' x '} 3:#text='\n\t' 1:b[] "
              "3:#text=' '}}");
}

TEST(XMLDOMDocumentTest, TextIsTheDescendantTextAndCDataInOrder) {
    ComPtr<IXMLDOMDocument> document = NewDocument();
    // Each letter from a to e sits at a different place in the tree, so a wrong order or a skipped
    // level changes the result. The comment and the processing instruction both say "no" and must
    // add nothing.
    ASSERT_TRUE(
        Load(document.Get(), "<ZKR>a<b>b<c>c<!--no--></c></b><![CDATA[d]]><?p no?>e</ZKR>"));
    ComPtr<IXMLDOMNode> root;
    ASSERT_EQ(document->get_firstChild(root.Put()), S_OK);
    ComPtr<IXMLDOMElement> element = QueryAs<IXMLDOMElement>(root.Get());
    ASSERT_TRUE(element);
    zolt::Bstr text;
    ASSERT_EQ(element->get_text(text.Put()), S_OK);
    EXPECT_EQ(text.View(), u"abcde");
    // Text nodes are not elements.
    ComPtr<IXMLDOMNode> first;
    root->get_firstChild(first.Put());
    EXPECT_FALSE(QueryAs<IXMLDOMElement>(first.Get()));
    ComPtr<IXMLDOMNode> parent;
    ASSERT_EQ(first->get_parentNode(parent.Put()), S_OK);
    zolt::Bstr parentName;
    parent->get_nodeName(parentName.Put());
    EXPECT_EQ(parentName.View(), u"ZKR");
}

TEST(XMLDOMDocumentTest, PutTextChangesTextNodesAndReplacesElementContent) {
    ComPtr<IXMLDOMDocument> document = NewDocument();
    ASSERT_TRUE(Load(document.Get(), "<ZKR>old<b>inner</b></ZKR>"));
    // These pointers are taken before any change, so bold and inner still refer to the old nodes
    // once the root's content has been replaced.
    ComPtr<IXMLDOMNode> root, text, bold, inner;
    document->get_firstChild(root.Put());
    root->get_firstChild(text.Put());
    text->get_nextSibling(bold.Put());
    bold->get_firstChild(inner.Put());
    zolt::Bstr changed(u"new");
    // On a text node only the value changes: the node keeps its place and its sibling b is
    // untouched.
    ASSERT_EQ(text->put_text(changed.Get()), S_OK);
    EXPECT_EQ(Describe(document.Get()),
              "9:#document{1:ZKR[]{3:#text='new' 1:b[]{3:#text='inner'}}}");
    zolt::Bstr replaced(u"flat");
    // On an element the text and the b subtree both give way to a single new text node.
    ASSERT_EQ(root->put_text(replaced.Get()), S_OK);
    EXPECT_EQ(Describe(document.Get()), "9:#document{1:ZKR[]{3:#text='flat'}}");
    // Nodes cut from the tree stay usable, without siblings.
    ComPtr<IXMLDOMNode> none;
    EXPECT_EQ(bold->get_nextSibling(none.Put()), S_FALSE);
    zolt::Bstr innerText;
    EXPECT_EQ(inner->get_text(innerText.Put()), S_OK);
    EXPECT_EQ(innerText.View(), u"inner");
    // A document node refuses text outright, even though it has a root element that could take it.
    EXPECT_EQ(document->put_text(replaced.Get()), E_FAIL);
}

TEST(XMLDOMDocumentTest, AttributeMapsAnswerMissingIndicesWithNothing) {
    ComPtr<IXMLDOMDocument> document = NewDocument();
    ASSERT_TRUE(Load(document.Get(), "<ZKR a='1'>t</ZKR>"));
    ComPtr<IXMLDOMNode> root, text;
    document->get_firstChild(root.Put());
    ComPtr<IXMLDOMNamedNodeMap> map;
    ASSERT_EQ(root->get_attributes(map.Put()), S_OK);
    ComPtr<IXMLDOMNode> item;
    // The map holds one attribute, so 1 is the first index past the end. A miss is S_FALSE with a
    // null item, not an error code.
    for (LONG index : {-1, 1, 100}) {
        EXPECT_EQ(map->get_item(index, item.Put()), S_FALSE);
        EXPECT_FALSE(item);
    }
    ASSERT_EQ(map->get_item(0, item.Put()), S_OK);
    zoltDOMNodeType type{};
    item->get_nodeType(&type);
    EXPECT_EQ(type, NODE_ATTRIBUTE);
    zolt::Variant value;
    ASSERT_EQ(item->get_nodeValue(&value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::u16string_view(value.bstrVal), u"1");
    root->get_firstChild(text.Put());
    ComPtr<IXMLDOMNamedNodeMap> none;
    EXPECT_EQ(text->get_attributes(none.Put()), S_FALSE);
    EXPECT_FALSE(none);
}

TEST(XMLDOMDocumentTest, AFailedLoadLeavesAnEmptyDocumentAndNodesKeepTheirTree) {
    ComPtr<IXMLDOMDocument> document = NewDocument();
    ASSERT_TRUE(Load(document.Get(), "<ZKR>kept</ZKR>"));
    // This reference is taken before the failing loads and is what keeps the first tree reachable
    // after the document has dropped it.
    ComPtr<IXMLDOMNode> root;
    document->get_firstChild(root.Put());
    // An unclosed element, a mismatched end tag, empty input, text without a root, and two roots.
    for (const char* bad : {"<ZKR>", "<ZKR></FNT>", "", "text", "<a/><b/>"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Load(document.Get(), bad));
        EXPECT_EQ(Describe(document.Get()), "9:#document");
    }
    zolt::Bstr text;
    root->get_text(text.Put());
    EXPECT_EQ(text.View(), u"kept");
    VARIANT_BOOL loaded = VARIANT_TRUE;
    // A null string counts as markup that does not load: S_FALSE and a cleared flag, not a pointer
    // error.
    EXPECT_EQ(document->loadXML(nullptr, &loaded), S_FALSE);
    EXPECT_EQ(loaded, VARIANT_FALSE);
}

TEST(XMLDOMDocumentTest, NestingIsBoundedAt256Elements) {
    ComPtr<IXMLDOMDocument> document = NewDocument();
    // The limit is inclusive: 256 open elements load and 257 do not. The last depth shows that the
    // refusal also holds far beyond the limit.
    EXPECT_TRUE(Load(document.Get(), Nested(256)));
    EXPECT_FALSE(Load(document.Get(), Nested(257)));
    EXPECT_FALSE(Load(document.Get(), Nested(100000)));

    // TooDeep tells this refusal apart from malformed markup. The one parser is used for all three
    // inputs, so the depth left by the refused parse must not carry over into the next.
    zolt::xml::SafeDOMParser parser;
    const std::string ok = Nested(256), deep = Nested(257);
    EXPECT_TRUE(parser.ParseBytes(ok.data(), ok.size()));
    EXPECT_FALSE(parser.TooDeep());
    EXPECT_FALSE(parser.ParseBytes(deep.data(), deep.size()));
    EXPECT_TRUE(parser.TooDeep());
    // Empty elements close themselves: they never count twice.
    std::string flat = "<r>";
    // A thousand siblings are never more than two levels deep. If an empty element raised the
    // depth without lowering it again, this would pass 256 and fail.
    for (int i = 0; i < 1000; ++i)
        flat += "<e/>";
    flat += "</r>";
    EXPECT_TRUE(parser.ParseBytes(flat.data(), flat.size()));
}

TEST(XMLDOMDocumentTest, DoctypesAndExternalEntitiesAreRefusedWithoutAsking) {
    // The file really exists, so a refusal below cannot come from a missing target.
    const std::string file = ::testing::TempDir() + "zolt-xml-entity.txt";
    std::ofstream(file) << "secret";
    // Entity a is 10 characters and each later one repeats the one before ten times: b is 100, c
    // is 1000, and i would expand to 1,000,000,000 characters from a few hundred bytes.
    const std::string billionLaughs =
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
        "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f "
        "\"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h "
        "\"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
        "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]><r>&i;</r>";
    // The row with a bare doctype and no entities shows that the declaration alone is enough for
    // refusal.
    const std::string cases[] = {
        "<!DOCTYPE r [<!ENTITY x \"internal\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + file + "\">]><r>&x;</r>",
        "<!DOCTYPE r SYSTEM \"file://" + file + "\"><r/>",
        "<!DOCTYPE r><r/>",
        billionLaughs,
        // Without a declaration the reference is simply undefined.
        "<r>&x;</r>",
    };
    ComPtr<IXMLDOMDocument> document = NewDocument();
    for (const std::string& markup : cases) {
        SCOPED_TRACE(markup.substr(0, 60));
        // A new parser for each row, so the request count belongs to this markup alone.
        zolt::xml::SafeDOMParser parser;
        EXPECT_FALSE(parser.ParseBytes(markup.data(), markup.size()));
        EXPECT_EQ(parser.EntityRequests(), 0);
        EXPECT_FALSE(Load(document.Get(), markup));
    }
    std::remove(file.c_str());
}

TEST(XMLDOMDocumentTest, TheEngineClassFactoryMakesDocuments) {
    ComPtr<IZKRClassFactory> factory;
    ASSERT_EQ(ZKR::GetZKRClassFactory(factory.Put()), S_OK);
    // Document creation is on a second interface of the factory, reached through QueryInterface.
    ComPtr<IZKRClassFactoryUnk> unk = QueryAs<IZKRClassFactoryUnk>(factory.Get());
    ASSERT_TRUE(unk);
    ComPtr<IXMLDOMDocument> document;
    ASSERT_EQ(unk->CreateXMLDocument4(document.Put()), S_OK);
    EXPECT_TRUE(Load(document.Get(), "<ZKR/>"));
    EXPECT_EQ(unk->Reserved3(), E_NOTIMPL);
}

}  // namespace
