// The graphic's drawing: the effects around the primitives (clip, group,
// material, shadow with its halo, halo), the halo pre-pass of multilayer
// markers, the plain pass and the cached fast path.
//
// Every bracket the drawing opens is held by a guard that closes it only
// when its opening succeeded, in reverse order of opening; a failed opening
// opens nothing and closes nothing.
#include <map>
#include <utility>

#include "core/canvas/CanvasBracketGuard.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "graphics/ZKRGraphic.h"
#include "ostrivel/IZKRMultilayerMarkerSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "symbols/AutoAlignToMapRotation.h"
#include "symbols/ExportCanvas.h"

namespace ZKR {

namespace {

// Draws a graphic's primitives on a canvas, wrapped in whichever effects the canvas modes allow.
// DrawEx takes the cached path only when no listed mode is set and the graphic has no effect, and
// otherwise relies on Draw, which opens clip, group and material and then runs the shadow, halo
// and plain passes in that order. Each pass ends in DrawPrimitives, which walks the list and
// leaves symbols to DrawSymbolPrimitive. An ordinary draw failure does not end a walk; a
// cancellation or a nesting refusal does, and the caller is told of it.
constexpr LONG c_ModeNoGroup = 0x1;
constexpr LONG c_ModePlain = 0x2;     // no group, material or halo pass
constexpr LONG c_ModeHaloOnly = 0x4;  // no group, shadow, nor plain pass after a halo
constexpr LONG c_ModeNoMaterial = 0x400;
constexpr LONG c_ClipKind = 4;
constexpr LONG c_ShadowStateFlags = 64;  // the map transformation

// The opacity product at which a group would draw nothing visible.
bool Invisible(double transparency) {
    // A transparency of 0.99999 gives about 65534.34 and still draws; 0.999995 gives about
    // 65534.67 and counts as invisible.
    return transparency * 65535.0 >= 65534.5;
}

// The rectangle grown on each side by (factor - 1)/2 of its extent plus
// value; empty when it comes out inverted.
Trelmar::DRect Grown(const Trelmar::DRect& bounds, double factor, double value) {
    if (bounds.IsEmpty())
        return bounds;
    // For a 100 by 50 rectangle at the origin, factor 1.5 and value 2 give k = 0.25, so x runs
    // from -27 to 127 and y from -14.5 to 64.5.
    const double k = (factor - 1.0) * 0.5;
    const double w = bounds.xmax - bounds.xmin;
    const double h = bounds.ymax - bounds.ymin;
    const Trelmar::DRect grown(bounds.xmin - w * k - value, bounds.ymin - h * k - value,
                               bounds.xmax + w * k + value, bounds.ymax + h * k + value);
    // A negative value can push the edges past each other: with factor 1 and value -30 a height of
    // 50 would run from 30 to 20. The negated comparisons also turn NaN edges into the empty
    // rectangle.
    if (!(grown.xmin <= grown.xmax) || !(grown.ymin <= grown.ymax))
        return Trelmar::DRect::Empty();
    return grown;
}

// Puts the material on the canvas and takes it off at the end, only after
// its set-up answered S_OK.
class MaterialGuard {
public:
    MaterialGuard() = default;
    ~MaterialGuard() {
        // The material pointer doubles as the flag that there is something to undo; it stays null
        // when the set-up gave any other answer.
        if (m_material)
            m_material->ResetCanvas(m_canvas.Get(), m_cookie);
    }
    MaterialGuard(const MaterialGuard&) = delete;
    MaterialGuard& operator=(const MaterialGuard&) = delete;
    void Setup(IZKRMaterial* material, IZKRCanvas* canvas) {
        LONG cookie = -1;
        if (material->SetupCanvas(canvas, &cookie) == S_OK) {
            m_material = material;
            m_canvas = canvas;
            m_cookie = cookie;
        }
    }

private:
    ComPtr<IZKRMaterial> m_material;
    ComPtr<IZKRCanvas> m_canvas;
    LONG m_cookie = -1;
};

}  // namespace

bool ZKRGraphic::HaloShown() const {
    // Both parts are needed: a size without a colour, or a colour with a zero, negative or NaN
    // size, shows no halo.
    return m_ipHaloColor && m_haloSize > 0;
}

bool ZKRGraphic::ShadowShown() const {
    // An offset on one axis is enough; with both at zero the shadow would lie exactly under the
    // graphic.
    return m_ipShadowColor && (m_shadowOffsetX != 0 || m_shadowOffsetY != 0);
}

// Finds the part of the canvas the primitives can touch and returns false when that part has no
// area. Draw uses the answer both to skip the whole graphic and to limit the clip around a group
// or material.
bool ZKRGraphic::ClipRectangle(IZKRCanvas* canvas, Trelmar::DRect* clip) {
    Trelmar::Transformation2D transform;
    canvas->get_Transformation(&transform);
    Trelmar::DRect united;
    // The last symbol and geometry are remembered so that neighbouring entries sharing them are
    // not queried again. Plain pointers suffice because the list holds the references during the
    // walk.
    IZKRSymbol* lastSymbol = nullptr;
    IZKRGeometry* lastGeometry = nullptr;
    double factor = 1.0;
    double value = 0.0;
    Trelmar::DRect bounds;
    for (const Primitive& entry : m_primitives) {
        if (!entry.geometry)
            continue;
        if (entry.symbol) {
            if (!IsSameObject(entry.symbol.Get(), lastSymbol)) {
                factor = 1.0;
                value = 0.0;
                entry.symbol->QueryInflateCoefs(&factor, &value);
                lastSymbol = entry.symbol.Get();
            }
        } else {
            // The next symbol is asked again.
            lastSymbol = nullptr;
            factor = 1.0;
            value = 0.0;
            if (entry.textPainter) {
                entry.textPainter->QueryInflateCoefs(&factor, &value);
                ComPtr<IZKRBackground> background;
                entry.textPainter->get_Background(background.Put());
                if (background) {
                    Trelmar::DRect text;
                    entry.textPainter->QueryBounds(canvas, entry.textGeometry.Get(),
                                                   entry.textGeometryType, zoltZKRBoundsType(0),
                                                   &text);
                    // The text background's bounds join the union as they are, since the inflation
                    // below applies only to the entry's geometry.
                    united.Union(text);
                }
            }
        }
        // The transformed bounds are kept ungrown, because the same geometry may follow with
        // another symbol and so with other coefficients.
        if (!IsSameObject(entry.geometry.Get(), lastGeometry)) {
            bounds.SetEmpty();
            entry.geometry->QueryTransformedBounds(&transform, &bounds);
            lastGeometry = entry.geometry.Get();
        }
        united.Union(Grown(bounds, factor, value));
    }
    Trelmar::DRect visible;
    canvas->QueryVisibleBounds(&visible);
    // With a visible area of 0 to 800 and primitives spanning 700 to 900 in x, only 700 to 800 is
    // left to clip to.
    visible.Intersect(united);
    *clip = visible;
    return !visible.IsEmpty() && visible.xmin != visible.xmax && visible.ymin != visible.ymax;
}

// Draws the primitives inside a halo bracket, which the guard closes after the last one. When the
// bracket does not open nothing is drawn and the answer is S_OK, so the caller goes on with its
// next pass.
HRESULT ZKRGraphic::DrawInHalo(IZKRCanvas* canvas) {
    CanvasBracketGuard halo(canvas);
    if (!halo.Open(canvas->BeginHalo(m_haloSize, m_ipHaloColor.Get(), halo.CookieSlot())))
        return S_OK;
    return DrawPrimitives(canvas, 0);
}

HRESULT ZKRGraphic::Draw(IZKRCanvas* canvas) {
    if (m_primitives.empty())
        return S_OK;
    ZOLT_CHECK_POINTER(canvas);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    LONG modes = 0;
    canvas->get_Modes(&modes);
    // A group is needed for transparency or for a blending mode other than 1. With transparency
    // 0.4, mode 1 and no canvas modes set, the group opens below with opacity 0.6.
    const bool groupWanted = (m_transparency > 0 || m_blendingMode != 1) &&
                             (modes & (c_ModeNoGroup | c_ModePlain | c_ModeHaloOnly)) == 0;
    // This exit depends on the group: when a mode bars groups, even a fully transparent graphic
    // goes on to be drawn.
    if (groupWanted && Invisible(m_transparency))
        return S_OK;
    const bool useMaterial = m_ipMaterial && (modes & (c_ModeNoMaterial | c_ModePlain)) == 0;

    // Declared in opening order: they close in reverse.
    CanvasBracketGuard clip(canvas);
    CanvasBracketGuard group(canvas);
    // Declared last, so the material leaves the canvas before the group and the clip around it are
    // closed.
    MaterialGuard material;
    if (groupWanted || useMaterial) {
        if (groupWanted && IsExportCanvas(canvas, false, false, false))
            AvoidDuplicateClipPath(canvas);
        Trelmar::DRect rect;
        if (!ClipRectangle(canvas, &rect))
            return S_OK;
        // The rectangle is set only inside an opened bracket, because otherwise nothing would end
        // its effect on the canvas.
        if (clip.Open(canvas->BeginClip(c_ClipKind, clip.CookieSlot())))
            canvas->SetClipRect(&rect);
        if (groupWanted) {
            const HRESULT hr = canvas->BeginTransparencyGroup(
                1.0 - m_transparency, static_cast<LONG>(m_blendingMode), group.CookieSlot());
            // Only a cancellation ends the drawing here; after any other failure to open, the
            // primitives are drawn without the group.
            if (hr == ZKR_E_CANCELED)
                return hr;
            // Closing the clip closes the group opened inside it.
            if (group.Open(hr) && clip.IsOpen())
                group.Release();
        }
    }
    if (useMaterial)
        material.Setup(m_ipMaterial.Get(), canvas);

    // Code below may meet the nesting bound and still return success, so the refusal count is
    // compared as well as the result. If it reads 5 here and 6 after a pass, something inside was
    // refused and the drawing stops.
    const unsigned refusals = NestingGuard::Refusals();
    const auto stopped = [&](HRESULT hr) {
        return hr == ZKR_E_CANCELED || NestingGuard::Refusals() != refusals;
    };
    const auto stopResult = [&](HRESULT hr) {
        return hr == ZKR_E_CANCELED ? hr : NestingGuard::Failure();
    };
    // The shadow goes first so that the halo and the primitives land on top of it.
    if (ShadowShown() && (modes & c_ModeHaloOnly) == 0) {
        // A shadow that cannot be offset or coloured is not drawn.
        GraphicStateGuard state(canvas, canvas->PushGraphicState(c_ShadowStateFlags));
        if (SUCCEEDED(state.PushResult())) {
            // The offset applies inside the pushed state, so the pop below brings the map
            // transformation back for the later passes.
            canvas->OffsetMapTransformation(m_shadowOffsetX, m_shadowOffsetY);
            CanvasBracketGuard colour(canvas);
            HRESULT hr = S_OK;
            if (colour.Open(canvas->Call99(nullptr, m_ipShadowColor.Get(), colour.CookieSlot()))) {
                // The shadow carries the halo's shape whatever the mode.
                hr = HaloShown() ? DrawInHalo(canvas) : DrawPrimitives(canvas, 0);
            }
            // The colour bracket was opened inside the pushed state and so closes before the pop.
            // Both end before the stop check and before the unshifted passes.
            colour.Close();
            state.Pop();
            if (stopped(hr))
                return stopResult(hr);
        }
    }
    // The halo pass also draws every primitive, and the plain pass then covers it. If halo-only is
    // set but no halo is shown, the plain pass below still runs.
    if (HaloShown() && (modes & c_ModePlain) == 0) {
        const HRESULT hr = DrawInHalo(canvas);
        if (stopped(hr))
            return stopResult(hr);
        if (modes & c_ModeHaloOnly)
            return S_OK;
    }
    const HRESULT hr = DrawPrimitives(canvas, 0);
    // An ordinary failure from the primitives becomes S_OK, whereas DrawEx's direct path returns
    // the result of DrawPrimitives unchanged.
    return stopped(hr) ? stopResult(hr) : S_OK;
}

// The image size limit takes effect only on the direct path to DrawPrimitives; every route through
// Draw passes 0, which turns cached drawing off.
HRESULT ZKRGraphic::DrawEx(IZKRCanvas* canvas, LONG maxCachedImageSize) {
    if (m_primitives.empty())
        return S_OK;
    ZOLT_CHECK_POINTER(canvas);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    LONG modes = 0;
    canvas->get_Modes(&modes);
    if (modes & (c_ModeNoGroup | c_ModePlain | c_ModeHaloOnly | c_ModeNoMaterial))
        return Draw(canvas);
    // The negated comparison treats a NaN transparency as opaque, in agreement with the group test
    // in Draw.
    if (!(m_transparency > 0) && m_blendingMode == 1) {
        if (!m_ipMaterial && !ShadowShown() && !HaloShown())
            return DrawPrimitives(canvas, maxCachedImageSize);
        return Draw(canvas);
    }
    if (Invisible(m_transparency))
        return S_OK;
    return Draw(canvas);
}

// Draws all primitives once, in list order, preceded in mode 1 by a pass for marker halos. The
// returned result is that of the latest call that wrote one, unless a refusal replaces it.
HRESULT ZKRGraphic::DrawPrimitives(IZKRCanvas* canvas, LONG maxCachedImageSize) {
    const AutoAlignToMapRotation align(canvas, m_alignToMapRotation);
    VARIANT_BOOL overrideFlag = VARIANT_FALSE;
    canvas->get_OverrideFlag(&overrideFlag);
    HRESULT result = S_OK;
    ComPtr<IZKRSymbol> lastSymbol;
    const unsigned refusals = NestingGuard::Refusals();
    // This check also writes: a refusal found here overwrites the result, even a successful one.
    const auto stopped = [&] {
        if (NestingGuard::Refusals() != refusals)
            result = NestingGuard::Failure();
        return result == ZKR_E_CANCELED || NestingGuard::Refusals() != refusals;
    };

    if (m_haloPrePassMode == 1) {
        // Each (geometry, symbol) pair draws its halo once per call.
        using Key = std::pair<IZKRGeometry*, IZKRSymbol*>;
        // The values hold references to both objects, so no address used in a key can be freed and
        // reused while the map lives.
        std::map<Key, std::pair<ComPtr<IZKRGeometry>, ComPtr<IZKRSymbol>>> drawn;
        const HRESULT walked = Qon::CallAtBoundary([&] {
            for (const Primitive& entry : m_primitives) {
                if (stopped())
                    break;
                if (!entry.symbol || !entry.geometry)
                    continue;
                const ComPtr<Ostrivel::ICPPZKRMultilayerMarkerSymbol> multilayer =
                    QueryAs<Ostrivel::ICPPZKRMultilayerMarkerSymbol>(entry.symbol.Get());
                const Key key{entry.geometry.Get(), entry.symbol.Get()};
                if (!multilayer || drawn.count(key) != 0)
                    continue;
                const LONG complexHalo = multilayer->GetComplexHaloLayerIndex();
                const bool simpleHalo = multilayer->HasSimpleHalo();
                // The index, when not negative, names the one layer drawn in this pass. With both
                // kinds of halo present the condition is reported and the complex one is used.
                if (complexHalo >= 0) {
                    if (simpleHalo) {
                        ZOLT_REPORT(
                            "(!has_complex_halo && !has_simple_halo) || (has_complex_halo && "
                            "!has_simple_halo) || (!has_complex_halo && has_simple_halo)");
                    }
                    multilayer->SetHaloPass(2);
                    DrawSymbolPrimitive(entry, complexHalo, canvas, maxCachedImageSize, &result,
                                        &lastSymbol, overrideFlag);
                    multilayer->SetHaloPass(0);
                } else if (simpleHalo) {
                    multilayer->SetHaloPass(3);
                    DrawSymbolPrimitive(entry, -1, canvas, maxCachedImageSize, &result, &lastSymbol,
                                        overrideFlag);
                    // The pass is set on the symbol itself, which other primitives may share, so
                    // it returns to 0 before anything else uses it.
                    multilayer->SetHaloPass(0);
                }
                // Pairs without any halo are recorded too. For entries (A, S), (A, S), (B, S) the
                // first and third are examined and the second is skipped.
                drawn.emplace(key, std::make_pair(entry.geometry, entry.symbol));
            }
            return S_OK;
        });
        if (FAILED(walked))
            return walked;
    }

    for (const Primitive& entry : m_primitives) {
        if (stopped())
            break;
        if (entry.symbol && entry.geometry) {
            const ComPtr<Ostrivel::ICPPZKRMultilayerMarkerSymbol> multilayer =
                m_haloPrePassMode != 0
                    ? QueryAs<Ostrivel::ICPPZKRMultilayerMarkerSymbol>(entry.symbol.Get())
                    : nullptr;
            // Outside mode 0, multilayer markers are drawn here under pass 2 and are reset right
            // after the call.
            if (multilayer)
                multilayer->SetHaloPass(2);
            DrawSymbolPrimitive(entry, entry.layer, canvas, maxCachedImageSize, &result,
                                &lastSymbol, overrideFlag);
            if (multilayer)
                multilayer->SetHaloPass(0);
            if (stopped())
                break;
        }
        if (entry.textPainter && entry.textGeometry) {
            entry.textPainter->put_CanvasTextOption(m_textPainterOption);
            result = entry.textPainter->DrawZKRGeometryEx(canvas, entry.textGeometry.Get(),
                                                          entry.textGeometryType);
            // The next symbol sets the canvas up again.
            lastSymbol = nullptr;
        }
    }
    // Called for its side effect: a refusal during the last text draw would otherwise be missing
    // from the result.
    stopped();
    return result;
}

// Draws one symbol with its geometry. The symbol is set up only when it differs from the previous
// one, so a run S, S, T costs two set-ups; lastSymbol carries that memory from call to call,
// across the halo pre-pass too.
void ZKRGraphic::DrawSymbolPrimitive(const Primitive& primitive, LONG symbolLayer,
                                     IZKRCanvas* canvas, LONG maxCachedImageSize, HRESULT* result,
                                     ComPtr<IZKRSymbol>* lastSymbol, SHORT overrideFlag) {
    IZKRSymbol* symbol = primitive.symbol.Get();
    // The pointers are compared first, which spares the identity check in the common case of a
    // repeated symbol.
    if (overrideFlag == 0 && symbol != lastSymbol->Get() &&
        !IsSameObject(symbol, lastSymbol->Get())) {
        *result = symbol->SetupCanvas(canvas);
        *lastSymbol = symbol;
    }
    if (maxCachedImageSize > 0) {
        if (const ComPtr<IZKRBasicMarkerSymbol> marker = QueryAs<IZKRBasicMarkerSymbol>(symbol)) {
            *result = marker->CachedDrawZKRGeometry(canvas, primitive.geometry.Get(),
                                                    maxCachedImageSize, symbolLayer);
            return;
        }
    }
    if (overrideFlag != 0) {
        ComPtr<IUnknown> replacement;
        canvas->get_OverrideSymbol(replacement.Put());
        // If the canvas supplies no usable symbol, nothing is drawn and the result stays as it
        // was.
        if (const ComPtr<IZKRSymbol> overrideSymbol = QueryAs<IZKRSymbol>(replacement.Get()))
            *result =
                overrideSymbol->DrawZKRGeometry(canvas, primitive.geometry.Get(), symbolLayer);
        return;
    }
    *result = symbol->DrawZKRGeometry(canvas, primitive.geometry.Get(), symbolLayer);
}

}  // namespace ZKR
