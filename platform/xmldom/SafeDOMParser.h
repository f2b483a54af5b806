// The one way this code base makes a Xerces DOM parser. Markup reaches it
// from documents the host did not write, so the parser never validates,
// never loads a DTD or an external entity, refuses a DOCTYPE outright, and
// refuses documents nested deeper than kMaxElementDepth (counted as the
// elements open, so the deeper tree is never built). Comments, processing
// instructions and CDATA sections stay in the tree as Xerces makes them.
#pragma once

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/ErrorHandler.hpp>

#include <cstddef>
#include <cstdint>

namespace zolt::xml {

// Elements open at once, the root included.
inline constexpr int kMaxElementDepth = 256;

class SafeDOMParser : public xercesc::XercesDOMParser {
public:
    SafeDOMParser();
    ~SafeDOMParser() override;
    SafeDOMParser(const SafeDOMParser&) = delete;
    SafeDOMParser& operator=(const SafeDOMParser&) = delete;

    // Parses `size` bytes (their encoding from the XML declaration, UTF-8 by
    // default). True when the parse ended without error and left a document
    // (getDocument()); false for malformed markup, a DOCTYPE or too deep a
    // document. Never throws.
    bool ParseBytes(const void* bytes, size_t size);
    // The same over UTF-16 text, whatever its XML declaration names.
    bool ParseText(const char16_t* text, size_t length);

    bool TooDeep() const { return m_tooDeep; }
    // How often an external entity was asked for (always refused).
    int EntityRequests() const { return m_resolver.requests; }

    void startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                      const XMLCh* const elemPrefix,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                      const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override;
    void endElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                    const bool isRoot, const XMLCh* const elemPrefix) override;

private:
    // Refuses every external entity: answering null would make Xerces open
    // the system identifier itself, so it answers an empty source instead.
    struct RefusingResolver : xercesc::EntityResolver {
        xercesc::InputSource* resolveEntity(const XMLCh* const publicId,
                                            const XMLCh* const systemId) override;
        int requests = 0;
    };
    // Counts errors without throwing; the scanner stops at the first fatal one.
    struct CountingErrors : xercesc::ErrorHandler {
        void warning(const xercesc::SAXParseException&) override {}
        void error(const xercesc::SAXParseException&) override { ++errors; }
        void fatalError(const xercesc::SAXParseException&) override { ++errors; }
        void resetErrors() override { errors = 0; }
        int errors = 0;
    };

    bool Parse(const void* bytes, size_t size, const XMLCh* forcedEncoding);

    RefusingResolver m_resolver;
    CountingErrors m_errors;
    int m_depth = 0;
    bool m_tooDeep = false;
};

}  // namespace zolt::xml
