// Which halo symbols give a one-colour halo, walked on real paint symbols.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "com/Instance.h"
#include "engine/color/ColorCreation.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRFillOpEffect.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "ostrivel/IZKRVisitor.h"
#include "support/ModuleTest.h"
#include "support/painting/TestFillEffect.h"
#include "support/painting/TestRectPattern.h"
#include "text/HaloSymbolVisitor.h"

namespace {

// Builds paint symbols from real fill and stroke operations and checks when the halo visitor
// reports a single colour. The helpers nest: a colour goes into a solid pattern, the pattern into
// a fill or stroke, the operations into a symbol, and Walk sends a visitor through that symbol and
// returns its answer. Found is 1 when the one visible operation is a fill with an opaque solid
// colour and no effect; the other mixes tried here give 0. The last test calls the visitor
// directly to see its flags after each operation.
class HaloSymbolVisitorTest : public zolt::test::ModuleTest {
protected:
    static ComPtr<IZKRColor> Color(BYTE r, BYTE g, BYTE b, BYTE a = 255) {
        ComPtr<IZKRColor> color;
        EXPECT_EQ(ZKR::CreateRGBColor8(r, g, b, a, color.Put()), S_OK);
        return color;
    }
    // The pattern may be null: the fill is then enabled but has nothing to paint with, and the
    // first test expects the visitor to pass over it like a disabled one.
    static ComPtr<IZKRPaintingOp> Fill(IZKRPattern* pattern, bool enabled = true) {
        ComPtr<IZKRSimpleFillOp> fill;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
        EXPECT_EQ(fill->putref_Pattern(pattern), S_OK);
        const ComPtr<IZKRPaintingOp> op = QueryAs<IZKRPaintingOp>(fill.Get());
        // VARIANT_TRUE is -1, not 1, so the bool is mapped to the constants rather than passed on
        // as it is.
        op->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE);
        return op;
    }
    // A null colour is let through for the "fill without colour" case, and SetColor must still
    // answer S_OK to it.
    static ComPtr<IZKRPattern> Solid(IZKRColor* color) {
        ComPtr<IZKRSolidPattern> solid;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
        EXPECT_EQ(solid->SetColor(color), S_OK);
        return QueryAs<IZKRPattern>(solid.Get());
    }
    // A visible hatch (or gradient) pattern that is not a solid one.
    static ComPtr<IZKRPattern> Patterned(zoltZKRPatternType type) {
        const auto pattern = ZKRTest::TestRectPattern::Create(type);
        return ComPtr<IZKRPattern>(static_cast<IZKRPattern*>(pattern.Get()));
    }
    static ComPtr<IZKRPaintingOp> Stroke(IZKRColor* color) {
        ComPtr<IZKRSimpleStrokeOp> stroke;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
        EXPECT_EQ(stroke->putref_Pattern(Solid(color).Get()), S_OK);
        return QueryAs<IZKRPaintingOp>(stroke.Get());
    }
    // Operations are added in the order of the vector, which cases such as "hatch then fill" rely
    // on; an empty vector gives a symbol without operations.
    static ComPtr<IZKRPaintSymbol> Symbol(const std::vector<ComPtr<IZKRPaintingOp>>& ops) {
        ComPtr<IZKRPaintSymbol> symbol;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
        ComPtr<IZKRPaintingOpCollection> collection;
        EXPECT_EQ(symbol->get_PaintingOpCollection(collection.Put()), S_OK);
        for (const auto& op : ops)
            EXPECT_EQ(collection->Add(op.Get()), S_OK);
        return symbol;
    }
    // found, and the recorded colour's bytes when found.
    static std::pair<LONG, std::array<BYTE, 4>> Walk(IZKRPaintSymbol* symbol) {
        // A new visitor for each walk, so that no result carries over from an earlier symbol.
        ZKR::HaloSymbolVisitor visitor;
        short stop = 0;
        const ComPtr<IZKRVisitable> visitable = QueryAs<IZKRVisitable>(symbol);
        EXPECT_TRUE(visitable);
        EXPECT_EQ(visitable->Accept(visitor.AsVisitor(), &stop), S_OK);
        std::array<BYTE, 4> argb{};
        // The colour is read only for a positive answer; otherwise the four bytes stay zero.
        if (visitor.Found() == 1 && visitor.Color())
            visitor.Color()->Query8(argb.data());
        return {visitor.Found(), argb};
    }
};

TEST_F(HaloSymbolVisitorTest, OneVisibleOpaqueSolidFillAmongInvisibleOpsIsOneColour) {
    const auto red = Color(255, 0, 0);
    const auto blue = Color(0, 0, 255);
    // Disabled fills stand on both sides of the red one, so an invisible operation must neither
    // spoil the answer beforehand nor undo it afterwards.
    const auto symbol = Symbol({Fill(Solid(blue.Get()).Get(), false), Fill(Solid(red.Get()).Get()),
                                Fill(Solid(blue.Get()).Get(), false), Fill(nullptr)});
    const auto [found, argb] = Walk(symbol.Get());
    EXPECT_EQ(found, 1);
    // Query8 delivers alpha first, then red, green and blue: Color(255, 0, 0) with its default
    // alpha of 255 comes back as 255, 255, 0, 0.
    EXPECT_EQ(argb, (std::array<BYTE, 4>{255, 255, 0, 0}));
}

TEST_F(HaloSymbolVisitorTest, EverythingElseIsAComplexHalo) {
    const auto red = Color(255, 0, 0);
    const auto blue = Color(0, 0, 255);
    struct Case {
        const char* name;
        // A function rather than a finished list, so the operations are made inside the loop and a
        // failed check in a helper is reported under the name of its case.
        std::function<std::vector<ComPtr<IZKRPaintingOp>>()> ops;
    };
    // In the hatch and gradient cases the good solid fill comes last, so a later match must not
    // turn the answer back to 1. An alpha of 254 is already enough to count as translucent.
    const std::vector<Case> cases = {
        {"two opaque fills",
         [&] {
             return std::vector{Fill(Solid(red.Get()).Get()), Fill(Solid(blue.Get()).Get())};
         }},
        {"fill then stroke",
         [&] {
             return std::vector{Fill(Solid(red.Get()).Get()), Stroke(blue.Get())};
         }},
        {"hatch then fill",
         [&] {
             return std::vector{Fill(Patterned(zoltZKRPatternHatch).Get()),
                                Fill(Solid(red.Get()).Get())};
         }},
        {"gradient then fill",
         [&] {
             return std::vector{Fill(Patterned(zoltZKRPatternGradient).Get()),
                                Fill(Solid(red.Get()).Get())};
         }},
        {"translucent fill",
         [&] { return std::vector{Fill(Solid(Color(255, 0, 0, 254).Get()).Get())}; }},
        {"fill without colour", [&] { return std::vector{Fill(Solid(nullptr).Get())}; }},
        {"fill with effect",
         [&] {
             auto op = Fill(Solid(red.Get()).Get());
             const auto effect = ZKRTest::TestFillEffect::Create();
             EXPECT_EQ(QueryAs<IZKRSimpleFillOp>(op.Get())->SetFillEffect(effect->Effect()), S_OK);
             return std::vector{op};
         }},
        {"only invisible ops", [&] { return std::vector{Fill(Solid(red.Get()).Get(), false)}; }},
        {"no ops", [] { return std::vector<ComPtr<IZKRPaintingOp>>{}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Walk(Symbol(c.ops()).Get()).first, 0);
    }
}

TEST_F(HaloSymbolVisitorTest, StopsAtTheFirstOpThatSpoilsIt) {
    const auto red = Color(255, 0, 0);
    ZKR::HaloSymbolVisitor visitor;
    EXPECT_STREQ(reinterpret_cast<const char*>(visitor.GetClassName()),
                 reinterpret_cast<const char*>(u"HaloSymbolVisitor"));
    short children = 0, stop = 0;
    const auto fill = Fill(Solid(red.Get()).Get());
    EXPECT_EQ(visitor.VisitPaintingOp(fill.Get(), &children, &stop), S_OK);
    EXPECT_EQ(children, -1);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(visitor.Found(), 1);
    // The stroke has the same red as the fill, so it is the kind of operation that spoils the
    // result, not a second colour. The call still returns S_OK; only the stop flag of -1 tells the
    // caller to end the walk.
    EXPECT_EQ(visitor.VisitPaintingOp(Stroke(red.Get()).Get(), &children, &stop), S_OK);
    EXPECT_EQ(stop, -1);
    EXPECT_EQ(visitor.Found(), 0);
}

}  // namespace
