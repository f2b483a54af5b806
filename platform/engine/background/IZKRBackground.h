// The engine's background object: a shape drawn behind a text (held by the
// text painter) or behind a marker (held by the multilayer marker symbol).
//
// Every request is given the rectangle of what it lies behind (`bounds`:
// the text rectangle, or the marker's rectangle), the transformation that
// places it, and an optional second transformation (`areaTransform`: the
// rotation of area text, null when there is none). `painter` is the text
// painter asking (null for a marker), `owner` the object the background
// belongs to when it is not a painter (null for a painter). An empty
// rectangle (four NaN) means the background stands alone: it lays itself
// out around the geometry last given to SetTextGeometry.
#pragma once

#include "com/Unknown.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/geometry/Geometry.h"
#include "ostrivel/FiguronWrapper.h"
#include "ostrivel/ZKRBoundsType.h"
#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

struct IZKRTextPainter;
struct IZKRPaintSymbol;

struct IZKRBackground : IUnknown {
    // Draws the background, then the highlights last handed over.
    virtual HRESULT Draw(IZKRCanvas* canvas, IZKRTextPainter* painter, IUnknown* owner,
                         const Trelmar::DRect* bounds, const Trelmar::Transformation2D* transform,
                         const Trelmar::Transformation2D* areaTransform) = 0;  // 3
    // Whether the point lies on the background within the tolerance: S_OK
    // and -1 hit, S_FALSE and 0 not.
    virtual HRESULT HitTest(const Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                            IZKRTextPainter* painter, IUnknown* owner, const Trelmar::DRect* bounds,
                            const Trelmar::Transformation2D* transform,
                            const Trelmar::Transformation2D* areaTransform,
                            VARIANT_BOOL* hit) = 0;  // 4
    // Option 0: whether the background meets the test geometry; any other
    // option: whether the test geometry contains it. S_OK and -1 yes,
    // S_FALSE and 0 no.
    virtual HRESULT IsIntersecting(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                   IZKRTextPainter* painter, IUnknown* owner,
                                   const Trelmar::DRect* bounds,
                                   const Trelmar::Transformation2D* transform,
                                   const Trelmar::Transformation2D* areaTransform,
                                   VARIANT_BOOL option, VARIANT_BOOL* result) = 0;  // 5
    // Sets `result` to the background's bounds (empty when it has none).
    virtual HRESULT QueryBounds(IZKRCanvas* canvas, IZKRTextPainter* painter, IUnknown* owner,
                                const Trelmar::DRect* bounds,
                                const Trelmar::Transformation2D* transform,
                                const Trelmar::Transformation2D* areaTransform,
                                zoltZKRBoundsType boundsType, Trelmar::DRect* result) = 0;  // 6
    // Appends the background's outline to `outline`; `reserved` must be 0.
    virtual HRESULT QueryOutline(IZKRCanvas* canvas, IZKRTextPainter* painter, IUnknown* owner,
                                 const Trelmar::DRect* bounds,
                                 const Trelmar::Transformation2D* transform,
                                 const Trelmar::Transformation2D* areaTransform, LONG reserved,
                                 IZKRMultiPath* outline) = 0;  // 7
    // How far the background reaches beyond the rectangle on each side.
    virtual HRESULT QueryMargins(double* left, double* top, double* right,
                                 double* bottom) = 0;  // 8
    // The text highlights to draw over the background: `count` pairs of a
    // symbol and the shape it paints (count 0 clears them). Replaces the
    // pairs handed over before.
    virtual HRESULT SetHighlights(IZKRPaintSymbol** symbols, IZKRPath** shapes,
                                  LONG count) = 0;  // 9
    // A deep copy.
    virtual HRESULT Clone(IZKRBackground** clone) = 0;  // 10
    // -1 when the background stands alone: it answers for the text itself
    // (the caller hands it the text geometry and an empty rectangle).
    virtual HRESULT get_HandlesText(VARIANT_BOOL* handlesText) = 0;  // 11
    // The kind of background, a number of the engine's.
    virtual HRESULT get_Kind12(LONG* kind) = 0;  // 12
    // The geometry a standalone background lays itself out around (a
    // reference is kept; null clears it).
    virtual HRESULT SetTextGeometry(IZKRGeometry* geometry, LONG geometryType) = 0;  // 13
    // The rectangle, anchor and angle of the text object a standalone
    // background stands for, in drawing space. No text object: E_FAIL.
    virtual HRESULT QueryTextObject(IZKRCanvas* canvas, IZKRTextPainter* painter,
                                    Trelmar::DRect* bounds, Trelmar::DPoint* anchor,
                                    double* angle) = 0;  // 14
};
ZOLT_DECLARE_IID(IZKRBackground, "F4DB1E68-E973-44E7-B948-DF841D33BE57");
