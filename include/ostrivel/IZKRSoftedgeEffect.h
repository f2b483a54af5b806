// The soft-edge fill effect: softens the edge of a fill over a radius with a
// fringe texture, made from a fringe image the user gives or from the one
// default fringe all soft-edge effects share.
#pragma once

#include "ostrivel/IZKRFillOpEffect.h"

struct IZKRImage;

// How the engine uses the fringe; any value is stored and handed on.
enum zoltZKRSoftedgeOptions : LONG {
    // What a set-up hands the engine for the default fringe.
    zoltZKRSoftedgeDefaultFringe = 2,
    // The soft edge without a fringe texture.
    zoltZKRSoftedgeNoFringe = 3,
};

struct IZKRSoftedgeEffect : IZKRFillOpEffect {
    // Stored as given; the cached texture stays valid.
    virtual HRESULT put_Options(zoltZKRSoftedgeOptions value) = 0;    // 12
    virtual HRESULT get_Options(zoltZKRSoftedgeOptions* pvalue) = 0;  // 13
    // Null goes back to the shared default fringe.
    virtual HRESULT putref_Fringe(IZKRImage* piImage) = 0;  // 14
    virtual HRESULT get_Fringe(IZKRImage** ppiImage) = 0;   // 15
};
ZOLT_DECLARE_IID(IZKRSoftedgeEffect, "57808FE6-4401-43E2-A004-96584C4FFB59", IZKRFillOpEffect);
