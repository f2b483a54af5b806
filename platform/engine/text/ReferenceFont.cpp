/*
 * Holds a font's description as plain values under one lock and answers questions about it,
 * looking up variable families by name on demand rather than keeping a font resource. Most
 * interface calls go through the Call helpers, which take the object's current call record, then
 * run the method's body with the lock held. Bodies that change a value mark the font dirty, and
 * the persistence half writes a snapshot of the state and reads one back in the same field order.
 * Variation coordinates are either empty, meaning the family's defaults, or one per axis, and the
 * methods that index them depend on that.
 */
#include "engine/text/ReferenceFont.h"

#include <array>
#include <cmath>

#include "engine/Results.h"
#include "engine/geometry/GeometryStream.h"
#include "engine/persist/BlockVersion.h"
#include "engine/text/FontFamilies.h"
#include "engine/text/GlyphMetrics.h"
#include "engine/text/RecordedCall.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

using CanvasFormat::Args;
using CanvasFormat::Text;

namespace {

// Leads every saved block as two bytes, and Load hands it to ReadBlockVersion as the version it
// knows. The fields after it carry no names or tags, so their meaning rests on this number and on
// their order.
constexpr int16_t c_Version = 1;
// No family has more axes; a stream that says so is not one of ours.
constexpr uint32_t c_MaxAxes = 64;

std::mutex g_newFontRecordMutex;
// The record a new font starts with, guarded by the mutex above. Each font takes its own reference
// in its constructor, so replacing this one affects only fonts made later.
std::shared_ptr<CanvasCallRecord> g_newFontRecord;

std::shared_ptr<CanvasCallRecord> NewFontRecord() {
    std::lock_guard<std::mutex> lock(g_newFontRecordMutex);
    return g_newFontRecord;
}

// Takes the length from the BSTR's prefix, so embedded NULs are kept, and turns null into an empty
// view. The view borrows the caller's memory and must be copied before the call returns.
std::u16string_view View(BSTR text) {
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// The caller owns the string and frees it with SysFreeString. An empty text still yields an
// allocated string, so a null result means failed allocation and not "no text".
HRESULT CopyOut(std::u16string_view text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The four style names that stand for the two flags, indexed by
// bold + 2 x italic.
constexpr std::array<std::u16string_view, 4> c_FlagStyles = {u"Regular", u"Bold", u"Italic",
                                                             u"Bold Italic"};

bool IsFlagValue(LONG value) {
    return value == ZKRFontFlagOff || value == ZKRFontFlagOn || value == ZKRFontFlagUntouched;
}

// The index of `name` among `items` (by `nameOf`), or -1.
template <class Items, class NameOf>
LONG IndexOfName(const Items& items, std::u16string_view name, NameOf nameOf) {
    // The first match wins should two items compare equal. Callers use the index to fetch the
    // table's own entry, so what they store has the table's spelling and not the caller's.
    for (size_t i = 0; i < items.size(); ++i)
        if (FontNamesEqual(nameOf(items[i]), name))
            return static_cast<LONG>(i);
    return -1;
}

// Any non-zero byte counts as true. The value is written even when the read fails, as false if the
// byte was not filled, so callers have to test the result and not the value.
HRESULT ReadBool(IStream* stream, bool* value) {
    uint8_t byte = 0;
    const HRESULT hr = Qon::QonStreamReadExact(stream, &byte);
    *value = byte != 0;
    return hr;
}

// A null string and an empty one both give empty text; only isNull tells them apart. Load needs
// that for the named instance, where null means that none is selected. On a failed read neither
// output is touched.
HRESULT ReadString(IStream* stream, std::u16string* text, bool* isNull = nullptr) {
    BSTR read = nullptr;
    const HRESULT hr = Qon::QonStreamReadBstr(stream, &read);
    if (FAILED(hr))
        return hr;
    // Attach takes over the string just read, so it is freed on every way out, including an
    // exception from the assignment below.
    const zolt::Bstr owned = zolt::Bstr::Attach(read);
    if (isNull)
        *isNull = !owned;
    text->assign(owned.View());
    return S_OK;
}

HRESULT WriteString(IStream* stream, const std::u16string& text) {
    const zolt::Bstr b(text);
    if (!b)
        return E_OUTOFMEMORY;
    return Qon::QonStreamWriteBstr(stream, b.Get());
}

}  // namespace

// Fonts that already exist keep the record they have; RecordCalls changes those one by one. A null
// record makes later fonts run their calls unrecorded.
void RecordFontCalls(std::shared_ptr<CanvasCallRecord> record) {
    std::lock_guard<std::mutex> lock(g_newFontRecordMutex);
    g_newFontRecord = std::move(record);
}

ReferenceFont::ReferenceFont() : m_record(NewFontRecord()) {}

ComPtr<ReferenceFont> ReferenceFont::Create() {
    return MakeComObject<ReferenceFont>();
}

// A call already under way holds its own reference to the earlier record and finishes on it; the
// next call picks up the new one.
void ReferenceFont::RecordCalls(std::shared_ptr<CanvasCallRecord> record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_record = std::move(record);
}

// Takes the lock itself and leaves no line in the record. The mutex is not recursive, so calling
// this from inside a body run by Call would deadlock; bodies read m_state directly.
LONG ReferenceFont::Option23() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.option23;
}

double ReferenceFont::Value26() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.value26;
}

// The record is copied under the lock and the lock then released, so labels and arguments are
// formatted without it. Only the body runs locked, and it must not call another locking method of
// the same font. With a record, the body runs through the record's Run, which can inject a
// failure, so outputs have to be in a defined state before Call is entered.
template <class Args, class Body>
HRESULT ReferenceFont::Call(std::string_view name, Args&& args, Body&& body) {
    std::shared_ptr<CanvasCallRecord> record;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        record = m_record;
    }
    return RunRecordedCall(record.get(), static_cast<IZKRFont*>(this), "Font", name, args, [&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        return body();
    });
}

template <class Body>
HRESULT ReferenceFont::Call(std::string_view name, Body&& body) {
    return Call(
        name, [] { return std::string(); }, std::forward<Body>(body));
}

// Looked up from the current name each time, so there is no cached family to go stale when the
// name changes. Callers hold the lock, and null means the name belongs to no variable family.
const FontFamily* ReferenceFont::Family() const {
    return FindVariableFontFamily(m_state.name);
}

// Coordinates and the named instance mean something only within one family, so a different name
// drops them. A name that FontNamesEqual accepts as the same keeps them, and only its spelling is
// replaced. The comparison has to come before the assignment, or it would never see a difference.
void ReferenceFont::SetFamily(std::u16string_view name) {
    if (!FontNamesEqual(m_state.name, name)) {
        m_state.coordinates.clear();
        m_state.hasNamedInstance = false;
        m_state.namedInstance.clear();
    }
    m_state.name.assign(name);
}

// Runs under the source's lock so that the copied state is consistent. The copy gets the source's
// own record, replacing the one its constructor picked up, and starts dirty because it has never
// been saved. Detach passes the single reference to the caller.
HRESULT ReferenceFont::Clone(IZKRFont** copy) {
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    return Call("Clone", [&]() -> HRESULT {
        ComPtr<ReferenceFont> font = Create();
        if (!font)
            return E_OUTOFMEMORY;
        // The copy is new and not yet shared: no lock of its own is needed.
        font->m_state = m_state;
        font->m_record = m_record;
        font->SetDirty();
        *copy = font.Detach();
        return S_OK;
    });
}

// As in the other getters, a null output is refused before Call and so leaves no line in the
// record. The output is cleared first, so a failure, injected ones included, leaves null and not a
// stray pointer.
HRESULT ReferenceFont::get_Name(BSTR* name) {
    if (!name)
        return E_POINTER;
    *name = nullptr;
    return Call("get_Name", [&] { return CopyOut(m_state.name, name); });
}

HRESULT ReferenceFont::put_Name(BSTR name) {
    return Call(
        "put_Name", [&] { return Text(name); },
        [&] {
            SetFamily(View(name));
            SetDirty();
            return S_OK;
        });
}

HRESULT ReferenceFont::get_Style(BSTR* style) {
    if (!style)
        return E_POINTER;
    *style = nullptr;
    return Call("get_Style", [&] { return CopyOut(m_state.style, style); });
}

// One of the four flag names also sets both flags: "Italic" is index 2, so bold goes off and
// italic on. Any other name, such as "Light", is stored as given and leaves the flags alone, so
// after "Bold" and then "Light" the font still reports bold from Query25.
HRESULT ReferenceFont::put_Style(BSTR style) {
    return Call(
        "put_Style", [&] { return Text(style); },
        [&] {
            const std::u16string_view text = View(style);
            const LONG flags =
                IndexOfName(c_FlagStyles, text, [](std::u16string_view s) { return s; });
            if (flags >= 0) {
                m_state.bold = (flags & 1) != 0;
                m_state.italic = (flags & 2) != 0;
                m_state.style.assign(c_FlagStyles[flags]);
            } else {
                m_state.style.assign(text);
            }
            SetDirty();
            return S_OK;
        });
}

HRESULT ReferenceFont::get_Size(double* size) {
    if (!size)
        return E_POINTER;
    return Call("get_Size", [&] {
        *size = m_state.size;
        return S_OK;
    });
}

HRESULT ReferenceFont::put_Size(double size) {
    return Call(
        "put_Size", [&] { return Args(size); },
        [&] {
            // NaN and infinity fail the first test, negatives the second. Zero is allowed, but
            // put_CharacterWidth then refuses to work, as it divides by the size.
            if (!std::isfinite(size) || size < 0.0)
                return E_INVALIDARG;
            m_state.size = size;
            SetDirty();
            return S_OK;
        });
}

HRESULT ReferenceFont::get_Underline(VARIANT_BOOL* underline) {
    if (!underline)
        return E_POINTER;
    return Call("get_Underline", [&] {
        *underline = m_state.underline ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT ReferenceFont::put_Underline(VARIANT_BOOL underline) {
    return Call(
        "put_Underline", [&] { return Args(underline); },
        [&] {
            // Any non-zero value switches it on, and the getter answers VARIANT_TRUE: 1 put in
            // comes back as -1.
            m_state.underline = underline != 0;
            SetDirty();
            return S_OK;
        });
}

HRESULT ReferenceFont::get_Case(LONG* caseWord) {
    if (!caseWord)
        return E_POINTER;
    return Call("get_Case", [&] {
        *caseWord = m_state.caseWord;
        return S_OK;
    });
}

HRESULT ReferenceFont::put_Case(LONG caseWord) {
    return Call(
        "put_Case", [&] { return Args(caseWord); },
        [&] {
            m_state.caseWord = caseWord;
            SetDirty();
            return S_OK;
        });
}

HRESULT ReferenceFont::get_Effects(LONG* effects) {
    if (!effects)
        return E_POINTER;
    return Call("get_Effects", [&] {
        *effects = m_state.effects;
        return S_OK;
    });
}

HRESULT ReferenceFont::put_Effects(LONG effects) {
    return Call(
        "put_Effects", [&] { return Args(effects); },
        [&] {
            m_state.effects = effects;
            SetDirty();
            return S_OK;
        });
}

// Reads the same stored size as get_Size; the two differ only in the name they are recorded under.
HRESULT ReferenceFont::Query16(double* size) {
    if (!size)
        return E_POINTER;
    return Call("Query16", [&] {
        *size = m_state.size;
        return S_OK;
    });
}

HRESULT ReferenceFont::get_CharacterWidth(double* width) {
    if (!width)
        return E_POINTER;
    return Call("get_CharacterWidth", [&] {
        *width = m_state.widthFactor * m_state.size;
        return S_OK;
    });
}

// The width is kept as a factor of the size, so it follows later size changes. At size 10 a width
// of 12 is stored as 1.2; after put_Size(20) get_CharacterWidth answers 24. At size 0 no factor
// can be formed and the call is refused.
HRESULT ReferenceFont::put_CharacterWidth(double width) {
    return Call(
        "put_CharacterWidth", [&] { return Args(width); },
        [&] {
            if (m_state.size == 0.0)
                return E_INVALIDARG;
            m_state.widthFactor = width / m_state.size;
            SetDirty();
            return S_OK;
        });
}

HRESULT ReferenceFont::get_CharacterSpacing(double* spacing) {
    if (!spacing)
        return E_POINTER;
    return Call("get_CharacterSpacing", [&] {
        *spacing = m_state.characterSpacing;
        return S_OK;
    });
}

HRESULT ReferenceFont::put_CharacterSpacing(double spacing) {
    return Call(
        "put_CharacterSpacing", [&] { return Args(spacing); },
        [&] {
            m_state.characterSpacing = spacing;
            SetDirty();
            return S_OK;
        });
}

HRESULT ReferenceFont::get_WordSpacing(double* spacing) {
    if (!spacing)
        return E_POINTER;
    return Call("get_WordSpacing", [&] {
        *spacing = m_state.wordSpacing;
        return S_OK;
    });
}

HRESULT ReferenceFont::put_WordSpacing(double spacing) {
    return Call(
        "put_WordSpacing", [&] { return Args(spacing); },
        [&] {
            m_state.wordSpacing = spacing;
            SetDirty();
            return S_OK;
        });
}

HRESULT ReferenceFont::put_Option23(LONG option) {
    return Call(
        "put_Option23", [&] { return Args(option); },
        [&] {
            m_state.option23 = option;
            SetDirty();
            return S_OK;
        });
}

HRESULT ReferenceFont::SetBoldItalic(LONG bold, LONG italic) {
    return Call(
        "SetBoldItalic", [&] { return Args(bold, italic); },
        [&] {
            // Both values are tested before either is used, so a bad italic value cannot leave
            // bold already changed.
            if (!IsFlagValue(bold) || !IsFlagValue(italic))
                return E_INVALIDARG;
            if (bold != ZKRFontFlagUntouched)
                m_state.bold = bold == ZKRFontFlagOn;
            if (italic != ZKRFontFlagUntouched)
                m_state.italic = italic == ZKRFontFlagOn;
            // The name is rebuilt from the flags as they now stand. Bold on with italic untouched
            // but already set gives 1 + 2 = 3, "Bold Italic". A style name outside the four is
            // replaced here.
            m_state.style.assign(c_FlagStyles[(m_state.bold ? 1 : 0) + (m_state.italic ? 2 : 0)]);
            SetDirty();
            return S_OK;
        });
}

// Built from the two flags alone; the style name is not consulted.
HRESULT ReferenceFont::Query25(LONG* style) {
    if (!style)
        return E_POINTER;
    return Call("Query25", [&] {
        *style = (m_state.bold ? ZKRFontStyleBold : 0) | (m_state.italic ? ZKRFontStyleItalic : 0);
        return S_OK;
    });
}

HRESULT ReferenceFont::Call26(double value) {
    return Call(
        "Call26", [&] { return Args(value); },
        [&] {
            m_state.value26 = value;
            SetDirty();
            return S_OK;
        });
}

HRESULT ReferenceFont::Query27(double* value) {
    if (!value)
        return E_POINTER;
    return Call("Query27", [&] {
        *value = 0.0;
        return S_OK;
    });
}

// The same for every font, whatever its name, size or style: the shared ratios are multiplied by
// the units per em, which gives ascent and descent in design units.
HRESULT ReferenceFont::QueryMetrics(ZKRFontMetrics* metrics) {
    if (!metrics)
        return E_POINTER;
    return Call("QueryMetrics", [&] {
        ZKRFontMetrics m;
        m.ascent = GlyphMetrics::c_Ascent * GlyphMetrics::c_UnitsPerEm;
        m.descent = GlyphMetrics::c_Descent * GlyphMetrics::c_UnitsPerEm;
        m.unitsPerEm = GlyphMetrics::c_UnitsPerEm;
        *metrics = m;
        return S_OK;
    });
}

HRESULT ReferenceFont::Query29(double* value) {
    if (!value)
        return E_POINTER;
    return Call("Query29", [&] {
        *value = 0.0;
        return S_OK;
    });
}

HRESULT ReferenceFont::get_FontType(zoltZKRFontType* type) {
    if (!type)
        return E_POINTER;
    return Call("get_FontType", [&] {
        *type = zoltZKRFontType(m_state.fontType);
        return S_OK;
    });
}

HRESULT ReferenceFont::put_FontType(zoltZKRFontType type) {
    return Call(
        "put_FontType", [&] { return Args(static_cast<int32_t>(type)); },
        [&] {
            m_state.fontType = type;
            SetDirty();
            return S_OK;
        });
}

HRESULT ReferenceFont::get_IsVariable(VARIANT_BOOL* variable) {
    if (!variable)
        return E_POINTER;
    return Call("get_IsVariable", [&] {
        *variable = Family() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT ReferenceFont::get_AxisCount(LONG* count) {
    if (!count)
        return E_POINTER;
    return Call("get_AxisCount", [&] {
        const FontFamily* family = Family();
        *count = family ? static_cast<LONG>(family->axes.size()) : 0;
        return S_OK;
    });
}

// The two strings are optional, the range is not. A font without a variable family has no axes, so
// every index is out of range.
HRESULT ReferenceFont::GetAxis(LONG index, BSTR* name, BSTR* displayName,
                               ZKRVariationAxisRange* range) {
    if (!range)
        return E_POINTER;
    if (name)
        *name = nullptr;
    if (displayName)
        *displayName = nullptr;
    return Call(
        "GetAxis", [&] { return Args(index); },
        [&]() -> HRESULT {
            const FontFamily* family = Family();
            if (!family || index < 0 || static_cast<size_t>(index) >= family->axes.size())
                return ZKR_E_OUTOFRANGE;
            const FontVariationAxis& axis = family->axes[static_cast<size_t>(index)];
            // Both strings are allocated before any output is written, so running out of memory on
            // the second neither leaks the first nor leaves a half-filled answer.
            zolt::Bstr tag(axis.tag), display(axis.displayName);
            if (!tag || !display)
                return E_OUTOFMEMORY;
            if (name)
                *name = tag.Detach();
            if (displayName)
                *displayName = display.Detach();
            *range = axis.range;
            return S_OK;
        });
}

// Counts the stored coordinates and not the axes: it is 0 for a variable font whose axes are all
// still at their defaults, while get_AxisCount answers the family's number.
HRESULT ReferenceFont::get_CoordinateCount(LONG* count) {
    if (!count)
        return E_POINTER;
    return Call("get_CoordinateCount", [&] {
        *count = static_cast<LONG>(m_state.coordinates.size());
        return S_OK;
    });
}

HRESULT ReferenceFont::GetCoordinates(LONG count, double* values) {
    return Call(
        "GetCoordinates", [&] { return Args(count); },
        [&]() -> HRESULT {
            const FontFamily* family = Family();
            const size_t axes = family ? family->axes.size() : 0;
            // The count must match the axes exactly. A font without a variable family has none, so
            // it succeeds with count 0, and values may then be null.
            if (count < 0 || static_cast<size_t>(count) != axes)
                return E_FAIL;
            if (axes > 0 && !values)
                return E_POINTER;
            // An empty list stands for the defaults; otherwise it is indexed by axis, which is why
            // every writer must leave it either empty or complete.
            for (size_t i = 0; i < axes; ++i)
                values[i] = m_state.coordinates.empty() ? family->axes[i].range.defaultValue
                                                        : m_state.coordinates[i];
            return S_OK;
        });
}

HRESULT ReferenceFont::SetVariationCoordinate(BSTR axis, double value) {
    return Call(
        "SetVariationCoordinate", [&] { return Args(Text(axis), value); },
        [&]() -> HRESULT {
            const FontFamily* family = Family();
            if (!family)
                return E_INVALIDARG;
            const LONG index = IndexOfName(family->axes, View(axis),
                                           [](const FontVariationAxis& a) { return a.tag; });
            if (index < 0)
                return E_INVALIDARG;
            // The first coordinate set fills in the whole list. With two axes, setting the second
            // stores the first one's default beside it, so the list never holds just some of the
            // axes.
            if (m_state.coordinates.empty())
                for (const FontVariationAxis& a : family->axes)
                    m_state.coordinates.push_back(a.range.defaultValue);
            m_state.coordinates[static_cast<size_t>(index)] = value;
            // Coordinates set by hand no longer count as the named instance, so its name goes,
            // even if the value happens to be the same.
            m_state.hasNamedInstance = false;
            m_state.namedInstance.clear();
            SetDirty();
            return S_OK;
        });
}

HRESULT ReferenceFont::SetVariationValues(LONG count, const double* values) {
    return Call(
        "SetVariationValues", [&] { return Args(count); },
        [&]() -> HRESULT {
            const FontFamily* family = Family();
            const size_t axes = family ? family->axes.size() : 0;
            if (count < 0 || static_cast<size_t>(count) != axes)
                return E_FAIL;
            if (axes > 0 && !values)
                return E_POINTER;
            // With no axes, values may be null; null plus 0 is still a valid empty range, and the
            // list becomes empty.
            m_state.coordinates.assign(values, values + axes);
            m_state.hasNamedInstance = false;
            m_state.namedInstance.clear();
            SetDirty();
            return S_OK;
        });
}

HRESULT ReferenceFont::get_NamedInstanceCount(LONG* count) {
    if (!count)
        return E_POINTER;
    return Call("get_NamedInstanceCount", [&] {
        const FontFamily* family = Family();
        *count = family ? static_cast<LONG>(family->instances.size()) : 0;
        return S_OK;
    });
}

// Without a selected instance this succeeds and leaves the name null, so callers must look at the
// string and not only at the result.
HRESULT ReferenceFont::get_NamedInstance(BSTR* name) {
    if (!name)
        return E_POINTER;
    *name = nullptr;
    return Call("get_NamedInstance", [&] {
        return m_state.hasNamedInstance ? CopyOut(m_state.namedInstance, name) : S_OK;
    });
}

HRESULT ReferenceFont::GetNamedInstance(LONG index, BSTR* name, LONG count, double* values) {
    if (name)
        *name = nullptr;
    return Call(
        "GetNamedInstance", [&] { return Args(index, count); },
        [&]() -> HRESULT {
            const FontFamily* family = Family();
            if (!family || index < 0 || static_cast<size_t>(index) >= family->instances.size())
                return ZKR_E_OUTOFRANGE;
            const FontNamedInstance& instance = family->instances[static_cast<size_t>(index)];
            if (count < 0 || static_cast<size_t>(count) != instance.coordinates.size())
                return E_FAIL;
            if (count > 0 && !values)
                return E_POINTER;
            // The name is allocated after all the argument checks, and nothing after it returns an
            // error, so a failed call never hands out a string the caller would have to free.
            if (name) {
                const HRESULT hr = CopyOut(instance.name, name);
                if (FAILED(hr))
                    return hr;
            }
            std::copy(instance.coordinates.begin(), instance.coordinates.end(), values);
            return S_OK;
        });
}

HRESULT ReferenceFont::put_NamedInstance(BSTR name) {
    return Call(
        "put_NamedInstance", [&] { return Text(name); },
        [&]() -> HRESULT {
            const FontFamily* family = Family();
            if (!family)
                return E_INVALIDARG;
            const LONG index = IndexOfName(family->instances, View(name),
                                           [](const FontNamedInstance& i) { return i.name; });
            if (index < 0)
                return E_INVALIDARG;
            const FontNamedInstance& instance = family->instances[static_cast<size_t>(index)];
            // Copies the instance's coordinates along with its name. The family table has to give
            // each instance one coordinate per axis, because GetCoordinates later indexes this
            // list by axis.
            m_state.coordinates.assign(instance.coordinates.begin(), instance.coordinates.end());
            m_state.namedInstance.assign(instance.name);
            m_state.hasNamedInstance = true;
            SetDirty();
            return S_OK;
        });
}

// Accepts and records the value but stores nothing, so the font does not become dirty. Call51,
// Call73 and Call76 are likewise recorded without effect.
HRESULT ReferenceFont::Call50(LONG value) {
    return Call(
        "Call50", [&] { return Args(value); }, [] { return S_OK; });
}

HRESULT ReferenceFont::Call51() {
    return Call("Call51", [] { return S_OK; });
}

HRESULT ReferenceFont::Call73() {
    return Call("Call73", [] { return S_OK; });
}

HRESULT ReferenceFont::Call76() {
    return Call("Call76", [] { return S_OK; });
}

HRESULT ReferenceFont::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ReferenceFont;
    return S_OK;
}

// Reads everything into a local state and takes the lock only at the end, so a failure at any
// point leaves the font as it was, though the stream has moved on. Loading is not entered in the
// call record.
HRESULT ReferenceFont::Load(IStream* stream) {
    if (!stream)
        return E_POINTER;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(stream, c_Version, &version);
        if (FAILED(hr))
            return hr;
        State s;
        hr = ReadString(stream, &s.name);
        // Each step runs only while the earlier ones succeeded, so the first error is the one
        // returned further down. The order must stay that of Save, since nothing in the stream
        // identifies a field.
        if (SUCCEEDED(hr))
            hr = ReadString(stream, &s.style);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &s.size);
        if (SUCCEEDED(hr))
            hr = ReadBool(stream, &s.bold);
        if (SUCCEEDED(hr))
            hr = ReadBool(stream, &s.italic);
        if (SUCCEEDED(hr))
            hr = ReadBool(stream, &s.underline);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &s.caseWord);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &s.effects);
        for (double* d : {&s.widthFactor, &s.characterSpacing, &s.wordSpacing})
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamReadExact(stream, d);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &s.fontType);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &s.option23);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &s.value26);
        bool noInstance = true;
        std::u16string instance;
        if (SUCCEEDED(hr))
            hr = ReadString(stream, &instance, &noInstance);
        uint32_t count = 0;
        if (SUCCEEDED(hr))
            hr = zolt::engine::ReadCount(stream, sizeof(double), &count);
        if (FAILED(hr))
            return hr;
        if (!std::isfinite(s.size) || s.size < 0.0)
            return E_FAIL;
        // Coordinates and an instance only as the family has them, so that
        // every reader can rely on one coordinate per axis.
        const FontFamily* family = FindVariableFontFamily(s.name);
        const size_t axes = family ? family->axes.size() : 0;
        // For a family with two axes, counts 0 and 2 pass and 1 fails; without a family only 0
        // passes. The test comes before the resize, so a bad count cannot cause an allocation.
        if (count > c_MaxAxes || (count != 0 && count != axes))
            return E_FAIL;
        s.coordinates.resize(count);
        for (double& c : s.coordinates) {
            hr = Qon::QonStreamReadExact(stream, &c);
            if (FAILED(hr))
                return hr;
        }
        if (!noInstance) {
            // The name must be an instance of the loaded family. The table's spelling is stored,
            // as put_NamedInstance does.
            const LONG index = family
                                   ? IndexOfName(family->instances, instance,
                                                 [](const FontNamedInstance& i) { return i.name; })
                                   : -1;
            if (index < 0)
                return E_FAIL;
            s.hasNamedInstance = true;
            s.namedInstance.assign(family->instances[static_cast<size_t>(index)].name);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state = std::move(s);
        // The font now equals what the stream holds, so it is not dirty. The flag is set under the
        // same lock as the state, keeping a concurrent setter's change from being marked as saved.
        SetDirty(false);
        return S_OK;
    });
}

// Copies the state under the lock and writes from the copy, so other calls are not held up by a
// slow stream and the block cannot mix values from before and after a change. SaveCompleted gets
// the result together with clearDirty.
HRESULT ReferenceFont::Save(IStream* stream, BOOL clearDirty) {
    if (!stream)
        return E_POINTER;
    const HRESULT hr = Qon::CallAtBoundary([&]() -> HRESULT {
        State s;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            s = m_state;
        }
        HRESULT r = Qon::QonStreamWrite(stream, c_Version);
        if (SUCCEEDED(r))
            r = WriteString(stream, s.name);
        if (SUCCEEDED(r))
            r = WriteString(stream, s.style);
        if (SUCCEEDED(r))
            r = Qon::QonStreamWrite(stream, s.size);
        // One byte each, 1 or 0, in the order ReadBool takes them: bold, italic, underline.
        for (bool b : {s.bold, s.italic, s.underline})
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, static_cast<uint8_t>(b ? 1 : 0));
        for (LONG v : {s.caseWord, s.effects})
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, v);
        for (double d : {s.widthFactor, s.characterSpacing, s.wordSpacing})
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, d);
        for (LONG v : {s.fontType, s.option23})
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, v);
        if (SUCCEEDED(r))
            r = Qon::QonStreamWrite(stream, s.value26);
        if (SUCCEEDED(r)) {
            // A null string marks the absence of an instance and is what Load sees through isNull;
            // an empty string would be looked up as a name.
            if (s.hasNamedInstance)
                r = WriteString(stream, s.namedInstance);
            else
                r = Qon::QonStreamWriteBstr(stream, nullptr);
        }
        // The count goes before the values as 32 bits. It is 0 while the defaults apply, so such a
        // font takes up the defaults of the family it finds when used.
        if (SUCCEEDED(r))
            r = Qon::QonStreamWrite(stream, static_cast<uint32_t>(s.coordinates.size()));
        for (double c : s.coordinates)
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, c);
        return r;
    });
    return SaveCompleted(hr, clearDirty);
}

}  // namespace ZKR
