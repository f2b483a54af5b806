/*
 * Answers a poll from the budget, turned round (go on is VARIANT_FALSE); a null pointer spends
 * none.
 */
#include "engine/canvas/ReferenceCancelTracker.h"

namespace ZKR {

HRESULT ReferenceCancelTracker::Continue(VARIANT_BOOL* stop) {
    return m_record->Run("Tracker.Continue", {}, [&] {
        if (!stop)
            return E_POINTER;
        *stop = m_budget.Take() ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    });
}

}  // namespace ZKR
