// The component categories manager (CLSID_StdComponentCategoriesMgr),
// creatable through instance creation, answering ICatRegister.
#pragma once

#include "com/Unknown.h"

// One description in one locale; a category described in two languages takes two entries with the
// same catid.
struct CATEGORYINFO {
    CATID catid;
    LCID lcid;
    OLECHAR szDescription[128];
};

// Callers reach these methods by vtable slot, so their order and signatures are part of the
// interface and must not change.
struct ICatRegister : IUnknown {
    virtual HRESULT RegisterCategories(ULONG count, CATEGORYINFO* infos) = 0;
    virtual HRESULT UnRegisterCategories(ULONG count, CATID* catids) = 0;
    virtual HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
    virtual HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
    virtual HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
    virtual HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
};
// No parent is listed, since FindInterface answers IUnknown itself.
ZOLT_DECLARE_IID(ICatRegister, "0002E012-0000-0000-C000-000000000046");

ZOLT_DEFINE_GUID(CLSID_StdComponentCategoriesMgr, "0002E005-0000-0000-C000-000000000046");
