// The engine's text formatting (IZKRTextFormatting): a font, a paragraph
// format and a text draw, each held by reference and each possibly null,
// with the orientation and the option word. Creatable
// (CLSID_ReferenceTextFormatting) and made by the engine class factory;
// persistent, clonable, free-threaded.
//
// A new text formatting: a new font, a new (left, top) paragraph format,
// no text draw, orientation 0, option 0.
//
// Stream block: i16 version 1; the font, the paragraph format and the text
// draw as nested objects (Qon::SaveObject; none for null); i32 orientation,
// i32 option.
#pragma once

#include <mutex>

#include "engine/persist/PersistentComObject.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/IZKRTextFormatting.h"
#include "ostrivel/IZKRTextDraw.h"

ZOLT_DEFINE_GUID(CLSID_ReferenceTextFormatting, "54F5B64D-FA04-42D8-BB80-63662FCD5DB6");

namespace ZKR {

class ReferenceTextFormatting final
    : public PersistentComObject<ReferenceTextFormatting, IZKRTextFormatting> {
public:
    // With a new font and paragraph format; null when memory runs out.
    static ComPtr<ReferenceTextFormatting> Create();

    // IZKRTextFormatting
    HRESULT get_Font(IZKRFont** font) override;
    HRESULT putref_Font(IZKRFont* font) override;
    HRESULT get_ParagraphFormat(IZKRParagraphFormat** format) override;
    HRESULT Query6(LONG* option) override;
    HRESULT putref_ParagraphFormat(IZKRParagraphFormat* format) override;
    HRESULT get_TextDraw(IZKRTextDraw** draw) override;
    HRESULT putref_TextDraw(IZKRTextDraw* draw) override;
    HRESULT get_Vertical(LONG* vertical) override;
    HRESULT put_Vertical(LONG vertical) override;
    HRESULT put_Option(LONG option) override;
    HRESULT CopyTo(IZKRTextFormatting** copy) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    struct State {
        ComPtr<IZKRFont> font;
        ComPtr<IZKRParagraphFormat> format;
        ComPtr<IZKRTextDraw> draw;
        LONG vertical = 0;
        LONG option = 0;
    };
    State Snapshot() const;

    mutable std::mutex m_mutex;
    State m_state;
};

}  // namespace ZKR
