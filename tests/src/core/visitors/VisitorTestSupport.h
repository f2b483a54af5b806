// Shared pieces of the visitor tests: the module fixture, colours, and a walk
// that runs a visitor over a visitable object as the visitors' users do.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "engine/color/ColorCreation.h"
#include "ostrivel/IZKRVisitor.h"
#include "support/ModuleTest.h"
#include "support/visitors/TestPaintingOps.h"
#include "support/visitors/TestPatterns.h"
#include "support/visitors/TestSymbols.h"

namespace zolt::test {

inline ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(r, g, b, 255, color.Put()), S_OK);
    return color;
}

// Alpha, red, green, blue; all zero for no colour.
inline std::array<BYTE, 4> Argb(IZKRColor* color) {
    std::array<BYTE, 4> argb{};
    if (color != nullptr) {
        EXPECT_EQ(color->Query8(argb.data()), S_OK);
    }
    return argb;
}

inline std::array<BYTE, 4> Argb(const ComPtr<IZKRColor>& color) {
    return Argb(color.Get());
}

inline constexpr std::array<BYTE, 4> kRed{255, 255, 0, 0};
inline constexpr std::array<BYTE, 4> kBlue{255, 0, 0, 255};
inline constexpr std::array<BYTE, 4> kNone{0, 0, 0, 0};

// The colour of an op's solid pattern; kNone when it has no solid pattern.
template <class Op>
std::array<BYTE, 4> SolidColorOf(Op* op) {
    const ComPtr<IZKRSolidPattern> solid = QueryAs<IZKRSolidPattern>(op->Pattern().Get());
    if (!solid)
        return kNone;
    ComPtr<IZKRColor> color;
    EXPECT_EQ(solid->GetColor(color.Put()), S_OK);
    return Argb(color);
}

// Runs the visitor over the object; the stop flag the walk ended with.
inline bool Walk(IUnknown* object, IZKRVisitor* visitor) {
    const ComPtr<IZKRVisitable> visitable = QueryAs<IZKRVisitable>(object);
    EXPECT_TRUE(visitable);
    short stop = VARIANT_FALSE;
    if (visitable) {
        EXPECT_EQ(visitable->Accept(visitor, &stop), S_OK);
    }
    return stop != VARIANT_FALSE;
}

template <class T>
IUnknown* Unk(const ComPtr<T>& object) {
    return object->Identity();
}

}  // namespace zolt::test
