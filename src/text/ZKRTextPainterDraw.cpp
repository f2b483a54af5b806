// The text painter's one drawing routine: lays the text out on the canvas,
// then draws the decorations, the halo, the glyph shadow and the text, in
// export groups on export canvases.
#include <cmath>
#include <limits>
#include <vector>

#include "base/ResourceModule.h"
#include "com/Resource.h"
#include "core/canvas/CanvasStateGuard.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/canvas/TextScopeGuard.h"
#include "core/nesting/NestingGuard.h"
#include "engine/background/IZKRBackground.h"
#include "engine/canvas/IZKRBrush.h"
#include "engine/canvas/IZKRCancelTrackerSource.h"
#include "engine/effects/IZKRGeometricEffectChain.h"
#include "engine/export/ExportCalls.h"
#include "engine/persist/MemoryStream.h"
#include "engine/raster/IZKRCanvasImage.h"
#include "engine/raster/IZKRImage.h"
#include "host/CancelTracker.h"
#include "ostrivel/IZKRSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"
#include "symbols/AutoAlignToMapRotation.h"
#include "symbols/ExportCanvas.h"
#include "text/HaloSymbolVisitor.h"
#include "text/SplitTransformationScale.h"
#include "text/TextHighlights.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Handed to PushGraphicState once per draw; whatever changes these transformations later relies on
// that push being popped or handed to the kept text.
constexpr LONG c_PushedState = 0x1E0;  // local, map, page and text transformation
constexpr LONG c_ModeHalo = 0x2;
constexpr LONG c_ModeStateKept = 0x100;

// Closes the export groups this draw opened, innermost first, on every exit.
class ExportGroups {
public:
    explicit ExportGroups(IZKRCanvas* canvas) noexcept : m_canvas(canvas) {}
    ~ExportGroups() {
        for (; m_open > 0; --m_open)
            EndGroup(m_canvas);
    }
    ExportGroups(const ExportGroups&) = delete;
    ExportGroups& operator=(const ExportGroups&) = delete;

    // A group the canvas refused is not closed.
    void Open(LONG id, const OLECHAR* name) {
        if (SUCCEEDED(BeginGroup(m_canvas, id, 0, name)))
            ++m_open;
    }

private:
    IZKRCanvas* m_canvas;
    // A bare count is enough, because EndGroup takes no group id.
    int m_open = 0;
};

// Puts the canvas's transformation back as it was, also when an exception passes.
class CanvasTransformationGuard {
public:
    explicit CanvasTransformationGuard(IZKRCanvas* canvas) noexcept : m_canvas(canvas) {
        // If the canvas cannot report its transformation, m_saved stays false and the destructor
        // leaves the canvas alone instead of writing a default one over it.
        m_saved = SUCCEEDED(m_canvas->get_Transformation(&m_transformation));
    }
    ~CanvasTransformationGuard() {
        if (m_saved)
            m_canvas->put_Transformation(&m_transformation);
    }
    CanvasTransformationGuard(const CanvasTransformationGuard&) = delete;
    CanvasTransformationGuard& operator=(const CanvasTransformationGuard&) = delete;

private:
    IZKRCanvas* m_canvas;
    Trelmar::Transformation2D m_transformation;
    bool m_saved = false;
};

// Ends the canvas's halo block once.
class HaloBlock {
public:
    HaloBlock(IZKRCanvas* canvas, LONG cookie) noexcept : m_canvas(canvas), m_cookie(cookie) {}
    ~HaloBlock() { End(); }
    HaloBlock(const HaloBlock&) = delete;
    HaloBlock& operator=(const HaloBlock&) = delete;
    // May be called more than once: the flag falls after the first call, so the destructor does
    // nothing when DrawOneColourHalo has already ended the block.
    void End() noexcept {
        if (m_open)
            m_canvas->RestoreState(m_cookie);
        m_open = false;
    }

private:
    IZKRCanvas* m_canvas;
    LONG m_cookie;
    bool m_open = true;
};

// The result of get_Modes is not looked at; modes starts at 0, so a call that writes nothing reads
// as a mode that is not set. With modes 0x102, both c_ModeHalo and c_ModeStateKept answer true.
bool HasMode(IZKRCanvas* canvas, LONG mode) {
    LONG modes = 0;
    canvas->get_Modes(&modes);
    return (modes & mode) != 0;
}

}  // namespace

// Returns S_OK both for a finished draw and when there is nothing to draw. The guards below depend
// on their order of declaration: going out, the export groups close first, then the canvas state,
// then the current text is cleared or kept, and last the pushed graphic state is popped, unless
// the kept text took it.
HRESULT ZKRTextPainter::DrawZKRGeometryImpl(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                            zoltGeometryType type, LONG layoutFlags,
                                            const LabelTextMapper::TextParts* textParts,
                                            KeptText* keepCurrentText) {
    if (canvas == nullptr) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    if (geometry == nullptr || type == zoltGeometryType{0})
        return S_OK;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        // Held for the whole draw, the background calls included, since those receive this painter
        // and could call back into it.
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();

        // A standalone background answers for the text itself.
        if (m_ipBackground) {
            VARIANT_BOOL standalone = 0;
            // A background that fails to answer is treated as not standalone, and the painter
            // draws the text itself.
            if (SUCCEEDED(m_ipBackground->get_HandlesText(&standalone)) && standalone) {
                m_ipBackground->SetTextGeometry(geometry, static_cast<LONG>(type));
                // Nothing has been laid out at this point, so the background gets an empty
                // rectangle and the identity instead of real bounds.
                const Trelmar::DRect nothing(kNaN, kNaN, kNaN, kNaN);
                const Trelmar::Transformation2D identity;
                return m_ipBackground->Draw(canvas, static_cast<IZKRTextPainter*>(this), nullptr,
                                            &nothing, &identity, nullptr);
            }
        }

        // A text kept from an earlier call is closed before a new state opens.
        if (keepCurrentText)
            keepCurrentText->Close();
        // The guards below hold raw canvas pointers. This reference is declared before them and so
        // is released after them.
        const ComPtr<IZKRCanvas> ipCanvas(canvas);
        // A failed push returns before the guard exists, so there is nothing to pop.
        const HRESULT pushResult = canvas->PushGraphicState(c_PushedState);
        if (FAILED(pushResult))
            return pushResult;
        GraphicStateGuard pushed(canvas, pushResult);

        // The current text is cleared before the pushed state is popped; a
        // kept text takes the pushed state along, so it never outlives it.
        bool laidOut = false;
        struct ClearText {
            IZKRCanvas* canvas;
            // A reference, because this object is built before the layout runs and its destructor
            // must see the value at the time of leaving.
            const bool& laidOut;
            KeptText* keep;
            GraphicStateGuard& pushed;
            ~ClearText() {
                if (!laidOut)
                    return;
                if (keep) {
                    // The release comes first, so that the guard no longer pops the state that the
                    // kept text now needs.
                    pushed.Release();
                    keep->Keep(canvas);
                } else {
                    canvas->ClearCurrentText();
                }
            }
        } clearText{canvas, laidOut, keepCurrentText, pushed};

        TextObjectParameters params;
        HRESULT hr = PrepareTextObject(canvas, geometry, type, layoutFlags, textParts, params,
                                       m_painterFlagB);
        if (FAILED(hr))
            return hr;
        // No room for the text counts as success. laidOut is still false here, so the exit neither
        // clears nor keeps a text.
        if (hr == S_FALSE || !params.hasRoom)
            return S_OK;
        // From here on every exit, early ones included, clears the current text or passes it to
        // keepCurrentText.
        laidOut = true;

        HRESULT saveResult = S_OK;
        // A constructor cannot return an HRESULT, so the guard reports through saveResult, which
        // has to be checked before anything is drawn.
        CanvasStateGuard state(canvas, &saveResult,
                               !m_bPainterFlagA || HasMode(canvas, c_ModeStateKept));
        if (FAILED(saveResult))
            return saveResult;

        BSTR characters = nullptr;
        if (params.ipFormattedText)
            params.ipFormattedText->Call7(&characters);
        // The characters are copied so that the BSTR can be freed at once. The copy must live to
        // the end of the draw, because the export groups are named with a pointer into it.
        const std::u16string text = characters ? std::u16string(characters) : std::u16string();
        SysFreeString(characters);
        if (text.empty())
            return S_OK;

        // May stay null. Line grouping is then off, and DrawComplexHalo returns before it touches
        // the canvas.
        ComPtr<IZKREngine> ipEngine;
        canvas->get_Engine(ipEngine.Put());

        // The switches, in the order they are decided.
        const bool hasHalo = HasHalo();
        // hasHalo and drawHalo differ when the canvas is already in halo mode: no halo is drawn
        // here, yet the decorations still get hasHalo and make room for one.
        const bool drawHalo = hasHalo && !HasMode(canvas, c_ModeHalo);
        const bool hasShadow = HasGlyphShadow();
        const bool exporting = IsKVWExport(canvas) || IsExportCanvas(canvas, false, false, false);
        bool verticalExport = false;
        if (exporting && m_ipTextFormatting) {
            LONG orientation = 0;
            m_ipTextFormatting->get_Vertical(&orientation);
            verticalExport = orientation == 1;
        }
        bool lineGrouping = false;
        if (exporting && params.kind == c_KindLine && ipEngine) {
            VARIANT_BOOL grouping = 0;
            ipEngine->get_ExportGrouping(&grouping);
            lineGrouping = grouping != 0;
        }
        // Excludes lineGrouping, since the two need opposite kinds. The values 2, 3, 1 for a, b, c
        // split the export; 2, 3, 3 do not, because b equals c, and neither do the zeros left by
        // queries that write nothing.
        bool splitExport = false;
        if (exporting && params.kind != c_KindLine) {
            LONG a = 0, b = 0, c = 0;
            canvas->QueryInt147(&a);
            canvas->QueryInt148(&b);
            canvas->QueryInt149(&c);
            splitExport = a > 1 && b > 1 && b != c;
        }
        const bool highlights = FormattedTextHasHighlights(m_ipFormattedText.Get());
        const bool decorations = m_ipBackground || highlights;

        // Groups stay open until the draw ends, so a later one nests in the earlier ones. A
        // vertical export with decorations and no line grouping or split opens 26, 27 and 28, and
        // closes three groups on the way out.
        ExportGroups groups(canvas);
        if (drawHalo || hasShadow || decorations) {
            if (exporting && !lineGrouping && !splitExport)
                groups.Open(26, u"");
            if (exporting && decorations)
                groups.Open(27, u"");
        }

        // Decorations go first so that the halo, the shadow and the text are painted over them.
        if (decorations) {
            hr = DrawDecorations(canvas, geometry, type, layoutFlags, params, highlights, hasHalo);
            if (FAILED(hr))
                return hr;
        }

        const OLECHAR* name = text.c_str();
        if (lineGrouping)
            groups.Open(9, name);
        if (splitExport)
            groups.Open(25, u"");
        if (verticalExport)
            groups.Open(28, name);

        const double x = params.originX;
        const double y = params.originY;
        const VARIANT_BOOL asGeometry =
            m_bDrawGlyphsAsGeometry ? VARIANT_BOOL(-1) : VARIANT_BOOL(0);
        if (drawHalo) {
            ComPtr<IZKRColor> ipHaloColor;
            {
                // The visitor looks through the halo symbol for colours. Only a count of exactly
                // one allows the simple halo that the canvas makes itself; any other count goes to
                // the outline-based halo.
                HaloSymbolVisitor visitor;
                const ComPtr<IZKRVisitable> visitable =
                    QueryAs<IZKRVisitable>(m_ipHaloSymbol.Get());
                if (visitable) {
                    short stop = 0;
                    visitable->Accept(&visitor, &stop);
                }
                if (visitor.Found() == 1)
                    ipHaloColor = visitor.Color();
            }
            // That method also draws the shadow and the text and sets m_textDrawn, so carrying on
            // from here would draw the text twice.
            if (ipHaloColor)
                return DrawOneColourHalo(canvas, ipHaloColor.Get(), x, y, asGeometry);
            DrawComplexHalo(canvas, ipEngine.Get(), params, hasShadow);
        }

        // Drawn before the text, which then covers it where they overlap. With x at 10 and an
        // offset of 2, the shadow starts at 12.
        if (hasShadow) {
            ComPtr<IZKRBrush> ipBrush;
            canvas->get_Brush(ipBrush.Put());
            if (ipBrush) {
                ipBrush->put_Effect(0);
                ipBrush->putref_Color(m_ipGlyphShadowColor.Get());
            }
            canvas->DrawTextAt(x + m_glyphShadowOffsetX, y + m_glyphShadowOffsetY, -1, asGeometry);
        }
        hr = canvas->DrawTextAt(x, y, 0, asGeometry);
        if (FAILED(hr))
            return hr;

        // Stays 0 when the formatted text does not offer the extended interface, and then no
        // overflow marker is drawn.
        LONG notComplete = 0;
        if (const ComPtr<IZKRFormattedTextEx> ex =
                QueryAs<IZKRFormattedTextEx>(params.ipFormattedText.Get()))
            ex->Query67(&notComplete);
        VARIANT_BOOL drawn = 0;
        // Kept in its own variable because it is the result of the whole draw, while hr is reused
        // for the marker.
        const HRESULT drawnResult = canvas->get_TextDrawn(&drawn);
        m_textDrawn = drawn;
        VARIANT_BOOL flag142 = 0;
        canvas->get_TextFlag142(&flag142);
        // The marker needs exactly S_OK, not just any success code. The kind is compared by order,
        // so the place of a new kind constant relative to c_KindBox decides whether it can get a
        // marker.
        if (notComplete != 0 && drawnResult == S_OK && params.kind <= c_KindBox &&
            m_bShowOverflowMarker && !drawn && !IsExportCanvas(canvas, true, false, false) &&
            flag142) {
            hr = DrawOverflowMarker(canvas, geometry, params);
            if (FAILED(hr))
                return hr;
        }
        return drawnResult;
    });
}

// Estimates the text's bounds, scales them, and then goes one of two ways: a background receives
// the highlights and draws everything, or the highlight shapes are drawn here directly. The caller
// ensures that at least one of the two is present.
HRESULT ZKRTextPainter::DrawDecorations(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                        zoltGeometryType type, LONG layoutFlags,
                                        TextObjectParameters& params, bool highlights,
                                        bool hasHalo) {
    LONG kind = 1;
    if (m_ipBackground)
        m_ipBackground->get_Kind12(&kind);
    Trelmar::DRect rect(kNaN, kNaN, kNaN, kNaN);
    Trelmar::Transformation2D T;
    HRESULT hr = EstimateTextObjectBounds(
        canvas, params, rect, T, type == zoltGeometryType{1} ? 0 : 2, nullptr, true, kind != 2);
    if (FAILED(hr))
        return hr;
    // A turned point text is decorated by its box, not by the turned glyphs' bounds.
    if (params.kind == c_KindPoint && TextRotation() != 0.0) {
        // The box keeps the centre of the bounds but takes the unturned width and height. Bounds
        // (0, 0)-(10, 10) with width 12 and height 4 give (-1, 3)-(11, 7); a halo of 1 then widens
        // this to (-2, 2)-(12, 8).
        const double cx = (rect.xmin + rect.xmax) * 0.5;
        const double cy = (rect.ymin + rect.ymax) * 0.5;
        rect = Trelmar::DRect(cx - params.width * 0.5, cy - params.height * 0.5,
                              cx + params.width * 0.5, cy + params.height * 0.5);
        if (hasHalo) {
            rect.xmin -= m_haloSize;
            rect.ymin -= m_haloSize;
            rect.xmax += m_haloSize;
            rect.ymax += m_haloSize;
            // A negative halo size can turn a small box inside out: a width of 4 centred on 0 with
            // a halo of -3 gives xmin 1 and xmax -1. Such a box is made empty.
            if (rect.xmin > rect.xmax || rect.ymin > rect.ymax)
                rect = Trelmar::DRect(kNaN, kNaN, kNaN, kNaN);
        }
    }
    Trelmar::Transformation2D S, R;
    // The scale part S goes into the rectangle itself, and the remainder R is passed to the
    // background's Draw. Applying T as a whole to the rectangle would count R twice there.
    SplitTransformationScale(T, S, R);
    if (!rect.IsEmpty())
        rect = S.ApplyToRect(rect);
    // Starts as the scaled rectangle, so the background has a valid one even when there are no
    // highlights to set up.
    Trelmar::DRect textRect = rect;

    TextHighlights collector(static_cast<IZKRTextPainter*>(this));
    if (highlights) {
        hr = collector.SetupTextHighlights(
            canvas, geometry, static_cast<unsigned long>(layoutFlags), rect,
            m_ipBackground != nullptr, TextRotationCos(), TextRotationSin(), textRect);
        if (FAILED(hr))
            return hr;
    }
    HRESULT scopeResult = S_OK;
    if (m_ipBackground) {
        // The background is given pointers into these arrays, so they must stay alive and
        // unchanged until its Draw has returned.
        std::vector<IZKRPaintSymbol*> symbols;
        std::vector<IZKRPath*> shapes;
        const size_t count = highlights ? collector.Count() : 0;
        // A null symbol is passed along too, which keeps symbols and shapes paired by index.
        for (size_t i = 0; i < count; ++i) {
            symbols.push_back(collector.Symbol(i));
            shapes.push_back(collector.Shape(i));
        }
        // Also called with a count of 0, so each draw states its own highlights.
        m_ipBackground->SetHighlights(symbols.data(), shapes.data(), static_cast<LONG>(count));
        TextScopeGuard scope(canvas, &scopeResult);
        if (FAILED(scopeResult))
            return scopeResult;
        return m_ipBackground->Draw(canvas, static_cast<IZKRTextPainter*>(this), nullptr, &textRect,
                                    &R, params.kind == c_KindArea ? &params.areaRotation : nullptr);
    }
    TextScopeGuard scope(canvas, &scopeResult);
    if (FAILED(scopeResult))
        return scopeResult;
    // The highlight shapes are in device space.
    CanvasTransformationGuard transformation(canvas);
    const Trelmar::Transformation2D identity;
    canvas->put_Transformation(&identity);
    // Reached only with highlights set, because the background branch has returned. Draw results
    // are not checked: a highlight that fails does not stop the text.
    for (size_t i = 0; i < collector.Count(); ++i) {
        IZKRPaintSymbol* symbol = collector.Symbol(i);
        if (!symbol)
            continue;
        symbol->SetupCanvas(canvas);
        symbol->Draw(canvas, collector.Shape(i), -1);
    }
    return S_OK;
}

// The canvas makes the halo itself around whatever is drawn between BeginHalo and the end of the
// block. The shadow is drawn inside the block as well, so it gets a halo too. Any early return
// ends the block through its destructor.
HRESULT ZKRTextPainter::DrawOneColourHalo(IZKRCanvas* canvas, IZKRColor* color, double x, double y,
                                          VARIANT_BOOL asGeometry) {
    LONG cookie = 0;
    HRESULT hr = canvas->BeginHalo(m_haloSize, color, &cookie);
    if (FAILED(hr))
        return hr;
    HaloBlock block(canvas, cookie);
    // A canvas that paints the halo in its own pass wants the text again
    // outside the block.
    const bool haloPass = HasMode(canvas, c_ModeHalo);
    for (int pass = 0; pass < (haloPass ? 2 : 1); ++pass) {
        // The block must end before the second pass, or the plain text would be drawn into the
        // halo again.
        if (pass == 1)
            block.End();
        if (HasGlyphShadow()) {
            ComPtr<IZKRBrush> ipBrush;
            canvas->get_Brush(ipBrush.Put());
            if (ipBrush)
                ipBrush->putref_Color(m_ipGlyphShadowColor.Get());
            hr = canvas->DrawTextAt(x + m_glyphShadowOffsetX, y + m_glyphShadowOffsetY, -1,
                                    asGeometry);
            if (FAILED(hr))
                return hr;
        }
        hr = canvas->DrawTextAt(x, y, 0, asGeometry);
        if (FAILED(hr))
            return hr;
    }
    VARIANT_BOOL drawn = 0;
    hr = canvas->get_TextDrawn(&drawn);
    m_textDrawn = drawn;
    return hr;
}

// Appends the outlines of the canvas's current text, placed at x and y, to glyphs. The text must
// be laid out already. A canvas that succeeds without giving an enumerator adds nothing.
HRESULT ZKRTextPainter::AddTextPaths(IZKRCanvas* canvas, double x, double y,
                                     IZKRMultiPath* glyphs) {
    ComPtr<IZKRTextPathEnum> paths;
    HRESULT hr = canvas->GetTextPathEnum(x, y, 0, paths.Put());
    if (FAILED(hr) || !paths)
        return hr;
    for (;;) {
        // Declared inside the loop so that each round starts with an empty pointer and a stale
        // path cannot be added twice.
        ComPtr<IZKRPath> path;
        VARIANT_BOOL fetched = 0;
        // Anything but S_OK ends the loop as a success, with the outlines gathered so far.
        if (paths->Next(path.Put(), &fetched) != S_OK || !path)
            return S_OK;
        canvas->FlattenPath(path.Get());
        hr = glyphs->AddPath(-1, path.Get());
        if (FAILED(hr))
            return hr;
    }
}

// Builds the halo from the glyph outlines: they are collected in one multipath, combined into a
// single path, and the halo symbol is drawn around that path.
HRESULT ZKRTextPainter::DrawComplexHalo(IZKRCanvas* canvas, IZKREngine* engine,
                                        const TextObjectParameters& params, bool hasShadow) {
    if (!engine)
        return E_POINTER;
    canvas->ResetTransformation();
    ComPtr<IZKRMultiPath> glyphs;
    HRESULT hr = engine->CreateMultiPath(glyphs.Put());
    if (FAILED(hr))
        return hr;
    hr = AddTextPaths(canvas, params.originX, params.originY, glyphs.Get());
    // The shadow's outlines join the same multipath, so one halo encloses both instead of two
    // overlapping ones.
    if (SUCCEEDED(hr) && hasShadow)
        hr = AddTextPaths(canvas, params.originX + m_glyphShadowOffsetX,
                          params.originY + m_glyphShadowOffsetY, glyphs.Get());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRPath> merged;
    hr = engine->CreatePath(merged.Put());
    if (FAILED(hr))
        return hr;
    // Stays null for a canvas that offers no tracker, and is passed on as null.
    ComPtr<ICancelTracker> tracker;
    if (const ComPtr<IZKRCancelTrackerSource> source = QueryAs<IZKRCancelTrackerSource>(canvas))
        source->get_CancelTracker(tracker.Put());
    // When the outlines cannot be combined the halo is left out, and the transformation is still
    // put back below.
    if (SUCCEEDED(glyphs->Clip34(merged.Get(), 1, tracker.Get(), 0, 1000.0))) {
        hr = DrawHaloSymbolAround(canvas, merged.Get());
        if (FAILED(hr))
            return hr;
    }
    // The shadow and the text are drawn next and need the transformation from the layout, which
    // was reset above.
    canvas->put_Transformation(&params.preparation);
    return S_OK;
}

// Lends the halo symbol a buffer effect of m_haloSize, draws the outline with it and takes the
// effect away again. The symbol is altered during the draw, so the same symbol must not be drawn
// elsewhere meanwhile. A missing effect object leaves out the halo and returns S_OK.
HRESULT ZKRTextPainter::DrawHaloSymbolAround(IZKRCanvas* canvas, IZKRPath* outline) {
    if (!m_ipHaloBufferEffect) {
        // Made once and kept: the next halo of this painter reuses it.
        ComPtr<IZKRBufferEffect> effect;
        if (FAILED(QonCreateInstance(CLSID_ZKRBufferEffect, nullptr, 0x17,
                                     iid_of<IZKRBufferEffect>(), effect.PutVoid())) ||
            !effect)
            return S_OK;
        // Stored only after a successful creation, so a failed one is tried again at the next
        // halo.
        m_ipHaloBufferEffect = effect;
    }
    // Set on every call, because the effect is reused and m_haloSize may have changed since.
    HRESULT hr = m_ipHaloBufferEffect->put_Distance(m_haloSize);
    if (FAILED(hr))
        return hr;
    const ComPtr<IZKRGeometricEffect> buffer =
        QueryAs<IZKRGeometricEffect>(m_ipHaloBufferEffect.Get());
    IZKRSymbol* symbol = m_ipHaloSymbol.Get();
    if (!buffer || !symbol)
        return S_OK;

    ComPtr<IZKRGeometricEffect> own;
    symbol->get_GeometricEffect(own.Put());
    // Also records which case applied: still null after the drawing means that the symbol had no
    // effect and the buffer was set directly.
    ComPtr<IZKRGeometricEffectChain> chain;
    if (!own) {
        symbol->putref_GeometricEffect(buffer.Get());
    } else {
        chain = QueryAs<IZKRGeometricEffectChain>(own.Get());
        if (!chain) {
            // A single effect is wrapped in a chain of its own, which stays.
            if (FAILED(QonCreateInstance(CLSID_ZKRGeometricEffectChain, nullptr, 0x17,
                                         iid_of<IZKRGeometricEffectChain>(), chain.PutVoid())) ||
                !chain || FAILED(chain->AddEffect(own.Get())))
                return S_OK;
            const ComPtr<IZKRGeometricEffect> wrapper = QueryAs<IZKRGeometricEffect>(chain.Get());
            if (!wrapper || FAILED(symbol->putref_GeometricEffect(wrapper.Get())))
                return S_OK;
        }
        // The buffer goes ahead of the symbol's own effects. A chain of A, B becomes buffer, A, B
        // for the drawing, and removing index 0 afterwards gives A, B again.
        if (FAILED(chain->InsertEffect(buffer.Get(), 0)))
            return S_OK;
    }
    {
        // Scoped so that the alignment ends before the symbol's effects are changed back.
        const AutoAlignToMapRotation align(canvas,
                                           m_bPainterFlagC ? VARIANT_BOOL(-1) : VARIANT_BOOL(0));
        symbol->SetupCanvas(canvas);
        symbol->DrawZKRPath(canvas, outline, -1);
    }
    if (chain)
        chain->RemoveEffect(0);
    else
        symbol->putref_GeometricEffect(nullptr);
    return S_OK;
}

// Finds a place for the marker from the geometry, loads one of two PNG resources and draws it
// there. A geometry that is neither path nor multipath gets no marker, and neither does a missing
// picture; both count as success, since the text is already drawn.
HRESULT ZKRTextPainter::DrawOverflowMarker(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                           const TextObjectParameters& params) {
    const ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry);
    const ComPtr<IZKRMultiPath> multiPath = path ? nullptr : QueryAs<IZKRMultiPath>(geometry);
    if (!path && !multiPath)
        return S_OK;

    Trelmar::DRect box(kNaN, kNaN, kNaN, kNaN);
    Trelmar::DPoint marker(kNaN, kNaN);
    // Only box text fills the rectangle. For other kinds it stays empty, which sends the code
    // below to the path's points.
    if (path && params.kind == c_KindBox)
        path->QueryBounds(&box);
    if (path && box.IsEmpty()) {
        ComPtr<IZKRPath> points = path;
        LONG storage = 0;
        path->get_Kind48(&storage);
        // The path is flattened on a clone, because the geometry belongs to the caller and must
        // not change. The step uses a tenth of the canvas tolerance, so a tolerance of 2 gives
        // 0.2.
        if (storage == 0) {
            double tolerance = 0.0;
            HRESULT hr = canvas->get_Tolerance(&tolerance);
            ComPtr<IZKRPath> copy;
            if (SUCCEEDED(hr))
                hr = path->ClonePath(copy.Put());
            if (SUCCEEDED(hr))
                hr = copy->Flatten(tolerance * 0.1, -1, -1, -1);
            if (FAILED(hr))
                return hr;
            points = copy;
        }
        LONG count = 0;
        HRESULT hr = points->get_PointCount(&count);
        if (FAILED(hr))
            return hr;
        if (count > 0) {
            std::vector<Trelmar::DPoint> xy(static_cast<size_t>(count));
            std::vector<LONG> flags(static_cast<size_t>(count));
            hr = points->QueryPoints(xy.data(), flags.data(), count);
            if (FAILED(hr))
                return hr;
            // Vertices flagged 8 do not move the marker; the first one always counts.
            marker = xy[0];
            for (size_t i = 1; i < xy.size(); ++i) {
                if (flags[i] == 8)
                    continue;
                // Collects the largest x and the smallest y separately, so the result need not be
                // a vertex. The points (0, 3), (6, 5), (4, 1) give (6, 1); with the last one
                // flagged 8 they give (6, 3).
                marker.x = std::max(marker.x, xy[i].x);
                marker.y = std::min(marker.y, xy[i].y);
            }
        }
    } else if (multiPath) {
        double value = 0.0;
        multiPath->Query17(0, &marker, &value);
    }

    // Decides both the picture and its placement: at a corner of the box, or centred on the marker
    // point.
    const bool inBox = !box.IsEmpty();
    HMODULE module = zolt::ResourceModule();
    const WORD id = inBox ? 205 : 245;
    ComPtr<IStream> stream;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), u"PNG")) {
        HGLOBAL loaded = LoadResource(module, found);
        const DWORD size = SizeofResource(module, found);
        // Each lookup step may fail and then leaves the stream null, which is handled once below.
        // The resource memory belongs to the module and is not freed here.
        if (const void* bytes = loaded ? LockResource(loaded) : nullptr)
            CreateZKRMemoryStreamOnMemory(bytes, size, false, stream.Put());
    }
    ComPtr<IZKRImage> image;
    if (stream)
        QonCreateInstance(CLSID_ZKRImage, nullptr, 0x17, iid_of<IZKRImage>(), image.PutVoid());
    if (!stream || !image) {
        ZOLT_REPORT("ipZKRImage");
        return S_OK;
    }
    STATSTG stat{};
    // Only the size is needed; STATFLAG_NONAME keeps Stat from allocating a name that would have
    // to be freed.
    stream->Stat(&stat, STATFLAG_NONAME);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    image->LoadFromStream(u"png", stream.Get(), stat.cbSize.QuadPart, -1);

    ComPtr<IZKRCanvasImage> canvasImage;
    canvas->CreateImage(image.Get(), nullptr, nullptr, -1, canvasImage.Put());
    if (!canvasImage)
        return S_OK;
    double w = 0.0, h = 0.0;
    canvasImage->QuerySize(&w, &h);

    // The marker keeps its pixel size whatever the map scale.
    Trelmar::Transformation2D current, map;
    canvas->get_Transformation(&current);
    canvas->get_MapTransformation(&map);
    // Inverted, the combined transformation leads from device units back to the units of the
    // destination rectangle.
    const Trelmar::Transformation2D inverse = (map * current).Inverse();
    const double a = inverse.m11, b = inverse.m12, c = inverse.m21, d = inverse.m22;
    // Length of one pixel in drawing units, taken from the longer of the two transformed diagonals
    // so that a rotation does not change it. A plain inverse scale of 0.5 gives sqrt((0.25 + 0.25)
    // / 2) = 0.5, so a picture 16 pixels wide becomes 8 units wide.
    const double L = std::sqrt(
        std::max((a + b) * (a + b) + (c + d) * (c + d), (a - b) * (a - b) + (c - d) * (c - d)) /
        2.0);
    const double sw = w * L;
    const double sh = h * L;
    // In a box the picture starts at (xmax, ymin) and grows towards larger x and y, outside the
    // right edge: xmax 100, ymin 20 and a size of 8 give (100, 20)-(108, 28).
    const Trelmar::DRect destination =
        inBox ? Trelmar::DRect(box.xmax, box.ymin, box.xmax + sw, box.ymin + sh)
              : Trelmar::DRect(marker.x - sw * 0.5, marker.y - sh * 0.5, marker.x + sw * 0.5,
                               marker.y + sh * 0.5);
    canvas->DrawImage(canvasImage.Get(), 0, 0, static_cast<LONG>(w), static_cast<LONG>(h),
                      &destination, 1);
    return S_OK;
}

}  // namespace ZKR
