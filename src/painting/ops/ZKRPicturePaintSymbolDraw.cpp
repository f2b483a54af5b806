// The picture paint symbol's drawing: one DrawImage of the inner marker's
// texture into the geometry's bounds (fitted and cropped), inside a clip
// of the geometry unless the geometry is a plain rectangle the picture
// covers exactly.
#include <cmath>

#include "engine/Results.h"
#include "painting/ops/ZKRFillSupport.h"
#include "painting/ops/ZKRPicturePaintSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "symbols/ExportCanvas.h"

namespace ZKR {

namespace {

// DrawPicture passes one of these two pairs to BeginClip and BeginGroup. IsExportCanvas picks the
// pair once, so both calls for a drawing use values from the same pair.
constexpr LONG c_ClipFlags = 16;
constexpr LONG c_GroupFlags = 256;
constexpr LONG c_ExportClipFlags = 3;
constexpr LONG c_ExportGroupFlags = 0;

constexpr double c_RectangleRelativeTolerance = 1e-7;
constexpr double c_RectangleAbsoluteTolerance = 2.220446049250313e-16;

// A texture extent as the draw call takes it: truncated toward zero. A NaN
// or one that does not fit 32 bits counts as 0 rather than overflow.
LONG PixelExtent(double extent) {
    // The test is negated so that NaN, which fails every comparison, also ends at 0. The limits
    // lie one outside the 32-bit range because the cast drops the fraction: 2147483647.9 passes
    // and becomes 2147483647, while 2147483648.0 gives 0.
    if (!(extent > -2147483649.0 && extent < 2147483648.0))
        return 0;
    return static_cast<LONG>(extent);
}

// The geometry drawn as a fill with whatever the canvas holds.
HRESULT FillShape(IZKRCanvas* canvas, IZKRGeometry* geometry,
                  ZKRPicturePaintSymbol::GeometryKind kind) {
    // The static_casts have no run-time check, so the kind must match the real interface behind
    // the geometry pointer. DrawZKRPathImpl and DrawZKRMultiPathImpl keep that pairing.
    switch (kind) {
        case ZKRPicturePaintSymbol::kindPath:
            return canvas->DrawPath(static_cast<IZKRPath*>(geometry), zoltZKRPaintOpFill);
        case ZKRPicturePaintSymbol::kindMultiPath:
            return canvas->DrawMultiPath(static_cast<IZKRMultiPath*>(geometry), zoltZKRPaintOpFill);
    }
    ZOLT_REPORT("0");
    return E_FAIL;
}

// Whether the geometry is an axis-aligned rectangle; S_FALSE (with
// `isRectangle` false) when nothing is to be drawn at all.
HRESULT AskRectangle(IZKRGeometry* geometry, bool* isRectangle) {
    *isRectangle = false;
    // The result of the type query is not looked at. If the call leaves the type at Null, the
    // function takes the last branch and answers S_FALSE.
    LONG type = zoltZKRGeometryTypeNull;
    geometry->get_GeometryType(&type);
    ComPtr<IZKRPath> path;
    if (type == zoltZKRGeometryTypePath) {
        path = QueryAs<IZKRPath>(geometry);
    } else if (type == zoltZKRGeometryTypeMultiPath) {
        // If the query yields no multipath, count stays 0 and the count test returns before the
        // null pointer is used.
        const ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(geometry);
        LONG count = 0;
        if (multiPath)
            multiPath->get_PathCount(&count);
        // Several paths never make one rectangle.
        if (count != 1)
            return S_OK;
        HRESULT hr = multiPath->get_Path(0, path.Put());
        if (FAILED(hr))
            return hr;
    } else {
        // DrawPicture turns this S_FALSE into S_OK and paints nothing. It asks only when all crop
        // margins are 0.
        return S_FALSE;
    }
    if (!path)
        return S_OK;
    const Trelmar::Transformation2D identity;
    Trelmar::DRect rectangle;
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT hr = path->QueryRectangle(&identity, c_RectangleRelativeTolerance,
                                            c_RectangleAbsoluteTolerance, &rectangle, &answer);
    if (FAILED(hr))
        return hr;
    *isRectangle = answer != VARIANT_FALSE;
    return S_OK;
}

}  // namespace

HRESULT ZKRPicturePaintSymbol::DrawZKRPathImpl(IZKRCanvas* canvas, IZKRPath* path, LONG) {
    return DrawPicture(canvas, path, kindPath);
}

HRESULT ZKRPicturePaintSymbol::DrawZKRMultiPathImpl(IZKRCanvas* canvas, IZKRMultiPath* multiPath,
                                                    LONG) {
    return DrawPicture(canvas, multiPath, kindMultiPath);
}

HRESULT ZKRPicturePaintSymbol::DrawZKRMultiPointImpl(IZKRCanvas*, IZKRMultiPoint*, LONG) {
    return ZKR_E_UNSUPPORTEDGEOMETRY;
}

Trelmar::DRect ZKRPicturePaintSymbol::TargetRectangle(const Trelmar::DRect& bounds, double w,
                                                      double h) const {
    // The fit comes first and the margins last, so margins widen the fitted rectangle and can
    // change its proportions. With no texture size (w and h 0, as in wire mode) the fit is skipped
    // and the picture takes the full bounds.
    Trelmar::DRect target = bounds;
    const double width = bounds.xmax - bounds.xmin;
    const double height = bounds.ymax - bounds.ymin;
    if (m_bPreserveAspectRatio && w > 0.0 && h > 0.0 && width > 0.0 && height > 0.0) {
        double fitWidth = width;
        double fitHeight = height;
        // The smaller of the two scales wins, so the whole picture fits. For bounds 200 x 100 and
        // a 50 x 50 texture the scales are 4 and 2: fitWidth becomes 100, dx 50 and dy 0, which
        // centres the picture at x 50 to 150.
        if (height / h > width / w)
            fitHeight = (width / w) * h;
        else
            fitWidth = (height / h) * w;
        const double dx = (width - fitWidth) / 2.0;
        const double dy = (height - fitHeight) / 2.0;
        target.xmin += dx;
        target.xmax -= dx;
        target.ymin += dy;
        target.ymax -= dy;
        // Rounding can make the sides cross when the fitted side is tiny. Such a rectangle is
        // emptied and then not shifted.
        if (target.xmin > target.xmax || target.ymin > target.ymax)
            target.SetEmpty();
        if (!target.IsEmpty()) {
            // The anchor is relative to the centre: 0 keeps the picture centred, and -1 or 1 moves
            // it to the lower or upper side. In the 200 x 100 case, x = 1 shifts by 100 * 1 * 0.5
            // = 50, giving 100 to 200. The direction without spare room does not move.
            const double shiftX = (width - fitWidth) * m_relAnchorPoint.x * 0.5;
            const double shiftY = (height - fitHeight) * m_relAnchorPoint.y * 0.5;
            target.xmin += shiftX;
            target.xmax += shiftX;
            target.ymin += shiftY;
            target.ymax += shiftY;
        }
    }
    // Only margins above 0 push a side outwards.
    if (m_cropLeft > 0.0)
        target.xmin -= m_cropLeft;
    if (m_cropRight > 0.0)
        target.xmax += m_cropRight;
    if (m_cropBottom > 0.0)
        target.ymin -= m_cropBottom;
    if (m_cropTop > 0.0)
        target.ymax += m_cropTop;
    return target;
}

HRESULT ZKRPicturePaintSymbol::DrawPicture(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                           GeometryKind kind) {
    IZKRCanvas* piCanvas = canvas;
    ZOLT_CHECK_POINTER(piCanvas);
    IZKRGeometry* piGeom = geometry;
    ZOLT_CHECK_POINTER(piGeom);
    return Qon::CallAtBoundary([&] {
        // Wire mode goes on without a drawable picture: it skips the texture and calls DrawImage
        // with a null image and a zero pixel size, so only the target rectangle carries
        // information.
        LONG modes = 0;
        canvas->get_Modes(&modes);
        const bool wire = (modes & zoltZKRBracketWire) != 0;
        if (!wire && !IsDrawable())
            return S_OK;

        Trelmar::DRect bounds;
        geometry->QueryBounds(&bounds);
        if (bounds.IsEmpty())
            return S_OK;

        // In the plain modes the shape itself is filled and no picture, fit or margin plays a
        // part.
        modes = 0;
        canvas->get_Modes(&modes);
        if (modes & (zoltZKRCanvasModePlain | zoltZKRCanvasModePlainKeepColor))
            return FillShape(canvas, geometry, kind);

        // A non-zero margin forces the clip even for a rectangle, since a side pushed past the
        // bounds would otherwise paint outside the geometry. A negative margin also selects the
        // clip, though TargetRectangle ignores it.
        const bool crop =
            m_cropLeft != 0.0 || m_cropRight != 0.0 || m_cropTop != 0.0 || m_cropBottom != 0.0;
        bool rectangle = false;
        if (!crop) {
            const HRESULT hr = AskRectangle(geometry, &rectangle);
            if (hr != S_OK)
                return FAILED(hr) ? hr : S_OK;
        }

        // Declared outside the block because the clip has to stay open until DrawImage has run. It
        // is never opened when the geometry is a plain rectangle without margins.
        FillBracket clip;
        if (crop || !rectangle) {
            const bool exporting = IsExportCanvas(canvas, false, false, false);
            LONG clipCookie = -1;
            HRESULT hr =
                canvas->BeginClip(exporting ? c_ExportClipFlags : c_ClipFlags, &clipCookie);
            if (FAILED(hr))
                return hr;
            clip.Opened(canvas, clipCookie);
            LONG groupCookie = -1;
            hr = canvas->BeginGroup(exporting ? c_ExportGroupFlags : c_GroupFlags, &groupCookie);
            if (FAILED(hr))
                return hr;
            // The order matters: clip, group, fill, end of group, then image. The fill inside the
            // group supplies the clip's shape, so the group has to end before the image is drawn.
            FillBracket group;
            group.Opened(canvas, groupCookie);
            hr = FillShape(canvas, geometry, kind);
            if (FAILED(hr))
                return hr;
            // Ends the clip's shape; the clip stays in force.
            hr = group.Close();
            if (FAILED(hr))
                return hr;
        }

        ComPtr<IZKRCanvasImage> texture;
        double w = 0.0;
        double h = 0.0;
        if (!wire) {
            const HRESULT hr = m_pPictureMarkerSymbol->GetTexture(canvas, texture.Put());
            if (FAILED(hr))
                return hr;
            if (texture)
                texture->QuerySize(&w, &h);
        }
        const Trelmar::DRect target = TargetRectangle(bounds, w, h);
        // The marker can be null here in wire mode, because IsDrawable was not asked; the default
        // filter then stands in.
        uint32_t filter = ZKRPictureMarkerSymbol::c_DefaultTextureFilter;
        if (m_pPictureMarkerSymbol)
            filter = m_pPictureMarkerSymbol->TextureFilter();
        const HRESULT hr = canvas->DrawImage(texture.Get(), 0, 0, PixelExtent(w), PixelExtent(h),
                                             &target, static_cast<LONG>(filter));
        texture = nullptr;
        const HRESULT closed = clip.Close();
        (void)closed;  // the image's result is the answer
        return hr;
    });
}

}  // namespace ZKR
