// A marker background: a second marker drawn behind a marker's own content
// and fitted to that marker's current size.
#pragma once

#include "com/Unknown.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"

// How the background follows later changes of its owner's width and height,
// measured against the size the owner had when the background was attached.
// The value is stored as it is given; every value not listed fits nothing.
enum zoltZKRMarkerBackgroundScale : LONG {
    zoltZKRMarkerBackgroundScaleNone = 0,
    // Both axes by the smaller ratio in absolute value, each keeping its sign.
    zoltZKRMarkerBackgroundScaleUniform = 1,
    // x by the width ratio, y by the height ratio.
    zoltZKRMarkerBackgroundScaleIndependent = 2,
    // The background's frame keeps its minimum corner; its maximum corner
    // moves by the owner's change of size. 3 and 4 behave alike.
    zoltZKRMarkerBackgroundScaleFrameStretch = 3,
    zoltZKRMarkerBackgroundScaleFrameStretch4 = 4,
};

struct IZKRMarkerBackground : IUnknown {
    // The marker must answer IZKRMarkerTransformation (ZKR_E_MISSINGINTERFACE
    // otherwise, nothing changed); null clears the background. Either way the
    // owner's current size becomes the reference size.
    virtual HRESULT putref_BackgroundMarker(IZKRBasicMarkerSymbol* marker) = 0;  // 3
    // The marker with a reference, or null.
    virtual HRESULT get_BackgroundMarker(IZKRBasicMarkerSymbol** marker) = 0;  // 4
    virtual HRESULT put_ScaleType(zoltZKRMarkerBackgroundScale type) = 0;      // 5
    virtual HRESULT get_ScaleType(zoltZKRMarkerBackgroundScale* type) = 0;     // 6
};
ZOLT_DECLARE_IID(IZKRMarkerBackground, "B6D41F1A-5EBE-4D92-B830-58736A99DA5A");
