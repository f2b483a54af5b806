#include "tagtext/ZKRTagTextConverterAB.h"

#include "engine/ClassFactory.h"
#include "tagtext/TagTextConvert.h"
#include "trelmar/FastArray.h"

namespace ZKR {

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
    BSTR text = name->Get();
    for (uint32_t i = 0, n = SysStringLen(text); i < n; ++i)
        if (text[i] >= u'a' && text[i] <= u'z')
            text[i] = static_cast<OLECHAR>(text[i] - u'a' + u'A');
    return hr;
}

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

HRESULT ZKRTagTextConverterAB::ParseMarkup(BSTR text) {
    // 128 characters inline: the wrapped form of a short text needs no heap.
    Trelmar::FastArray<OLECHAR, 128> buffer;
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

    if (!m_ipXMLDocument) {
        ComPtr<IZKRClassFactory> factory;
        if (FAILED(ZKR::GetZKRClassFactory(factory.Put())))
            return S_FALSE;
        ComPtr<IZKRClassFactoryUnk> unk = QueryAs<IZKRClassFactoryUnk>(factory.Get());
        if (!unk || FAILED(unk->CreateXMLDocument4(m_ipXMLDocument.Put())) || !m_ipXMLDocument) {
            m_ipXMLDocument.Reset();
            return S_FALSE;
        }
    }
    m_ipXMLDocument->put_preserveWhiteSpace(VARIANT_TRUE);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(m_ipXMLDocument->loadXML(markup.Get(), &loaded)) || loaded != VARIANT_TRUE)
        return S_FALSE;
    return S_OK;
}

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
