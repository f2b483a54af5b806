/*
 * Sets up a Xerces DOM parser that refuses DTDs and outside entities, and leads both public entry
 * points into one Parse. Parse resets the state of the run, scans, and then judges the result by
 * the depth flag, the error counts and the document. During the scan Xerces calls startElement and
 * endElement, which track how many elements are open.
 */
#include "xmldom/SafeDOMParser.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/util/XMLException.hpp>

namespace zolt::xml {

using namespace xercesc;

namespace {

const XMLCh c_SystemId[] = u"TagText XML Buffer";
const XMLByte c_Nothing[] = {0};

}  // namespace

InputSource* SafeDOMParser::RefusingResolver::resolveEntity(const XMLCh* const,
                                                            const XMLCh* const) {
    // Parse does not reset this count, so it adds up over the parser's life. The parser owns the
    // returned source, but the static buffer stays ours.
    ++requests;
    return new MemBufInputSource(c_Nothing, 0, c_SystemId, false);
}

SafeDOMParser::SafeDOMParser() {
    setValidationScheme(Val_Never);
    setDoNamespaces(false);
    setDoSchema(false);
    setValidationSchemaFullChecking(false);
    setLoadExternalDTD(false);
    setLoadSchema(false);
    setSkipDTDValidation(true);
    setDisableDefaultEntityResolution(true);
    // References resolve into the surrounding text rather than into nodes.
    setCreateEntityReferenceNodes(false);
    setExitOnFirstFatalError(true);
    setEntityResolver(&m_resolver);
    setErrorHandler(&m_errors);
    // Without a DOCTYPE a document cannot declare entities, which leaves the predefined ones and
    // character references.
    getScanner()->setDisallowDTD(true);
}

SafeDOMParser::~SafeDOMParser() = default;

bool SafeDOMParser::ParseBytes(const void* bytes, size_t size) {
    return Parse(bytes, size, nullptr);
}

bool SafeDOMParser::ParseText(const char16_t* text, size_t length) {
    if (length > SIZE_MAX / sizeof(char16_t))
        return false;
    return Parse(text, length * sizeof(char16_t), u"UTF-16LE");
}

bool SafeDOMParser::Parse(const void* bytes, size_t size, const XMLCh* forcedEncoding) {
    // A scan cut short skips the endElement calls of the elements still open, so the last run may
    // have left the depth above 0.
    m_depth = 0;
    m_tooDeep = false;
    m_errors.errors = 0;
    try {
        MemBufInputSource source(static_cast<const XMLByte*>(bytes), size, c_SystemId, false);
        if (forcedEncoding)
            source.setEncoding(forcedEncoding);
        parse(source);
    } catch (...) {
        // Xerces reports I/O and allocation failures as exceptions.
        return false;
    }
    return !m_tooDeep && m_errors.errors == 0 && getErrorCount() == 0 && getDocument() != nullptr;
}

void SafeDOMParser::startElement(const XMLElementDecl& elemDecl, const unsigned int urlId,
                                 const XMLCh* const elemPrefix,
                                 const RefVectorOf<XMLAttr>& attrList, const XMLSize_t attrCount,
                                 const bool isEmpty, const bool isRoot) {
    // With the limit at 256, the 257th open element fails. For an empty element the base class
    // calls the virtual endElement itself, which brings the depth down again.
    if (++m_depth > kMaxElementDepth) {
        m_tooDeep = true;
        // A fatal error ends the scan here, before the element is built.
        getScanner()->emitError(XMLErrs::EntityExpansionLimitExceeded);
        return;
    }
    XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty,
                                  isRoot);
}

void SafeDOMParser::endElement(const XMLElementDecl& elemDecl, const unsigned int urlId,
                               const bool isRoot, const XMLCh* const elemPrefix) {
    --m_depth;
    XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
}

}  // namespace zolt::xml
