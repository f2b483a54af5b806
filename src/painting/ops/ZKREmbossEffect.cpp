/*
 * Sets an emboss effect on a canvas brush and keeps the reflection texture that it needs.
 * SetupEffect drives the work: it drops textures made stale by a change, gets one from UserTexture
 * when a reflection map is set or from GeneratedTexture otherwise, then passes it to the brush
 * with radius and rotation. Setters raise m_changed when the texture must be remade, and the next
 * SetupEffect acts on it. Duplicate shares current textures with the copy, while Save and Load
 * carry the settings but no texture.
 */
#include "painting/ops/ZKREmbossEffect.h"

#include <mutex>
#include <new>

#include "engine/ClassFactory.h"
#include "engine/Results.h"
#include "engine/canvas/IZKRBrush.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/persist/BlockVersion.h"
#include "painting/ops/EncodedImage.h"
#include "painting/ops/FillOpEffectCompatibility.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"
#include "symbols/LightingMaps.h"

namespace ZKR {

namespace {

// Blocks above version 1 carry a separate lighting version after the radius; Load skips that read
// for version 1.
constexpr int16_t c_Version = 2;
constexpr int16_t c_LightingVersion = 1;
constexpr int c_ReflectionMapSize = 32;
constexpr LONG c_TextureFilter = 1;

// One lock for every emboss effect: duplicates share their textures.
std::recursive_mutex& EmbossImageLock() {
    // A function-local static is built on first use, and C++ makes that initialisation
    // thread-safe.
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

HRESULT ZKREmbossEffect::get_EffectType(zoltZKRFillEffectType* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = zoltZKRFillEffectEmboss;
    return S_OK;
}

HRESULT ZKREmbossEffect::get_Radius(double* pValue) {
    return GetFillOpEffectRadius(m_radius, pValue);
}

HRESULT ZKREmbossEffect::put_Radius(double radius) {
    // The radius goes to the engine at each set-up: no cached texture depends on it.
    double accepted = m_radius;
    // The helper works on a local, so a refused radius leaves m_radius and the dirty state as they
    // were.
    const HRESULT hr = PutFillOpEffectRadius(radius, &accepted);
    if (SUCCEEDED(hr))
        StoreAndMark(m_radius, accepted);
    return hr;
}

HRESULT ZKREmbossEffect::QueryInflateCoefs(double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(factor);
    ZOLT_CHECK_POINTER(pValue);
    // The relief stays inside the filled area.
    *factor = 1.0;
    *pValue = 0.0;
    return S_OK;
}

HRESULT ZKREmbossEffect::IsCompatibleWithPattern(IZKRPattern* piPattern, VARIANT_BOOL* pbYesNo) {
    return FillOpEffectAcceptsPattern(piPattern, pbYesNo);
}

// Returns the cached generated texture or builds one from the light and m_intensity. The rotation
// is not an input here, as SetupEffect gives it to the brush directly.
HRESULT ZKREmbossEffect::GeneratedTexture(ComPtr<IZKRTextureBrush>& texture) {
    {
        std::lock_guard guard(EmbossImageLock());
        texture = m_ipGeneratedTexture;
        // Only one source is in use at a time, so the texture of the other source is let go.
        m_ipUserTexture = nullptr;
    }
    if (texture)
        return S_OK;
    ComPtr<IZKRClassFactory> factory;
    HRESULT hr = GetZKRClassFactory(factory.Put());
    if (FAILED(hr))
        return hr;
    const PhongDescriptorRGB light(255, m_specularLight, m_diffuseLight, m_ambientLight,
                                   m_shininess);
    ComPtr<IStream> stream;
    ULONGLONG size = 0;
    hr = CreateReflectionMapRGBA8(c_ReflectionMapSize, m_inclination, m_intensity, light,
                                  stream.Put(), &size);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRImage> image;
    hr = LoadEncodedImage(factory.Get(), stream.Get(), size, image);
    ComPtr<IZKRTextureBrush> built;
    if (SUCCEEDED(hr))
        hr = image->CreateTextureBrush(nullptr, nullptr, built.Put());
    if (SUCCEEDED(hr))
        hr = built->put_TextureFilter(c_TextureFilter);
    if (FAILED(hr))
        return hr;
    // Another thread may have built one meanwhile: the first one published
    // stays, so every caller paints with the same texture.
    std::lock_guard guard(EmbossImageLock());
    if (!m_ipGeneratedTexture)
        m_ipGeneratedTexture = built;
    texture = m_ipGeneratedTexture;
    return S_OK;
}

// Counterpart of GeneratedTexture for a user's image. It dereferences m_ipReflectionMap, so call
// it only when a map is set; the light's inclination, its strengths and m_intensity play no part.
HRESULT ZKREmbossEffect::UserTexture(ComPtr<IZKRTextureBrush>& texture) {
    {
        std::lock_guard guard(EmbossImageLock());
        m_ipGeneratedTexture = nullptr;
        texture = m_ipUserTexture;
    }
    if (texture)
        return S_OK;
    ComPtr<IZKRTextureBrush> built;
    HRESULT hr = m_ipReflectionMap->CreateTextureBrush(nullptr, nullptr, built.Put());
    if (SUCCEEDED(hr))
        hr = built->put_TextureFilter(c_TextureFilter);
    if (FAILED(hr))
        return hr;
    std::lock_guard guard(EmbossImageLock());
    if (!m_ipUserTexture)
        m_ipUserTexture = built;
    texture = m_ipUserTexture;
    return S_OK;
}

HRESULT ZKREmbossEffect::SetupEffect(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    ComPtr<IZKRBrush> brush;
    HRESULT hr = piCanvas->get_Brush(brush.Put());
    if (FAILED(hr))
        return hr;
    if (!brush)
        return E_FAIL;
    LONG modes = 0;
    hr = piCanvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    // This return comes before m_changed is read, so a pending change stays flagged until a set-up
    // that really needs a texture.
    if ((modes & zoltZKRCanvasModePlainKeepColor) != 0 || m_radius == 0.0)
        return brush->put_Effect(zoltZKRBrushEffectNone);

    {
        std::lock_guard guard(EmbossImageLock());
        // Reading and clearing in one atomic step means that a change flagged after this point is
        // kept for the next set-up. If the build below fails, the cache is already empty, so the
        // next call builds again.
        if (m_changed.exchange(false)) {
            m_ipUserTexture = nullptr;
            m_ipGeneratedTexture = nullptr;
        }
    }
    ComPtr<IZKRImage> map = m_ipReflectionMap;
    ComPtr<IZKRTextureBrush> texture;
    hr = map ? UserTexture(texture) : GeneratedTexture(texture);
    if (FAILED(hr))
        return hr;

    hr = brush->put_Effect(zoltZKRBrushEffectEmboss);
    if (FAILED(hr))
        return hr;
    const ComPtr<IZKRBrushEffect> effect = brush.As<IZKRBrushEffect>();
    const ComPtr<IZKREmbossBrushEffect> emboss = brush.As<IZKREmbossBrushEffect>();
    if (!effect || !emboss)
        return E_NOINTERFACE;
    effect->put_Radius(m_radius);
    emboss->put_LightRotation(m_rotation);
    // Tells the brush where the texture came from: 0 for a user's map, 1 for one made from the
    // lighting model.
    emboss->put_GeneratedMap(map ? 0 : 1);
    return effect->putref_Texture(texture.Get());
}

// A radius of 25 scaled by 2 becomes 50. m_changed stays as it is because the textures do not
// depend on the radius.
HRESULT ZKREmbossEffect::Scale(double factor) {
    StoreAndMark(m_radius, m_radius * factor);
    return S_OK;
}

// Needs no m_changed: the texture getters build again whenever they find their cache empty.
HRESULT ZKREmbossEffect::ClearCache() {
    std::lock_guard guard(EmbossImageLock());
    m_ipUserTexture = nullptr;
    m_ipGeneratedTexture = nullptr;
    return S_OK;
}

// The settings are copied and the reflection map is cloned, but the textures are shared by
// reference. The output stays null on each failure after the pointer check, and the ComPtr
// releases the half-made copy.
HRESULT ZKREmbossEffect::Duplicate(IZKRFillOpEffect** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    ComPtr<ZKREmbossEffect> copy =
        ComPtr<ZKREmbossEffect>::Attach(new (std::nothrow) ZKREmbossEffect());
    if (!copy)
        return E_OUTOFMEMORY;
    copy->m_radius = m_radius;
    CopyTo(*copy);
    copy->m_intensity = m_intensity;
    if (m_ipReflectionMap) {
        const HRESULT hr = m_ipReflectionMap->Clone(copy->m_ipReflectionMap.Put());
        if (FAILED(hr))
            return hr;
    }
    {
        std::lock_guard guard(EmbossImageLock());
        // The flag and both textures are read under one lock, so SetupEffect cannot clear them in
        // between and leave the copy with a mismatched pair.
        const bool changed = m_changed;
        copy->m_changed = changed;
        // A changed source's textures are stale: the copy makes its own.
        if (!changed) {
            copy->m_ipUserTexture = m_ipUserTexture;
            copy->m_ipGeneratedTexture = m_ipGeneratedTexture;
        }
    }
    *ppiCopy = static_cast<IZKREmbossEffect*>(copy.Detach());
    return S_OK;
}

HRESULT ZKREmbossEffect::put_Intensity(double value) {
    // Both ends are allowed: 0.0 and 1.0 pass, 1.01 is refused before anything is touched.
    if (value < 0.0 || value > 1.0)
        return E_INVALIDARG;
    m_changed = true;
    StoreAndMark(m_intensity, value);
    return S_OK;
}

HRESULT ZKREmbossEffect::get_Intensity(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_intensity;
    return S_OK;
}

// A null image is a valid choice: SetupEffect then goes back to the generated texture.
HRESULT ZKREmbossEffect::putref_ReflectionMap(IZKRImage* piImage) {
    m_changed = true;
    StoreAndMark(m_ipReflectionMap, piImage);
    return S_OK;
}

HRESULT ZKREmbossEffect::get_ReflectionMap(IZKRImage** ppiImage) {
    ZOLT_CHECK_POINTER(ppiImage);
    return m_ipReflectionMap.CopyTo(ppiImage);
}

HRESULT ZKREmbossEffect::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKREmbossEffect;
    return S_OK;
}

HRESULT ZKREmbossEffect::Save(IStream* piStream, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(piStream);
    HRESULT hr = Qon::QonStreamWrite(piStream, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(piStream, m_radius);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(piStream, c_LightingVersion);
    // The order is the stream format. Load assigns values[0] to values[6] by position, so a change
    // here needs the same change there and a new version.
    for (const double value : {m_rotation, m_inclination, m_specularLight, m_diffuseLight,
                               m_ambientLight, m_shininess, m_intensity}) {
        // After a failure the remaining writes are skipped, so hr keeps the first error for
        // SaveCompleted.
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, value);
    }
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(piStream, m_ipReflectionMap.Get(), fClearDirty);
    return SaveCompleted(hr, fClearDirty);
}

// Reads into locals and assigns the members only once the whole block has been read, so a failed
// load keeps the old settings. The cached textures are dropped in either case and built again on
// demand.
HRESULT ZKREmbossEffect::Load(IStream* piStream) {
    ZOLT_CHECK_POINTER(piStream);
    ClearCache();
    int16_t version = 0;
    HRESULT hr = ReadBlockVersion(piStream, c_Version, &version);
    if (FAILED(hr))
        return hr;
    double radius = 0;
    hr = Qon::QonStreamReadExact(piStream, &radius);
    // A version 1 block goes straight from the radius to the seven values; reading a lighting
    // version there would shift all that follows.
    if (SUCCEEDED(hr) && version > 1) {
        int16_t lighting = 0;
        hr = ReadBlockVersion(piStream, c_LightingVersion, &lighting);
    }
    // Stored as read: a stream may hold values the setters would refuse.
    double values[7] = {};
    for (double& value : values) {
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(piStream, &value);
    }
    ComPtr<IZKRImage> map;
    if (SUCCEEDED(hr))
        hr = Qon::LoadObjectAs<IZKRImage>(piStream, map.Put());
    if (FAILED(hr))
        return hr;
    m_radius = radius;
    m_rotation = values[0];
    m_inclination = values[1];
    m_specularLight = values[2];
    m_diffuseLight = values[3];
    m_ambientLight = values[4];
    m_shininess = values[5];
    m_intensity = values[6];
    m_ipReflectionMap = std::move(map);
    // The settings were assigned without the setters, so the flag is raised by hand; the object
    // now matches its stream and is therefore not dirty.
    m_changed = true;
    SetDirty(false);
    return S_OK;
}

}  // namespace ZKR
