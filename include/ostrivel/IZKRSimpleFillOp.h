// The simple fill op: fills areas with a pattern and an optional fill
// effect (emboss, soft edge).
#pragma once

#include "ostrivel/IZKRFillOp.h"
#include "ostrivel/IZKRPattern.h"

struct IZKRFillOpEffect;

struct IZKRSimpleFillOp : IZKRFillOp {
    // A pattern whose type lacks the fill bit is refused (E_INVALIDARG).
    virtual HRESULT putref_Pattern(IZKRPattern* piPattern) = 0;
    virtual HRESULT get_Pattern(IZKRPattern** ppiPattern) = 0;
    // Stores the effect's own copy; null clears.
    virtual HRESULT SetFillEffect(IZKRFillOpEffect* piEffect) = 0;
    virtual HRESULT GetFillEffect(IZKRFillOpEffect** ppiEffect) = 0;
    virtual HRESULT IsCompatibleWithPattern(IZKRPattern* piPattern, short* pbYesNo) = 0;
};
ZOLT_DECLARE_IID(IZKRSimpleFillOp, "717BC92D-4CB0-4C62-AB85-A8B5871D5F9B", IZKRFillOp);
