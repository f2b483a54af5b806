// The intersection record exchanged with the host through the intersection
// data. The container copies it whole: bytes this system does not write
// (the reserved ranges, record kinds other than 1) belong to the host and
// come back unchanged. Every byte is a named member, so a copy of the
// record copies all 160.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "com/Unknown.h"

struct SnapIntersectionRecord {
    // 1: a straight segment from Start to End, in page units.
    ULONG Kind;
    uint8_t Padding4[4];
    // x, y and z of the first end.
    double Start[3];
    uint8_t Reserved32[96];
    // x, y and z of the second end.
    double End[3];
    uint8_t Reserved152[8];
};

static_assert(std::is_standard_layout_v<SnapIntersectionRecord>);
static_assert(std::is_trivially_copyable_v<SnapIntersectionRecord>);
static_assert(sizeof(SnapIntersectionRecord) == 160);
static_assert(offsetof(SnapIntersectionRecord, Kind) == 0);
static_assert(offsetof(SnapIntersectionRecord, Padding4) == 4);
static_assert(offsetof(SnapIntersectionRecord, Start) == 8);
static_assert(offsetof(SnapIntersectionRecord, Reserved32) == 32);
static_assert(offsetof(SnapIntersectionRecord, End) == 128);
static_assert(offsetof(SnapIntersectionRecord, Reserved152) == 152);
