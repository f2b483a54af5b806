// The multilayer marker's export decisions: a reusable marker object for a
// single-layer marker that lies within the canvas (or the object left to a
// nested multilayer marker), the marker-as-fill bracket, the marker's export
// group and the culling of a marker that misses the canvas, and the closing
// of what they opened. The decisions never fail a draw.
#include "engine/export/ExportCalls.h"
#include "markers/ZKRMultilayerMarkerSymbol.h"
#include "ostrivel/IZKRMarkerGraphics.h"
#include "ostrivel/IZKRMarkerSymbol.h"
#include "symbols/ExportCanvas.h"

namespace ZKR {

namespace {

// The marker's export group.
constexpr LONG c_MarkerGroup = 24;
// Mode bits that keep a marker from becoming an object.
constexpr LONG c_NoObjectModes = 0x2 | 0x4 | 0x20;
// How deep nested multilayer markers are looked into.
constexpr uint32_t c_MaxNestedLevels = 1;

// The possible answers of NestedDecision: begin the object around this marker, leave it to the
// nested multilayer marker through the engine's Option25, or do neither.
enum Nested { c_Begin = 0, c_Defer = 1, c_NoObject = 2 };

// The multilayer marker in the first graphics of a generic marker's content, or null.
ComPtr<IZKRMultilayerMarkerSymbol> FirstNestedMultilayer(IZKRMarkerSymbol* generic) {
    ComPtr<IZKRMarker> content;
    generic->get_Marker(content.Put());
    const ComPtr<IZKRMarkerGraphicsCollection> graphics =
        QueryAs<IZKRMarkerGraphicsCollection>(content.Get());
    if (!graphics)
        return nullptr;
    ComPtr<IZKRMarkerGraphics> first;
    // Only item 0 of the content is looked at, so later graphics never influence the nesting
    // decision.
    graphics->get_MarkerGraphics(0, first.Put());
    const ComPtr<IZKRSymbolMarkerGraphics> symbolGraphics =
        QueryAs<IZKRSymbolMarkerGraphics>(first.Get());
    if (!symbolGraphics)
        return nullptr;
    ComPtr<IZKRSymbol> symbol;
    symbolGraphics->get_Symbol(symbol.Put());
    return QueryAs<IZKRMultilayerMarkerSymbol>(symbol.Get());
}

LONG LayerCountOf(IZKRSymbol* symbol) {
    LONG count = 0;
    symbol->get_LayerCount(&count);
    return count;
}

// The first layer of a multilayer marker's collection, or null.
ComPtr<IZKRBasicMarkerSymbol> FirstLayerOf(IZKRMultilayerMarkerSymbol* multilayer) {
    ComPtr<IZKRMarkerSymbolCollection> layers;
    multilayer->get_Collection(layers.Put());
    if (!layers)
        return nullptr;
    LONG count = 0;
    layers->get_Count(&count);
    if (count < 1)
        return nullptr;
    ComPtr<IZKRBasicMarkerSymbol> first;
    layers->get_MarkerSymbol(0, first.Put());
    return first;
}

}  // namespace

// A change can show in two places, the list's own modified flag or its dirty state, and either one
// is enough.
bool ZKRMultilayerMarkerSymbol::IsLayerCollectionDirty(ZKRMarkerSymbolCollection& collection) {
    return collection.Modified() || collection.IsDirty() == S_OK;
}

// Resets both the list flag and the layers' own dirty state. With only one of them cleared, the
// next check could report the same change again and renew the export GUID needlessly.
void ZKRMultilayerMarkerSymbol::ClearLayerCollectionDirty(ZKRMarkerSymbolCollection& collection) {
    collection.SetModified(false);
    for (LONG i = 0; i < collection.Count(); ++i) {
        if (IZKRBasicMarkerSymbol* layer = collection.At(i))
            layer->ClearDirty();
    }
}

bool ZKRMultilayerMarkerSymbol::HasVisibleEnabledLayer() {
    for (LONG i = 0; i < m_layers.Count(); ++i) {
        IZKRBasicMarkerSymbol* layer = EnabledLayer(i);
        if (layer != nullptr && layer->IsVisible(nullptr) == S_OK)
            return true;
    }
    return false;
}

// Unites the layers' estimated bounds and compares them with the canvas bounds. With `inside` the
// marker must lie wholly within the canvas, otherwise touching it is enough. `rect` receives the
// union in the layers' answer space, while the comparison uses the placed union `b`.
bool ZKRMultilayerMarkerSymbol::QueryMarkerObjectBounds(IZKRCanvas* canvas, Trelmar::DRect& rect,
                                                        bool inside, bool* crosses) {
    Trelmar::DRect c;
    canvas->QueryBounds27(&c);
    rect.SetEmpty();
    Trelmar::DRect a;
    Trelmar::DRect b;
    Trelmar::DRect frame;
    if (IsEnabled() && IsVisible(nullptr) == S_OK && MarkerFrame(&frame) == S_OK &&
        !frame.IsEmpty()) {
        Trelmar::Transformation2D m;
        CalculateLocalMatrix(&frame, &m);
        bool complete = true;
        for (LONG i = 0; i < m_layers.Count(); ++i) {
            IZKRBasicMarkerSymbol* layer = m_layers.At(i);
            if (layer == nullptr)
                continue;
            Trelmar::DRect r;
            Trelmar::Transformation2D rt;
            if (FAILED(layer->QueryBoundsEstimateEx(static_cast<zoltZKRBoundEstimate>(0),
                                                    m_markerOptions == 0 ? &m : nullptr, &r,
                                                    &rt))) {
                complete = false;
                break;
            }
            if (r.IsEmpty())
                continue;
            const Trelmar::DRect ra = rt.ApplyToRect(r);
            // With marker options 0 the layers were handed `m` and have placed themselves, so both
            // unions get the same rectangle. Otherwise `a` stays unplaced and only `b` goes
            // through `m`.
            a.Union(ra);
            b.Union(m_markerOptions == 0 ? ra : m.ApplyToRect(ra));
        }
        // `rect` stays empty unless the loop ran through without a failed estimate.
        if (complete)
            rect = a;
    }
    // The canvas's local and map transformations bring `b` into the space in which it is compared
    // with the canvas bounds `c`.
    if (!b.IsEmpty()) {
        Trelmar::Transformation2D local;
        Trelmar::Transformation2D map;
        canvas->get_Transformation(&local);
        canvas->get_MapTransformation(&map);
        b = (map * local).ApplyToRect(b);
    }
    // Shared edges count as within. On a canvas spanning 0 to 100 both ways, a marker spanning 90
    // to 110 in x and 10 to 20 in y is not within but overlaps from 90 to 100, so it crosses: the
    // answer is false with `inside` and true without.
    const bool within = !b.IsEmpty() && !c.IsEmpty() && b.xmin >= c.xmin && b.ymin >= c.ymin &&
                        b.xmax <= c.xmax && b.ymax <= c.ymax;
    Trelmar::DRect met = c;
    const bool meets = b.IsIntersectingEx(c);
    if (meets)
        met.Intersect(b);
    else
        met.SetEmpty();
    if (crosses != nullptr)
        *crosses = !within && !met.IsEmpty();
    return inside ? within && !met.IsEmpty() : !met.IsEmpty();
}

// Refuses only when the nested marker's first layer is a generic marker with two or more layers of
// its own.
bool ZKRMultilayerMarkerSymbol::CanWrapNestedMultilayer(IZKRMultilayerMarkerSymbol* nested) {
    if (nested == nullptr)
        return true;
    const ComPtr<IZKRBasicMarkerSymbol> first = FirstLayerOf(nested);
    const ComPtr<IZKRMarkerSymbol> generic = QueryAs<IZKRMarkerSymbol>(first.Get());
    return !(generic && LayerCountOf(generic.Get()) >= 2);
}

// Looks down one generic marker for a nested multilayer marker that can carry the object itself.
// It relies on m_nestingDepth, which DecideMarkerObject resets and which is only counted up during
// one decision.
bool ZKRMultilayerMarkerSymbol::HasNestedMarkerObject(IZKRMarkerSymbol* marker) {
    if (marker == nullptr || m_nestingDepth > c_MaxNestedLevels)
        return false;
    const ComPtr<IZKRMultilayerMarkerSymbol> nested = FirstNestedMultilayer(marker);
    if (!nested)
        return false;
    if (LayerCountOf(nested.Get()) > 1)
        return true;
    // NestedDecision arrives here with depth 1, which passes the limit of 1. This raises it to 2,
    // so the recursive call below returns false at once and the search ends even for markers that
    // contain themselves.
    ++m_nestingDepth;
    const ComPtr<IZKRBasicMarkerSymbol> first = FirstLayerOf(nested.Get());
    if (!first)
        return false;
    const ComPtr<IZKRMarkerSymbol> generic = QueryAs<IZKRMarkerSymbol>(first.Get());
    if (!generic)
        return true;
    return HasNestedMarkerObject(generic.Get());
}

// Decides for a generic marker that is the only layer. Several layers in it rule the object out;
// no nested multilayer marker means beginning it here; a nested one with several layers, or with a
// first layer that is not generic, takes it over.
int ZKRMultilayerMarkerSymbol::NestedDecision(IZKRMarkerSymbol* generic) {
    if (LayerCountOf(generic) > 1)
        return c_NoObject;
    const ComPtr<IZKRMultilayerMarkerSymbol> nested = FirstNestedMultilayer(generic);
    if (!nested)
        return c_Begin;
    if (LayerCountOf(nested.Get()) > 1)
        return c_Defer;
    ++m_nestingDepth;
    const ComPtr<IZKRBasicMarkerSymbol> first = FirstLayerOf(nested.Get());
    if (!first)
        return c_Begin;
    const ComPtr<IZKRMarkerSymbol> inner = QueryAs<IZKRMarkerSymbol>(first.Get());
    if (!inner)
        return c_Defer;
    return HasNestedMarkerObject(inner.Get()) ? c_Defer : c_Begin;
}

// Opens at most one of the marker-as-fill bracket and the marker object, and records in `state`
// what CloseExport has to end. Each early return leaves the marker to be drawn without an object.
void ZKRMultilayerMarkerSymbol::DecideMarkerObject(IZKRCanvas* canvas,
                                                   const Trelmar::Transformation2D& L,
                                                   const Trelmar::Transformation2D* transform,
                                                   ExportState& state) {
    if (m_markerAsFill != 0) {
        // Only what was begun is ended: an end without its begin would close
        // the caller's bracket.
        state.markerAsFill = SUCCEEDED(BeginMarkerAsFill(canvas));
        return;
    }
    if (!IsExportMarkerAsXObject(canvas) || SavesCanvasState())
        return;
    // get_SaveCanvasState is asked with a null pointer and answers through its result: S_OK from
    // one enabled layer is enough to give up the object.
    for (LONG i = 0; i < m_layers.Count(); ++i) {
        IZKRBasicMarkerSymbol* layer = EnabledLayer(i);
        if (layer != nullptr && layer->get_SaveCanvasState(nullptr) == S_OK)
            return;
    }
    if (transform != nullptr && !transform->IsIdentity())
        return;

    // Changed layers change the appearance the object stands for.
    bool dirty = false;
    // Both lists are examined and cleared before the GUID is renewed once. This has to precede
    // BeginMarker, which receives m_exportGuid; with the old GUID, changed layers would go out
    // under the identity of the earlier appearance.
    for (ZKRMarkerSymbolCollection* list : {&m_layers, &m_clippingLayers}) {
        if (IsLayerCollectionDirty(*list)) {
            ClearLayerCollectionDirty(*list);
            dirty = true;
        }
    }
    if (dirty)
        RenewExportGuid();

    LONG modes = 0;
    canvas->get_Modes(&modes);
    const bool haloOn = HasHalo() && (modes & 0x2) == 0;
    Trelmar::DRect rect;
    bool crosses = false;
    // The object needs a marker wholly within the canvas, none of the excluded modes and no active
    // halo.
    if (!QueryMarkerObjectBounds(canvas, rect, true, &crosses) || (modes & c_NoObjectModes) != 0 ||
        haloOn)
        return;
    // The engine is kept in `state` because CloseExport resets options on it.
    state.engine = nullptr;
    canvas->get_Engine(state.engine.Put());
    if (!state.engine)
        return;
    VARIANT_BOOL objectOpen = VARIANT_FALSE;
    state.engine->get_Option26(&objectOpen);
    // An object is begun or deferred only for exactly one layer, and not while the engine already
    // reports Option26.
    if (objectOpen || m_layers.Count() != 1)
        return;

    // The depth is left raised by earlier decisions, so each one has to start from zero.
    m_nestingDepth = 0;
    int decision = c_Begin;
    IZKRBasicMarkerSymbol* only = m_layers.At(0);
    if (const ComPtr<IZKRMarkerSymbol> generic = QueryAs<IZKRMarkerSymbol>(only)) {
        decision = NestedDecision(generic.Get());
    } else if (const ComPtr<IZKRMultilayerMarkerSymbol> nested =
                   QueryAs<IZKRMultilayerMarkerSymbol>(only)) {
        decision = CanWrapNestedMultilayer(nested.Get()) ? c_Begin : c_NoObject;
    }
    if (decision == c_Begin) {
        // A failed begin leaves the flag false, so CloseExport sends no unmatched end and the
        // marker is drawn without an object.
        state.markerObject = SUCCEEDED(BeginMarker(canvas, rect, L, m_exportGuid));
    } else if (decision == c_Defer) {
        state.engine->put_Option25(VARIANT_TRUE);
    }
}

// Returns true only when grouping is on, the marker has a visible enabled layer and its bounds
// miss the canvas, which lets the caller cull it. False means draw, whether or not a group was
// opened.
bool ZKRMultilayerMarkerSymbol::DecideExportGroup(IZKRCanvas* canvas, ExportState& state) {
    // The engine is fetched again because DecideMarkerObject may have returned before storing one.
    state.engine = nullptr;
    canvas->get_Engine(state.engine.Put());
    if (!IsExportCanvas(canvas, true, true, true) || !state.engine)
        return false;
    VARIANT_BOOL grouping = VARIANT_FALSE;
    state.engine->get_ExportGrouping(&grouping);
    Trelmar::DRect rect;
    bool crosses = false;
    const bool meets = QueryMarkerObjectBounds(canvas, rect, false, &crosses);
    if (!grouping || !HasVisibleEnabledLayer())
        return false;
    if (!meets)
        return true;
    // A marker that crosses the canvas edge passes 0 instead of 1 to the group. If the group
    // cannot be begun, the marker is still drawn, only ungrouped.
    if (SUCCEEDED(BeginGroup(canvas, c_MarkerGroup, crosses ? 0 : 1, u""))) {
        // Grouping is switched off while the group is open, so a marker drawn inside that reads
        // this setting opens no group of its own.
        state.engine->put_ExportGrouping(VARIANT_FALSE);
        state.group = true;
    }
    return false;
}

// Ends only what the flags in `state` say was begun, then clears them and drops the engine, so a
// second call with the same state does nothing.
void ZKRMultilayerMarkerSymbol::CloseExport(IZKRCanvas* canvas, ExportState& state) {
    // Innermost first: the group was opened inside the marker object.
    if (state.group) {
        EndGroup(canvas);
        // Grouping is switched back on only by the marker that switched it off, as recorded in
        // `state.group`.
        if (state.engine)
            state.engine->put_ExportGrouping(VARIANT_TRUE);
        state.group = false;
    }
    if (state.markerObject) {
        EndMarker(canvas);
        state.markerObject = false;
    }
    if (state.markerAsFill) {
        EndMarkerAsFill(canvas);
        state.markerAsFill = false;
    }
    if (state.engine)
        state.engine->put_Option25(VARIANT_FALSE);
    // The engine is released last, since the option resets above still need it.
    state.engine = nullptr;
}

}  // namespace ZKR
