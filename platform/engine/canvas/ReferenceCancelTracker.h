// The cancel tracker the reference canvas hands out: it answers "go on" for
// a scripted number of polls, then "stop" to every later one.
#pragma once

#include <memory>

#include "com/ComObject.h"
#include "engine/canvas/CanvasCallRecord.h"
#include "host/CancelTracker.h"

namespace ZKR {

// A budget of "go on" answers: negative never runs out.
class ContinueBudget {
public:
    // `answers` polls answer "go on", the rest "stop"; negative: always "go on".
    void Set(long answers) { m_left = answers; }
    // Takes one poll; true to go on.
    bool Take() {
        if (m_left < 0)
            return true;
        if (m_left == 0)
            return false;
        --m_left;
        return true;
    }

private:
    long m_left = -1;
};

class ReferenceCancelTracker : public ComObject<ReferenceCancelTracker, ICancelTracker> {
public:
    explicit ReferenceCancelTracker(std::shared_ptr<CanvasCallRecord> record)
        : m_record(std::move(record)) {}

    ContinueBudget& Budget() { return m_budget; }

    HRESULT Continue(VARIANT_BOOL* stop) override;

private:
    std::shared_ptr<CanvasCallRecord> m_record;
    ContinueBudget m_budget;
};

}  // namespace ZKR
