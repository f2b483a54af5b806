// The engine's geometric effect: turns one geometry into the geometries a
// symbol or painting op then paints (an offset, a buffer, shapes at points).
#pragma once

#include "com/Unknown.h"
#include "engine/geometry/Geometry.h"
#include "trelmar/DRect.h"

struct ICancelTracker;

struct IZKRGeometricEffect : IUnknown {
    // `query` 1 asks what the effect makes of a single point: 1 when it
    // leaves a point, 2 or more when it makes a shape that can be painted.
    // Other queries: E_INVALIDARG.
    virtual HRESULT Query3(LONG query, ULONG* value) = 0;  // 3
    // The geometries made of `geometry`, as an enumerator. `clip` (null: none)
    // is the rectangle outside which output may be left out; the tracker
    // (may be null) is polled and a stop gives ZKR_E_CANCELED; `position`
    // is the painting position along the geometry (hatch lines pass their
    // start); `tolerance` is the geometric tolerance in the geometry's units.
    // No output at all: E_INVALIDARG with a null result.
    virtual HRESULT Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip,
                          ICancelTracker* tracker, double position, double tolerance,
                          IZKRGeometryEnumerator** result) = 0;  // 4
    // How far the output reaches beyond the input: a rectangle grows on each
    // side by (factor - 1) / 2 of its extent plus value.
    virtual HRESULT QueryInflateCoefs(double* factor, double* value) = 0;  // 5
    // Multiplies the effect's sizes and distances.
    virtual HRESULT Scale(double factor) = 0;  // 6
};
ZOLT_DECLARE_IID(IZKRGeometricEffect, "BFD6AFA1-3335-4CD7-B797-FE154261C05E");
