// The marker transformation interface: frame, anchor, size, rotation, shear
// and offsets that map a marker's own frame onto the marker position.
#pragma once

#include <cstdint>

#include "com/Unknown.h"
#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"

struct IZKRPath;

// Units of a marker's anchor point (and of other sizes given relative to an
// extent). The value is stored and persisted as 32 bits; only 1 is absolute,
// every other value is read as relative.
enum zoltZKRUnits : uint32_t {
    zoltZKRUnitsRelative = 0,  // a fraction of the marker's width and height
    zoltZKRUnitsAbsolute = 1,  // an offset in the marker's units
};

struct IZKRMarkerTransformation : IUnknown {
    virtual HRESULT QueryFrame(Trelmar::DRect* pFrame) = 0;
    virtual HRESULT QueryFramePath(IZKRPath* pPath) = 0;
    // Writes four corners: (xmin, ymin), (xmax, ymin), (xmax, ymax), (xmin, ymax).
    virtual HRESULT QueryFramePoints(Trelmar::DPoint* pPoints) = 0;
    virtual HRESULT AssignFrame(Trelmar::DRect* pFrame, short keepAspect) = 0;
    virtual HRESULT RecalculateFrame() = 0;
    virtual HRESULT ResetFrame() = 0;
    virtual HRESULT SetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits units) = 0;
    virtual HRESULT GetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits* pUnits) = 0;
    virtual HRESULT Resize(double newHeight) = 0;
    virtual HRESULT put_Height(double height) = 0;
    virtual HRESULT get_Height(double* pY) = 0;
    virtual HRESULT put_Width(double width) = 0;
    virtual HRESULT get_Width(double* pX) = 0;
    virtual HRESULT put_Rotation(double radians) = 0;
    virtual HRESULT get_Rotation(double* pRad) = 0;
    virtual HRESULT put_ShearX(double tangent) = 0;
    virtual HRESULT get_ShearX(double* pTangent) = 0;
    virtual HRESULT put_ShearY(double tangent) = 0;
    virtual HRESULT get_ShearY(double* pTangent) = 0;
    virtual HRESULT put_OffsetX(double offset) = 0;
    virtual HRESULT get_OffsetX(double* pOffset) = 0;
    virtual HRESULT put_OffsetY(double offset) = 0;
    virtual HRESULT get_OffsetY(double* pOffset) = 0;
    virtual HRESULT ScaleOffset(double factor) = 0;
    virtual HRESULT put_TransformationFlag(short flag) = 0;
    // -1 and S_OK when set, 0 and S_FALSE when clear.
    virtual HRESULT get_TransformationFlag(short* pFlag) = 0;
};
ZOLT_DECLARE_IID(IZKRMarkerTransformation, "FE4C77DD-2266-4071-B212-93C6B54DDF72");
