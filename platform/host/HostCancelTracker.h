// A host cancel tracker that tests script: it lets a set number of polls go
// on and asks every later one to stop, and counts the polls.
#pragma once

#include "com/ComObject.h"
#include "engine/canvas/ReferenceCancelTracker.h"
#include "host/CancelTracker.h"

namespace ZKR {

class HostCancelTracker final : public ComObject<HostCancelTracker, ICancelTracker> {
public:
    // Null when memory runs out; goes on until told otherwise.
    static ComPtr<HostCancelTracker> Create();

    // `answers` polls go on, then every poll stops; negative: never stop.
    void SetContinueAnswers(long answers) { m_budget.Set(answers); }
    // Makes Continue fail with `code` (S_OK again answers normally).
    void FailWith(HRESULT code) { m_failure = code; }
    long Polls() const { return m_polls; }

    // Fills `stop` with -1 when the operation is to end, else 0.
    HRESULT Continue(VARIANT_BOOL* stop) override;

private:
    ContinueBudget m_budget;
    HRESULT m_failure = S_OK;
    long m_polls = 0;
};

}  // namespace ZKR
