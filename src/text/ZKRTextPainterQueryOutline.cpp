// The text painter's outline query: the text as it would be drawn, as paths
// appended to the caller's multipath (glyphs, halo bands, shadow copies, and
// last the merged outline of the background or of the highlights).
#include "qoncore/Assert.h"
#include "text/TextHighlights.h"
#include "text/TextQueryScope.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

// Appends to the caller's outline, each path mapped by the caller's
// transformation when one is given; the paths the outline held stay as
// they are.
class OutlineSink {
public:
    // Both pointers are borrowed: no reference is taken, so the outline and the transformation
    // must outlive the sink. A null `transform` means that paths go in unmapped.
    OutlineSink(IZKRMultiPath* outline, const Trelmar::Transformation2D* transform)
        : m_outline(outline), m_transform(transform) {}

    // `path` is the query's own copy: it may be mapped in place.
    HRESULT AppendOwn(IZKRPath* path) {
        // A failed mapping returns before the insert, so the outline never receives a path left in
        // the wrong coordinates.
        if (m_transform) {
            const HRESULT hr = path->Transform(m_transform);
            if (FAILED(hr))
                return hr;
        }
        return m_outline->InsertPath(-1, path);
    }
    // `path` belongs to someone else: it is copied before it is mapped.
    HRESULT Append(IZKRPath* path) {
        // With nothing to map, the copy is saved and the very object passed in goes to the
        // outline. Callers must therefore not change it afterwards, which is why AppendGlyphs
        // makes copies for the band and the shadow.
        if (!m_transform)
            return m_outline->InsertPath(-1, path);
        ComPtr<IZKRPath> copy;
        HRESULT hr = Copy(path, copy);
        if (FAILED(hr))
            return hr;
        return AppendOwn(copy.Get());
    }
    // Success without an object is turned into E_FAIL, so a caller may dereference `copy` after
    // checking the result alone.
    static HRESULT Copy(IZKRPath* path, ComPtr<IZKRPath>& copy) {
        const HRESULT hr = path->ClonePath(copy.Put());
        if (SUCCEEDED(hr) && !copy)
            return E_FAIL;
        return hr;
    }

private:
    IZKRMultiPath* m_outline;
    const Trelmar::Transformation2D* m_transform;
};

// Puts the canvas's map transformation back on every exit.
class MapTransformationGuard {
public:
    // When the transformation cannot be read, `m_saved` stays false and the destructor leaves the
    // canvas alone instead of writing a default value to it. The canvas pointer is borrowed and
    // must outlive the guard.
    explicit MapTransformationGuard(IZKRCanvas* canvas) noexcept : m_canvas(canvas) {
        m_saved = SUCCEEDED(m_canvas->get_MapTransformation(&m_transformation));
    }
    ~MapTransformationGuard() {
        if (m_saved)
            m_canvas->put_MapTransformation(&m_transformation);
    }
    // A copied guard would restore the transformation twice, the second time possibly over a newer
    // one.
    MapTransformationGuard(const MapTransformationGuard&) = delete;
    MapTransformationGuard& operator=(const MapTransformationGuard&) = delete;

private:
    IZKRCanvas* m_canvas;
    Trelmar::Transformation2D m_transformation;
    bool m_saved = false;
};

// Settings for one pass of AppendGlyphs. The offsets count only while `shadow` is set, and they
// are in the text's coordinates, before the caller's transformation.
struct GlyphOutline {
    double haloSize = 0.0;  // 0: no halo band
    bool shadow = false;
    double shadowX = 0.0;
    double shadowY = 0.0;
    double tolerance = 0.0;
};

// Per path: the glyph, its halo band, then (with shadow) the moved glyph and
// the moved band.
HRESULT AppendGlyphs(OutlineSink& sink, IZKRTextPathEnum* paths, const GlyphOutline& g) {
    const auto shift = Trelmar::Transformation2D::Translation(g.shadowX, g.shadowY);
    for (;;) {
        ComPtr<IZKRPath> path;
        // Any result but S_OK, or a null path, ends the walk with success; what was appended up to
        // then stays in the outline.
        if (paths->Next(path.Put(), nullptr) != S_OK || !path)
            return S_OK;
        HRESULT hr = sink.Append(path.Get());
        if (FAILED(hr))
            return hr;
        ComPtr<IZKRPath> band;
        if (g.haloSize > 0.0) {
            // The band starts as a copy because the glyph itself may already sit in the caller's
            // outline. Twice the halo size is passed on: a haloSize of 1.5 gives 3.0.
            hr = OutlineSink::Copy(path.Get(), band);
            if (SUCCEEDED(hr))
                hr = band->Call39(2.0 * g.haloSize, 0, 0, 10.0f, g.tolerance);
            // Append and not AppendOwn, although the band is ours: it is still the source of the
            // shadow band below. Mapped in place here, it would go through the caller's
            // transformation a second time there.
            if (SUCCEEDED(hr))
                hr = sink.Append(band.Get());
            if (FAILED(hr))
                return hr;
        }
        if (!g.shadow)
            continue;
        // Without a halo `band` is null and is skipped. The shift comes before the caller's
        // transformation: an offset of (2, 1) under a scale of 10 ends up as (20, 10) in the
        // outline.
        for (IZKRPath* source : {path.Get(), band.Get()}) {
            if (!source)
                continue;
            ComPtr<IZKRPath> moved;
            hr = OutlineSink::Copy(source, moved);
            if (SUCCEEDED(hr))
                hr = moved->Transform(&shift);
            if (SUCCEEDED(hr))
                hr = sink.AppendOwn(moved.Get());
            if (FAILED(hr))
                return hr;
        }
    }
}

}  // namespace

// Builds the background or highlight decoration first, in a multipath of its own, but appends it
// after the glyphs. A failure in the decoration thus leaves the outline untouched, while a failure
// among the glyphs leaves the paths appended so far. Text that turns out empty is a success with
// nothing appended.
HRESULT ZKRTextPainter::QueryOutline(IZKRMultiPath* outline, IZKRCanvas* canvas,
                                     IZKRGeometry* geometry, zoltGeometryType type,
                                     Trelmar::Transformation2D* transform) {
    if (!outline || !canvas) {
        ZOLT_REPORT("piOutlinePath && piCanvas");
        return E_POINTER;
    }
    TextQueryScope scope(*this, canvas);
    HRESULT hr = scope.Push();
    if (FAILED(hr))
        return hr;

    // Without a geometry the text is laid out at the origin.
    ComPtr<IZKRGeometry> origin;
    if (!geometry) {
        ComPtr<IZKREngine> engine;
        hr = outline->get_Engine(engine.Put());
        if (FAILED(hr))
            return hr;
        if (!engine)
            return E_FAIL;
        ComPtr<IZKRMultiPoint> point;
        hr = engine->CreateMultiPoint(point.Put());
        if (FAILED(hr))
            return hr;
        if (!point)
            return E_FAIL;
        const Trelmar::DPoint zero{0.0, 0.0};
        hr = point->Query26(&zero, 1);
        if (FAILED(hr))
            return hr;
        origin = QueryAs<IZKRGeometry>(point.Get());
        if (!origin)
            return E_NOINTERFACE;
        // `geometry` only borrows the point; `origin` is declared outside this block to keep it
        // alive for the rest of the query. `type` remains what the caller passed.
        geometry = origin.Get();
    }

    hr = scope.Prepare(geometry, type, m_painterFlagB);
    if (FAILED(hr))
        return hr;
    if (!scope.HasText())
        return S_OK;
    // Starts at 1 so that a background that leaves it unset counts as one whose kind is not 2,
    // which makes the second argument of Estimate true.
    LONG kind = 1;
    if (m_ipBackground)
        m_ipBackground->get_Kind12(&kind);
    hr = scope.Estimate(type == zoltGeometryPoint ? 0 : 2, m_ipBackground && kind != 2);
    if (FAILED(hr))
        return hr;
    // Used for both the halo bands and the final merge; it stays 0 when the canvas does not
    // answer.
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    const TextObjectParameters& record = scope.Record();
    OutlineSink sink(outline, transform);

    ComPtr<IZKRMultiPath> decoration;
    if (m_ipBackground) {
        VARIANT_BOOL standalone = VARIANT_FALSE;
        m_ipBackground->get_HandlesText(&standalone);
        // This branch returns, so none of the glyph, halo and shadow steps below run for such a
        // background.
        if (standalone) {
            // The background answers for the text: its outline is the answer.
            return scope.DispatchBackground(
                geometry, type,
                [&](IZKRBackground* background, const Trelmar::DRect* rect,
                    const Trelmar::Transformation2D* turn, const Trelmar::Transformation2D* area) {
                    if (!transform)
                        return background->QueryOutline(canvas, this, nullptr, rect, turn, area, 0,
                                                        outline);
                    // The background writes into a separate multipath so that the transformation
                    // reaches only its new paths and not those the caller's outline already held.
                    ComPtr<IZKRMultiPath> own;
                    HRESULT r = NewEngineObject(CLSID_ZKRMultiPath, own);
                    if (SUCCEEDED(r))
                        r = background->QueryOutline(canvas, this, nullptr, rect, turn, area, 0,
                                                     own.Get());
                    if (FAILED(r))
                        return r;
                    const HRESULT mapped = own->Transform(transform);
                    if (FAILED(mapped))
                        return mapped;
                    const HRESULT appended = outline->AppendMultiPath(own.Get());
                    // Returns the background's own result on success, so a code such as S_FALSE is
                    // passed on here as in the direct call above.
                    return FAILED(appended) ? appended : r;
                });
        }
        hr = NewEngineObject(CLSID_ZKRMultiPath, decoration);
        if (FAILED(hr))
            return hr;
        TextQueryScope::BackgroundOptions options;
        options.pointTextBox = true;
        options.turnHighlights = true;
        hr = scope.DispatchBackground(
            geometry, type,
            [&](IZKRBackground* background, const Trelmar::DRect* rect,
                const Trelmar::Transformation2D* turn, const Trelmar::Transformation2D* area) {
                return background->QueryOutline(canvas, this, nullptr, rect, turn, area, 0,
                                                decoration.Get());
            },
            options);
        if (FAILED(hr))
            return hr;
        // Only the decoration gets this remaining transformation; the caller's one follows when
        // the merged path is appended.
        Trelmar::Transformation2D rest = scope.Rest();
        hr = decoration->Transform(&rest);
        if (FAILED(hr))
            return hr;
    } else if (FormattedTextHasHighlights(record.ipFormattedText.Get())) {
        hr = NewEngineObject(CLSID_ZKRMultiPath, decoration);
        if (FAILED(hr))
            return hr;
        // The highlight shapes lie in drawing space: no map transformation
        // may move them again.
        const MapTransformationGuard map(canvas);
        // The guard must have read the old transformation before the identity replaces it. It ends
        // with this block, so the old one is back before the glyph paths are fetched below.
        const Trelmar::Transformation2D identity;
        hr = canvas->put_MapTransformation(&identity);
        if (FAILED(hr))
            return hr;
        TextHighlights highlights(this);
        Trelmar::DRect out;
        hr = highlights.SetupTextHighlights(
            canvas, geometry, static_cast<unsigned long>(scope.LayoutFlags()),
            scope.ScaledEstimate(), false, TextRotationCos(), TextRotationSin(), out);
        if (FAILED(hr))
            return hr;
        hr = highlights.QueryOutline(decoration.Get(), canvas);
        if (FAILED(hr))
            return hr;
    }

    const bool halo = HasHalo();
    const bool shadow = HasGlyphShadow();
    ComPtr<IZKRTextPathEnum> paths;
    hr = canvas->GetTextPathEnum(record.originX, record.originY, 2, paths.Put());
    if (FAILED(hr))
        return hr;
    if (!paths)
        return S_OK;
    GlyphOutline g;
    // A size of 0 switches the bands off in AppendGlyphs.
    g.haloSize = halo ? m_haloSize : 0.0;
    g.shadow = shadow && record.kind != c_KindLine;
    g.shadowX = m_glyphShadowOffsetX;
    g.shadowY = m_glyphShadowOffsetY;
    g.tolerance = tolerance;
    hr = AppendGlyphs(sink, paths.Get(), g);
    if (FAILED(hr))
        return hr;
    if (shadow && record.kind == c_KindLine) {
        // Text along a line casts its shadow as a second layout pass.
        ComPtr<IZKRTextPathEnum> shadowPaths;
        // The shadow offsets stand where the first pass gave the origin, so the canvas lays the
        // shadow out anew instead of having finished glyphs shifted.
        hr = canvas->GetTextPathEnum(m_glyphShadowOffsetX, m_glyphShadowOffsetY, 2,
                                     shadowPaths.Put());
        if (FAILED(hr))
            return hr;
        if (shadowPaths) {
            // These paths already are the shadow and must not cast another. The halo size is kept,
            // so they get their bands too.
            g.shadow = false;
            hr = AppendGlyphs(sink, shadowPaths.Get(), g);
            if (FAILED(hr))
                return hr;
        }
    }

    if (!decoration)
        return S_OK;
    ComPtr<IZKRPath> merged;
    hr = NewEngineObject(CLSID_ZKRPath, merged);
    if (FAILED(hr))
        return hr;
    // Joins the decoration's paths into one. The merged path belongs to this query, so AppendOwn
    // may map it in place.
    decoration->Clip34(merged.Get(), 1, nullptr, 0, tolerance);
    return sink.AppendOwn(merged.Get());
}

}  // namespace ZKR
