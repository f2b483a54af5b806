// Makes the engine's font, paragraph format, text formatting and formatted
// text creatable by class identifier from the moment the platform library
// is loaded, so that their owners load and clone them through the
// framework.
#include "com/ClassProvider.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/ReferenceParagraphFormat.h"
#include "engine/text/ReferenceTextFormatting.h"

namespace ZKR {

namespace {

HRESULT CreateTextFormattingObject(REFIID iid, void** ppv) {
    ComPtr<ReferenceTextFormatting> formatting = ReferenceTextFormatting::Create();
    if (!formatting)
        return E_OUTOFMEMORY;
    return formatting->QueryInterface(iid, ppv);
}

constexpr zolt::PlatformClass c_Classes[] = {
    {&CLSID_ReferenceFont, &zolt::CreatePlatformObject<ReferenceFont>},
    {&CLSID_ReferenceParagraphFormat, &zolt::CreatePlatformObject<ReferenceParagraphFormat>},
    {&CLSID_ReferenceTextFormatting, &CreateTextFormattingObject},
    {&CLSID_ReferenceFormattedText, &zolt::CreatePlatformObject<ReferenceFormattedText>},
};

[[maybe_unused]] const HRESULT g_registered = zolt::RegisterClassTable<c_Classes>();

}  // namespace

}  // namespace ZKR
