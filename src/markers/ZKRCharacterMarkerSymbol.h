// The character marker symbol: one font glyph drawn as a marker. The marker
// keeps a one-character engine formatted text (the glyph text: character,
// run font, and the paint symbol as its text draw at position 0) and hands
// it to the canvas's character-text calls; the canvas lays the glyph out
// along the text option object, a path from (0, 0) to (1, 0).
//
// Visible: enabled, a glyph text, a paint symbol, and the paint symbol
// visible. A marker that lost its glyph text (a failed Load) answers E_FAIL
// from the glyph accessors and draws and measures as invisible.
//
// The glyph box (the ink box of the glyph laid out at a scale of 2048 font
// units, y up) and the advance extent are cached and recomputed after every
// change that alters the glyph; one plain mutex per marker guards the cache,
// held only to read or store it, never during the layout call.
//
// Placement: the glyph is shifted by (xs, ys) so that the middle of its
// advance and of its ink box lands on the marker point, then mapped from
// the glyph box onto the frame (the assigned one, else (-5, -5, 5, 5)) by
// the marker transformation's reference record. Queries map the glyph with
// GetGlyphTransformation, built from the same record so that they measure
// what the drawing shows.
//
// Every operation that reaches the paint symbol through the glyph text
// enters the shared nesting bound.
//
// Stream block (version 3): i16 version; symbol base block; marker
// transformation block; glyph text (object); u8 colour lock; u32 marker
// options (from version 2); u8 SaveCanvasState (from version 3).
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/geometry/Geometry.h"
#include "engine/text/IZKRFormattedText.h"
#include "markers/ZKRMarkerSymbolObject.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRCharacterMarkerSymbol.h"
#include "ostrivel/IZKRPaintSymbol.h"

namespace ZKR {

class CurrentTextGuard;

class ZKRCharacterMarkerSymbol
    : public ZKRMarkerSymbolObject<ZKRCharacterMarkerSymbol, IZKRCharacterMarkerSymbol> {
public:
    ZOLT_CLASS_IDENTITY(ZKRCharacterMarkerSymbol)

    // The frame a visible marker without a frame of its own answers.
    static constexpr double c_DefaultFrameHalfSize = 5.0;

    explicit ZKRCharacterMarkerSymbol(IUnknown* outer = nullptr);
    ~ZKRCharacterMarkerSymbol() override;

    // The first failure of construction (glyph text, font set-up, text
    // option object), else S_OK; the class factory refuses such an object.
    HRESULT PostConstructionCheck() const { return m_constructionStatus; }

    // --- IZKRCharacterMarkerSymbol ---
    HRESULT get_FamilyName(BSTR* familyName) override;
    HRESULT put_FamilyName(BSTR name) override;
    HRESULT get_StyleName(BSTR* styleName) override;
    HRESULT put_FontType(zoltZKRFontType type) override;
    HRESULT get_FontType(zoltZKRFontType* fontType) override;
    HRESULT put_StyleName(BSTR name) override;
    HRESULT GetVariableFontCoordValues(LONG count, double* variationValues) override;
    HRESULT SetVariableFontCoordValues(LONG count, double* variationValues) override;
    HRESULT get_CharacterCode(LONG* code) override;
    HRESULT put_CharacterCode(short code) override;
    HRESULT get_Symbol(IZKRPaintSymbol** symbol) override;
    HRESULT putref_Symbol(IZKRPaintSymbol* symbol) override;
    HRESULT get_MarkerOptions(zoltZKRMarkerOpts* pOpts) override;
    HRESULT put_MarkerOptions(zoltZKRMarkerOpts options) override;

    // --- IZKRSymbol entries of the class ---
    HRESULT SetupCanvas(IZKRCanvas* canvas) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT HasClipping(SHORT* clipping) override;
    HRESULT get_LayerCount(LONG* pNum) override;
    HRESULT IsVisible(SHORT* visible) override;
    HRESULT Duplicate(IZKRSymbol** ppiSymbol) override;

    // --- IZKRBasicMarkerSymbol ---
    HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts options) override;
    // The glyph box grown by the text draws' largest inflate value, mapped by
    // the glyph transformation at (0, 0) (flip TRUE); the result
    // transformation is the identity.
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                  const Trelmar::Transformation2D* transform, Trelmar::DRect* pRect,
                                  Trelmar::Transformation2D* resultTransform) override;

    // --- IZKRMarkerTransformation ---
    HRESULT InternalQueryFrame(Trelmar::DRect* pFrame) override;

    // --- IZKRVisitable: the effect, then the glyph text and its text draws ---
    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override;

    // --- IPersistStream (ZKRCharacterMarkerSymbolPersist.cpp) ---
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

    // --- hooks of the marker base (ZKRCharacterMarkerSymbolDraw.cpp) ---
    // The largest distance of a corner of the placed, centred glyph box from
    // the marker point, plus the text draws' own value; factor 1.
    HRESULT QueryInflateCoefsImpl(double* factor, double* value) override;
    // Offsets and the glyph text's scale; width and height stay.
    HRESULT ScaleImpl(double factor) override;
    HRESULT DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* piMP, LONG flags) override;
    HRESULT DrawMarkerInternal(IZKRCanvas* canvas, double x, double y,
                               const Trelmar::Transformation2D* transform, LONG layer) override;
    // Fills the record from the frame and the shifted glyph box, and stores
    // the shift PostUpdateLocalTransformation applies to the glyph first.
    void PreUpdateLocalTransformation(IZKRCanvas* canvas,
                                      ZKRMarkerLocalTransformationInfo* record) override;
    void PostUpdateLocalTransformation(ZKRMarkerLocalTransformationInfo* record) override;
    // Queries (ZKRCharacterMarkerSymbolQuery.cpp) on the glyph paths the
    // canvas lays out: the coarse cells, then the outlines.
    HRESULT HitTestPointImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* piCanvas,
                             Trelmar::DPoint* at, Trelmar::Transformation2D* transform, LONG flags,
                             SHORT* pbHit) override;
    HRESULT IntersectTestPointImpl(IFiguronWrapper* piTestPath, double tolerance,
                                   IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                   Trelmar::Transformation2D* transform, LONG flags, SHORT option,
                                   SHORT* pbYesNo) override;
    HRESULT QueryOutlineAtPoint(IZKRMultiPath* piOutlinePath, IZKRCanvas* canvas,
                                Trelmar::DPoint* at, Trelmar::Transformation2D* transform) override;
    // Type 1 the placed frame, type 0 the paint symbol's bounds of each
    // glyph outline grown by one unit of length on the map; any other type
    // is refused with E_INVALIDARG.
    HRESULT QueryBoundsAtPoint(IZKRCanvas* piCanvas, Trelmar::DPoint* at, zoltZKRBoundsType type,
                               Trelmar::Transformation2D* transform, LONG flags,
                               Trelmar::DRect* pBBox) override;
    HRESULT VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* at,
                                double pointValue, SHORT hasPointValue,
                                Trelmar::Transformation2D* transform, LONG flags,
                                SHORT* pbSnapped) override;

    // --- the glyph's measures ---
    // The cached glyph box and advance extent, laid out again when stale.
    // A failing layout is returned and leaves the cache stale.
    HRESULT UpdateBBox(Trelmar::DRect* box, double& advanceMin, double& advanceMax);
    // Glyph coordinates to marker coordinates at `at` (then `extra`, when
    // given): the glyph shift with the flip rule, then the frame's record.
    // A failing glyph layout is returned.
    HRESULT GetGlyphTransformation(const Trelmar::DRect* frame, const Trelmar::DPoint* at,
                                   bool flip, const Trelmar::Transformation2D* extra,
                                   Trelmar::Transformation2D* result);
    // Enabled, glyph text, paint symbol, and the paint symbol visible.
    bool IsMarkerVisible();
    // S_OK visible, S_FALSE not; the nesting bound's failure when asking
    // the paint symbol ran into it (a paint symbol that leads back here).
    HRESULT VisibleOrBound();
    // The assigned frame, else the default frame; `hr` (optional) receives
    // the default frame's answer.
    Trelmar::DRect PlacementFrame(HRESULT* hr = nullptr);
    // `work(frame)` at the boundary on a non-empty placement frame; a paint
    // symbol that led back here meanwhile fails the whole query.
    template <class Work>
    HRESULT AtPlacementFrame(Work&& work);

    // What tests and the queries read.
    IZKRFormattedTextEx* GlyphText() const { return m_ipGlyphText.Get(); }
    IZKRPath* TextOption() const { return m_ipTextOption.Get(); }
    bool IsGlyphBoxStale();
    Trelmar::DPoint GlyphShift() const { return {m_shiftX, m_shiftY}; }

private:
    // Algorithm of construction; the first failure is kept.
    HRESULT Construct();
    void MarkGlyphBoxStale();
    // The font of the glyph text's first run; E_FAIL without a glyph text.
    HRESULT RunFont(ComPtr<IZKRFont>* font);
    // `read(font)` on the run font at the boundary; a failure is its own.
    template <class Read>
    HRESULT ReadRunFont(Read&& read);
    // `change(font)` on the run font at the boundary, then the text's
    // update; a change that reshapes the glyph makes its box stale first.
    template <class Change>
    HRESULT ChangeRunFont(bool reshapesGlyph, Change&& change);
    // The glyph text's change flag raised after a property change.
    HRESULT UpdateText();
    // The paint symbol of the glyph text's text draw at position 0, or none.
    HRESULT SymbolOfText(IZKRFormattedText* text, ComPtr<IZKRPaintSymbol>* symbol);
    // The shift for the box; ys = -cy when `negativeY`, else +cy. A box
    // without ink shifts by 0 in y; no advance extent shifts by 0 in x.
    static Trelmar::DPoint ShiftFor(const Trelmar::DRect& box, double advanceMin, double advanceMax,
                                    bool negativeY);
    // The record's matrix for `frame` and the shifted box `reference`, the
    // shift applied first.
    Trelmar::Transformation2D RecordMatrix(const Trelmar::DRect& frame,
                                           const Trelmar::DRect& reference,
                                           const Trelmar::DPoint& shift);
    // SetCharacterText of the glyph with `transformation`; the guard clears
    // the current text once the canvas took it.
    HRESULT PrepareGlyph(IZKRCanvas* canvas, const Trelmar::Transformation2D& transformation,
                         CurrentTextGuard& text);
    // One marker's glyph, drawn inside DrawMarkerInternal's brackets.
    HRESULT DrawGlyph(IZKRCanvas* canvas);

    ComPtr<IZKRFormattedTextEx> m_ipGlyphText;
    ComPtr<IZKRPaintSymbol> m_ipSymbol;
    ComPtr<IZKRPath> m_ipTextOption;
    HRESULT m_constructionStatus = S_OK;

    std::mutex m_glyphBoxLock;  // guards the four fields below
    Trelmar::DRect m_glyphBox;
    double m_advanceMin = 0.0;
    double m_advanceMax = 0.0;
    uint8_t m_bGlyphBoxStale = 1;

    double m_shiftX = 0.0;
    double m_shiftY = 0.0;
    uint32_t m_markerOptions = 0;
};

}  // namespace ZKR
