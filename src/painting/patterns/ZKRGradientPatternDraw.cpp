// The gradient pattern's painting entries: fills run the fill routes with
// an extent margin of 0, strokes the stroke routes. The discrete types lay
// their bands out in the gradient frame (the geometry's extent, rotated by
// the pattern's rotation about its centre); type 3 follows the outline.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/canvas/GraphicStateGuard.h"
#include "core/nesting/NestingGuard.h"
#include "engine/canvas/IZKRDeviceSettings.h"
#include "engine/canvas/IZKRPen.h"
#include "engine/geometry/Geometry.h"
#include "host/IGeometryBuffer.h"
#include "painting/patterns/ZKRGradientPattern.h"
#include "painting/ramps/ZKRColorArray.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "symbols/ABConverter.h"
#include "symbols/ColorRampImages.h"
#include "symbols/DisplayAlignedRotation.h"
#include "symbols/PathToGeometryConverter.h"

namespace ZKR {

namespace {

// Turns a fill or stroke into a series of solid-coloured draws for types 0 to 3, or into one draw
// with a texture for the rest. The entries lead to FillGeometry or StrokeGeometry, which check the
// input and branch on the type; FillGeometry pushes canvas state, and FillPushed measures the
// extent for PaintBands or PaintOutlineBands. Strokes of types 0 to 2 join that fill route with a
// margin for the pen. The discrete routes need EnsureColorArray to have run before BandColor,
// while DrawContinuous gets its texture from QueryBrush, which caches it under a lock.
constexpr LONG c_PushedState = zoltZKRGraphicStateLocal | zoltZKRGraphicStateMap;
constexpr LONG c_NoEffect = 0;
constexpr LONG c_MiterJoins = 0;
constexpr LONG c_TextureFilter = 1;
constexpr LONG c_WrapMode = 1;
// The clip and group that keep a band out of the geometry filled into them.
constexpr LONG c_KeepOutClip = 3;
constexpr LONG c_KeepOutGroup = 3;

// Shared by every gradient pattern; held only while a brush is looked up or built.
std::recursive_mutex& GradientBrushLock() {
    // A function-local static is constructed once, on first use, even when several threads arrive
    // together. Being recursive, the mutex lets the thread that holds it enter again instead of
    // deadlocking.
    static std::recursive_mutex lock;
    return lock;
}

// Closes a canvas bracket (FWM, clip, group) with RestoreState, when it opened.
class BracketGuard {
public:
    // A bracket that did not open is stored as a null canvas, which makes the destructor do
    // nothing. The canvas is not referenced here, so it must outlive the guard.
    BracketGuard(IZKRCanvas* canvas, LONG cookie, bool opened) noexcept
        : m_canvas(opened ? canvas : nullptr), m_cookie(cookie) {}
    ~BracketGuard() {
        if (m_canvas != nullptr)
            m_canvas->RestoreState(m_cookie);
    }
    // A copied guard would restore the same cookie twice.
    BracketGuard(const BracketGuard&) = delete;
    BracketGuard& operator=(const BracketGuard&) = delete;

private:
    IZKRCanvas* m_canvas;
    LONG m_cookie;
};

// Each side moves out by a tiny fraction of the smaller side, so that the
// bands' edges cover the geometry's own.
void GrowByEpsilon(Trelmar::DRect* extent) {
    if (extent->IsEmpty())
        return;
    // An extent of 200 by 100 moves out by 0.00001 on each side. The early return above keeps an
    // empty extent empty, so the later IsEmpty checks still see it.
    extent->Inflate(1e-07 * std::min(extent->Width(), extent->Height()));
}

// The geometry drawn with `op`: a path as a path, any other kind as a multipath.
HRESULT DrawOutline(IZKRCanvas* canvas, IZKRPath* path, IZKRMultiPath* multiPath, LONG op) {
    return path != nullptr ? canvas->DrawPath(path, op) : canvas->DrawMultiPath(multiPath, op);
}

}  // namespace

// The lower bound also protects the routes' divisions by the count and their use of colour n - 1.
bool ZKRGradientPattern::IntervalCountPaintable() const {
    return m_IntervalCount >= 1 && m_IntervalCount <= ZKRColorArray::c_MaxColorCount;
}

// The array is dereferenced unchecked, so callers first run EnsureColorArray and leave with
// S_FALSE when it holds nothing. The setter of the interval count drops the array, which keeps its
// length in step with the indices used here.
HRESULT ZKRGradientPattern::BandColor(int index, IZKRColor** color) const {
    return m_ipColorArray->GetColorAt(index, color);
}

HRESULT ZKRGradientPattern::FillPath(IZKRCanvas* piCanvas, IZKRPath* piPath) {
    return Qon::CallAtBoundary([&] { return FillGeometry(piCanvas, piPath, 0.0); });
}

HRESULT ZKRGradientPattern::FillMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) {
    return Qon::CallAtBoundary([&] { return FillGeometry(piCanvas, piMultiPath, 0.0); });
}

HRESULT ZKRGradientPattern::StrokePath(IZKRCanvas* piCanvas, IZKRPath* piPath) {
    return Qon::CallAtBoundary([&] { return StrokeGeometry(piCanvas, piPath, nullptr); });
}

HRESULT ZKRGradientPattern::StrokeMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) {
    return Qon::CallAtBoundary([&] { return StrokeGeometry(piCanvas, nullptr, piMultiPath); });
}

HRESULT ZKRGradientPattern::FillGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                         double margin) {
    // A missing canvas is reported but still answered with S_OK, whereas StrokeGeometry answers
    // E_POINTER. A missing geometry or ramp quietly paints nothing.
    if (canvas == nullptr) {
        ZOLT_REPORT("piCanvas");
        return S_OK;
    }
    if (geometry == nullptr || !m_ipColorRamp)
        return S_OK;
    if (m_GradientType > zoltZKRGradientBuffered)
        return DrawContinuous(canvas, geometry, zoltZKRPaintOpFill);
    // A count from a stream or a setter is not checked there: bands are
    // only painted for a count the colour array can hold.
    if (!IntervalCountPaintable())
        return S_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // Declared before the state guard and therefore destroyed after it: the canvas stays alive
    // until that guard's destructor has run.
    const ComPtr<IZKRCanvas> held(canvas);
    // The local and map transformations are pushed because FillPushed overwrites both to draw in
    // the gradient frame.
    const GraphicStateGuard pushed(canvas, canvas->PushGraphicState(c_PushedState));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    return FillPushed(canvas, geometry, margin);
}

HRESULT ZKRGradientPattern::FillPushed(IZKRCanvas* canvas, IZKRGeometry* geometry, double margin) {
    Trelmar::Transformation2D local;
    HRESULT hr = canvas->get_Transformation(&local);
    if (FAILED(hr))
        return hr;
    Trelmar::DRect extent;
    if (m_GradientType == zoltZKRGradientBuffered) {
        // Type 3 ignores the rotation and the margin. Its extent is measured with the pattern's
        // own transformation undone, and PaintOutlineBands uses nothing of it but the shorter
        // side, to size the bands.
        const Trelmar::Transformation2D toFrame = m_Transformation.Inverse() * local;
        hr = geometry->QueryTransformedBounds(&toFrame, &extent);
        if (FAILED(hr))
            return hr;
        GrowByEpsilon(&extent);
        return PaintOutlineBands(canvas, geometry, extent);
    }
    Trelmar::Transformation2D map;
    hr = canvas->get_MapTransformation(&map);
    if (FAILED(hr))
        return hr;
    Trelmar::Transformation2D page;
    hr = canvas->get_PageTransformation(&page);
    if (FAILED(hr))
        return hr;
    // Products read from the right: the geometry goes through local, then map, and the page
    // transformation is then undone. The result is the geometry in page space, where the rotation
    // is applied.
    const Trelmar::Transformation2D pageToMap = page.Inverse() * map;
    const Trelmar::Transformation2D toPage = pageToMap * local;
    Trelmar::DRect bounds;
    hr = geometry->QueryTransformedBounds(&toPage, &bounds);
    if (FAILED(hr))
        return hr;
    // Empty bounds leave nothing to paint and no useful centre to rotate about.
    if (bounds.IsEmpty())
        return S_OK;
    const double angle = m_Rotation - GetDisplayAlignedRotation(canvas);
    const Trelmar::Transformation2D frame =
        Trelmar::Transformation2D::Rotation(angle, bounds.Center());
    // The geometry is measured again with the rotation undone, because the first bounds are too
    // small for turned bands. A 10 by 10 square under a rotation of 45 degrees needs an extent of
    // about 14.14 by 14.14 in the frame.
    const Trelmar::Transformation2D toFrame = frame.Inverse() * toPage;
    hr = geometry->QueryTransformedBounds(&toFrame, &extent);
    if (FAILED(hr))
        return hr;
    // The margin is in the units that the map transformation takes as input, so it is scaled by
    // pageToMap before it can be added to an extent in page space.
    if (margin > 0.0)
        extent.Inflate(margin * pageToMap.LengthScale());
    // With page as the map and frame as the local transformation, a point of the extent is drawn
    // through page times frame. Since toFrame undoes exactly those two after map and local, the
    // bands land where the geometry itself would. Setting one without the other would misplace
    // them.
    hr = canvas->put_MapTransformation(&page);
    if (FAILED(hr))
        return hr;
    hr = canvas->put_Transformation(&frame);
    if (FAILED(hr))
        return hr;
    GrowByEpsilon(&extent);
    return PaintBands(canvas, extent);
}

HRESULT ZKRGradientPattern::PaintBands(IZKRCanvas* canvas, const Trelmar::DRect& extent) {
    if (extent.IsEmpty())
        return S_OK;
    HRESULT hr = EnsureColorArray(canvas);
    if (FAILED(hr))
        return hr;
    // Without device settings there are no colours to paint with.
    if (!m_ipColorArray)
        return S_FALSE;
    ComPtr<IZKRBrush> brush;
    hr = canvas->get_Brush(brush.Put());
    if (FAILED(hr))
        return hr;
    if (!brush)
        return E_FAIL;
    const int n = m_IntervalCount;
    const double w = extent.Width();
    const double h = extent.Height();
    const bool relative = m_SizeUnits == zoltZKRUnitsRelative;
    // Puts colour i into the canvas's brush for the draw that follows. A colour that cannot be
    // fetched ends the painting, leaving the bands already drawn.
    auto setColor = [&](int i) {
        ComPtr<IZKRColor> color;
        const HRESULT fetched = BandColor(i, color.Put());
        if (FAILED(fetched))
            return fetched;
        brush->putref_Color(color.Get());
        return S_OK;
    };

    if (m_GradientType == zoltZKRGradientLinearBands) {
        // The bands run from left to right with falling colour index, and the last colour takes
        // whatever the size leaves over. A width of 100 with relative size 0.75 and 3 intervals
        // gives d = 25: colour 2 fills 0 to 50, colour 1 fills 50 to 75 and colour 0 fills 75 to
        // 100.
        const double d = relative ? w * m_Size / n : m_Size / n;
        // With a size of 0 each band would end at xmax, so the loop runs once and the last colour
        // fills the whole extent.
        const int last = d == 0.0 ? n - 1 : 0;
        double left = extent.xmin;
        for (int i = n - 1; i >= last; --i) {
            const double x = extent.xmax - i * d;
            // An absolute size may exceed the extent, and bands ending at or before the left edge
            // are then skipped. For width 100, size 300 and 3 intervals, d is 100 and colour 0
            // alone fills the extent. A NaN fails the comparison too.
            if (!(left < x))
                continue;
            hr = setColor(i);
            if (FAILED(hr))
                return hr;
            const Trelmar::DRect band(left, extent.ymin, x, extent.ymax);
            canvas->DrawRect(&band, zoltZKRPaintOpFill);
            left = x;
        }
        return S_OK;
    }

    ComPtr<IZKREngine> engine;
    hr = canvas->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    ComPtr<IZKRPath> path;
    hr = engine->CreatePath(path.Put());
    if (FAILED(hr))
        return hr;
    if (!path)
        return E_FAIL;

    if (m_GradientType == zoltZKRGradientRectangularBands) {
        // Relative steps follow each side, so the frames keep the extent's proportions; absolute
        // steps are equal on both sides. An extent of 100 by 40 with relative size 0.75 and 3
        // intervals gives dx = 12.5 and dy = 5, so the innermost rectangle is 50 by 20.
        const double dx = relative ? w * 0.5 * m_Size / n : m_Size / n;
        const double dy = relative ? h * 0.5 * m_Size / n : m_Size / n;
        const int last = dx == 0.0 && dy == 0.0 ? n - 1 : 0;
        for (int i = n - 1; i >= last; --i) {
            const Trelmar::DRect ring(extent.xmin + i * dx, extent.ymin + i * dy,
                                      extent.xmax - i * dx, extent.ymax - i * dy);
            if (std::isnan(ring.xmin))
                continue;
            // The path holds the inner rectangle already: the fill paints the frame.
            path->Query74(&ring);
            hr = setColor(i);
            if (FAILED(hr))
                return hr;
            canvas->DrawPath(path.Get(), zoltZKRPaintOpFill);
            // The path is emptied and given the current rectangle alone, which becomes the hole of
            // the next larger frame. Without this the frames would overlap and translucent colours
            // would mix.
            path->SetEmpty();
            path->Query74(&ring);
        }
        return S_OK;
    }

    // Concentric circles; the outermost band reaches the extent's corners.
    const Trelmar::DPoint centre = extent.Center();
    // Half the diagonal is the largest radius. An extent of 60 by 80 gives rmax = 50; with
    // relative size 0.75 and 3 intervals d is 12.5, so colour 2 fills a disc of radius 25, colour
    // 1 the ring out to 37.5 and colour 0 the rest of the rectangle.
    const double rmax = std::hypot(w, h) / 2.0;
    const double d = relative ? m_Size / n * rmax : m_Size / n;
    brush->put_Effect(c_NoEffect);
    const int last = d == 0.0 ? n - 1 : 0;
    for (int i = n - 1; i >= last; --i) {
        const double r = rmax - i * d;
        // A large absolute size drives the inner radii to zero or below. Those bands are skipped,
        // and the first one with a positive radius is drawn without a hole.
        if (!(r > 0.0))
            continue;
        // Band 0 is bounded by the extent's rectangle instead of a circle, so it paints the
        // corners without reaching beyond the extent.
        if (i > 0)
            path->Query70(&centre, r);
        else
            path->Query74(&extent);
        hr = setColor(i);
        if (FAILED(hr))
            return hr;
        canvas->DrawPath(path.Get(), zoltZKRPaintOpFill);
        path->SetEmpty();
        path->Query70(&centre, r);
    }
    return S_OK;
}

// Picks one of three ways to keep type 3's bands apart. Where overpainting works, wide strokes of
// the outline are covered by narrower ones; inside an FWM bracket the order is reversed; with
// neither, PaintBufferedBands builds real rings. The strokes are centred on the outline, so their
// outer halves rely on the clipping that QueryClippingRequired asks for.
HRESULT ZKRGradientPattern::PaintOutlineBands(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                              const Trelmar::DRect& extent) {
    LONG kind = zoltZKRGeometryTypeNull;
    HRESULT hr = geometry->get_GeometryType(&kind);
    if (FAILED(hr))
        return hr;
    if (kind != zoltZKRGeometryTypePath && kind != zoltZKRGeometryTypeMultiPath)
        return E_INVALIDARG;
    const CanvasCapabilities capabilities = QueryCanvasCapabilities(canvas);

    // QueryCanvasCapabilities has already tried this but dropped the result. Calling again costs
    // nothing when the array is held and otherwise brings the failure to light.
    hr = EnsureColorArray(canvas);
    if (FAILED(hr))
        return hr;
    if (!m_ipColorArray)
        return S_FALSE;
    ComPtr<IZKRPath> path;
    ComPtr<IZKRMultiPath> multiPath;
    if (kind == zoltZKRGeometryTypePath)
        path = QueryAs<IZKRPath>(geometry);
    else
        multiPath = QueryAs<IZKRMultiPath>(geometry);
    if (!path && !multiPath)
        return E_NOINTERFACE;

    if (!capabilities.overpaintSafe && !capabilities.fwmOffered) {
        Trelmar::DRect bounds;
        // The buffers are made in the geometry's own units, so the bands are sized from its
        // untransformed bounds and not from the extent passed in.
        hr = geometry->QueryBounds(&bounds);
        if (FAILED(hr))
            return hr;
        if (path)
            return PaintBufferedBands(canvas, path.Get(), bounds);
        // Path by path, each banded across the whole multipath's bounds.
        LONG count = 0;
        hr = multiPath->get_PathCount(&count);
        for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
            ComPtr<IZKRPath> part;
            hr = multiPath->get_Path(i, part.Put());
            if (SUCCEEDED(hr) && part)
                hr = PaintBufferedBands(canvas, part.Get(), bounds);
        }
        return FAILED(hr) ? hr : S_OK;
    }
    ComPtr<IZKRPen> pen;
    hr = canvas->get_Pen(pen.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRBrush> brush;
    hr = canvas->get_Brush(brush.Put());
    if (FAILED(hr))
        return hr;
    if (!pen || !brush)
        return E_FAIL;

    const int n = m_IntervalCount;
    const double s = std::min(extent.Width(), extent.Height());
    // Here d is the depth of one band inside the outline. An extent of 200 by 100 with relative
    // size 0.75 and 3 intervals gives s = 100 and d = 12.5, so the strokes are 25 and 50 wide and
    // the last colour fills what lies deeper than 25.
    const double d = m_SizeUnits == zoltZKRUnitsRelative ? s * 0.5 * m_Size / n : m_Size / n;
    // Strokes wider than the shorter side leave no interior to see. With s = 100, 3 intervals and
    // d = 30, the widest stroke is 120 and the fill is left out.
    const bool interiorPainted = d == 0.0 || (n > 1 && (n - 1) * 2.0 * d <= s);
    pen->put_Joins(c_MiterJoins);
    // Dashes in the caller's pen would leave gaps in the bands.
    pen->ClearDashPattern();

    auto paintBand = [&](int i) {
        const double width = (i + 1) * 2.0 * d;
        // A band is dropped when the next narrower one already exceeds the shorter side and hides
        // it. With s = 100 and d = 30, band 1 is 120 wide and still painted because band 0 has
        // only 60, while band 2 is dropped because band 1 exceeds 100.
        if (width > s && (i == 0 || i * 2.0 * d > s))
            return S_OK;
        ComPtr<IZKRColor> color;
        HRESULT band = BandColor(i, color.Put());
        if (FAILED(band))
            return band;
        pen->putref_Color(color.Get());
        pen->put_Width(width);
        return DrawOutline(canvas, path.Get(), multiPath.Get(), zoltZKRPaintOpStroke);
    };
    auto paintInterior = [&] {
        if (!interiorPainted)
            return S_OK;
        ComPtr<IZKRColor> color;
        HRESULT inner = BandColor(n - 1, color.Put());
        if (FAILED(inner))
            return inner;
        brush->put_Effect(c_NoEffect);
        brush->putref_Color(color.Get());
        return DrawOutline(canvas, path.Get(), multiPath.Get(), zoltZKRPaintOpFill);
    };

    if (capabilities.overpaintSafe) {
        // The interior goes first and the strokes follow from widest to narrowest, each covering
        // the middle of the one before; the reverse order would leave just the widest visible.
        // With d = 0 the fill is the whole picture, as there are no strokes to add.
        hr = paintInterior();
        if (FAILED(hr) || d == 0.0)
            return hr;
        for (int i = n - 2; i >= 0; --i) {
            hr = paintBand(i);
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    }

    // Inside the bracket earlier paint stays uncovered: the narrowest band
    // goes first and each wider one only adds its outer part.
    LONG cookie = -1;
    hr = canvas->BeginFWM(&cookie);
    if (FAILED(hr))
        return hr;
    // The guard closes the bracket on each way out, including a band that fails halfway.
    const BracketGuard fwm(canvas, cookie, true);
    if (d != 0.0) {
        for (int i = 0; i <= n - 2; ++i) {
            hr = paintBand(i);
            if (FAILED(hr))
                return hr;
        }
    }
    // The interior is filled last: it covers the whole shape, but inside the bracket it adds paint
    // only where no stroke has gone.
    return paintInterior();
}

// Works from the innermost shape outwards. Each pass fills one buffer of the path while a clip
// keeps out the shape of the pass before, so no point is meant to be painted twice and translucent
// colours do not mix.
HRESULT ZKRGradientPattern::PaintBufferedBands(IZKRCanvas* canvas, IZKRPath* path,
                                               const Trelmar::DRect& bounds) {
    const int n = m_IntervalCount;
    double d = m_Size / n;
    if (m_SizeUnits == zoltZKRUnitsRelative) {
        d = std::min(bounds.Width(), bounds.Height()) * 0.5 * m_Size / n;
    } else {
        // An absolute size is in device units; the buffers are made in the
        // path's own.
        Trelmar::Transformation2D local;
        const HRESULT hr = canvas->get_Transformation(&local);
        if (FAILED(hr))
            return hr;
        // If the local transformation doubles lengths, an absolute band depth of 10 becomes 5 in
        // the path's units. The relative branch needs no such step, since its bounds are already
        // in those units.
        d *= local.Inverse().LengthScale();
    }

    std::vector<ComPtr<IGeometry>> hosts;
    HRESULT hr =
        PathToGeometryConverter().ZKRPathToPlexorGeometry(path, false, false, nullptr, &hosts);
    if (FAILED(hr))
        return hr;
    if (hosts.empty())
        return S_OK;
    // More than one converted geometry is reported, but painting continues with the first.
    if (hosts.size() != 1)
        ZOLT_REPORT("GeomArray.size() == 1");
    const ComPtr<IGeometryBuffer> buffer = QueryAs<IGeometryBuffer>(hosts.front().Get());
    if (!buffer)
        return S_OK;

    ComPtr<IZKRBrush> brush;
    hr = canvas->get_Brush(brush.Put());
    if (FAILED(hr))
        return hr;
    if (!brush)
        return E_FAIL;
    brush->put_Effect(c_NoEffect);
    ComPtr<IZKREngine> engine;
    hr = canvas->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    const ABConverter back(false);

    ComPtr<IZKRPath> inner;
    for (int i = n - 1; i >= 0; --i) {
        ComPtr<IZKRPath> current;
        if (i > 0) {
            ComPtr<IGeometry> shrunk;
            // Negative distances shrink the shape. With 3 intervals and d = 12.5 the passes use
            // buffers of -25 and -12.5, then the path itself.
            hr = buffer->Buffer(-i * d, shrunk.Put());
            if (FAILED(hr))
                return hr;
            ComPtr<IZKRGeometry> converted;
            hr = back.PlexorGeometryToZKR(engine.Get(), shrunk.Get(), nullptr, nullptr, 0,
                                          converted.Put());
            if (FAILED(hr))
                return hr;
            // A buffer that converts to no geometry leaves current null. Nothing is painted in
            // that pass, and the next one finds no inner shape and fills without a clip.
            if (converted) {
                current = QueryAs<IZKRPath>(converted.Get());
                if (!current)
                    return E_FAIL;
            }
        } else {
            current = path;
        }
        ComPtr<IZKRColor> color;
        hr = BandColor(i, color.Put());
        if (FAILED(hr))
            return hr;
        brush->putref_Color(color.Get());
        if (current) {
            LONG clipCookie = -1;
            if (inner) {
                hr = canvas->BeginClip(c_KeepOutClip, &clipCookie);
                if (FAILED(hr))
                    return hr;
            }
            // Lives to the end of this block, so the clip still applies to the fill below and is
            // closed before the next band opens its own. For the innermost shape no clip was begun
            // and the guard does nothing.
            const BracketGuard clip(canvas, clipCookie, bool(inner));
            if (inner) {
                LONG groupCookie = -1;
                hr = canvas->BeginGroup(c_KeepOutGroup, &groupCookie);
                if (FAILED(hr))
                    return hr;
                // The group must close before the band is drawn, because what is drawn inside it
                // shapes the clip. The enclosing braces end it right after the inner path.
                const BracketGuard group(canvas, groupCookie, true);
                hr = canvas->DrawPath(inner.Get(), zoltZKRPaintOpFill);
                if (FAILED(hr))
                    return hr;
            }
            hr = canvas->DrawPath(current.Get(), zoltZKRPaintOpFill);
            if (FAILED(hr))
                return hr;
        }
        // This is assigned even when current is null, so the next clip follows the shape of this
        // pass and not an older one.
        inner = current;
    }
    return S_OK;
}

HRESULT ZKRGradientPattern::StrokeGeometry(IZKRCanvas* canvas, IZKRPath* path,
                                           IZKRMultiPath* multiPath) {
    if (canvas == nullptr || (path == nullptr && multiPath == nullptr)) {
        ZOLT_REPORT("piCanvas && piPath || piMultiPath");
        return E_POINTER;
    }
    IZKRGeometry* geometry =
        path != nullptr ? static_cast<IZKRGeometry*>(path) : static_cast<IZKRGeometry*>(multiPath);
    if (m_GradientType > zoltZKRGradientBuffered)
        return DrawContinuous(canvas, geometry, zoltZKRPaintOpStroke);
    const ComPtr<IZKRCanvas> held(canvas);
    ComPtr<IZKRPen> pen;
    HRESULT hr = canvas->get_Pen(pen.Put());
    if (FAILED(hr))
        return hr;
    if (!pen)
        return E_FAIL;
    if (m_GradientType != zoltZKRGradientBuffered) {
        // The stroke op has clipped to the stroke's outline: the bands cover
        // the geometry's extent grown by the pen's reach.
        double margin = 0.0;
        // A pen that cannot tell its reach counts as having none, and the bands then cover the
        // bare extent.
        if (FAILED(pen->QueryStrokeGeometry(0.0, &margin)))
            margin = 0.0;
        return FillGeometry(canvas, geometry, margin);
    }
    // Type 3 strokes bypass FillGeometry, so its checks of the ramp, the count and the nesting are
    // repeated here. No graphic state is pushed on this route: the pen keeps the colour and width
    // of the last band.
    if (!m_ipColorRamp)
        return S_OK;
    if (!IntervalCountPaintable())
        return S_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    hr = EnsureColorArray(canvas);
    if (FAILED(hr))
        return hr;
    if (!m_ipColorArray)
        return S_FALSE;
    double penWidth = 0.0;
    hr = pen->get_Width(&penWidth);
    if (FAILED(hr))
        return hr;
    const int n = m_IntervalCount;
    // The step is the growth in full pen width from one band to the next, so an absolute size,
    // which counts from the edge inwards, is doubled. A pen of 12 with relative size 0.75 and 3
    // intervals gives a step of 3 and widths of 6, 9 and 12.
    const double step =
        m_SizeUnits == zoltZKRUnitsRelative ? m_Size / n * penWidth : 2.0 * m_Size / n;

    LONG cookie = -1;
    canvas->BeginFWM(&cookie);
    // Painting goes on without the bracket; only an opened one is closed.
    if (cookie < 0)
        ZOLT_REPORT("hFWM >= 0");
    const BracketGuard fwm(canvas, cookie, cookie >= 0);
    // The narrowest stroke comes first, so that inside the bracket each wider one adds its two
    // outer edges. Colour 0 thus runs along the middle and the last colour along the edges at the
    // full pen width.
    double width = penWidth - (n - 1) * step;
    for (int i = 0; i < n; ++i, width += step) {
        // An absolute size may exceed the pen. For a pen of 4, size 6 and 3 intervals the step is
        // 4 and the widths are -4, 0 and 4, so just the last band is drawn. The loop header
        // advances the width even for a skipped band.
        if (!(width > 0.0))
            continue;
        ComPtr<IZKRColor> color;
        hr = BandColor(i, color.Put());
        if (FAILED(hr))
            return hr;
        pen->putref_Color(color.Get());
        pen->put_Width(width);
        hr = DrawOutline(canvas, path, multiPath, zoltZKRPaintOpStroke);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT ZKRGradientPattern::QueryBrush(IZKRCanvas* canvas, IZKRTextureBrush** brush) {
    *brush = nullptr;
    // Held until return, so a second thread waits for the finished brush instead of building its
    // own or seeing a half-made one.
    const std::lock_guard<std::recursive_mutex> locked(GradientBrushLock());
    if (m_ipTextureBrush && !m_bTextureDirty)
        return m_ipTextureBrush.CopyTo(brush);
    // The stale brush goes before the rebuild starts. If a later step fails none is held, and the
    // next painting tries again.
    m_ipTextureBrush.Reset();
    // The image is rendered from a copy, so that the ramp may change meanwhile.
    const ComPtr<IClone> cloneable = QueryAs<IClone>(m_ipColorRamp.Get());
    if (!cloneable)
        return E_NOINTERFACE;
    ComPtr<IClone> copy;
    HRESULT hr = cloneable->Clone(copy.Put());
    if (FAILED(hr))
        return hr;
    const ComPtr<IZKRColorRamp> ramp = QueryAs<IZKRColorRamp>(copy.Get());
    if (!ramp)
        return E_NOINTERFACE;
    ComPtr<IZKRDeviceSettings> settings;
    // The null brush that goes with S_FALSE is how DrawContinuous recognises this case, since
    // S_FALSE passes a FAILED test.
    if (FAILED(canvas->get_DeviceSettings(settings.Put())) || !settings)
        return S_FALSE;
    const ColorSettings cs = CollectColorSettings(canvas, settings.Get());
    ComPtr<IZKRImage> image;
    switch (m_GradientType) {
        case zoltZKRGradientLinear:
            hr =
                CreateImageVectorFromColorRamp(ramp.Get(), 128, true, false, cs.intent,
                                               cs.conversionFlag, cs.rule, cs.quality, image.Put());
            break;
        case zoltZKRGradientRectangular:
            hr = CreateImageRectangleFromColorRamp(ramp.Get(), 256, true, cs.intent,
                                                   cs.conversionFlag, cs.rule, cs.quality,
                                                   image.Put());
            break;
        default:
            if (m_GradientType != zoltZKRGradientCircular)
                ZOLT_REPORT("impossible case");
            hr = CreateImageCircleFromColorRamp(ramp.Get(), 256, true, cs.intent, cs.conversionFlag,
                                                cs.rule, cs.quality, image.Put());
            break;
    }
    if (FAILED(hr))
        return hr;
    if (!image)
        return E_FAIL;
    ComPtr<IZKRTextureBrush> made;
    hr = image->CreateTextureBrush(nullptr, nullptr, made.Put());
    if (FAILED(hr))
        return hr;
    if (!made)
        return E_FAIL;
    hr = made->put_TextureFilter(c_TextureFilter);
    if (SUCCEEDED(hr))
        hr = made->SetWrapMode(c_WrapMode, c_WrapMode);
    if (FAILED(hr))
        return hr;
    // Stored, and the flag cleared, once the filter and wrap mode are set, so a brush that is only
    // partly set up never enters the cache.
    m_ipTextureBrush = made;
    m_bTextureDirty = false;
    return made.CopyTo(brush);
}

// Draws the geometry once with a texture stretched over a box in the gradient frame. The frame is
// found as in FillPushed, but here the page transformation is replaced and the local and map ones
// stay, because the geometry itself is drawn and not a set of bands.
HRESULT ZKRGradientPattern::DrawContinuous(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                           zoltZKRPaintOp op) {
    if (canvas == nullptr) {
        ZOLT_REPORT("piCanvas");
        return S_OK;
    }
    if (geometry == nullptr || !m_ipColorRamp)
        return S_OK;
    const ComPtr<IZKRCanvas> held(canvas);
    ComPtr<IZKRTextureBrush> texture;
    HRESULT hr = QueryBrush(canvas, texture.Put());
    if (FAILED(hr))
        return hr;
    // Without device settings there is no brush to paint with.
    if (!texture)
        return S_FALSE;
    const GraphicStateGuard pushed(canvas, canvas->PushGraphicState(zoltZKRGraphicStatePage));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();

    Trelmar::Transformation2D local;
    Trelmar::Transformation2D map;
    Trelmar::Transformation2D page;
    if (FAILED(hr = canvas->get_Transformation(&local)) ||
        FAILED(hr = canvas->get_MapTransformation(&map)) ||
        FAILED(hr = canvas->get_PageTransformation(&page)))
        return hr;
    const Trelmar::Transformation2D pageToMap = page.Inverse() * map;
    const Trelmar::Transformation2D toPage = pageToMap * local;
    Trelmar::DRect bounds;
    hr = geometry->QueryTransformedBounds(&toPage, &bounds);
    if (FAILED(hr))
        return hr;
    if (bounds.IsEmpty())
        return S_OK;
    const double angle = m_Rotation - GetDisplayAlignedRotation(canvas);
    const Trelmar::Transformation2D frame =
        Trelmar::Transformation2D::Rotation(angle, bounds.Center());
    const Trelmar::Transformation2D toFrame = frame.Inverse() * toPage;
    Trelmar::DRect extent;
    hr = geometry->QueryTransformedBounds(&toFrame, &extent);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRPen> pen;
    ComPtr<IZKRBrush> brush;
    // A stroke carries the texture in its pen and a fill in its brush, so just the one that will
    // be used is fetched. The pen's reach widens the extent so that the gradient spans the
    // stroke's full width.
    if (op == zoltZKRPaintOpStroke) {
        hr = canvas->get_Pen(pen.Put());
        if (FAILED(hr))
            return hr;
        if (!pen)
            return E_FAIL;
        double margin = 0.0;
        if (SUCCEEDED(pen->QueryStrokeGeometry(0.0, &margin)) && margin > 0.0)
            extent.Inflate(margin * pageToMap.LengthScale());
    } else {
        hr = canvas->get_Brush(brush.Put());
        if (FAILED(hr))
            return hr;
        if (!brush)
            return E_FAIL;
    }
    if (extent.IsEmpty())
        return S_OK;

    const bool relative = m_SizeUnits == zoltZKRUnitsRelative;
    const double w = extent.Width();
    const double h = extent.Height();
    double x0 = 0.0;
    double y0 = 0.0;
    double bw = 0.0;
    double bh = 0.0;
    if (m_GradientType == zoltZKRGradientLinear) {
        // The linear box starts at the left edge and is square. A width of 200 with relative size
        // 0.75 gives a box 150 wide.
        bw = bh = relative ? m_Size * w : m_Size;
        x0 = extent.xmin;
    } else if (m_GradientType == zoltZKRGradientRectangular) {
        // The box is centred, and an absolute size counts from the centre outwards, hence the
        // doubling. An extent of 200 by 100 with relative size 0.75 gives a box of 150 by 75.
        bw = relative ? w * m_Size : 2.0 * m_Size;
        bh = relative ? h * m_Size : 2.0 * m_Size;
        x0 = extent.Center().x - bw / 2.0;
        y0 = extent.Center().y - bh / 2.0;
    } else {
        const double rmax = std::hypot(w, h) / 2.0;
        // The circle's box is square with the scaled diameter as its side. For an extent of 60 by
        // 80 rmax is 50, and relative size 0.75 gives a side of 75.
        bw = bh = relative ? 2.0 * m_Size * rmax : 2.0 * m_Size;
        x0 = extent.Center().x - bw / 2.0;
        y0 = extent.Center().y - bh / 2.0;
    }
    // A box narrower than half a device unit would hand the texture a
    // degenerate mapping.
    if (bw * page.LengthScale() < 0.5)
        bw = bh = 0.5 * page.Inverse().LengthScale();
    // Maps the unit square onto the box, with its corner at x0, y0 and sides bw and bh.
    const Trelmar::Transformation2D boxed(bw, 0.0, x0, 0.0, bh, y0);
    hr = texture->put_Transformation(&boxed);
    if (FAILED(hr))
        return hr;
    // The frame applies before the page transformation, so the box, laid out unrotated in the
    // frame, turns with the pattern.
    const Trelmar::Transformation2D rotatedPage = page * frame;
    hr = canvas->put_PageTransformation(&rotatedPage);
    if (FAILED(hr))
        return hr;
    if (op == zoltZKRPaintOpStroke) {
        hr = pen->putref_Texture(texture.Get());
    } else {
        brush->put_Effect(c_NoEffect);
        hr = brush->putref_Texture(texture.Get());
    }
    if (FAILED(hr))
        return hr;
    LONG kind = zoltZKRGeometryTypeNull;
    hr = geometry->get_GeometryType(&kind);
    if (FAILED(hr))
        return hr;
    if (kind == zoltZKRGeometryTypePath) {
        const ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry);
        return path ? canvas->DrawPath(path.Get(), op) : E_NOINTERFACE;
    }
    // Kinds other than a path are tried as a multipath, and one that is neither ends in
    // E_NOINTERFACE with nothing drawn.
    const ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(geometry);
    return multiPath ? canvas->DrawMultiPath(multiPath.Get(), op) : E_NOINTERFACE;
}

}  // namespace ZKR
