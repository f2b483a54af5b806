// One snap request's result: its candidates, first-ranking first.
#pragma once

#include "com/Unknown.h"
#include "ostrivel/SnapCandidate.h"

struct IZKRSnapResult : IUnknown {
    // S_FALSE, record untouched, when empty; else copies the first-ranking candidate.
    virtual HRESULT Top(SnapCandidate* candidate) = 0;  // 3
    // As Top, and removes the candidate.
    virtual HRESULT Pop(SnapCandidate* candidate) = 0;  // 4
    // -1 when the result holds no candidate, 0 otherwise.
    virtual HRESULT get_IsEmpty(SHORT* pbEmpty) = 0;  // 5
    virtual HRESULT Clear() = 0;                      // 6
};
ZOLT_DECLARE_IID(IZKRSnapResult, "9AAA0615-49F8-4A3B-9F52-771E77A1AC9C");
