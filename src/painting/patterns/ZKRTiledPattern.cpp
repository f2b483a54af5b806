// The tiled pattern: construction, its properties, the picture, copies and
// visiting.
#include "painting/patterns/ZKRTiledPattern.h"

#include <cmath>
#include <new>

#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

// The field defaults give a 10 by 10 tile with no image, so a new pattern is invisible, and
// QueryBrush hands out no brush, until SetupPicture or Load supplies one.
ZKRTiledPattern::ZKRTiledPattern(IUnknown* outer) : Implements(outer) {}

// The brush is dropped explicitly because the cache may only change under the shared lock; the
// image, map and tint are released by their ComPtr members afterwards.
ZKRTiledPattern::~ZKRTiledPattern() {
    ReleaseBrush();
}

// --- IZKRPattern ---

HRESULT ZKRTiledPattern::get_Type(zoltZKRPatternType* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = zoltZKRPatternTiled;
    return S_OK;
}

// A zero mask tells the caller that the pattern changes no graphics state flags.
HRESULT ZKRTiledPattern::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    return S_OK;
}

// An image that cannot tell whether it is empty counts as invisible. S_FALSE is also a success
// code, so a caller that passes null must compare the result with S_OK; SUCCEEDED would accept
// both answers.
HRESULT ZKRTiledPattern::IsVisible(short* pbVisible) {
    VARIANT_BOOL empty = VARIANT_TRUE;
    const bool visible =
        m_ipImage && SUCCEEDED(m_ipImage->get_IsEmpty(&empty)) && empty == VARIANT_FALSE;
    if (pbVisible != nullptr)
        *pbVisible = visible ? VARIANT_TRUE : VARIANT_FALSE;
    return visible ? S_OK : S_FALSE;
}

HRESULT ZKRTiledPattern::Scale(double) {
    return S_OK;
}

HRESULT ZKRTiledPattern::Duplicate(IZKRPattern** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    return Qon::CallAtBoundary([&] {
        // The ComPtr owns the half-built copy, so any early return frees it with whatever was
        // already cloned, and the caller's pointer stays null.
        ComPtr<ZKRTiledPattern> copy =
            ComPtr<ZKRTiledPattern>::Attach(new (std::nothrow) ZKRTiledPattern());
        if (!copy)
            return E_OUTOFMEMORY;
        HRESULT hr = S_OK;
        // A null image, map or tint is skipped and stays null in the copy; after one failed Clone
        // the later ones are not tried.
        if (m_ipImage)
            hr = m_ipImage->Clone(copy->m_ipImage.Put());
        if (SUCCEEDED(hr) && m_ipColorMap)
            hr = m_ipColorMap->Clone(copy->m_ipColorMap.Put());
        if (SUCCEEDED(hr) && m_ipColorTint)
            hr = m_ipColorTint->Clone(copy->m_ipColorTint.Put());
        if (FAILED(hr))
            return hr;
        // Plain writes are enough here: the copy has no brush yet and its brush flag starts as out
        // of date.
        copy->m_OffsetX = m_OffsetX;
        copy->m_OffsetY = m_OffsetY;
        copy->m_Width = m_Width;
        copy->m_Height = m_Height;
        copy->m_ShearX = m_ShearX;
        copy->m_ShearY = m_ShearY;
        copy->m_Rotation = m_Rotation;
        copy->m_TextureFilter = m_TextureFilter;
        copy->m_WrapModeX = m_WrapModeX;
        copy->m_WrapModeY = m_WrapModeY;
        *ppiCopy = static_cast<IZKRTiledPattern*>(copy.Detach());
        return S_OK;
    });
}

// --- IZKRTiledPattern: the picture ---

HRESULT ZKRTiledPattern::SetupPicture(IZKRImage* image, IZKRColorMap* colorMap, IZKRColor* tint,
                                      short adapt) {
    // ComPtr assignment adds the new reference before it drops the old one.
    m_ipImage = image;
    m_ipColorMap = colorMap;
    m_ipColorTint = tint;
    // Set before the early returns below, so a new picture replaces the brush even when the width
    // is not adapted. The old brush stays cached until the next QueryBrush, ClearBrushCache or
    // Load.
    m_BrushDirty = true;
    SetDirty();

    VARIANT_BOOL empty = VARIANT_TRUE;
    if (adapt == 0 || !m_ipImage || FAILED(m_ipImage->get_IsEmpty(&empty)) ||
        empty != VARIANT_FALSE)
        return S_OK;
    double w = 0.0;
    double h = 0.0;
    m_ipImage->QuerySize(&w, &h);
    // A zero size, also what remains if QuerySize writes nothing, becomes 1: a zero height would
    // divide by zero below, and a zero width would flatten the tile.
    if (w == 0.0) {
        ZOLT_REPORT("w");
        w = 1.0;
    }
    if (h == 0.0) {
        ZOLT_REPORT("h");
        h = 1.0;
    }
    double dpix = 0.0;
    double dpiy = 0.0;
    m_ipImage->QueryResolution(&dpix, &dpiy);
    if (!(dpix != 0.0 && dpiy != 0.0)) {
        // No aspect can be taken from such an image: the width stays, rather
        // than an infinite or undefined one.
        ZOLT_REPORT("dpix && dpiy");
        return S_OK;
    }
    // Pixels over dpi give the physical size, whose aspect is applied to the unchanged height.
    // With height 10, an image of 200 x 100 pixels at 100 x 100 dpi gives 10 * 2 / 1 = 20; at 100
    // x 50 dpi it gives 10 * 2 / 2 = 10.
    m_Width = m_Height * (w / dpix) / (h / dpiy);
    return S_OK;
}

// Hands out the held image, not a clone. Changes made through it do not mark the brush out of
// date; ClearBrushCache makes the next QueryBrush build a new one.
HRESULT ZKRTiledPattern::get_Image(IZKRImage** ppiImage) {
    ZOLT_CHECK_POINTER(ppiImage);
    return m_ipImage.CopyTo(ppiImage);
}

HRESULT ZKRTiledPattern::get_ColorMap(IZKRColorMap** ppiColorMap) {
    ZOLT_CHECK_POINTER(ppiColorMap);
    return m_ipColorMap.CopyTo(ppiColorMap);
}

HRESULT ZKRTiledPattern::get_ColorTint(IZKRColor** ppiColorTint) {
    ZOLT_CHECK_POINTER(ppiColorTint);
    return m_ipColorTint.CopyTo(ppiColorTint);
}

// --- IZKRTiledPattern: the tile ---

HRESULT ZKRTiledPattern::Resize(double height) {
    const double width = m_Width;
    // A zero height has no aspect to keep, so the width takes the size of the new height: width 8
    // and height 0 resized to 5 gives 5 x 5.
    if (m_Height == 0.0)
        m_Width = m_Width > 0.0 ? height : -height;
    else
        m_Width *= std::fabs(height / m_Height);
    // The width was written without Store, so its change is marked here.
    if (m_Width != width)
        SetDirty();
    return Store(&m_Height, height);
}

HRESULT ZKRTiledPattern::put_Height(double height) {
    return Store(&m_Height, height);
}

HRESULT ZKRTiledPattern::get_Height(double* pY) {
    ZOLT_CHECK_POINTER(pY);
    *pY = m_Height;
    return S_OK;
}

HRESULT ZKRTiledPattern::put_Width(double width) {
    return Store(&m_Width, width);
}

HRESULT ZKRTiledPattern::get_Width(double* pX) {
    ZOLT_CHECK_POINTER(pX);
    *pX = m_Width;
    return S_OK;
}

// The angle is kept as given, not reduced to one turn, so adding a full turn still counts as a
// change and rebuilds the brush.
HRESULT ZKRTiledPattern::put_Rotation(double radians) {
    return Store(&m_Rotation, radians);
}

HRESULT ZKRTiledPattern::get_Rotation(double* pRad) {
    ZOLT_CHECK_POINTER(pRad);
    *pRad = m_Rotation;
    return S_OK;
}

// A tangent, not an angle: 1.0 slants by 45 degrees. The two shears act together, and a product of
// 1, such as 2.0 and 0.5, collapses the tile to a line.
HRESULT ZKRTiledPattern::put_ShearX(double tangent) {
    return Store(&m_ShearX, tangent);
}

HRESULT ZKRTiledPattern::get_ShearX(double* pTangent) {
    ZOLT_CHECK_POINTER(pTangent);
    *pTangent = m_ShearX;
    return S_OK;
}

HRESULT ZKRTiledPattern::put_ShearY(double tangent) {
    return Store(&m_ShearY, tangent);
}

HRESULT ZKRTiledPattern::get_ShearY(double* pTangent) {
    ZOLT_CHECK_POINTER(pTangent);
    *pTangent = m_ShearY;
    return S_OK;
}

// The offset is the outermost step of the tile transformation, so rotation, shear and tile size do
// not alter it.
HRESULT ZKRTiledPattern::put_OffsetX(double offset) {
    return Store(&m_OffsetX, offset);
}

HRESULT ZKRTiledPattern::get_OffsetX(double* pOffset) {
    ZOLT_CHECK_POINTER(pOffset);
    *pOffset = m_OffsetX;
    return S_OK;
}

HRESULT ZKRTiledPattern::put_OffsetY(double offset) {
    return Store(&m_OffsetY, offset);
}

HRESULT ZKRTiledPattern::get_OffsetY(double* pOffset) {
    ZOLT_CHECK_POINTER(pOffset);
    *pOffset = m_OffsetY;
    return S_OK;
}

HRESULT ZKRTiledPattern::put_TextureFilter(zoltZKRTextureFilter mode) {
    // The cast matches the field's type, which Store needs to deduce one T for both arguments; the
    // value is not range-checked.
    return Store(&m_TextureFilter, uint32_t(mode));
}

HRESULT ZKRTiledPattern::get_TextureFilter(zoltZKRTextureFilter* mode) {
    ZOLT_CHECK_POINTER(mode);
    *mode = zoltZKRTextureFilter(m_TextureFilter);
    return S_OK;
}

HRESULT ZKRTiledPattern::put_WrapModeX(zoltZKRWrapMode mode) {
    return Store(&m_WrapModeX, uint32_t(mode));
}

HRESULT ZKRTiledPattern::get_WrapModeX(zoltZKRWrapMode* mode) {
    ZOLT_CHECK_POINTER(mode);
    *mode = zoltZKRWrapMode(m_WrapModeX);
    return S_OK;
}

HRESULT ZKRTiledPattern::put_WrapModeY(zoltZKRWrapMode mode) {
    return Store(&m_WrapModeY, uint32_t(mode));
}

HRESULT ZKRTiledPattern::get_WrapModeY(zoltZKRWrapMode* mode) {
    ZOLT_CHECK_POINTER(mode);
    *mode = zoltZKRWrapMode(m_WrapModeY);
    return S_OK;
}

// --- IZKRVisitable ---

HRESULT ZKRTiledPattern::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    *pbStop = VARIANT_FALSE;
    // Without a visitor there is nothing to call.
    ZOLT_CHECK_POINTER(piVisitor);
    // The visitor must be given this flag, but its answer is unused because the image, map and
    // tint are not visited.
    short descend = VARIANT_FALSE;
    piVisitor->VisitPattern(static_cast<IZKRTiledPattern*>(this), &descend, pbStop);
    // Leave pairs with VisitPattern even when the visitor asked to stop; the request reaches the
    // caller only through pbStop, as the result is S_OK either way.
    piVisitor->Leave();
    return S_OK;
}

}  // namespace ZKR
