// The simple stroke op: strokes with a pattern, a width, caps, joins, a
// miter limit and an optional dash template.
#pragma once

#include "com/OleAuto.h"
#include "engine/geometry/Geometry.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRStrokeOp.h"

// How the dash template's offset is reset along a geometry; handed to the
// pen unchanged (256 is the one value the op itself tells apart).
enum zoltZKRTemplateOffsetResetOption : uint32_t;

struct IZKRSimpleStrokeOp : IZKRStrokeOp {
    virtual HRESULT putref_Pattern(IZKRPattern* piPattern) = 0;
    virtual HRESULT get_Pattern(IZKRPattern** ppiPattern) = 0;
    virtual HRESULT IsCompatibleWithPattern(IZKRPattern* piPattern, short* pbYesNo) = 0;
    virtual HRESULT put_Width(double width) = 0;
    virtual HRESULT get_Width(double* pWidth) = 0;
    virtual HRESULT put_Caps(zoltZKRCaps caps) = 0;
    virtual HRESULT get_Caps(zoltZKRCaps* pCaps) = 0;
    virtual HRESULT put_Joins(zoltZKRJoins joins) = 0;
    virtual HRESULT get_Joins(zoltZKRJoins* pJoins) = 0;
    virtual HRESULT put_MiterLimit(double limit) = 0;
    virtual HRESULT get_MiterLimit(double* pMiter) = 0;
    virtual HRESULT put_UseDashTemplate(short use) = 0;
    virtual HRESULT get_UseDashTemplate(short* pbUse) = 0;
    virtual HRESULT SetDashTemplate(SAFEARRAY* dashes, double offset, double offset2,
                                    zoltZKRTemplateOffsetResetOption reset, short option) = 0;
    virtual HRESULT GetDashTemplate(SAFEARRAY** pTemplate, double* pTemplateOffset, double* offset2,
                                    zoltZKRTemplateOffsetResetOption* reset, short* option) = 0;
    virtual HRESULT put_TemplateOffset(double offset) = 0;
    virtual HRESULT get_TemplateOffset(double* TemplateOffset) = 0;
    virtual HRESULT put_BrushOption(short option) = 0;
    virtual HRESULT get_BrushOption(short* pbOption) = 0;
};
ZOLT_DECLARE_IID(IZKRSimpleStrokeOp, "829B8B85-EAEE-4A0C-9D88-FDC1BEABFF48", IZKRStrokeOp);
