// The colour lock of the marker symbols: IZKRColorLock over one flag,
// persisted by the owning class. A locked marker keeps its colours when a
// colour is applied to the symbol tree it belongs to.
#pragma once

#include <cstdint>

#include "ostrivel/IZKRColorLock.h"

namespace ZKR {

class ZKRColorLockImpl : public IZKRColorLock {
public:
    using ZoltInterfaces = TypeList<IZKRColorLock>;

    // Any non-zero value locks; S_OK.
    HRESULT put_ColorLock(VARIANT_BOOL locked) override;
    // VARIANT_TRUE and S_OK when locked, VARIANT_FALSE and S_FALSE when not;
    // the pointer may be null.
    HRESULT get_ColorLock(VARIANT_BOOL* pbLocked) override;

    bool IsColorLocked() const { return m_bColorLock != 0; }

protected:
    ZKRColorLockImpl() = default;
    virtual ~ZKRColorLockImpl() = default;

    uint8_t m_bColorLock = 0;  // 0 or 1
};

}  // namespace ZKR
