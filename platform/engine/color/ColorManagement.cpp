/*
 * Keeps one shared colour space per data model and gives callers a counted reference to it. The
 * table is filled in the constructor and not changed afterwards, so lookups take no lock. Engine()
 * builds the process-wide instance on first use, and GetZKRColorManagement hands it out unless
 * ReplaceZKRColorManagement has set another; a mutex guards that replacement pointer.
 * DefaultSpaceFor asks the engine's own instance, whatever replacement is set.
 */
#include "engine/color/ColorManagement.h"

#include <mutex>

#include "engine/color/ColorModel.h"
#include "engine/color/ColorSpace.h"

namespace ZKR {

namespace {

std::mutex g_overrideMutex;
ComPtr<IZKRColorManagement> g_override;

bool HasSharedSpace(zoltZKRColorSpaceType type) {
    return ColorModel::IsDataModel(type);
}

}  // namespace

ColorManagement::ColorManagement() {
    // The type number is the index; types without a shared space leave their slot null.
    for (int type = 0; type < 7; ++type)
        if (HasSharedSpace(zoltZKRColorSpaceType(type)))
            m_spaces[type] = MakeComObject<ColorSpace>(zoltZKRColorSpaceType(type));
}

void ColorManagement::KeepForProcessWithSpaces() {
    KeepForProcess();
    for (const ComPtr<IZKRColorSpace>& space : m_spaces)
        if (space)
            static_cast<ColorSpace*>(space.Get())->KeepForProcess();
}

HRESULT ColorManagement::GetColorSpace(zoltZKRColorSpaceType type, IZKRColorSpace** space) {
    if (!space)
        return E_POINTER;
    *space = nullptr;
    ComPtr<IZKRColorSpace> shared = Space(type);
    if (!shared)
        return E_INVALIDARG;
    *space = shared.Detach();
    return S_OK;
}

ComPtr<IZKRColorSpace> ColorManagement::Space(zoltZKRColorSpaceType type) const {
    // Must come before the indexing, as an unknown type number could otherwise reach past the
    // array.
    if (!HasSharedSpace(type))
        return nullptr;
    return m_spaces[type];
}

ColorManagement& ColorManagement::Engine() {
    // Lives as long as the process: colours made during static destruction
    // still find their spaces.
    static ColorManagement* const engine = [] {
        ColorManagement* made = MakeComObject<ColorManagement>().Detach();
        made->KeepForProcessWithSpaces();
        return made;
    }();
    return *engine;
}

ComPtr<IZKRColorSpace> DefaultSpaceFor(zoltZKRColorSpaceType model) {
    return ColorManagement::Engine().Space(ColorModel::IsRgbBased(model) ? zoltZKRColorSpaceRGB
                                                                         : model);
}

HRESULT GetZKRColorManagement(IZKRColorManagement** management) {
    if (!management)
        return E_POINTER;
    {
        // The reference is taken under the lock, so a replacement on another thread cannot release
        // the object first.
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        if (g_override)
            return g_override.CopyTo(management);
    }
    *management = &ColorManagement::Engine();
    (*management)->AddRef();
    return S_OK;
}

void ReplaceZKRColorManagement(IZKRColorManagement* replacement, IZKRColorManagement** previous) {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    if (previous) {
        if (g_override) {
            g_override.CopyTo(previous);
        } else {
            *previous = &ColorManagement::Engine();
            (*previous)->AddRef();
        }
    }
    g_override = replacement;
    // The engine's own instance is stored as null, so passing back the pointer received in
    // previous restores the initial state.
    if (replacement == &ColorManagement::Engine())
        g_override = nullptr;
}

}  // namespace ZKR
