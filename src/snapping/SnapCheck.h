// The argument check of the snapping classes: a failed check is reported
// with its check text and answered S_FALSE (not E_POINTER), nothing written.
#pragma once

#include "com/Unknown.h"
#include "qoncore/Assert.h"

#define ZKR_SNAP_CHECK(cond, text) \
    do {                           \
        if (!(cond)) {             \
            ZOLT_REPORT(text);     \
            return S_FALSE;        \
        }                          \
    } while (0)

// The check text of a call that needs a current request.
#define ZKR_SNAP_CURRENT_INDEX_TEXT \
    "m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < m_SnapRequestArray.size()"

// The report of a snap-system call that needs the state of the current map
// scale and finds none.
#define ZKR_SNAP_REPORT_NO_STATE() \
    ZOLT_REPORT_MSG("itr != m_SnapSystemStateMap.end()", "Call put_MapScale first")
