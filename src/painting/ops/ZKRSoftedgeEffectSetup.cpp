// The soft-edge effect's set-up, its cached fringe texture and the shared
// default fringe, with the lock that guards both.
#include <mutex>
#include <utility>

#include "engine/ClassFactory.h"
#include "engine/canvas/IZKRBrush.h"
#include "engine/canvas/IZKRCanvas.h"
#include "painting/ops/EncodedImage.h"
#include "painting/ops/ZKRSoftedgeEffect.h"
#include "qoncore/Assert.h"
#include "symbols/HaloFringe.h"

namespace ZKR {

namespace {

constexpr LONG c_TextureFilter = 1;
// The fringe runs across the edge in x and is repeated along it in y.
constexpr LONG c_WrapModeX = 0;
constexpr LONG c_WrapModeY = 1;

// One lock for every soft-edge effect's texture and the shared default fringe.
std::recursive_mutex& SoftedgeLock() {
    static std::recursive_mutex lock;
    return lock;
}

// The default fringe every effect without a fringe of its own uses; read
// and replaced under the lock. Never destroyed: it may outlive the effects
// at exit.
ComPtr<IZKRImage>& DefaultFringe() {
    static ComPtr<IZKRImage>* fringe = new ComPtr<IZKRImage>();
    return *fringe;
}

void DropDefaultFringe() {
    ComPtr<IZKRImage> dropped;
    {
        std::lock_guard guard(SoftedgeLock());
        dropped = std::move(DefaultFringe());
    }
    // A set-up still working with it holds its own reference.
}

// The shared default fringe, built under the lock when missing.
HRESULT DefaultFringeImage(ComPtr<IZKRImage>& image) {
    std::lock_guard guard(SoftedgeLock());
    ComPtr<IZKRImage>& shared = DefaultFringe();
    if (!shared) {
        ComPtr<IStream> stream;
        ULONGLONG size = 0;
        HRESULT hr = CreateHaloFringeRGBA8(stream.Put(), &size);
        if (FAILED(hr))
            return hr;
        ComPtr<IZKRClassFactory> factory;
        hr = GetZKRClassFactory(factory.Put());
        if (FAILED(hr))
            return hr;
        ComPtr<IZKRImage> made;
        hr = LoadEncodedImage(factory.Get(), stream.Get(), size, made);
        if (FAILED(hr))
            return hr;
        shared = std::move(made);
    }
    image = shared;
    return S_OK;
}

// The user's fringe turned into a halo fringe through the canvas's engine.
HRESULT UserFringeImage(IZKRCanvas* canvas, IZKRImage* fringe, ComPtr<IZKRImage>& image) {
    ComPtr<IZKREngine> engine;
    HRESULT hr = canvas->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    ComPtr<IStream> stream;
    ULONGLONG size = 0;
    hr = CreateHaloFringeFromImage(engine.Get(), fringe, false, stream.Put(), &size);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRClassFactory> factory;
    hr = engine->get_ClassFactory(factory.Put());
    if (FAILED(hr))
        return hr;
    return LoadEncodedImage(factory.Get(), stream.Get(), size, image);
}

}  // namespace

ZKRSoftedgeEffect::~ZKRSoftedgeEffect() {
    {
        std::lock_guard guard(SoftedgeLock());
        m_ipFringeTexture = nullptr;
    }
    DropDefaultFringe();
}

ComPtr<IZKRImage> ZKRSoftedgeEffect::SharedDefaultFringe() {
    std::lock_guard guard(SoftedgeLock());
    return DefaultFringe();
}

HRESULT ZKRSoftedgeEffect::ClearCache() {
    ComPtr<IZKRTextureBrush> dropped;
    std::lock_guard guard(SoftedgeLock());
    dropped = std::move(m_ipFringeTexture);
    return S_OK;
}

HRESULT ZKRSoftedgeEffect::putref_Fringe(IZKRImage* piImage) {
    StoreAndMark(m_ipFringe, piImage);
    ClearCache();
    // A fringe of the user's own: the default one is no longer wanted here.
    if (piImage != nullptr)
        DropDefaultFringe();
    return S_OK;
}

HRESULT ZKRSoftedgeEffect::MakeTexture(IZKRCanvas* canvas, IZKRImage* fringe,
                                       ComPtr<IZKRTextureBrush>& texture) {
    ComPtr<IZKRImage> image;
    HRESULT hr = fringe ? UserFringeImage(canvas, fringe, image) : DefaultFringeImage(image);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRTextureBrush> made;
    hr = image->CreateTextureBrush(nullptr, nullptr, made.Put());
    if (FAILED(hr))
        return hr;
    if (!made)
        return E_FAIL;
    hr = made->put_TextureFilter(c_TextureFilter);
    if (SUCCEEDED(hr))
        hr = made->SetWrapMode(c_WrapModeX, c_WrapModeY);
    if (FAILED(hr))
        return hr;
    // Another set-up may have stored one meanwhile: the first one stays, so
    // every caller paints with the same texture.
    std::lock_guard guard(SoftedgeLock());
    if (!m_ipFringeTexture)
        m_ipFringeTexture = std::move(made);
    texture = m_ipFringeTexture;
    return S_OK;
}

HRESULT ZKRSoftedgeEffect::SetupEffect(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    ComPtr<IZKRBrush> brush;
    HRESULT hr = piCanvas->get_Brush(brush.Put());
    if (FAILED(hr))
        return hr;
    if (!brush)
        return E_FAIL;
    // Off first: whatever fails below, the fill is painted without the effect.
    hr = brush->put_Effect(zoltZKRBrushEffectNone);
    if (FAILED(hr))
        return hr;
    if (m_radius == 0.0)
        return S_OK;
    LONG modes = 0;
    hr = piCanvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    const LONG options = (modes & zoltZKRCanvasModePlainKeepColor) != 0
                             ? LONG{zoltZKRSoftedgeNoFringe}
                             : static_cast<LONG>(m_options);
    const bool withTexture = options != zoltZKRSoftedgeNoFringe;
    const ComPtr<IZKRImage> fringe = m_ipFringe;

    ComPtr<IZKRTextureBrush> texture;
    if (withTexture) {
        {
            std::lock_guard guard(SoftedgeLock());
            texture = m_ipFringeTexture;
        }
        if (!texture) {
            hr = MakeTexture(piCanvas, fringe.Get(), texture);
            if (FAILED(hr))
                return hr;
        }
    }

    hr = brush->put_Effect(zoltZKRBrushEffectSoftedge);
    if (FAILED(hr))
        return hr;
    const ComPtr<IZKRBrushEffect> effect = brush.As<IZKRBrushEffect>();
    const ComPtr<IZKRSoftedgeBrushEffect> softedge = brush.As<IZKRSoftedgeBrushEffect>();
    if (!effect || !softedge)
        return E_NOINTERFACE;
    effect->put_Radius(m_radius);
    // The engine is told when the fringe is the default one.
    softedge->put_FringeOptions(!fringe && withTexture ? LONG{zoltZKRSoftedgeDefaultFringe}
                                                       : options);
    if (!withTexture)
        return S_OK;
    return effect->putref_Texture(texture.Get());
}

}  // namespace ZKR
