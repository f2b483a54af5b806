// The picture marker symbol: construction, the picture set-up and its
// sizing rule, properties, the IZKRSymbol answers of the class, the natural
// frame, visiting, Duplicate and CopyTo.
#include "markers/ZKRPictureMarkerSymbol.h"

#include <mutex>
#include <new>

#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

namespace {

constexpr double c_PointsPerInch = 72.0;

// A copy of an optional object for a Duplicate: none for none.
template <class T>
HRESULT CloneOrNone(const ComPtr<T>& source, ComPtr<T>* copy) {
    *copy = nullptr;
    if (!source)
        return S_OK;
    return source->Clone(copy->Put());
}

}  // namespace

ZKRPictureMarkerSymbol::ZKRPictureMarkerSymbol(IUnknown* outer) : ZKRMarkerSymbolObject(outer) {}

ZKRPictureMarkerSymbol::~ZKRPictureMarkerSymbol() = default;

// --- measures ---

bool ZKRPictureMarkerSymbol::IsMarkerVisible() const {
    if (!IsEnabled() || !m_ipImage || m_width == 0.0 || m_height == 0.0)
        return false;
    VARIANT_BOOL empty = VARIANT_TRUE;
    m_ipImage->get_IsEmpty(&empty);
    return empty == VARIANT_FALSE;
}

void ZKRPictureMarkerSymbol::SizeFromImage() {
    VARIANT_BOOL empty = VARIANT_TRUE;
    m_ipImage->get_IsEmpty(&empty);
    if (empty != VARIANT_FALSE)
        return;
    double width = 0.0;
    double height = 0.0;
    double resolutionX = 0.0;
    double resolutionY = 0.0;
    if (FAILED(m_ipImage->QuerySize(&width, &height)) ||
        FAILED(m_ipImage->QueryResolution(&resolutionX, &resolutionY)))
        return;
    // A resolution that is not positive (or NaN) says nothing about the
    // size in points: that axis keeps its size. The setters mark a change
    // only for a different value.
    if (resolutionX > 0.0)
        ZKRMarkerTransformation::put_Width(width / resolutionX * c_PointsPerInch);
    if (resolutionY > 0.0)
        ZKRMarkerTransformation::put_Height(height / resolutionY * c_PointsPerInch);
}

// --- IZKRPictureMarkerSymbol ---

HRESULT ZKRPictureMarkerSymbol::SetupPicture(IZKRImage* image, IZKRColorMap* colorMap,
                                             IZKRColor* tint, short sizeFromPicture) {
    return Qon::CallAtBoundary([&] {
        // The texture and the three objects it is made from change together.
        std::lock_guard lock(TextureLock());
        m_ipTexture = nullptr;
        m_ipImage = image;
        if (m_ipImage && sizeFromPicture != 0)
            SizeFromImage();
        m_ipColorMap = colorMap;
        m_ipColorTint = tint;
        return S_OK;
    });
}

HRESULT ZKRPictureMarkerSymbol::get_TextureFilter(zoltZKRTextureFilter* pFilter) {
    ZOLT_CHECK_POINTER(pFilter);
    *pFilter = static_cast<zoltZKRTextureFilter>(m_textureFilter);
    return S_OK;
}

HRESULT ZKRPictureMarkerSymbol::put_TextureFilter(zoltZKRTextureFilter filter) {
    // The filter is the draw call's, not the texture's: the cache stays.
    m_textureFilter = static_cast<uint32_t>(filter);
    return S_OK;
}

HRESULT ZKRPictureMarkerSymbol::get_Image(IZKRImage** ppiImage) {
    ZOLT_CHECK_POINTER(ppiImage);
    return m_ipImage.CopyTo(ppiImage);
}

HRESULT ZKRPictureMarkerSymbol::get_ColorMap(IZKRColorMap** ppiColorMap) {
    ZOLT_CHECK_POINTER(ppiColorMap);
    return m_ipColorMap.CopyTo(ppiColorMap);
}

HRESULT ZKRPictureMarkerSymbol::get_ColorTint(IZKRColor** ppiColorTint) {
    ZOLT_CHECK_POINTER(ppiColorTint);
    return m_ipColorTint.CopyTo(ppiColorTint);
}

// --- IZKRSymbol ---

HRESULT ZKRPictureMarkerSymbol::SetupCanvas(IZKRCanvas*) {
    return S_OK;
}

HRESULT ZKRPictureMarkerSymbol::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    return S_OK;
}

HRESULT ZKRPictureMarkerSymbol::HasClipping(SHORT* clipping) {
    if (clipping != nullptr)
        *clipping = VARIANT_FALSE;
    return S_FALSE;
}

HRESULT ZKRPictureMarkerSymbol::get_LayerCount(LONG* pNum) {
    ZOLT_CHECK_POINTER(pNum);
    *pNum = 1;
    return S_OK;
}

HRESULT ZKRPictureMarkerSymbol::IsVisible(SHORT* visible) {
    const bool yes = IsMarkerVisible();
    if (visible != nullptr)
        *visible = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
}

HRESULT ZKRPictureMarkerSymbol::Duplicate(IZKRSymbol** ppiSymbol) {
    ZOLT_CHECK_POINTER(ppiSymbol);
    *ppiSymbol = nullptr;
    return Qon::CallAtBoundary([&] {
        ComPtr<ZKRPictureMarkerSymbol> copy =
            ComPtr<ZKRPictureMarkerSymbol>::Attach(new (std::nothrow) ZKRPictureMarkerSymbol());
        if (!copy)
            return E_OUTOFMEMORY;
        const HRESULT hr = CopyTo(copy.Get());
        if (FAILED(hr))
            return hr;
        *ppiSymbol = static_cast<IZKRPictureMarkerSymbol*>(copy.Detach());
        return S_OK;
    });
}

HRESULT ZKRPictureMarkerSymbol::CopyTo(ZKRPictureMarkerSymbol* target) const {
    if (target == nullptr)
        return E_POINTER;
    if (target == this)
        return S_OK;  // clearing the target first would lose the source
    HRESULT hr = DuplicateBase(target);
    if (SUCCEEDED(hr))
        hr = ZKRMarkerTransformation::CopyTo(target);
    if (SUCCEEDED(hr))
        hr = CloneOrNone(m_ipImage, &target->m_ipImage);
    if (SUCCEEDED(hr))
        hr = CloneOrNone(m_ipColorMap, &target->m_ipColorMap);
    if (SUCCEEDED(hr))
        hr = CloneOrNone(m_ipColorTint, &target->m_ipColorTint);
    {
        // A texture the target made from its former picture is no longer its own.
        std::lock_guard lock(TextureLock());
        target->m_ipTexture = nullptr;
    }
    if (FAILED(hr))
        return hr;
    target->m_bColorLock = m_bColorLock;
    target->m_textureFilter = m_textureFilter;
    target->m_bSaveCanvasState = m_bSaveCanvasState;
    return S_OK;
}

HRESULT ZKRPictureMarkerSymbol::ScaleImpl(double factor) {
    ZKRMarkerTransformation::ScaleOffsetImpl(factor);
    return S_OK;
}

// --- IZKRMarkerTransformation: the image's pixel rectangle ---

HRESULT ZKRPictureMarkerSymbol::InternalQueryFrame(Trelmar::DRect* pFrame) {
    ZOLT_CHECK_POINTER(pFrame);
    pFrame->SetEmpty();
    if (!m_ipImage)
        return S_FALSE;
    double width = 0.0;
    double height = 0.0;
    const HRESULT hr = m_ipImage->QuerySize(&width, &height);
    if (FAILED(hr))
        return hr;
    *pFrame = Trelmar::DRect(0.0, 0.0, width, height);
    return S_OK;
}

// --- IZKRVisitable: the effect is the only child; the picture is not visited ---

HRESULT ZKRPictureMarkerSymbol::Accept(IZKRVisitor* visitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    *pbStop = VARIANT_FALSE;
    ZOLT_CHECK_POINTER(visitor);
    return Qon::CallAtBoundary([&] {
        short children = VARIANT_FALSE;
        visitor->VisitMarkerSymbol(static_cast<IZKRPictureMarkerSymbol*>(this), &children, pbStop);
        if (children && !*pbStop) {
            if (const ComPtr<IZKRVisitable> effect = QueryAs<IZKRVisitable>(m_ipEffect.Get()))
                effect->Accept(visitor, pbStop);
        }
        visitor->Leave();
        return S_OK;
    });
}

}  // namespace ZKR
