// The text painter (object-table record 38): a plain or tagged text and
// everything that decides how it looks (text formatting, offsets and
// rotation, halo, glyph shadow, background, area-text columns, layout
// switches). It realises the text into the engine's formatted text on
// demand, lays it out on a geometry, draws it and answers queries with the
// same layout.
//
// Its own offsets and rotation (IZKRTextPainter) are apart from those of
// its marker transformation, which are neither persisted nor copied and
// enter only the frame-based computations.
//
// Stream block (version 8; ZKRTextPainterPersist.cpp): i16 version; text
// formatting (object); u32 text length n with its NUL; u32 length check
// when n > 16384; n UTF-16 units; f64 OffsetX, OffsetY; glyph shadow colour
// (object); f64 shadow offsets x, y; f64 halo size; f64 flip angle; f64
// rotation; background (object); halo symbol (object); 5 x u8 switches
// (glyphs as geometry, wrap, extrapolate curve baselines, plain text,
// layout option); i32 area count; f64 column gap; f64 area inset; u8 area
// flag; f64 geometry rotation; u8 own rotation; u32 text part count m;
// m x u32 parts; i32 layout flags; from version 2 u8 show overflow marker
// (ShowLinkIcons); 3 u8 font fallback; 4 u8 PainterFlagC; 5 4 x u8
// PainterFlagB, TextDrawn, PainterFlagA, EnableTextLinks; 6 u8 canvas text
// option; 8 u32 painter mode.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "core/transform/ZKRMarkerTransformationBase.h"
#include "engine/color/ColorInterfaces.h"
#include "engine/effects/IZKRBufferEffect.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRTextDraw.h"
#include "ostrivel/IZKRTextPainter.h"
#include "ostrivel/IZKRVisitor.h"
#include "symbols/LabelTextMapper.h"
#include "text/KeptText.h"
#include "text/ZKRTextPainterWrapper.h"
#include "trelmar/FastArray.h"

namespace ZKR {

class ZKRTextPainter : public zolt::Implements<ZKRTextPainter, ZKRClone, ZKRFTMarshaller,
                                               ZKRMarkerTransformationBase, ZKRTextPainterWrapper,
                                               IZKRAreaTextPainter, IZKRVisitable> {
public:
    ZOLT_CLASS_IDENTITY(ZKRTextPainter)

    // Parser kinds: how the text is read.
    static constexpr uint32_t c_PlainText = 0;
    static constexpr uint32_t c_TaggedText = 2;

    using TextBuffer = Trelmar::FastArray<OLECHAR, 128>;

    explicit ZKRTextPainter(IUnknown* outer = nullptr);
    ~ZKRTextPainter() override;

    // The result of the first construction step that failed, else S_OK.
    HRESULT PostConstructionCheck() const { return m_constructionResult; }

    // --- IZKRTextPainter ---
    HRESULT put_Text(BSTR text, SHORT plainText) override;
    HRESULT get_Text(BSTR* text) override;
    HRESULT get_SimplifiedText(BSTR* text) override;
    HRESULT SetTextFormatting(IZKRTextFormatting* formatting) override;
    HRESULT GetTextFormatting(IZKRTextFormatting** copy) override;
    HRESULT putref_TextFormatting(IZKRTextFormatting* pTextFormatting) override;
    HRESULT get_TextFormatting(IZKRTextFormatting** formatting) override;
    HRESULT ResetFormattedText() override;
    HRESULT put_Wrap(SHORT wrap) override;
    HRESULT get_Wrap(SHORT* wrap) override;
    HRESULT put_DrawGlyphsAsGeometry(SHORT value) override;
    HRESULT get_DrawGlyphsAsGeometry(SHORT* value) override;
    HRESULT put_ExtrapolateCurveBaselines(SHORT value) override;
    HRESULT get_ExtrapolateCurveBaselines(SHORT* value) override;
    HRESULT putref_GlyphShadowColor(IZKRColor* color) override;
    HRESULT get_GlyphShadowColor(IZKRColor** ppColor) override;
    HRESULT put_GlyphShadowOffsetX(double offset) override;
    HRESULT get_GlyphShadowOffsetX(double* pValue) override;
    HRESULT put_GlyphShadowOffsetY(double offset) override;
    HRESULT get_GlyphShadowOffsetY(double* pValue) override;
    HRESULT put_HaloSize(double size) override;
    HRESULT get_HaloSize(double* pValue) override;
    HRESULT putref_HaloSymbol(IZKRPaintSymbol* symbol) override;
    HRESULT get_HaloSymbol(IZKRPaintSymbol** symbol) override;
    HRESULT put_FlipAngle(double angle) override;
    HRESULT get_FlipAngle(double* pValue) override;
    HRESULT get_Background(IZKRBackground** background) override;
    HRESULT putref_Background(IZKRBackground* background) override;
    HRESULT put_LayoutOption(SHORT option) override;
    HRESULT get_LayoutOption(SHORT* option) override;
    HRESULT Draw(IZKRCanvas* canvas, IGeometry* geometry) override;
    HRESULT DrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry,
                            zoltGeometryType type) override;
    HRESULT ConvertGeometry(IZKREngine* engine, IGeometry* geometry, IZKRGeometry** converted,
                            zoltGeometryType* type) override;
    HRESULT DrawZKRGeometryEx(IZKRCanvas* canvas, IZKRGeometry* geometry,
                              zoltGeometryType type) override;
    HRESULT Duplicate(IZKRTextPainter** copy) override;
    HRESULT QueryInflateCoefs(double* factor, double* pValue) override;
    HRESULT get_IsEmpty(SHORT* pbEmpty) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT HasClipping(SHORT* pbYesNo) override;
    HRESULT QueryDefaultBounds(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                               LONG boundsType, Trelmar::DRect* bounds) override;
    HRESULT QueryBounds(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                        zoltZKRBoundsType boundsType, Trelmar::DRect* bounds) override;
    HRESULT QueryAreaFitFactor(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                               double* factor) override;
    HRESULT QueryOutline(IZKRMultiPath* outline, IZKRCanvas* canvas, IZKRGeometry* geometry,
                         zoltGeometryType type, Trelmar::Transformation2D* transform) override;
    HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                    IZKRGeometry* geometry, zoltGeometryType type, SHORT* pbHit) override;
    HRESULT IsIntersecting(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                           IZKRGeometry* geometry, zoltGeometryType type, SHORT option,
                           SHORT* pbResult) override;
    HRESULT putref_FormattedText(IZKRFormattedText* pFormattedText) override;
    HRESULT get_FormattedText(IZKRFormattedText** formattedText) override;
    HRESULT GetTextPathEnum(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                            zoltZKRTextPathEnumOpts options, SHORT* pbComplete,
                            IZKRTextPathEnum** paths) override;
    HRESULT QueryBoundary(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                          SHORT decorations, IZKRMultiPath** boundary) override;
    HRESULT put_ShowLinkIcons(SHORT value) override;
    HRESULT get_ShowLinkIcons(SHORT* value) override;
    HRESULT QueryTextObject(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                            Trelmar::DRect* bounds, Trelmar::DPoint* anchor,
                            double* angle) override;
    HRESULT QueryMultiPartBounds(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                                 IZKRMultiPath** bounds) override;
    HRESULT QueryMultiPartTextPaths(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                    zoltGeometryType type, IZKRMultiPath** paths) override;
    HRESULT put_FontFallback(SHORT value) override;
    HRESULT get_FontFallback(SHORT* value) override;
    HRESULT put_PainterFlagA(SHORT value) override;
    HRESULT get_PainterFlagA(SHORT* value) override;
    HRESULT get_TextDrawn(SHORT* value) override;
    HRESULT put_PainterFlagB(SHORT value) override;
    HRESULT get_PainterFlagB(SHORT* value) override;
    HRESULT put_PainterFlagC(SHORT value) override;
    HRESULT get_PainterFlagC(SHORT* value) override;
    HRESULT put_EnableTextLinks(SHORT value) override;
    HRESULT get_EnableTextLinks(SHORT* value) override;
    HRESULT QueryLinkBoundaries(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                                IZKRMultiPath** boundaries, IZKRMultiPath** lines,
                                SAFEARRAY** targets) override;
    HRESULT put_CanvasTextOption(SHORT value) override;
    HRESULT get_CanvasTextOption(SHORT* value) override;
    HRESULT put_PainterMode(LONG mode) override;
    HRESULT get_PainterMode(LONG* mode) override;

    // --- IZKRAreaTextPainter ---
    HRESULT put_AreaValue1(double inset) override;
    HRESULT get_AreaValue1(double* inset) override;
    HRESULT put_AreaCount(LONG count) override;
    HRESULT get_AreaCount(LONG* count) override;
    HRESULT put_AreaValue2(double gap) override;
    HRESULT get_AreaValue2(double* gap) override;
    HRESULT put_AreaFlag(VARIANT_BOOL value) override;
    HRESULT get_AreaFlag(VARIANT_BOOL* value) override;

    // --- IZKRMarkerTransformation: the frame is the text's extent ---
    HRESULT QueryFrame(Trelmar::DRect* pFrame) override;
    HRESULT AssignFrame(Trelmar::DRect* pFrame, short keepAspect) override;
    HRESULT RecalculateFrame() override;
    HRESULT ResetFrame() override;
    HRESULT SetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits units) override;
    HRESULT GetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits* pUnits) override;
    HRESULT put_Height(double height) override;
    HRESULT get_Height(double* pValue) override;
    HRESULT put_Width(double width) override;
    HRESULT get_Width(double* pValue) override;
    HRESULT InternalQueryFrame(Trelmar::DRect* frame) override;
    HRESULT QuerySizeForFrame(const Trelmar::DRect* frame, double* width, double* height) override;
    HRESULT GetAnchorPointImpl(const Trelmar::DRect* frame, Trelmar::DPoint* anchor,
                               zoltZKRUnits* units) override;

    // --- IZKRVisitable ---
    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override;

    // --- IPersistStream ---
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

    // --- predicates of drawing and the queries ---
    // Halo size > 0, a halo symbol, and the symbol visible.
    bool HasHalo();
    // Shadow offsets not both 0 (NaN is not 0) and a shadow colour.
    bool HasGlyphShadow() const;

    // --- tag conversion front ---
    // Sets the parser kind from the text: tagged only when not plain, longer
    // than six characters and containing "</".
    void DetectParserKind(bool plain);
    // A new formatted text converted from tagged text; null for plain text
    // or when the conversion fails.
    ComPtr<IZKRFormattedText> ConvertTags();
    // The effective horizontal paragraph alignment (0 when nothing says).
    LONG GetParagraphAlignment();

    // --- what the layout and its tests read ---
    uint32_t ParserKind() const { return m_parserKind; }
    LONG LayoutFlags() const { return static_cast<LONG>(m_layoutFlags); }
    const LabelTextMapper::TextParts& TextParts() const { return m_textParts; }
    // The rotation derived from a straight baseline, in force while the
    // painter's own rotation is not.
    double GeometryRotation() const { return m_geometryRotation; }
    bool OwnRotation() const { return m_bOwnRotation != 0; }
    bool IsExtentModified() const { return m_bExtentModified != 0; }
    const TextBuffer& Text() const { return m_text; }
    IZKRFormattedText* FormattedText() const { return m_ipFormattedText.Get(); }

    // --- text object preparation ---
    static constexpr uint32_t c_KindArea = 0;
    static constexpr uint32_t c_KindLine = 1;
    static constexpr uint32_t c_KindBox = 2;
    static constexpr uint32_t c_KindPoint = 3;

    // One layout of the text for one call: what PrepareTextObject decided
    // and handed the canvas.
    struct TextObjectParameters {
        TextObjectParameters() = default;
        TextObjectParameters(const TextObjectParameters&) = delete;
        TextObjectParameters& operator=(const TextObjectParameters&) = delete;
        ~TextObjectParameters();

        uint32_t kind = c_KindBox;
        // Box text: the corner, width, effective and raw height; point text:
        // the extent's width and height; area text: the area's bounds
        // (xmin, ymin, xmax, ymax) in drawing space.
        double x = 0.0;
        double y = 0.0;
        double width = 0.0;
        double height = 0.0;
        double rawHeight = -1.0;
        // Where the canvas's text path enumerators start.
        double originX = 0.0;
        double originY = 0.0;
        Trelmar::Transformation2D preparation{0, 0, 0, 0, 0, 0};
        Trelmar::Transformation2D text{0, 0, 0, 0, 0, 0};
        // Text space to drawing space for box and point text.
        Trelmar::Transformation2D box{1e38, 0, 0, 0, 1e38, 0};
        // Area text turned by the rotation about the area's centre.
        Trelmar::Transformation2D areaRotation{0, 0, 0, 0, 0, 0};
        ComPtr<IZKRMultiPath> ipMultiPath;
        ComPtr<IZKRMultiPoint> ipMultiPoint;
        uint8_t hasRoom = 1;
        ComPtr<IZKRFormattedText> ipFormattedText;
    };
    // 0, 1 or 2: the path options of the bounds estimate.
    using TextBoundsType = LONG;

    // Realises the text and lays it out on the canvas for the geometry (of
    // host type `type`) as area, baseline, box or point text; the canvas
    // then holds it as its current text. S_FALSE: no formatted text; has
    // room 0: nothing laid out.
    HRESULT PrepareTextObject(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                              LONG layoutFlags, const LabelTextMapper::TextParts* parts,
                              TextObjectParameters& params, SHORT option);
    // Cuts the area (mapped by `transformation`) into AreaCount columns and
    // insets them by AreaValue1; S_FALSE and no result when no room is left.
    HRESULT SplitTextArea(IZKREngine* engine, ICancelTracker* tracker, IZKRMultiPath* area,
                          const Trelmar::Transformation2D* transformation, double tolerance,
                          IZKRMultiPath** result);
    // The bounds of the canvas's current text (united into `bounds`) and a
    // transformation, grown by the halo and the glyph shadow.
    HRESULT EstimateTextObjectBounds(IZKRCanvas* canvas, TextObjectParameters& params,
                                     Trelmar::DRect& bounds,
                                     Trelmar::Transformation2D& transformation, TextBoundsType type,
                                     IZKRMultiPath* ignored, bool ignoredFlag, bool includeBox);
    // Unites each text draw's bounds of one glyph path into `bounds`.
    void ComputeTextBBox(IZKRCanvas* canvas, TextObjectParameters& params, IZKRPath* path,
                         bool flag, Trelmar::DRect& bounds);

    // --- label text set-up ---
    // Classifies the host geometry for the layout: the layout flags, and for
    // multipoints and multipart bags the text parts (appended to `parts`)
    // and a baseline path with one figure per part. S_FALSE: a multipoint
    // without a point pair; E_NOTIMPL: a type the layout has no road for.
    HRESULT SetupLabelText(IZKREngine* engine, IGeometry* geometry,
                           LabelTextMapper::TextParts& parts, IZKRPath** path, LONG& flags);
    // One geometry of host type `type`: flags only.
    HRESULT SetTextGeometry(IGeometry* geometry, LONG type, LONG& flags);
    // A bag of points, multipoints and lines: one part and figure per piece.
    HRESULT SetupMultipartText(IZKREngine* engine, IGeometry* geometry,
                               LabelTextMapper::TextParts& parts, IZKRPath** path, LONG& flags);

    // --- multipart text ---
    // The baseline the canvas lays multipart text along: the figures of
    // `pBaselineIn` in the characters' order, with the character flags of
    // word outsides and part starts written back to the formatted text.
    HRESULT PrepareMultipartText(IZKRFormattedText* pFormattedText,
                                 const LabelTextMapper::TextParts* wordOrGlyphIn,
                                 IZKRPath* pBaselineIn, IZKRPath** baselineOut);
    // Copies whole figures of `baselineIn` in the sorted character map's
    // order into a new path, appending each copied figure's part to
    // `partsOut`; marks characters outside words (0x1000) and the first
    // character of every part but the first (0x4).
    HRESULT RearrangeGeometries(ULONG* charFlags, const LabelTextMapper::TextParts* partsIn,
                                LabelTextMapper::TextParts& partsOut,
                                const LabelTextMapper::Ranges& words, IZKRPath* baselineIn,
                                const LabelTextMapper::TextParts** partsUsed,
                                IZKRPath** baselineOut);

    // --- realisation ---
    // The formatted text for the layout flags: the one built before when it
    // can be reused (an external text always; else the same flags without
    // 0x10), else rebuilt (on the same object when there is one), measured
    // into the extent cache when `measure` and stale. Every output may be
    // null; `parts` is not read. `option` goes to the text's option 74.
    HRESULT RealizeText(IZKRFormattedText** formattedText, Trelmar::DRect* extent, double* m1,
                        double* m2, bool* firstLineShift, LONG layoutFlags,
                        const LabelTextMapper::TextParts* parts, SHORT option, bool measure);
    // The same, measured, with option 0 and no outputs.
    HRESULT RealizeText(LONG layoutFlags, const LabelTextMapper::TextParts* parts);
    // Measures the text into the extent cache (zeros for no characters or
    // without `measure`) and clears the stale flag.
    HRESULT UpdateExtent(IZKRFormattedText* text, Trelmar::DRect* extent, double* m1, double* m2,
                         bool measure);
    const Trelmar::DRect& CachedExtent() const { return m_extent; }
    double CachedMetric1() const { return m_metric1; }
    double CachedMetric2() const { return m_metric2; }
    bool FirstLineShift() const { return m_bFirstLineShift != 0; }
    LONG RealizedLayoutFlags() const { return m_realizedLayoutFlags; }
    const TextBuffer& SimplifiedText() const { return m_SimplifiedTextString; }

    // The one drawing routine of every draw entry: lays the text out on the
    // geometry (of host type `type`) and draws decorations, halo, shadow,
    // text and the overflow marker. With `keepCurrentText` the laid-out text
    // stays on the canvas inside the state the routine pushed, and both are
    // handed to it for the caller to close; null clears the text.
    HRESULT DrawZKRGeometryImpl(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                                LONG layoutFlags, const LabelTextMapper::TextParts* textParts,
                                KeptText* keepCurrentText);

    // The stretches at which the last area fit search found room, in the
    // order it tried them.
    const std::vector<double>& FitList() const { return m_fitList; }
    // The outline of the painter's background object laid out for the text
    // on the geometry (set to null first). No background: S_OK and null;
    // nothing to lay out: S_FALSE and null.
    HRESULT QueryBackgroundBoundary(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                    zoltGeometryType type, IZKRMultiPath** outline);

private:
    HRESULT DrawDecorations(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                            LONG layoutFlags, TextObjectParameters& params, bool highlights,
                            bool hasHalo);
    HRESULT DrawOneColourHalo(IZKRCanvas* canvas, IZKRColor* color, double x, double y,
                              VARIANT_BOOL asGeometry);
    HRESULT DrawComplexHalo(IZKRCanvas* canvas, IZKREngine* engine,
                            const TextObjectParameters& params, bool hasShadow);
    // The halo symbol drawn on the merged glyph outline, grown by the halo size.
    HRESULT DrawHaloSymbolAround(IZKRCanvas* canvas, IZKRPath* outline);
    // Adds the flattened glyph paths of the current text drawn at (x, y).
    HRESULT AddTextPaths(IZKRCanvas* canvas, double x, double y, IZKRMultiPath* glyphs);
    // The anchor multipoint and angle of text on a straight two-point
    // baseline; the end points start as given.
    HRESULT StraightBaseline(IZKREngine* engine, IGeometry* geometry, zoltGeometryType type,
                             Trelmar::DPoint first, Trelmar::DPoint second,
                             ComPtr<IZKRMultiPoint>& anchor, double& angle);
    HRESULT ConvertGeometryAt(IZKREngine* engine, IGeometry* geometry, IZKRGeometry** converted,
                              zoltGeometryType* type, int depth);
    HRESULT DrawOverflowMarker(IZKRCanvas* canvas, IZKRGeometry* geometry,
                               const TextObjectParameters& params);
    HRESULT PrepareAreaText(IZKRCanvas* canvas, IZKREngine* engine, TextObjectParameters& params,
                            VARIANT_BOOL wrap);
    HRESULT PrepareBoxText(IZKRCanvas* canvas, IZKREngine* engine, TextObjectParameters& params,
                           const Trelmar::DRect& r, bool unlimited, const Trelmar::DRect& extent,
                           VARIANT_BOOL wrap);
    HRESULT PreparePointText(IZKRCanvas* canvas, TextObjectParameters& params,
                             const Trelmar::DRect& extent, LONG layoutFlags);
    // The simplified text becomes the formatted text's characters.
    HRESULT CopySimplifiedTextFrom(IZKRFormattedText* text);
    // A negative first spacing beyond the first line's height moves the
    // first line down (layout option, new plain text only).
    HRESULT CorrectFirstLine(IZKRFormattedText* text);
    // The layout option's justified alignments and option word.
    HRESULT RewriteAlignments(IZKRFormattedText* text, LONG layoutFlags);

    // The text becomes `count` units of `units` followed by a NUL; false
    // when memory runs out (the text is then unchanged).
    static bool AssignText(TextBuffer* target, const OLECHAR* units, size_t count);
    // The number of characters before the NUL.
    size_t TextLength() const { return m_text.Count() > 0 ? m_text.Count() - 1 : 0; }
    bool TextContains(const char16_t* what) const;
    void DropFormattedText() { m_ipFormattedText = nullptr; }
    void MarkStale() { m_bExtentModified = 1; }

    HRESULT LoadBlock(IStream* stream, int16_t version);

    // The vertical stretch of `area` (a copy, stretched in place; it enters
    // stretched by probe / stretch) at which the text finds room, searched
    // by trial layouts; -1.0 when a trial failed or none fits up to the
    // largest stretch tried.
    double SearchAreaFit(IZKRCanvas* canvas, IZKRGeometry* area, zoltGeometryType type,
                         double stretch, double step, double probe);
    // The words of the simplified text as [start, end) ranges.
    HRESULT SimplifiedTextWords(LabelTextMapper::Ranges& words) const;
    // --- the boundary's steps (ZKRTextPainterQueryBoundary.cpp) ---
    struct BoundaryValues;
    // The area text's area, grown by the halo and doubled by the shadow.
    HRESULT QueryAreaBoundary(IZKRCanvas* canvas, IZKRGeometry* geometry,
                              const BoundaryValues& values, ComPtr<IZKRMultiPath>& result);
    // The cells or envelopes of the laid-out text.
    HRESULT QueryTextBoundary(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                              const BoundaryValues& values, ComPtr<IZKRMultiPath>& result);
    // The merged outlines of the text's highlights; null when there are none.
    HRESULT QueryHighlightBoundary(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                   zoltGeometryType type, ComPtr<IZKRMultiPath>& highlights);

    ComPtr<IZKRBackground> m_ipBackground;
    ComPtr<IZKRFormattedText> m_ipFormattedText;
    ComPtr<IZKRTextFormatting> m_ipTextFormatting;
    TextBuffer m_text;
    TextBuffer m_SimplifiedTextString;
    ComPtr<IZKRColor> m_ipGlyphShadowColor;
    ComPtr<IZKRPaintSymbol> m_ipHaloSymbol;
    ComPtr<IZKRBufferEffect> m_ipHaloBufferEffect;
    double m_glyphShadowOffsetX = 0.0;
    double m_glyphShadowOffsetY = 0.0;
    double m_haloSize = 0.0;  // never negative
    double m_flipAngle = 0.0;
    uint8_t m_bDrawGlyphsAsGeometry = 0;
    uint8_t m_bWrap = 0;
    uint8_t m_bExtrapolateCurveBaselines = 0;
    uint8_t m_bPlainText = 0;
    uint8_t m_bLegacyLayout = 0;  // LayoutOption
    uint32_t m_parserKind = c_PlainText;
    Trelmar::DRect m_extent;  // four NaN while unset
    double m_metric1 = std::numeric_limits<double>::quiet_NaN();
    double m_metric2 = std::numeric_limits<double>::quiet_NaN();
    uint8_t m_bExtentModified = 1;
    uint8_t m_bFirstLineShift = 0;
    LONG m_realizedLayoutFlags = -1;
    uint8_t m_bExternalText = 0;
    LONG m_areaCount = 1;        // never below 1
    double m_areaValue2 = 12.0;  // column gap, never negative
    double m_areaValue1 = 0.0;   // area inset, never negative
    uint8_t m_bAreaFlag = 0;
    uint8_t m_bShowOverflowMarker = 0;  // ShowLinkIcons
    uint8_t m_bPainterFlagC = 1;
    LabelTextMapper::TextParts m_textParts;
    uint32_t m_layoutFlags = 0;
    double m_geometryRotation = 0.0;
    uint8_t m_bOwnRotation = 1;
    SHORT m_fontFallback = 0;
    SHORT m_painterFlagB = 0;
    SHORT m_enableTextLinks = 0;
    SHORT m_canvasTextOption = 0;
    uint8_t m_bPainterFlagA = 0;
    SHORT m_textDrawn = 0;
    uint32_t m_painterMode = 1;
    std::vector<double> m_fitList;
    HRESULT m_constructionResult = S_OK;
};

}  // namespace ZKR
