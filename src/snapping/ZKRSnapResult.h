// One snap request's result: its candidates in map units, best first. The
// snap system makes one per request and pushes into it while it snaps; the
// host reads the candidates back through IZKRSnapResult.
#pragma once

#include <cstdint>

#include "base/Implements.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSnapResult.h"
#include "snapping/SnapCandidateHeap.h"
#include "trelmar/DPoint.h"

namespace ZKR {

class ZKRSnapSystem2D;

// The priority band of a candidate: 1 to 4 by the type bits (the low eight
// bits first, then bit 8; a grid candidate by the parity of `id2`), 5 when
// none matches; the bands 1 to 4 become 6 to 9 under request kind 2.
ULONG SnapPriority(ULONG type, int64_t id2, ULONG requestKind);

class ZKRSnapResult : public zolt::Implements<ZKRSnapResult, ZKRFTMarshaller, IZKRSnapResult> {
public:
    ZOLT_CLASS_IDENTITY(ZKRSnapResult)

    explicit ZKRSnapResult(IUnknown* outer = nullptr) : Implements(outer) {}

    // Maps the page point through the system's page-to-map, edit and
    // world-wrap matrices and adds the candidate with normal (NaN, NaN).
    // S_FALSE (reported by the system, nothing added) when the system has
    // no state for its map scale or no valid current request. A candidate
    // the array has no room for is reported and left out; the answer is
    // still S_OK.
    HRESULT Push(ZKRSnapSystem2D* system, LONG id1, int64_t id2, Trelmar::DPoint pagePoint,
                 double z, SHORT hasZ, zoltZKRSnapType type, double distance);
    // As Push, with a normal and its value; HasZ is always -1.
    HRESULT PushEx(ZKRSnapSystem2D* system, LONG id1, int64_t id2, Trelmar::DPoint pagePoint,
                   double z, Trelmar::DPoint normal, double normalValue, zoltZKRSnapType type,
                   double distance);

    // IZKRSnapResult
    HRESULT Top(SnapCandidate* candidate) override;
    HRESULT Pop(SnapCandidate* candidate) override;
    HRESULT get_IsEmpty(SHORT* pbEmpty) override;
    HRESULT Clear() override;

private:
    // Fills the map point, the request kind and the priority of `record`
    // from the system: S_FALSE without a state or a current request.
    HRESULT Prepare(ZKRSnapSystem2D* system, Trelmar::DPoint pagePoint, SnapCandidate& record);

    SnapCandidateHeap m_candidates;
};

}  // namespace ZKR
