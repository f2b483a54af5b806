#include "tagtext/SharedBStrConstant.h"

#include <new>

namespace ZKR {

BSTR SharedBStrConstant::Get() {
    BSTR current = m_bstr.load(std::memory_order_acquire);
    if (current != nullptr)
        return current;
    // Every record of this module is made from a literal; the platform has
    // no resource strings, so a record without one reads as empty.
    BSTR made = SysAllocString(m_literal != nullptr ? m_literal : u"");
    BSTR expected = nullptr;
    if (made != nullptr &&
        !m_bstr.compare_exchange_strong(expected, made, std::memory_order_acq_rel,
                                        std::memory_order_acquire))
        SysFreeString(made);  // another thread published first
    current = m_bstr.load(std::memory_order_acquire);
    if (current == nullptr)
        throw std::bad_alloc();
    return current;
}

}  // namespace ZKR
