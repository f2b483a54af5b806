// The description an image's buffers are made from: its pixel size and
// resolution (IZKRImageDescription) and its pixel format (IZKRImageFormat),
// both answered by the one object made by class identifier.
#pragma once

#include "com/Unknown.h"

ZOLT_DEFINE_GUID(CLSID_ZKRImageDescription, "F80CF249-AE37-40A5-8400-B6D73011AF2C");

struct IZKRImageDescription : IUnknown {
    virtual HRESULT put_Resolution(double resolution) = 0;
    virtual HRESULT get_Resolution(double* resolution) = 0;
    virtual HRESULT SetPixelSize(double width, double height) = 0;
    virtual HRESULT QueryPixelSize(double* width, double* height) = 0;
};
ZOLT_DECLARE_IID(IZKRImageDescription, "332BA19B-5CF8-4416-9DFF-C6C091AD28E0");

struct IZKRImageFormat : IUnknown {
    // The format value and three device-dependent words, kept as given.
    virtual HRESULT SetFormat(LONG format, LONG setting9, LONG setting10, LONG option) = 0;
    // Any pointer may be null.
    virtual HRESULT QueryFormat(LONG* format, LONG* setting9, LONG* setting10, LONG* option) = 0;
};
ZOLT_DECLARE_IID(IZKRImageFormat, "1FCD0DF0-8471-4335-91A1-F80E4A466B37");
