// The geometry converters' interfaces: host geometries into engine
// geometries (handed out through an enumerator) and engine geometries into
// host geometries.
#pragma once

#include "com/Unknown.h"
#include "engine/geometry/Geometry.h"
#include "host/HostGeometry.h"
#include "symbols/ABConverter.h"

struct IZKRGeometryConverterAB : IUnknown {
    // ConvertEx with fill mode zoltZKRFillModeAlternate.
    virtual HRESULT Convert(IZKREngine* engine, IGeometry* geometry,
                            IZKRGeometryEnumerator** result) = 0;  // 3
    // An enumerator that yields the converted geometry once (nothing when
    // the host geometry converts to nothing). `fillMode` is the fill rule
    // of the areas made.
    virtual HRESULT ConvertEx(IZKREngine* engine, IGeometry* geometry, zoltZKRFillMode fillMode,
                              IZKRGeometryEnumerator** result) = 0;  // 4
};
ZOLT_DECLARE_IID(IZKRGeometryConverterAB, "73D026F1-EBCF-4913-8A4D-E283FDCDAF95");

struct IZKRGeometryConverterBA : IUnknown {
    // ConvertEx with the second flag 0.
    virtual HRESULT Convert(IZKRGeometry* geometry, short splitFigures,
                            ISpatialReference* reference, IGeometry** result) = 0;  // 3
    // A multipoint of one point becomes a host point, any other a host
    // multipoint; a path or multipath the host geometry it converts to, or
    // a host geometry collection of several. With `splitFigures` non-zero
    // every figure of a path becomes a geometry of its own; with
    // `closedAsLines` non-zero closed figures become closed polyline parts
    // instead of polygon rings.
    virtual HRESULT ConvertEx(IZKRGeometry* geometry, short splitFigures, short closedAsLines,
                              ISpatialReference* reference, IGeometry** result) = 0;  // 4
};
ZOLT_DECLARE_IID(IZKRGeometryConverterBA, "13D1E179-2E86-4A2B-A2FB-F579785DBFA3");
