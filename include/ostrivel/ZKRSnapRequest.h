// The snap request record the host fills in for every cursor position it
// wants snapped, laid out as the engine's type library defines it.
//
// Ownership: the host allocates the record with the C runtime's `malloc`
// and hands it to IZKRSnapSystem2D::AddSnapRequest; from then on the snap
// system owns it and releases it with `free` when the requests are cleared
// or the snap system is destroyed. The record is never copied: every reader
// gets the pointer, and the page-unit fields are rewritten each time the
// request becomes current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "com/Unknown.h"
#include "trelmar/DPoint.h"

struct ZKRSnapRequest {
    ULONG SnapTypes;                 // zoltZKRSnapType mask of what this request snaps to
    double Tolerance;                // map units
    double TolerancePage;            // page units (written; widened and narrowed while gathering)
    uint8_t Reserved24[8];           // the engine's; never read or written here
    Trelmar::DPoint CursorPosition;  // map units
    Trelmar::DPoint CursorPositionPage;  // page units (written)
    uint8_t Reserved64[16];              // the engine's; never read or written here
    // Input bits 0x1 and 0x2 admit snap request types 1 and 2; while a run
    // snaps a point or path object it holds 1 or 2.
    ULONG RequestKind;
    // 0 off, -1 on; any non-zero value counts as on except for the axis-line
    // and grid routes, which require exactly -1.
    SHORT ConstraintEnabled;
    Trelmar::DPoint ConstraintAnchor;         // map units
    Trelmar::DPoint ConstraintAnchorPage;     // page units (written when the constraint is on)
    Trelmar::DPoint ConstraintDirection;      // map units, any length
    Trelmar::DPoint ConstraintDirectionPage;  // unit vector in page units (written when on)
    double ConstraintLength;                  // map units: the circle's radius
    double ConstraintLengthPage;              // page units (written when on)
    // 1 line through the anchor along the direction, 2 circle about the
    // anchor; any other value constrains to nothing.
    ULONG ConstraintType;
    double Scale;  // written: the map-to-page m11 times the edit inverse's m11
};

// The host allocates the record with malloc: it must stay a plain record.
static_assert(std::is_standard_layout_v<ZKRSnapRequest>);
static_assert(std::is_trivially_copyable_v<ZKRSnapRequest>);
static_assert(sizeof(ZKRSnapRequest) == 184);
static_assert(offsetof(ZKRSnapRequest, SnapTypes) == 0);
static_assert(offsetof(ZKRSnapRequest, Tolerance) == 8);
static_assert(offsetof(ZKRSnapRequest, TolerancePage) == 16);
static_assert(offsetof(ZKRSnapRequest, Reserved24) == 24);
static_assert(offsetof(ZKRSnapRequest, CursorPosition) == 32);
static_assert(offsetof(ZKRSnapRequest, CursorPositionPage) == 48);
static_assert(offsetof(ZKRSnapRequest, Reserved64) == 64);
static_assert(offsetof(ZKRSnapRequest, RequestKind) == 80);
static_assert(offsetof(ZKRSnapRequest, ConstraintEnabled) == 84);
static_assert(offsetof(ZKRSnapRequest, ConstraintAnchor) == 88);
static_assert(offsetof(ZKRSnapRequest, ConstraintAnchorPage) == 104);
static_assert(offsetof(ZKRSnapRequest, ConstraintDirection) == 120);
static_assert(offsetof(ZKRSnapRequest, ConstraintDirectionPage) == 136);
static_assert(offsetof(ZKRSnapRequest, ConstraintLength) == 152);
static_assert(offsetof(ZKRSnapRequest, ConstraintLengthPage) == 160);
static_assert(offsetof(ZKRSnapRequest, ConstraintType) == 168);
static_assert(offsetof(ZKRSnapRequest, Scale) == 176);
