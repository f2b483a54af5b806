/*
 * Answers cancel polls from a budget of go-ahead answers, or with a preset failure code.
 */
#include "host/HostCancelTracker.h"

namespace ZKR {

ComPtr<HostCancelTracker> HostCancelTracker::Create() {
    return MakeComObject<HostCancelTracker>();
}

HRESULT HostCancelTracker::Continue(VARIANT_BOOL* stop) {
    if (!stop)
        return E_POINTER;
    // Counted before the failure check, so failing polls count too, though they take nothing from
    // the budget.
    ++m_polls;
    if (FAILED(m_failure))
        return m_failure;
    *stop = m_budget.Take() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

}  // namespace ZKR
