// The snap candidate record: what a snap result holds and copies out to the
// host. Its layout crosses the interface and is fixed byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "com/Unknown.h"
#include "ostrivel/IZKRSnapSystem2D.h"
#include "trelmar/DPoint.h"

struct SnapCandidate {
    // One type bit, as the pusher passes it.
    zoltZKRSnapType SnapType;
    // Map units.
    Trelmar::DPoint Point;
    // 0 when the pusher has none.
    double Z;
    // Both coordinates NaN when none was given.
    Trelmar::DPoint Normal;
    // 0.0 when no normal was given.
    double NormalValue;
    // -1 when Z holds a z value.
    SHORT HasZ;
    // The ranking distance: the squared page distance to the cursor.
    double Distance;
    LONG Id1;
    int64_t Id2;
    // The RequestKind of the request current at push time.
    ULONG RequestKind;
    // 1 (best) to 9, from the type and the request kind.
    ULONG Priority;
};

static_assert(std::is_standard_layout_v<SnapCandidate>);
static_assert(std::is_trivially_copyable_v<SnapCandidate>);
static_assert(sizeof(SnapCandidate) == 96);
static_assert(offsetof(SnapCandidate, SnapType) == 0);
static_assert(offsetof(SnapCandidate, Point) == 8);
static_assert(offsetof(SnapCandidate, Z) == 24);
static_assert(offsetof(SnapCandidate, Normal) == 32);
static_assert(offsetof(SnapCandidate, NormalValue) == 48);
static_assert(offsetof(SnapCandidate, HasZ) == 56);
static_assert(offsetof(SnapCandidate, Distance) == 64);
static_assert(offsetof(SnapCandidate, Id1) == 72);
static_assert(offsetof(SnapCandidate, Id2) == 80);
static_assert(offsetof(SnapCandidate, RequestKind) == 88);
static_assert(offsetof(SnapCandidate, Priority) == 92);
