// A second bounds receiver that records the geometry bounds and marker
// positions it is told, in order ("SetGeometryBounds({0 0 30 20})",
// "AddMarkerPosition([1 0 10; 0 1 0], -1)"); AddMarkerPosition can be made
// to fail.
#pragma once

#include <string>
#include <vector>

#include "com/ComObject.h"
#include "ostrivel/IZKRMarkerBoundsReceiver2.h"

namespace ZKRTest {

struct ReceivedMarkerPosition {
    IZKRMarkerPlacementOp* op;  // identity only, not a reference
    Trelmar::Transformation2D position;
    VARIANT_BOOL visible;
};

class RecordingBoundsReceiver2 final
    : public ComObject<RecordingBoundsReceiver2, IZKRMarkerBoundsReceiver2> {
public:
    static ComPtr<RecordingBoundsReceiver2> Create();

    // The nth AddMarkerPosition from now (1-based) answers `code`: its line
    // is kept, its position is not.
    void FailAddMarkerPosition(HRESULT code, int nth = 1);

    const std::vector<std::string>& Lines() const { return m_lines; }
    const std::vector<Trelmar::DRect>& GeometryBounds() const { return m_bounds; }
    const std::vector<ReceivedMarkerPosition>& Positions() const { return m_positions; }

    // IZKRMarkerBoundsReceiver2
    HRESULT SetGeometryBounds(const Trelmar::DRect bounds) override;
    HRESULT AddMarkerPosition(IZKRMarkerPlacementOp* op, const Trelmar::Transformation2D position,
                              VARIANT_BOOL visible) override;

private:
    std::vector<std::string> m_lines;
    std::vector<Trelmar::DRect> m_bounds;
    std::vector<ReceivedMarkerPosition> m_positions;
    int m_positionCalls = 0;
    int m_failAt = 0;  // 0: none
    HRESULT m_failCode = S_OK;
};

}  // namespace ZKRTest
