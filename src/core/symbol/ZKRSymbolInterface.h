// The IZKRSymbol entries that every symbol class answers through its
// symbol base, written once. A symbol class lists it among its bases,
// derives from ZKRSymbol (directly or through a symbol helper) and supplies
// the entries that are its own (SetupCanvas, QueryModifiedGSFlags,
// HasClipping, get_LayerCount, IsVisible, Duplicate) and
// `IZKRVisitable* VisitableSelf()`, the object's own visitable interface
// (not a counted reference) handed to the colour hooks.
//
//   class ZKRFooSymbol : public zolt::Implements<ZKRFooSymbol, ZKRSymbolInterface<ZKRFooSymbol>,
//                                                ZKRSimpleSymbolHelper, ...> { ... };
#pragma once

#include "core/symbol/ZKRSymbol.h"
#include "qoncore/Boundary.h"

namespace ZKR {

// Forwards the IZKRSymbol calls to the ZKRSymbol part of the same object and holds no state of its
// own. Self reaches the concrete class, Base reaches its symbol base, and the Filter or Impl
// method called there does the work. Calls that draw, test, measure or recolour go through Run,
// which turns an exception into a return code, while the effect and enabled accessors call the
// base directly.
template <class Derived, class Itf = IZKRSymbol>
class ZKRSymbolInterface : public Itf {
public:
    using ZoltInterfaces = TypeList<Itf>;

    // VisitableSelf is called inside the body, so an exception thrown by the derived class there
    // is also kept from the caller.
    HRESULT ApplyColor(IZKRColor* color) override {
        return Run([&] { return Base().ApplyColorImpl(Self().VisitableSelf(), color); });
    }
    HRESULT QueryColor(IZKRColor** color) override {
        return Run([&] { return Base().QueryColorImpl(Self().VisitableSelf(), color); });
    }
    // This and the next three accessors skip Run because the base only moves a reference or a flag
    // in them. If one of them gains work that can throw, it needs Run as well.
    HRESULT putref_GeometricEffect(IZKRGeometricEffect* effect) override {
        return Base().putref_GeometricEffectImpl(effect);
    }
    HRESULT get_GeometricEffect(IZKRGeometricEffect** effect) override {
        return Base().get_GeometricEffectImpl(effect);
    }
    HRESULT put_Enabled(SHORT enabled) override { return Base().put_EnabledImpl(enabled); }
    HRESULT get_Enabled(SHORT* enabled) override { return Base().get_EnabledImpl(enabled); }
    // Answers the pair joined with the effect, not the symbol's own QueryInflateCoefsImpl, so an
    // outside caller learns how far the finished drawing can reach.
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        return Run([&] { return Base().FilterAndQueryInflateSize(factor, value); });
    }
    // This and the other draw calls enter at the filter methods; calling the Impl methods here
    // would leave the effect out.
    HRESULT Draw(IZKRCanvas* canvas, IUnknown* geometry, LONG flags) override {
        return Run([&] { return Base().DrawFilter(canvas, geometry, flags); });
    }
    HRESULT DrawGeometry(IZKRCanvas* canvas, IGeometry* geometry, LONG flags) override {
        return Run([&] { return Base().DrawGeometryFilter(canvas, geometry, flags); });
    }
    HRESULT DrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG flags) override {
        return Run([&] { return Base().DrawZKRGeometryFilter(canvas, geometry, flags); });
    }
    HRESULT DrawZKRPath(IZKRCanvas* canvas, IZKRPath* path, LONG flags) override {
        return Run([&] { return Base().DrawZKRPathFilter(canvas, path, flags); });
    }
    HRESULT DrawZKRMultiPath(IZKRCanvas* canvas, IZKRMultiPath* multiPath, LONG flags) override {
        return Run([&] { return Base().DrawZKRMultiPathFilter(canvas, multiPath, flags); });
    }
    HRESULT DrawZKRMultiPoint(IZKRCanvas* canvas, IZKRMultiPoint* multiPoint, LONG flags) override {
        return Run([&] { return Base().DrawZKRMultiPointFilter(canvas, multiPoint, flags); });
    }
    HRESULT Scale(double factor) override {
        return Run([&] { return Base().ScaleFilter(factor); });
    }
    // The result pointer is passed on unchecked, since FilterAndHitTest accepts it as null long
    // enough to refuse it itself.
    HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                    IUnknown* geometry, LONG flags, SHORT* result) override {
        return Run([&] {
            return Base().FilterAndHitTest(point, tolerance, canvas, geometry, flags, result);
        });
    }
    HRESULT QueryBounds(IZKRCanvas* canvas, IUnknown* geometry, zoltZKRBoundsType type, LONG flags,
                        Trelmar::DRect* bounds) override {
        return Run(
            [&] { return Base().FilterAndQueryBounds(canvas, geometry, type, flags, bounds); });
    }
    HRESULT QueryOutline(IZKRMultiPath* outline, IZKRCanvas* canvas, IUnknown* geometry,
                         Trelmar::Transformation2D* transform) override {
        return Run([&] { return Base().QueryOutlineImpl(outline, canvas, geometry, transform); });
    }
    HRESULT IsIntersecting(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                           IUnknown* geometry, LONG flags, SHORT option, SHORT* result) override {
        return Run([&] {
            return Base().IsIntersectingFiltered(test, tolerance, canvas, geometry, flags, option,
                                                 result);
        });
    }
    HRESULT VisualSnap(IZKRSnapSystem2D* snapSystem, IUnknown* geometry, LONG flags) override {
        return Run([&] { return Base().FilterAndVisualSnap(snapSystem, geometry, flags); });
    }

protected:
    // Protected together with the destructor, so the template exists only as a base and cannot be
    // deleted through a pointer to it.
    ZKRSymbolInterface() = default;
    ~ZKRSymbolInterface() = default;

private:
    // Valid only when Derived is the class that lists this template with itself as the argument;
    // with another class named there the cast would be undefined behaviour.
    Derived& Self() { return static_cast<Derived&>(*this); }
    // ZKRSymbol is a sibling base, unrelated to this template, so the cast has to go down to
    // Derived first and then up. It needs exactly one accessible ZKRSymbol among the bases of
    // Derived.
    ZKRSymbol& Base() { return static_cast<ZKRSymbol&>(Self()); }
    // No exception leaves an interface call.
    template <class Body>
    static HRESULT Run(Body&& body) noexcept {
        return Qon::CallAtBoundary(std::forward<Body>(body));
    }
};

}  // namespace ZKR
