// The first-generation forward tag converter (object-table record 17):
// parses tagged text with the engine's XML DOM document, kept for every
// conversion of the converter, and keeps its tags in place in reused slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>
#include <utility>

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRTagTextConverter.h"
#include "ostrivel/IZKRTextDraw.h"
#include "qoncore/BString.h"
#include "tagtext/CharacterFormat.h"
#include "tagtext/Tag.h"
#include "xmldom/XMLDOM.h"

namespace ZKR {

namespace tagtext {
template <class Converter, class Dom>
class DocumentWalk;
template <class Converter>
HRESULT RunConvert(Converter&, BSTR, IZKRFont*, IZKRParagraphFormat*, IZKRTextDraw*,
                   zoltZKRBlockProgression, LONG, SHORT, IZKRFormattedText**);
}  // namespace tagtext

class ZKRTagTextConverterAB
    : public zolt::Implements<ZKRTagTextConverterAB, ZKRFTMarshaller, IZKRTagTextConverter> {
public:
    ZOLT_CLASS_IDENTITY(ZKRTagTextConverterAB)

    explicit ZKRTagTextConverterAB(IUnknown* outer = nullptr) : Implements(outer) {}
    ~ZKRTagTextConverterAB() override;

    HRESULT Convert(BSTR pText, IZKRFont* piFont, IZKRParagraphFormat* piParagraphFormat,
                    IZKRTextDraw* piTextDraw, zoltZKRBlockProgression progression, LONG option,
                    SHORT textLinks, IZKRFormattedText** ppiFT) override;

    // The node's name with a-z upper-cased and every other character kept;
    // a null node gives the empty string.
    static HRESULT GetUpperNodeName(IXMLDOMNode* node, Qon::BString* name);

    // Pushes the record of one element (an unknown tag when its name or its
    // attributes cannot be had, so that leaving it pops its own record);
    // nothing for a null node. An allocation failure leaves as an exception
    // with the stack as it was.
    void OpenTag(IXMLDOMNode* element);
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

    // The tag stack: Push builds a tag in the next slot (adding a slot when
    // all are in use), Pop destroys the top one in place.
    template <class T>
    T* PushTag() {
        static_assert(sizeof(T) <= kLargestTagSize);
        if (m_tagStackPosition == m_tagStack.size())
            m_tagStack.emplace_back();
        TagSlot& slot = m_tagStack[m_tagStackPosition];
        T* tag = new (slot.bytes) T();
        slot.tag = tag;
        ++m_tagStackPosition;
        return tag;
    }
    void PopTag() noexcept;
    void ClearTagStack() noexcept;
    uint32_t TagCount() const noexcept { return m_tagStackPosition; }
    TagBase* TagAt(uint32_t index) const noexcept { return m_tagStack[index].tag; }
    TagBase* TopTag() const noexcept {
        return m_tagStackPosition > 0 ? TagAt(m_tagStackPosition - 1) : nullptr;
    }
    // Slots made so far (kept across conversions).
    size_t TagSlotCount() const noexcept { return m_tagStack.size(); }

private:
    template <class Converter>
    friend HRESULT tagtext::RunConvert(Converter&, BSTR, IZKRFont*, IZKRParagraphFormat*,
                                       IZKRTextDraw*, zoltZKRBlockProgression, LONG, SHORT,
                                       IZKRFormattedText**);

    struct TagSlot {
        alignas(std::max_align_t) unsigned char bytes[kLargestTagSize];
        TagBase* tag = nullptr;
    };

    template <class Converter, class Dom>
    friend class tagtext::DocumentWalk;

    ZKR::tagtext::RunTarget CurrentRunTarget() const noexcept;
    // The walk's report of a text node outside every element.
    void ReportEmptyTagStack() const;

    // Convert's generation steps (TagTextConvert.h).
    HRESULT ParseMarkup(BSTR text);
    bool RootText(zolt::Bstr* text);
    bool Prepare();
    bool Walk();
    void EndParse() noexcept {}
    void ResetTagStack() noexcept { m_tagStackPosition = 0; }

    ComPtr<IXMLDOMDocument> m_ipXMLDocument;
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
    std::deque<TagSlot> m_tagStack;
    uint32_t m_tagStackPosition = 0;
};

}  // namespace ZKR
