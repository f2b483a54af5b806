// Operations whose names carry a slot number sit in that slot of the vtable
// (IUnknown's three slots counted), since engine callers reach them by slot.
#include <gtest/gtest.h>

#include <cstddef>

#include "engine/canvas/IZKRCanvas.h"
#include "engine/canvas/IZKRDeviceSettings.h"
#include "engine/canvas/IZKRPen.h"
#include "engine/canvas/IZKRTransformationChain.h"
#include "support/VtableSlot.h"

namespace {

using zolt::test::SlotCase;
// Compares the real vtable position of interface methods with the position callers rely on. Each
// table row pairs a method with its expected slot, the support header works out the actual one,
// and a single loop checks them all. No object is created and no method is called, so only the
// declaration order in the interface headers matters here.
constexpr auto SlotOf = [](auto f) { return zolt::test::VtableSlot(f); };
#define SLOT ZOLT_SLOT

TEST(CanvasSlots, NumberedOperationsSitInTheirSlots) {
    // Slots count from 0 and IUnknown takes 0 to 2, so an interface's first own method is in slot
    // 3, like get_Engine. Adding, removing or moving a virtual method shifts those declared after
    // it: one more before Call31 would put Call31 in slot 32.
    const SlotCase cases[] = {
        SLOT(IZKRCanvas, get_Engine, 3),
        SLOT(IZKRCanvas, QueryBounds27, 27),
        SLOT(IZKRCanvas, Call31, 31),
        SLOT(IZKRCanvas, Multiply61, 61),
        SLOT(IZKRCanvas, Call62, 62),
        SLOT(IZKRCanvas, Query74, 74),
        SLOT(IZKRCanvas, Call99, 99),
        SLOT(IZKRCanvas, Query117, 117),
        SLOT(IZKRCanvas, Call122, 122),
        SLOT(IZKRCanvas, QueryTransformation132, 132),
        SLOT(IZKRCanvas, put_Transformation133, 133),
        SLOT(IZKRCanvas, put_Flag135, 135),
        SLOT(IZKRCanvas, get_TextFlag142, 142),
        SLOT(IZKRCanvas, put_TextOption145, 145),
        SLOT(IZKRCanvas, QueryInt147, 147),
        SLOT(IZKRCanvas, QueryInt148, 148),
        SLOT(IZKRCanvas, QueryInt149, 149),
        SLOT(IZKRTransformationChain, BeginLocalTransformation, 3),
        SLOT(IZKRTransformationChain, QueryTransformation4, 4),
        SLOT(IZKRTransformationChain, Push5, 5),
        SLOT(IZKRTransformationChain, Pop6, 6),
        SLOT(IZKRTransformationChain, Query7, 7),
        SLOT(IZKRTransformationChain, QueryTransformation8, 8),
        SLOT(IZKRTransformationChain, ApplyTransformation9, 9),
        SLOT(IZKRTransformationChain, Commit10, 10),
        SLOT(IZKRTransformationChain, put_Mode11, 11),
        SLOT(IZKRTransformationChain, Call15, 15),
        SLOT(IZKRTransformationChain, get_Entry18, 18),
        SLOT(IZKRTransformationChain, put_Rotation19, 19),
        SLOT(IZKRTransformationChain, Push21, 21),
        SLOT(IZKRTransformationChain, Pop22, 22),
        SLOT(IZKRTransformationChain, Call23, 23),
        SLOT(IZKRTransformationChain, QueryTransformation24, 24),
        SLOT(IZKRTransformationChain, put_Option27, 27),
        SLOT(IZKRPen, get_Kind14, 14),
        SLOT(IZKRPen, put_Option25, 25),
        SLOT(IZKRPen, put_Option27, 27),
        SLOT(IZKRPen, SetOption29, 29),
        SLOT(IZKRPen, put_Option31, 31),
        SLOT(IZKRDeviceSettings, get_Setting6, 6),
        SLOT(IZKRDeviceSettings, get_Setting7, 7),
        SLOT(IZKRDeviceSettings, get_Setting9, 9),
        SLOT(IZKRDeviceSettings, get_Setting10, 10),
        SLOT(IZKRDeviceSettings, get_Setting11, 11),
        SLOT(IZKRDeviceSettings, get_Setting14, 14),
        SLOT(IZKRDeviceSettings, get_Setting19, 19),
        SLOT(IZKRDeviceSettings, get_Setting20, 20),
    };
    // EXPECT lets the loop go on after a mismatch. If a run of rows is off by the same amount, the
    // declaration changed between the last row that matches and the first that does not.
    for (const SlotCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

}  // namespace
