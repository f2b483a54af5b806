/*
 * Stands in for a drawing canvas, its pen and its brush: setters keep their values or just
 * succeed, getters answer fixed or stored values, and drawing calls produce no output. Create
 * builds the whole set, and callers then reach the pen, brush and transformation chain through the
 * canvas getters. Three transformations, local, text and marker, are changed by the put, reset and
 * multiply calls and saved together on a stack. Drawing and test calls add numbers read from their
 * arguments to one running sum, and two flags decide whether geometry is queried and whether the
 * marker test calls answer.
 */
#include "engine/canvas/NullCanvas.h"

#include <memory>
#include <new>

#include "engine/geometry/Engine.h"

namespace ZKR {

namespace {

// Both parameters deduce T, so constants must have exactly the pointed-to type, hence LONG{0} at
// the callers. The value is computed before the null check, so its side effects happen even when
// E_POINTER comes back.
template <class T>
HRESULT Out(T* out, const T& value) {
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

}  // namespace

// --- pen ---

HRESULT NullPen::put_Width(double width) {
    m_width = width;
    return S_OK;
}

HRESULT NullPen::get_Width(double* width) {
    return Out(width, m_width);
}

HRESULT NullPen::put_Caps(LONG caps) {
    m_caps = caps;
    return S_OK;
}

HRESULT NullPen::put_Joins(LONG joins) {
    m_joins = joins;
    return S_OK;
}

HRESULT NullPen::put_MiterLimit(float limit) {
    m_miterLimit = limit;
    return S_OK;
}

HRESULT NullPen::putref_Color(IZKRColor* color) {
    m_color = color;
    return S_OK;
}

HRESULT NullPen::putref_Texture(IUnknown* texture) {
    m_texture = texture;
    return S_OK;
}

// Kind 0 is the plain pen, so callers have no need to stroke the geometry to measure its bounds.
HRESULT NullPen::get_Kind14(LONG* kind) {
    return Out(kind, LONG{0});
}

HRESULT NullPen::put_DashOffset(double offset) {
    m_dashOffset = offset;
    return S_OK;
}

HRESULT NullPen::SetDashPattern(const double* values, LONG count) {
    if (count < 0 || (count > 0 && !values))
        return E_INVALIDARG;
    // The values are copied, so the caller's array need only last for this call; a new pattern
    // replaces the old one entirely.
    m_dashes.assign(values, values + count);
    return S_OK;
}

HRESULT NullPen::ClearDashPattern() {
    m_dashes.clear();
    return S_OK;
}

// This option and the three setters after it succeed without storing anything.
HRESULT NullPen::put_Option25(double) {
    return S_OK;
}

HRESULT NullPen::put_Option27(LONG) {
    return S_OK;
}

HRESULT NullPen::SetOption29(double, double, LONG, SHORT) {
    return S_OK;
}

HRESULT NullPen::put_Option31(VARIANT_BOOL) {
    return S_OK;
}

// --- brush ---

HRESULT NullBrush::putref_Color(IZKRColor* color) {
    m_color = color;
    return S_OK;
}

HRESULT NullBrush::putref_Texture(IUnknown* texture) {
    m_texture = texture;
    return S_OK;
}

HRESULT NullBrush::put_Effect(LONG effect) {
    m_effect = effect;
    return S_OK;
}

// --- canvas ---

ComPtr<NullCanvas> NullCanvas::Create() noexcept {
    ComPtr<NullCanvas> canvas;
    // The function is noexcept, so an allocation failure escaping from here would end the process;
    // it becomes a null result instead.
    try {
        canvas = MakeComObject<NullCanvas>();
        if (canvas) {
            auto record = std::make_shared<CanvasCallRecord>();
            // Recording must be switched off before the move below, which leaves this pointer
            // empty.
            record->SetRecording(false);
            canvas->m_chain = MakeComObject<ReferenceTransformationChain>(std::move(record));
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The constructor cannot report a missing pen or brush, so they are checked here together with
    // the chain; a canvas handed out has all three.
    if (canvas && (!canvas->m_pen || !canvas->m_brush || !canvas->m_chain))
        return nullptr;
    return canvas;
}

NullCanvas::NullCanvas() : m_pen(MakeComObject<NullPen>()), m_brush(MakeComObject<NullBrush>()) {}

HRESULT NullCanvas::get_Modes(LONG* modes) {
    return Out(modes, LONG{0});
}

HRESULT NullCanvas::get_Tolerance(double* tolerance) {
    return Out(tolerance, 0.1);
}

// The flag is tested before the pointer: with marker tests off, even a null rectangle gives
// E_NOTIMPL.
HRESULT NullCanvas::SetTestRect(LONG, const Trelmar::DRect* rect) {
    if (!m_markerTest)
        return E_NOTIMPL;
    if (!rect)
        return E_POINTER;
    m_sink += rect->xmin;
    return S_OK;
}

// The answer is 1 whatever rectangle SetTestRect was given.
HRESULT NullCanvas::QueryTestResult(LONG, LONG, LONG* result) {
    if (!m_markerTest)
        return E_NOTIMPL;
    if (!result)
        return E_POINTER;
    *result = 1;
    return S_OK;
}

HRESULT NullCanvas::Query74(LONG* value) {
    if (!m_markerTest)
        return E_NOTIMPL;
    if (!value)
        return E_POINTER;
    *value = 1;
    return S_OK;
}

// A square reaching a million units from the origin each way, independent of the current
// transformations.
HRESULT NullCanvas::QueryVisibleBounds(Trelmar::DRect* bounds) {
    return Out(bounds, Trelmar::DRect(-1e6, -1e6, 1e6, 1e6));
}

HRESULT NullCanvas::get_Transformation(Trelmar::Transformation2D* transformation) {
    return Out(transformation, m_local);
}

HRESULT NullCanvas::put_Transformation(const Trelmar::Transformation2D* transformation) {
    if (!transformation)
        return E_POINTER;
    m_local = *transformation;
    return S_OK;
}

HRESULT NullCanvas::ResetTransformation() {
    m_local = Trelmar::Transformation2D();
    return S_OK;
}

HRESULT NullCanvas::get_MapTransformation(Trelmar::Transformation2D* transformation) {
    return Out(transformation, Trelmar::Transformation2D());
}

HRESULT NullCanvas::get_PageTransformation(Trelmar::Transformation2D* transformation) {
    return Out(transformation, Trelmar::Transformation2D());
}

HRESULT NullCanvas::get_Engine(IZKREngine** engine) {
    if (!engine)
        return E_POINTER;
    *engine = zolt::engine::ProcessEngine();
    // On failure the caller's pointer has already been set to null.
    if (!*engine)
        return E_OUTOFMEMORY;
    (*engine)->AddRef();
    return S_OK;
}

// The transformations are all the state kept, so they are what a push saves.
HRESULT NullCanvas::PushGraphicState(LONG) {
    m_pushed.push_back({m_local, m_text, m_marker});
    return S_OK;
}

// Restores in last-in, first-out order. An unmatched pop fails and leaves the current
// transformations alone. The entry is removed last because the copies read from it.
HRESULT NullCanvas::PopGraphicState() {
    if (m_pushed.empty())
        return E_UNEXPECTED;
    m_local = m_pushed.back().local;
    m_text = m_pushed.back().text;
    m_marker = m_pushed.back().marker;
    m_pushed.pop_back();
    return S_OK;
}

namespace {

// Shared by the local, text and marker transformations; any nonzero flag counts as after. With a
// target that doubles and a factor that shifts x by 10, x = 1 becomes 12 when applied after and 22
// when applied before.
HRESULT Multiply(Trelmar::Transformation2D& target, const Trelmar::Transformation2D* factor,
                 VARIANT_BOOL after) {
    if (!factor)
        return E_POINTER;
    // As the reference canvas: `after` applies the factor after the target.
    if (after)
        target.Append(*factor);
    else
        target.Multiply(*factor);
    return S_OK;
}

}  // namespace

HRESULT NullCanvas::MultiplyTransformation(const Trelmar::Transformation2D* factor,
                                           VARIANT_BOOL after) {
    return Multiply(m_local, factor, after);
}

HRESULT NullCanvas::get_TextTransformation(Trelmar::Transformation2D* transformation) {
    return Out(transformation, m_text);
}

HRESULT NullCanvas::put_TextTransformation(const Trelmar::Transformation2D* transformation) {
    if (!transformation)
        return E_POINTER;
    m_text = *transformation;
    return S_OK;
}

HRESULT NullCanvas::ResetTextTransformation() {
    m_text = Trelmar::Transformation2D();
    return S_OK;
}

HRESULT NullCanvas::MultiplyTextTransformation(const Trelmar::Transformation2D* factor,
                                               VARIANT_BOOL after) {
    return Multiply(m_text, factor, after);
}

HRESULT NullCanvas::Multiply61(const Trelmar::Transformation2D* factor, VARIANT_BOOL after) {
    return Multiply(m_marker, factor, after);
}

HRESULT NullCanvas::QueryTransformation132(Trelmar::Transformation2D* transformation) {
    return Out(transformation, m_marker);
}

// Each call returns the same chain with a reference for the caller. Its state is not covered by
// PushGraphicState.
HRESULT NullCanvas::get_TransformationChain(IZKRTransformationChain** chain) {
    if (!chain)
        return E_POINTER;
    return ComPtr<IZKRTransformationChain>(m_chain.Get()).CopyTo(chain);
}

HRESULT NullCanvas::DrawSimpleMarker(const Trelmar::DPoint* position, LONG, double halfSize,
                                     IZKRColor*, double strokeWidth, IZKRColor*) {
    if (!position)
        return E_POINTER;
    m_sink += position->x + position->y + halfSize + strokeWidth;
    return S_OK;
}

// The counter advances even when a null pointer makes the call fail.
HRESULT NullCanvas::SaveState(LONG* cookie) {
    return Out(cookie, ++m_cookies);
}

// Any cookie is accepted and nothing changes; transformations come back only through
// PopGraphicState.
HRESULT NullCanvas::RestoreState(LONG) {
    return S_OK;
}

HRESULT NullCanvas::get_Pen(IZKRPen** pen) {
    return m_pen.CopyTo(pen);
}

HRESULT NullCanvas::get_Brush(IZKRBrush** brush) {
    return m_brush.CopyTo(brush);
}

HRESULT NullCanvas::DrawPath(IZKRPath* path, LONG) {
    return Read(path);
}

HRESULT NullCanvas::DrawMultiPath(IZKRMultiPath* multiPath, LONG) {
    return Read(multiPath);
}

HRESULT NullCanvas::DrawText(LONG) {
    return S_OK;
}

// Null is refused even when reading is off. With reading on, a failed bounds query becomes the
// draw call's result; otherwise the width is added, so bounds from x = 2 to x = 10 add 8.
HRESULT NullCanvas::Read(IZKRGeometry* geometry) {
    if (!geometry)
        return E_POINTER;
    if (!m_readsGeometry)
        return S_OK;
    Trelmar::DRect bounds;
    const HRESULT hr = geometry->QueryBounds(&bounds);
    if (FAILED(hr))
        return hr;
    m_sink += bounds.xmax - bounds.xmin;
    return S_OK;
}

}  // namespace ZKR
