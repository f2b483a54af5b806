// Text marker graphics: one text painter laid out on one geometry inside a
// marker, as the generic marker symbol holds them in its content.
#pragma once

#include "ostrivel/IZKRMarkerGraphics.h"
#include "ostrivel/IZKRTextPainter.h"

struct IZKRTextMarkerGraphics : IZKRMarkerGraphics {
    virtual HRESULT get_TextPainter(IZKRTextPainter** ppiTextPainter) = 0;         // 22
    virtual HRESULT SetGeometry(IUnknown* piGeometry, zoltGeometryType type) = 0;  // 23
};
ZOLT_DECLARE_IID(IZKRTextMarkerGraphics, "A1FCD9BF-72F6-49F3-A5B2-A4C0E57E3907",
                 IZKRMarkerGraphics);
