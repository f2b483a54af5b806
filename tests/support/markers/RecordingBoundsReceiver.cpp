/*
 * Stores each box with its transformation before giving the scripted answer, so a marker answered
 * with a failure is still on record; clearing empties the record but not the count of clears.
 */
#include "support/markers/RecordingBoundsReceiver.h"

namespace ZKRTest {

ComPtr<RecordingBoundsReceiver> RecordingBoundsReceiver::Create() {
    return MakeComObject<RecordingBoundsReceiver>();
}

HRESULT RecordingBoundsReceiver::ClearMarkerBounds() {
    ++m_clearCalls;
    m_received.clear();
    return S_OK;
}

HRESULT RecordingBoundsReceiver::AddMarkerBounds(const Trelmar::DRect box,
                                                 const Trelmar::Transformation2D transformation) {
    m_received.push_back({box, transformation});
    return m_answer;
}

}  // namespace ZKRTest
