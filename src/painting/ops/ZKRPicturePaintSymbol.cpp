// The picture paint symbol: construction, its own entries, the picture
// operations (handed to the inner picture marker) and the visitor entry.
#include "painting/ops/ZKRPicturePaintSymbol.h"

#include <mutex>
#include <new>

#include "host/HostGeometry.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

ZKRPicturePaintSymbol::ZKRPicturePaintSymbol(IUnknown* outer) : Implements(outer) {
    // Built directly, not through its factory: it is part of this object.
    m_pPictureMarkerSymbol = new (std::nothrow) ZKRPictureMarkerSymbol();
    // A constructor has no return value to fail with, so the null pointer stays as the mark of the
    // failure. PostConstructionCheck turns it into an error code, and the methods that use the
    // marker test for it first.
    if (m_pPictureMarkerSymbol == nullptr)
        ZOLT_REPORT("m_pPictureMarkerSymbol");
}

// The marker is reference counted, so the symbol gives up its reference instead of deleting the
// object.
ZKRPicturePaintSymbol::~ZKRPicturePaintSymbol() {
    if (m_pPictureMarkerSymbol != nullptr)
        m_pPictureMarkerSymbol->Release();
}

HRESULT ZKRPicturePaintSymbol::PostConstructionCheck() const {
    return m_pPictureMarkerSymbol ? S_OK : E_OUTOFMEMORY;
}

bool ZKRPicturePaintSymbol::IsDrawable() const {
    return IsEnabled() && m_pPictureMarkerSymbol && m_pPictureMarkerSymbol->IsMarkerVisible();
}

// --- the class's own operations ---

HRESULT ZKRPicturePaintSymbol::HasClipping(SHORT* clipping) {
    if (clipping != nullptr)
        *clipping = VARIANT_TRUE;
    return S_OK;
}

// An object that answers IGeometry is accepted without a look at its type. An engine geometry has
// to tell its type and must not be a multipoint; if the type cannot be read, the answer is no. The
// answer goes out twice, as the optional flag and as S_OK or S_FALSE.
HRESULT ZKRPicturePaintSymbol::SupportsGeometry(IUnknown* geometry, SHORT* supported) {
    bool yes = false;
    if (QueryAs<IGeometry>(geometry)) {
        yes = true;
    } else if (const ComPtr<IZKRGeometry> engine = QueryAs<IZKRGeometry>(geometry)) {
        LONG kind = zoltZKRGeometryTypeNull;
        yes = SUCCEEDED(engine->get_GeometryType(&kind)) && kind != zoltZKRGeometryTypeMultiPoint;
    }
    if (supported != nullptr)
        *supported = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
}

HRESULT ZKRPicturePaintSymbol::HitTestPathWithEffect(Trelmar::DPoint* point, double tolerance,
                                                     IZKRCanvas* canvas, IZKRPath* path, LONG layer,
                                                     SHORT useEffect, SHORT* result) {
    return Qon::CallAtBoundary([&] {
        // The effect is applied only when the caller asks for it and the symbol has one; otherwise
        // the path is tested as given.
        if (useEffect && m_ipEffect)
            return FilterAndHitTest(point, tolerance, canvas, path, layer, result);
        return HitTestPathImpl(point, tolerance, canvas, path, layer, result);
    });
}

// --- IZKRSymbol ---

HRESULT ZKRPicturePaintSymbol::SetupCanvas(IZKRCanvas*) {
    // No canvas state is prepared ahead of drawing, which agrees with the zero mask from
    // QueryModifiedGSFlags below.
    return S_OK;
}

HRESULT ZKRPicturePaintSymbol::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    return S_OK;
}

HRESULT ZKRPicturePaintSymbol::get_LayerCount(LONG* pNum) {
    ZOLT_CHECK_POINTER(pNum);
    *pNum = 1;
    return S_OK;
}

// The flag is optional because the return code carries the same answer: S_OK when the symbol can
// be drawn, S_FALSE when it cannot.
HRESULT ZKRPicturePaintSymbol::IsVisible(SHORT* visible) {
    const bool yes = IsDrawable();
    if (visible != nullptr)
        *visible = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
}

HRESULT ZKRPicturePaintSymbol::putref_GeometricEffect(IZKRGeometricEffect* effect) {
    // The comparison has to come before the call that replaces the effect. It goes by object
    // identity, so setting the same effect again does not mark the symbol dirty, even if the
    // effect was changed inside.
    if (effect != m_ipEffect.Get())
        SetDirty();
    return putref_GeometricEffectImpl(effect);
}

HRESULT ZKRPicturePaintSymbol::put_Enabled(SHORT enabled) {
    if (enabled != m_enabled)
        SetDirty();
    return put_EnabledImpl(enabled);
}

// The result is null until everything has been copied. The new object is held by a smart pointer
// meanwhile, so an early return releases the half-made copy, and Detach passes its one reference
// to the caller at the end.
HRESULT ZKRPicturePaintSymbol::Duplicate(IZKRSymbol** ppiSymbol) {
    ZOLT_CHECK_POINTER(ppiSymbol);
    *ppiSymbol = nullptr;
    return Qon::CallAtBoundary([&] {
        ComPtr<ZKRPicturePaintSymbol> copy =
            ComPtr<ZKRPicturePaintSymbol>::Attach(new (std::nothrow) ZKRPicturePaintSymbol());
        // The copy is made without PostConstructionCheck, so its inner marker is tested here,
        // together with this symbol's own, before either is dereferenced.
        if (!copy || !copy->m_pPictureMarkerSymbol || !m_pPictureMarkerSymbol)
            return E_OUTOFMEMORY;
        HRESULT hr = DuplicateBase(copy.Get());
        if (SUCCEEDED(hr))
            hr = m_pPictureMarkerSymbol->CopyTo(copy->m_pPictureMarkerSymbol);
        if (FAILED(hr))
            return hr;
        // The copy draws the picture where this symbol does.
        copy->m_relAnchorPoint = m_relAnchorPoint;
        // These settings are members of this class, not of the inner marker, so CopyTo does not
        // carry them over. A new member of this kind has to be added here as well, or duplicates
        // will lose it.
        copy->m_bPreserveAspectRatio = m_bPreserveAspectRatio;
        copy->m_cropLeft = m_cropLeft;
        copy->m_cropRight = m_cropRight;
        copy->m_cropTop = m_cropTop;
        copy->m_cropBottom = m_cropBottom;
        *ppiSymbol = static_cast<IZKRPicturePaintSymbol*>(copy.Detach());
        return S_OK;
    });
}

// --- IZKRBasicPaintSymbol ---

HRESULT ZKRPicturePaintSymbol::ApplyPattern(IZKRColor*) {
    // Color, width, fill size and rotation have no meaning for a picture. The setters accept and
    // ignore them and the getters give null or 0.0, so code that treats basic paint symbols alike
    // gets S_OK throughout.
    return S_OK;
}

HRESULT ZKRPicturePaintSymbol::QueryPattern(IZKRColor** color) {
    ZOLT_CHECK_POINTER(color);
    *color = nullptr;
    return S_OK;
}

HRESULT ZKRPicturePaintSymbol::ApplyWidth(double) {
    return S_OK;
}

HRESULT ZKRPicturePaintSymbol::QueryWidth(double* width) {
    ZOLT_CHECK_POINTER(width);
    *width = 0.0;
    return S_OK;
}

HRESULT ZKRPicturePaintSymbol::ApplyFillSize(double) {
    return S_OK;
}

HRESULT ZKRPicturePaintSymbol::QueryFillSize(double* size) {
    ZOLT_CHECK_POINTER(size);
    *size = 0.0;
    return S_OK;
}

HRESULT ZKRPicturePaintSymbol::ApplyFillRotation(double) {
    return S_OK;
}

// --- IZKRPicturePaintSymbol: the picture lives in the inner marker ---

namespace {

// What SetupPicture may change in the inner marker's block. The references
// are held so that a released object's address cannot come back as a new one.
struct PictureSetup {
    ComPtr<IZKRImage> image;
    ComPtr<IZKRColorMap> colorMap;
    ComPtr<IZKRColor> tint;
    double width = 0.0;
    double height = 0.0;

    // The getters' return codes are not looked at: a value that cannot be read keeps its initial
    // null or zero, the same way in both snapshots.
    explicit PictureSetup(ZKRPictureMarkerSymbol& marker) {
        marker.get_Image(image.Put());
        marker.get_ColorMap(colorMap.Put());
        marker.get_ColorTint(tint.Put());
        marker.get_Width(&width);
        marker.get_Height(&height);
    }
    // Objects are compared by identity and sizes exactly, so an equal image in a different object
    // still counts as a change.
    bool operator==(const PictureSetup& other) const {
        return image == other.image && colorMap == other.colorMap && tint == other.tint &&
               width == other.width && height == other.height;
    }
};

}  // namespace

HRESULT ZKRPicturePaintSymbol::SetupPicture(IZKRImage* image, IZKRColorMap* colorMap,
                                            IZKRColor* tint, short option) {
    if (!m_pPictureMarkerSymbol)
        return E_OUTOFMEMORY;
    // Taken before the call, because the marker overwrites these values. The symbol becomes dirty
    // only if the call succeeds and something differs: a second call that leaves the same objects
    // and a width of 10 at 10 does not mark it, while a width going from 10 to 12 does.
    const PictureSetup before(*m_pPictureMarkerSymbol);
    const HRESULT hr = m_pPictureMarkerSymbol->SetupPicture(image, colorMap, tint, option);
    if (SUCCEEDED(hr) && !(PictureSetup(*m_pPictureMarkerSymbol) == before))
        SetDirty();
    return hr;
}

HRESULT ZKRPicturePaintSymbol::get_TextureFilter(zoltZKRTextureFilter* pFilter) {
    ZOLT_CHECK_POINTER(pFilter);
    if (!m_pPictureMarkerSymbol)
        return E_OUTOFMEMORY;
    return m_pPictureMarkerSymbol->get_TextureFilter(pFilter);
}

HRESULT ZKRPicturePaintSymbol::put_TextureFilter(zoltZKRTextureFilter filter) {
    if (!m_pPictureMarkerSymbol)
        return E_OUTOFMEMORY;
    // Compared before the new filter is stored; afterwards the two would be equal and the change
    // would go unnoticed.
    if (m_pPictureMarkerSymbol->TextureFilter() != static_cast<uint32_t>(filter))
        SetDirty();
    return m_pPictureMarkerSymbol->put_TextureFilter(filter);
}

// The output is nulled before the marker is tested, so a caller that gets E_OUTOFMEMORY does not
// hold a stale pointer. The color map and tint getters follow the same order.
HRESULT ZKRPicturePaintSymbol::get_Image(IZKRImage** ppiImage) {
    ZOLT_CHECK_POINTER(ppiImage);
    *ppiImage = nullptr;
    if (!m_pPictureMarkerSymbol)
        return E_OUTOFMEMORY;
    return m_pPictureMarkerSymbol->get_Image(ppiImage);
}

HRESULT ZKRPicturePaintSymbol::get_ColorMap(IZKRColorMap** ppiColorMap) {
    ZOLT_CHECK_POINTER(ppiColorMap);
    *ppiColorMap = nullptr;
    if (!m_pPictureMarkerSymbol)
        return E_OUTOFMEMORY;
    return m_pPictureMarkerSymbol->get_ColorMap(ppiColorMap);
}

HRESULT ZKRPicturePaintSymbol::get_ColorTint(IZKRColor** ppiColorTint) {
    ZOLT_CHECK_POINTER(ppiColorTint);
    *ppiColorTint = nullptr;
    if (!m_pPictureMarkerSymbol)
        return E_OUTOFMEMORY;
    return m_pPictureMarkerSymbol->get_ColorTint(ppiColorTint);
}

HRESULT ZKRPicturePaintSymbol::ClearTextureCache() {
    // Without a marker there is no texture to drop, so this counts as success where the other
    // picture methods report E_OUTOFMEMORY.
    if (!m_pPictureMarkerSymbol)
        return S_OK;
    // The marker drops its texture under the texture lock.
    return m_pPictureMarkerSymbol->ClearTextureCache();
}

HRESULT ZKRPicturePaintSymbol::GetPreserveAspectRatio(short* pValue,
                                                      Trelmar::DPoint* pRelAnchorPoint) {
    // Both pointers are checked before either value is written, so a failed call leaves both
    // outputs untouched.
    ZOLT_CHECK_POINTER(pValue);
    ZOLT_CHECK_POINTER(pRelAnchorPoint);
    *pValue = m_bPreserveAspectRatio;
    *pRelAnchorPoint = m_relAnchorPoint;
    return S_OK;
}

HRESULT ZKRPicturePaintSymbol::SetPreserveAspectRatio(short preserve, Trelmar::DPoint* anchor) {
    // Tested before anything is stored, so a missing anchor leaves the old flag and the old anchor
    // in place together.
    if (anchor == nullptr)
        return E_INVALIDARG;
    m_bPreserveAspectRatio = preserve;
    m_relAnchorPoint = *anchor;
    return S_OK;
}

// The order is left, top, right, bottom, as in SetCropMargins. All four are doubles, so swapped
// arguments would compile without complaint.
HRESULT ZKRPicturePaintSymbol::GetCropMargins(double* pLeft, double* pTop, double* pRight,
                                              double* pBottom) {
    ZOLT_CHECK_POINTER(pLeft);
    ZOLT_CHECK_POINTER(pTop);
    ZOLT_CHECK_POINTER(pRight);
    ZOLT_CHECK_POINTER(pBottom);
    *pLeft = m_cropLeft;
    *pTop = m_cropTop;
    *pRight = m_cropRight;
    *pBottom = m_cropBottom;
    return S_OK;
}

HRESULT ZKRPicturePaintSymbol::SetCropMargins(double left, double top, double right,
                                              double bottom) {
    m_cropLeft = left;
    m_cropTop = top;
    m_cropRight = right;
    m_cropBottom = bottom;
    return S_OK;
}

// --- IZKRVisitable: the symbol and its effect; the picture is no child ---

HRESULT ZKRPicturePaintSymbol::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    // Without a visitor there is nothing to call.
    ZOLT_CHECK_POINTER(piVisitor);
    *pbStop = VARIANT_FALSE;
    short descend = VARIANT_FALSE;
    // The visitor answers two things: whether to go on to the children and whether to stop the
    // whole walk. Both start as false, so a visitor that sets neither gets no children and no
    // stop.
    piVisitor->Default(GetControllingUnknown(), &descend, pbStop);
    // The effect is visited only when the visitor wants to descend and has not stopped. It shares
    // `pbStop`, so a stop asked for inside the effect reaches the caller. A symbol without an
    // effect just skips this step.
    if (descend && !*pbStop) {
        if (const ComPtr<IZKRVisitable> effect = QueryAs<IZKRVisitable>(m_ipEffect.Get()))
            effect->Accept(piVisitor, pbStop);
    }
    // Called after a stop as well, so that each Default is matched by one Leave and a visitor that
    // tracks depth stays in balance.
    piVisitor->Leave();
    return S_OK;
}

// --- hooks without work of their own ---

HRESULT ZKRPicturePaintSymbol::QueryInflateCoefsImpl(double* factor, double* pValue) {
    // Both outputs are required and are set to neutral values, a factor of one and an extra of
    // zero.
    ZOLT_CHECK_POINTER(factor);
    ZOLT_CHECK_POINTER(pValue);
    *factor = 1.0;
    *pValue = 0.0;
    return S_OK;
}

// Only the effect can make a scaling matter to what is saved, so a factor of exactly 1.0, or a
// symbol without an effect, leaves the dirty flag alone.
HRESULT ZKRPicturePaintSymbol::ScaleImpl(double factor) {
    // The base's scaling entry has scaled the geometric effect already, and
    // the effect is saved with the symbol; the picture fills whatever bounds
    // it is given.
    if (factor != 1.0 && m_ipEffect)
        SetDirty();
    return S_OK;
}

HRESULT ZKRPicturePaintSymbol::ApplyColorImpl(IZKRVisitable*, IZKRColor*) {
    return S_OK;
}

// There is no color to report; a caller that passes a pointer gets null together with S_OK.
HRESULT ZKRPicturePaintSymbol::QueryColorImpl(IZKRVisitable*, IZKRColor** color) {
    if (color != nullptr)
        *color = nullptr;
    return S_OK;
}

}  // namespace ZKR
