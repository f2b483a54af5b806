// Operations whose names carry a slot number, and those whose slot callers
// rely on, sit in that slot of the vtable (IUnknown's three slots counted).
#include <gtest/gtest.h>

#include <cstddef>

#include "engine/geometry/Geometry.h"
#include "support/VtableSlot.h"

namespace {

using zolt::test::SlotCase;
// The auto parameter deduces the full member pointer type, so one name serves methods of any
// interface and signature.
constexpr auto SlotOf = [](auto f) { return zolt::test::VtableSlot(f); };
#define SLOT ZOLT_SLOT

// Callers that go by slot number break without a compile error when a virtual method is added,
// removed or moved, and this test is what reports it.
TEST(GeometrySlots, OperationsSitInTheirSlots) {
    // Slots count from zero and include inherited ones: IUnknown fills 0 to 2, so Query3 of
    // IZKRPointEnum is the first after them. A number at the end of a method name equals its slot.
    // The path and multipoint interfaces continue the IZKRGeometry table, so one method inserted
    // there would push Clone from 18 to 19 and get_ZAware from 19 to 20.
    const SlotCase cases[] = {
        SLOT(IZKRGeometry, get_GeometryType, 8),
        SLOT(IZKRGeometry, Transform, 11),
        SLOT(IZKRGeometry, QueryBounds13, 13),
        SLOT(IZKRGeometry, QueryBounds15, 15),
        SLOT(IZKRGeometry, Query17, 17),
        SLOT(IZKRGeometry, Clone, 18),
        SLOT(IZKRPath, Call20, 20),
        SLOT(IZKRPath, ClonePath, 26),
        SLOT(IZKRPath, HasCurves, 32),
        SLOT(IZKRPath, Call34, 34),
        SLOT(IZKRPath, Call35, 35),
        SLOT(IZKRPath, VisualSnap, 37),
        SLOT(IZKRPath, Call39, 39),
        SLOT(IZKRPath, Query41, 41),
        SLOT(IZKRPath, Query45, 45),
        SLOT(IZKRPath, get_Kind48, 48),
        SLOT(IZKRPath, put_Kind49, 49),
        SLOT(IZKRPath, HitTest50, 50),
        SLOT(IZKRPath, Call53, 53),
        SLOT(IZKRPath, Call54, 54),
        SLOT(IZKRPath, Call58, 58),
        SLOT(IZKRPath, Query69, 69),
        SLOT(IZKRPath, Query70, 70),
        SLOT(IZKRPath, Query72, 72),
        SLOT(IZKRPath, Query73, 73),
        SLOT(IZKRPath, Query74, 74),
        SLOT(IZKRPath, Query76, 76),
        SLOT(IZKRPath, Call79, 79),
        SLOT(IZKRPath, Call80, 80),
        SLOT(IZKRPath, Call84, 84),
        SLOT(IZKRPath, Query88, 88),
        SLOT(IZKRPathCursor, QueryValues21, 21),
        SLOT(IZKRPathCursor, QueryValues22, 22),
        SLOT(IZKRMultiPath, get_Path, 25),
        SLOT(IZKRMultiPath, get_PathCount, 26),
        SLOT(IZKRMultiPath, Call27, 27),
        SLOT(IZKRMultiPath, Clip34, 34),
        SLOT(IZKRMultiPath, put_Kind35, 35),
        SLOT(IZKRMultiPoint, get_ZAware, 19),
        SLOT(IZKRMultiPoint, Query25, 25),
        SLOT(IZKRMultiPoint, Query26, 26),
        SLOT(IZKRMultiPoint, get_Points, 28),
        SLOT(IZKRPointEnum, Query3, 3),
        SLOT(IZKRPointEnum, First, 4),
        SLOT(IZKRPointEnum, Next, 6),
        SLOT(IZKRPointEnum, Query10, 10),
        SLOT(IZKRPathEnum, Query5, 5),
        SLOT(IZKRGeometryEnumerator, Reset, 3),
        SLOT(IZKRGeometryEnumerator, Next, 4),
        SLOT(IZKREngine, put_Option25, 25),
        SLOT(IZKREngine, get_Option26, 26),
    };
    // Uses EXPECT so that the loop goes on after a mismatch; an inserted method then shows as a
    // run of entries that are each one too high.
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

}  // namespace
