// Visitors walk a symbol tree: every visitable object calls the operation
// for its own kind, then, when the visitor wants the children and the walk
// is not stopped, passes the visitor on to each child in order, and always
// ends with Leave.
//
// In every visit operation the two flags are out values: visit-children and
// stop, each VARIANT_TRUE or VARIANT_FALSE.
#pragma once

#include "com/Unknown.h"

struct IZKRPattern;
struct IZKRPaintingOp;
struct IZKRBasicPaintSymbol;
struct IZKRBasicMarkerSymbol;
struct IZKRMarkerGraphics;
struct IZKRTextMarkerGraphics;
struct IZKRMarker;
struct IZKRGeometricEffect;
struct IZKRMarkerPlacement;
struct IZKRFormattedText;
struct IZKRTextPainter;

struct IZKRVisitor : IUnknown {
    virtual HRESULT VisitPattern(IZKRPattern* pattern, short* pbVisitChildren, short* pbStop) = 0;
    virtual HRESULT VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren, short* pbStop) = 0;
    virtual HRESULT VisitPaintSymbol(IZKRBasicPaintSymbol* symbol, short* pbVisitChildren,
                                     short* pbStop) = 0;
    virtual HRESULT VisitMarkerSymbol(IZKRBasicMarkerSymbol* marker, short* pbVisitChildren,
                                      short* pbStop) = 0;
    virtual HRESULT VisitMarkerGraphics(IZKRMarkerGraphics* graphics, short* pbVisitChildren,
                                        short* pbStop) = 0;
    virtual HRESULT VisitTextMarkerGraphics(IZKRTextMarkerGraphics* graphics,
                                            short* pbVisitChildren, short* pbStop) = 0;
    virtual HRESULT VisitMarker(IZKRMarker* marker, short* pbVisitChildren, short* pbStop) = 0;
    virtual HRESULT VisitGeometricEffect(IZKRGeometricEffect* effect, short* pbVisitChildren,
                                         short* pbStop) = 0;
    virtual HRESULT VisitMarkerPlacement(IZKRMarkerPlacement* placement, short* pbVisitChildren,
                                         short* pbStop) = 0;
    virtual HRESULT VisitFormattedText(IZKRFormattedText* text, short* pbVisitChildren,
                                       short* pbStop) = 0;
    virtual HRESULT VisitTextPainter(IZKRTextPainter* painter, short* pbVisitChildren,
                                     short* pbStop) = 0;
    // Any other visitable object.
    virtual HRESULT Default(IUnknown* object, short* pbVisitChildren, short* pbStop) = 0;
    // Ends the visit of the object last entered (after its children).
    virtual HRESULT Leave() = 0;
};
ZOLT_DECLARE_IID(IZKRVisitor, "5C7DD4C2-59B5-4C98-976F-7557545DA598");

struct IZKRVisitable : IUnknown {
    // Sets *pbStop to VARIANT_FALSE first; a stop raised by the visitor ends
    // the walk of this object's remaining children.
    virtual HRESULT Accept(IZKRVisitor* visitor, short* pbStop) = 0;
};
ZOLT_DECLARE_IID(IZKRVisitable, "C6588800-FE31-4F1B-9141-A4CECF9B2935");
