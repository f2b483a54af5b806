/*
 * Supplies RunConvert with its markup test and with the default text draw it stores before the
 * walk.
 */
#include "tagtext/TagTextConvert.h"

#include "engine/color/ColorCreation.h"
#include "symbols/SolidFillSymbols.h"

namespace ZKR::tagtext {

bool IsMarkup(BSTR text) noexcept {
    const uint32_t n = SysStringLen(text);
    // Written as i + 1 < n because n - 1 would wrap for an empty text, where the unsigned n is 0.
    for (uint32_t i = 0; i + 1 < n; ++i)
        if (text[i] == u'<' && text[i + 1] == u'/')
            return true;
    return false;
}

std::u16string_view UpToFirstNul(BSTR text) noexcept {
    const std::u16string_view whole(text, SysStringLen(text));
    // Without a NUL, find gives npos and substr keeps the whole text.
    return whole.substr(0, whole.find(u'\0'));
}

ComPtr<IZKRTextDraw> MakeDefaultTextDraw() {
    ComPtr<IZKRColor> color;
    if (FAILED(ZKR::CreateRGBColor8(0, 0, 0, 0, color.Put())))
        return nullptr;
    ComPtr<IZKRPaintSymbol> symbol;
    if (FAILED(ZKR::CreateSolidFillAndStrokeSymbol(color.Get(), color.Get(), 0.0, zoltZKRCapsRound,
                                                   zoltZKRJoinsRound, symbol.Put())))
        return nullptr;
    if (FAILED(symbol->put_Enabled(0)))
        return nullptr;
    return QueryAs<IZKRTextDraw>(symbol.Get());
}

}  // namespace ZKR::tagtext
