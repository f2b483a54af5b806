/*
 * Makes new engine text objects and passes each one to its caller as an interface pointer. The
 * four functions check the out pointer, then leave the null check and the handover of the
 * reference to one shared template.
 */
#include "engine/text/TextCreation.h"

#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/ReferenceParagraphFormat.h"
#include "engine/text/ReferenceTextFormatting.h"

namespace ZKR {

namespace {

template <class Itf, class Object>
HRESULT HandOut(ComPtr<Object> object, Itf** out) {
    *out = nullptr;
    // An empty pointer from Create is reported as lack of memory, with the caller's pointer
    // already null.
    if (!object)
        return E_OUTOFMEMORY;
    *out = object.Detach();
    return S_OK;
}

}  // namespace

HRESULT CreateFont(IZKRFont** font) {
    return font ? HandOut(ReferenceFont::Create(), font) : E_POINTER;
}

HRESULT CreateParagraphFormat(IZKRParagraphFormat** format) {
    return format ? HandOut(ReferenceParagraphFormat::Create(), format) : E_POINTER;
}

HRESULT CreateTextFormatting(IZKRTextFormatting** formatting) {
    return formatting ? HandOut(ReferenceTextFormatting::Create(), formatting) : E_POINTER;
}

HRESULT CreateFormattedText(IZKRFormattedText** text) {
    return text ? HandOut(ReferenceFormattedText::Create(), text) : E_POINTER;
}

}  // namespace ZKR
