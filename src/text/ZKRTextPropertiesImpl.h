// The text properties block: the mix-in that the drawables drawing formatted
// text (the area and curve text ops, the text marker symbol) carry. It holds
// the formatted text, a glyph shadow (colour and offset), a halo (size and
// colour) and three layout switches, answers IZKRTextProperties for its
// owner, caches the text's metrics, persists itself inside its owner's
// block, copies itself for the owner's Duplicate, walks visitors into the
// text and answers glyph-level queries.
//
// The block never lays out or draws text: before a glyph query its owner
// has made the formatted text the canvas's current text, and the block
// reads the glyph paths back from the canvas.
#pragma once

#include <cstdint>

#include "com/ComPtr.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/color/ColorInterfaces.h"
#include "engine/geometry/Geometry.h"
#include "engine/text/IZKRFormattedText.h"
#include "ostrivel/FiguronWrapper.h"
#include "ostrivel/IZKRTextProperties.h"
#include "ostrivel/IZKRVisitor.h"
#include "ostrivel/ZKRBoundsType.h"
#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"

namespace ZKR {

class ZKRTextPropertiesImpl : public IZKRTextProperties {
public:
    using ZoltInterfaces = TypeList<IZKRTextProperties>;

    // IZKRTextProperties
    HRESULT get_FormattedText(IZKRFormattedText** ppiFormattedText) override;
    HRESULT putref_FormattedText(IZKRFormattedText* text) override;
    HRESULT put_Wrap(VARIANT_BOOL value) override;
    HRESULT get_Wrap(VARIANT_BOOL* pbYesNo) override;
    HRESULT put_DrawGlyphsAsGeometry(VARIANT_BOOL value) override;
    HRESULT get_DrawGlyphsAsGeometry(VARIANT_BOOL* pbYesNo) override;
    HRESULT put_ExtrapolateCurveBaselines(VARIANT_BOOL value) override;
    HRESULT get_ExtrapolateCurveBaselines(VARIANT_BOOL* pbYesNo) override;
    HRESULT putref_GlyphShadowColor(IZKRColor* color) override;
    HRESULT get_GlyphShadowColor(IZKRColor** ppColor) override;
    HRESULT put_GlyphShadowOffsetX(double offset) override;
    HRESULT get_GlyphShadowOffsetX(double* pValue) override;
    HRESULT put_GlyphShadowOffsetY(double offset) override;
    HRESULT get_GlyphShadowOffsetY(double* pValue) override;
    HRESULT put_HaloSize(double size) override;
    HRESULT get_HaloSize(double* pValue) override;
    HRESULT putref_HaloColor(IZKRColor* color) override;
    HRESULT get_HaloColor(IZKRColor** ppColor) override;

    virtual ~ZKRTextPropertiesImpl();
    // Two operations with no role in any owner.
    virtual HRESULT Reserved22();
    virtual HRESULT Reserved23();

    // Recomputes the cached extent and metric value (zeros without a text).
    HRESULT UpdateMetrics();
    // A deep copy of this block into the owner's copy.
    HRESULT CopyTo(ZKRTextPropertiesImpl* target);
    // The block's persisted sub-block, inside the owner's own block.
    HRESULT Save(IStream* stream, BOOL clearDirty);
    HRESULT Load(IStream* stream);
    // The block's part of the owner's visitor walk.
    HRESULT Accept(IZKRVisitor* visitor, VARIANT_BOOL* stop);

    // Glyph queries on the canvas's current text.
    HRESULT CollectGlyphOutlines(IZKRMultiPath* outline, IZKRCanvas* canvas);
    // Extends `bounds` (callers preset it empty).
    HRESULT CollectGlyphBounds(IZKRCanvas* canvas, zoltZKRBoundsType boundsType,
                               Trelmar::DRect* bounds);
    HRESULT HitTestGlyphs(const Trelmar::DPoint& point, const double& tolerance, IZKRCanvas* canvas,
                          VARIANT_BOOL* hit);
    // The tolerance is not used: the glyphs are converted with the canvas's.
    HRESULT IntersectTestGlyphs(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                VARIANT_BOOL option, VARIANT_BOOL* result);

    // A halo needs a size above 0 and a colour; a glyph shadow needs a
    // colour and an offset other than (0, 0).
    bool HasHalo() const { return m_HaloSize > 0.0 && m_ipHaloColor; }
    bool HasGlyphShadow() const {
        return m_ipGlyphShadowColor && (m_GlyphShadowOffsetX != 0.0 || m_GlyphShadowOffsetY != 0.0);
    }
    const Trelmar::DRect& CachedExtent() const { return m_Extent; }
    double CachedMetric() const { return m_Metric; }
    bool MetricsDirty() const { return m_bMetricsDirty != 0; }

protected:
    ZKRTextPropertiesImpl() = default;

    ComPtr<IZKRFormattedText> m_ipFormattedText;
    ComPtr<IZKRColor> m_ipGlyphShadowColor;
    ComPtr<IZKRColor> m_ipHaloColor;
    double m_GlyphShadowOffsetX = 0.0;
    double m_GlyphShadowOffsetY = 0.0;
    double m_HaloSize = 0.0;
    uint8_t m_bDrawGlyphsAsGeometry = 0;
    uint8_t m_bWrap = 0;
    uint8_t m_bExtrapolateCurveBaselines = 0;
    Trelmar::DRect m_Extent;
    double m_Metric = 0.0;
    uint8_t m_bMetricsDirty = 1;

private:
    // The canvas's glyph paths of one kind, from the origin.
    static HRESULT GlyphPaths(IZKRCanvas* canvas, LONG kind, ComPtr<IZKRTextPathEnum>* paths);
    // A copy of the glyph path turned into its halo band.
    HRESULT HaloBand(IZKRPath* glyph, double tolerance, ComPtr<IZKRPath>* band) const;
    // Whether the glyph (or its shadow) meets or holds the test geometry,
    // as the option asks; the answer goes to `result`.
    HRESULT TestGlyph(IFiguronWrapper* test, IFiguronWrapper* glyph, VARIANT_BOOL option,
                      VARIANT_BOOL* result) const;
};

}  // namespace ZKR
