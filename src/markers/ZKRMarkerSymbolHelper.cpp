// The marker base's default hooks, the centre marker of paths and the
// colour walks.
#include "markers/ZKRMarkerSymbolHelper.h"

#include "core/visitors/ZKRVisitorApplyPattern.h"
#include "core/visitors/ZKRVisitorQueryPattern.h"
#include "host/HostGeometry.h"
#include "ostrivel/IZKRVisitor.h"

namespace ZKR {

namespace {

// What the flag of an intersection test already says.
HRESULT AnswerOfFlag(const SHORT* result) {
    // The flag is read and not written, so what the caller stored beforehand decides the answer:
    // VARIANT_TRUE (-1), or any other non-zero value, gives S_OK, while 0 or a null pointer gives
    // S_FALSE.
    return result != nullptr && *result != 0 ? S_OK : S_FALSE;
}

HRESULT NoHit(SHORT* result) {
    // The flag is optional; a caller that passes null still learns the outcome from S_FALSE.
    if (result != nullptr)
        *result = VARIANT_FALSE;
    return S_FALSE;
}

}  // namespace

// --- colour walks ---

HRESULT ZKRMarkerSymbolHelper::ApplyColorImpl(IZKRVisitable* self, IZKRColor* color) {
    ZOLT_CHECK_POINTER(self);
    // The visitor lives on the stack and serves this one walk, so nothing reached through Accept
    // may keep a pointer to it.
    ZKRVisitorApplyPattern visitor(color, c_ApplyToAll);
    short stop = VARIANT_FALSE;
    // What the walk answers does not change the result.
    self->Accept(visitor.AsVisitor(), &stop);
    return S_OK;
}

HRESULT ZKRMarkerSymbolHelper::QueryColorImpl(IZKRVisitable* self, IZKRColor** color) {
    // The result is cleared before self is checked, so a caller that ignores the error for a
    // missing visitable finds null and not a stale pointer.
    ZOLT_CHECK_POINTER(color);
    *color = nullptr;
    ZOLT_CHECK_POINTER(self);
    ZKRVisitorQueryPattern visitor(c_ApplyToAll);
    short stop = VARIANT_FALSE;
    self->Accept(visitor.AsVisitor(), &stop);
    // What the walk returned is dropped here too; the answer is the result of copying out whatever
    // colour the visitor holds afterwards.
    return visitor.Color().CopyTo(color);
}

// --- paths: one marker at the centre ---

HRESULT ZKRMarkerSymbolHelper::DrawZKRPathImpl(IZKRCanvas* canvas, IZKRPath* path, LONG flags) {
    // Paths and multipaths share one routine, so a multipath with many parts still gets a single
    // marker, not one per part.
    return DrawComplexGeometry(canvas, path, flags);
}

HRESULT ZKRMarkerSymbolHelper::DrawZKRMultiPathImpl(IZKRCanvas* canvas, IZKRMultiPath* multiPath,
                                                    LONG flags) {
    return DrawComplexGeometry(canvas, multiPath, flags);
}

// The marker goes to the middle of the bounding box, which need not lie on the path: bounds from
// (0, 0) to (10, 4) place it at (5, 2), even for an L-shaped path that never passes there.
HRESULT ZKRMarkerSymbolHelper::DrawComplexGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                                   LONG layer) {
    IZKRGeometry* piGeo = geometry;
    ZOLT_CHECK_POINTER(piGeo);
    Trelmar::DRect bounds;
    // A geometry that cannot say its bounds leaves them empty.
    geometry->QueryBounds(&bounds);
    // This also catches a failed bounds query, since the rectangle then stays as constructed.
    // Without it a marker would be drawn at a meaningless centre.
    if (bounds.IsEmpty())
        return S_FALSE;
    // The identity adds nothing to the marker's own placement. The call is virtual, so the
    // concrete class applies its own visibility rules, and its result is returned unchanged.
    const Trelmar::Transformation2D identity;
    return DrawMarkerInternal(canvas, (bounds.xmin + bounds.xmax) * 0.5,
                              (bounds.ymin + bounds.ymax) * 0.5, &identity, layer);
}

HRESULT ZKRMarkerSymbolHelper::SupportsGeometry(IUnknown* geometry, SHORT* supported) {
    bool yes = false;
    IUnknown* piGeometry = geometry;
    if (piGeometry == nullptr) {
        // A null geometry is reported but answered like an unsupported one, with FALSE and
        // S_FALSE, not with an error code.
        ZOLT_REPORT("piGeometry");
    } else if (QueryAs<IGeometry>(geometry)) {
        // The host interface is tried first and accepted without asking for a type, so the
        // multipoint exclusion below reaches only objects that lack it.
        yes = true;
    } else if (const ComPtr<IZKRGeometry> engine = QueryAs<IZKRGeometry>(geometry)) {
        LONG kind = zoltZKRGeometryTypeNull;
        // A failed type query counts as unsupported. Multipoints are left out because they have
        // their own hook, which draws one marker per point instead of one at the centre.
        yes = SUCCEEDED(engine->get_GeometryType(&kind)) && kind != zoltZKRGeometryTypeMultiPoint;
    }
    if (supported != nullptr)
        *supported = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
}

// --- queries a marker answers only when its class says so ---

HRESULT ZKRMarkerSymbolHelper::HitTestPathImpl(Trelmar::DPoint*, double, IZKRCanvas*, IZKRPath*,
                                               LONG, SHORT* result) {
    return NoHit(result);
}

HRESULT ZKRMarkerSymbolHelper::HitTestPointImpl(Trelmar::DPoint*, double, IZKRCanvas*,
                                                Trelmar::DPoint*, Trelmar::Transformation2D*, LONG,
                                                SHORT* result) {
    return NoHit(result);
}

HRESULT ZKRMarkerSymbolHelper::IntersectTestPathImpl(IFiguronWrapper*, double, IZKRCanvas*,
                                                     IZKRPath*, LONG, SHORT, SHORT* result) {
    // Unlike the hit tests, this leaves the flag alone, so a TRUE set before the call survives and
    // is answered with S_OK.
    return AnswerOfFlag(result);
}

HRESULT ZKRMarkerSymbolHelper::IntersectTestPointImpl(IFiguronWrapper*, double, IZKRCanvas*,
                                                      Trelmar::DPoint*, Trelmar::Transformation2D*,
                                                      LONG, SHORT, SHORT* result) {
    return AnswerOfFlag(result);
}

HRESULT ZKRMarkerSymbolHelper::VisualSnapPathImpl(IZKRSnapSystem2D*, IZKRPath*, LONG, SHORT*) {
    return S_FALSE;
}

HRESULT ZKRMarkerSymbolHelper::VisualSnapPointImpl(IZKRSnapSystem2D*, Trelmar::DPoint*, double,
                                                   SHORT, Trelmar::Transformation2D*, LONG,
                                                   SHORT*) {
    return S_FALSE;
}

HRESULT ZKRMarkerSymbolHelper::QueryZKRPathOutline(IZKRMultiPath*, IZKRCanvas*, IZKRPath*,
                                                   Trelmar::Transformation2D*) {
    return S_OK;
}

HRESULT ZKRMarkerSymbolHelper::QueryOutlineAtPoint(IZKRMultiPath*, IZKRCanvas*, Trelmar::DPoint*,
                                                   Trelmar::Transformation2D*) {
    // S_OK here does not mean that something was written; a caller has to look at the outline
    // itself to know.
    return S_OK;
}

HRESULT ZKRMarkerSymbolHelper::QueryPathBounds(IZKRCanvas*, IZKRPath*, zoltZKRBoundsType, LONG,
                                               Trelmar::DRect*) {
    return S_OK;
}

HRESULT ZKRMarkerSymbolHelper::QueryBoundsAtPoint(IZKRCanvas*, Trelmar::DPoint*, zoltZKRBoundsType,
                                                  Trelmar::Transformation2D*, LONG,
                                                  Trelmar::DRect*) {
    // The caller has to initialise the rectangle. QueryMarkerBounds empties it first, so a marker
    // without an override answers with an empty rectangle and S_OK.
    return S_OK;
}

}  // namespace ZKR
