// The graphics tests' text painter: answers the operations a graphic calls
// with what the test scripts, logs each into the shared log
// ("P.DrawZKRGeometryEx(path {0 0 4 4}, 3)") and answers E_NOTIMPL to the
// rest.
//   ConvertGeometry    records the engine and host geometry it was handed
//                      and answers a clone of `converted` (none when null)
//                      with `convertedType`;
//   DrawZKRGeometryEx, QueryBounds (adds `bounds`), QueryAreaFitFactor,
//   HitTest, IsIntersecting, QueryInflateCoefs, get_IsEmpty, get_Background
//                      answer the scripted values;
//   put_CanvasTextOption stores the value (get_CanvasTextOption reads it);
//   DrawZKRGeometry    logs and answers `onDraw` when set (to lead a draw
//                      back to its owner), else S_OK;
//   QueryDefaultBounds adds `bounds` like QueryBounds;
//   QueryOutline       appends a copy of `outline` mapped by the given
//                      transformation.
// Any operation can be made to fail (Fail); Duplicate makes an equal painter
// labelled with a prime. Persistent and creatable by CLSID_TestTextPainter.
#pragma once

#include <functional>

#include "base/Implements.h"
#include "core/collections/ZKRCollectionItem.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/IZKRTextPainter.h"
#include "support/graphics/GraphicDouble.h"
#include "support/graphics/TestGraphicClasses.h"
#include "support/visitors/TestObject.h"

namespace ZKRTest {

// Gives the code that draws a text graphic a painter whose answers are fixed in advance, so that
// what a test observes is the caller's own logic. The script is plain public data: a test fills
// the fields, runs the graphic, then reads the log, the counters and the last arguments.
// Operations with a scripted answer are declared one by one, and the ZOLT_TEST_NOTIMPL block fills
// further slots of the interface so that the class can be instantiated. The label goes to
// GraphicDouble; what is used but not declared here, such as Fail, comes from the bases.
class TestTextPainter final
    : public zolt::Implements<TestTextPainter, ZKRClone, ZKR::ZKRFTMarshaller, IZKRTextPainter>,
      public GraphicDouble {
public:
    ZOLT_CLASS_IDENTITY(TestTextPainter)

    static ComPtr<TestTextPainter> Create(std::string name = "P",
                                          std::shared_ptr<GraphicLog> log = nullptr);

    // --- scripted answers ---
    ComPtr<IZKRGeometry> converted;
    // Belongs with `converted` and is not derived from it: a test that scripts a geometry sets
    // both, or the caller receives a geometry with the type of none. The defaults agree with each
    // other, no geometry and the null type.
    zoltGeometryType convertedType = zoltGeometryNull;
    double inflateFactor = 1.0;
    double inflateValue = 0.0;
    bool empty = false;
    // Shared by QueryBounds and QueryDefaultBounds. It is added to the caller's rectangle and does
    // not replace it, so whatever the rectangle held before the call counts in the result.
    Trelmar::DRect bounds;
    double fitFactor = 1.0;
    bool hit = false;
    bool intersects = false;
    // Set directly by tests, since putref_Background below is one of the operations answering
    // E_NOTIMPL.
    ComPtr<IZKRBackground> background;
    // Consulted by DrawZKRGeometry, not by DrawZKRGeometryEx. An empty std::function throws when
    // called, hence the "when set" condition. A callback that captures a ComPtr to the graphic
    // owning this painter closes a reference cycle, and neither object is then freed; capture a
    // raw pointer in that case.
    std::function<HRESULT(IZKRCanvas*)> onDraw;
    // Copied before it is transformed, so one scripted outline serves repeated queries with
    // different transformations.
    ComPtr<IZKRMultiPath> outline;

    // --- what tests read ---
    int conversions = 0;
    // A raw pointer that holds no reference. The engine may be gone by the time a test looks, so
    // compare the address and never call through it; the same holds for lastHost.
    IZKREngine* lastEngine = nullptr;  // identity only
    IGeometry* lastHost = nullptr;     // identity only
    SHORT canvasTextOption = 0;

    HRESULT get_Background(IZKRBackground** value) override;
    // Handing out a clone keeps the script intact: the caller may project or clip its result, and
    // the next conversion still starts from the same `converted`.
    HRESULT ConvertGeometry(IZKREngine* engine, IGeometry* geometry, IZKRGeometry** result,
                            zoltGeometryType* type) override;
    HRESULT DrawZKRGeometryEx(IZKRCanvas* canvas, IZKRGeometry* geometry,
                              zoltGeometryType type) override;
    HRESULT Duplicate(IZKRTextPainter** copy) override;
    HRESULT QueryInflateCoefs(double* factor, double* value) override;
    HRESULT get_IsEmpty(SHORT* pbEmpty) override;
    // The bounds type is an enumeration here but a plain LONG in QueryDefaultBounds. Each
    // signature has to match its interface slot exactly, or `override` does not compile.
    HRESULT QueryBounds(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                        zoltZKRBoundsType boundsType, Trelmar::DRect* rect) override;
    HRESULT QueryAreaFitFactor(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                               double* factor) override;
    HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                    IZKRGeometry* geometry, zoltGeometryType type, SHORT* pbHit) override;
    HRESULT IsIntersecting(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                           IZKRGeometry* geometry, zoltGeometryType type, SHORT option,
                           SHORT* pbResult) override;
    // The one property here whose setter and getter both work, so a test can check that a value
    // written by a graphic is read back.
    HRESULT put_CanvasTextOption(SHORT value) override;
    HRESULT get_CanvasTextOption(SHORT* value) override;
    HRESULT DrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry,
                            zoltGeometryType type) override;
    HRESULT QueryDefaultBounds(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                               LONG boundsType, Trelmar::DRect* rect) override;
    HRESULT QueryOutline(IZKRMultiPath* result, IZKRCanvas* canvas, IZKRGeometry* geometry,
                         zoltGeometryType type, Trelmar::Transformation2D* transform) override;

    // Each entry names an operation followed by its parameter types. To give one of them a real
    // answer, remove its entry and declare the method above; keeping both would define the same
    // signature twice.
    ZOLT_TEST_NOTIMPL(put_Text, BSTR, SHORT)
    ZOLT_TEST_NOTIMPL(get_Text, BSTR*)
    ZOLT_TEST_NOTIMPL(get_SimplifiedText, BSTR*)
    ZOLT_TEST_NOTIMPL(SetTextFormatting, IZKRTextFormatting*)
    ZOLT_TEST_NOTIMPL(GetTextFormatting, IZKRTextFormatting**)
    ZOLT_TEST_NOTIMPL(putref_TextFormatting, IZKRTextFormatting*)
    ZOLT_TEST_NOTIMPL(get_TextFormatting, IZKRTextFormatting**)
    ZOLT_TEST_NOTIMPL(ResetFormattedText)
    ZOLT_TEST_NOTIMPL(put_OffsetX, double)
    ZOLT_TEST_NOTIMPL(get_OffsetX, double*)
    ZOLT_TEST_NOTIMPL(put_OffsetY, double)
    ZOLT_TEST_NOTIMPL(get_OffsetY, double*)
    ZOLT_TEST_NOTIMPL(put_Rotation, double)
    ZOLT_TEST_NOTIMPL(get_Rotation, double*)
    ZOLT_TEST_NOTIMPL(put_Wrap, SHORT)
    ZOLT_TEST_NOTIMPL(get_Wrap, SHORT*)
    ZOLT_TEST_NOTIMPL(put_DrawGlyphsAsGeometry, SHORT)
    ZOLT_TEST_NOTIMPL(get_DrawGlyphsAsGeometry, SHORT*)
    ZOLT_TEST_NOTIMPL(put_ExtrapolateCurveBaselines, SHORT)
    ZOLT_TEST_NOTIMPL(get_ExtrapolateCurveBaselines, SHORT*)
    ZOLT_TEST_NOTIMPL(putref_GlyphShadowColor, IZKRColor*)
    ZOLT_TEST_NOTIMPL(get_GlyphShadowColor, IZKRColor**)
    ZOLT_TEST_NOTIMPL(put_GlyphShadowOffsetX, double)
    ZOLT_TEST_NOTIMPL(get_GlyphShadowOffsetX, double*)
    ZOLT_TEST_NOTIMPL(put_GlyphShadowOffsetY, double)
    ZOLT_TEST_NOTIMPL(get_GlyphShadowOffsetY, double*)
    ZOLT_TEST_NOTIMPL(put_HaloSize, double)
    ZOLT_TEST_NOTIMPL(get_HaloSize, double*)
    ZOLT_TEST_NOTIMPL(putref_HaloSymbol, IZKRPaintSymbol*)
    ZOLT_TEST_NOTIMPL(get_HaloSymbol, IZKRPaintSymbol**)
    ZOLT_TEST_NOTIMPL(put_FlipAngle, double)
    ZOLT_TEST_NOTIMPL(get_FlipAngle, double*)
    ZOLT_TEST_NOTIMPL(putref_Background, IZKRBackground*)
    ZOLT_TEST_NOTIMPL(put_LayoutOption, SHORT)
    ZOLT_TEST_NOTIMPL(get_LayoutOption, SHORT*)
    ZOLT_TEST_NOTIMPL(Draw, IZKRCanvas*, IGeometry*)
    ZOLT_TEST_NOTIMPL(QueryModifiedGSFlags, LONG*)
    ZOLT_TEST_NOTIMPL(HasClipping, SHORT*)
    ZOLT_TEST_NOTIMPL(putref_FormattedText, IZKRFormattedText*)
    ZOLT_TEST_NOTIMPL(get_FormattedText, IZKRFormattedText**)
    ZOLT_TEST_NOTIMPL(GetTextPathEnum, IZKRCanvas*, IZKRGeometry*, zoltGeometryType,
                      zoltZKRTextPathEnumOpts, SHORT*, IZKRTextPathEnum**)
    ZOLT_TEST_NOTIMPL(QueryBoundary, IZKRCanvas*, IZKRGeometry*, zoltGeometryType, SHORT,
                      IZKRMultiPath**)
    ZOLT_TEST_NOTIMPL(put_ShowLinkIcons, SHORT)
    ZOLT_TEST_NOTIMPL(get_ShowLinkIcons, SHORT*)
    ZOLT_TEST_NOTIMPL(QueryTextObject, IZKRCanvas*, IZKRGeometry*, zoltGeometryType,
                      Trelmar::DRect*, Trelmar::DPoint*, double*)
    ZOLT_TEST_NOTIMPL(QueryMultiPartBounds, IZKRCanvas*, IZKRGeometry*, zoltGeometryType,
                      IZKRMultiPath**)
    ZOLT_TEST_NOTIMPL(QueryMultiPartTextPaths, IZKRCanvas*, IZKRGeometry*, zoltGeometryType,
                      IZKRMultiPath**)
    ZOLT_TEST_NOTIMPL(put_FontFallback, SHORT)
    ZOLT_TEST_NOTIMPL(get_FontFallback, SHORT*)
    ZOLT_TEST_NOTIMPL(put_PainterFlagA, SHORT)
    ZOLT_TEST_NOTIMPL(get_PainterFlagA, SHORT*)
    ZOLT_TEST_NOTIMPL(get_TextDrawn, SHORT*)
    ZOLT_TEST_NOTIMPL(put_PainterFlagB, SHORT)
    ZOLT_TEST_NOTIMPL(get_PainterFlagB, SHORT*)
    ZOLT_TEST_NOTIMPL(put_PainterFlagC, SHORT)
    ZOLT_TEST_NOTIMPL(get_PainterFlagC, SHORT*)
    ZOLT_TEST_NOTIMPL(put_EnableTextLinks, SHORT)
    ZOLT_TEST_NOTIMPL(get_EnableTextLinks, SHORT*)
    ZOLT_TEST_NOTIMPL(QueryLinkBoundaries, IZKRCanvas*, IZKRGeometry*, zoltGeometryType,
                      IZKRMultiPath**, IZKRMultiPath**, SAFEARRAY**)
    ZOLT_TEST_NOTIMPL(put_PainterMode, LONG)
    ZOLT_TEST_NOTIMPL(get_PainterMode, LONG*)

    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

    // Takes the label alone; a shared log is passed through Create, which is the way tests make a
    // painter.
    explicit TestTextPainter(std::string label) : GraphicDouble(std::move(label)) {}
};

}  // namespace ZKRTest
