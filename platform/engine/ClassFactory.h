// The engine's object creator. The colour constructors are here; the
// creators of the engine's other objects join them as those objects arrive.
// An operation whose name ends in a number sits in that slot; reserved
// slots answer E_NOTIMPL.
#pragma once

#include "engine/color/ColorInterfaces.h"

struct IZKRImage;
struct IZKRFont;
struct IZKRParagraphFormat;
struct IZKRTextFormatting;
struct IZKRFormattedText;
struct IZKREngine;

struct IZKRClassFactory : IUnknown {
    // A new opaque black colour of `kind` (RGB, CMYK, HSV, the hue model or
    // Lab) in the kind's default space.
    virtual HRESULT CreateColorOfKind(zoltZKRColorSpaceType kind, IZKRColor** color) = 0;  // 3
    // A new point colour (engine/color/ModelColors.h: PointColor), also
    // answering IZKRColor; its value starts at 0.
    virtual HRESULT CreateObject4(IZKRObject4** color) = 0;  // 4
    // A new empty image (engine/raster/IZKRImage.h), filled by its user.
    virtual HRESULT CreateImageLoader(IZKRImage** image) = 0;  // 5
    // A new HSV colour (type 3), offering IZKRHSVColor.
    virtual HRESULT CreateColor6(IZKRColor** color) = 0;  // 6
    // A new colour of the hue model (type 4), offering IZKRType4Color.
    virtual HRESULT CreateColor7(IZKRColor** color) = 0;  // 7
    // A new font, paragraph format and text formatting, each as new
    // (engine/text: ReferenceFont.h, ReferenceParagraphFormat.h,
    // ReferenceTextFormatting.h).
    virtual HRESULT CreateFont(IZKRFont** font) = 0;                            // 8
    virtual HRESULT CreateParagraphFormat(IZKRParagraphFormat** format) = 0;    // 9
    virtual HRESULT CreateTextFormatting(IZKRTextFormatting** formatting) = 0;  // 10
    virtual HRESULT Reserved11() = 0;                                           // 11
    virtual HRESULT Reserved12() = 0;                                           // 12
    virtual HRESULT Reserved13() = 0;                                           // 13
    // A new, empty formatted text (engine/text/ReferenceFormattedText.h).
    virtual HRESULT CreateFormattedText(IZKRFormattedText** text) = 0;  // 14
    virtual HRESULT Reserved15() = 0;                                   // 15
    virtual HRESULT Reserved16() = 0;                                   // 16
    // The engine object (engine/geometry: a new reference to the process's
    // engine), for callers that have no canvas to ask.
    virtual HRESULT CreateObject17(IZKREngine** engine) = 0;  // 17
};
ZOLT_DECLARE_IID(IZKRClassFactory, "0E53CEC7-969C-48AC-B91E-4E4B2C720988");

struct IXMLDOMDocument;

// The engine class factory's second face, asked for by QueryInterface.
struct IZKRClassFactoryUnk : IUnknown {
    // Reserved; answers E_NOTIMPL.
    virtual HRESULT Reserved3() = 0;
    // A new, empty XML DOM document (xmldom/XMLDOM.h).
    virtual HRESULT CreateXMLDocument4(IXMLDOMDocument** document) = 0;
};
ZOLT_DECLARE_IID(IZKRClassFactoryUnk, "3F6A2B1D-8C4E-4D7A-B5E9-1A2C3D4E5F60");

namespace ZKR {

// The engine's class factory (a new reference).
HRESULT GetZKRClassFactory(IZKRClassFactory** factory);

// Test seam: makes GetZKRClassFactory hand out `replacement` (null restores
// the engine's own); `previous` (optional) receives the one before.
void ReplaceZKRClassFactory(IZKRClassFactory* replacement, IZKRClassFactory** previous = nullptr);

}  // namespace ZKR
