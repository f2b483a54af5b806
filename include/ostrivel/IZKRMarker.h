// What a generic marker symbol asks of its content: one marker picture in
// the marker's own coordinates, drawn, measured and tested as a whole or
// one element at a time. A layer is the index of one element of the
// content; a negative layer means every element in order.
#pragma once

#include "ostrivel/IZKRBasicMarkerSymbol.h"

struct IZKRMarker : IUnknown {
    virtual HRESULT SetupCanvas(IZKRCanvas* canvas) = 0;  // 3
    virtual HRESULT Draw(IZKRCanvas* canvas, const Trelmar::Transformation2D* transform,
                         LONG layer) = 0;                          // 4
    virtual HRESULT IsVisible(SHORT* pbVisible) = 0;               // 5
    virtual HRESULT QueryModifiedGSFlags(LONG* mask) = 0;          // 6
    virtual HRESULT AssignFrame(const Trelmar::DRect* frame) = 0;  // 7
    // The assigned frame is no longer in force.
    virtual HRESULT ResetFrame() = 0;                       // 8
    virtual HRESULT QueryFrame(Trelmar::DRect* frame) = 0;  // 9
    virtual HRESULT HasClipping(SHORT* pbClipping) = 0;     // 10
    virtual HRESULT Duplicate(IZKRMarker** copy) = 0;       // 11
    // The number of elements, empty ones included.
    virtual HRESULT get_Count(LONG* count) = 0;  // 12
    virtual HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                          const Trelmar::Transformation2D* transform,
                                          Trelmar::DRect* rect) = 0;  // 13
    virtual HRESULT QueryBounds(IZKRCanvas* canvas, zoltZKRBoundsType type,
                                const Trelmar::Transformation2D* transform, LONG layer,
                                Trelmar::DRect* rect) = 0;  // 14
    // Appends the outline of every element.
    virtual HRESULT QueryOutline(IZKRMultiPath* outline, IZKRCanvas* canvas,
                                 const Trelmar::Transformation2D* transform) = 0;  // 15
    virtual HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                            const Trelmar::Transformation2D* transform, LONG layer,
                            SHORT* pbHit) = 0;  // 16
    // The result word is in and out, as for IZKRSymbol::IsIntersecting.
    virtual HRESULT IntersectTest(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                  const Trelmar::Transformation2D* transform, LONG layer,
                                  SHORT option, SHORT* pbResult) = 0;   // 17
    virtual HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts options) = 0;  // 18
    virtual HRESULT put_MarkerAsFill(SHORT value) = 0;                  // 19
    virtual HRESULT get_MarkerAsFill(SHORT* value) = 0;                 // 20
};
ZOLT_DECLARE_IID(IZKRMarker, "2516D298-7960-4720-8A29-E7A1B2B4F64E");
