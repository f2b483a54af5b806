// The engine's colour model: colours, their model interfaces, colour spaces
// and colour management.
#pragma once

#include "com/Unknown.h"
#include "engine/color/ColorTypes.h"

struct IZKRColor;

struct IZKRColorSpace : IUnknown {
    virtual HRESULT get_Type(zoltZKRColorSpaceType* type) = 0;
};
ZOLT_DECLARE_IID(IZKRColorSpace, "2D12AF69-5A8C-4B72-A992-3EFBBB2B38F2");

// The space of one spot colour: it carries the spot's alternate colour.
struct IZKRSpotColorSpace : IZKRColorSpace {
    // Both outs receive new references: the alternate colour's own space and
    // the alternate colour itself. Either out may be null.
    virtual HRESULT GetAlternateColor(IZKRColorSpace** alternateSpace, IZKRColor** alternate) = 0;
};
ZOLT_DECLARE_IID(IZKRSpotColorSpace, "7C7B4B6F-EE9E-456D-8140-C699D8F42DD2", IZKRColorSpace);

// Component formats of IZKRColor::QueryComponents.
constexpr LONG c_ZKRColorFormat8 = 1;   // one byte per component
constexpr LONG c_ZKRColorFormat16 = 2;  // one 16-bit word per component

struct IZKRColor : IUnknown {
    // The model of the colour's own representation.
    virtual HRESULT get_ColorSpaceType(zoltZKRColorSpaceType* type) = 0;
    // The colour now belongs to `space` (null: none); its components stay.
    virtual HRESULT putref_ColorSpace(IZKRColorSpace* space) = 0;
    virtual HRESULT get_ColorSpace(IZKRColorSpace** space) = 0;
    // An independent copy with the same representation and space.
    virtual HRESULT Clone(IZKRColor** copy) = 0;
    // Equal when both render the same on `canvas` (which may be null): the
    // same 8-bit alpha, red, green and blue.
    virtual HRESULT IsEqual(IZKRColor* other, IUnknown* canvas, VARIANT_BOOL* equal) = 0;
    // Four bytes: alpha, red, green, blue (sRGB).
    virtual HRESULT Query8(BYTE* argb) = 0;
    // Opacity 0..65535, 65535 opaque.
    virtual HRESULT get_Alpha(USHORT* alpha) = 0;
    virtual HRESULT put_Alpha(USHORT alpha) = 0;
    // The colour's kind: the same number as its model.
    virtual HRESULT get_Kind(LONG* kind) = 0;
    virtual HRESULT ConvertToKind(LONG kind, IZKRColor** converted) = 0;
    // The colour's own, writable component storage: `byteSize` receives its
    // size in bytes, `format` c_ZKRColorFormat8 or c_ZKRColorFormat16.
    virtual HRESULT QueryComponents(void** components, LONG* byteSize, LONG* count,
                                    LONG* format) = 0;
    // Ends a direct write into the storage: brings the components back into
    // the ranges of the colour's model and marks the colour changed.
    virtual HRESULT Finish15() = 0;
    // The same colour expressed in model `type`.
    virtual HRESULT ConvertToType(zoltZKRColorSpaceType type, IZKRColor** converted) = 0;
    // A new colour: this one converted into `target`. The result keeps an
    // RGB-based model (RGB, HSV, the hue model) in an RGB space.
    virtual HRESULT ConvertToColorSpace(IZKRColorSpace* target, zoltZKRColorRenderingIntent intent,
                                        VARIANT_BOOL blackPointCompensation,
                                        zoltZKRColorConversionRule rule,
                                        zoltZKRColorTransformQuality quality,
                                        IZKRColor** converted) = 0;
};
ZOLT_DECLARE_IID(IZKRColor, "34599A79-6AE8-483A-9DB2-80EF42C07772");

// The 64-bit value that RGB-based colours exchange: four 16-bit words, red
// in bits 0-15, green 16-31, blue 32-47, alpha 48-63.
struct IZKRRGBColor : IZKRColor {
    virtual HRESULT get_Value(ULONGLONG* value) = 0;
    virtual HRESULT put_Value(ULONGLONG value) = 0;
    // Four bytes: blue, green, red, alpha.
    virtual HRESULT get_Components(BYTE* bgra) = 0;
};
ZOLT_DECLARE_IID(IZKRRGBColor, "9E066DE7-675F-4791-9D40-DB2682458C2A", IZKRColor);

struct IZKRHSVColor : IZKRColor {
    virtual HRESULT get_Value(ULONGLONG* value) = 0;
    virtual HRESULT put_Value(ULONGLONG value) = 0;
    virtual HRESULT get_HSVA(zoltHSVA* hsva) = 0;
    // H above 60000 or S or V above 10000: E_INVALIDARG.
    virtual HRESULT put_HSVA(zoltHSVA hsva) = 0;
};
ZOLT_DECLARE_IID(IZKRHSVColor, "8F8D5F2A-FEDE-4686-9807-15FFB505B021", IZKRColor);

// The second hue model: hue (0..60000), lightness and saturation (0..10000),
// alpha (0..65535).
struct IZKRType4Color : IZKRColor {
    virtual HRESULT get_Value(ULONGLONG* value) = 0;
    virtual HRESULT put_Value(ULONGLONG value) = 0;
    virtual HRESULT get_Components(USHORT* hue, USHORT* lightness, USHORT* saturation,
                                   USHORT* alpha) = 0;
    virtual HRESULT put_Components(USHORT hue, USHORT lightness, USHORT saturation,
                                   USHORT alpha) = 0;
};
ZOLT_DECLARE_IID(IZKRType4Color, "613A13EF-C432-4664-BE20-E57A3472BCA0", IZKRColor);

// L stored as 0..65535 for 0..100; a and b as (value + 128) x 257; alpha.
struct IZKRLabColor : IZKRColor {
    virtual HRESULT get_Lab(USHORT* L, USHORT* a, USHORT* b, USHORT* alpha) = 0;
    virtual HRESULT put_Lab(USHORT L, USHORT a, USHORT b, USHORT alpha) = 0;
};
ZOLT_DECLARE_IID(IZKRLabColor, "3ACA9633-253E-4B07-A549-CB117C073A23", IZKRColor);

struct IZKRCMYKColor : IZKRColor {
    // Four bytes: cyan, magenta, yellow, black, each 0..255.
    virtual HRESULT get_Components(BYTE* cmyk) = 0;
};
ZOLT_DECLARE_IID(IZKRCMYKColor, "A00278FB-FAED-4334-A6DD-812AA4976BE4", IZKRColor);

struct IZKRSpotColor : IZKRColor {
    virtual HRESULT get_Name(BSTR* name) = 0;
    // 0..65535: how much of the spot's full strength is laid down.
    virtual HRESULT get_Tint(USHORT* tint) = 0;
};
ZOLT_DECLARE_IID(IZKRSpotColor, "75939A42-DD7B-4A97-A4CA-D401A648F8CC", IZKRColor);

// The engine's point colour: the colour object a marker drawing its points
// one by one tints a point with. The 32-bit value's bytes, from the lowest,
// are the point's four colour bytes; the canvas reads it back when the
// object is handed to IZKRCanvas::Call99.
struct IZKRObject4 : IUnknown {
    virtual HRESULT Reserved3() = 0;   // 3
    virtual HRESULT Reserved4() = 0;   // 4
    virtual HRESULT Reserved5() = 0;   // 5
    virtual HRESULT Reserved6() = 0;   // 6
    virtual HRESULT Reserved7() = 0;   // 7
    virtual HRESULT Reserved8() = 0;   // 8
    virtual HRESULT Reserved9() = 0;   // 9
    virtual HRESULT Reserved10() = 0;  // 10
    virtual HRESULT Reserved11() = 0;  // 11
    virtual HRESULT Reserved12() = 0;  // 12
    virtual HRESULT Reserved13() = 0;  // 13
    virtual HRESULT Reserved14() = 0;  // 14
    virtual HRESULT Reserved15() = 0;  // 15
    virtual HRESULT Reserved16() = 0;  // 16
    virtual HRESULT Reserved17() = 0;  // 17
    // Sets the value.
    virtual HRESULT Call18(ULONG value) = 0;  // 18
    // The value last set (0 when new).
    virtual HRESULT Call19(ULONG* value) = 0;  // 19
};
ZOLT_DECLARE_IID(IZKRObject4, "06DD9388-0A5F-4C3D-967B-9747CBF50FBE");

struct IZKRColorManagement : IUnknown {
    // The shared space of `type` (RGB, CMYK, HSV, the hue model or Lab).
    virtual HRESULT GetColorSpace(zoltZKRColorSpaceType type, IZKRColorSpace** space) = 0;
};
ZOLT_DECLARE_IID(IZKRColorManagement, "83CD6E2E-CEF1-48EA-8686-A06E96A5307B");

// The colour management object, creatable by class identifier; every
// instance is the engine's one colour management.
ZOLT_DEFINE_GUID(CLSID_ZKRColorManagement, "B8662B80-1E7A-4392-BDE9-28BDDB606B8F");
