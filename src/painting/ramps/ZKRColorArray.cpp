/*
 * Keeps a list of colours whose entries are either colour objects or packed data that becomes an
 * object when first asked for. `m_colors` and `m_data` run in parallel, so an append must grow
 * both or neither, and `m_runs` tells from which index on a colour space applies to packed
 * entries. ColorOf makes the missing objects under a lock, for GetColorAt as well as for Save.
 * Appends mark the array dirty, and a completed Load marks it unchanged.
 */
#include "painting/ramps/ZKRColorArray.h"

#include <algorithm>
#include <iterator>

#include "engine/Results.h"
#include "engine/color/ColorBase.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {
constexpr int16_t c_Version = 1;
}

// The three lists go together, because the runs hold indexes into the other two. The dirty flag is
// left to the caller: RemoveAll sets it, Load resets it at its end.
void ZKRColorArray::Clear() {
    m_colors.clear();
    m_data.clear();
    m_runs.clear();
}

HRESULT ZKRColorArray::RemoveAll() {
    // Emptying changes what a save writes, as an append does.
    if (!m_colors.empty())
        SetDirty();
    Clear();
    return S_OK;
}

HRESULT ZKRColorArray::get_Count(int* pCount) {
    ZOLT_CHECK_POINTER(pCount);
    *pCount = int(m_colors.size());
    return S_OK;
}

HRESULT ZKRColorArray::GetColorAt(int index, IZKRColor** ppColor) {
    ZOLT_CHECK_POINTER(ppColor);
    // The cast lets one comparison catch both ends: -1 becomes 4294967295 and is refused like any
    // index that is too large.
    if (uint32_t(index) >= m_colors.size()) {
        ZOLT_REPORT("index is out of range.");
        return E_INVALIDARG;
    }
    ComPtr<IZKRColor> color;
    // ColorOf assigns the colour only on success, so a failure hands out null along with its code.
    const HRESULT hr = ColorOf(uint32_t(index), &color);
    *ppColor = color.Detach();
    return hr;
}

HRESULT ZKRColorArray::ColorOf(size_t index, ComPtr<IZKRColor>* color) {
    // One caller at a time can make the object, so those that follow get the one already stored in
    // `m_colors`.
    std::lock_guard<std::mutex> lock(m_making);
    ComPtr<IZKRColor>& made = m_colors[index];
    if (!made) {
        // Only packed entries start without an object, and the first of
        // them opened a run.
        const auto after =
            std::upper_bound(m_runs.begin(), m_runs.end(), index,
                             [](size_t i, const SpaceRun& run) { return i < run.first; });
        // upper_bound finds the first run starting after the index, so the one before it applies.
        // With runs starting at 0 and 5, index 4 belongs to the first and index 5 to the second.
        if (after == m_runs.begin())
            return E_UNEXPECTED;
        const HRESULT hr =
            CreateDataColor(m_data[index], std::prev(after)->space.Get(), made.Put());
        if (FAILED(hr))
            return hr;
    }
    *color = made;
    return S_OK;
}

HRESULT ZKRColorArray::AppendColor(IZKRColor* pColor) {
    ZOLT_CHECK_POINTER(pColor);
    // Append tests the limit too; testing it here as well saves cloning a colour that would be
    // refused.
    if (m_colors.size() >= size_t(c_MaxColorCount)) {
        ZOLT_REPORT("Size limit exceded.");
        return E_BOUNDS;
    }
    ComPtr<IZKRColor> copy;
    // The array stores a clone, so it does not share the caller's object. AdoptColor skips this
    // step and takes over the object it is given.
    const HRESULT hr = pColor->Clone(copy.Put());
    if (FAILED(hr))
        return hr;
    return Append(std::move(copy));
}

HRESULT ZKRColorArray::AdoptColor(ComPtr<IZKRColor> made) {
    ZOLT_CHECK_POINTER(made.Get());
    return Append(std::move(made));
}

HRESULT ZKRColorArray::AdoptData(std::span<const ColorModel::ColorData> data,
                                 IZKRColorSpace* space) {
    if (data.empty())
        return S_OK;
    zoltZKRColorSpaceType checked = zoltZKRColorSpaceType(0);
    for (const ColorModel::ColorData& d : data) {
        // An entry with the same model as the one before it needs no second call to IsDataModel.
        if (d.model != checked && !ColorModel::IsDataModel(d.model))
            return E_INVALIDARG;
        checked = d.model;
    }
    // Compares with the room that is left: with two places free, two entries fit and three are
    // refused as a whole.
    if (data.size() > size_t(c_MaxColorCount) - m_colors.size()) {
        ZOLT_REPORT("Size limit exceded.");
        return E_BOUNDS;
    }
    const size_t first = m_colors.size();
    try {
        // A ramp's colours come in runs of one space: only a change adds one.
        if (m_runs.empty() || m_runs.back().space.Get() != space)
            m_runs.push_back({first, space});
        m_data.insert(m_data.end(), data.begin(), data.end());
        // The new places hold null, which is how ColorOf recognises an entry that is still packed.
        m_colors.resize(first + data.size());
    } catch (const std::bad_alloc&) {
        // Both lists go back to their old length. A run added just before may stay: it starts
        // where the next append will, and if another run gets the same start, the later one is
        // found.
        m_data.resize(first);
        m_colors.resize(first);
        return E_OUTOFMEMORY;
    }
    MarkAppended();
    return S_OK;
}

void ZKRColorArray::MarkAppended() {
    // Most appends find the array dirty already.
    if (!Dirty())
        SetDirty();
}

HRESULT ZKRColorArray::Append(ComPtr<IZKRColor> color) {
    if (m_colors.size() >= size_t(c_MaxColorCount)) {
        ZOLT_REPORT("Size limit exceded.");
        return E_BOUNDS;
    }
    try {
        // An entry with an object gets empty data, which keeps the indexes of both lists in step.
        m_data.emplace_back();
        m_colors.push_back(std::move(color));
    } catch (const std::bad_alloc&) {
        // If push_back failed, `m_data` is one entry longer and is cut back; if emplace_back
        // failed, the lengths are equal already.
        m_data.resize(m_colors.size());
        return E_OUTOFMEMORY;
    }
    MarkAppended();
    return S_OK;
}

HRESULT ZKRColorArray::Reserve(size_t count) {
    try {
        m_colors.reserve(std::min(count, size_t(c_MaxColorCount)));
        m_data.reserve(std::min(count, size_t(c_MaxColorCount)));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT ZKRColorArray::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRColorArray;
    return S_OK;
}

HRESULT ZKRColorArray::Save(IStream* pStm, BOOL fClearDirty) {
    HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(pStm, uint32_t(m_colors.size()));
    for (size_t i = 0; SUCCEEDED(hr) && i < m_colors.size(); ++i) {
        ComPtr<IZKRColor> color;
        // Packed entries become objects here, so the stream holds a colour object for each entry
        // and no packed form.
        hr = ColorOf(i, &color);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, color.Get(), fClearDirty);
    }
    return SaveCompleted(hr, fClearDirty);
}

HRESULT ZKRColorArray::Load(IStream* pStm) {
    int16_t version = 0;
    HRESULT hr = ZKR::ReadBlockVersion(pStm, c_Version, &version);
    if (FAILED(hr))
        return hr;
    // Comes after the version check, so a block whose version is not accepted leaves the present
    // colours in place.
    Clear();
    uint32_t count = 0;
    hr = Qon::QonStreamReadExact(pStm, &count);
    if (FAILED(hr))
        return hr;
    // No room is reserved for the count: every colour read consumes the
    // stream, so a forged count ends at the stream's end, not in memory.
    for (uint32_t i = 0; i < count; ++i) {
        ComPtr<IZKRColor> color;
        hr = Qon::LoadObjectAs<IZKRColor>(pStm, color.Put());
        if (FAILED(hr))
            return hr;
        // A stored "no colour" would hand out a null colour as a success.
        if (!color)
            return E_FAIL;
        try {
            // Loaded entries have their object from the start and so need no run.
            m_data.emplace_back();
            m_colors.push_back(std::move(color));
        } catch (const std::bad_alloc&) {
            m_data.resize(m_colors.size());
            return E_OUTOFMEMORY;
        }
    }
    SetDirty(false);
    return S_OK;
}

}  // namespace ZKR
