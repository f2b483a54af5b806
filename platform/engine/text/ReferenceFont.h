// The engine's font (IZKRFont): what it stores, the style names and flags
// kept in step, the character width held relative to the size, and the
// variable families of FontFamilies.h. Creatable (CLSID_ReferenceFont) and
// made by the engine class factory; persistent, clonable, free-threaded.
//
// A new font: family "Sans", style "Regular", size 10, no flags, case,
// effects and spacings 0, character width equal to the size.
//
// Call record: a font given a CanvasCallRecord (RecordCalls, or every font
// made while RecordFontCalls is on) writes one line per IZKRFont call into
// it, "Font.put_Size(12)", with the name given through the record's Name()
// in place of "Font"; strings are quoted. Its Clone records into the same
// record. The record's FailCall works on these names too.
//
// Stream block: i16 version 1; BSTR family, BSTR style; f64 size; u8 bold,
// u8 italic, u8 underline; i32 case, i32 effects; f64 width factor,
// character spacing, word spacing; i32 font type, i32 option 23; f64 the
// value of Call26; BSTR named instance (null: none); u32 coordinate count
// (0 or the family's axis count), that many f64.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas/CanvasCallRecord.h"
#include "engine/persist/PersistentComObject.h"
#include "engine/text/IZKRFont.h"

ZOLT_DEFINE_GUID(CLSID_ReferenceFont, "FB4421C3-BBB0-4420-B993-C94427513FAB");

namespace ZKR {

struct FontFamily;

// Test seam: every font made from now on records its calls into `record`;
// null switches that off (fonts made before keep what they had).
void RecordFontCalls(std::shared_ptr<CanvasCallRecord> record);

class ReferenceFont final : public PersistentComObject<ReferenceFont, IZKRFont> {
public:
    ReferenceFont();
    // Null when memory runs out.
    static ComPtr<ReferenceFont> Create();

    // Records this font's calls into `record` (null: off).
    void RecordCalls(std::shared_ptr<CanvasCallRecord> record);

    // --- what tests read ---
    LONG Option23() const;
    double Value26() const;

    // IZKRFont
    HRESULT Clone(IZKRFont** copy) override;
    using ZKRClone::Clone;
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_Style(BSTR* style) override;
    HRESULT put_Style(BSTR style) override;
    HRESULT get_Size(double* size) override;
    HRESULT put_Size(double size) override;
    HRESULT get_Underline(VARIANT_BOOL* underline) override;
    HRESULT put_Underline(VARIANT_BOOL underline) override;
    HRESULT get_Case(LONG* caseWord) override;
    HRESULT put_Case(LONG caseWord) override;
    HRESULT get_Effects(LONG* effects) override;
    HRESULT put_Effects(LONG effects) override;
    HRESULT Query16(double* size) override;
    HRESULT get_CharacterWidth(double* width) override;
    HRESULT put_CharacterWidth(double width) override;
    HRESULT get_CharacterSpacing(double* spacing) override;
    HRESULT put_CharacterSpacing(double spacing) override;
    HRESULT get_WordSpacing(double* spacing) override;
    HRESULT put_WordSpacing(double spacing) override;
    HRESULT put_Option23(LONG option) override;
    HRESULT SetBoldItalic(LONG bold, LONG italic) override;
    HRESULT Query25(LONG* style) override;
    HRESULT Call26(double value) override;
    HRESULT Query27(double* value) override;
    HRESULT QueryMetrics(ZKRFontMetrics* metrics) override;
    HRESULT Query29(double* value) override;
    HRESULT get_FontType(zoltZKRFontType* type) override;
    HRESULT put_FontType(zoltZKRFontType type) override;
    HRESULT get_IsVariable(VARIANT_BOOL* variable) override;
    HRESULT get_AxisCount(LONG* count) override;
    HRESULT GetAxis(LONG index, BSTR* name, BSTR* displayName,
                    ZKRVariationAxisRange* range) override;
    HRESULT get_CoordinateCount(LONG* count) override;
    HRESULT GetCoordinates(LONG count, double* values) override;
    HRESULT SetVariationCoordinate(BSTR axis, double value) override;
    HRESULT SetVariationValues(LONG count, const double* values) override;
    HRESULT get_NamedInstanceCount(LONG* count) override;
    HRESULT get_NamedInstance(BSTR* name) override;
    HRESULT GetNamedInstance(LONG index, BSTR* name, LONG count, double* values) override;
    HRESULT put_NamedInstance(BSTR name) override;
    HRESULT Call50(LONG value) override;
    HRESULT Call51() override;
    HRESULT Call73() override;
    HRESULT Call76() override;
    HRESULT Reserved43() override { return E_NOTIMPL; }
    HRESULT Reserved44() override { return E_NOTIMPL; }
    HRESULT Reserved45() override { return E_NOTIMPL; }
    HRESULT Reserved46() override { return E_NOTIMPL; }
    HRESULT Reserved47() override { return E_NOTIMPL; }
    HRESULT Reserved48() override { return E_NOTIMPL; }
    HRESULT Reserved49() override { return E_NOTIMPL; }
    HRESULT Reserved52() override { return E_NOTIMPL; }
    HRESULT Reserved53() override { return E_NOTIMPL; }
    HRESULT Reserved54() override { return E_NOTIMPL; }
    HRESULT Reserved55() override { return E_NOTIMPL; }
    HRESULT Reserved56() override { return E_NOTIMPL; }
    HRESULT Reserved57() override { return E_NOTIMPL; }
    HRESULT Reserved58() override { return E_NOTIMPL; }
    HRESULT Reserved59() override { return E_NOTIMPL; }
    HRESULT Reserved60() override { return E_NOTIMPL; }
    HRESULT Reserved61() override { return E_NOTIMPL; }
    HRESULT Reserved62() override { return E_NOTIMPL; }
    HRESULT Reserved63() override { return E_NOTIMPL; }
    HRESULT Reserved64() override { return E_NOTIMPL; }
    HRESULT Reserved65() override { return E_NOTIMPL; }
    HRESULT Reserved66() override { return E_NOTIMPL; }
    HRESULT Reserved67() override { return E_NOTIMPL; }
    HRESULT Reserved68() override { return E_NOTIMPL; }
    HRESULT Reserved69() override { return E_NOTIMPL; }
    HRESULT Reserved70() override { return E_NOTIMPL; }
    HRESULT Reserved71() override { return E_NOTIMPL; }
    HRESULT Reserved72() override { return E_NOTIMPL; }
    HRESULT Reserved74() override { return E_NOTIMPL; }
    HRESULT Reserved75() override { return E_NOTIMPL; }

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    // Everything a font holds, copied whole by Clone.
    struct State {
        std::u16string name = u"Sans";
        std::u16string style = u"Regular";
        double size = 10.0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        LONG caseWord = 0;
        LONG effects = 0;
        double widthFactor = 1.0;  // character width / size
        double characterSpacing = 0.0;
        double wordSpacing = 0.0;
        LONG fontType = 0;
        LONG option23 = 0;
        double value26 = 0.0;
        bool hasNamedInstance = false;
        std::u16string namedInstance;     // the table's spelling
        std::vector<double> coordinates;  // empty, or one per axis
    };

    // Runs `body` under the lock, recorded as `name` with the arguments
    // `args()` gives when a record is set.
    template <class Args, class Body>
    HRESULT Call(std::string_view name, Args&& args, Body&& body);
    template <class Body>
    HRESULT Call(std::string_view name, Body&& body);

    const FontFamily* Family() const;
    void SetFamily(std::u16string_view name);

    mutable std::mutex m_mutex;
    State m_state;
    std::shared_ptr<CanvasCallRecord> m_record;
};

}  // namespace ZKR
