// The canvas pen and the pen-template face of geometric effects.
//
// Slot numbers are given in the comments; an operation whose name ends in a
// number sits in that slot. Reserved slots answer E_NOTIMPL.
//
// Widths, dash lengths and offsets are lengths in the canvas's device space
// (after the local transformation). Caps and joins take the values of
// zoltZKRCaps and zoltZKRJoins (engine/geometry/Geometry.h).
#pragma once

#include "com/Unknown.h"
#include "trelmar/DRect.h"

struct IZKRCanvas;
struct IZKRColor;
struct IZKRGeometry;
struct IZKRGeometryEnumerator;
struct ICancelTracker;

struct IZKRPen : IUnknown {
    virtual HRESULT put_Width(double width) = 0;       // 3
    virtual HRESULT get_Width(double* width) = 0;      // 4
    virtual HRESULT put_Caps(LONG caps) = 0;           // 5
    virtual HRESULT get_Caps(LONG* caps) = 0;          // 6
    virtual HRESULT put_Joins(LONG joins) = 0;         // 7
    virtual HRESULT get_Joins(LONG* joins) = 0;        // 8
    virtual HRESULT put_MiterLimit(float limit) = 0;   // 9
    virtual HRESULT get_MiterLimit(float* limit) = 0;  // 10
    // The pen paints with a colour or with a texture brush; setting one
    // drops the other. Null clears.
    virtual HRESULT putref_Color(IZKRColor* color) = 0;     // 11
    virtual HRESULT putref_Texture(IUnknown* texture) = 0;  // 12
    // How far the stroke reaches beyond the geometry on each side: half the
    // width, times the miter limit for mitred joins. `reserved` is not read.
    virtual HRESULT QueryStrokeGeometry(double reserved, double* margin) = 0;  // 13
    // The pen's kind: 0 plain; 2 means stroked bounds must be measured by
    // stroking the geometry.
    virtual HRESULT get_Kind14(LONG* kind) = 0;         // 14
    virtual HRESULT put_DashOffset(double offset) = 0;  // 15
    // Dash lengths along the line, alternately drawn and left out. A count
    // of 0 or more than 1024, a negative or non-finite value, or a null array
    // with a count: E_INVALIDARG, the pattern unchanged.
    virtual HRESULT SetDashPattern(const double* values, LONG count) = 0;  // 16
    virtual HRESULT ClearDashPattern() = 0;                                // 17
    virtual HRESULT Reserved18() = 0;                                      // 18
    virtual HRESULT Reserved19() = 0;                                      // 19
    virtual HRESULT Reserved20() = 0;                                      // 20
    virtual HRESULT Reserved21() = 0;                                      // 21
    virtual HRESULT Reserved22() = 0;                                      // 22
    virtual HRESULT Reserved23() = 0;                                      // 23
    virtual HRESULT Reserved24() = 0;                                      // 24
    // The dash template's second offset.
    virtual HRESULT put_Option25(double value) = 0;  // 25
    virtual HRESULT Reserved26() = 0;                // 26
    // How the dash offset resets (0, 1 or 2).
    virtual HRESULT put_Option27(LONG value) = 0;  // 27
    virtual HRESULT Reserved28() = 0;              // 28
    // Four stroke options kept as given.
    virtual HRESULT SetOption29(double value1, double value2, LONG value3, SHORT value4) = 0;  // 29
    virtual HRESULT Reserved30() = 0;                                                          // 30
    // Whether a texture brush is aligned to the stroke.
    virtual HRESULT put_Option31(VARIANT_BOOL value) = 0;  // 31
};
ZOLT_DECLARE_IID(IZKRPen, "E575C62B-FA98-45F3-AAE0-B65E5D3D8360");

// Answered by geometric effects that can set up a pen or produce the stroke
// geometry themselves.
struct IZKRPenTemplate : IUnknown {
    // 0: the effect works as geometry; 1: the pen applies it itself; any
    // other value: Apply replaces the effect's own geometry operation.
    virtual HRESULT get_Kind(LONG* kind) = 0;          // 3
    virtual HRESULT SetupPen(IZKRCanvas* canvas) = 0;  // 4
    virtual HRESULT Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip,
                          ICancelTracker* tracker, double dashOffset, double tolerance,
                          IZKRGeometryEnumerator** result) = 0;  // 5
};
ZOLT_DECLARE_IID(IZKRPenTemplate, "AB943DEF-8198-48D6-B347-327A61C8883B");
