// A walk over a snapshot of a path's figures and segments (IZKRPath::Query41).
#pragma once

#include <vector>

#include "com/ComObject.h"
#include "engine/geometry/Geometry.h"
#include "engine/geometry/PathData.h"

namespace zolt::engine {

// Owns its segments, so later changes to the path do not reach a walk in progress. A fresh cursor
// stands before the first part, and entering a part leaves it before that part's first segment.
class PathCursor final : public ComObject<PathCursor, IZKRPathCursor> {
public:
    struct Segment {
        // The curve runs from p0 to p1 with control points c1 and c2, which are filled in only
        // when curve is true.
        Trelmar::DPoint p0, c1, c2, p1;
        bool curve = false;
        double id0 = 0.0, id1 = 0.0;        // vertex identifiers at the ends
        double value0 = 0.0, value1 = 0.0;  // vertex values at the ends
    };

    static HRESULT Create(const PathData& data, IZKRPathCursor** cursor);

    HRESULT FirstPart(LONG reserved) override;
    HRESULT NextPart(LONG reserved) override;
    HRESULT FirstSegment(LONG reserved) override;
    HRESULT NextSegment(LONG reserved) override;
    HRESULT QueryPointAt(double t, Trelmar::DPoint* point) override;
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT QueryValues21(double* startId, double* endId) override;
    HRESULT QueryValues22(double* startValue, double* endValue) override;

private:
    // Null when either index is outside its list, which covers both the not-started and the
    // past-the-end state.
    const Segment* Current() const;

    // One entry per figure; a figure of a single point stays as an empty list, so part numbers
    // match figure numbers.
    std::vector<std::vector<Segment>> m_parts;
    size_t m_part = SIZE_MAX;
    // SIZE_MAX before the first segment, the segment count after the last.
    size_t m_segment = SIZE_MAX;
};

}  // namespace zolt::engine
