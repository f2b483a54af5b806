// What the area and curve text ops share: their interfaces and defaults,
// the answers of a disabled or textless op, the inflate pair, the modified
// graphic-state flags, copies, scaling, the visitor walk and the nesting
// bound through a text draw that holds the op.
#include "TextOpTestSupport.h"
#include "core/nesting/NestingGuard.h"
#include "engine/canvas/IZKRTextPathEnum.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRColorLock.h"
#include "ostrivel/IZKRFillOp.h"
#include "ostrivel/IZKRStrokeOp.h"
#include "ostrivel/IZKRTextDraw.h"
#include "ostrivel/IZKRVisitor.h"
#include "support/painting/RecordingVisitor.h"

namespace ZKRTest {
namespace {

// Runs one set of checks on both text ops, with GetParam choosing the kind. A test makes its op
// with Make, which leaves it without text, or MakeWithText, then sets the text, shadow and halo
// through props and the effect and enabled state through op. Many out values start with a wrong
// value, so a query that forgets to write its answer fails. The cycle fixture further down reuses
// all this but puts the op inside its own text's draw, a loop that must be broken by hand before
// the objects can go.
class TextOpSharedTest : public TextOpTest, public ::testing::WithParamInterface<OpKind> {
protected:
    // A paint symbol with one stroke of the width: its inflate value is half the width.
    ComPtr<IZKRPaintSymbol> StrokeSymbol(double width) {
        ComPtr<IZKRPaintSymbol> symbol;
        // EXPECT and not ASSERT here and below, because ASSERT returns without a value and this
        // method returns the symbol.
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
        ComPtr<IZKRSimpleStrokeOp> stroke;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
        ComPtr<IZKRSolidPattern> solid;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
        solid->SetColor(Rgb(1, 2, 3).Get());
        stroke->putref_Pattern(solid.Get());
        stroke->put_Width(width);
        ComPtr<IZKRPaintingOpCollection> ops;
        symbol->get_PaintingOpCollection(ops.Put());
        EXPECT_EQ(ops->Add(stroke.Get()), S_OK);
        return symbol;
    }
};

// The suffix of each test's name comes from the kind's name, so the names must differ and hold
// only characters that GoogleTest allows in a test name.
INSTANTIATE_TEST_SUITE_P(BothOps, TextOpSharedTest, ::testing::Values(c_AreaOp, c_CurveOp),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(TextOpSharedTest, AnswersItsInterfacesAndStartsEnabledAndColourLocked) {
    Make(GetParam());
    // The two kinds split here: the area op answers as a fill op and the curve op as a stroke op,
    // and neither answers the other's interfaces.
    const bool area = GetParam().clsid == c_AreaOp.clsid;
    EXPECT_EQ(QueryAs<IZKRSimplePaintingOp>(op.Get()) != nullptr, true);
    EXPECT_EQ(QueryAs<IZKRFillOp>(op.Get()) != nullptr, area);
    EXPECT_EQ(QueryAs<IZKRAreaTextPaintingOp>(op.Get()) != nullptr, area);
    EXPECT_EQ(QueryAs<IZKRStrokeOp>(op.Get()) != nullptr, !area);
    EXPECT_EQ(QueryAs<IZKRCurveTextPaintingOp>(op.Get()) != nullptr, !area);
    for (bool answers :
         {QueryAs<IZKRVisitable>(op.Get()) != nullptr, QueryAs<IZKRColorLock>(op.Get()) != nullptr,
          QueryAs<IZKRCollectionItemInternal>(op.Get()) != nullptr,
          QueryAs<IPersistStream>(op.Get()) != nullptr, QueryAs<IClone>(op.Get()) != nullptr,
          QueryAs<IMarshal>(op.Get()) != nullptr})
        EXPECT_TRUE(answers);
    // Starts as Fill so that Stroke has to be written by the op. Both kinds answer Stroke, even
    // the area op that is also a fill op.
    zoltZKRPaintingOp type = zoltZKRPaintingOpFill;
    EXPECT_EQ(op->get_Type(&type), S_OK);
    EXPECT_EQ(type, zoltZKRPaintingOpStroke);
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(op->get_Enabled(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(QueryAs<IZKRColorLock>(op.Get())->get_ColorLock(&flag), S_OK);
    // The result code carries the answer as well, S_FALSE for off, so the pointer may be null.
    EXPECT_EQ(QueryAs<IZKRSimplePaintingOp>(op.Get())->get_SaveCanvasState(nullptr), S_FALSE);
    EXPECT_EQ(op->SetupCanvas(canvas.Get()), S_OK);
    // SetupCanvas succeeds without a single call on the canvas.
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_P(TextOpSharedTest, DisabledOrTextlessOpsDrawNothingAndMiss) {
    // The first pass has an enabled op without text, the second an op with text that is disabled.
    // Each pass makes a new op, so nothing carries over.
    for (bool disabled : {false, true}) {
        if (disabled) {
            MakeWithText(GetParam());
            op->put_Enabled(VARIANT_FALSE);
        } else {
            Make(GetParam());
        }
        ComPtr<IZKRPath> square = Square(0, 0, 100);
        EXPECT_EQ(op->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
        VARIANT_BOOL hit = 0;
        Trelmar::DPoint point{3, 95};
        EXPECT_EQ(op->HitTestPath(&point, 1.0, canvas.Get(), square.Get(), &hit), S_FALSE);
        EXPECT_EQ(hit, 0);
        // Covers the paint and the hit test together: both must give up before they touch the
        // canvas.
        EXPECT_THAT(canvas->Calls(), IsEmpty());
        VARIANT_BOOL visible = VARIANT_TRUE;
        // A failed or skipped write would leave the TRUE from above; the result code and the flag
        // have to agree.
        EXPECT_EQ(op->IsVisible(&visible), S_FALSE);
        EXPECT_EQ(visible, VARIANT_FALSE);
    }
}

TEST_P(TextOpSharedTest, PaintTextIsNotImplemented) {
    ExpectReport("0");
    MakeWithText(GetParam());
    // The cycle test for drawing relies on this answer: it is what ends a draw whose text draw
    // holds the op itself.
    EXPECT_EQ(op->PaintText(canvas.Get()), E_NOTIMPL);
}

TEST_P(TextOpSharedTest, TheInflateValueAddsShadowLengthHaloAndTheEffectsValue) {
    MakeWithText(GetParam());
    // Replaces the text from MakeWithText, because the sums below need a text draw with a known
    // inflate value.
    ComPtr<IZKRFormattedText> text =
        Text(u"AB", QueryAs<IZKRTextDraw>(StrokeSymbol(8).Get()).Get());
    props->putref_FormattedText(text.Get());
    struct Case {
        double dx, dy, halo;
        double effectFactor, effectValue;  // factor 0: no effect
        // The expected pair; without an effect the factor is 1.
        double factor, value;
    };
    // The text's own value is 4 (half the stroke width); (3, 4) adds 5; the
    // effect's value is added, not multiplied by its factor.
    for (const Case& c : {Case{0, 0, 0, 0, 0, 1, 4}, Case{3, 4, 0, 0, 0, 1, 9},
                          Case{0, 0, 2, 0, 0, 1, 6}, Case{3, 4, 2, 3, 1.5, 3, 12.5}}) {
        props->put_GlyphShadowOffsetX(c.dx);
        props->put_GlyphShadowOffsetY(c.dy);
        // Both colours are set in every row, also where the offset is (0, 0) or the halo 0, so the
        // first row shows that a colour alone adds nothing.
        props->putref_GlyphShadowColor(shadowColor.Get());
        props->put_HaloSize(c.halo);
        props->putref_HaloColor(haloColor.Get());
        ComPtr<ZKR::ReferenceGeometricEffect> effect;
        if (c.effectFactor != 0) {
            effect = ZKR::ReferenceGeometricEffect::Create();
            effect->SetInflateCoefs(c.effectFactor, c.effectValue);
        }
        // Null in the rows without an effect.
        op->putref_GeometricEffect(effect.Get());
        double factor = 0, value = 0;
        EXPECT_EQ(op->QueryInflateCoefs(0.0, &factor, &value), S_OK);
        EXPECT_EQ(factor, c.factor);
        // The last row adds up all the parts: 4 + 5 + 2 + 1.5 = 12.5. Its factor 3 is the effect's
        // own, passed on unchanged.
        EXPECT_EQ(value, c.value) << c.dx << " " << c.halo << " " << c.effectFactor;
    }
    op->put_Enabled(VARIANT_FALSE);
    // Starts at 7 so that the 0 has to be written. The shadow, halo and effect of the last row are
    // still set, and a disabled op must ignore them all.
    double factor = 0, value = 7;
    EXPECT_EQ(op->QueryInflateCoefs(0.0, &factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 0.0);
}

TEST_P(TextOpSharedTest, TheModifiedFlagsAreTheTextsWithTheBrushForAShadow) {
    MakeWithText(GetParam());
    ComPtr<IZKRFormattedText> text =
        Text(u"AB", QueryAs<IZKRTextDraw>(StrokeSymbol(2).Get()).Get());
    props->putref_FormattedText(text.Get());
    LONG textFlags = 0;
    text->QueryModifiedGSFlags(&textFlags);
    // A precondition of the test: if the text changed the brush itself, the bit added for the
    // shadow could not be told apart.
    ASSERT_EQ(textFlags & zoltZKRGraphicStateBrush, 0) << "the stroke changes the pen only";
    // All bits set, so an answer that was not written cannot pass for the text's flags.
    LONG flags = -1;
    EXPECT_EQ(op->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, textFlags);
    SetShadow(0, 0);  // no shadow at (0, 0)
    EXPECT_EQ(op->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, textFlags);
    // One offset other than zero is enough to make a shadow.
    SetShadow(1, 0);
    EXPECT_EQ(op->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, textFlags | zoltZKRGraphicStateBrush);
    op->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(op->QueryModifiedGSFlags(&flags), S_OK);
    // Disabling drops the text's flags too, not just the brush for the shadow.
    EXPECT_EQ(flags, 0);
}

TEST_P(TextOpSharedTest, DuplicateCopiesFlagsEffectAndTextIndependently) {
    MakeWithText(GetParam());
    SetHalo(1.5);
    // These three settings are moved away from their defaults (enabled, not saving, colour
    // locked), so a copy that merely starts fresh would fail.
    op->put_Enabled(VARIANT_FALSE);
    QueryAs<IZKRSimplePaintingOp>(op.Get())->put_SaveCanvasState(VARIANT_TRUE);
    QueryAs<IZKRColorLock>(op.Get())->put_ColorLock(VARIANT_FALSE);
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(7, 0);
    op->putref_GeometricEffect(effect.Get());

    ComPtr<IZKRPaintingOp> copy;
    ASSERT_EQ(op->Duplicate(copy.Put()), S_OK);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), op.Get());
    VARIANT_BOOL enabled = VARIANT_TRUE;
    EXPECT_EQ(copy->get_Enabled(&enabled), S_FALSE);
    EXPECT_EQ(enabled, VARIANT_FALSE);
    // Read from the result code with a null pointer: S_OK is on, S_FALSE is off.
    EXPECT_EQ(QueryAs<IZKRSimplePaintingOp>(copy.Get())->get_SaveCanvasState(nullptr), S_OK);
    EXPECT_EQ(QueryAs<IZKRColorLock>(copy.Get())->get_ColorLock(nullptr), S_FALSE);
    ComPtr<IZKRGeometricEffect> copiedEffect;
    copy->get_GeometricEffect(copiedEffect.Put());
    ASSERT_TRUE(copiedEffect);
    // The copy must hold an effect of its own; a shared one would be scaled through both ops,
    // since Scale passes the factor on to the effect.
    EXPECT_NE(copiedEffect.Get(), static_cast<IZKRGeometricEffect*>(effect.Get()));
    ComPtr<IZKRTextProperties> copiedProps = QueryAs<IZKRTextProperties>(copy.Get());
    ComPtr<IZKRFormattedText> own, copied;
    props->get_FormattedText(own.Put());
    copiedProps->get_FormattedText(copied.Put());
    ASSERT_TRUE(copied);
    // The same holds for the text, which Scale changes as well.
    EXPECT_NE(copied.Get(), own.Get());
    double size = 0;
    copiedProps->get_HaloSize(&size);
    EXPECT_EQ(size, 1.5);
}

TEST_P(TextOpSharedTest, ScaleScalesTheTextAndTheEffect) {
    MakeWithText(GetParam());
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    op->putref_GeometricEffect(effect.Get());
    EXPECT_EQ(op->Scale(2.0), S_OK);
    // The effect gets the factor exactly once and as given.
    EXPECT_THAT(effect->ScaleCalls(), ElementsAre(2.0));
    // Fetched after the scaling, so the text measured is the one the op holds by then.
    ComPtr<IZKRFormattedText> text;
    props->get_FormattedText(text.Put());
    // "AB" at size 10 is 12 wide and 10 high; both directions double.
    Trelmar::DRect extent;
    text->UpdateMetrics(&extent, nullptr, nullptr);
    EXPECT_EQ(extent.xmax, 24.0);
    EXPECT_EQ(extent.ymax, 20.0);
}

TEST_P(TextOpSharedTest, AcceptVisitsTheOpItsEffectAndTheText) {
    MakeWithText(GetParam());
    op->putref_GeometricEffect(ZKR::ReferenceGeometricEffect::Create().Get());
    ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    VARIANT_BOOL stop = VARIANT_TRUE;
    EXPECT_EQ(QueryAs<IZKRVisitable>(op.Get())->Accept(visitor.Get(), &stop), S_OK);
    // Started as TRUE, so the walk itself has to report that nobody asked it to stop.
    EXPECT_EQ(stop, VARIANT_FALSE);
    // The reference effect is no visitable.
    EXPECT_THAT(visitor->seen, ElementsAre("op", "text", "leave", "leave"));

    // A new visitor, so that its record starts empty.
    visitor = MakeComObject<RecordingVisitor>();
    // When the visitor declines to descend, the op skips its text but still sends the leave that
    // closes its own visit.
    visitor->descend = false;
    QueryAs<IZKRVisitable>(op.Get())->Accept(visitor.Get(), &stop);
    EXPECT_THAT(visitor->seen, ElementsAre("op", "leave"));
}

TEST_P(TextOpSharedTest, HasClippingIsTheTextsAnswer) {
    Make(GetParam());
    VARIANT_BOOL clipping = VARIANT_TRUE;
    // Without a text the answer is no, and the flag is written all the same.
    EXPECT_EQ(op->HasClipping(&clipping), S_FALSE);
    EXPECT_EQ(clipping, VARIANT_FALSE);
    props->putref_FormattedText(Text(u"AB").Get());
    // Set back to TRUE, or the FALSE left by the first query would hide a missing write in the
    // second.
    clipping = VARIANT_TRUE;
    EXPECT_EQ(op->HasClipping(&clipping), S_FALSE);
    EXPECT_EQ(clipping, VARIANT_FALSE);
}

// A text draw whose paint symbol holds the op: every road that reaches
// the text draws ends at the nesting bound.
class TextOpCycleTest : public TextOpSharedTest {
protected:
    // Builds the loop op, text, paint symbol, op. The op must exist before it can go into the
    // symbol, so it starts with a plain text, which the last step replaces with one drawn through
    // the symbol.
    void MakeCycle() {
        MakeWithText(GetParam());
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
        ComPtr<IZKRPaintingOpCollection> ops;
        symbol->get_PaintingOpCollection(ops.Put());
        ASSERT_EQ(ops->Add(op.Get()), S_OK);
        ASSERT_EQ(props->putref_FormattedText(
                      Text(u"AB", QueryAs<IZKRTextDraw>(symbol.Get()).Get()).Get()),
                  S_OK);
    }
    void TearDown() override {
        // Taking the text away from the op breaks the loop; otherwise its reference-counted
        // members would keep each other alive. props is empty if no op was made.
        if (props)
            props->putref_FormattedText(nullptr);
        symbol = nullptr;
        // Every level entered must have been left again, also on the roads that ended with an
        // error at the bound.
        EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
        TextOpSharedTest::TearDown();
    }
    ComPtr<IZKRPaintSymbol> symbol;
};

INSTANTIATE_TEST_SUITE_P(BothOps, TextOpCycleTest, ::testing::Values(c_AreaOp, c_CurveOp),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(TextOpCycleTest, ADrawStopsWhereTheTextDrawReachesTheOpsPaintText) {
    // The text draw paints the glyphs with its ops' PaintText, which the
    // text ops do not implement: the draw ends there without recursing.
    ExpectReport("0");
    MakeCycle();
    ComPtr<IZKRPath> square = Square(0, 0, 100);
    // The error from the op's own PaintText travels back up through the text draw and becomes the
    // result of the outer paint.
    EXPECT_EQ(op->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), E_NOTIMPL);
    // Whatever the canvas had open when the error came must have been closed on the way out.
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_P(TextOpCycleTest, TheInflateQueryEndsAtTheBound) {
    ExpectReport("nesting depth");
    MakeCycle();
    double factor = 0, value = 0;
    // The query asks the text, which asks the symbol, which asks the op again; the bound turns
    // that into an error before the stack runs out.
    EXPECT_EQ(op->QueryInflateCoefs(0.0, &factor, &value), E_FAIL);
}

TEST_P(TextOpCycleTest, TheVisitorWalkEndsAtTheBound) {
    ExpectReport("nesting depth");
    MakeCycle();
    ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    VARIANT_BOOL stop = 0;
    // Unlike the inflate query, Duplicate and Save, the walk reports the bound but still returns
    // S_OK.
    EXPECT_EQ(QueryAs<IZKRVisitable>(op.Get())->Accept(visitor.Get(), &stop), S_OK);
    // Each level visits the op, its text and the paint symbol before the next.
    EXPECT_GT(visitor->seen.size(), 3u * 16u);
}

TEST_P(TextOpCycleTest, DuplicateEndsAtTheBound) {
    ExpectReport("nesting depth");
    MakeCycle();
    // A marker that is not null, so the failing Duplicate has to clear it. It is a raw pointer
    // because a ComPtr would try to release the marker.
    IZKRPaintingOp* copy = reinterpret_cast<IZKRPaintingOp*>(1);
    EXPECT_EQ(op->Duplicate(&copy), E_FAIL);
    EXPECT_EQ(copy, nullptr);
}

TEST_P(TextOpCycleTest, SaveEndsAtTheBound) {
    ExpectReport("nesting depth");
    MakeCycle();
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    // The error from the innermost level has to come out of the outermost Save; what reached the
    // stream before that is not checked.
    EXPECT_EQ(QueryAs<IPersistStream>(op.Get())->Save(stream.Get(), FALSE), E_FAIL);
}

}  // namespace
}  // namespace ZKRTest
