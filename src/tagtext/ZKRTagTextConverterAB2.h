// The second-generation forward tag converter: parses tagged text with a
// new Xerces DOM parser per conversion and keeps its tags on the heap. Made
// by the text painter only; it answers the first generation's identifier.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XMLString.hpp>

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRTagTextConverter.h"
#include "ostrivel/IZKRTextDraw.h"
#include "tagtext/CharacterFormat.h"
#include "tagtext/Tag.h"
#include "xmldom/SafeDOMParser.h"

namespace ZKR::tagtext {
template <class Converter, class Dom>
class DocumentWalk;
template <class Converter>
HRESULT RunConvert(Converter&, BSTR, IZKRFont*, IZKRParagraphFormat*, IZKRTextDraw*,
                   zoltZKRBlockProgression, LONG, SHORT, IZKRFormattedText**);
}  // namespace ZKR::tagtext

namespace ZKR2 {

// A numeric attribute value: a null node or an empty value gives 0 with
// success; a value that does not convert gives success 0.
double AttributeToDouble(const xercesc::DOMNode* attribute, uint8_t* success);
LONG AttributeToLong(const xercesc::DOMNode* attribute, uint8_t* success);

// Releases a string the XML library allocated, on every path.
class XMLChHolder {
public:
    explicit XMLChHolder(XMLCh* text = nullptr) noexcept : m_text(text) {}
    ~XMLChHolder() { Reset(); }
    XMLChHolder(const XMLChHolder&) = delete;
    XMLChHolder& operator=(const XMLChHolder&) = delete;

    XMLCh* Get() const noexcept { return m_text; }
    void Reset(XMLCh* text = nullptr) noexcept;

private:
    XMLCh* m_text;
};

// UTF-8 bytes of the text (code page 65001); empty for an empty text or a
// failed conversion.
std::string ToUtf8(std::u16string_view text);

class ZKRTagTextConverterAB2
    : public zolt::Implements<ZKRTagTextConverterAB2, ZKR::ZKRFTMarshaller, IZKRTagTextConverter> {
public:
    const OLECHAR* GetClassName() override { return u"ZKRTagTextConverterAB2"; }
    HRESULT GetCLSID(CLSID* clsid) override {
        if (clsid == nullptr)
            return E_POINTER;
        *clsid = CLSID_ZKRTagTextConverterAB;
        return S_OK;
    }

    ZKRTagTextConverterAB2() : Implements(nullptr) {}
    ~ZKRTagTextConverterAB2() override;

    HRESULT Convert(BSTR pText, IZKRFont* piFont, IZKRParagraphFormat* piParagraphFormat,
                    IZKRTextDraw* piTextDraw, zoltZKRBlockProgression progression, LONG option,
                    SHORT textLinks, IZKRFormattedText** ppiFT) override;

    // Parses "<ZKR>" + text + "</ZKR>" into m_pParser; E_FAIL when it does
    // not parse.
    HRESULT ParseTaggedText(BSTR text);

    // Pushes the record of one element (an unknown tag when its name is
    // empty, so that leaving it pops its own record); nothing for a null
    // node. An allocation failure leaves as an exception with the stack as
    // it was.
    void OpenTag(const xercesc::DOMNode* element);
    using ParseParam = ZKR::tagtext::ParseParam;
    // Folds the open tags into the run of the text node `text` (may be null)
    // at m_nTextPosition and applies it to the formatted text; S_OK, or the
    // code of the step that failed with the flags left raised.
    HRESULT ApplyTextCharacterstics(const OLECHAR* text, ParseParam& param);
    // Test seam: the state a conversion gives the run of a text node.
    void SetRunTarget(const ZKR::tagtext::RunTarget& target);

    // Convert sets these per conversion; the opening reads them.
    void SetTextLinks(bool on) noexcept { m_bTextLinks = on ? 1 : 0; }
    uint32_t ListCount() const noexcept { return m_nListCount; }

    template <class T>
    T* PushTag() {
        auto tag = std::make_unique<T>();
        m_arrTag.push_back(tag.get());
        return tag.release();
    }
    void PopTag() noexcept;
    void ClearTagStack() noexcept;
    uint32_t TagCount() const noexcept { return static_cast<uint32_t>(m_arrTag.size()); }
    ZKR::TagBase* TagAt(uint32_t index) const noexcept { return m_arrTag[index]; }
    ZKR::TagBase* TopTag() const noexcept { return m_arrTag.empty() ? nullptr : m_arrTag.back(); }

private:
    template <class Converter>
    friend HRESULT ZKR::tagtext::RunConvert(Converter&, BSTR, IZKRFont*, IZKRParagraphFormat*,
                                            IZKRTextDraw*, zoltZKRBlockProgression, LONG, SHORT,
                                            IZKRFormattedText**);

    template <class Converter, class Dom>
    friend class ZKR::tagtext::DocumentWalk;

    ZKR::tagtext::RunTarget CurrentRunTarget() const noexcept;
    // The walk's report of a text node outside every element.
    void ReportEmptyTagStack() const;

    // Convert's generation steps (TagTextConvert.h).
    HRESULT ParseMarkup(BSTR text);
    bool RootText(zolt::Bstr* text);
    bool Prepare();
    bool Walk();
    void EndParse() noexcept { m_pParser.reset(); }
    void ResetTagStack() noexcept {}

    std::unique_ptr<zolt::xml::SafeDOMParser> m_pParser;
    uint32_t m_nTextPosition = 0;
    uint32_t m_nTextLength = 0;
    uint32_t m_nInsertedChars = 0;
    IZKRFont* m_pFont = nullptr;
    IZKRParagraphFormat* m_pParagraphFormat = nullptr;
    IZKRTextDraw* m_pTextDraw = nullptr;
    ComPtr<IZKRTextDraw> m_ipDefaultTextDraw;
    ComPtr<IZKRFormattedText> m_ipFormattedText;
    uint8_t m_bParagraphFormatChanged = 0;
    uint8_t m_bAtParagraphStart = 1;
    uint8_t m_bTextLinks = 0;
    uint32_t m_nListCount = 0;
    uint32_t m_nListDepth = 0;
    std::deque<ZKR::TagBase*> m_arrTag;
};

}  // namespace ZKR2
