// Shared pieces of the visitor tests: the module fixture, colours, and a walk
// that runs a visitor over a visitable object as the visitors' users do.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "com/Instance.h"
#include "engine/color/ColorCreation.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/Collections.h"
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

// The real hatch pattern and real simple stroke ops, for the cases that
// run the visitors over the classes they are meant for.
inline ComPtr<IZKRHatchPattern> RealHatch(double separation = 10.0) {
    ComPtr<IZKRHatchPattern> hatch;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRHatchPattern, hatch.Put()), S_OK);
    EXPECT_EQ(hatch->put_Separation(separation), S_OK);
    return hatch;
}

inline ComPtr<IZKRSimpleStrokeOp> RealStroke(double width = 1.0, IZKRPattern* pattern = nullptr) {
    ComPtr<IZKRSimpleStrokeOp> stroke;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
    EXPECT_EQ(stroke->put_Width(width), S_OK);
    EXPECT_EQ(stroke->putref_Pattern(pattern), S_OK);
    return stroke;
}

// Null adds an empty slot.
inline void AddStroke(IZKRHatchPattern* hatch, IZKRSimpleStrokeOp* stroke) {
    ComPtr<IZKRSimplePaintingOpCollection> strokes;
    ASSERT_EQ(hatch->get_StrokeCollection(strokes.Put()), S_OK);
    ASSERT_EQ(strokes->Add(stroke), S_OK);
}

// The colour of a real stroke's solid pattern; kNone without one.
inline std::array<BYTE, 4> RealStrokeColor(IZKRSimpleStrokeOp* stroke) {
    ComPtr<IZKRPattern> pattern;
    EXPECT_EQ(stroke->get_Pattern(pattern.Put()), S_OK);
    const ComPtr<IZKRSolidPattern> solid = QueryAs<IZKRSolidPattern>(pattern.Get());
    if (!solid)
        return kNone;
    ComPtr<IZKRColor> color;
    EXPECT_EQ(solid->GetColor(color.Put()), S_OK);
    return Argb(color);
}

}  // namespace zolt::test
