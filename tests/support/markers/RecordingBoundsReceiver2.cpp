/*
 * Writes every accepted call as a line of text and keeps the values beside it, so a test can check
 * order and numbers separately. A null op is turned away before anything is recorded.
 */
#include "support/markers/RecordingBoundsReceiver2.h"

#include "engine/canvas/CanvasCallRecord.h"
#include "qoncore/Assert.h"

namespace ZKRTest {

using ZKR::CanvasFormat::Args;

ComPtr<RecordingBoundsReceiver2> RecordingBoundsReceiver2::Create() {
    return MakeComObject<RecordingBoundsReceiver2>();
}

void RecordingBoundsReceiver2::FailAddMarkerPosition(HRESULT code, int nth) {
    // Relative to the calls already made: after two calls, nth 1 stores 3, so the very next call
    // fails and the ones after it succeed again.
    m_failAt = m_positionCalls + nth;
    m_failCode = code;
}

HRESULT RecordingBoundsReceiver2::SetGeometryBounds(const Trelmar::DRect bounds) {
    m_lines.push_back("SetGeometryBounds(" + Args(&bounds) + ")");
    m_bounds.push_back(bounds);
    return S_OK;
}

HRESULT RecordingBoundsReceiver2::AddMarkerPosition(IZKRMarkerPlacementOp* op,
                                                    const Trelmar::Transformation2D position,
                                                    VARIANT_BOOL visible) {
    ZOLT_CHECK_POINTER(op);
    m_lines.push_back("AddMarkerPosition(" + Args(&position, visible) + ")");
    if (++m_positionCalls == m_failAt)
        return m_failCode;
    m_positions.push_back({op, position, visible});
    return S_OK;
}

}  // namespace ZKRTest
