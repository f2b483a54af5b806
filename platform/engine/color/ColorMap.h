// The engine's colour map of an image (CLSID_ZKRColorMap): two lists of
// colours, the colours found in the image and the colours they are drawn
// with. Either list may be missing (handed out as a null array). The lists
// hold the colours they were given; Clone and IClone copy them deeply.
//
// Stream block: i16 version 1, then for each list an i32 count (-1: no
// list) and that many colours through the framework's SaveObject.
#pragma once

#include <optional>
#include <vector>

#include "engine/color/ColorInterfaces.h"
#include "engine/persist/PersistentComObject.h"
#include "ostrivel/IZKRColorMap.h"

ZOLT_DEFINE_GUID(CLSID_ZKRColorMap, "6B1D2C7E-3F0A-4E51-9C8D-2A7B5E4F1C93");

namespace ZKR {

class ColorMap final : public PersistentComObject<ColorMap, IZKRColorMap> {
public:
    using ColorList = std::vector<ComPtr<IZKRColor>>;
    // The most colours a list of a stored block may hold.
    static constexpr int32_t c_MaxListCount = 65536;

    // Null when memory runs out.
    static ComPtr<ColorMap> Create() noexcept;

    const std::optional<ColorList>& First() const { return m_first; }
    const std::optional<ColorList>& Second() const { return m_second; }

    // IZKRColorMap. GetColors: both pointers required (E_POINTER).
    // SetColors: each array one-dimensional, of VT_UNKNOWN elements that are
    // colours or null (E_INVALIDARG otherwise, the lists unchanged); a null
    // array leaves that list missing.
    HRESULT GetColors(SAFEARRAY** ppFirst, SAFEARRAY** ppSecond) override;
    HRESULT SetColors(SAFEARRAY* first, SAFEARRAY* second) override;
    using ZKRClone::Clone;
    HRESULT Clone(IZKRColorMap** ppiCopy) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    std::optional<ColorList> m_first;
    std::optional<ColorList> m_second;
};

}  // namespace ZKR
