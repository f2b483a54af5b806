/*
 * Keeps a formatted text as one UTF-16 string plus lists of entries sorted by start position, each
 * giving a font, paragraph format, text draw, background, property set, link, list paragraph or
 * bullet from there. Methods that touch only this state go through Call, which runs the body under
 * the object's mutex. Those that ask fonts, draws or other foreign objects go through CallUnlocked
 * and first copy what they need under a short lock. Whole-text setters reset the lists, put_Text
 * and Insert adjust the starts, and measuring and glyph layout work from a snapshot expanded into
 * one font size per unit.
 */
#include "engine/text/ReferenceFormattedText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/Results.h"
#include "engine/text/GlyphMetrics.h"
#include "engine/text/GlyphPlacement.h"
#include "engine/text/IZKRTextFormatting.h"
#include "engine/text/RecordedCall.h"
#include "engine/text/TextLines.h"
#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

using CanvasFormat::Args;
using CanvasFormat::Text;
using State = ReferenceFormattedText::State;
using LinkRun = ReferenceFormattedText::LinkRun;
using BulletMark = ReferenceFormattedText::BulletMark;
using ListParagraph = ReferenceFormattedText::ListParagraph;
using VmcRange = ReferenceFormattedText::VmcRange;

namespace {

// A run's font size when it has no font: a new font's.
constexpr double c_DefaultEm = 10.0;

// Guards the two defaults below, which the setters write and the constructor reads, possibly on
// different threads.
std::mutex g_newTextMutex;
std::shared_ptr<CanvasCallRecord> g_newTextRecord;
bool g_offerEx = true;

// The length comes from the BSTR's prefix and not from a terminator, so embedded null units
// survive. A null BSTR reads as empty text.
std::u16string_view View(BSTR text) {
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// Empty text still gives an allocated BSTR of length zero, so a null result can only mean that
// memory ran out.
HRESULT CopyOut(std::u16string_view text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// --- entry lists, each in ascending start order ---

// An entry that runs from its start on: every entry at or after it goes.
template <class Entry>
void SetFrom(std::vector<Entry>& entries, Entry entry) {
    // What is left starts before the new entry, so appending keeps the order and leaves one entry
    // per start. With starts 0, 4 and 9, setting 4 leaves 0 and the new 4; the entry at 9 is gone
    // too.
    std::erase_if(entries, [&](const Entry& e) { return e.start >= entry.start; });
    entries.push_back(std::move(entry));
}

// An entry of its own position only: the one there is replaced.
template <class Entry>
void SetAt(std::vector<Entry>& entries, Entry entry) {
    // The binary search relies on the ascending order and inserting at its result preserves it.
    // With starts 1 and 6, setting 4 gives 1, 4, 6, and setting 6 replaces only the last.
    auto it = std::lower_bound(entries.begin(), entries.end(), entry.start,
                               [](const Entry& e, LONG start) { return e.start < start; });
    if (it != entries.end() && it->start == entry.start)
        *it = std::move(entry);
    else
        entries.insert(it, std::move(entry));
}

// Moves entries behind an insertion. The comparison is strict, so an entry starting exactly at the
// insertion point stays and takes in the new units: with 3 units inserted at 5, a start of 5 stays
// 5 and a start of 6 becomes 9.
template <class Entry>
void ShiftAfter(std::vector<Entry>& entries, LONG position, LONG count) {
    for (Entry& e : entries)
        if (e.start > position)
            e.start += count;
}

// Starts limited to `length`; of the entries brought to one start the last
// stays, as it is the one in effect from there.
template <class Entry>
void Clamp(std::vector<Entry>& entries, LONG length) {
    // Limiting keeps the ascending order, so equal starts can only be neighbours and one pass over
    // pairs finds them. Starts 0, 3 and 8 limited to 3 become 0, 3, 3, and the entry that came
    // from 8 remains at 3.
    for (Entry& e : entries)
        e.start = std::min(e.start, length);
    // After an erase the next entry has moved to i, so i must not advance. Writing the test as i +
    // 1 < size also keeps an empty list from wrapping around, which size - 1 would do.
    for (size_t i = 0; i + 1 < entries.size();) {
        if (entries[i].start == entries[i + 1].start)
            entries.erase(entries.begin() + static_cast<ptrdiff_t>(i));
        else
            ++i;
    }
}

// Gives null for an index outside the list. The pointer leads into the vector, so it holds only
// while the lock is kept and the list is not changed.
template <class Entry>
const Entry* At(const std::vector<Entry>& entries, LONG index) {
    if (index < 0 || static_cast<size_t>(index) >= entries.size())
        return nullptr;
    return &entries[static_cast<size_t>(index)];
}

// Copies of the held objects for Clone; an object held in several places
// is copied once.
class ObjectCopier {
public:
    // Replaces the object in each run by its copy, in place; runs without an object are skipped. A
    // failure midway leaves some runs already replaced, so this must work on a State the caller
    // can throw away.
    template <class T, class Make>
    HRESULT CopyRuns(std::vector<ReferenceFormattedText::ObjectRun<T>>& runs, Make make) {
        for (auto& run : runs) {
            if (!run.object)
                continue;
            // COM gives one IUnknown pointer per object whichever interface it is reached by, so
            // this key recognises an object held under different interface types.
            const ComPtr<IUnknown> key = QueryAs<IUnknown>(run.object.Get());
            ComPtr<IUnknown> copy;
            for (const auto& [source, made] : m_copies)
                if (source == key)
                    copy = made;
            if (!copy) {
                ComPtr<T> made;
                const HRESULT hr = make(run.object.Get(), &made);
                if (FAILED(hr))
                    return hr;
                // A maker that reports success without an object is turned into a failure, since
                // the run would otherwise lose its object silently.
                if (!made)
                    return E_FAIL;
                copy = QueryAs<IUnknown>(made.Get());
                m_copies.emplace_back(key, copy);
            }
            // The copy is remembered as IUnknown and has to be asked for the run's own interface
            // again. This step also serves a copy first made for another list.
            run.object = QueryAs<T>(copy.Get());
            if (!run.object)
                return E_NOINTERFACE;
        }
        return S_OK;
    }

private:
    // Pairs of source and copy. Holding a reference to the source keeps it alive after its run has
    // been overwritten, so its address cannot be reused by a new object and mistaken for it.
    std::vector<std::pair<ComPtr<IUnknown>, ComPtr<IUnknown>>> m_copies;
};

// One copier serves the five lists, so sharing between lists survives: a draw used both as text
// draw and as background is duplicated once and the copy stands in both places. The first failure
// stops the work and leaves `s` half converted.
HRESULT CopyObjects(State& s) {
    ObjectCopier copier;
    HRESULT hr = copier.CopyRuns(
        s.fonts, [](IZKRFont* f, ComPtr<IZKRFont>* c) { return f->Clone(c->Put()); });
    if (SUCCEEDED(hr))
        hr = copier.CopyRuns(s.formats, [](IZKRParagraphFormat* f, ComPtr<IZKRParagraphFormat>* c) {
            return f->Clone(c->Put());
        });
    // Text draws and backgrounds have the same interface type, so both lists use this maker.
    auto duplicate = [](IZKRTextDraw* d, ComPtr<IZKRTextDraw>* c) {
        return d->DuplicateTextDraw(c->Put());
    };
    if (SUCCEEDED(hr))
        hr = copier.CopyRuns(s.draws, duplicate);
    if (SUCCEEDED(hr))
        hr = copier.CopyRuns(s.backgrounds, duplicate);
    // A property set that cannot clone itself is shared.
    if (SUCCEEDED(hr))
        hr = copier.CopyRuns(s.parts, [](IUnknown* p, ComPtr<IUnknown>* c) {
            const ComPtr<IClone> clonable = QueryAs<IClone>(p);
            // Handing back the source as its own copy lets CopyRuns treat sharing like any other
            // result, without a special case.
            if (!clonable) {
                *c = ComPtr<IUnknown>(p);
                return S_OK;
            }
            ComPtr<IClone> clone;
            const HRESULT made = clonable->Clone(clone.Put());
            if (SUCCEEDED(made))
                *c = QueryAs<IUnknown>(clone.Get());
            return made;
        });
    return hr;
}

// The caller receives a reference of its own and must release it. An entry without an object is a
// valid answer: null with S_OK.
template <class T>
HRESULT HandOut(const ComPtr<T>& object, T** out) {
    *out = object.Get();
    if (*out)
        (*out)->AddRef();
    return S_OK;
}

}  // namespace

// Reaches only texts constructed afterwards, since the constructor takes its own copy of the
// pointer. RecordCalls changes a text that already exists.
void RecordFormattedTextCalls(std::shared_ptr<CanvasCallRecord> record) {
    std::lock_guard<std::mutex> lock(g_newTextMutex);
    g_newTextRecord = std::move(record);
}

// Sets the default for texts made from now on; the member OfferEx changes a single existing text.
void OfferFormattedTextEx(bool offer) {
    std::lock_guard<std::mutex> lock(g_newTextMutex);
    g_offerEx = offer;
}

// Copies the defaults into the object, so later changes to them do not reach it. Clone overwrites
// both values with those of its source.
ReferenceFormattedText::ReferenceFormattedText() {
    std::lock_guard<std::mutex> lock(g_newTextMutex);
    m_record = g_newTextRecord;
    m_offerEx = g_offerEx;
}

ComPtr<ReferenceFormattedText> ReferenceFormattedText::Create() {
    return MakeComObject<ReferenceFormattedText>();
}

// A call already under way holds its own reference to the previous record and finishes with that
// one; the new record counts from the next call.
void ReferenceFormattedText::RecordCalls(std::shared_ptr<CanvasCallRecord> record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_record = std::move(record);
}

void ReferenceFormattedText::OfferEx(bool offer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_offerEx = offer;
}

// This reader and those after it, down to ScaleY, take the lock directly instead of going through
// Call, so reading a value adds no line to the call record.
LONG ReferenceFormattedText::BlockProgression() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.blockProgression;
}

LONG ReferenceFormattedText::Option10() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.option10;
}

SHORT ReferenceFormattedText::FontFallback() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.fallback;
}

// Counts Finish53 calls on this object. The counter lies outside State, so a clone does not
// inherit it.
LONG ReferenceFormattedText::FinishCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finishCount;
}

BOOL ReferenceFormattedText::StraightBaseline() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.straight;
}

SHORT ReferenceFormattedText::TextLinks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.textLinks;
}

// The running product of the factors given to Scale, not the last factor.
double ReferenceFormattedText::ScaleX() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.sx;
}

double ReferenceFormattedText::ScaleY() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.sy;
}

// While the switch is off, the Ex interface is refused here even though the class implements it.
// COM wants the out pointer nulled on refusal. The lock ends with the outer if, so the base class
// is called without it.
HRESULT ReferenceFormattedText::QueryInterface(REFIID iid, void** ppv) {
    if (iid == iid_of<IZKRFormattedTextEx>()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_offerEx) {
            if (ppv)
                *ppv = nullptr;
            return ppv ? E_NOINTERFACE : E_POINTER;
        }
    }
    return PersistentComObject::QueryInterface(iid, ppv);
}

// Runs the body without the object's lock, for bodies that call foreign objects, which might call
// back into this text. Such a body has to lock for itself wherever it touches m_state. The local
// shared_ptr keeps the record alive through the call even if RecordCalls replaces it meanwhile.
template <class Args, class Body>
HRESULT ReferenceFormattedText::CallUnlocked(std::string_view name, Args&& args, Body&& body) {
    std::shared_ptr<CanvasCallRecord> record;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        record = m_record;
    }
    return RunRecordedCall(record.get(), static_cast<IZKRFormattedText*>(this), "FormattedText",
                           name, args, body);
}

// The lock is taken around the body only. `args` therefore runs outside it and must use just the
// caller's parameters, never m_state. The mutex is not recursive, so a body must not use Call,
// CallUnlocked or a locking reader of the same text.
template <class Args, class Body>
HRESULT ReferenceFormattedText::Call(std::string_view name, Args&& args, Body&& body) {
    return CallUnlocked(name, args, [&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        return body();
    });
}

// The form for methods that have no arguments worth recording, such as getters with only out
// pointers.
template <class Body>
HRESULT ReferenceFormattedText::Call(std::string_view name, Body&& body) {
    return Call(
        name, [] { return std::string(); }, std::forward<Body>(body));
}

// Returns a copy whose ComPtrs hold references, so the draws can be asked after the lock is gone
// even if another thread replaces the runs meanwhile.
std::vector<ReferenceFormattedText::ObjectRun<IZKRTextDraw>> ReferenceFormattedText::TextDraws()
    const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.draws;
}

// Copies the lists but shares the objects in them, unlike Clone, which duplicates the objects as
// well.
State ReferenceFormattedText::Snapshot() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

// Shared by the whole-text setters; the caller must hold the lock. Fonts, formats and draws each
// get one entry at 0 even for a null object, so their counts read 1 afterwards. Scale, block
// progression and the option switches are not touched.
void ReferenceFormattedText::Reset(BSTR text, IZKRFont* font, IZKRParagraphFormat* format,
                                   IZKRTextDraw* draw) {
    State& s = m_state;
    s.text.assign(View(text));
    s.fonts = {{0, ComPtr<IZKRFont>(font)}};
    s.formats = {{0, ComPtr<IZKRParagraphFormat>(format)}};
    s.draws = {{0, ComPtr<IZKRTextDraw>(draw)}};
    s.backgrounds.clear();
    s.parts.clear();
    s.links.clear();
    s.bullets.clear();
    s.lists.clear();
    s.vmc.reset();
    // With no set flags, FlagsOf derives them from the new text.
    s.flags.clear();
    s.modified = true;
}

// Drops the earlier formatting along with the text. put_Text is the one to use when the runs have
// to survive.
HRESULT ReferenceFormattedText::SetText(BSTR text, IZKRFont* font, IZKRParagraphFormat* format,
                                        IZKRTextDraw* draw) {
    return Call(
        "SetText",
        [&](CanvasCallRecord& r) {
            return Args(Text(text), r.Label(font, "font"), r.Label(format, "format"),
                        r.Label(draw, "draw"));
        },
        [&] {
            Reset(text, font, format, draw);
            return S_OK;
        });
}

// Has the same effect as SetText and differs only in the name recorded.
HRESULT ReferenceFormattedText::SetPlainText(BSTR text, IZKRFont* font, IZKRParagraphFormat* format,
                                             IZKRTextDraw* draw) {
    return Call(
        "SetPlainText",
        [&](CanvasCallRecord& r) {
            return Args(Text(text), r.Label(font, "font"), r.Label(format, "format"),
                        r.Label(draw, "draw"));
        },
        [&] {
            Reset(text, font, format, draw);
            return S_OK;
        });
}

// Works like SetText, but with the font, paragraph format and draw taken from one formatting
// object.
HRESULT ReferenceFormattedText::ApplyTextFormatting(BSTR text, IZKRTextFormatting* formatting) {
    return CallUnlocked(
        "ApplyTextFormatting",
        [&](CanvasCallRecord& r) { return Args(Text(text), r.Label(formatting, "formatting")); },
        [&]() -> HRESULT {
            if (!formatting)
                return E_POINTER;
            // The formatting is another's object: read before the lock.
            ComPtr<IZKRFont> font;
            ComPtr<IZKRParagraphFormat> format;
            ComPtr<IZKRTextDraw> draw;
            // The getters stop at the first failure, and Reset runs only after the three have
            // succeeded, so a failing formatting object leaves the text as it was.
            HRESULT hr = formatting->get_Font(font.Put());
            if (SUCCEEDED(hr))
                hr = formatting->get_ParagraphFormat(format.Put());
            if (SUCCEEDED(hr))
                hr = formatting->get_TextDraw(draw.Put());
            if (FAILED(hr))
                return hr;
            // From here only the object's own state is touched, so the lock can be taken. It
            // covers the whole Reset, and other threads see either the old text or the new one.
            std::lock_guard<std::mutex> lock(m_mutex);
            Reset(text, font.Get(), format.Get(), draw.Get());
            return S_OK;
        });
}

// Changes the characters but keeps the formatting, pulling starts beyond the new end back to it.
// With fonts at 0 and 6, a new text of 4 units leaves them at 0 and 4, the second covering no
// unit. A longer text is covered by the last runs.
HRESULT ReferenceFormattedText::put_Text(BSTR text) {
    return Call(
        "put_Text", [&] { return Text(text); },
        [&] {
            State& s = m_state;
            s.text.assign(View(text));
            s.flags.clear();
            const LONG length = Length();
            Clamp(s.fonts, length);
            Clamp(s.draws, length);
            Clamp(s.backgrounds, length);
            Clamp(s.parts, length);
            Clamp(s.formats, length);
            Clamp(s.links, length);
            Clamp(s.bullets, length);
            Clamp(s.lists, length);
            // `last` is inclusive, so its limit is length - 1 while `first` may equal the length.
            // A range lying wholly behind the cut ends as first = length, last = length - 1, which
            // is empty: 6 to 8 cut to 4 units gives 4 and 3.
            if (s.vmc) {
                s.vmc->first = std::min(s.vmc->first, length);
                s.vmc->last = std::min(s.vmc->last, length - 1);
            }
            s.modified = true;
            return S_OK;
        });
}

// A null pointer is refused before Call and so before any recording; the same goes for the other
// getters that test their pointers first.
HRESULT ReferenceFormattedText::get_Text(BSTR* text) {
    if (!text)
        return E_POINTER;
    *text = nullptr;
    return Call("get_Text", [&] { return CopyOut(m_state.text, text); });
}

// Answers the same characters as get_Text, under its own name in the record.
HRESULT ReferenceFormattedText::Call7(BSTR* text) {
    if (!text)
        return E_POINTER;
    *text = nullptr;
    return Call("Call7", [&] { return CopyOut(m_state.text, text); });
}

// Stores the value without setting `modified`, unlike the setters of text and runs. The same holds
// for put_Option10, put_Option63, Call65, put_EnableTextLinks, put_Option74 and put_Option76.
HRESULT ReferenceFormattedText::put_BlockProgression(zoltZKRBlockProgression progression) {
    return Call(
        "put_BlockProgression", [&] { return Args(static_cast<int32_t>(progression)); },
        [&] {
            m_state.blockProgression = progression;
            return S_OK;
        });
}

// The answer is the constant 0 and depends on no state.
HRESULT ReferenceFormattedText::Query9(LONG* value) {
    if (!value)
        return E_POINTER;
    return Call("Query9", [&] {
        *value = 0;
        return S_OK;
    });
}

HRESULT ReferenceFormattedText::put_Option10(LONG option) {
    return Call(
        "put_Option10", [&] { return Args(option); },
        [&] {
            m_state.option10 = option;
            return S_OK;
        });
}

// Common body of the object run setters; the member pointer picks the list. As SetFrom drops what
// starts at or after `position`, runs have to be set from front to back: setting 0 and then 5
// leaves two runs, setting 5 and then 0 leaves one. A null object is accepted and makes a run
// without one.
template <class T>
HRESULT ReferenceFormattedText::SetObjectRun(std::string_view name,
                                             std::vector<ObjectRun<T>> State::*runs, LONG position,
                                             T* object, const char* label) {
    return Call(
        name, [&](CanvasCallRecord& r) { return Args(position, r.Label(object, label)); },
        [&] {
            if (!IsPosition(position))
                return E_INVALIDARG;
            SetFrom(m_state.*runs, {position, ComPtr<T>(object)});
            m_state.modified = true;
            return S_OK;
        });
}

// Counts entries, including those whose object is null. Valid indexes for the matching query run
// from 0 to this count less one.
template <class T>
HRESULT ReferenceFormattedText::CountRuns(std::string_view name,
                                          std::vector<ObjectRun<T>> State::*runs, LONG* count) {
    if (!count)
        return E_POINTER;
    return Call(name, [&] {
        *count = static_cast<LONG>((m_state.*runs).size());
        return S_OK;
    });
}

// `index` is the place in the list, not a text position. On a bad index *out is null but *start is
// left unwritten, so callers must look at the result first.
template <class T>
HRESULT ReferenceFormattedText::QueryObjectRun(std::string_view name,
                                               std::vector<ObjectRun<T>> State::*runs, LONG index,
                                               LONG* start, T** out) {
    if (!start || !out)
        return E_POINTER;
    *out = nullptr;
    return Call(
        name, [&] { return Args(index); },
        [&] {
            const auto* run = At(m_state.*runs, index);
            if (!run)
                return ZKR_E_OUTOFRANGE;
            *start = run->start;
            return HandOut(run->object, out);
        });
}

// --- the six run kinds ---

HRESULT ReferenceFormattedText::SetParagraphFormat12(LONG position, IZKRParagraphFormat* format) {
    return SetObjectRun("SetParagraphFormat12", &State::formats, position, format, "format");
}

HRESULT ReferenceFormattedText::Query13(LONG* count) {
    return CountRuns("Query13", &State::formats, count);
}

HRESULT ReferenceFormattedText::QueryRun14(LONG index, LONG* start, IZKRParagraphFormat** format) {
    return QueryObjectRun("QueryRun14", &State::formats, index, start, format);
}

HRESULT ReferenceFormattedText::SetRange15(LONG start, IZKRFont* font) {
    return SetObjectRun("SetRange15", &State::fonts, start, font, "font");
}

HRESULT ReferenceFormattedText::Query16(LONG* count) {
    return CountRuns("Query16", &State::fonts, count);
}

HRESULT ReferenceFormattedText::QueryRun17(LONG index, LONG* start, IZKRFont** font) {
    return QueryObjectRun("QueryRun17", &State::fonts, index, start, font);
}

HRESULT ReferenceFormattedText::SetRange22(LONG position, IZKRTextDraw* draw) {
    return SetObjectRun("SetRange22", &State::draws, position, draw, "draw");
}

HRESULT ReferenceFormattedText::get_TextDrawCount(LONG* count) {
    return CountRuns("get_TextDrawCount", &State::draws, count);
}

HRESULT ReferenceFormattedText::get_TextDraw(LONG index, LONG* start, IZKRTextDraw** draw) {
    return QueryObjectRun("get_TextDraw", &State::draws, index, start, draw);
}

HRESULT ReferenceFormattedText::SetRange25(LONG position, IZKRTextDraw* background) {
    return SetObjectRun("SetRange25", &State::backgrounds, position, background, "background");
}

HRESULT ReferenceFormattedText::get_RunCount(LONG* count) {
    return CountRuns("get_RunCount", &State::backgrounds, count);
}

// Stands apart from QueryObjectRun because the list holds IZKRTextDraw while the caller wants
// IUnknown. Detach passes the queried reference on to the caller, who must release it. A run
// without a background gives null and S_OK.
HRESULT ReferenceFormattedText::get_Run(LONG index, LONG* start, IUnknown** attribute) {
    if (!start || !attribute)
        return E_POINTER;
    *attribute = nullptr;
    return Call(
        "get_Run", [&] { return Args(index); },
        [&] {
            const auto* run = At(m_state.backgrounds, index);
            if (!run)
                return ZKR_E_OUTOFRANGE;
            *start = run->start;
            if (run->object)
                *attribute = QueryAs<IUnknown>(run->object.Get()).Detach();
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::SetRange28(LONG position, IUnknown* properties) {
    return SetObjectRun("SetRange28", &State::parts, position, properties, "properties");
}

HRESULT ReferenceFormattedText::get_PartRunCount(LONG* count) {
    return CountRuns("get_PartRunCount", &State::parts, count);
}

HRESULT ReferenceFormattedText::GetPartRun(LONG index, LONG* start, IUnknown** properties) {
    return QueryObjectRun("GetPartRun", &State::parts, index, start, properties);
}

// A link entry holds until the next one starts, and like the object runs it removes those at or
// after its position.
HRESULT ReferenceFormattedText::SetParagraph38(LONG position, VARIANT_BOOL on, BSTR url,
                                               LONG kind) {
    return Call(
        "SetParagraph38", [&] { return Args(position, on, Text(url), kind); },
        [&] {
            if (!IsPosition(position))
                return E_INVALIDARG;
            LinkRun link;
            link.start = position;
            // Any nonzero VARIANT_BOOL is stored as -1, so QueryLink40 returns only -1 or 0.
            link.flag = on ? SHORT(-1) : SHORT(0);
            // Remembers whether a URL was given at all, because a null BSTR and an empty one both
            // read as an empty string afterwards.
            link.hasUrl = url != nullptr;
            link.url.assign(View(url));
            link.kind = kind;
            SetFrom(m_state.links, std::move(link));
            m_state.modified = true;
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::Query39(LONG* count) {
    if (!count)
        return E_POINTER;
    return Call("Query39", [&] {
        *count = static_cast<LONG>(m_state.links.size());
        return S_OK;
    });
}

// `url` may be null if the caller does not want it. For a link set without a URL, *url comes back
// null and not as an empty string.
HRESULT ReferenceFormattedText::QueryLink40(LONG index, LONG* start, SHORT* flag, BSTR* url,
                                            LONG* kind) {
    if (!start || !flag || !kind)
        return E_POINTER;
    if (url)
        *url = nullptr;
    return Call(
        "QueryLink40", [&] { return Args(index); },
        [&] {
            const LinkRun* link = At(m_state.links, index);
            if (!link)
                return ZKR_E_OUTOFRANGE;
            // The one step that can fail comes first, so when memory runs out the other outputs
            // are still unwritten.
            if (url && link->hasUrl) {
                const HRESULT hr = CopyOut(link->url, url);
                if (FAILED(hr))
                    return hr;
            }
            *start = link->start;
            *flag = link->flag;
            *kind = link->kind;
            return S_OK;
        });
}

// --- list paragraphs, bullet marks, the VMC range ---

HRESULT ReferenceFormattedText::SetList41(LONG position, LONG level, LONG item, double value,
                                          LONG type) {
    return Call(
        "SetList41", [&] { return Args(position, level, item, value, type); },
        [&] {
            if (!IsPosition(position))
                return E_INVALIDARG;
            // SetAt touches this position only, so list paragraphs can be set in any order and the
            // ones behind stay.
            SetAt(m_state.lists, {position, level, item, value, type});
            m_state.modified = true;
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::get_ListParagraphCount(LONG* count) {
    if (!count)
        return E_POINTER;
    return Call("get_ListParagraphCount", [&] {
        *count = static_cast<LONG>(m_state.lists.size());
        return S_OK;
    });
}

HRESULT ReferenceFormattedText::GetListParagraph(LONG index, LONG* start, LONG* level, LONG* number,
                                                 double* value, LONG* type) {
    if (!start || !level || !number || !value || !type)
        return E_POINTER;
    return Call(
        "GetListParagraph", [&] { return Args(index); },
        [&] {
            const ListParagraph* list = At(m_state.lists, index);
            if (!list)
                return ZKR_E_OUTOFRANGE;
            *start = list->start;
            *level = list->level;
            *number = list->item;
            *value = list->value;
            *type = list->type;
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::SetList44(LONG position, SHORT flag, double value) {
    return Call(
        "SetList44", [&] { return Args(position, flag, value); },
        [&] {
            if (!IsPosition(position))
                return E_INVALIDARG;
            // Also a single-position entry. The flag is kept exactly as given, without the -1 or 0
            // conversion that SetParagraph38 makes.
            SetAt(m_state.bullets, {position, flag, value});
            m_state.modified = true;
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::Query45(LONG* count) {
    if (!count)
        return E_POINTER;
    return Call("Query45", [&] {
        *count = static_cast<LONG>(m_state.bullets.size());
        return S_OK;
    });
}

HRESULT ReferenceFormattedText::QueryList46(LONG index, LONG* position, SHORT* flag,
                                            double* value) {
    if (!position || !flag || !value)
        return E_POINTER;
    return Call(
        "QueryList46", [&] { return Args(index); },
        [&] {
            const BulletMark* mark = At(m_state.bullets, index);
            if (!mark)
                return ZKR_E_OUTOFRANGE;
            *position = mark->start;
            *flag = mark->flag;
            *value = mark->value;
            return S_OK;
        });
}

// There is one such range at most, and a new call replaces it. It first runs to the last unit;
// SetRange32 then moves the end, so it has to be called second. In a text of 10 units, SetRange31
// at 2 gives 2 to 9, and SetRange32(5) makes that 2 to 5, both ends included.
HRESULT ReferenceFormattedText::SetRange31(LONG position, double x, double y) {
    return Call(
        "SetRange31", [&] { return Args(position, x, y); },
        [&] {
            if (!IsPosition(position))
                return E_INVALIDARG;
            m_state.vmc = VmcRange{position, Length() - 1, x, y};
            m_state.modified = true;
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::SetRange32(LONG last) {
    return Call(
        "SetRange32", [&] { return Args(last); },
        [&] {
            if (last < 0 || last >= Length())
                return E_INVALIDARG;
            // Without a range there is no end to move. S_FALSE says so, but it passes SUCCEEDED,
            // so a caller who cares must compare with S_OK.
            if (!m_state.vmc)
                return S_FALSE;
            m_state.vmc->last = last;
            m_state.modified = true;
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::GetVMCRange(LONG* first, LONG* last, double* x, double* y) {
    if (!first || !last || !x || !y)
        return E_POINTER;
    return Call("GetVMCRange", [&] {
        // S_FALSE leaves the four outputs unwritten; they may be read only after S_OK.
        if (!m_state.vmc)
            return S_FALSE;
        *first = m_state.vmc->first;
        *last = m_state.vmc->last;
        *x = m_state.vmc->x;
        *y = m_state.vmc->y;
        return S_OK;
    });
}

// --- insertions ---

HRESULT ReferenceFormattedText::Insert(const LONG* characters, LONG* position, LONG count) {
    // Runs under the lock that Query48 and Query80 take through Call. The checks come before the
    // first change, so a refused call leaves text and runs untouched.
    if (!position)
        return E_POINTER;
    if (count < 0)
        return E_INVALIDARG;
    if (count > 0 && !characters)
        return E_POINTER;
    const LONG at = *position;
    // Comparing with the room left avoids computing Length() + count, which could overflow LONG.
    // It also keeps the shifted starts within range.
    if (!IsPosition(at) || count > std::numeric_limits<LONG>::max() - Length())
        return E_INVALIDARG;
    // Each LONG must hold one UTF-16 unit. A character beyond U+FFFF has to come as its two
    // surrogates: 0x1F600 is refused, while 0xD83D followed by 0xDE00 is accepted and counts as 2.
    for (LONG i = 0; i < count; ++i)
        if (characters[i] < 0 || characters[i] > 0xFFFF)
            return E_INVALIDARG;
    // Inserting nothing succeeds without marking the text modified, though the arguments are still
    // checked.
    if (count == 0)
        return S_OK;
    State& s = m_state;
    std::u16string units(static_cast<size_t>(count), u'\0');
    for (LONG i = 0; i < count; ++i)
        units[static_cast<size_t>(i)] = static_cast<char16_t>(characters[i]);
    // Flags set earlier keep their old length. The mismatch with the longer text makes FlagsOf
    // ignore them and derive new ones.
    s.text.insert(static_cast<size_t>(at), units);
    ShiftAfter(s.fonts, at, count);
    ShiftAfter(s.draws, at, count);
    ShiftAfter(s.backgrounds, at, count);
    ShiftAfter(s.parts, at, count);
    ShiftAfter(s.formats, at, count);
    ShiftAfter(s.links, at, count);
    ShiftAfter(s.bullets, at, count);
    ShiftAfter(s.lists, at, count);
    // The start follows ShiftAfter's rule, and the end moves when the insertion is at or before
    // it. For a range of 2 to 5 and 3 new units, inserting at 1 gives 5 to 8, inserting at 2 or 5
    // gives 2 to 8, and inserting at 6 changes nothing.
    if (s.vmc) {
        if (s.vmc->first > at)
            s.vmc->first += count;
        if (s.vmc->last >= at)
            s.vmc->last += count;
    }
    s.modified = true;
    return S_OK;
}

namespace {

// Formats the arguments without relying on Insert's checks, so null pointers are written as
// "null". Characters are read only for counts from 1 to 256; with any other count the text part is
// empty, while the count itself is still written.
std::string InsertedArgs(const LONG* characters, const LONG* position, LONG count) {
    std::u16string units;
    if (characters && count > 0 && count <= 256)
        for (LONG i = 0; i < count; ++i)
            units.push_back(static_cast<char16_t>(characters[i]));
    return Args(characters ? Text(units.c_str()) : std::string("null"),
                position ? Args(*position) : std::string("null"), count);
}

}  // namespace

HRESULT ReferenceFormattedText::Query48(const LONG* characters, LONG* position, LONG count) {
    return Call(
        "Query48", [&] { return InsertedArgs(characters, position, count); },
        [&] { return Insert(characters, position, count); });
}

// `option` goes into the record only; the insertion is the same as for Query48.
HRESULT ReferenceFormattedText::Query80(const LONG* characters, LONG* position, LONG count,
                                        SHORT option) {
    return Call(
        "Query80", [&] { return Args(InsertedArgs(characters, position, count), option); },
        [&] { return Insert(characters, position, count); });
}

// --- what the text draws answer ---

HRESULT ReferenceFormattedText::IsVisible(SHORT* visible) {
    // Only the five characters listed count as blank; another space, such as U+00A0, makes the
    // text visible. The result code carries the answer too, which is why `visible` may be null.
    // Empty text gives S_FALSE.
    return Call("IsVisible", [&] {
        const bool any = std::any_of(m_state.text.begin(), m_state.text.end(), [](char16_t c) {
            return c != u'\t' && c != u'\n' && c != u'\r' && c != u' ' && c != u'\u2029';
        });
        if (visible)
            *visible = any ? SHORT(-1) : SHORT(0);
        return any ? S_OK : S_FALSE;
    });
}

// Asks the text draws, not the backgrounds. It uses CallUnlocked because TextDraws takes the lock
// itself and would block inside Call.
HRESULT ReferenceFormattedText::HasClipping(SHORT* clipping) {
    return CallUnlocked(
        "HasClipping", [] { return std::string(); },
        [&] {
            bool any = false;
            for (const auto& run : TextDraws()) {
                SHORT clips = 0;
                // The draw has to return exactly S_OK and set the flag as well; S_FALSE or a
                // failure counts as no clipping.
                if (run.object && run.object->HasClipping(&clips) == S_OK && clips)
                    any = true;
            }
            if (clipping)
                *clipping = any ? SHORT(-1) : SHORT(0);
            return any ? S_OK : S_FALSE;
        });
}

// *value is the largest value among the text draws and at least 0: draws answering 0.5 and 2 give
// 2. Draws that fail are skipped, and *factor is 1 whatever they answer.
HRESULT ReferenceFormattedText::QueryInflateCoefs(double* factor, double* value) {
    if (!factor || !value)
        return E_POINTER;
    return CallUnlocked(
        "QueryInflateCoefs", [] { return std::string(); },
        [&] {
            *factor = 1.0;
            *value = 0.0;
            for (const auto& run : TextDraws()) {
                double f = 1.0, v = 0.0;
                if (run.object && SUCCEEDED(run.object->QueryInflateCoefs(&f, &v)))
                    *value = std::max(*value, v);
            }
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::QueryModifiedGSFlags(LONG* flags) {
    if (!flags)
        return E_POINTER;
    return CallUnlocked(
        "QueryModifiedGSFlags", [] { return std::string(); },
        [&] {
            *flags = 0;
            // Merges the draws' flags bit by bit, so draws answering 1 and 4 give 5. A failing
            // draw adds nothing.
            for (const auto& run : TextDraws()) {
                LONG f = 0;
                if (run.object && SUCCEEDED(run.object->QueryModifiedGSFlags(&f)))
                    *flags |= f;
            }
            return S_OK;
        });
}

// --- metrics, copies, switches ---

HRESULT ReferenceFormattedText::Scale(double sx, double sy, SHORT flag) {
    return Call(
        "Scale", [&] { return Args(sx, sy, flag); },
        [&] {
            // An infinity or NaN would stay in the product, and no later factor could bring it
            // back to a normal number.
            if (!std::isfinite(sx) || !std::isfinite(sy))
                return E_INVALIDARG;
            m_state.sx *= sx;
            m_state.sy *= sy;
            m_state.modified = true;
            return S_OK;
        });
}

// Measures with the font sizes and fixed GlyphMetrics ratios alone, so each unit advances by
// c_Advance times its size whatever the character. The box starts at 0,0 and is empty for empty
// text. Each output may be null.
HRESULT ReferenceFormattedText::UpdateMetrics(Trelmar::DRect* extent, double* m1, double* m2) {
    return CallUnlocked(
        "UpdateMetrics", [] { return std::string(); },
        [&]() -> HRESULT {
            State s;
            {
                // Copies only what UnitSizes and the measuring below read. The rest of `s` keeps
                // its defaults and must not be used here.
                std::lock_guard<std::mutex> lock(m_mutex);
                s.text = m_state.text;
                s.fonts = m_state.fonts;
                s.sx = m_state.sx;
                s.sy = m_state.sy;
            }
            Trelmar::DRect box(0.0, 0.0, 0.0, 0.0);
            double first = 0.0, last = 0.0;
            if (!s.text.empty()) {
                const std::vector<double> sizes = UnitSizes(s);
                // An empty last line can start at the text's end, where no unit and so no size
                // exists; it then gets the default size.
                auto emAt = [&](size_t i) { return i < sizes.size() ? sizes[i] : c_DefaultEm; };
                double widest = 0.0, height = 0.0;
                const std::vector<TextLines::Line> lines = TextLines::Split(s.text);
                for (size_t l = 0; l < lines.size(); ++l) {
                    double width = 0.0;
                    // An empty line takes its height from the size at its start. Any other line
                    // begins at 0 and grows to its largest size: units of 10 and 20 give a width
                    // of 30 times c_Advance and a height of 20 times c_LineHeight.
                    double lineEm = lines[l].start == lines[l].end ? emAt(lines[l].start) : 0.0;
                    for (size_t i = lines[l].start; i < lines[l].end; ++i) {
                        const double em = emAt(i);
                        width += GlyphMetrics::c_Advance * em;
                        lineEm = std::max(lineEm, em);
                    }
                    widest = std::max(widest, width);
                    height += GlyphMetrics::c_LineHeight * lineEm;
                    // The first line alone sets the ascent, while the descent below is overwritten
                    // on each pass and so ends as the last line's.
                    if (l == 0)
                        first = GlyphMetrics::c_Ascent * lineEm * s.sy;
                    last = GlyphMetrics::c_Descent * lineEm * s.sy;
                }
                // The sums are unscaled up to here, so the scale is applied once to the totals.
                // The ascent and descent above already include sy.
                box = Trelmar::DRect(0.0, 0.0, widest * s.sx, height * s.sy);
            }
            if (extent)
                *extent = box;
            if (m1)
                *m1 = first;
            if (m2)
                *m2 = last;
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::Finish53() {
    // Only counts the call for FinishCount; the text and its `modified` flag are unaffected.
    return Call("Finish53", [&] {
        ++m_finishCount;
        return S_OK;
    });
}

// Makes an independent text in three steps: copy the state under the lock, duplicate the held
// objects without it, then move the result into a new object. Counters of finish and layout calls
// start afresh in the copy.
HRESULT ReferenceFormattedText::Clone(IZKRFormattedText** copy) {
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    return CallUnlocked(
        "Clone", [] { return std::string(); },
        [&]() -> HRESULT {
            State s;
            std::shared_ptr<CanvasCallRecord> record;
            bool offerEx = true;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                s = m_state;
                record = m_record;
                offerEx = m_offerEx;
            }
            // The copies are made outside the lock: the objects are others'.
            const HRESULT hr = CopyObjects(s);
            // CopyObjects worked on the local state, so giving up here leaves this text unchanged
            // and *copy null.
            if (FAILED(hr))
                return hr;
            ComPtr<ReferenceFormattedText> text = Create();
            if (!text)
                return E_OUTOFMEMORY;
            // The copy is new and not yet shared: no lock of its own is needed.
            text->m_state = std::move(s);
            // The copy writes into the same record as its source and keeps its Ex switch,
            // replacing what the constructor took from the defaults.
            text->m_record = std::move(record);
            text->m_offerEx = offerEx;
            text->SetDirty();
            *copy = text.Detach();
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::put_Modified(VARIANT_BOOL modified) {
    return Call(
        "put_Modified", [&] { return Args(modified); },
        [&] {
            m_state.modified = modified != 0;
            return S_OK;
        });
}

// The answer is in the result code as well, so the pointer may be null. S_FALSE means unmodified
// and is no failure.
HRESULT ReferenceFormattedText::get_Modified(VARIANT_BOOL* modified) {
    return Call("get_Modified", [&] {
        if (modified)
            *modified = m_state.modified ? VARIANT_TRUE : VARIANT_FALSE;
        return m_state.modified ? S_OK : S_FALSE;
    });
}

HRESULT ReferenceFormattedText::put_Option63(SHORT fallback) {
    return Call(
        "put_Option63", [&] { return Args(fallback); },
        [&] {
            m_state.fallback = fallback;
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::Query64(SHORT* fallback) {
    if (!fallback)
        return E_POINTER;
    return Call("Query64", [&] {
        *fallback = m_state.fallback;
        return S_OK;
    });
}

HRESULT ReferenceFormattedText::Call65(BOOL straight) {
    return Call(
        "Call65", [&] { return Args(straight); },
        [&] {
            m_state.straight = straight;
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::put_EnableTextLinks(SHORT enable) {
    return Call(
        "put_EnableTextLinks", [&] { return Args(enable); },
        [&] {
            m_state.textLinks = enable;
            return S_OK;
        });
}

// --- the glyph layout's operations ---

namespace {

// The bit FlagsOf gives to each unit that can begin a cluster.
constexpr ULONG c_ClusterStart = 0x10;

// A low surrogate is the second half of a pair and so cannot begin a cluster.
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The flags in effect: the set ones, or the text's cluster starts.
std::vector<ULONG> FlagsOf(const State& s) {
    // Equal sizes mean that flags were set and still fit the text. Otherwise they are derived: a
    // letter followed by a surrogate pair gives 0x10, 0x10, 0.
    if (s.flags.size() == s.text.size())
        return s.flags;
    std::vector<ULONG> flags(s.text.size());
    for (size_t i = 0; i < s.text.size(); ++i)
        flags[i] = IsLowSurrogate(s.text[i]) ? 0 : c_ClusterStart;
    return flags;
}

}  // namespace

// Expands the font runs into one size per UTF-16 unit. It calls the fonts, so callers pass a
// private copy of the state and do not hold the lock.
std::vector<double> ReferenceFormattedText::UnitSizes(const State& s) {
    std::vector<double> ems;
    for (const auto& run : s.fonts) {
        double em = c_DefaultEm;
        // A failing get_Size may already have written to `em`, so the default is put back.
        if (run.object && FAILED(run.object->get_Size(&em)))
            em = c_DefaultEm;
        ems.push_back(em);
    }
    // Each run fills to the end and the next overwrites its tail, which depends on the ascending
    // starts. Sizes 12 from 0 and 20 from 3 over 5 units give 12, 12, 12, 20, 20. Units before the
    // first run keep the default, and a run starting at the end fills nothing.
    std::vector<double> sizes(s.text.size(), c_DefaultEm);
    for (size_t r = 0; r < s.fonts.size(); ++r)
        for (size_t i = static_cast<size_t>(std::max<LONG>(s.fonts[r].start, 0)); i < sizes.size();
             ++i)
            sizes[i] = ems[r];
    return sizes;
}

SHORT ReferenceFormattedText::Option74() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.option74;
}

SHORT ReferenceFormattedText::MultipartOption() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.multipart;
}

// Counts the Call69 calls that passed their argument checks, including those that only ask for the
// size needed.
LONG ReferenceFormattedText::LayoutCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_layoutCount;
}

HRESULT ReferenceFormattedText::Query67(LONG* length) {
    return Call("Query67", [&] {
        if (!length)
            return E_POINTER;
        *length = Length();
        return S_OK;
    });
}

HRESULT ReferenceFormattedText::CopyCharacters(LONG count, OLECHAR* buffer) {
    return Call(
        "CopyCharacters", [&] { return Args(count); },
        [&] {
            // `count` includes the terminator, hence the limit of length + 1. For "abc", 4 copies
            // the whole text, 2 gives "a" and a null, and 1 gives the null alone. With 0 the
            // buffer is not touched and may be null.
            if (count < 0 || count > Length() + 1)
                return E_INVALIDARG;
            if (count == 0)
                return S_OK;
            if (!buffer)
                return E_POINTER;
            const size_t units = static_cast<size_t>(count - 1);
            std::copy_n(m_state.text.begin(), units, buffer);
            buffer[units] = u'\0';
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::ReplaceCharacters(LONG count, const OLECHAR* characters) {
    return Call(
        "ReplaceCharacters", [&] { return Args(count); },
        [&] {
            // Only a replacement of equal length is allowed. Flags set through SetCharacterFlags
            // therefore still match in size and stay in effect, while derived flags follow the new
            // characters.
            if (count != Length())
                return E_INVALIDARG;
            if (count > 0 && !characters)
                return E_POINTER;
            // The runs keep their starts: the length does not change.
            m_state.text.assign(characters, static_cast<size_t>(count));
            m_state.modified = true;
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::Call70(LONG count, ULONG* words) {
    return Call(
        "Call70", [&] { return Args(count); },
        [&] {
            if (count < 0 || count > Length())
                return E_INVALIDARG;
            if (count > 0 && !words)
                return E_POINTER;
            // No attribute word is ever set on an engine text.
            std::fill_n(words, count, 0u);
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::GetCharacterFlags(LONG count, ULONG* flags) {
    return Call(
        "GetCharacterFlags", [&] { return Args(count); },
        [&] {
            if (count < 0 || count > Length())
                return E_INVALIDARG;
            if (count > 0 && !flags)
                return E_POINTER;
            // Covers the first `count` units; flags that were not set are worked out from the text
            // on each call.
            const std::vector<ULONG> current = FlagsOf(m_state);
            std::copy_n(current.begin(), count, flags);
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::SetCharacterFlags(LONG count, const ULONG* flags) {
    return Call(
        "SetCharacterFlags", [&] { return Args(count); },
        [&] {
            if (count < 0 || count > Length())
                return E_INVALIDARG;
            if (count > 0 && !flags)
                return E_POINTER;
            // Starting from the flags in effect gives a full-length list, which FlagsOf needs in
            // order to accept it. Units after `count` keep their values: with 4 units and a count
            // of 2, the last two are unchanged. Derived values are stored as set ones from here
            // on, even for a count of 0.
            std::vector<ULONG> next = FlagsOf(m_state);
            std::copy_n(flags, count, next.begin());
            m_state.flags = std::move(next);
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::put_Option74(SHORT option) {
    return Call(
        "put_Option74", [&] { return Args(option); },
        [&] {
            m_state.option74 = option;
            return S_OK;
        });
}

// Kept in `multipart`, which get_Option77 and MultipartOption read back.
HRESULT ReferenceFormattedText::put_Option76(SHORT option) {
    return Call(
        "put_Option76", [&] { return Args(option); },
        [&] {
            m_state.multipart = option;
            return S_OK;
        });
}

HRESULT ReferenceFormattedText::get_Option77(SHORT* option) {
    return Call("get_Option77", [&] {
        if (!option)
            return E_POINTER;
        *option = m_state.multipart;
        return S_OK;
    });
}

// Places the glyphs from unit `first` on, where -1 means the start, and writes as many records as
// fit. A capacity of 0 with null records is a valid way to ask for the number needed.
HRESULT ReferenceFormattedText::Call69(LONG first, const Trelmar::Transformation2D* matrix,
                                       void* /*reserved*/, LONG capacity,
                                       ZKRGlyphLayoutRecord* records, LONG* needed,
                                       VARIANT_BOOL* complete) {
    return CallUnlocked(
        "Call69", [&] { return Args(first, capacity); },
        [&]() -> HRESULT {
            if (!matrix || !needed || !complete)
                return E_POINTER;
            if (capacity < 0)
                return E_INVALIDARG;
            if (capacity > 0 && !records)
                return E_POINTER;
            State s;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Checked under the same lock that takes the snapshot, so `first` is sure to fit
                // the text copied below even if another thread is changing it.
                if (first < -1 || first > Length())
                    return E_INVALIDARG;
                s.text = m_state.text;
                s.fonts = m_state.fonts;
                s.sx = m_state.sx;
                s.sy = m_state.sy;
                ++m_layoutCount;
            }
            const std::vector<GlyphPlacement::Glyph> glyphs = GlyphPlacement::PlaceLine(
                s.text, UnitSizes(s), s.sx, s.sy, first < 0 ? 0 : static_cast<size_t>(first));
            // Too little room is not an error: with 12 glyphs and a capacity of 5, five records
            // are written, *needed is 12, *complete is false and the result is S_OK. The caller
            // can then repeat the call with a larger array.
            const size_t written = std::min(glyphs.size(), static_cast<size_t>(capacity));
            for (size_t i = 0; i < written; ++i)
                records[i] = GlyphPlacement::Record(glyphs[i], *matrix);
            *needed = static_cast<LONG>(glyphs.size());
            *complete =
                glyphs.size() <= static_cast<size_t>(capacity) ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        });
}

}  // namespace ZKR
