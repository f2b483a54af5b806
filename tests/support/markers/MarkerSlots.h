// Every slot of IZKRBasicMarkerSymbol (and IZKRSymbol) answered plainly:
// the base that marker doubles build on, overriding what they need.
#pragma once

#include "ostrivel/IZKRBasicMarkerSymbol.h"

namespace ZKRTest {

// Spares a marker double from writing out a long interface: it derives from this class and
// overrides the operations its test exercises. Two kinds of answer are used. Operations that would
// have to produce a result answer E_NOTIMPL, so an unexpected call shows up as a failure, while
// set-up calls and optional features answer a success code so that a caller can carry on.
// Duplicate, DrawMarker and QueryMarkerBounds have no answer here and are left to the double.
class MarkerSlots : public IZKRBasicMarkerSymbol {
public:
    using ZoltInterfaces = TypeList<IZKRBasicMarkerSymbol>;

    // Succeeds without touching the canvas, so a caller that prepares a symbol before drawing gets
    // past this step.
    HRESULT SetupCanvas(IZKRCanvas*) override { return S_OK; }
    HRESULT QueryModifiedGSFlags(LONG*) override { return E_NOTIMPL; }
    HRESULT ApplyColor(IZKRColor*) override { return E_NOTIMPL; }
    HRESULT QueryColor(IZKRColor**) override { return E_NOTIMPL; }
    // S_FALSE is a success code meaning "no". The argument is not written, so the answer lies in
    // the code alone and a caller reading the flag sees its own earlier value.
    HRESULT HasClipping(SHORT*) override { return S_FALSE; }
    HRESULT putref_GeometricEffect(IZKRGeometricEffect*) override { return E_NOTIMPL; }
    HRESULT get_GeometricEffect(IZKRGeometricEffect**) override { return E_NOTIMPL; }
    HRESULT put_Enabled(SHORT) override { return E_NOTIMPL; }
    HRESULT get_Enabled(SHORT*) override { return E_NOTIMPL; }
    HRESULT get_LayerCount(LONG*) override { return E_NOTIMPL; }
    HRESULT QueryInflateCoefs(double*, double*) override { return E_NOTIMPL; }
    HRESULT IsVisible(SHORT*) override { return E_NOTIMPL; }
    HRESULT Draw(IZKRCanvas*, IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT DrawGeometry(IZKRCanvas*, IGeometry*, LONG) override { return E_NOTIMPL; }
    HRESULT DrawZKRGeometry(IZKRCanvas*, IZKRGeometry*, LONG) override { return E_NOTIMPL; }
    HRESULT DrawZKRPath(IZKRCanvas*, IZKRPath*, LONG) override { return E_NOTIMPL; }
    HRESULT DrawZKRMultiPath(IZKRCanvas*, IZKRMultiPath*, LONG) override { return E_NOTIMPL; }
    HRESULT DrawZKRMultiPoint(IZKRCanvas*, IZKRMultiPoint*, LONG) override { return E_NOTIMPL; }
    HRESULT Scale(double) override { return E_NOTIMPL; }
    HRESULT HitTest(Trelmar::DPoint*, double, IZKRCanvas*, IUnknown*, LONG, SHORT*) override {
        return E_NOTIMPL;
    }
    HRESULT QueryBounds(IZKRCanvas*, IUnknown*, zoltZKRBoundsType, LONG, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT QueryOutline(IZKRMultiPath*, IZKRCanvas*, IUnknown*,
                         Trelmar::Transformation2D*) override {
        return E_NOTIMPL;
    }
    HRESULT IsIntersecting(IFiguronWrapper*, double, IZKRCanvas*, IUnknown*, LONG, SHORT,
                           SHORT*) override {
        return E_NOTIMPL;
    }
    HRESULT VisualSnap(IZKRSnapSystem2D*, IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT CachedDrawZKRGeometry(IZKRCanvas*, IZKRGeometry*, LONG, LONG) override {
        return E_NOTIMPL;
    }
    HRESULT HitTestMarker(Trelmar::DPoint*, double, IZKRCanvas*, Trelmar::DPoint*,
                          Trelmar::Transformation2D*, LONG, SHORT*) override {
        return E_NOTIMPL;
    }
    HRESULT QueryBoundsEstimate(zoltZKRBoundEstimate, Trelmar::DRect*,
                                Trelmar::Transformation2D*) override {
        return E_NOTIMPL;
    }
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate, const Trelmar::Transformation2D*,
                                  Trelmar::DRect*, Trelmar::Transformation2D*) override {
        return E_NOTIMPL;
    }
    HRESULT QueryMarkerOutline(IZKRMultiPath*, IZKRCanvas*, Trelmar::Transformation2D*) override {
        return E_NOTIMPL;
    }
    HRESULT IntersectTestMarker(IFiguronWrapper*, double, IZKRCanvas*, Trelmar::DPoint*,
                                Trelmar::Transformation2D*, LONG, SHORT, SHORT*) override {
        return E_NOTIMPL;
    }
    // Nothing is tracked here, so there is nothing to clear; a double that keeps a dirty flag
    // overrides this.
    HRESULT ClearDirty() override { return S_OK; }
    // Reports "did not snap" through the code alone, leaving the point and the flag as they were.
    HRESULT VisualSnapMarker(IZKRSnapSystem2D*, Trelmar::DPoint*, double, SHORT,
                             Trelmar::Transformation2D*, LONG, SHORT*) override {
        return S_FALSE;
    }
    HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts) override { return S_OK; }
    // Accepts the value and drops it: the matching getter answers S_FALSE whatever was put. The
    // MarkerAsFill pair below behaves the same way.
    HRESULT put_SaveCanvasState(SHORT) override { return S_OK; }
    HRESULT get_SaveCanvasState(SHORT*) override { return S_FALSE; }
    HRESULT put_MarkerAsFill(SHORT) override { return S_OK; }
    HRESULT get_MarkerAsFill(SHORT*) override { return S_FALSE; }

protected:
    // Protected, so no code can delete a double through a MarkerSlots pointer; its lifetime stays
    // with the derived class and its reference count.
    ~MarkerSlots() = default;
};

}  // namespace ZKRTest
