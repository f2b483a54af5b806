// A first bounds receiver that records every marker's bounds it is told,
// and can answer them with a code (the op is to ignore it).
#pragma once

#include <vector>

#include "com/ComObject.h"
#include "ostrivel/IZKRMarkerBoundsReceiver.h"

namespace ZKRTest {

struct ReceivedMarkerBounds {
    Trelmar::DRect box;
    Trelmar::Transformation2D transformation;
};

class RecordingBoundsReceiver final
    : public ComObject<RecordingBoundsReceiver, IZKRMarkerBoundsReceiver> {
public:
    static ComPtr<RecordingBoundsReceiver> Create();

    // AddMarkerBounds records, then answers `code`.
    void AnswerAddMarkerBounds(HRESULT code) { m_answer = code; }

    const std::vector<ReceivedMarkerBounds>& Received() const { return m_received; }
    int ClearCalls() const { return m_clearCalls; }

    // IZKRMarkerBoundsReceiver
    HRESULT ClearMarkerBounds() override;
    HRESULT AddMarkerBounds(const Trelmar::DRect box,
                            const Trelmar::Transformation2D transformation) override;

private:
    std::vector<ReceivedMarkerBounds> m_received;
    int m_clearCalls = 0;
    HRESULT m_answer = S_OK;
};

}  // namespace ZKRTest
