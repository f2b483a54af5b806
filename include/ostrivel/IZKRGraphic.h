// The graphic: an ordered list of primitives (a geometry with a symbol, or a
// text painter with the geometry its text is laid out on) drawn, measured,
// tested and snapped as one drawable, with a halo, a drop shadow, a
// transparency group, a material and a few options applied to all of them.
// Booleans are 16-bit (-1 true, 0 false).
#pragma once

#include "com/Unknown.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/color/ColorInterfaces.h"
#include "engine/geometry/Geometry.h"
#include "host/HostGeometry.h"
#include "ostrivel/FiguronWrapper.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "ostrivel/IZKRMaterial.h"
#include "ostrivel/IZKRSnapSystem2D.h"
#include "ostrivel/IZKRSymbol.h"
#include "ostrivel/IZKRTextPainter.h"
#include "ostrivel/ZKRBoundsType.h"
#include "symbols/ABConverter.h"
#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

// How the graphic's transparency group is blended with what lies below.
enum zoltZKRGroupBlendingMode : ULONG {
    zoltZKRGroupBlendingModeDefault = 1,
};

struct IZKRGraphic : IUnknown {
    virtual HRESULT put_ReferenceScale(double scale) = 0;         // 3
    virtual HRESULT get_ReferenceScale(double* scale) = 0;        // 4
    virtual HRESULT put_Transparency(double value) = 0;           // 5
    virtual HRESULT get_Transparency(double* value) = 0;          // 6
    virtual HRESULT putref_Material(IZKRMaterial* material) = 0;  // 7
    virtual HRESULT get_Material(IZKRMaterial** material) = 0;    // 8
    virtual HRESULT putref_HaloColor(IZKRColor* color) = 0;       // 9
    virtual HRESULT get_HaloColor(IZKRColor** color) = 0;         // 10
    virtual HRESULT put_HaloSize(double value) = 0;               // 11
    virtual HRESULT get_HaloSize(double* value) = 0;              // 12
    virtual HRESULT putref_ShadowColor(IZKRColor* color) = 0;     // 13
    virtual HRESULT get_ShadowColor(IZKRColor** color) = 0;       // 14
    virtual HRESULT put_ShadowOffsetX(double value) = 0;          // 15
    virtual HRESULT get_ShadowOffsetX(double* value) = 0;         // 16
    virtual HRESULT put_ShadowOffsetY(double value) = 0;          // 17
    virtual HRESULT get_ShadowOffsetY(double* value) = 0;         // 18
    // A negative index, or one at or past the count, appends. The geometry
    // is an engine geometry (cloned) or a host geometry (converted).
    virtual HRESULT InsertPrimitive(LONG index, IUnknown* geometry, zoltGeometryType geometryType,
                                    IZKRSymbol* symbol, LONG layer) = 0;  // 19
    virtual HRESULT InsertTextPrimitive(LONG index, IUnknown* geometry,
                                        zoltGeometryType geometryType, IZKRTextPainter* textPainter,
                                        IZKRGeometry* textGeometry,
                                        zoltGeometryType textGeometryType, LONG layer) = 0;  // 20
    // index == count appends; a larger or negative index is E_INVALIDARG.
    virtual HRESULT SetPrimitive(LONG index, IUnknown* geometry, zoltGeometryType geometryType,
                                 IZKRSymbol* symbol, LONG layer) = 0;  // 21
    virtual HRESULT SetTextPrimitive(LONG index, IUnknown* geometry, zoltGeometryType geometryType,
                                     IZKRTextPainter* textPainter, IZKRGeometry* textGeometry,
                                     zoltGeometryType textGeometryType, LONG layer) = 0;  // 22
    virtual HRESULT GetPrimitiveCount(LONG* count) = 0;                                   // 23
    // Every output pointer is optional.
    virtual HRESULT GetPrimitive(LONG index, IZKRGeometry** geometry,
                                 zoltGeometryType* geometryType, IZKRSymbol** symbol,
                                 IZKRTextPainter** textPainter, IZKRGeometry** textGeometry,
                                 zoltGeometryType* textGeometryType, LONG* layer) = 0;    // 24
    virtual HRESULT RemoveAllPrimitives() = 0;                                            // 25
    virtual HRESULT Draw(IZKRCanvas* canvas) = 0;                                         // 26
    virtual HRESULT DrawEx(IZKRCanvas* canvas, LONG maxCachedImageSize) = 0;              // 27
    virtual HRESULT Duplicate(IZKRGraphic** copy) = 0;                                    // 28
    virtual HRESULT ReleaseGeometries() = 0;                                              // 29
    virtual HRESULT TransformGeometries(const Trelmar::Transformation2D* transform) = 0;  // 30
    virtual HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                          Trelmar::Transformation2D* transform,
                                          Trelmar::DRect* rect) = 0;  // 31
    virtual HRESULT QueryBounds(IZKRCanvas* canvas, zoltZKRBoundsType boundsType,
                                Trelmar::DRect* rect) = 0;                   // 32
    virtual HRESULT QueryTextBounds(IZKRCanvas* canvas, double* value) = 0;  // 33
    virtual HRESULT ExpandZRange(double* zMin, double* zMax) = 0;            // 34
    virtual HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                            SHORT* pbYesNo) = 0;  // 35
    virtual HRESULT IsIntersecting(IFiguronWrapper* test, IZKRCanvas* canvas, SHORT option,
                                   SHORT* pbYesNo) = 0;                             // 36
    virtual HRESULT VisualSnap(IZKRSnapSystem2D* snapSystem) = 0;                   // 37
    virtual HRESULT AddPointPrimitiveGeometry(LONG index, double x, double y) = 0;  // 38
    virtual HRESULT AddPointZPrimitiveGeometry(LONG index, double x, double y,
                                               double z) = 0;  // 39
    virtual HRESULT put_AlignToMapRotation(SHORT value) = 0;   // 40
    // The pointer is optional; S_OK when set, S_FALSE when not.
    virtual HRESULT get_AlignToMapRotation(SHORT* value) = 0;                        // 41
    virtual HRESULT put_GeometryConversionFillMode(zoltZKRFillMode fillMode) = 0;    // 42
    virtual HRESULT get_GeometryConversionFillMode(zoltZKRFillMode* pFillMode) = 0;  // 43
    virtual HRESULT put_BlendingMode(zoltZKRGroupBlendingMode mode) = 0;             // 44
    virtual HRESULT get_BlendingMode(zoltZKRGroupBlendingMode* pBlendingMode) = 0;   // 45
    virtual HRESULT put_TextPainterOption(SHORT value) = 0;                          // 46
    // The pointer is optional; S_OK when set, S_FALSE when not.
    virtual HRESULT get_TextPainterOption(SHORT* value) = 0;  // 47
};
ZOLT_DECLARE_IID(IZKRGraphic, "545A3955-EEFF-4C67-B72C-0EE1372C377C");

namespace Ostrivel {

// Native callers only.
struct ICPPZKRGraphic : IUnknown {
    // 0 off; 1: a pre-pass draws the halos of multilayer markers beneath all
    // primitives; any non-zero value puts multilayer markers into halo pass 2
    // while they draw normally.
    virtual void SetHaloPrePass(LONG mode) = 0;  // 3
};

}  // namespace Ostrivel
ZOLT_DECLARE_IID(Ostrivel::ICPPZKRGraphic, "D381D4C3-84DC-4FE9-B593-0828715CFA12");
