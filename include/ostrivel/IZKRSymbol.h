// The symbol interface: what every drawable symbol (paint symbols, marker
// symbols) answers. Booleans are 16-bit (-1 true, 0 false); `flags` is the
// caller's 32-bit word, handed on to the symbol's implementation unchanged
// (markers read a layer from it, -1 meaning all layers).
#pragma once

#include "com/Unknown.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/geometry/Geometry.h"
#include "ostrivel/FiguronWrapper.h"
#include "ostrivel/IZKRGeometricEffect.h"
#include "ostrivel/IZKRSnapSystem2D.h"
#include "ostrivel/ZKRBoundsType.h"
#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

struct IGeometry;
struct IZKRColor;

struct IZKRSymbol : IUnknown {
    // Prepares the canvas for a run of draws with this symbol.
    virtual HRESULT SetupCanvas(IZKRCanvas* canvas) = 0;  // 3
    // The graphic-state flags a draw changes (zoltZKRGraphicStateFlags).
    virtual HRESULT QueryModifiedGSFlags(LONG* flags) = 0;  // 4
    virtual HRESULT ApplyColor(IZKRColor* color) = 0;       // 5
    virtual HRESULT QueryColor(IZKRColor** color) = 0;      // 6
    virtual HRESULT HasClipping(SHORT* clipping) = 0;       // 7
    // Null clears the effect.
    virtual HRESULT putref_GeometricEffect(IZKRGeometricEffect* effect) = 0;  // 8
    virtual HRESULT get_GeometricEffect(IZKRGeometricEffect** effect) = 0;    // 9
    virtual HRESULT put_Enabled(SHORT enabled) = 0;                           // 10
    // -1 when enabled, else 0 (S_FALSE); the pointer may be null.
    virtual HRESULT get_Enabled(SHORT* enabled) = 0;  // 11
    virtual HRESULT get_LayerCount(LONG* count) = 0;  // 12
    // How far the painting reaches beyond the geometry: a rectangle grows on
    // each side by (factor - 1) / 2 of its extent plus value.
    virtual HRESULT QueryInflateCoefs(double* factor, double* value) = 0;  // 13
    virtual HRESULT IsVisible(SHORT* visible) = 0;                         // 14
    // The geometry: a host geometry, an engine geometry or a geometry enumerator.
    virtual HRESULT Draw(IZKRCanvas* canvas, IUnknown* geometry, LONG flags) = 0;           // 15
    virtual HRESULT DrawGeometry(IZKRCanvas* canvas, IGeometry* geometry, LONG flags) = 0;  // 16
    virtual HRESULT DrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                    LONG flags) = 0;                                  // 17
    virtual HRESULT DrawZKRPath(IZKRCanvas* canvas, IZKRPath* path, LONG flags) = 0;  // 18
    virtual HRESULT DrawZKRMultiPath(IZKRCanvas* canvas, IZKRMultiPath* multiPath,
                                     LONG flags) = 0;  // 19
    virtual HRESULT DrawZKRMultiPoint(IZKRCanvas* canvas, IZKRMultiPoint* multiPoint,
                                      LONG flags) = 0;  // 20
    virtual HRESULT Scale(double factor) = 0;           // 21
    virtual HRESULT Duplicate(IZKRSymbol** copy) = 0;   // 22
    // Point and tolerance in device units; the result is -1 on a hit.
    virtual HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                            IUnknown* geometry, LONG flags, SHORT* result) = 0;  // 23
    // Extends the rectangle by the bounds of the symbol drawn on the geometry.
    virtual HRESULT QueryBounds(IZKRCanvas* canvas, IUnknown* geometry, zoltZKRBoundsType type,
                                LONG flags, Trelmar::DRect* bounds) = 0;  // 24
    // Appends the outline of the symbol drawn on the geometry (mapped by the
    // transformation first when one is given).
    virtual HRESULT QueryOutline(IZKRMultiPath* outline, IZKRCanvas* canvas, IUnknown* geometry,
                                 Trelmar::Transformation2D* transform) = 0;  // 25
    // The result word is in and out: option 0 asks whether any part meets
    // the test geometry, a non-zero option whether every part lies in it.
    virtual HRESULT IsIntersecting(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                   IUnknown* geometry, LONG flags, SHORT option,
                                   SHORT* result) = 0;  // 26
    virtual HRESULT VisualSnap(IZKRSnapSystem2D* snapSystem, IUnknown* geometry,
                               LONG flags) = 0;  // 27
};
ZOLT_DECLARE_IID(IZKRSymbol, "1C3C5D16-7E4E-459A-A84C-E4B3CA3E26AD");
