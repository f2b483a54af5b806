// The op as an object: creation, interfaces, inflate coefficients, Scale,
// Duplicate, visiting and the plain answers.
#include <cmath>
#include <numbers>

#include "StrokeTestSupport.h"
#include "com/Instance.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "ostrivel/ClassIds.h"
#include "support/painting/TestCustomPattern.h"
#include "support/painting/TestPenTemplateEffect.h"
#include "support/painting/TestRectPattern.h"
#include "support/painting/TestTiledPattern.h"

namespace ZKRTest {
namespace {

// Asks the stroke op questions instead of painting with it: how far it reaches, whether it is
// visible or can be bundled, which state it changes and what a copy keeps. The op from the fixture
// starts without a pattern, and a test gives it one wherever the answer depends on it. Test
// patterns and effects record the calls passed on to them or return scripted errors, and a
// recording visitor does the same for the walk. Yes and no are often told by S_OK and S_FALSE,
// both success codes, so results are compared exactly.
TEST_F(StrokeOpTest, ClassFactoryMakesAStrokeWithItsDefaults) {
    ComPtr<IZKRSimpleStrokeOp> made;
    ASSERT_EQ(QonCreateInstance(CLSID_ZKRSimpleStrokeOp, nullptr, CLSCTX_ALL,
                                iid_of<IZKRSimpleStrokeOp>(), made.PutVoid()),
              S_OK);
    zoltZKRPaintingOp type{};
    EXPECT_EQ(made->get_Type(&type), S_OK);
    EXPECT_EQ(type, zoltZKRPaintingOpStroke);
    double width = 0, limit = 0;
    made->get_Width(&width);
    made->get_MiterLimit(&limit);
    EXPECT_EQ(width, 1.0);
    EXPECT_EQ(limit, 10.0);
    // The result alone carries the answer, so the output pointer may be null.
    EXPECT_EQ(made->get_Enabled(nullptr), S_OK);
    for (const IID& iid :
         {iid_of<IZKRPaintingOp>(), iid_of<IZKRSimplePaintingOp>(), iid_of<IZKRStrokeOp>(),
          iid_of<IZKRDrawOptimizer>(), iid_of<IZKRVisitable>(), iid_of<IZKRColorLock>(),
          iid_of<IZKRCollectionItemInternal>(), iid_of<IMarshal>(), iid_of<IClone>(),
          iid_of<IPersistStream>(), iid_of<IPersist>()}) {
        ComPtr<IUnknown> answered;
        EXPECT_EQ(made->QueryInterface(iid, answered.PutVoid()), S_OK);
    }
}

TEST_F(StrokeOpTest, InflateCoefficientsFollowTheJoinsAndTheAngle) {
    struct Case {
        const char* name;
        double width;
        zoltZKRJoins joins;
        double limit;
        double angle;
        double value;
    };
    const double pi = std::numbers::pi;
    // The reach is half the width times the miter factor, which is 1 / sin(angle / 2) but at most
    // the limit. At pi/2 that is 2 / sin(pi/4), about 2.83; at 0.01 the factor would be about 200
    // and is held to 10, which gives 20. A limit of 0.5 would give 1, less than the line's own
    // half width, so the result stays at 2. Widths of zero and below reach nowhere.
    const std::vector<Case> cases = {
        {"miter at angle 0 reaches the limit", 4, zoltZKRJoinsMiter, 10, 0.0, 20.0},
        {"miter at pi/2", 4, zoltZKRJoinsMiter, 10, pi / 2, 2.0 / std::sin(pi / 4)},
        {"miter at a sharp angle is held to the limit", 4, zoltZKRJoinsMiter, 10, 0.01, 20.0},
        {"round joins", 4, zoltZKRJoinsRound, 10, 0.0, 2.0},
        {"bevel joins", 4, zoltZKRJoinsBevel, 10, pi / 2, 2.0},
        {"miter limit 1", 4, zoltZKRJoinsMiter, 1.0, 0.0, 2.0},
        {"miter limit below 1", 4, zoltZKRJoinsMiter, 0.5, 0.0, 2.0},
        {"negative width", -4, zoltZKRJoinsMiter, 10, 0.0, 0.0},
        {"width 0", 0, zoltZKRJoinsMiter, 10, 0.0, 0.0},
    };
    // Without a pattern each answer would be the neutral pair, whatever the width and the joins.
    UseSolid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Op()->put_Width(c.width);
        Op()->put_Joins(c.joins);
        Op()->put_MiterLimit(c.limit);
        // Both start with values that no case expects, so an output that is not written fails.
        double factor = 0, value = -1;
        ASSERT_EQ(op->QueryInflateCoefs(c.angle, &factor, &value), S_OK);
        EXPECT_EQ(factor, 1.0);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

TEST_F(StrokeOpTest, InflateWithAnEffectIgnoresTheAngleAndFoldsTheEffectsPair) {
    UseSolid();
    Op()->put_Width(4);
    Op()->put_Joins(zoltZKRJoinsMiter);
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetInflateCoefs(1.5, 3.0);
    Op()->putref_GeometricEffect(effect.Get());
    double factor = 0, value = 0;
    // Without the effect this angle would give about 2.83. With it the full miter reach counts, 2
    // * 10 = 20, and the effect's pair is applied on top: 20 * 1.5 + 3 = 33.
    ASSERT_EQ(op->QueryInflateCoefs(std::numbers::pi / 2, &factor, &value), S_OK);
    EXPECT_EQ(factor, 1.5);
    EXPECT_EQ(value, 20.0 * 1.5 + 3.0);

    effect->ScriptQueryInflateCoefs(E_UNEXPECTED);
    EXPECT_EQ(op->QueryInflateCoefs(0.0, &factor, &value), E_UNEXPECTED);
    // A failed query resets both outputs to the neutral pair instead of leaving the 1.5 and 33 of
    // the call before.
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 0.0);
}

TEST_F(StrokeOpTest, InflateOfAnOpThatPaintsNothingIsNeutral) {
    Op()->put_Width(4);
    double factor = 0, value = -1;
    // A width of 4 would reach at least 2, but with nothing to paint the answer is 0, and still
    // S_OK.
    ASSERT_EQ(op->QueryInflateCoefs(0.0, &factor, &value), S_OK);  // no pattern
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 0.0);
    ExpectReport("pValue");
    EXPECT_EQ(op->QueryInflateCoefs(0.0, &factor, nullptr), E_POINTER);
    ExpectReport("factor");
    EXPECT_EQ(op->QueryInflateCoefs(0.0, nullptr, &value), E_POINTER);
}

TEST_F(StrokeOpTest, ScaleScalesLengthsMiterLimitAndParts) {
    ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    ComPtr<TestPenTemplateEffect> effect = TestPenTemplateEffect::Create();
    Op()->putref_Pattern(hatch->Pattern());
    Op()->putref_GeometricEffect(effect.Get());
    Op()->put_Width(1.5);
    Op()->put_MiterLimit(3.0);
    UseDashes({1, 2.5}, 0.5, 0.25);
    ASSERT_EQ(op->Scale(2.0), S_OK);
    double width = 0, limit = 0, offset = 0;
    Op()->get_Width(&width);
    Op()->get_MiterLimit(&limit);
    Op()->get_TemplateOffset(&offset);
    EXPECT_EQ(width, 3.0);
    EXPECT_EQ(limit, 6.0);
    EXPECT_EQ(offset, 1.0);
    // The dash lengths grow with the width, so the dashes keep their proportions: 1 and 2.5 become
    // 2 and 5.
    EXPECT_THAT(DashValues(), ElementsAre(2, 5));
    zolt::SafeArrayPtr values;
    double o1 = 0, o2 = 0;
    zoltZKRTemplateOffsetResetOption reset{};
    short option = 0;
    ASSERT_EQ(Op()->GetDashTemplate(values.Put(), &o1, &o2, &reset, &option), S_OK);
    // The second offset is read through GetDashTemplate, and it scales like the first: 0.25 * 2 =
    // 0.5.
    EXPECT_EQ(o2, 0.5);
    // Exactly one call for each part: scaling the pattern or the effect twice would make it four
    // times as large.
    EXPECT_THAT(hatch->ScaleCalls(), ElementsAre(2.0));
    EXPECT_THAT(effect->ScaleCalls(), ElementsAre(2.0));
}

TEST_F(StrokeOpTest, DuplicateIsADeepCopy) {
    ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    ComPtr<TestPenTemplateEffect> effect = TestPenTemplateEffect::Create(1);
    Op()->putref_Pattern(hatch->Pattern());
    Op()->putref_GeometricEffect(effect.Get());
    // The settings differ from the defaults where these are known, such as width 2 against 1,
    // miter limit 4 against 10 and disabled against enabled, so that a field left out of the copy
    // cannot match by chance.
    Op()->put_Width(2.0);
    Op()->put_Caps(zoltZKRCapsButt);
    Op()->put_Joins(zoltZKRJoinsMiter);
    Op()->put_MiterLimit(4.0);
    Op()->put_SaveCanvasState(VARIANT_TRUE);
    Op()->put_BrushOption(VARIANT_TRUE);
    Op()->put_Enabled(VARIANT_FALSE);
    op->put_ColorLock(VARIANT_TRUE);
    UseDashes({3, 1}, 0.5, 0.25, 256, VARIANT_TRUE);

    ComPtr<IZKRPaintingOp> copy;
    ASSERT_EQ(op->Duplicate(copy.Put()), S_OK);
    ComPtr<IZKRSimpleStrokeOp> stroke = copy.As<IZKRSimpleStrokeOp>();
    ASSERT_TRUE(stroke);
    ComPtr<IZKRPattern> pattern;
    ComPtr<IZKRGeometricEffect> copiedEffect;
    stroke->get_Pattern(pattern.Put());
    stroke->get_GeometricEffect(copiedEffect.Put());
    EXPECT_TRUE(pattern && pattern.Get() != hatch->Pattern());
    // The copy hands its effect out as this interface, so the original is asked for the same one
    // before the pointers are compared.
    ComPtr<IZKRGeometricEffect> originalEffect = QueryAs<IZKRGeometricEffect>(effect.Get());
    EXPECT_TRUE(copiedEffect && copiedEffect.Get() != originalEffect.Get());

    // The copy saves the same block as the original: every field came along.
    ComPtr<IClone> original = QueryAs<IClone>(op.Get());
    VARIANT_BOOL equal = VARIANT_FALSE;
    ASSERT_EQ(original->IsEqual(copy.As<IClone>().Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

TEST_F(StrokeOpTest, DuplicateOfAKindOneEffectStillBundles) {
    UseSolid();
    // The temporary pointer lets go of the effect at the end of this statement, so from here on
    // the op's own reference keeps it alive.
    Op()->putref_GeometricEffect(TestPenTemplateEffect::Create(1).Get());
    // The original is checked first, so a failure below can only come from the copy, which has to
    // recognise its copied effect as one that the pen applies.
    ASSERT_EQ(op->CanBeBundled(canvas.Get()), S_OK);
    ComPtr<IZKRPaintingOp> copy;
    ASSERT_EQ(op->Duplicate(copy.Put()), S_OK);
    EXPECT_EQ(copy.As<IZKRDrawOptimizer>()->CanBeBundled(canvas.Get()), S_OK);
}

TEST_F(StrokeOpTest, FailedPatternCopyFailsTheDuplicate) {
    ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    hatch->ScriptDuplicate(E_OUTOFMEMORY);
    Op()->putref_Pattern(hatch->Pattern());
    ComPtr<IZKRPaintingOp> copy;
    // The pattern's error comes out unchanged, and no half-made copy is handed over.
    EXPECT_EQ(op->Duplicate(copy.Put()), E_OUTOFMEMORY);
    EXPECT_FALSE(copy);
    ExpectReport("ppiCopy");
    EXPECT_EQ(op->Duplicate(nullptr), E_POINTER);
}

TEST_F(StrokeOpTest, BundlingNeedsAPenOnlyStroke) {
    ComPtr<TestTiledPattern> tiled = TestTiledPattern::Create();
    ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    ComPtr<TestCustomPattern> gradient = TestCustomPattern::Create();
    struct Case {
        const char* name;
        IZKRPattern* pattern;
        double width;
        LONG effectKind;  // -1: no effect
        bool dashes;
        HRESULT expected;
    };
    // Bundling is possible only if a plain pen or brush draws the caller's own line. Kinds 0 and 2
    // draw new geometry instead, and a custom or rectangle pattern paints through its own calls.
    // Kind 1 leaves the line to the pen, but not together with the op's own dashes.
    const std::vector<Case> cases = {
        {"solid", Solid(), 1, -1, false, S_OK},
        {"brush", tiled->Pattern(), 1, -1, false, S_OK},
        {"rectangle pattern", hatch->Pattern(), 1, -1, false, S_FALSE},
        {"custom pattern", gradient->Pattern(), 1, -1, false, S_FALSE},
        {"no pattern", nullptr, 1, -1, false, S_FALSE},
        {"width 0", Solid(), 0, -1, false, S_FALSE},
        {"effect as geometry", Solid(), 1, 0, false, S_FALSE},
        {"effect the pen applies", Solid(), 1, 1, false, S_OK},
        {"effect the pen applies, own dashes", Solid(), 1, 1, true, S_FALSE},
        {"template replacing the effect", Solid(), 1, 2, false, S_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Op()->putref_Pattern(c.pattern);
        Op()->put_Width(c.width);
        // The op is shared by all cases, so each pass sets every property again, including null
        // for no effect and false for no dashes.
        Op()->putref_GeometricEffect(
            c.effectKind < 0 ? nullptr : TestPenTemplateEffect::Create(c.effectKind).Get());
        Op()->put_UseDashTemplate(c.dashes ? VARIANT_TRUE : VARIANT_FALSE);
        if (c.dashes)
            UseDashes({1, 1});
        EXPECT_EQ(op->CanBeBundled(canvas.Get()), c.expected);
    }
    // Brings back a stroke that can be bundled, so that only the disabled flag can explain the
    // S_FALSE.
    Op()->putref_Pattern(Solid());
    Op()->putref_GeometricEffect(nullptr);
    Op()->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(op->CanBeBundled(canvas.Get()), S_FALSE);
}

TEST_F(StrokeOpTest, VisibilityAndCompatibilityFollowThePatternType) {
    ComPtr<TestTiledPattern> tiled = TestTiledPattern::Create();
    ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    ComPtr<TestCustomPattern> gradient = TestCustomPattern::Create();
    ComPtr<TestRectPattern> fillOnly = TestRectPattern::Create(zoltZKRPatternType(0x04100001));
    short yes = 0;
    // Having no pattern counts as compatible, although such an op is not visible, as the check
    // further down shows.
    EXPECT_EQ(Op()->IsCompatibleWithPattern(nullptr, &yes), S_OK);
    EXPECT_EQ(yes, VARIANT_TRUE);
    EXPECT_EQ(Op()->IsCompatibleWithPattern(Solid(), nullptr), S_OK);
    EXPECT_EQ(Op()->IsCompatibleWithPattern(tiled->Pattern(), nullptr), S_OK);
    EXPECT_EQ(Op()->IsCompatibleWithPattern(hatch->Pattern(), nullptr), S_OK);
    // The answer is only advice: the drawing tests set a custom pattern all the same, and the op
    // paints with it.
    EXPECT_EQ(Op()->IsCompatibleWithPattern(gradient->Pattern(), &yes), S_FALSE);
    EXPECT_EQ(yes, VARIANT_FALSE);

    // Starts as true, so the check below proves that false was written.
    VARIANT_BOOL visible = VARIANT_TRUE;
    EXPECT_EQ(op->IsVisible(&visible), S_FALSE);  // no pattern
    EXPECT_EQ(visible, VARIANT_FALSE);
    Op()->putref_Pattern(hatch->Pattern());
    EXPECT_EQ(op->IsVisible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
    // The pattern is asked as well: the op is enabled and has a width, but a hidden pattern hides
    // it.
    hatch->SetVisible(false);
    EXPECT_EQ(op->IsVisible(nullptr), S_FALSE);
    // This pattern has not been hidden, so it is refused for its type alone.
    Op()->putref_Pattern(fillOnly->Pattern());
    EXPECT_EQ(op->IsVisible(nullptr), S_FALSE);
    Op()->putref_Pattern(Solid());
    // The solid pattern is visible by itself, which leaves the zero width as the only reason for
    // the answer.
    Op()->put_Width(0);
    EXPECT_EQ(op->IsVisible(nullptr), S_FALSE);
}

TEST_F(StrokeOpTest, ModifiedFlagsAddThePen) {
    LONG flags = -1;
    ASSERT_EQ(op->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0);
    ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    hatch->SetModifiedGSFlags(zoltZKRGraphicStateBrush | zoltZKRGraphicStateLocal);
    Op()->putref_Pattern(hatch->Pattern());
    ASSERT_EQ(op->QueryModifiedGSFlags(&flags), S_OK);
    // The op keeps the flags reported by its pattern and adds the pen's.
    EXPECT_EQ(flags, zoltZKRGraphicStateBrush | zoltZKRGraphicStateLocal | zoltZKRGraphicStatePen);
    // A disabled op changes nothing, so even the flags of the pattern it still holds are dropped.
    Op()->put_Enabled(VARIANT_FALSE);
    ASSERT_EQ(op->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0);
}

// A visitor that records the walk and stops or descends when told.
class RecordingVisitor : public ComObject<RecordingVisitor, IZKRVisitor> {
public:
    std::vector<std::string> walk;
    bool descend = true;
    bool stopAtPattern = false;

    // Both outputs are written without a null check, so Accept has to pass valid pointers for
    // them. A pattern never asks for its children to be visited.
    HRESULT VisitPattern(IZKRPattern*, short* children, short* stop) override {
        walk.push_back("pattern");
        *children = VARIANT_FALSE;
        *stop = stopAtPattern ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // The walk goes on to the pattern only while descend is set, and an op never stops it.
    HRESULT VisitPaintingOp(IZKRPaintingOp*, short* children, short* stop) override {
        walk.push_back("op");
        *children = descend ? VARIANT_TRUE : VARIANT_FALSE;
        *stop = VARIANT_FALSE;
        return S_OK;
    }
    // This and the other plain answers leave their outputs unwritten, which is enough here because
    // the walk meets only the op and its pattern.
    HRESULT VisitPaintSymbol(IZKRBasicPaintSymbol*, short*, short*) override { return S_OK; }
    HRESULT VisitMarkerSymbol(IZKRBasicMarkerSymbol*, short*, short*) override { return S_OK; }
    HRESULT VisitMarkerGraphics(IZKRMarkerGraphics*, short*, short*) override { return S_OK; }
    HRESULT VisitTextMarkerGraphics(IZKRTextMarkerGraphics*, short*, short*) override {
        return S_OK;
    }
    HRESULT VisitMarker(IZKRMarker*, short*, short*) override { return S_OK; }
    HRESULT VisitGeometricEffect(IZKRGeometricEffect*, short*, short*) override { return S_OK; }
    HRESULT VisitMarkerPlacement(IZKRMarkerPlacement*, short*, short*) override { return S_OK; }
    HRESULT VisitFormattedText(IZKRFormattedText*, short*, short*) override { return S_OK; }
    HRESULT VisitTextPainter(IZKRTextPainter*, short*, short*) override { return S_OK; }
    HRESULT Default(IUnknown*, short*, short*) override { return S_OK; }
    // Records no name, so the order of the entries has to show which visit is being closed.
    HRESULT Leave() override {
        walk.push_back("leave");
        return S_OK;
    }
};

TEST_F(StrokeOpTest, AcceptVisitsTheOpThenItsPattern) {
    ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    Op()->putref_Pattern(hatch->Pattern());
    ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    // Starts as true, so Accept must write false for the check below to hold.
    short stop = VARIANT_TRUE;
    ASSERT_EQ(op->Accept(visitor.Get(), &stop), S_OK);
    // The visits are nested: the first leave closes the pattern and the second closes the op.
    EXPECT_THAT(visitor->walk, ElementsAre("op", "pattern", "leave", "leave"));
    EXPECT_EQ(stop, VARIANT_FALSE);

    visitor->walk.clear();
    visitor->descend = false;
    ASSERT_EQ(op->Accept(visitor.Get(), &stop), S_OK);
    // Leave is still called for an op whose children are skipped, so visits and leaves stay
    // paired.
    EXPECT_THAT(visitor->walk, ElementsAre("op", "leave"));
    // Unlike the outputs of IsVisible or HasClipping, the stop flag is required.
    ExpectReport("pbStop");
    EXPECT_EQ(op->Accept(visitor.Get(), nullptr), E_POINTER);
}

TEST_F(StrokeOpTest, FlagsAnswerAsBooleans) {
    VARIANT_BOOL value = 0;
    EXPECT_EQ(op->get_ColorLock(&value), S_FALSE);
    EXPECT_EQ(value, VARIANT_FALSE);
    // Any value other than zero counts as true and is read back as VARIANT_TRUE, which is -1, and
    // not as the 5 that was stored.
    op->put_ColorLock(5);
    EXPECT_EQ(op->get_ColorLock(&value), S_OK);
    EXPECT_EQ(value, VARIANT_TRUE);
    EXPECT_EQ(op->HasClipping(&value), S_FALSE);
    EXPECT_EQ(value, VARIANT_FALSE);
    EXPECT_EQ(op->HasClipping(nullptr), S_FALSE);
    // The value 2 equals neither 1 nor VARIANT_TRUE, so a setter that compared with one of those
    // would take it for false.
    Op()->put_SaveCanvasState(2);
    EXPECT_EQ(Op()->get_SaveCanvasState(nullptr), S_OK);
}

}  // namespace
}  // namespace ZKRTest
