/*
 * Answers the text property calls of a drawable and works out glyph outlines, bounds and hits from
 * the paths its canvas hands back. Text measurements are cached: UpdateMetrics fills them and
 * clears the dirty flag, put_Wrap sets it, and CopyTo refreshes a stale cache before handing it
 * on. The glyph queries share one course: GlyphPaths opens an enumeration, a loop takes one glyph
 * at a time, and HasHalo and HasGlyphShadow decide whether the halo band and the shifted shadow
 * take part. Shadows have no geometry of their own; they are the glyph or band moved by the
 * offset, or the tested point or shape moved back by it.
 */
#include "text/ZKRTextPropertiesImpl.h"

#include "core/geometry/FiguronWrapper.h"
#include "engine/canvas/IZKRTextPathEnum.h"
#include "ostrivel/IZKRTextDraw.h"
#include "qoncore/Assert.h"
#include "symbols/ConvertToFiguronWrapper.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

namespace {

// The flag goes out twice, as the value and as S_OK or S_FALSE. S_FALSE passes SUCCEEDED, so a
// caller that relies on the return code must compare it with S_OK.
HRESULT AnswerFlag(uint8_t flag, VARIANT_BOOL* out) {
    *out = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return flag ? S_OK : S_FALSE;
}

// Folds any non-zero value to 1, so both VARIANT_TRUE (-1) and a plain 1 are stored as 1 and come
// back from AnswerFlag as VARIANT_TRUE.
uint8_t FlagOf(VARIANT_BOOL value) {
    return value != 0 ? 1 : 0;
}

// The halo band is a stroke of twice the halo size around the glyph.
constexpr float c_HaloMiterLimit = 10.0f;

}  // namespace

// The references go in the reverse of their declaration order, which is also the order in which
// the members would be destroyed.
ZKRTextPropertiesImpl::~ZKRTextPropertiesImpl() {
    m_ipHaloColor = nullptr;
    m_ipGlyphShadowColor = nullptr;
    m_ipFormattedText = nullptr;
}

HRESULT ZKRTextPropertiesImpl::Reserved22() {
    return E_NOTIMPL;
}

HRESULT ZKRTextPropertiesImpl::Reserved23() {
    return E_NOTIMPL;
}

// --- accessors ------------------------------------------------------------------

HRESULT ZKRTextPropertiesImpl::get_FormattedText(IZKRFormattedText** ppiFormattedText) {
    ZOLT_CHECK_POINTER(ppiFormattedText);
    return m_ipFormattedText.CopyTo(ppiFormattedText);
}

HRESULT ZKRTextPropertiesImpl::putref_FormattedText(IZKRFormattedText* text) {
    // Only the assignment depends on the pointer being new. The measuring below runs even for the
    // same object, whose content may have changed since it was last set. A null text is accepted
    // and yields zero metrics.
    if (m_ipFormattedText.Get() != text)
        m_ipFormattedText = text;
    return UpdateMetrics();
}

HRESULT ZKRTextPropertiesImpl::put_Wrap(VARIANT_BOOL value) {
    m_bWrap = FlagOf(value);
    // Wrapping affects the measured size, so the cache is only marked stale here; measuring waits
    // for the next UpdateMetrics. The other two switches leave the cache valid.
    m_bMetricsDirty = 1;
    return S_OK;
}

HRESULT ZKRTextPropertiesImpl::get_Wrap(VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK_POINTER(pbYesNo);
    return AnswerFlag(m_bWrap, pbYesNo);
}

HRESULT ZKRTextPropertiesImpl::put_DrawGlyphsAsGeometry(VARIANT_BOOL value) {
    m_bDrawGlyphsAsGeometry = FlagOf(value);
    return S_OK;
}

HRESULT ZKRTextPropertiesImpl::get_DrawGlyphsAsGeometry(VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK_POINTER(pbYesNo);
    return AnswerFlag(m_bDrawGlyphsAsGeometry, pbYesNo);
}

HRESULT ZKRTextPropertiesImpl::put_ExtrapolateCurveBaselines(VARIANT_BOOL value) {
    m_bExtrapolateCurveBaselines = FlagOf(value);
    return S_OK;
}

HRESULT ZKRTextPropertiesImpl::get_ExtrapolateCurveBaselines(VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK_POINTER(pbYesNo);
    return AnswerFlag(m_bExtrapolateCurveBaselines, pbYesNo);
}

// Null is a valid value and switches the glyph shadow off whatever the offset is, because
// HasGlyphShadow needs a colour. The cached metrics stay as they are, since they come from the
// formatted text alone.
HRESULT ZKRTextPropertiesImpl::putref_GlyphShadowColor(IZKRColor* color) {
    if (m_ipGlyphShadowColor.Get() != color)
        m_ipGlyphShadowColor = color;
    return S_OK;
}

HRESULT ZKRTextPropertiesImpl::get_GlyphShadowColor(IZKRColor** ppColor) {
    ZOLT_CHECK_POINTER(ppColor);
    return m_ipGlyphShadowColor.CopyTo(ppColor);
}

// Either sign is accepted. One non-zero component is enough for a shadow: (4, 0) gives one, (0, 0)
// gives none.
HRESULT ZKRTextPropertiesImpl::put_GlyphShadowOffsetX(double offset) {
    m_GlyphShadowOffsetX = offset;
    return S_OK;
}

HRESULT ZKRTextPropertiesImpl::get_GlyphShadowOffsetX(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_GlyphShadowOffsetX;
    return S_OK;
}

HRESULT ZKRTextPropertiesImpl::put_GlyphShadowOffsetY(double offset) {
    m_GlyphShadowOffsetY = offset;
    return S_OK;
}

HRESULT ZKRTextPropertiesImpl::get_GlyphShadowOffsetY(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_GlyphShadowOffsetY;
    return S_OK;
}

HRESULT ZKRTextPropertiesImpl::put_HaloSize(double size) {
    // A negative size is refused and the old one kept. Zero is accepted and turns the halo off,
    // even with a colour set.
    if (size < 0.0)
        return E_INVALIDARG;
    m_HaloSize = size;
    return S_OK;
}

HRESULT ZKRTextPropertiesImpl::get_HaloSize(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_HaloSize;
    return S_OK;
}

// A null colour turns the halo off while m_HaloSize keeps its value, so setting a colour again
// brings back the same halo.
HRESULT ZKRTextPropertiesImpl::putref_HaloColor(IZKRColor* color) {
    if (m_ipHaloColor.Get() != color)
        m_ipHaloColor = color;
    return S_OK;
}

HRESULT ZKRTextPropertiesImpl::get_HaloColor(IZKRColor** ppColor) {
    if (ppColor == nullptr)
        return E_POINTER;
    return m_ipHaloColor.CopyTo(ppColor);
}

// --- metrics and copies ------------------------------------------------------------

HRESULT ZKRTextPropertiesImpl::UpdateMetrics() {
    if (!m_ipFormattedText) {
        // Zeros, not the empty rectangle: a block without text measures nothing.
        m_Extent = Trelmar::DRect(0.0, 0.0, 0.0, 0.0);
        m_Metric = 0.0;
        m_bMetricsDirty = 0;
        return S_OK;
    }
    double scratch = 0.0;
    // The third output is required by the call but not kept. On failure the return below leaves
    // the dirty flag and the text's modified flag as they were, so a stale cache is not marked
    // current.
    const HRESULT hr = m_ipFormattedText->UpdateMetrics(&m_Extent, &m_Metric, &scratch);
    if (FAILED(hr))
        return hr;
    // Clearing the text's own flag ties it to this cache: CopyTo later asks for it to learn
    // whether the text changed after being measured.
    m_ipFormattedText->put_Modified(VARIANT_FALSE);
    m_bMetricsDirty = 0;
    return hr;
}

// Switches and sizes are copied by value, the text and the two colours by cloning, so later edits
// to one block's objects don't reach the other. A failed clone returns at once and leaves the
// target partly filled.
HRESULT ZKRTextPropertiesImpl::CopyTo(ZKRTextPropertiesImpl* target) {
    ZOLT_CHECK_POINTER(target);
    if (target == this)
        return S_OK;
    target->m_bDrawGlyphsAsGeometry = m_bDrawGlyphsAsGeometry;
    target->m_bWrap = m_bWrap;
    target->m_bExtrapolateCurveBaselines = m_bExtrapolateCurveBaselines;
    target->m_bMetricsDirty = m_bMetricsDirty;
    target->m_GlyphShadowOffsetX = m_GlyphShadowOffsetX;
    target->m_GlyphShadowOffsetY = m_GlyphShadowOffsetY;
    target->m_HaloSize = m_HaloSize;

    // Dropped first, so that a source without a text leaves the target without one too. The
    // colours below follow the same pattern.
    target->m_ipFormattedText = nullptr;
    if (m_ipFormattedText) {
        const HRESULT hr = m_ipFormattedText->Clone(target->m_ipFormattedText.Put());
        if (FAILED(hr))
            return hr;
    }
    target->m_ipGlyphShadowColor = nullptr;
    if (m_ipGlyphShadowColor) {
        const HRESULT hr = m_ipGlyphShadowColor->Clone(target->m_ipGlyphShadowColor.Put());
        if (FAILED(hr))
            return hr;
    }
    target->m_ipHaloColor = nullptr;
    if (m_ipHaloColor) {
        const HRESULT hr = m_ipHaloColor->Clone(target->m_ipHaloColor.Put());
        if (FAILED(hr))
            return hr;
    }

    // Metrics are copied current. Without a text there is no change flag to
    // ask: the zeros of UpdateMetrics are what the copy gets.
    const bool current =
        m_ipFormattedText && !m_bMetricsDirty && m_ipFormattedText->get_Modified(nullptr) != S_OK;
    // This refreshes the source block, not the target, so copying can change the source's cached
    // values and its text's modified flag. The target then receives the same figures without
    // measuring its clone.
    if (!current)
        UpdateMetrics();
    target->m_Extent = m_Extent;
    target->m_Metric = m_Metric;
    target->m_bMetricsDirty = m_bMetricsDirty;
    return S_OK;
}

// --- visitors ------------------------------------------------------------------------

HRESULT ZKRTextPropertiesImpl::Accept(IZKRVisitor* visitor, VARIANT_BOOL* stop) {
    ZOLT_CHECK_POINTER(stop);
    *stop = VARIANT_FALSE;
    // Without a text the walk ends before the visitor is looked at, so a null visitor is no error
    // here and Leave is not called.
    if (!m_ipFormattedText)
        return S_OK;
    ZOLT_CHECK_POINTER(visitor);
    short descend = VARIANT_FALSE;
    visitor->VisitFormattedText(m_ipFormattedText.Get(), &descend, stop);
    // Children are walked only if the visitor asked to descend and did not stop. A count that
    // can't be read is taken as zero, and a draw that can't be fetched or isn't visitable is
    // passed over, so one bad entry doesn't end the walk.
    if (descend && !*stop) {
        LONG count = 0;
        if (FAILED(m_ipFormattedText->get_TextDrawCount(&count)))
            count = 0;
        for (LONG i = 0; i < count && !*stop; ++i) {
            LONG start = 0;
            ComPtr<IZKRTextDraw> draw;
            if (FAILED(m_ipFormattedText->get_TextDraw(i, &start, draw.Put())))
                continue;
            if (ComPtr<IZKRVisitable> visitable = QueryAs<IZKRVisitable>(draw.Get()))
                visitable->Accept(visitor, stop);
        }
    }
    // Pairs with VisitFormattedText and runs even when the visitor declined to descend or asked to
    // stop.
    visitor->Leave();
    return S_OK;
}

// --- glyph queries ---------------------------------------------------------------------

HRESULT ZKRTextPropertiesImpl::GlyphPaths(IZKRCanvas* canvas, LONG kind,
                                          ComPtr<IZKRTextPathEnum>* paths) {
    return canvas->GetTextPathEnum(0.0, 0.0, kind, paths->Put());
}

// Works on a clone because the stroking changes the path in place and callers still need the glyph
// itself. With a halo size of 3 the stroke is 6 wide, reaching 3 to either side of the outline.
HRESULT ZKRTextPropertiesImpl::HaloBand(IZKRPath* glyph, double tolerance,
                                        ComPtr<IZKRPath>* band) const {
    HRESULT hr = glyph->ClonePath(band->Put());
    if (FAILED(hr))
        return hr;
    if (!*band)
        return E_FAIL;
    return (*band)->Call39(2.0 * m_HaloSize, 0, 0, c_HaloMiterLimit, tolerance);
}

// Appends to `outline` glyph by glyph: the glyph, its halo band, then the shifted copies of both.
// With halo and shadow on, one glyph adds four paths; with neither, one. An error returns at once,
// and paths already inserted stay in the outline.
HRESULT ZKRTextPropertiesImpl::CollectGlyphOutlines(IZKRMultiPath* outline, IZKRCanvas* canvas) {
    ZOLT_CHECK_POINTER(outline);
    ZOLT_CHECK_POINTER(canvas);
    const bool halo = HasHalo();
    const bool shadow = HasGlyphShadow();
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    const Trelmar::Transformation2D move =
        Trelmar::Transformation2D::Translation(m_GlyphShadowOffsetX, m_GlyphShadowOffsetY);

    ComPtr<IZKRTextPathEnum> paths;
    HRESULT hr = GlyphPaths(canvas, zoltZKRTextPathOutlines, &paths);
    if (FAILED(hr) || !paths)
        return hr;
    for (;;) {
        ComPtr<IZKRPath> glyph;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = paths->Next(glyph.Put(), &fetched);
        // Also the normal way out: when the glyphs run out, hr still holds the success code of
        // Next.
        if (FAILED(hr) || !fetched || !glyph)
            return hr;
        HRESULT step = outline->InsertPath(-1, glyph.Get());
        if (FAILED(step))
            return step;
        ComPtr<IZKRPath> band;
        if (halo) {
            step = HaloBand(glyph.Get(), tolerance, &band);
            if (SUCCEEDED(step))
                step = outline->InsertPath(-1, band.Get());
            if (FAILED(step))
                return step;
        }
        if (shadow) {
            // The band is null when there is no halo, so the loop skips it and only the glyph
            // casts a shadow.
            IZKRPath* sources[] = {glyph.Get(), band.Get()};
            for (IZKRPath* source : sources) {
                if (source == nullptr)
                    continue;
                ComPtr<IZKRPath> moved;
                step = source->ClonePath(moved.Put());
                if (SUCCEEDED(step) && !moved)
                    step = E_FAIL;
                if (FAILED(step))
                    return step;
                // The clone is moved, not the source, because the unmoved path has already been
                // inserted in the outline.
                moved->Transform(&move);
                step = outline->InsertPath(-1, moved.Get());
                if (FAILED(step))
                    return step;
            }
        }
    }
}

HRESULT ZKRTextPropertiesImpl::CollectGlyphBounds(IZKRCanvas* canvas, zoltZKRBoundsType boundsType,
                                                  Trelmar::DRect* bounds) {
    ZOLT_CHECK_POINTER(canvas);
    ZOLT_CHECK_POINTER(bounds);
    LONG kind = 0;
    // The cast to unsigned sends negative values to the default branch along with the other
    // unknown ones.
    switch (static_cast<ULONG>(boundsType)) {
        case 0:
            kind = zoltZKRTextPathIntersect;
            break;
        case 1:
            kind = zoltZKRTextPathCoarse;
            break;
        default:
            ZOLT_REPORT("Error: unrecognized bounds type requested");
            return E_INVALIDARG;
    }
    ComPtr<IZKRTextPathEnum> paths;
    const HRESULT hr = GlyphPaths(canvas, kind, &paths);
    if (FAILED(hr))
        return hr;
    if (!paths)
        return S_OK;

    // One device unit in geometry units: the largest length the inverse of
    // the map transformation gives a unit diagonal.
    Trelmar::Transformation2D map;
    canvas->get_MapTransformation(&map);
    const double unit = map.Inverse().LengthScale() * 1.0;
    const bool halo = HasHalo();
    const bool shadow = HasGlyphShadow();
    for (;;) {
        ComPtr<IZKRPath> glyph;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        // A failing Next ends the loop just as the last glyph does, and the call still returns
        // S_OK with the bounds gathered so far.
        if (FAILED(paths->Next(glyph.Put(), &fetched)) || !fetched || !glyph)
            break;
        Trelmar::DRect rect;
        glyph->QueryBounds13(&rect);
        // Growth comes before the shadow is shifted, so the shadow gets the same margins. A glyph
        // spanning 0 to 10 in x, with a unit of 1 and a halo of 2, becomes -3 to 13; a shadow
        // offset of 5 adds 2 to 18, and the union is -3 to 18.
        rect.Inflate(unit);
        if (halo)
            rect.Inflate(m_HaloSize);
        bounds->Union(rect);
        if (shadow && !rect.IsEmpty()) {
            rect.Offset(m_GlyphShadowOffsetX, m_GlyphShadowOffsetY);
            bounds->Union(rect);
        }
    }
    return S_OK;
}

// Returns S_OK at the first glyph hit and S_FALSE when none is. `hit` is written only on a hit, so
// a caller that reads it must preset it to false.
HRESULT ZKRTextPropertiesImpl::HitTestGlyphs(const Trelmar::DPoint& point, const double& tolerance,
                                             IZKRCanvas* canvas, VARIANT_BOOL* hit) {
    ZOLT_CHECK_POINTER(canvas);
    ZOLT_CHECK_POINTER(hit);
    const bool shadow = HasGlyphShadow();
    const bool halo = HasHalo();
    // The shadow is hit where the point moved back by the offset hits a glyph.
    const Trelmar::DPoint shadowPoint{point.x - m_GlyphShadowOffsetX,
                                      point.y - m_GlyphShadowOffsetY};
    double canvasTolerance = 0.0;
    canvas->get_Tolerance(&canvasTolerance);
    ComPtr<IZKRTextPathEnum> paths;
    HRESULT hr = GlyphPaths(canvas, zoltZKRTextPathCoarse, &paths);
    if (FAILED(hr))
        return hr;
    if (!paths)
        return S_FALSE;

    // Tests one path against both the point and the shadow point. With an offset of (3, 0), a
    // point at (13, 5) hits the shadow if (10, 5) is inside the path. The caller's tolerance
    // applies here, while the canvas's own is used to build the band.
    auto inside = [&](IZKRPath* path) {
        VARIANT_BOOL in = VARIANT_FALSE;
        if (path->IsPointInside(&point, tolerance, 0, &in) == S_OK && in)
            return true;
        if (!shadow)
            return false;
        in = VARIANT_FALSE;
        return path->IsPointInside(&shadowPoint, tolerance, 0, &in) == S_OK && in != 0;
    };
    for (;;) {
        ComPtr<IZKRPath> glyph;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        if (FAILED(paths->Next(glyph.Put(), &fetched)) || !fetched || !glyph)
            return S_FALSE;
        // The glyph itself, then the band around it: the band alone would
        // leave out the inside of a glyph wider than the halo.
        bool found = inside(glyph.Get());
        // The band is built only after the glyph itself has missed, which spares the clone and the
        // stroking for direct hits.
        if (!found && halo) {
            ComPtr<IZKRPath> band;
            hr = HaloBand(glyph.Get(), canvasTolerance, &band);
            if (FAILED(hr))
                return hr;
            found = inside(band.Get());
        }
        if (found) {
            *hit = VARIANT_TRUE;
            return S_OK;
        }
    }
}

// The two modes write `result` differently. With option 0 it is set to true when the shapes are
// not disjoint and otherwise left alone, so it relies on the caller's starting value. With any
// other option it is overwritten by the answer of Contains.
HRESULT ZKRTextPropertiesImpl::TestGlyph(IFiguronWrapper* test, IFiguronWrapper* glyph,
                                         VARIANT_BOOL option, VARIANT_BOOL* result) const {
    VARIANT_BOOL answer = VARIANT_FALSE;
    if (option == 0) {
        const HRESULT hr = FiguronWrapper::Disjoint(test, glyph, &answer);
        if (FAILED(hr))
            return hr;
        if (answer == 0)
            *result = VARIANT_TRUE;
        return S_OK;
    }
    const HRESULT hr = FiguronWrapper::Contains(test, glyph, &answer);
    if (FAILED(hr))
        return hr;
    *result = answer != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Option 0 asks whether at least one glyph or shadow meets the test geometry; any other option
// requires the Contains test to hold for each glyph, and for its shadow if there is one. Halos
// play no part. The result starts at the option's value, so text without glyphs gives false for
// option 0 and true otherwise.
HRESULT ZKRTextPropertiesImpl::IntersectTestGlyphs(IFiguronWrapper* test, double,
                                                   IZKRCanvas* canvas, VARIANT_BOOL option,
                                                   VARIANT_BOOL* result) {
    ZOLT_CHECK_POINTER(test);
    ZOLT_CHECK_POINTER(canvas);
    ZOLT_CHECK_POINTER(result);
    const bool shadow = HasGlyphShadow();
    ComPtr<IFiguronWrapper> shadowTest;
    if (shadow) {
        // The test geometry moved back by the offset meets the shadow where
        // the geometry itself meets the glyphs.
        const Trelmar::Transformation2D back =
            Trelmar::Transformation2D::Translation(-m_GlyphShadowOffsetX, -m_GlyphShadowOffsetY);
        const HRESULT hr = test->CloneTransformed(&back, shadowTest.Put());
        if (FAILED(hr))
            return hr;
    }
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    ComPtr<IZKRTextPathEnum> paths;
    HRESULT hr = GlyphPaths(canvas, zoltZKRTextPathCoarse, &paths);
    if (FAILED(hr))
        return hr;
    *result = option;
    if (!paths)
        return option == 0 ? S_FALSE : S_OK;

    // The answer is settled once it differs from its starting value. For option 0 with three
    // glyphs where the second meets the geometry, the result turns true there and the third is
    // never fetched. For VARIANT_TRUE, the first false answer ends the loop in the same way.
    const auto decided = [&] { return (option != 0) != (*result != 0); };
    while (!decided()) {
        ComPtr<IZKRPath> glyph;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        if (FAILED(paths->Next(glyph.Put(), &fetched)) || !fetched || !glyph)
            break;
        const ComPtr<IFiguronWrapper> wrapper =
            ConvertToFiguronWrapper(glyph.Get(), VARIANT_TRUE, tolerance);
        if (!wrapper)
            return E_FAIL;
        hr = TestGlyph(test, wrapper.Get(), option, result);
        if (FAILED(hr))
            return hr;
        // The shadow is tested only while the answer is open. Without this check, a containment
        // test that had failed for the glyph could be overwritten by a true answer for its shadow.
        if (shadowTest && !decided()) {
            hr = TestGlyph(shadowTest.Get(), wrapper.Get(), option, result);
            if (FAILED(hr))
                return hr;
        }
    }
    return *result != 0 ? S_OK : S_FALSE;
}

}  // namespace ZKR
