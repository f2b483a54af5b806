// The multilayer marker's size model: the size derived from the layers, the
// centred frame, the size setters, Resize, AssignFrame and scaling.
#include <cmath>

#include "core/nesting/NestingGuard.h"
#include "markers/ZKRMultilayerMarkerSymbol.h"
#include "ostrivel/IZKRCharacterMarkerSymbol.h"
#include "ostrivel/IZKRMarkerGraphics.h"
#include "ostrivel/IZKRMarkerSymbol.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRSimpleMarkerSymbol.h"
#include "qoncore/Assert.h"

namespace ZKR {

namespace {

// The size a marker without sized layers answers.
constexpr double c_DefaultSize = 10.0;

// A sign of 0 counts as positive, so a stored size of 0 gives an unmirrored result. The magnitude
// is expected to be non-negative: the callers pass absolute values.
double WithSignOf(double magnitude, double sign) {
    return sign < 0.0 ? -magnitude : magnitude;
}

}  // namespace

// Takes the largest absolute width and the largest absolute height independently, so the two may
// come from different layers. The sign comes from the stored size, not from the layers. With
// layers of 4 x 10 and -6 x 3 and a stored size of (-1, 1), the answer is (-6, 10). Nothing is
// written to the marker, and the clipping layers have no say.
Trelmar::DPoint ZKRMultilayerMarkerSymbol::UpdateSizeFromChildren() {
    double w = 0.0;
    double h = 0.0;
    const NestingGuard nesting;
    // Taken before the loop and compared after a layer has answered: a changed count shows that
    // the nesting bound was hit somewhere inside that layer, even if its call returned normally.
    const unsigned refusals = NestingGuard::Refusals();
    for (LONG i = 0; nesting && i < m_layers.Count(); ++i) {
        const ComPtr<IZKRMarkerTransformation> layer =
            QueryAs<IZKRMarkerTransformation>(m_layers.At(i));
        if (!layer)
            continue;
        double lw = 0.0;
        double lh = 0.0;
        // The result code is not looked at. A layer that fails without writing leaves 0, which
        // cannot raise the maximum.
        layer->get_Width(&lw);
        // A layer leading back here: the bound was hit below; stop asking.
        if (NestingGuard::Refusals() != refusals)
            break;
        layer->get_Height(&lh);
        if (std::fabs(lw) > w)
            w = std::fabs(lw);
        if (std::fabs(lh) > h)
            h = std::fabs(lh);
    }
    // The default works per axis: layers of height 4 without any width give 10 x 4. It also covers
    // an empty marker and a refused guard, so neither part of the answer is ever 0 and
    // ResizeLayersAlong can divide by it.
    if (w == 0.0)
        w = c_DefaultSize;
    if (h == 0.0)
        h = c_DefaultSize;
    return {WithSignOf(w, m_width), WithSignOf(h, m_height)};
}

// The size has two sources. Once a frame is assigned, the stored width and height are the size and
// may be 0; before that the size is derived from the layers on each call and the stored pair gives
// just the signs. The rectangle is ignored, and either output may be null when the caller wants
// one axis.
HRESULT ZKRMultilayerMarkerSymbol::QuerySizeForFrame(const Trelmar::DRect*, double* width,
                                                     double* height) {
    double w = m_width;
    double h = m_height;
    if (!IsFrameAssigned()) {
        const Trelmar::DPoint size = UpdateSizeFromChildren();
        w = size.x;
        h = size.y;
    }
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    return S_OK;
}

HRESULT ZKRMultilayerMarkerSymbol::get_Width(double* pX) {
    ZOLT_CHECK_POINTER(pX);
    return QuerySizeForFrame(nullptr, pX, nullptr);
}

HRESULT ZKRMultilayerMarkerSymbol::get_Height(double* pY) {
    ZOLT_CHECK_POINTER(pY);
    return QuerySizeForFrame(nullptr, nullptr, pY);
}

// Centres the size derived from the layers on the origin: 6 x 10 gives the corners (-3, -5) and
// (3, 5). A negative size merely swaps the two corners.
HRESULT ZKRMultilayerMarkerSymbol::InternalQueryFrame(Trelmar::DRect* pFrame) {
    ZOLT_CHECK_POINTER(pFrame);
    const Trelmar::DPoint size = UpdateSizeFromChildren();
    pFrame->SetEmpty();
    pFrame->Extend({-size.x / 2.0, -size.y / 2.0});
    pFrame->Extend({size.x / 2.0, size.y / 2.0});
    return S_OK;
}

HRESULT ZKRMultilayerMarkerSymbol::MarkerFrame(Trelmar::DRect* frame) {
    return ZKRMarkerTransformation::QueryFrame(frame);
}

Trelmar::Transformation2D ZKRMultilayerMarkerSymbol::PlacingMatrix(
    const Trelmar::DRect& frame, const Trelmar::DPoint* at,
    const Trelmar::Transformation2D* transform) {
    Trelmar::Transformation2D m;
    CalculateLocalMatrix(&frame, &m);
    // The position is added straight to the translation, so the marker's own scaling and rotation
    // do not act on it. This has to come before Append, which must work on a matrix that already
    // holds the position.
    if (at != nullptr) {
        m.dx += at->x;
        m.dy += at->y;
    }
    if (transform != nullptr)
        m.Append(*transform);
    return m;
}

// --- the size setters ---

HRESULT ZKRMultilayerMarkerSymbol::put_Width(double width) {
    return SetSize(true, width);
}

HRESULT ZKRMultilayerMarkerSymbol::put_Height(double height) {
    return SetSize(false, height);
}

// Zero is refused because a size of 0 has no sign to keep and would flatten the layers for good.
// With an assigned frame the value is simply stored. Otherwise the layers carry the magnitude and
// the marker stores just 1 or -1: put_Width(-12) on a derived width of 6 doubles the layers'
// widths and stores -1, and get_Width then answers -12.
HRESULT ZKRMultilayerMarkerSymbol::SetSize(bool width, double value) {
    if (value == 0.0) {
        ZOLT_REPORT("0");
        return E_INVALIDARG;
    }
    if (IsFrameAssigned()) {
        if (width)
            StoreWidth(value);
        else
            StoreHeight(value);
    } else {
        ResizeLayersAlong(width, value);
        const double sign = value < 0.0 ? -1.0 : 1.0;
        if (width)
            StoreWidth(sign);
        else
            StoreHeight(sign);
    }
    // Reached on both branches, but not for a refused value, which changes nothing.
    RenewExportGuid();
    return S_OK;
}

// Scales one axis of the layers so that the largest reaches the absolute new value. Widths 6 and 3
// with a value of 12 give a factor of 2 and become 12 and 6. Layers keep their own signs, since
// the marker's sign is stored by SetSize. Offsets and clipping layers are not touched.
void ZKRMultilayerMarkerSymbol::ResizeLayersAlong(bool width, double value) {
    const Trelmar::DPoint size = UpdateSizeFromChildren();
    const double effective = std::fabs(width ? size.x : size.y);
    const double factor = std::fabs(value / effective);
    // The guard inside UpdateSizeFromChildren has ended by now, so the loop needs its own: a layer
    // may itself be a multilayer marker whose setter comes back to this method.
    const NestingGuard nesting;
    for (LONG i = 0; nesting && i < m_layers.Count(); ++i) {
        const ComPtr<IZKRMarkerTransformation> layer =
            QueryAs<IZKRMarkerTransformation>(m_layers.At(i));
        if (!layer)
            continue;
        double current = 0.0;
        if (width)
            layer->get_Width(&current);
        else
            layer->get_Height(&current);
        // The largest layer takes the new size exactly; the others follow it.
        const double next = std::fabs(current) == effective ? WithSignOf(std::fabs(value), current)
                                                            : current * factor;
        if (width)
            layer->put_Width(next);
        else
            layer->put_Height(next);
    }
}

// Height is the measure and width follows in proportion. With a frame assigned, a stored 4 x 8
// resized to 16 has a factor of 2 and becomes 8 x 16; the width keeps its sign and the height
// takes that of the argument. Without a frame the layers are resized, and both stored signs are
// taken from the argument.
HRESULT ZKRMultilayerMarkerSymbol::Resize(double size) {
    if (size == 0.0) {
        ZOLT_REPORT("0");
        return E_INVALIDARG;
    }
    double height = 0.0;
    QuerySizeForFrame(nullptr, nullptr, &height);
    const double factor = std::fabs(size / height);
    if (IsFrameAssigned()) {
        // A stored height of 0 (a stream can hold one) gives no factor: the
        // width stays as it is.
        if (height != 0.0)
            StoreWidth(m_width * factor);
        StoreHeight(size);
    } else {
        const NestingGuard nesting;
        // Clipping layers get the same factor although the derived height ignores them; otherwise
        // the clip would no longer fit the resized layers.
        for (ZKRMarkerSymbolCollection* list : {&m_layers, &m_clippingLayers}) {
            for (LONG i = 0; nesting && i < list->Count(); ++i) {
                const ComPtr<IZKRMarkerTransformation> layer =
                    QueryAs<IZKRMarkerTransformation>(list->At(i));
                if (!layer)
                    continue;
                double layerHeight = 0.0;
                layer->get_Height(&layerHeight);
                // The factor is absolute, so a layer with a negative height is resized to a
                // negative height.
                layer->Resize(layerHeight * factor);
            }
        }
        const double sign = size < 0.0 ? -1.0 : 1.0;
        StoreWidth(sign);
        StoreHeight(sign);
    }
    RenewExportGuid();
    return S_OK;
}

HRESULT ZKRMultilayerMarkerSymbol::AssignFrame(Trelmar::DRect* pFrame, short keepAspect) {
    if (!IsFrameAssigned()) {
        // From now on the stored size is the size.
        const Trelmar::DPoint size = UpdateSizeFromChildren();
        StoreWidth(size.x);
        StoreHeight(size.y);
    }
    RenewExportGuid();
    ZOLT_CHECK_POINTER(pFrame);
    m_frame = *pFrame;
    m_bFrameAssigned = 1;
    const double frameWidth = pFrame->Width();
    const double frameHeight = pFrame->Height();
    // Fits the width to the frame's proportions and leaves the height: a 20 x 10 frame with a
    // stored height of 8 gives a width of 16. Because the frame is already marked as assigned,
    // put_Width stores the value and leaves the layers alone. A stored height of 0 makes the
    // product 0, which put_Width refuses, so the width stays.
    if (keepAspect != 0 && !pFrame->IsEmpty() && frameWidth != 0.0 && frameHeight != 0.0)
        put_Width(frameWidth / frameHeight * m_height);
    return S_OK;
}

// --- scaling ---

HRESULT ZKRMultilayerMarkerSymbol::ScaleImpl(double factor) {
    // The marker's own offsets, its size (through the layers) and anchor,
    // then the layers' offsets and inner symbols.
    ZKRMarkerTransformation::ScaleOffsetImpl(factor);
    ScaleOffset(factor);
    return S_OK;
}

// A layer that is itself a multilayer marker comes back here through its own ScaleOffset, hence
// the bound. Empty entries are passed over.
HRESULT ZKRMultilayerMarkerSymbol::ScaleOffset(double factor) {
    const NestingGuard nesting;
    if (!nesting)
        return S_OK;
    for (LONG i = 0; i < m_layers.Count(); ++i) {
        if (IZKRBasicMarkerSymbol* layer = m_layers.At(i))
            ScaleLayer(layer, factor);
    }
    return S_OK;
}

// Chooses by kind of layer. A simple marker scales itself; a character marker has its offsets and
// its paint symbol scaled; a generic marker has its offsets and the symbols of its graphics
// scaled. Any other kind gets the offset scaling alone, if it has a transformation.
void ZKRMultilayerMarkerSymbol::ScaleLayer(IZKRBasicMarkerSymbol* layer, double factor) {
    const ComPtr<IZKRMarkerTransformation> transformation =
        QueryAs<IZKRMarkerTransformation>(layer);
    if (QueryAs<IZKRSimpleMarkerSymbol>(layer)) {
        // A simple marker's own scaling already multiplies its offsets (and
        // its stroke width); only an absolute anchor is left to scale, so
        // that the offsets are not multiplied twice.
        layer->Scale(factor);
        if (transformation) {
            Trelmar::DPoint anchor;
            zoltZKRUnits units = zoltZKRUnitsRelative;
            // An anchor in relative units follows the marker's size and must not be multiplied. An
            // absolute one is: (2, -1) with a factor of 3 becomes (6, -3).
            if (SUCCEEDED(transformation->GetAnchorPoint(&anchor, &units)) &&
                units == zoltZKRUnitsAbsolute) {
                anchor = anchor * factor;
                transformation->SetAnchorPoint(&anchor, units);
            }
        }
        return;
    }
    if (transformation)
        transformation->ScaleOffset(factor);
    if (const ComPtr<IZKRCharacterMarkerSymbol> character =
            QueryAs<IZKRCharacterMarkerSymbol>(layer)) {
        ComPtr<IZKRPaintSymbol> symbol;
        if (SUCCEEDED(character->get_Symbol(symbol.Put())) && symbol)
            symbol->Scale(factor);
        return;
    }
    const ComPtr<IZKRMarkerSymbol> generic = QueryAs<IZKRMarkerSymbol>(layer);
    if (!generic)
        return;
    ComPtr<IZKRMarker> content;
    generic->get_Marker(content.Put());
    // The same content is used through two interfaces: this one hands out the elements, while the
    // count comes from the marker interface.
    const ComPtr<IZKRMarkerGraphicsCollection> graphics =
        QueryAs<IZKRMarkerGraphicsCollection>(content.Get());
    if (!graphics)
        return;
    LONG count = 0;
    content->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRMarkerGraphics> element;
        graphics->get_MarkerGraphics(i, element.Put());
        // Elements without a symbol are passed over, and the elements' geometry is not changed
        // here.
        const ComPtr<IZKRSymbolMarkerGraphics> symbolGraphics =
            QueryAs<IZKRSymbolMarkerGraphics>(element.Get());
        if (!symbolGraphics)
            continue;
        ComPtr<IZKRSymbol> symbol;
        if (SUCCEEDED(symbolGraphics->get_Symbol(symbol.Put())) && symbol)
            symbol->Scale(factor);
    }
}

}  // namespace ZKR
