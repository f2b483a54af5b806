// The text marker symbol: a formatted text drawn as a marker, laid out in a
// box by the canvas, with an optional glyph shadow, halo and background
// marker.
#pragma once

#include "ostrivel/IZKRBasicMarkerSymbol.h"

// Where the marker's width and height come from.
enum zoltZKRTextMarkerSizeOptions : LONG {
    // The stored width and height; the size setters store them.
    zoltZKRTextMarkerSizeStored = 0,
    // The text's own extent; the size setters scale the text.
    zoltZKRTextMarkerSizeFromText = 1,
};

// Where the marker's anchor point comes from.
enum zoltZKRTextMarkerAnchorPointOptions : LONG {
    // From the first paragraph's horizontal and vertical alignment.
    zoltZKRTextMarkerAnchorFromAlignment = 0,
    // The stored anchor point and units (SetAnchorPoint).
    zoltZKRTextMarkerAnchorStored = 1,
};

struct IZKRTextMarkerSymbol : IZKRBasicMarkerSymbol {
    virtual HRESULT put_SizeOptions(zoltZKRTextMarkerSizeOptions options) = 0;                 // 43
    virtual HRESULT get_SizeOptions(zoltZKRTextMarkerSizeOptions* options) = 0;                // 44
    virtual HRESULT put_AnchorPointOptions(zoltZKRTextMarkerAnchorPointOptions options) = 0;   // 45
    virtual HRESULT get_AnchorPointOptions(zoltZKRTextMarkerAnchorPointOptions* options) = 0;  // 46
};
ZOLT_DECLARE_IID(IZKRTextMarkerSymbol, "9871D5C4-265B-4DDB-A71F-17335EEEEE69",
                 IZKRBasicMarkerSymbol);
