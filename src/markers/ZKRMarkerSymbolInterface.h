// The IZKRBasicMarkerSymbol entries every marker class answers the same
// way, written once over the marker base's hooks, on top of the symbol
// base's IZKRSymbol entries. It also keeps the two values every marker
// holds for itself: SaveCanvasState (persisted by the class) and the
// transient MarkerAsFill.
//
// The class supplies QueryBoundsEstimateEx, `IZKRVisitable* VisitableSelf()`
// and `void ClearDirtyState()` (ZKRMarkerSymbolObject supplies the last).
#pragma once

#include <cstdint>

#include "core/symbol/ZKRSymbolInterface.h"
#include "markers/ZKRMarkerSymbolHelper.h"
#include "qoncore/Boundary.h"

namespace ZKR {

// Derived passes itself as the template argument and must also derive from ZKRMarkerSymbolHelper,
// because the entries cast to it to reach the hooks. Those hooks are virtual, so an override in
// the concrete class is what answers, and the helper's default otherwise.
template <class Derived, class Itf>
class ZKRMarkerSymbolInterface : public ZKRSymbolInterface<Derived, Itf> {
public:
    // Drawn as DrawZKRGeometry draws it; the cache option is not used here.
    HRESULT CachedDrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG,
                                  LONG layer) override {
        return Run([&] { return Helper().DrawZKRGeometryFilter(canvas, geometry, layer); });
    }
    HRESULT DrawMarker(IZKRCanvas* canvas, double x, double y,
                       const Trelmar::Transformation2D* transform, LONG layer) override {
        // Nothing is checked here: null pointers and invisible markers are the hook's business,
        // and a null transform means no extra transformation.
        return Run([&] { return Helper().DrawMarkerInternal(canvas, x, y, transform, layer); });
    }
    HRESULT HitTestMarker(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                          Trelmar::DPoint* at, Trelmar::Transformation2D* transform, LONG layer,
                          SHORT* pbHit) override {
        return Run([&] {
            return Helper().HitTestPointImpl(point, tolerance, canvas, at, transform, layer, pbHit);
        });
    }
    HRESULT QueryBoundsEstimate(zoltZKRBoundEstimate estimate, Trelmar::DRect* rect,
                                Trelmar::Transformation2D* resultTransform) override {
        // The null stands for no extra transformation. Run is not used because the call goes
        // straight to another interface entry of the class.
        return Self().QueryBoundsEstimateEx(estimate, nullptr, rect, resultTransform);
    }
    HRESULT QueryMarkerBounds(IZKRCanvas* canvas, Trelmar::DPoint* at, zoltZKRBoundsType type,
                              Trelmar::Transformation2D* transform, LONG layer,
                              Trelmar::DRect* rect) override {
        ZOLT_CHECK_POINTER(rect);
        // Emptied before the hook runs, because the default hook returns S_OK without touching the
        // rectangle and old contents would then pass for a result.
        rect->SetEmpty();
        return Run(
            [&] { return Helper().QueryBoundsAtPoint(canvas, at, type, transform, layer, rect); });
    }
    HRESULT QueryMarkerOutline(IZKRMultiPath* outline, IZKRCanvas* canvas,
                               Trelmar::Transformation2D* transform) override {
        return Run([&] {
            // This entry takes no position, so the outline is built around (0, 0) and only the
            // transform can move it elsewhere.
            Trelmar::DPoint origin{0.0, 0.0};
            return Helper().QueryOutlineAtPoint(outline, canvas, &origin, transform);
        });
    }
    HRESULT IntersectTestMarker(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                Trelmar::DPoint* at, Trelmar::Transformation2D* transform,
                                LONG layer, SHORT option, SHORT* pbResult) override {
        // pbResult is passed on as it came in. The default hook reads it, so the caller must set
        // it before the call.
        return Run([&] {
            return Helper().IntersectTestPointImpl(test, tolerance, canvas, at, transform, layer,
                                                   option, pbResult);
        });
    }
    HRESULT ClearDirty() override {
        Self().ClearDirtyState();
        return S_OK;
    }
    HRESULT VisualSnapMarker(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* at, double tolerance,
                             SHORT option, Trelmar::Transformation2D* transform, LONG layer,
                             SHORT* pbSnapped) override {
        return Run([&] {
            // The values change names on the way: tolerance arrives in the hook as pointValue and
            // option as hasPointValue.
            return Helper().VisualSnapPointImpl(snapSystem, at, tolerance, option, transform, layer,
                                                pbSnapped);
        });
    }
    // Accepts and ignores the options; a class that has a use for them overrides this.
    HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts) override { return S_OK; }
    HRESULT put_SaveCanvasState(SHORT value) override {
        // Reduced to 0 or 1, so VARIANT_TRUE (-1) and 1 are both stored as 1 and read back as
        // VARIANT_TRUE.
        m_bSaveCanvasState = value != 0 ? 1 : 0;
        return S_OK;
    }
    HRESULT get_SaveCanvasState(SHORT* value) override {
        if (value != nullptr)
            *value = m_bSaveCanvasState ? VARIANT_TRUE : VARIANT_FALSE;
        // The state is in the return code as well, so callers may pass null and compare with S_OK.
        // SUCCEEDED cannot tell the two apart, since S_FALSE is also a success code.
        return m_bSaveCanvasState ? S_OK : S_FALSE;
    }
    HRESULT put_MarkerAsFill(SHORT value) override {
        // Kept exactly as given, unlike SaveCanvasState: a stored 1 stays 1 in the field, while
        // the getter below answers VARIANT_TRUE for any non-zero value.
        m_markerAsFill = value;
        return S_OK;
    }
    HRESULT get_MarkerAsFill(SHORT* value) override {
        if (value != nullptr)
            *value = m_markerAsFill != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return m_markerAsFill != 0 ? S_OK : S_FALSE;
    }

    // Classes pass this to the shared drawing routines as saveCanvasState, which decides whether
    // the canvas state is saved around the drawing.
    bool SavesCanvasState() const { return m_bSaveCanvasState != 0; }

protected:
    ZKRMarkerSymbolInterface() = default;
    // Protected and not virtual here, so code outside the hierarchy cannot delete a marker through
    // a pointer to this type.
    ~ZKRMarkerSymbolInterface() = default;

    uint8_t m_bSaveCanvasState = 0;  // 0 or 1
    SHORT m_markerAsFill = 0;        // not persisted, not duplicated

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
    // The cast goes by way of Derived, since this template does not itself name the helper as a
    // base.
    ZKRMarkerSymbolHelper& Helper() { return static_cast<ZKRMarkerSymbolHelper&>(Self()); }
    // No exception leaves an interface call.
    template <class Body>
    static HRESULT Run(Body&& body) noexcept {
        // The body's own HRESULT is passed back. As Run is noexcept, an exception that escaped the
        // boundary call would end the process instead of reaching the caller.
        return Qon::CallAtBoundary(std::forward<Body>(body));
    }
};

}  // namespace ZKR
