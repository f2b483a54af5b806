// The reference canvas: the canvas every test and the example host draw on.
// It rasterises nothing but keeps the canvas's state for real (the five
// transformations, graphic-state pushes, saved states and the brackets
// closed with them, text scope and current text, pen and brush, modes,
// locks, scratch buffers), answers the geometric queries from the real
// geometries, records every call (CanvasCallRecord.h), checks the brackets
// (BracketChecker.h) and fails chosen calls on request.
//
//   ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
//   canvas->FailCall("SaveState", 1, E_FAIL);
//   DrawSomething(canvas.Get());
//   EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
//   EXPECT_THAT(canvas->CallsOf({"SaveState", "RestoreState"}), ...);
//
// Device space is the space after the local transformation (see
// IZKRCanvas.h); the map and page transformations are kept and handed back
// but not applied by the queries, except QueryBounds27, which is given in
// output-surface coordinates as set. Text calls are recorded and keep the
// current text; SetCharacterText lays its text out (ReferenceTextLayout.h)
// and the glyph paths and text drawing come from that layout, moved by what
// the text transformation became since it was laid out, unless a test set
// the paths (SetTextPaths). The canvas is used from one thread at a time.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com/ComObject.h"
#include "engine/canvas/BracketChecker.h"
#include "engine/canvas/CanvasCallRecord.h"
#include "engine/canvas/IZKRCancelTrackerSource.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/canvas/ReferenceBrush.h"
#include "engine/canvas/ReferenceCancelTracker.h"
#include "engine/canvas/ReferenceDeviceSettings.h"
#include "engine/canvas/ReferenceEngine.h"
#include "engine/canvas/ReferencePen.h"
#include "engine/canvas/ReferenceTextLayout.h"
#include "engine/canvas/ReferenceTransformationChain.h"
#include "engine/export/IZKRExportCanvas.h"
#include "engine/geometry/Geometry.h"

namespace ZKR {

struct CanvasTransformations {
    Trelmar::Transformation2D local;
    Trelmar::Transformation2D map;
    Trelmar::Transformation2D page;
    Trelmar::Transformation2D text;
    Trelmar::Transformation2D marker;  // QueryTransformation132 / Multiply61
};

class ReferenceCanvas : public ComObject<ReferenceCanvas, IZKRCanvas, IZKRCancelTrackerSource,
                                         IZKRCanvasFWM, IZKRExportCanvas> {
public:
    // Null when memory runs out.
    static ComPtr<ReferenceCanvas> Create() noexcept;
    ReferenceCanvas();

    // --- the record ---
    const std::vector<std::string>& Calls() const { return m_record->Lines(); }
    std::vector<std::string> CallsOf(const std::vector<std::string>& names) const {
        return m_record->LinesOf(names);
    }
    void ClearCalls() { m_record->Clear(); }
    // Objects named here appear by that name in the record.
    void Name(IUnknown* object, std::string name) { m_record->Name(object, std::move(name)); }
    // The `nth` call (counted from now) of `name` fails with `code`; see CanvasCallRecord.
    void FailCall(std::string name, int nth, HRESULT code, int times = 1) {
        m_record->FailCall(std::move(name), nth, code, times);
    }
    CanvasCallRecord& Record() { return *m_record; }
    // The record itself, for engine objects that write into it too (fonts:
    // ZKR::ReferenceFont::RecordCalls), so one record shows both in order.
    std::shared_ptr<CanvasCallRecord> SharedRecord() const { return m_record; }

    // --- the bracket checker ---
    // Every misordered or unmatched close so far, then every bracket still
    // open on the canvas or its chain, every lock not unlocked and every
    // scratch buffer not given back. Empty when the drawing was tidy.
    std::vector<std::string> BracketProblems() const;

    // --- settings tests make ---
    void SetModes(LONG modes) { m_modes = modes; }
    void SetTolerance(double tolerance) { m_tolerance = tolerance; }
    void SetVisibleBounds(const Trelmar::DRect& bounds) { m_visibleBounds = bounds; }
    void SetSurfaceBounds(const Trelmar::DRect& bounds) { m_surfaceBounds = bounds; }
    void SetOverride(VARIANT_BOOL flag, IUnknown* symbol) {
        m_overrideFlag = flag;
        m_overrideSymbol = symbol;
    }
    void SetColorSettings(LONG intent, VARIANT_BOOL conversionFlag) {
        m_colorIntent = intent;
        m_colorConversionFlag = conversionFlag;
    }
    void SetUseTextScope(VARIANT_BOOL use) { m_useTextScope = use; }
    void SetTextDrawn(VARIANT_BOOL drawn) { m_textDrawn = drawn; }
    void SetTextFlag142(VARIANT_BOOL flag) { m_textFlag142 = flag; }
    // The paths GetTextOutlinePaths and GetTextPaths hand out while a current text is set.
    // Once set (even none), the set-up calls lay nothing out and never look into the text.
    void SetTextPaths(std::vector<ComPtr<IZKRPath>> paths) {
        m_textPaths = std::move(paths);
        m_textPathsSet = true;
    }
    // The link pieces and the underline path GetTextLinkPathEnum hands out
    // while a current text is set, instead of those of the layout (a null
    // underline path: none is given).
    void SetTextLinkPaths(std::vector<ComPtr<IZKRPath>> pieces, ComPtr<IZKRPath> underlines) {
        m_linkPieces = std::move(pieces);
        m_linkUnderlines = std::move(underlines);
        m_linkPathsSet = true;
    }
    void SetQuery74(LONG value) { m_query74 = value; }
    void SetQuery117(LONG value) { m_query117 = value; }
    // The answers of QueryInt147, QueryInt148 and QueryInt149.
    void SetExportCounts(LONG a, LONG b, LONG c) {
        m_exportCounts[0] = a;
        m_exportCounts[1] = b;
        m_exportCounts[2] = c;
    }
    // Call122 answers this instead of testing the stroke (nullopt: tested).
    void SetCall122Answer(std::optional<SHORT> result) { m_call122Answer = result; }
    // The engine get_Engine hands out instead of the canvas's own (null: its own again).
    void SetEngine(IZKREngine* engine) { m_engine = engine; }
    // Continue answers "go on" this many times, then 0; negative: always go on.
    void SetContinueAnswers(long answers) { m_continue.Set(answers); }
    // Whether the canvas answers IZKRCancelTrackerSource (on by default) and IZKRCanvasFWM (off).
    void OfferCancelTracker(bool offer) { m_offerTracker = offer; }
    void OfferFWM(bool offer) { m_offerFWM = offer; }
    ContinueBudget& TrackerBudget() { return m_tracker->Budget(); }
    DeviceSettingsValues& DeviceSettings() { return m_deviceSettings->Values(); }
    // Whether get_DeviceSettings hands the settings out (on by default).
    void OfferDeviceSettings(bool offer) { m_offerDeviceSettings = offer; }
    void SetFlipY(VARIANT_BOOL flip) { m_flipY = flip; }
    // Canvas images answer IsValidFor with FALSE for this canvas while set.
    void RefuseImages(bool refuse) { m_refuseImages = refuse; }
    bool RefusesImages() const { return m_refuseImages; }

    // --- state tests read ---
    LONG Modes() const;
    const CanvasTransformations& Transformations() const { return m_transformations; }
    CanvasTransformations& Transformations() { return m_transformations; }
    ReferencePen& Pen() { return *m_pen.Get(); }
    ReferenceBrush& Brush() { return *m_brush.Get(); }
    ReferenceTransformationChain& Chain() { return *m_chain.Get(); }
    bool HasCurrentText() const;
    size_t TextScopeDepth() const;
    size_t OpenBracketCount(std::string_view kind) const { return m_brackets.OpenCount(kind); }
    LONG LockDepth() const { return m_lockDepth; }
    size_t BorrowedBufferCount() const { return m_buffers.size(); }
    VARIANT_BOOL FlipY() const { return m_flipY; }
    VARIANT_BOOL Flag135() const { return m_flag135; }
    SHORT TextOption145() const { return m_textOption145; }
    // The texture the last SetMaterial that succeeded handed in (null before one).
    IUnknown* LastMaterial() const { return m_lastMaterial.Get(); }
    // The clip rectangle of the innermost clip (empty when none was set).
    Trelmar::DRect ClipRect() const;

    // --- export (ReferenceCanvasExport.cpp) ---
    // Whether the canvas answers IZKRExportCanvas (on by default).
    void OfferExport(bool offer) { m_offerExport = offer; }
    // Set by BeginMarkerAsFill, cleared by EndMarkerAsFill and DisableMarkerAsFill.
    bool MarkerAsFill() const { return m_markerAsFill; }
    // The canvas's own engine: its flags (MarkerObjectDeferred: what
    // put_Option25 stored) and calls ("Engine." lines).
    ReferenceEngine& Engine() { return *m_ownEngine.Get(); }

    // IUnknown: the optional interfaces are answered only when offered.
    HRESULT QueryInterface(REFIID iid, void** ppv) override;

    // IZKRCancelTrackerSource
    HRESULT get_CancelTracker(ICancelTracker** tracker) override;

    // IZKRCanvas
    HRESULT get_Engine(IZKREngine** engine) override;
    HRESULT get_DeviceSettings(IZKRDeviceSettings** settings) override;
    HRESULT get_Modes(LONG* modes) override;
    HRESULT get_Tolerance(double* tolerance) override;
    HRESULT QueryVisibleBounds(Trelmar::DRect* bounds) override;
    HRESULT get_FlipY(VARIANT_BOOL* flip) override;
    HRESULT put_FlipY(VARIANT_BOOL flip) override;
    HRESULT get_ColorRenderingIntent(LONG* intent) override;
    HRESULT get_ColorConversionFlag(VARIANT_BOOL* flag) override;
    HRESULT get_OverrideFlag(VARIANT_BOOL* flag) override;
    HRESULT get_OverrideSymbol(IUnknown** symbol) override;
    HRESULT get_Transformation(Trelmar::Transformation2D* transformation) override;
    HRESULT put_Transformation(const Trelmar::Transformation2D* transformation) override;
    HRESULT ResetTransformation() override;
    HRESULT MultiplyTransformation(const Trelmar::Transformation2D* factor,
                                   VARIANT_BOOL after) override;
    HRESULT get_MapTransformation(Trelmar::Transformation2D* transformation) override;
    HRESULT put_MapTransformation(const Trelmar::Transformation2D* transformation) override;
    HRESULT ResetMapTransformation() override;
    HRESULT OffsetMapTransformation(double dx, double dy) override;
    HRESULT get_PageTransformation(Trelmar::Transformation2D* transformation) override;
    HRESULT put_PageTransformation(const Trelmar::Transformation2D* transformation) override;
    HRESULT MultiplyPageTransformation(const Trelmar::Transformation2D* factor,
                                       VARIANT_BOOL after) override;
    HRESULT get_TransformationChain(IZKRTransformationChain** chain) override;
    HRESULT Reserved26() override { return E_NOTIMPL; }
    HRESULT QueryBounds27(Trelmar::DRect* bounds) override;
    HRESULT Reserved28() override { return E_NOTIMPL; }
    HRESULT Reserved29() override { return E_NOTIMPL; }
    HRESULT Reserved30() override { return E_NOTIMPL; }
    HRESULT Call31(LONG value1, LONG value2) override;
    HRESULT PushGraphicState(LONG flags) override;
    HRESULT PopGraphicState() override;
    HRESULT SaveState(LONG* cookie) override;
    HRESULT RestoreState(LONG cookie) override;
    HRESULT BeginClip(LONG flags, LONG* cookie) override;
    HRESULT SetClipRect(const Trelmar::DRect* rect) override;
    HRESULT BeginGroup(LONG flags, LONG* cookie) override;
    HRESULT BeginHalo(double size, IZKRColor* color, LONG* cookie) override;
    HRESULT BeginFWM(LONG* cookie) override;
    HRESULT BeginTransparencyGroup(double opacity, LONG blendingMode, LONG* cookie) override;
    HRESULT SetMaterial(IUnknown* texture, LONG flags, LONG* cookie) override;
    HRESULT get_Pen(IZKRPen** pen) override;
    HRESULT get_Brush(IZKRBrush** brush) override;
    HRESULT DrawPath(IZKRPath* path, LONG paintOp) override;
    HRESULT DrawMultiPath(IZKRMultiPath* multiPath, LONG paintOp) override;
    HRESULT DrawRect(const Trelmar::DRect* rect, LONG paintOp) override;
    HRESULT DrawSimpleMarker(const Trelmar::DPoint* position, LONG shape, double halfSize,
                             IZKRColor* fillColor, double strokeWidth,
                             IZKRColor* strokeColor) override;
    HRESULT DrawImage(IZKRCanvasImage* image, LONG x, LONG y, LONG width, LONG height,
                      const Trelmar::DRect* destination, LONG filter) override;
    HRESULT CreateImage(IUnknown* image, IUnknown* colorMap, IZKRColor* tint, VARIANT_BOOL flag,
                        IZKRCanvasImage** result) override;
    HRESULT Reserved51() override { return E_NOTIMPL; }
    HRESULT Reserved52() override { return E_NOTIMPL; }
    HRESULT Reserved53() override { return E_NOTIMPL; }
    HRESULT Reserved54() override { return E_NOTIMPL; }
    HRESULT get_TextTransformation(Trelmar::Transformation2D* transformation) override;
    HRESULT put_TextTransformation(const Trelmar::Transformation2D* transformation) override;
    HRESULT ResetTextTransformation() override;
    HRESULT MultiplyTextTransformation(const Trelmar::Transformation2D* factor,
                                       VARIANT_BOOL after) override;
    HRESULT Reserved59() override { return E_NOTIMPL; }
    HRESULT Reserved60() override { return E_NOTIMPL; }
    HRESULT Multiply61(const Trelmar::Transformation2D* factor, VARIANT_BOOL after) override;
    HRESULT Call62(LONG value) override;
    HRESULT QueryPathBounds(IZKRGeometry* geometry, LONG paintOp, Trelmar::DRect* bounds) override;
    HRESULT FlattenPath(IZKRPath* path) override;
    HRESULT HitTestStroke(const Trelmar::DPoint* point, IZKRPath* path, VARIANT_BOOL* hit) override;
    HRESULT SetTestRect(LONG slot, const Trelmar::DRect* rect) override;
    HRESULT QueryTestResult(LONG slot, LONG option, LONG* result) override;
    HRESULT Reserved68() override { return E_NOTIMPL; }
    HRESULT Reserved69() override { return E_NOTIMPL; }
    HRESULT Reserved70() override { return E_NOTIMPL; }
    HRESULT Reserved71() override { return E_NOTIMPL; }
    HRESULT Reserved72() override { return E_NOTIMPL; }
    HRESULT Reserved73() override { return E_NOTIMPL; }
    HRESULT Query74(LONG* value) override;
    HRESULT get_UseTextScope(VARIANT_BOOL* use) override;
    HRESULT BeginTextScope() override;
    HRESULT EndTextScope() override;
    HRESULT SetTextInBox(IZKRFormattedText* text, double width, double height, SHORT wrap) override;
    HRESULT SetTextInArea(IZKRFormattedText* text, IZKRMultiPath* area,
                          const Trelmar::Transformation2D* transformation,
                          VARIANT_BOOL wrap) override;
    HRESULT SetCharacterText(IZKRFormattedText* text, IUnknown* layout,
                             const Trelmar::Transformation2D* transformation, VARIANT_BOOL option1,
                             VARIANT_BOOL option2) override;
    HRESULT SetTextOnPath(IZKRFormattedText* text, IZKRPath* path,
                          const Trelmar::Transformation2D* transformation, double offset) override;
    HRESULT DrawText(LONG paintOp) override;
    HRESULT DrawTextAt(double x, double y, LONG shadow, VARIANT_BOOL asGeometry) override;
    HRESULT DrawCurrentText(VARIANT_BOOL asPolygons) override;
    HRESULT ClearCurrentText() override;
    HRESULT get_TextDrawn(VARIANT_BOOL* drawn) override;
    HRESULT GetTextOutlinePaths(IZKRPathEnum** paths) override;
    HRESULT GetTextPaths(LONG options, IZKRPathEnum** paths) override;
    HRESULT GetTextPathEnum(double x, double y, LONG options, IZKRTextPathEnum** paths) override;
    HRESULT GetTextLinkPathEnum(double x, double y, IZKRTextPathEnum** pieces,
                                IZKRPath** lines) override;
    HRESULT Reserved91() override { return E_NOTIMPL; }
    HRESULT Reserved92() override { return E_NOTIMPL; }
    HRESULT Reserved93() override { return E_NOTIMPL; }
    HRESULT Reserved94() override { return E_NOTIMPL; }
    HRESULT Reserved95() override { return E_NOTIMPL; }
    HRESULT Reserved96() override { return E_NOTIMPL; }
    HRESULT Reserved97() override { return E_NOTIMPL; }
    HRESULT Reserved98() override { return E_NOTIMPL; }
    // Recorded as "Call99(object, color)", with the value (", 0x80332211")
    // when the object is a point colour (IZKRObject4).
    HRESULT Call99(IUnknown* colorObject, IZKRColor* color, LONG* cookie) override;
    HRESULT BorrowScratchBuffer(BYTE** buffer, LONG* size, LONG* cookie) override;
    HRESULT ReturnScratchBuffer(LONG cookie) override;
    HRESULT Lock() override;
    HRESULT Unlock() override;
    BOOL Continue(LONG reserved) override;
    HRESULT Reserved105() override { return E_NOTIMPL; }
    HRESULT Reserved106() override { return E_NOTIMPL; }
    HRESULT Reserved107() override { return E_NOTIMPL; }
    HRESULT Reserved108() override { return E_NOTIMPL; }
    HRESULT Reserved109() override { return E_NOTIMPL; }
    HRESULT Reserved110() override { return E_NOTIMPL; }
    HRESULT Reserved111() override { return E_NOTIMPL; }
    HRESULT Reserved112() override { return E_NOTIMPL; }
    HRESULT Reserved113() override { return E_NOTIMPL; }
    HRESULT Reserved114() override { return E_NOTIMPL; }
    HRESULT Reserved115() override { return E_NOTIMPL; }
    HRESULT Reserved116() override { return E_NOTIMPL; }
    HRESULT Query117(LONG* value) override;
    HRESULT Reserved118() override { return E_NOTIMPL; }
    HRESULT Reserved119() override { return E_NOTIMPL; }
    HRESULT Reserved120() override { return E_NOTIMPL; }
    HRESULT Reserved121() override { return E_NOTIMPL; }
    HRESULT Call122(IFiguronWrapper* test, double tolerance, IZKRPath* path, SHORT option,
                    SHORT* result) override;
    HRESULT Reserved123() override { return E_NOTIMPL; }
    HRESULT Reserved124() override { return E_NOTIMPL; }
    HRESULT Reserved125() override { return E_NOTIMPL; }
    HRESULT Reserved126() override { return E_NOTIMPL; }
    HRESULT Reserved127() override { return E_NOTIMPL; }
    HRESULT Reserved128() override { return E_NOTIMPL; }
    HRESULT Reserved129() override { return E_NOTIMPL; }
    HRESULT Reserved130() override { return E_NOTIMPL; }
    HRESULT Reserved131() override { return E_NOTIMPL; }
    HRESULT QueryTransformation132(Trelmar::Transformation2D* transformation) override;
    HRESULT put_Transformation133(const Trelmar::Transformation2D* transformation) override;
    HRESULT Reserved134() override { return E_NOTIMPL; }
    HRESULT put_Flag135(VARIANT_BOOL value) override;
    HRESULT Reserved136() override { return E_NOTIMPL; }
    HRESULT Reserved137() override { return E_NOTIMPL; }
    HRESULT Reserved138() override { return E_NOTIMPL; }
    HRESULT Reserved139() override { return E_NOTIMPL; }
    HRESULT Reserved140() override { return E_NOTIMPL; }
    HRESULT Reserved141() override { return E_NOTIMPL; }
    HRESULT get_TextFlag142(VARIANT_BOOL* value) override;
    HRESULT Reserved143() override { return E_NOTIMPL; }
    HRESULT Reserved144() override { return E_NOTIMPL; }
    HRESULT put_TextOption145(SHORT value) override;
    HRESULT Reserved146() override { return E_NOTIMPL; }
    HRESULT QueryInt147(LONG* value) override;
    HRESULT QueryInt148(LONG* value) override;
    HRESULT QueryInt149(LONG* value) override;

    // IZKRExportCanvas
    HRESULT BeginGroup(LONG group, LONG flag, const OLECHAR* name) override;
    HRESULT EndGroup() override;
    HRESULT BeginMarker(const Trelmar::DRect* bounds, const Trelmar::Transformation2D* matrix,
                        const GUID* guid) override;
    HRESULT EndMarker() override;
    HRESULT BeginMarkerAsFill() override;
    HRESULT EndMarkerAsFill() override;
    HRESULT DisableMarkerAsFill() override;
    HRESULT LastMarkerAsFill() override;
    HRESULT AvoidDuplicateClipPath() override;

private:
    HRESULT TestStroke(IFiguronWrapper* test, double tolerance, IZKRPath* path, SHORT option,
                       SHORT* result);
    struct Snapshot {
        CanvasTransformations transformations;
        PenState pen;
        BrushState brush;
    };
    struct GraphicPush {
        uint64_t bracket;
        LONG flags;
        Snapshot saved;
    };
    struct ClipState {
        uint64_t bracket;
        Trelmar::DRect rect;
    };

    template <class Body>
    HRESULT Run(std::string_view name, std::string_view args, Body&& body) noexcept {
        return m_record->Run(name, args, std::forward<Body>(body));
    }
    Snapshot TakeSnapshot() const;
    void ApplySnapshot(const Snapshot& snapshot, LONG flags);
    // Opens a cookie bracket of `kind`, closed with an outer one, and hands
    // its cookie out; `bracket` (optional) receives its id.
    HRESULT OpenCookieBracket(const char* kind, LONG* cookie, uint64_t* bracket = nullptr);
    // The text-layout calls: they make the current text (`layout` null:
    // a text without glyphs).
    HRESULT SetCurrentText(std::shared_ptr<ReferenceTextLayout> layout = nullptr);
    // The glyph paths of `kind` of the current text, of the glyph selection
    // while a text draw draws.
    HRESULT TextPaths(LONG kind, double x, double y, IZKRTextPathEnum** paths);
    // What the text transformation became since the current text was laid
    // out: now * then^-1 (the identity while it is unchanged, and for a text
    // laid out under a singular one, which has no inverse to follow).
    Trelmar::Transformation2D TextMovedSinceLayout() const;
    // DrawTextAt's work, outside the record.
    HRESULT DrawLaidOutText(double x, double y, LONG shadow);
    HRESULT GetEngine(ComPtr<IZKREngine>* engine);
    // Forgets what belongs to the closed bracket.
    void Forget(uint64_t bracket);

    std::shared_ptr<CanvasCallRecord> m_record;
    BracketChecker m_brackets;
    ComPtr<ReferencePen> m_pen;
    ComPtr<ReferenceBrush> m_brush;
    ComPtr<ReferenceTransformationChain> m_chain;
    ComPtr<ReferenceDeviceSettings> m_deviceSettings;
    ComPtr<ReferenceCancelTracker> m_tracker;
    ComPtr<IZKREngine> m_engine;

    CanvasTransformations m_transformations;
    std::vector<GraphicPush> m_pushes;
    std::map<uint64_t, Snapshot> m_savedStates;
    std::vector<ClipState> m_clips;
    LONG m_nextCookie = 1;

    LONG m_modes = 0;
    double m_tolerance = 0.5;
    Trelmar::DRect m_visibleBounds{0.0, 0.0, 1000.0, 1000.0};
    Trelmar::DRect m_surfaceBounds{0.0, 0.0, 1000.0, 1000.0};
    VARIANT_BOOL m_flipY = VARIANT_FALSE;
    LONG m_colorIntent = 1;
    VARIANT_BOOL m_colorConversionFlag = VARIANT_TRUE;
    VARIANT_BOOL m_overrideFlag = VARIANT_FALSE;
    ComPtr<IUnknown> m_overrideSymbol;
    VARIANT_BOOL m_useTextScope = VARIANT_TRUE;
    // get_TextDrawn's answer when set; else whether the current text fits.
    std::optional<VARIANT_BOOL> m_textDrawn;
    VARIANT_BOOL m_textFlag142 = VARIANT_FALSE;
    VARIANT_BOOL m_flag135 = VARIANT_FALSE;
    SHORT m_textOption145 = 0;
    std::vector<ComPtr<IZKRPath>> m_textPaths;
    bool m_textPathsSet = false;
    std::vector<ComPtr<IZKRPath>> m_linkPieces;
    ComPtr<IZKRPath> m_linkUnderlines;
    bool m_linkPathsSet = false;
    std::shared_ptr<ReferenceTextLayout> m_currentText;
    // The text transformation when the current text was laid out.
    Trelmar::Transformation2D m_textTransformationAtLayout;
    // The characters [first, last) a text draw draws, displaced by (x, y).
    struct GlyphSelection {
        LONG first = 0;
        LONG last = 0;
        double x = 0.0;
        double y = 0.0;
    };
    std::optional<GlyphSelection> m_glyphSelection;
    ComPtr<IUnknown> m_lastMaterial;
    LONG m_query74 = 0;
    LONG m_query117 = 0;
    LONG m_exportCounts[3] = {0, 0, 0};
    std::optional<SHORT> m_call122Answer;
    Trelmar::DRect m_testRect;
    bool m_offerTracker = true;
    bool m_offerFWM = false;
    bool m_offerDeviceSettings = true;
    bool m_refuseImages = false;
    ContinueBudget m_continue;
    LONG m_lockDepth = 0;
    std::map<LONG, std::vector<BYTE>> m_buffers;
    LONG m_nextBufferCookie = 1;

    // Export brackets and the canvas's own engine.
    HRESULT OpenExportBracket(const char* kind);
    HRESULT CloseExportBracket(const char* kind);
    ComPtr<ReferenceEngine> m_ownEngine;
    bool m_offerExport = true;
    bool m_markerAsFill = false;
};

}  // namespace ZKR
