// Bulk access to a z-aware multipoint: its points appended as (x, y, z)
// records in one call, where IHostPointCollection::AddPoints carries only
// (x, y). Slots 3 to 24 hold operations this host model does not provide;
// they answer E_NOTIMPL.
#pragma once

#include "com/Unknown.h"

struct IHostGeometryInfo : IUnknown {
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
    virtual HRESULT Reserved18() = 0;  // 18
    virtual HRESULT Reserved19() = 0;  // 19
    virtual HRESULT Reserved20() = 0;  // 20
    virtual HRESULT Reserved21() = 0;  // 21
    virtual HRESULT Reserved22() = 0;  // 22
    virtual HRESULT Reserved23() = 0;  // 23
    virtual HRESULT Reserved24() = 0;  // 24
    // Appends `count` points given as (x, y, z) records, 3 * count doubles.
    // A negative count gives E_INVALIDARG and appends nothing.
    virtual HRESULT Call25(LONG count, const double* xyz) = 0;  // 25
};
ZOLT_DECLARE_IID(IHostGeometryInfo, "25EC75A8-EB21-4B0D-965F-6F86DF1955B9");

// The reserved slots, for classes that offer the interface.
// clang-format off
#define ZOLT_HOST_GEOMETRY_INFO_RESERVED \
    HRESULT Reserved3() override { return E_NOTIMPL; }  \
    HRESULT Reserved4() override { return E_NOTIMPL; }  \
    HRESULT Reserved5() override { return E_NOTIMPL; }  \
    HRESULT Reserved6() override { return E_NOTIMPL; }  \
    HRESULT Reserved7() override { return E_NOTIMPL; }  \
    HRESULT Reserved8() override { return E_NOTIMPL; }  \
    HRESULT Reserved9() override { return E_NOTIMPL; }  \
    HRESULT Reserved10() override { return E_NOTIMPL; } \
    HRESULT Reserved11() override { return E_NOTIMPL; } \
    HRESULT Reserved12() override { return E_NOTIMPL; } \
    HRESULT Reserved13() override { return E_NOTIMPL; } \
    HRESULT Reserved14() override { return E_NOTIMPL; } \
    HRESULT Reserved15() override { return E_NOTIMPL; } \
    HRESULT Reserved16() override { return E_NOTIMPL; } \
    HRESULT Reserved17() override { return E_NOTIMPL; } \
    HRESULT Reserved18() override { return E_NOTIMPL; } \
    HRESULT Reserved19() override { return E_NOTIMPL; } \
    HRESULT Reserved20() override { return E_NOTIMPL; } \
    HRESULT Reserved21() override { return E_NOTIMPL; } \
    HRESULT Reserved22() override { return E_NOTIMPL; } \
    HRESULT Reserved23() override { return E_NOTIMPL; } \
    HRESULT Reserved24() override { return E_NOTIMPL; }
// clang-format on
