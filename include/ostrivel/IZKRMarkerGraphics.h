// Marker graphics: one symbol drawn on one geometry inside a marker, as the
// generic marker symbol holds them in its content.
#pragma once

#include "host/HostGeometry.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"

struct IZKRTextPainter;

// An element gets a geometry and a content, then answers for itself alone the calls a marker
// answers by layer, so none of them takes a layer. The trailing numbers are vtable slots, counted
// after the three of IUnknown. A method added or moved here shifts slot 22 of both derived
// interfaces and breaks callers compiled against these slots.
struct IZKRMarkerGraphics : IUnknown {
    virtual HRESULT SetupCanvas(IZKRCanvas* piCanvas) = 0;                                     // 3
    virtual HRESULT Draw(IZKRCanvas* canvas, const Trelmar::Transformation2D* transform) = 0;  // 4
    virtual HRESULT IsVisible(short* pbVisible) = 0;                                           // 5
    // Takes no transformation, so the frame is in the marker's own coordinates; Draw and the
    // bounds queries receive the mapping out of them.
    virtual HRESULT QueryFrame(Trelmar::DRect* frame) = 0;                                     // 6
    virtual HRESULT QueryModifiedGSFlags(LONG* mask) = 0;                                      // 7
    virtual HRESULT HasClipping(short* pbClipping) = 0;                                        // 8
    // Needs no canvas, unlike QueryBounds, so it can be asked before there is one to measure on.
    virtual HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                          const Trelmar::Transformation2D* transform,
                                          Trelmar::DRect* rect) = 0;  // 9
    virtual HRESULT QueryBounds(IZKRCanvas* canvas, zoltZKRBoundsType type,
                                const Trelmar::Transformation2D* transform,
                                Trelmar::DRect* rect) = 0;  // 10
    // A marker appends the outline of every element to one multipath, so clearing the outline here
    // would lose the elements that came before.
    virtual HRESULT QueryOutline(IZKRMultiPath* outline, IZKRCanvas* canvas,
                                 const Trelmar::Transformation2D* transform) = 0;  // 11
    virtual HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                            const Trelmar::Transformation2D* transform, short* pbHit) = 0;  // 12
    virtual HRESULT IntersectTest(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                  const Trelmar::Transformation2D* transform, short option,
                                  short* pbResult) = 0;           // 13
    virtual HRESULT putref_Geometry(IZKRGeometry* geometry) = 0;  // 14
    // A host or engine geometry.
    virtual HRESULT AssignGeometry(IUnknown* geometry) = 0;             // 15
    virtual HRESULT get_Geometry(IZKRGeometry** ppiGeometry) = 0;       // 16
    virtual HRESULT Duplicate(IZKRMarkerGraphics** copy) = 0;           // 17
    // The marker symbol's put_MarkerOptions only stores its value; options travel down through
    // ApplyMarkerOptions, from the symbol to its content.
    virtual HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts options) = 0;  // 18
    virtual HRESULT put_MarkerAsFill(short value) = 0;                  // 19
    virtual HRESULT get_MarkerAsFill(short* value) = 0;                 // 20
    // The symbol (or text painter) drawn on the geometry.
    virtual HRESULT putref_Content(IUnknown* content) = 0;  // 21
};
ZOLT_DECLARE_IID(IZKRMarkerGraphics, "4A755D4C-DEA5-4DBE-BA6D-FF6941F310F6");

struct IZKRSymbolMarkerGraphics : IZKRMarkerGraphics {
    // The base takes the content as a bare IUnknown and has no getter for it, so reading the
    // symbol back goes through this interface.
    virtual HRESULT get_Symbol(IZKRSymbol** ppiSymbol) = 0;  // 22
};
ZOLT_DECLARE_IID(IZKRSymbolMarkerGraphics, "649B16C4-064E-4C8D-88F0-4A44F9EC44B3",
                 IZKRMarkerGraphics);

// The text element: a text painter on the geometry its text is laid out on.
struct IZKRTextMarkerGraphics : IZKRMarkerGraphics {
    virtual HRESULT get_TextPainter(IZKRTextPainter** painter) = 0;              // 22
    // A bare IUnknown does not tell its geometry type, so the caller states it beside the object.
    virtual HRESULT SetGeometry(IUnknown* geometry, zoltGeometryType type) = 0;  // 23
};
ZOLT_DECLARE_IID(IZKRTextMarkerGraphics, "A1FCD9BF-72F6-49F3-A5B2-A4C0E57E3907",
                 IZKRMarkerGraphics);
