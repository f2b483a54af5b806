// Doubles of the engine class factory for the forward tag converters: they
// count the formatted texts and XML documents made, can fail them, switch
// font fallback on in every new formatted text, and can hand out a document
// whose first child throws.
#pragma once

#include <new>

#include "com/ComObject.h"
#include "engine/ClassFactory.h"
#include "engine/text/IZKRFormattedText.h"
#include "support/ForwardingClassFactory.h"
#include "xmldom/XMLDOM.h"

namespace zolt::test {

// Every operation goes to the engine's document except get_firstChild,
// which throws as an allocation failure would.
class ThrowingDocument : public ComObject<ThrowingDocument, IXMLDOMDocument> {
public:
    // The forwarding methods use m_inner without a check, so the engine's document is fetched
    // before any of them can be called.
    ThrowingDocument() { zolt::xml::CreateXMLDOMDocument(m_inner.Put()); }
    HRESULT get_nodeName(BSTR* name) override { return m_inner->get_nodeName(name); }
    HRESULT get_nodeValue(VARIANT* value) override { return m_inner->get_nodeValue(value); }
    HRESULT get_nodeType(zoltDOMNodeType* type) override { return m_inner->get_nodeType(type); }
    HRESULT get_parentNode(IXMLDOMNode** parent) override {
        return m_inner->get_parentNode(parent);
    }
    // The out pointer is not written. The exception leaves through a COM method, so the code under
    // test has to catch it itself.
    HRESULT get_firstChild(IXMLDOMNode**) override { throw std::bad_alloc(); }
    HRESULT get_nextSibling(IXMLDOMNode** sibling) override {
        return m_inner->get_nextSibling(sibling);
    }
    HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) override {
        return m_inner->get_attributes(attributes);
    }
    HRESULT get_text(BSTR* text) override { return m_inner->get_text(text); }
    HRESULT put_text(BSTR text) override { return m_inner->put_text(text); }
    HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) override {
        return m_inner->put_preserveWhiteSpace(preserve);
    }
    HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) override {
        return m_inner->get_preserveWhiteSpace(preserve);
    }
    HRESULT loadXML(BSTR markup, VARIANT_BOOL* loaded) override {
        return m_inner->loadXML(markup, loaded);
    }

private:
    ComPtr<IXMLDOMDocument> m_inner;
};

// Picks what DocumentMaker hands out: the engine's document, an E_OUTOFMEMORY failure, or a
// document that loads normally but throws once its children are walked.
enum class DocumentKind { Engine, None, Throwing };

class DocumentMaker : public ComObject<DocumentMaker, IZKRClassFactoryUnk> {
public:
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT CreateXMLDocument4(IXMLDOMDocument** document) override {
        // Counted before the choice, so refused requests are included in the total.
        ++made;
        switch (kind) {
            case DocumentKind::None:
                // The out pointer is left as the caller had it.
                return E_OUTOFMEMORY;
            // Detach passes the new object's reference to the caller, who releases it.
            case DocumentKind::Throwing:
                *document = MakeComObject<ThrowingDocument>().Detach();
                return S_OK;
            default:
                return zolt::xml::CreateXMLDOMDocument(document);
        }
    }
    DocumentKind kind = DocumentKind::Engine;
    int made = 0;
};

// Stands in for the engine's factory. Formatted texts are counted here and then made by the
// engine, while requests for the document interface are passed to a separate DocumentMaker object.
class ConverterFactory : public ForwardingClassFactory<ConverterFactory> {
public:
    ConverterFactory() : m_documents(MakeComObject<DocumentMaker>()) {}

    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        if (ppv != nullptr && iid == iid_of<IZKRClassFactoryUnk>()) {
            // Turning the switch off imitates a factory that lacks the document interface. The out
            // pointer is cleared, as QueryInterface must do on failure.
            if (!offerDocuments) {
                *ppv = nullptr;
                return E_NOINTERFACE;
            }
            return m_documents->QueryInterface(iid, ppv);
        }
        // Other interfaces, and a null ppv, are left to the base class.
        return ForwardingClassFactory::QueryInterface(iid, ppv);
    }
    HRESULT CreateFormattedText(IZKRFormattedText** text) override {
        // Failed attempts count too, so zero means the factory was never asked.
        ++textsMade;
        if (FAILED(textFailure))
            return textFailure;
        const HRESULT hr = Engine()->CreateFormattedText(text);
        // The text exists only after success, so the option is set under that check. It is off
        // unless a test turns fallbackOn on.
        if (SUCCEEDED(hr) && fallbackOn)
            (*text)->put_Option63(1);
        return hr;
    }

    DocumentMaker& Documents() { return *m_documents.Get(); }

    int textsMade = 0;
    // Any failing code set here is returned as it is, and the engine is not called; a success code
    // lets the request through.
    HRESULT textFailure = S_OK;
    bool fallbackOn = false;
    bool offerDocuments = true;

private:
    ComPtr<DocumentMaker> m_documents;
};

}  // namespace zolt::test
