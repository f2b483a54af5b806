// The engine's formatted text (IZKRFormattedText, IZKRFormattedTextEx): the
// text, its runs, marks, list paragraphs and VMC range as the interface
// describes them, measured with the glyph metrics of GlyphMetrics.h in
// unwrapped lines (TextLines.h). Creatable (CLSID_ReferenceFormattedText)
// and made by the engine class factory; persistent, clonable,
// free-threaded.
//
// A new formatted text: empty, no runs, scale (1, 1), every option 0, the
// change flag clear. A run without a font is measured at a new font's size
// (10).
//
// Glyph layout (Call69): the text set as one line from (0, 0) by
// GlyphPlacement.h. Character flags: 0x10 on every unit that starts a
// cluster (all but low surrogates) until SetCharacterFlags sets others;
// they are not stored in the stream, nor are options 74 and 76.
//
// Call record: a formatted text given a CanvasCallRecord (RecordCalls, or
// every one made while RecordFormattedTextCalls is on) writes one line per
// interface call, "FormattedText.SetRange15(0, font)", objects by the
// record's names or their kind, strings quoted. Its clones record into the
// same record; FailCall works on these names too.
//
// Stream block: i16 version 1; BSTR text; five run lists (fonts, text
// draws, backgrounds, callout parts, paragraph formats), each a u32 count
// and per entry i32 start and a nested object; u32 link count, per link
// i32 start, i16 flag, BSTR url (null: none), i32 kind; u32 bullet mark
// count, per mark i32 position, i16 flag, f64 value; u32 list paragraph
// count, per entry i32 position, i32 level, i32 item, f64 value, i32 type;
// u8 VMC range present, then i32 first, i32 last, f64 x, f64 y; i32 block
// progression, i32 option 10, i32 straight baseline; i16 font fallback,
// i16 text links; f64 scale x, scale y. Positions must ascend within
// 0..length, else the block is refused.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas/CanvasCallRecord.h"
#include "engine/persist/PersistentComObject.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRFormattedText.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "ostrivel/IZKRTextDraw.h"

ZOLT_DEFINE_GUID(CLSID_ReferenceFormattedText, "67347CA1-9DD9-49A9-A0EE-953EBC8CD35C");

namespace ZKR {

// Test seam: every formatted text made from now on records its calls into
// `record`; null switches that off (those made before keep theirs).
void RecordFormattedTextCalls(std::shared_ptr<CanvasCallRecord> record);
// Test seam: formatted texts made from now on answer IZKRFormattedTextEx
// (true, the default) or not.
void OfferFormattedTextEx(bool offer);

class ReferenceFormattedText final
    : public PersistentComObject<ReferenceFormattedText, IZKRFormattedTextEx> {
public:
    ReferenceFormattedText();
    // Null when memory runs out.
    static ComPtr<ReferenceFormattedText> Create();

    // Records this text's calls into `record` (null: off).
    void RecordCalls(std::shared_ptr<CanvasCallRecord> record);
    // Whether this text answers IZKRFormattedTextEx.
    void OfferEx(bool offer);

    // --- what tests read ---
    LONG BlockProgression() const;
    LONG Option10() const;
    SHORT FontFallback() const;
    LONG FinishCount() const;
    BOOL StraightBaseline() const;
    SHORT TextLinks() const;
    double ScaleX() const;
    double ScaleY() const;
    SHORT Option74() const;
    SHORT MultipartOption() const;
    // How many glyph layouts (Call69) this text has made.
    LONG LayoutCount() const;

    HRESULT QueryInterface(REFIID iid, void** ppv) override;

    // IZKRFormattedText
    HRESULT SetText(BSTR text, IZKRFont* font, IZKRParagraphFormat* format,
                    IZKRTextDraw* draw) override;
    HRESULT SetPlainText(BSTR text, IZKRFont* font, IZKRParagraphFormat* format,
                         IZKRTextDraw* draw) override;
    HRESULT put_Text(BSTR text) override;
    HRESULT get_Text(BSTR* text) override;
    HRESULT Call7(BSTR* text) override;
    HRESULT put_BlockProgression(zoltZKRBlockProgression progression) override;
    HRESULT Query9(LONG* value) override;
    HRESULT put_Option10(LONG option) override;
    HRESULT ApplyTextFormatting(BSTR text, IZKRTextFormatting* formatting) override;
    HRESULT SetParagraphFormat12(LONG position, IZKRParagraphFormat* format) override;
    HRESULT Query13(LONG* count) override;
    HRESULT QueryRun14(LONG index, LONG* start, IZKRParagraphFormat** format) override;
    HRESULT SetRange15(LONG start, IZKRFont* font) override;
    HRESULT Query16(LONG* count) override;
    HRESULT QueryRun17(LONG index, LONG* start, IZKRFont** font) override;
    HRESULT IsVisible(SHORT* visible) override;
    HRESULT HasClipping(SHORT* clipping) override;
    HRESULT QueryInflateCoefs(double* factor, double* value) override;
    HRESULT QueryModifiedGSFlags(LONG* flags) override;
    HRESULT SetRange22(LONG position, IZKRTextDraw* draw) override;
    HRESULT get_TextDrawCount(LONG* count) override;
    HRESULT get_TextDraw(LONG index, LONG* start, IZKRTextDraw** draw) override;
    HRESULT SetRange25(LONG position, IZKRTextDraw* background) override;
    HRESULT get_RunCount(LONG* count) override;
    HRESULT get_Run(LONG index, LONG* start, IUnknown** attribute) override;
    HRESULT SetRange28(LONG position, IUnknown* properties) override;
    HRESULT get_PartRunCount(LONG* count) override;
    HRESULT GetPartRun(LONG index, LONG* start, IUnknown** properties) override;
    HRESULT SetRange31(LONG position, double x, double y) override;
    HRESULT SetRange32(LONG last) override;
    HRESULT GetVMCRange(LONG* first, LONG* last, double* x, double* y) override;
    HRESULT Scale(double sx, double sy, SHORT flag) override;
    HRESULT SetParagraph38(LONG position, VARIANT_BOOL on, BSTR url, LONG kind) override;
    HRESULT Query39(LONG* count) override;
    HRESULT QueryLink40(LONG index, LONG* start, SHORT* flag, BSTR* url, LONG* kind) override;
    HRESULT SetList41(LONG position, LONG level, LONG item, double value, LONG type) override;
    HRESULT get_ListParagraphCount(LONG* count) override;
    HRESULT GetListParagraph(LONG index, LONG* start, LONG* level, LONG* number, double* value,
                             LONG* type) override;
    HRESULT SetList44(LONG position, SHORT flag, double value) override;
    HRESULT Query45(LONG* count) override;
    HRESULT QueryList46(LONG index, LONG* position, SHORT* flag, double* value) override;
    HRESULT Query48(const LONG* characters, LONG* position, LONG count) override;
    HRESULT UpdateMetrics(Trelmar::DRect* extent, double* m1, double* m2) override;
    HRESULT Finish53() override;
    HRESULT Clone(IZKRFormattedText** copy) override;
    using ZKRClone::Clone;
    HRESULT put_Modified(VARIANT_BOOL modified) override;
    HRESULT get_Modified(VARIANT_BOOL* modified) override;
    HRESULT put_Option63(SHORT fallback) override;
    HRESULT Query64(SHORT* fallback) override;
    HRESULT Call65(BOOL straight) override;

    // IZKRFormattedTextEx
    HRESULT put_EnableTextLinks(SHORT enable) override;
    HRESULT Query80(const LONG* characters, LONG* position, LONG count, SHORT option) override;
    HRESULT Query67(LONG* length) override;
    HRESULT CopyCharacters(LONG count, OLECHAR* buffer) override;
    HRESULT Call69(LONG first, const Trelmar::Transformation2D* matrix, void* reserved,
                   LONG capacity, ZKRGlyphLayoutRecord* records, LONG* needed,
                   VARIANT_BOOL* complete) override;
    HRESULT Call70(LONG count, ULONG* words) override;
    HRESULT ReplaceCharacters(LONG count, const OLECHAR* characters) override;
    HRESULT GetCharacterFlags(LONG count, ULONG* flags) override;
    HRESULT SetCharacterFlags(LONG count, const ULONG* flags) override;
    HRESULT put_Option74(SHORT option) override;
    HRESULT put_Option76(SHORT option) override;
    HRESULT get_Option77(SHORT* option) override;

    HRESULT Reserved35() override { return E_NOTIMPL; }
    HRESULT Reserved36() override { return E_NOTIMPL; }
    HRESULT Reserved37() override { return E_NOTIMPL; }
    HRESULT Reserved47() override { return E_NOTIMPL; }
    HRESULT Reserved49() override { return E_NOTIMPL; }
    HRESULT Reserved50() override { return E_NOTIMPL; }
    HRESULT Reserved51() override { return E_NOTIMPL; }
    HRESULT Reserved54() override { return E_NOTIMPL; }
    HRESULT Reserved55() override { return E_NOTIMPL; }
    HRESULT Reserved56() override { return E_NOTIMPL; }
    HRESULT Reserved58() override { return E_NOTIMPL; }
    HRESULT Reserved59() override { return E_NOTIMPL; }
    HRESULT Reserved62() override { return E_NOTIMPL; }
    HRESULT Reserved66() override { return E_NOTIMPL; }
    HRESULT Reserved75() override { return E_NOTIMPL; }
    HRESULT Reserved79() override { return E_NOTIMPL; }

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

    // --- the stored entries ---
    template <class T>
    struct ObjectRun {
        LONG start = 0;
        ComPtr<T> object;
    };
    struct LinkRun {
        LONG start = 0;
        SHORT flag = 0;  // -1 on, 0 off
        bool hasUrl = false;
        std::u16string url;
        LONG kind = 0;
    };
    struct BulletMark {
        LONG start = 0;
        SHORT flag = 0;
        double value = 0.0;
    };
    struct ListParagraph {
        LONG start = 0;
        LONG level = 0;
        LONG item = 0;
        double value = 0.0;
        LONG type = 0;
    };
    struct VmcRange {
        LONG first = 0;
        LONG last = 0;
        double x = 0.0;
        double y = 0.0;
    };
    // Everything a formatted text holds, copied whole by Clone.
    struct State {
        std::u16string text;
        std::vector<ObjectRun<IZKRFont>> fonts;
        std::vector<ObjectRun<IZKRTextDraw>> draws;
        std::vector<ObjectRun<IZKRTextDraw>> backgrounds;
        std::vector<ObjectRun<IUnknown>> parts;
        std::vector<ObjectRun<IZKRParagraphFormat>> formats;
        std::vector<LinkRun> links;
        std::vector<BulletMark> bullets;
        std::vector<ListParagraph> lists;
        std::optional<VmcRange> vmc;
        LONG blockProgression = 0;
        LONG option10 = 0;
        SHORT fallback = 0;
        BOOL straight = 0;
        SHORT textLinks = 0;
        double sx = 1.0;
        double sy = 1.0;
        // Set character flags, one per unit; empty (or of another length):
        // the cluster flags of the text.
        std::vector<ULONG> flags;
        SHORT option74 = 0;
        SHORT multipart = 0;
        bool modified = false;
    };

private:
    // Runs `body` under the lock, recorded as `name` with the arguments
    // `args` gives when a record is set.
    template <class Args, class Body>
    HRESULT Call(std::string_view name, Args&& args, Body&& body);
    template <class Body>
    HRESULT Call(std::string_view name, Body&& body);
    // The same for a body that takes the lock itself (it calls others'
    // objects, which must not run under it).
    template <class Args, class Body>
    HRESULT CallUnlocked(std::string_view name, Args&& args, Body&& body);

    // The three calls every kind of object run answers: set from a
    // position on, count, and the run at an index.
    template <class T>
    HRESULT SetObjectRun(std::string_view name, std::vector<ObjectRun<T>> State::*runs,
                         LONG position, T* object, const char* label);
    template <class T>
    HRESULT CountRuns(std::string_view name, std::vector<ObjectRun<T>> State::*runs, LONG* count);
    template <class T>
    HRESULT QueryObjectRun(std::string_view name, std::vector<ObjectRun<T>> State::*runs,
                           LONG index, LONG* start, T** out);

    State Snapshot() const;
    // The text-draw runs, whose draws are asked outside the lock.
    std::vector<ObjectRun<IZKRTextDraw>> TextDraws() const;
    // Under the lock.
    LONG Length() const { return static_cast<LONG>(m_state.text.size()); }
    bool IsPosition(LONG position) const { return position >= 0 && position <= Length(); }
    HRESULT Insert(const LONG* characters, LONG* position, LONG count);
    // The font size of every unit; asks the fonts, so not under the lock.
    static std::vector<double> UnitSizes(const State& s);
    void Reset(BSTR text, IZKRFont* font, IZKRParagraphFormat* format, IZKRTextDraw* draw);

    mutable std::mutex m_mutex;
    State m_state;
    LONG m_finishCount = 0;
    LONG m_layoutCount = 0;
    bool m_offerEx = true;
    std::shared_ptr<CanvasCallRecord> m_record;
};

}  // namespace ZKR
