#include "core/visitors/ZKRVisitorBaseImpl.h"

#include "qoncore/Assert.h"

namespace ZKR {

void ZKRVisitorBaseImpl::FinalRelease() {
    ZOLT_REPORT("0");
}

ZKRVisitorBaseImpl::~ZKRVisitorBaseImpl() {
#ifndef NDEBUG
    // The count as it is now, read without letting it reach 0 again (which
    // would report a second time for an over-released visitor).
    const ULONG count = AddRefHelper() - 1;
    if (count != 0)
        ReleaseHelper();
    if (count != 1)
        ZOLT_REPORT("count == 1");
#endif
}

}  // namespace ZKR
