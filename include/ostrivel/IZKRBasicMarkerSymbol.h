// What every marker symbol answers as a marker: one marker drawn, tested or
// measured at a given point under an optional extra transformation. A layer
// of -1 means all layers; a single-layer marker treats 0 and -1 alike.
#pragma once

#include "ostrivel/IZKRSymbol.h"

// The kind of a bounds estimate, handed on unchanged to inner markers and
// marker graphics; 0x80000000 asks symbol marker graphics for the plain
// geometry bounds without the symbol's inflation.
enum zoltZKRBoundEstimate : ULONG {
    zoltZKRBoundEstimatePlainGeometry = 0x80000000u,
};

// How far a marker's bounds follow the canvas's transformations: 0 the local
// transformation only, 1 also the map transformation, 2 also the page
// transformation.
enum zoltZKRMarkerOpts : LONG {
    zoltZKRMarkerOptsLocal = 0,
    zoltZKRMarkerOptsMap = 1,
    zoltZKRMarkerOptsPage = 2,
};

struct IZKRBasicMarkerSymbol : IZKRSymbol {
    // Draws the geometry as DrawZKRGeometry would; the cache option is the
    // multilayer marker's.
    virtual HRESULT CachedDrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                          LONG cacheOption, LONG layer) = 0;  // 28
    virtual HRESULT DrawMarker(IZKRCanvas* canvas, double x, double y,
                               const Trelmar::Transformation2D* transform,
                               LONG layer) = 0;  // 29
    virtual HRESULT HitTestMarker(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                                  Trelmar::DPoint* at, Trelmar::Transformation2D* transform,
                                  LONG layer, SHORT* pbHit) = 0;  // 30
    // The estimated extent is the rectangle mapped by the result transformation.
    virtual HRESULT QueryBoundsEstimate(zoltZKRBoundEstimate estimate, Trelmar::DRect* rect,
                                        Trelmar::Transformation2D* resultTransform) = 0;  // 31
    virtual HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                          const Trelmar::Transformation2D* transform,
                                          Trelmar::DRect* rect,
                                          Trelmar::Transformation2D* resultTransform) = 0;  // 32
    // Sets the rectangle empty, then extends it by the marker's bounds at the point.
    virtual HRESULT QueryMarkerBounds(IZKRCanvas* canvas, Trelmar::DPoint* at,
                                      zoltZKRBoundsType type, Trelmar::Transformation2D* transform,
                                      LONG layer,
                                      Trelmar::DRect* rect) = 0;  // 33
    virtual HRESULT QueryMarkerOutline(IZKRMultiPath* outline, IZKRCanvas* canvas,
                                       Trelmar::Transformation2D* transform) = 0;  // 34
    virtual HRESULT IntersectTestMarker(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                        Trelmar::DPoint* at, Trelmar::Transformation2D* transform,
                                        LONG layer, SHORT option, SHORT* pbResult) = 0;  // 35
    // Clears the persistence dirty flag and the marker transformation's changed flag.
    virtual HRESULT ClearDirty() = 0;  // 36
    virtual HRESULT VisualSnapMarker(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* at,
                                     double tolerance, SHORT option,
                                     Trelmar::Transformation2D* transform, LONG layer,
                                     SHORT* pbSnapped) = 0;             // 37
    virtual HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts options) = 0;  // 38
    virtual HRESULT put_SaveCanvasState(SHORT value) = 0;               // 39
    virtual HRESULT get_SaveCanvasState(SHORT* value) = 0;              // 40
    virtual HRESULT put_MarkerAsFill(SHORT value) = 0;                  // 41
    virtual HRESULT get_MarkerAsFill(SHORT* value) = 0;                 // 42
};
ZOLT_DECLARE_IID(IZKRBasicMarkerSymbol, "44F54A95-FE07-4961-8CC7-2D748E64F9BA", IZKRSymbol);
