// The colour array: an ordered, persistable list of colours that every
// colour ramp hands out.
#pragma once

#include <vector>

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
    // Room for `count` colours in all (capped at the most an array holds).
    HRESULT Reserve(size_t count);

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

private:
    std::vector<ComPtr<IZKRColor>> m_colors;
};

}  // namespace ZKR
