// The symbol base: the plain (non-COM) part that every symbol class embeds.
// It holds the symbol's geometric effect and enabled flag and runs the
// common roads of IZKRSymbol: whatever the caller hands in (a host
// geometry, an engine geometry or a geometry enumerator) is turned into
// engine paths, multipaths and multipoints, optionally run through the
// effect in device space, and dispatched by kind to the concrete symbol's
// hooks. Concrete symbols forward IZKRSymbol to the routines below (see
// ZKRSymbolInterface.h).
#pragma once

#include "com/ComPtr.h"
#include "host/HostGeometry.h"
#include "ostrivel/IZKRSymbol.h"

struct IZKRVisitable;

namespace ZKR {

class ZKRSymbol {
public:
    // What one intersection test carries down to the hooks.
    struct IntersectTestParams {
        SHORT option = 0;               // 0: does any part meet; else: does every part pass
        Trelmar::Transformation2D w2p;  // world to device, when the test started
        double factor = 1.0;            // the combined inflate pair
        double value = 0.0;
        Trelmar::DRect bbox;  // the test geometry's envelope
        double tolerance = 0.0;
    };

    ZKRSymbol() = default;
    ZKRSymbol(const ZKRSymbol&) = delete;
    ZKRSymbol& operator=(const ZKRSymbol&) = delete;

    // --- the hooks, in slot order (flags: the caller's word, unchanged) ---
    virtual ~ZKRSymbol();
    // The symbol's own inflate pair, without the effect.
    virtual HRESULT QueryInflateCoefsImpl(double* factor, double* value) = 0;
    virtual HRESULT ScaleImpl(double factor) = 0;
    virtual HRESULT ApplyColorImpl(IZKRVisitable* self, IZKRColor* color) = 0;
    virtual HRESULT QueryColorImpl(IZKRVisitable* self, IZKRColor** color) = 0;
    // Default: convert and draw (see ZKRSymbolDraw.cpp).
    virtual HRESULT DrawGeometryImpl(IZKRCanvas* canvas, IGeometry* geometry, LONG flags);
    // Default: dispatch by kind to the three hooks below.
    virtual HRESULT DrawZKRGeometryImpl(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG flags);
    virtual HRESULT DrawZKRPathImpl(IZKRCanvas* canvas, IZKRPath* path, LONG flags) = 0;
    virtual HRESULT DrawZKRMultiPathImpl(IZKRCanvas* canvas, IZKRMultiPath* multiPath,
                                         LONG flags) = 0;
    virtual HRESULT DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* multiPoint,
                                          LONG flags) = 0;
    // Default: each point inside the grown test envelope to IntersectTestPointImpl.
    virtual HRESULT IntersectTestMultiPoint(IFiguronWrapper* test, IZKRCanvas* canvas,
                                            IZKRMultiPoint* multiPoint, LONG flags,
                                            const IntersectTestParams& params, SHORT* result);
    virtual HRESULT HitTestPathImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                                    IZKRPath* path, LONG flags, SHORT* result) = 0;
    // Default: each point near the hit point to HitTestPointImpl.
    virtual HRESULT HitTestMultiPoint(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                                      IZKRMultiPoint* multiPoint, LONG flags, SHORT* result);
    virtual HRESULT HitTestPointImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                                     Trelmar::DPoint* markerPoint,
                                     Trelmar::Transformation2D* transform, LONG flags,
                                     SHORT* result) = 0;
    virtual HRESULT IntersectTestPathImpl(IFiguronWrapper* test, double tolerance,
                                          IZKRCanvas* canvas, IZKRPath* path, LONG flags,
                                          SHORT option, SHORT* result) = 0;
    virtual HRESULT IntersectTestPointImpl(IFiguronWrapper* test, double tolerance,
                                           IZKRCanvas* canvas, Trelmar::DPoint* markerPoint,
                                           Trelmar::Transformation2D* transform, LONG flags,
                                           SHORT option, SHORT* result) = 0;
    virtual HRESULT VisualSnapPathImpl(IZKRSnapSystem2D* snapSystem, IZKRPath* path, LONG flags,
                                       SHORT* handled) = 0;
    virtual HRESULT VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* point,
                                        double pointValue, SHORT hasPointValue,
                                        Trelmar::Transformation2D* transform, LONG flags,
                                        SHORT* handled) = 0;
    virtual HRESULT QueryZKRPathOutline(IZKRMultiPath* outline, IZKRCanvas* canvas, IZKRPath* path,
                                        Trelmar::Transformation2D* transform) = 0;
    virtual HRESULT QueryOutlineAtPoint(IZKRMultiPath* outline, IZKRCanvas* canvas,
                                        Trelmar::DPoint* point,
                                        Trelmar::Transformation2D* transform) = 0;
    virtual HRESULT QueryPathBounds(IZKRCanvas* canvas, IZKRPath* path, zoltZKRBoundsType type,
                                    LONG flags, Trelmar::DRect* bounds) = 0;
    virtual HRESULT QueryBoundsAtPoint(IZKRCanvas* canvas, Trelmar::DPoint* point,
                                       zoltZKRBoundsType type, Trelmar::Transformation2D* transform,
                                       LONG flags, Trelmar::DRect* bounds) = 0;

    // --- IZKRSymbol entries of the base ---
    HRESULT DrawFilter(IZKRCanvas* canvas, IUnknown* piSymbolGeometry, LONG flags);
    HRESULT DrawGeometryFilter(IZKRCanvas* canvas, IGeometry* piSymbolGeometry, LONG flags);
    HRESULT DrawZKRGeometryFilter(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG flags);
    HRESULT DrawZKRPathFilter(IZKRCanvas* canvas, IZKRPath* path, LONG flags);
    HRESULT DrawZKRMultiPathFilter(IZKRCanvas* canvas, IZKRMultiPath* multiPath, LONG flags);
    HRESULT DrawZKRMultiPointFilter(IZKRCanvas* canvas, IZKRMultiPoint* multiPoint, LONG flags);
    HRESULT putref_GeometricEffectImpl(IZKRGeometricEffect* effect);
    HRESULT get_GeometricEffectImpl(IZKRGeometricEffect** ppiEffect);
    HRESULT put_EnabledImpl(SHORT enabled);
    HRESULT get_EnabledImpl(SHORT* enabled);
    HRESULT FilterAndQueryInflateSize(double* factor, double* pValue);
    HRESULT ScaleFilter(double factor);
    HRESULT FilterAndHitTest(Trelmar::DPoint* pPoint, double tolerance, IZKRCanvas* piCanvas,
                             IUnknown* piSymbolGeometry, LONG flags, SHORT* pbYesNo);
    HRESULT FilterAndQueryBounds(IZKRCanvas* piCanvas, IUnknown* piSymbolGeometry,
                                 zoltZKRBoundsType type, LONG flags, Trelmar::DRect* pRect);
    HRESULT QueryOutlineImpl(IZKRMultiPath* piOutlinePath, IZKRCanvas* canvas,
                             IUnknown* piSymbolGeometry, Trelmar::Transformation2D* transform);
    HRESULT IsIntersectingFiltered(IFiguronWrapper* piTestPath, double tolerance,
                                   IZKRCanvas* piCanvas, IUnknown* piSymbolGeometry, LONG flags,
                                   SHORT option, SHORT* pbResult);
    HRESULT FilterAndVisualSnap(IZKRSnapSystem2D* snapSystem, IUnknown* geometry, LONG flags);

    // --- the drawing road ---
    HRESULT DrawImpl(IZKRCanvas* canvas, IUnknown* geometry, LONG flags);
    HRESULT FilterAndDraw(IZKRCanvas* canvas, IUnknown* geometry, LONG flags);
    // `ownsCopy`: the geometry was made for this call and may be changed in place.
    HRESULT FilterAndDrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG flags,
                                     bool ownsCopy);

    // --- the query roads: effect step, then dispatch by kind ---
    HRESULT FilterAndHitTestZKRGeometry(Trelmar::DPoint* point, double tolerance,
                                        IZKRCanvas* canvas, IZKRGeometry* geometry, LONG flags,
                                        SHORT* result);
    HRESULT HitTestZKRGeometry(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                               IZKRGeometry* geometry, LONG flags, SHORT* result);
    HRESULT FilterAndQueryZKRGeometryBounds(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                            zoltZKRBoundsType type, LONG flags,
                                            Trelmar::DRect* bounds);
    HRESULT QueryZKRGeometryBounds(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                   zoltZKRBoundsType type, LONG flags, Trelmar::DRect* bounds);
    HRESULT QueryZKRGeometryOutline(IZKRMultiPath* outline, IZKRCanvas* canvas,
                                    IZKRGeometry* geometry, Trelmar::Transformation2D* transform);
    HRESULT QueryZKRGeometryOutlineImpl(IZKRMultiPath* outline, IZKRCanvas* canvas,
                                        IZKRGeometry* geometry,
                                        Trelmar::Transformation2D* transform);
    HRESULT IsIntersectingZKRGeometryFiltered(IFiguronWrapper* test, IZKRCanvas* canvas,
                                              IZKRGeometry* geometry, LONG flags,
                                              ICancelTracker* tracker,
                                              const IntersectTestParams& params, SHORT* result);
    HRESULT IntersectTestZKRGeometry(IFiguronWrapper* test, IZKRCanvas* canvas,
                                     IZKRGeometry* geometry, LONG flags,
                                     const IntersectTestParams& params, SHORT* result);
    HRESULT IntersectTestMultiPath(IFiguronWrapper* test, IZKRCanvas* canvas,
                                   IZKRMultiPath* multiPath, LONG flags,
                                   const IntersectTestParams& params, SHORT* result);
    HRESULT VisualSnapZKRGeometry(IZKRSnapSystem2D* snapSystem, IZKRGeometry* geometry, LONG flags,
                                  SHORT* handled);

    // --- the symbol base block and Duplicate ---
    // i16 version 2, u8 enabled (1 or 0), the effect as an object.
    HRESULT SaveSymbolBase(IStream* stream, int clearDirty);
    HRESULT LoadSymbolBase(IStream* stream);
    // The base part of Duplicate: the copy gets the enabled value unchanged
    // and a clone of the effect (a failure is returned; the caller then
    // drops the copy).
    HRESULT DuplicateBase(ZKRSymbol* copy) const;

    bool IsEnabled() const { return m_enabled != 0; }

    // The symbol's state; the symbol classes read and set it directly.
    ComPtr<IZKRGeometricEffect> m_ipEffect;  // null: no effect
    SHORT m_enabled = VARIANT_TRUE;          // any non-zero value counts as enabled

private:
    // The symbol's pair with the effect's folded in, (1.0, 0.0) when the
    // symbol is disabled or either query fails: the clip growth of the
    // effect roads.
    void CombinedInflatePair(double* factor, double* value);
    HRESULT ConvertHostGeometry(IZKRCanvas* canvas, IGeometry* geometry, const Trelmar::DRect* clip,
                                ComPtr<IZKRGeometry>* converted);
    HRESULT IntersectEnumerated(IFiguronWrapper* test, IZKRCanvas* canvas,
                                IZKRGeometryEnumerator* enumerator, LONG flags,
                                ICancelTracker* tracker, const IntersectTestParams& params,
                                SHORT* result);
};

// A copy of an effect for a Duplicate: null for null (S_OK); the source's
// IClone::Clone otherwise (E_NOINTERFACE without IClone).
HRESULT CloneGeometricEffect(const ComPtr<IZKRGeometricEffect>& source,
                             IZKRGeometricEffect** ppiCopy);

// The symbol base as the symbols that are no markers stand on it.
using ZKRSimpleSymbolHelper = ZKRSymbol;

}  // namespace ZKR
