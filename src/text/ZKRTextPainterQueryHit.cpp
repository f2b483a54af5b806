// Whether a point touches the painter's text as drawn on a geometry: its
// background, its highlights, its glyphs with their halo and shadow.
#include "qoncore/Assert.h"
#include "text/TextHighlights.h"
#include "text/TextQueryScope.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

// Input of one walk over glyph paths, filled once by HitTest and the same for each path. The
// shadow offsets count only while shadow is set.
struct GlyphTest {
    Trelmar::DPoint point;
    // Handed to the exact point test as it stands; HitTest has already added the halo size to it.
    double tolerance = 0.0;
    double haloSize = 0.0;  // 0: no halo
    bool shadow = false;
    double shadowX = 0.0;
    double shadowY = 0.0;
};

// The edges belong to the box, and an empty box holds no point.
bool Holds(const Trelmar::DRect& box, const Trelmar::DPoint& p) {
    return !box.IsEmpty() && p.x >= box.xmin && p.x <= box.xmax && p.y >= box.ymin &&
           p.y <= box.ymax;
}

// The exact point tests run only for paths whose box holds the point; each
// path is flattened at most once.
HRESULT ExecuteHitTest(TextQueryScope& scope, const GlyphTest& test, IZKRTextPathEnum* paths,
                       SHORT* pbHit) {
    Trelmar::DPoint point = test.point;
    // The shadow is tested by moving the point back instead of the path forward: with offsets (3,
    // -2), a point at (10, 5) is tested at (7, 7) against the unmoved glyph.
    Trelmar::DPoint shadowPoint{point.x - test.shadowX, point.y - test.shadowY};
    for (;;) {
        ComPtr<IZKRPath> path;
        // Any result but S_OK ends the walk, a failure included, and the answer is then a miss.
        if (paths->Next(path.Put(), nullptr) != S_OK || !path)
            break;
        Trelmar::DRect box;
        path->QueryBounds(&box);
        if (test.haloSize > 0.0 && !box.IsEmpty()) {
            box = Trelmar::DRect(box.xmin - test.haloSize, box.ymin - test.haloSize,
                                 box.xmax + test.haloSize, box.ymax + test.haloSize);
            // Written as a negation so that NaN edges, for which both comparisons are false, also
            // give an empty box.
            if (!(box.xmin <= box.xmax && box.ymin <= box.ymax))
                box.SetEmpty();
        }
        bool prepared = false;
        bool hit = false;
        if (Holds(box, point)) {
            // A path that can't be prepared ends the whole walk with its error, leaving pbHit as
            // it was.
            const HRESULT hr = scope.PrepareGlyphPath(path.Get());
            if (FAILED(hr))
                return hr;
            prepared = true;
            VARIANT_BOOL inside = VARIANT_FALSE;
            // Only S_OK counts as a hit; a failing test is taken as a miss and the walk goes on.
            hit = path->IsPointInside(&point, test.tolerance, 0, &inside) == S_OK;
        }
        if (!hit && test.shadow && !box.IsEmpty()) {
            // The box moves forward and meets the original point, while the exact test below takes
            // the moved-back point; both describe the same shift, so the path itself is never
            // translated.
            const Trelmar::DRect moved(box.xmin + test.shadowX, box.ymin + test.shadowY,
                                       box.xmax + test.shadowX, box.ymax + test.shadowY);
            if (Holds(moved, point)) {
                if (!prepared) {
                    const HRESULT hr = scope.PrepareGlyphPath(path.Get());
                    if (FAILED(hr))
                        return hr;
                }
                VARIANT_BOOL inside = VARIANT_FALSE;
                hit = path->IsPointInside(&shadowPoint, test.tolerance, 0, &inside) == S_OK;
            }
        }
        if (hit) {
            if (pbHit)
                *pbHit = VARIANT_TRUE;
            return S_OK;
        }
    }
    return S_FALSE;
}

}  // namespace

// Asks the background first, or the highlights where there is no background, and goes on to the
// glyphs only if those miss. The caller may pass a null pbHit.
HRESULT ZKRTextPainter::HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                                IZKRGeometry* geometry, zoltGeometryType type, SHORT* pbHit) {
    if (!canvas) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    // Cleared before the early returns, so that a miss or a later error leaves FALSE rather than
    // the caller's old value.
    if (pbHit)
        *pbHit = VARIANT_FALSE;
    if (!geometry || type == zoltGeometryNull)
        return S_FALSE;

    TextQueryScope scope(*this, canvas);
    HRESULT hr = scope.Prepare(geometry, type, m_painterFlagB);
    if (FAILED(hr))
        return hr;
    if (!scope.HasText())
        return S_OK;
    hr = scope.Estimate(2, false);
    if (FAILED(hr))
        return hr;
    const TextObjectParameters& record = scope.Record();

    if (m_ipBackground) {
        VARIANT_BOOL hit = VARIANT_FALSE;
        hr = scope.DispatchBackground(
            geometry, type,
            [&](IZKRBackground* background, const Trelmar::DRect* rect,
                const Trelmar::Transformation2D* transform, const Trelmar::Transformation2D* area) {
                return background->HitTest(point, tolerance, canvas, this, nullptr, rect, transform,
                                           area, &hit);
            });
        if (FAILED(hr))
            return hr;
        // The flag decides here, not the result code: a background that succeeds without a hit
        // still lets the glyphs be tested.
        if (hit) {
            if (pbHit)
                *pbHit = VARIANT_TRUE;
            return S_OK;
        }
    } else if (FormattedTextHasHighlights(record.ipFormattedText.Get())) {
        TextHighlights highlights(this);
        Trelmar::DRect out;
        hr = highlights.SetupTextHighlights(canvas, geometry, m_layoutFlags, scope.ScaledEstimate(),
                                            false, TextRotationCos(), TextRotationSin(), out);
        if (FAILED(hr))
            return hr;
        hr = highlights.HitTest(point, tolerance, canvas, pbHit);
        // S_FALSE alone leads on to the glyphs; a hit and a failure both end here.
        if (hr != S_FALSE)
            return hr;
    }

    if (!point) {
        ZOLT_REPORT("pPoint");
        return E_POINTER;
    }
    // The estimate already holds halo and shadow: it takes no tolerance.
    if (!Holds(scope.ScaledEstimate(), *point))
        return S_FALSE;

    const bool halo = HasHalo();
    const bool shadow = HasGlyphShadow();
    ComPtr<IZKRTextPathEnum> paths;
    hr = canvas->GetTextPathEnum(record.originX, record.originY, zoltZKRTextPathHitTest,
                                 paths.Put());
    if (FAILED(hr))
        return hr;
    if (!paths)
        return S_FALSE;
    GlyphTest test;
    test.point = *point;
    // With a tolerance of 2 and a halo size of 3, the exact test gets 5, so the halo's width
    // counts as part of the glyph.
    test.tolerance = halo ? tolerance + m_haloSize : tolerance;
    test.haloSize = halo ? m_haloSize : 0.0;
    // Text along a line is left out because its shadow glyphs are laid out on their own further
    // down, not merely shifted copies of the first ones.
    test.shadow = shadow && record.kind != c_KindLine;
    test.shadowX = m_glyphShadowOffsetX;
    test.shadowY = m_glyphShadowOffsetY;
    hr = ExecuteHitTest(scope, test, paths.Get(), pbHit);
    if (FAILED(hr))
        return hr;
    // Failures have already returned, so anything but S_OK means the glyphs themselves were
    // missed.
    if (shadow && record.kind == c_KindLine && hr != S_OK) {
        // Text along a line casts its shadow as a second layout pass.
        ComPtr<IZKRTextPathEnum> shadowPaths;
        hr = canvas->GetTextPathEnum(m_glyphShadowOffsetX, m_glyphShadowOffsetY,
                                     zoltZKRTextPathHitTest, shadowPaths.Put());
        if (FAILED(hr))
            return hr;
        if (!shadowPaths)
            return S_FALSE;
        test.shadow = false;
        // Tolerance and halo size are kept from the first walk, so the shadow is hit as widely as
        // the glyphs are.
        hr = ExecuteHitTest(scope, test, shadowPaths.Get(), pbHit);
    }
    return hr;
}

}  // namespace ZKR
