// One record of the object table: a creatable class (or, by its flag, a
// component category) with what lookup and registration need of it.
#pragma once

#include "com/Unknown.h"

namespace zolt {

enum ThreadingModel : DWORD {
    ThreadingApartment = 0,
    ThreadingFree = 1,
    ThreadingBoth = 2,
};

constexpr size_t kObjectMapCategoryCount = 6;

struct ObjectMapEntry {
    const CLSID* pclsid;          // null ends the table
    const OLECHAR* pszClassName;  // also the last part of the programmatic names
    IClassFactory* pFactory;      // owning; null while the class is not available
    const CATID* pCategories[kObjectMapCategoryCount];  // registration reads the first five
    DWORD dwUnloadNotify;                               // non-zero: on the unload-notification list
    const CLSID* pErrorLookupClsid;  // registration writes an extended-errors key when set
    DWORD dwThreadingModel;          // ThreadingModel
    DWORD dwIsCategory;              // non-zero: the record declares a component category
};

}  // namespace zolt
