// The rich-text converter (object-table record 18): turns RTF into a new
// engine formatted text through the symbol support library's RTF reader. It
// keeps nothing between conversions, so calls may overlap freely.
#pragma once

#include "base/Implements.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRTagTextConverter.h"

namespace ZKR {

class ZKRTagTextConverterRB
    : public zolt::Implements<ZKRTagTextConverterRB, ZKRFTMarshaller, IZKRTagTextConverter> {
public:
    ZOLT_CLASS_IDENTITY(ZKRTagTextConverterRB)

    explicit ZKRTagTextConverterRB(IUnknown* outer = nullptr) : Implements(outer) {}

    // S_OK when the reader read the text, E_FAIL when it refused it; in both
    // cases *ppiFT receives the formatted text, which the caller releases.
    HRESULT Convert(BSTR pText, IZKRFont* piFont, IZKRParagraphFormat* piParagraphFormat,
                    IZKRTextDraw* piTextDraw, zoltZKRBlockProgression progression, LONG option,
                    SHORT textLinks, IZKRFormattedText** ppiFT) override;
};

}  // namespace ZKR
