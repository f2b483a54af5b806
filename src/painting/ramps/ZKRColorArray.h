// The colour array: an ordered, persistable list of colours that every
// colour ramp hands out. A ramp's own colours are kept packed, as their words
// and the index of their space; the colour object of such an entry is made
// the first time it is asked for and handed out itself from then on.
#pragma once

#include <mutex>
#include <span>
#include <vector>

#include "engine/color/ColorModel.h"

#include "base/Implements.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/ColorRamps.h"

namespace ZKR {

class ZKRColorArray
    : public zolt::Implements<ZKRColorArray, ZKRClone, ZKRFTMarshaller, IZKRColorArray> {
public:
    ZOLT_CLASS_IDENTITY(ZKRColorArray)

    // The most colours AppendColor lets an array hold, and the largest
    // colour count a ramp generates.
    static constexpr int c_MaxColorCount = 0x10000;

    explicit ZKRColorArray(IUnknown* outer = nullptr) : Implements(outer) {}

    // IZKRColorArray
    HRESULT RemoveAll() override;
    HRESULT get_Count(int* pCount) override;
    HRESULT GetColorAt(int index, IZKRColor** ppColor) override;
    HRESULT AppendColor(IZKRColor* pColor) override;

    // The ramps' own append: the array takes `made`, a colour no one else
    // holds, without the copy AppendColor makes of a caller's colour.
    HRESULT AdoptColor(ComPtr<IZKRColor> made);
    // The ramps' packed append: colours of data models with these words in
    // `space`, each made as a colour object only when asked for. None is
    // appended when one is refused (E_INVALIDARG for a model without data,
    // E_BOUNDS past the most an array holds).
    HRESULT AdoptData(std::span<const ColorModel::ColorData> data, IZKRColorSpace* space);
    // Room for `count` colours in all (capped at the most an array holds).
    HRESULT Reserve(size_t count);

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

private:
    // The packed colours from `first` on (to the next run) are in `space`.
    struct SpaceRun {
        size_t first;
        ComPtr<IZKRColorSpace> space;
    };

    HRESULT Append(ComPtr<IZKRColor> color);
    void MarkAppended();
    // The colour of entry `index`, made from its words on first use.
    HRESULT ColorOf(size_t index, ComPtr<IZKRColor>* color);
    void Clear();

    // One entry per colour in each of m_colors and m_data: the colour
    // object, null until a packed entry is asked for, and a packed entry's
    // words.
    std::vector<ComPtr<IZKRColor>> m_colors;
    std::vector<ColorModel::ColorData> m_data;
    std::vector<SpaceRun> m_runs;
    // Guards the making of packed entries' colours by concurrent readers.
    std::mutex m_making;
};

}  // namespace ZKR
