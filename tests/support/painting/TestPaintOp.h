// A painting op for the paint symbol's tests. It logs what it is asked
// ("A.SetupCanvas", "A.PaintPath(path {0 0 10 10})", "A.CanBeBundled") to
// its own lines and, when attached, to a reference canvas's record, and
// answers as it is told: its type, enabled and save-state flags, whether it
// can be bundled, a scripted failure per operation, and the results of its
// queries. It takes part in the combined fill-and-stroke call
// (IZKRDrawOptimizer) unless made without it, and counts as text-capable
// (IZKRTextProperties) only when made so.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/canvas/IZKRCanvas.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRDrawOptimizer.h"
#include "ostrivel/IZKRSimplePaintingOp.h"
#include "ostrivel/IZKRTextProperties.h"
#include "ostrivel/IZKRVisitor.h"
#include "support/painting/DoubleLog.h"
#include "support/visitors/TestObject.h"

namespace ZKRTest {

// What one PaintPath was given: the path's bounds in its own coordinates,
// the local transformation of the watched canvas at the call (identity when
// none is watched), the clip (empty for none) and the hatch pattern offset.
struct PaintPathCall {
    Trelmar::DRect path;
    Trelmar::Transformation2D local;
    Trelmar::DRect clip;
    double offset = 0.0;
};

class TestPaintOp final
    : public zolt::test::TestObject<TestPaintOp, IZKRSimplePaintingOp, IZKRDrawOptimizer,
                                    IZKRTextProperties, IZKRVisitable, IZKRCollectionItemInternal>,
      public DoubleLog {
public:
    struct Kind {
        bool optimizer = true;  // answers IZKRDrawOptimizer
        bool text = false;      // answers IZKRTextProperties
    };

    TestPaintOp(std::string name, zoltZKRPaintingOp type, Kind kind);

    static ComPtr<TestPaintOp> Fill(std::string name) {
        return Make(std::move(name), zoltZKRPaintingOpFill, Kind{});
    }
    static ComPtr<TestPaintOp> Stroke(std::string name) {
        return Make(std::move(name), zoltZKRPaintingOpStroke, Kind{});
    }
    // A text op: stroke type, text-capable, never bundled.
    static ComPtr<TestPaintOp> Text(std::string name) {
        return Make(std::move(name), zoltZKRPaintingOpStroke, Kind{false, true});
    }
    static ComPtr<TestPaintOp> Composite(std::string name) {
        return Make(std::move(name), zoltZKRPaintingOpComposite, Kind{false, false});
    }

    // --- how it answers ---
    std::string name;
    zoltZKRPaintingOp type;
    bool enabled = true;
    bool saveState = false;
    HRESULT bundle = S_OK;  // the answer of CanBeBundled
    // Operations (by name: "SetupCanvas", "PaintPath", ...) that answer this
    // code instead of doing their work.
    std::map<std::string, HRESULT> failures;
    // What HitTestPath writes; what IntersectTestPath writes (-2 keeps the
    // caller's word).
    SHORT hit = VARIANT_FALSE;
    SHORT intersect = -2;
    Trelmar::DRect bounds;  // QueryPathBounds extends the caller's rectangle by it
    double factor = 1.0;    // QueryInflateCoefs
    double value = 0.0;
    LONG gsFlags = 0;
    bool clips = false;
    bool visible = true;
    double scale = 1.0;                     // the product of the factors Scale was given
    std::vector<PaintPathCall> paintPaths;  // every PaintPath, in order
    // The canvas whose local transformation PaintPath notes, read without
    // a call so that the record stays as it was (not counted: tests hold it).
    ZKR::ReferenceCanvas* watched = nullptr;

    // IZKRPaintingOp
    HRESULT get_Type(zoltZKRPaintingOp* pType) override;
    HRESULT SetupCanvas(IZKRCanvas* piCanvas) override;
    HRESULT putref_GeometricEffect(IZKRGeometricEffect*) override { return E_NOTIMPL; }
    HRESULT get_GeometricEffect(IZKRGeometricEffect** ppiEffect) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT PaintPath(IZKRCanvas* piCanvas, IZKRPath* piPath, Trelmar::DRect* pClip,
                      double HatchPatternOffset) override;
    HRESULT PaintMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piPath) override;
    HRESULT PaintText(IZKRCanvas* piCanvas) override;
    HRESULT HasClipping(VARIANT_BOOL* pbYesNo) override;
    HRESULT put_Enabled(VARIANT_BOOL enabled) override;
    HRESULT get_Enabled(VARIANT_BOOL* pbEnabled) override;
    HRESULT IsVisible(VARIANT_BOOL* pbVisible) override;
    HRESULT HitTestPath(Trelmar::DPoint* pTestPoint, double tolerance, IZKRCanvas* piCanvas,
                        IZKRPath* piPath, VARIANT_BOOL* pbYesNo) override;
    HRESULT VisualSnapPath(IZKRSnapSystem2D* piSnapSystem, IZKRPath* piPath,
                           VARIANT_BOOL* pbHandled) override;
    HRESULT Duplicate(IZKRPaintingOp** ppiCopy) override;
    HRESULT Scale(double factor) override;
    HRESULT QueryInflateCoefs(double angle, double* factor, double* value) override;
    HRESULT QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* piCanvas, IZKRPath* piPath,
                         Trelmar::Transformation2D* transformation) override;
    HRESULT QueryPathBounds(IZKRCanvas* piCanvas, IZKRPath* piPath, zoltZKRBoundsType boundsType,
                            Trelmar::DRect* pRect) override;
    HRESULT IntersectTestPath(IFiguronWrapper* piTestPath, double tolerance, IZKRCanvas* piCanvas,
                              IZKRPath* piPath, VARIANT_BOOL option,
                              VARIANT_BOOL* pbYesNo) override;

    // IZKRSimplePaintingOp
    HRESULT put_SaveCanvasState(VARIANT_BOOL save) override;
    HRESULT get_SaveCanvasState(VARIANT_BOOL* pbSave) override;

    // IZKRDrawOptimizer
    HRESULT CanBeBundled(IZKRCanvas* piCanvas) override;
    HRESULT FillAndStrokePath(IZKRCanvas* piCanvas, IZKRPath* piPath) override;
    HRESULT FillAndStrokeMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) override;
    HRESULT FillAndStrokeText(IZKRCanvas* piCanvas) override;

    // IZKRVisitable: VisitPaintingOp, then Leave.
    HRESULT Accept(IZKRVisitor* piVisitor, short* pbStop) override;

    // IZKRCollectionItemInternal
    HRESULT get_IsInCollection(VARIANT_BOOL* pbIn) override;
    HRESULT put_IsInCollection(VARIANT_BOOL in) override;

    // IZKRTextProperties: only its presence matters.
    ZOLT_TEST_NOTIMPL(get_FormattedText, IZKRFormattedText**)
    ZOLT_TEST_NOTIMPL(putref_FormattedText, IZKRFormattedText*)
    ZOLT_TEST_NOTIMPL(put_Wrap, VARIANT_BOOL)
    ZOLT_TEST_NOTIMPL(get_Wrap, VARIANT_BOOL*)
    ZOLT_TEST_NOTIMPL(put_DrawGlyphsAsGeometry, VARIANT_BOOL)
    ZOLT_TEST_NOTIMPL(get_DrawGlyphsAsGeometry, VARIANT_BOOL*)
    ZOLT_TEST_NOTIMPL(put_ExtrapolateCurveBaselines, VARIANT_BOOL)
    ZOLT_TEST_NOTIMPL(get_ExtrapolateCurveBaselines, VARIANT_BOOL*)
    ZOLT_TEST_NOTIMPL(putref_GlyphShadowColor, IZKRColor*)
    ZOLT_TEST_NOTIMPL(get_GlyphShadowColor, IZKRColor**)
    ZOLT_TEST_NOTIMPL(put_GlyphShadowOffsetX, double)
    ZOLT_TEST_NOTIMPL(get_GlyphShadowOffsetX, double*)
    ZOLT_TEST_NOTIMPL(put_GlyphShadowOffsetY, double)
    ZOLT_TEST_NOTIMPL(get_GlyphShadowOffsetY, double*)
    ZOLT_TEST_NOTIMPL(put_HaloSize, double)
    ZOLT_TEST_NOTIMPL(get_HaloSize, double*)
    ZOLT_TEST_NOTIMPL(putref_HaloColor, IZKRColor*)
    ZOLT_TEST_NOTIMPL(get_HaloColor, IZKRColor**)

private:
    // Logs "name.operation(args)" and gives the scripted failure, or S_OK.
    HRESULT Called(const char* operation, const std::string& args = "");

    Kind m_kind;
    bool m_inCollection = false;
};

}  // namespace ZKRTest
