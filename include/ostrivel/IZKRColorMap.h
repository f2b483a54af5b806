// The engine's colour map of an image: two lists of colours (the colours
// found in the image and the colours they are drawn with).
#pragma once

#include "com/OleAuto.h"
#include "com/Unknown.h"

struct IZKRColorMap : IUnknown {
    // Two new one-dimensional arrays of IZKRColor pointers (VT_UNKNOWN), the
    // first and the second list; the caller destroys them. A list the map
    // does not have is handed out as null.
    virtual HRESULT GetColors(SAFEARRAY** ppFirst, SAFEARRAY** ppSecond) = 0;
    // Replaces both lists by the colours of the arrays given, which stay the
    // caller's.
    virtual HRESULT SetColors(SAFEARRAY* first, SAFEARRAY* second) = 0;
    // An independent copy: the lists hold copies of the colours.
    virtual HRESULT Clone(IZKRColorMap** ppiCopy) = 0;
};
ZOLT_DECLARE_IID(IZKRColorMap, "F7069CE4-00EE-48B9-8E6B-EA525C6CE883");
