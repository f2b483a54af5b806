// The stream block of the engine's formatted text (ReferenceFormattedText.h
// describes it): written as the text holds it, read defensively, every
// count checked against the bytes left before anything is allocated.
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/geometry/GeometryStream.h"
#include "engine/persist/BlockVersion.h"
#include "engine/text/ReferenceFormattedText.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

using State = ReferenceFormattedText::State;
using LinkRun = ReferenceFormattedText::LinkRun;
using BulletMark = ReferenceFormattedText::BulletMark;
using ListParagraph = ReferenceFormattedText::ListParagraph;
using VmcRange = ReferenceFormattedText::VmcRange;

namespace {

// Save writes this at the head of the block as two bytes and Load hands it to ReadBlockVersion, so
// both sides share one number.
constexpr int16_t c_Version = 1;

// Checks that starts strictly rise and lie between 0 and length. Because previous begins at -1,
// the one comparison rejects both a negative first start and a duplicate. A start equal to length
// passes. With length 5, the starts 0, 3, 5 pass, while 0, 3, 3 and 0, 6 fail; an empty list
// passes.
template <class Entry>
bool Ascending(const std::vector<Entry>& entries, LONG length) {
    LONG previous = -1;
    for (const Entry& e : entries) {
        if (e.start <= previous || e.start > length)
            return false;
        previous = e.start;
    }
    return true;
}

// The cast fixes the count at four bytes whatever the width of size_t, so the block layout does
// not change between 32-bit and 64-bit builds.
HRESULT WriteCount(IStream* stream, size_t count) {
    return Qon::QonStreamWrite(stream, static_cast<uint32_t>(count));
}

// After a failed write the loop runs on but writes nothing more, so the first error code is the
// one returned. clearDirty travels down to each object, which is saved right after its start.
template <class T>
HRESULT WriteRuns(IStream* stream, const std::vector<ReferenceFormattedText::ObjectRun<T>>& runs,
                  BOOL clearDirty) {
    HRESULT hr = WriteCount(stream, runs.size());
    for (const auto& run : runs) {
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, run.start);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(stream, run.object.Get(), clearDirty);
    }
    return hr;
}

// An error leaves the vector sized but partly filled; that is acceptable because Load drops the
// whole State. The starts are taken as read here and judged later by IsConsistent.
template <class T>
HRESULT ReadRuns(IStream* stream, std::vector<ReferenceFormattedText::ObjectRun<T>>* runs) {
    uint32_t count = 0;
    // A start and at least a class identifier per entry.
    HRESULT hr = zolt::engine::ReadCount(stream, sizeof(LONG) + sizeof(GUID), &count);
    if (FAILED(hr))
        return hr;
    // The smallest entry is 4 + 16 = 20 bytes, so a count of 3 has to be backed by at least 60
    // bytes before the vector grows.
    runs->resize(count);
    for (auto& run : *runs) {
        hr = Qon::QonStreamReadExact(stream, &run.start);
        if (SUCCEEDED(hr))
            hr = Qon::LoadObjectAs(stream, run.object.Put());
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Reads the fields in the order Save writes them. The block carries no field tags, so a field
// added, moved or resized on one side alone shifts everything after it. The version has already
// been consumed by Load. The state may be half filled on failure and must then be discarded.
HRESULT ReadState(IStream* stream, State* state) {
    State& s = *state;
    BSTR read = nullptr;
    HRESULT hr = Qon::QonStreamReadBstr(stream, &read);
    if (FAILED(hr))
        return hr;
    // Attach takes over the string just read, so it is freed on every return path below.
    const zolt::Bstr text = zolt::Bstr::Attach(read);
    s.text.assign(text.View());
    hr = ReadRuns(stream, &s.fonts);
    if (SUCCEEDED(hr))
        hr = ReadRuns(stream, &s.draws);
    if (SUCCEEDED(hr))
        hr = ReadRuns(stream, &s.backgrounds);
    if (SUCCEEDED(hr))
        hr = ReadRuns(stream, &s.parts);
    if (SUCCEEDED(hr))
        hr = ReadRuns(stream, &s.formats);
    uint32_t count = 0;
    // The smallest link is 4 bytes of start, 2 of flag, 4 for a url without characters and 4 of
    // kind, 14 in total.
    if (SUCCEEDED(hr))
        hr = zolt::engine::ReadCount(stream, 4 + 2 + 4 + 4, &count);
    if (FAILED(hr))
        return hr;
    s.links.resize(count);
    for (LinkRun& link : s.links) {
        hr = Qon::QonStreamReadExact(stream, &link.start);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &link.flag);
        BSTR url = nullptr;
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadBstr(stream, &url);
        // The string is wrapped before hr is tested, so it is freed on the error return as well.
        // If the read was skipped, url is still null and the wrapper is empty.
        const zolt::Bstr owned = zolt::Bstr::Attach(url);
        // A null string means the link has no url, which is kept apart from an empty url. Save
        // relies on this to write null back.
        link.hasUrl = static_cast<bool>(owned);
        link.url.assign(owned.View());
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &link.kind);
        if (FAILED(hr))
            return hr;
        // The flag is a COM boolean, where true is -1. A stored 1 therefore fails the load.
        if (link.flag != 0 && link.flag != -1)
            return E_FAIL;
    }
    // A bullet has a fixed size: 4 for start, 2 for flag and 8 for value, 14 bytes.
    hr = zolt::engine::ReadCount(stream, 4 + 2 + 8, &count);
    if (FAILED(hr))
        return hr;
    s.bullets.resize(count);
    for (BulletMark& mark : s.bullets) {
        hr = Qon::QonStreamReadExact(stream, &mark.start);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &mark.flag);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &mark.value);
        if (FAILED(hr))
            return hr;
    }
    // A list paragraph is also fixed at 24 bytes, so a count of 10 needs 240 bytes.
    hr = zolt::engine::ReadCount(stream, 4 + 4 + 4 + 8 + 4, &count);
    if (FAILED(hr))
        return hr;
    s.lists.resize(count);
    for (ListParagraph& list : s.lists) {
        hr = Qon::QonStreamReadExact(stream, &list.start);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &list.level);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &list.item);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &list.value);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &list.type);
        if (FAILED(hr))
            return hr;
    }
    uint8_t hasVmc = 0;
    hr = Qon::QonStreamReadExact(stream, &hasVmc);
    // A nonzero byte announces the range. If one of its four reads fails, the partial range is
    // still stored, but hr skips the remaining reads and makes Load discard the state.
    if (SUCCEEDED(hr) && hasVmc) {
        VmcRange vmc;
        hr = Qon::QonStreamReadExact(stream, &vmc.first);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &vmc.last);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &vmc.x);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &vmc.y);
        s.vmc = vmc;
    }
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.blockProgression);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.option10);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.straight);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.fallback);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.textLinks);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.sx);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &s.sy);
    return hr;
}

// Every position where the interface could have put it.
bool IsConsistent(const State& s) {
    // The size is tested before the cast because positions are LONG; a longer text would give a
    // wrong length to compare against.
    if (s.text.size() > static_cast<size_t>(std::numeric_limits<LONG>::max()))
        return false;
    const LONG length = static_cast<LONG>(s.text.size());
    if (!Ascending(s.fonts, length) || !Ascending(s.draws, length) ||
        !Ascending(s.backgrounds, length) || !Ascending(s.parts, length) ||
        !Ascending(s.formats, length) || !Ascending(s.links, length) ||
        !Ascending(s.bullets, length) || !Ascending(s.lists, length))
        return false;
    // first may stand at the end of the text, while last is the index of a character or -1. With
    // length 5, first runs from 0 to 5 and last from -1 to 4; for an empty text they can be just 0
    // and -1.
    if (s.vmc &&
        (s.vmc->first < 0 || s.vmc->first > length || s.vmc->last < -1 || s.vmc->last > length - 1))
        return false;
    // Infinities and NaN are refused; zero and negative values pass.
    return std::isfinite(s.sx) && std::isfinite(s.sy);
}

}  // namespace

HRESULT ReferenceFormattedText::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ReferenceFormattedText;
    return S_OK;
}

// Everything is read and checked in a local State, and the member is replaced in one swap at the
// end. A failed load thus leaves the text as it was, though the stream has moved on. Reading and
// object creation run without the lock.
HRESULT ReferenceFormattedText::Load(IStream* stream) {
    if (!stream)
        return E_POINTER;
    // The string and vector work can throw, and an exception must not leave a COM method, hence
    // the boundary call.
    return Qon::CallAtBoundary([&]() -> HRESULT {
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(stream, c_Version, &version);
        if (FAILED(hr))
            return hr;
        State s;
        hr = ReadState(stream, &s);
        if (FAILED(hr))
            return hr;
        if (!IsConsistent(s))
            return E_FAIL;
        // What the text held before goes with `s`, outside the lock.
        s.modified = true;
        // The lock is declared after `s` and so is destroyed first; the old objects are released
        // once the mutex is free. Moving this line above `s` would reverse that.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::swap(m_state, s);
        SetDirty(false);
        return S_OK;
    });
}

// Writes from a snapshot, so the mutex is not held while the stream and the contained objects run
// their own code. The order of the writes is the format and has to match ReadState.
HRESULT ReferenceFormattedText::Save(IStream* stream, BOOL clearDirty) {
    if (!stream)
        return E_POINTER;
    const HRESULT hr = Qon::CallAtBoundary([&]() -> HRESULT {
        const State s = Snapshot();
        // An empty text still yields a string here; null means the allocation failed.
        const zolt::Bstr text(s.text);
        if (!text)
            return E_OUTOFMEMORY;
        HRESULT r = Qon::QonStreamWrite(stream, c_Version);
        if (SUCCEEDED(r))
            r = Qon::QonStreamWriteBstr(stream, text.Get());
        if (SUCCEEDED(r))
            r = WriteRuns(stream, s.fonts, clearDirty);
        if (SUCCEEDED(r))
            r = WriteRuns(stream, s.draws, clearDirty);
        if (SUCCEEDED(r))
            r = WriteRuns(stream, s.backgrounds, clearDirty);
        if (SUCCEEDED(r))
            r = WriteRuns(stream, s.parts, clearDirty);
        if (SUCCEEDED(r))
            r = WriteRuns(stream, s.formats, clearDirty);
        if (SUCCEEDED(r))
            r = WriteCount(stream, s.links.size());
        for (const LinkRun& link : s.links) {
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, link.start);
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, link.flag);
            if (SUCCEEDED(r)) {
                // Without a url the null string is written on purpose. With one, null can only
                // mean that memory ran out, so the two cases are told apart before writing.
                const zolt::Bstr url = link.hasUrl ? zolt::Bstr(link.url) : zolt::Bstr();
                r = link.hasUrl && !url ? E_OUTOFMEMORY
                                        : Qon::QonStreamWriteBstr(stream, url.Get());
            }
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, link.kind);
        }
        if (SUCCEEDED(r))
            r = WriteCount(stream, s.bullets.size());
        for (const BulletMark& mark : s.bullets) {
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, mark.start);
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, mark.flag);
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, mark.value);
        }
        if (SUCCEEDED(r))
            r = WriteCount(stream, s.lists.size());
        for (const ListParagraph& list : s.lists) {
            // The braces list the fields in stream order, not just as a set; ReadState expects
            // start, level, item.
            for (LONG v : {list.start, list.level, list.item})
                if (SUCCEEDED(r))
                    r = Qon::QonStreamWrite(stream, v);
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, list.value);
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, list.type);
        }
        if (SUCCEEDED(r))
            r = Qon::QonStreamWrite(stream, static_cast<uint8_t>(s.vmc ? 1 : 0));
        if (SUCCEEDED(r) && s.vmc) {
            r = Qon::QonStreamWrite(stream, s.vmc->first);
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, s.vmc->last);
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, s.vmc->x);
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, s.vmc->y);
        }
        // The declared type of v sets the width written: LONG here, then SHORT and double in the
        // next loops. It has to agree with the field types that ReadState reads into.
        for (LONG v : {s.blockProgression, s.option10, s.straight})
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, v);
        for (SHORT v : {s.fallback, s.textLinks})
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, v);
        for (double v : {s.sx, s.sy})
            if (SUCCEEDED(r))
                r = Qon::QonStreamWrite(stream, v);
        return r;
    });
    return SaveCompleted(hr, clearDirty);
}

}  // namespace ZKR
