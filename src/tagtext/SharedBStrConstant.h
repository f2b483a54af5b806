// An automation string made once per process on first use and published
// without a lock; freed when the module unloads (static destruction).
#pragma once

#include <atomic>
#include <cstdint>

#include "com/Module.h"
#include "com/OleAuto.h"

namespace ZKR {

struct SharedBStrConstant {
    // The string, or null until first use.
    std::atomic<BSTR> m_bstr;
    // The literal it is made from; when null, the resource string of
    // m_resourceId in *m_module.
    const OLECHAR* m_literal;
    uint32_t m_resourceId;
    HINSTANCE* m_module;

    ~SharedBStrConstant() { SysFreeString(m_bstr.exchange(nullptr)); }

    // Never null; throws std::bad_alloc when the string cannot be made.
    BSTR Get();
    const OLECHAR* c_str() { return Get(); }
};

}  // namespace ZKR
