// The graphic's deep copy, and the nesting bound on the copy and the save.
#include <string>

#include "GraphicTestSupport.h"
#include "base/ModuleObjectCount.h"
#include "core/nesting/NestingGuard.h"
#include "ostrivel/IZKRMultilayerMarkerSymbol.h"

namespace ZKRTest {
namespace {

// SetUp gives each property a value other than its default (transparency 0.5 against 0, blending
// mode 3 against 1, the align flag 0 against true), so a field that Duplicate forgets falls back
// to the default in the copy and fails a check. A new property of the graphic needs such a value
// here and a check in the first test.
class GraphicDuplicateTest : public GraphicTest {
protected:
    void SetUp() override {
        GraphicTest::SetUp();
        // The material writes to the same log as the symbol and the painter, which lets one list
        // show the order of the calls across all three.
        material = TestMaterial::Create("M", log);
        G()->putref_Material(material.Get());
        G()->putref_HaloColor(Rgb(200, 0, 0).Get());
        G()->putref_ShadowColor(Rgb(0, 0, 90).Get());
        G()->put_HaloSize(3);
        G()->put_Transparency(0.5);
        G()->put_ReferenceScale(500);
        G()->put_ShadowOffsetX(2);
        G()->put_ShadowOffsetY(-1);
        G()->put_AlignToMapRotation(0);
        G()->put_GeometryConversionFillMode(zoltZKRFillModeWinding);
        G()->put_BlendingMode(zoltZKRGroupBlendingMode(3));
        G()->put_TextPainterOption(-1);
        graphic->SetHaloPrePass(2);
        ASSERT_EQ(
            G()->InsertPrimitive(-1, RectPath({0, 0, 4, 4}).Get(), zoltGeometryPolygon, Sym(), 5),
            S_OK);
        // An envelope held as geometry and text frame.
        ASSERT_EQ(G()->InsertTextPrimitive(-1, HostBox({0, 0, 6, 2}).Get(), zoltGeometryNull,
                                           Painter(), nullptr, zoltGeometryNull, 6),
                  S_OK);
        // Set on the original alone, so that the S_FALSE read from the copy proves the flag was
        // not carried over.
        QueryAs<IZKRCollectionItemInternal>(G())->put_IsInCollection(VARIANT_TRUE);
    }
    void TearDown() override {
        material = nullptr;
        GraphicTest::TearDown();
    }
    ComPtr<TestMaterial> material;
};

TEST_F(GraphicDuplicateTest, CopyIsDeepAndIndependent) {
    ComPtr<IZKRGraphic> copy;
    ASSERT_EQ(G()->Duplicate(copy.Put()), S_OK);
    ASSERT_TRUE(copy);
    // The exact list fixes both the order and the number of calls: the material first, then the
    // entries by index, with the symbol of entry 0 ahead of the painter of entry 1, and one call
    // on each part.
    EXPECT_THAT(log->Lines(), ::testing::ElementsAre("M.Duplicate", "S.Duplicate", "P.Duplicate"));

    ComPtr<IZKRMaterial> copiedMaterial;
    ASSERT_EQ(copy->get_Material(copiedMaterial.Put()), S_OK);
    // The double adds a prime to the name of its copy, so "M'" tells a copied material from a
    // shared "M". The symbol and the painter below are told apart in the same way.
    EXPECT_EQ(static_cast<TestMaterial*>(copiedMaterial.Get())->name, "M'");
    ComPtr<IZKRColor> halo, ownHalo;
    copy->get_HaloColor(halo.Put());
    G()->get_HaloColor(ownHalo.Put());
    // Different pointers with equal ARGB values show a real clone; a shared colour would pass the
    // value check alone.
    EXPECT_NE(halo.Get(), ownHalo.Get());
    EXPECT_EQ(Argb(halo.Get()), Argb(ownHalo.Get()));
    ComPtr<IZKRColor> shadow;
    copy->get_ShadowColor(shadow.Put());
    EXPECT_EQ(Argb(shadow.Get()), Argb(Rgb(0, 0, 90).Get()));

    double value = 0;
    copy->get_HaloSize(&value);
    EXPECT_EQ(value, 3);
    copy->get_Transparency(&value);
    EXPECT_EQ(value, 0.5);
    copy->get_ReferenceScale(&value);
    EXPECT_EQ(value, 500);
    copy->get_ShadowOffsetX(&value);
    EXPECT_EQ(value, 2);
    copy->get_ShadowOffsetY(&value);
    EXPECT_EQ(value, -1);
    // The boolean getters also give the flag in their result, S_FALSE for 0 and S_OK for -1, so no
    // output variable is needed.
    EXPECT_EQ(copy->get_AlignToMapRotation(nullptr), S_FALSE);
    EXPECT_EQ(copy->get_TextPainterOption(nullptr), S_OK);
    zoltZKRFillMode fill{};
    copy->get_GeometryConversionFillMode(&fill);
    EXPECT_EQ(fill, zoltZKRFillModeWinding);
    zoltZKRGroupBlendingMode blending{};
    copy->get_BlendingMode(&blending);
    EXPECT_EQ(blending, zoltZKRGroupBlendingMode(3));
    EXPECT_EQ(static_cast<ZKR::ZKRGraphic*>(copy.Get())->HaloPrePassMode(), 2);
    // The copy starts outside any collection.
    EXPECT_EQ(QueryAs<IZKRCollectionItemInternal>(copy.Get())->get_IsInCollection(nullptr),
              S_FALSE);

    ASSERT_EQ(CountOf(copy.Get()), 2);
    // Index -1 appends, so the entries stand in the order SetUp inserted them: the rectangle with
    // its symbol, then the text.
    const Entry first = EntryAt(copy.Get(), 0);
    EXPECT_EQ(static_cast<RecordingSymbol*>(first.symbol.Get())->name, "S'");
    EXPECT_EQ(first.layer, 5);
    EXPECT_EQ(first.geometryType, zoltGeometryPolygon);
    const Entry second = EntryAt(copy.Get(), 1);
    EXPECT_EQ(static_cast<TestTextPainter*>(second.painter.Get())->name, "P'");
    // SetUp passed zoltGeometryNull for both types and no text geometry. The envelope type seen in
    // both places was derived from the host box at insertion, and the copy has to keep it.
    EXPECT_EQ(second.geometryType, zoltGeometryEnvelope);
    EXPECT_EQ(second.textGeometryType, zoltGeometryEnvelope);
    EXPECT_EQ(second.layer, 6);
    // The shared envelope becomes two clones.
    EXPECT_FALSE(IsSameObject(second.geometry.Get(), second.textGeometry.Get()));
    EXPECT_EQ(BoundsOf(second.textGeometry.Get()), Trelmar::DRect(0, 0, 6, 2));

    // Moving the copy leaves the original where it was.
    const Trelmar::Transformation2D shift = Trelmar::Transformation2D::Translation(100, 0);
    // A shift of 100 along x takes 0..4 to 100..104 and 0..6 to 100..106. Had the copy kept a
    // reference to one of the original's geometries, the original's bounds would move too.
    ASSERT_EQ(copy->TransformGeometries(&shift), S_OK);
    EXPECT_EQ(BoundsOf(EntryAt(copy.Get(), 0).geometry.Get()), Trelmar::DRect(100, 0, 104, 4));
    EXPECT_EQ(BoundsOf(EntryAt(copy.Get(), 1).textGeometry.Get()), Trelmar::DRect(100, 0, 106, 2));
    EXPECT_EQ(BoundsOf(EntryAt(G(), 0).geometry.Get()), Trelmar::DRect(0, 0, 4, 4));
    EXPECT_EQ(BoundsOf(EntryAt(G(), 1).geometry.Get()), Trelmar::DRect(0, 0, 6, 2));
    EXPECT_EQ(BoundsOf(EntryAt(G(), 1).textGeometry.Get()), Trelmar::DRect(0, 0, 6, 2));
}

TEST_F(GraphicDuplicateTest, FailingPartCopyReturnsItsCodeAndLeavesNothing) {
    // Each row fails another part with a code of its own, so the result shows that Duplicate
    // passes on the code of that part and does not replace it with a general one.
    struct Case {
        const char* part;
        GraphicDouble* failing;
        HRESULT code;
    };
    const Case cases[] = {
        {"material", material.Get(), E_ACCESSDENIED},
        {"symbol", symbol.Get(), E_OUTOFMEMORY},
        {"painter", painter.Get(), E_ABORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        c.failing->Fail("Duplicate", c.code);
        // Parts are copied in turn, so when the painter fails, the material and the symbol have
        // already been cloned. An unchanged count shows that those clones and the half-built
        // graphic were released.
        const LONG objects = zolt::ModuleObjectCount();
        // Not null before the call: the copy must be cleared.
        IZKRGraphic* copy = static_cast<IZKRGraphic*>(G());
        // The raw pointer owns no reference, so overwriting it with null loses nothing.
        EXPECT_EQ(G()->Duplicate(&copy), c.code);
        EXPECT_EQ(copy, nullptr);
        EXPECT_EQ(zolt::ModuleObjectCount(), objects);
        // Without this the material would go on failing in the next rows and hide the symbol and
        // the painter, which are copied after it.
        c.failing->ClearFailures();
    }
}

// A multilayer marker whose only layer is a multilayer marker, `depth`
// levels down.
ComPtr<IZKRSymbol> NestedMarkers(int depth) {
    // Starts null, so the innermost marker gets no layer, and a depth of 0 returns null. For depth
    // 3 the loop makes an empty marker, wraps it in a second and that in a third, and returns the
    // third.
    ComPtr<IZKRSymbol> inner;
    for (int level = 0; level < depth; ++level) {
        ComPtr<IZKRMultilayerMarkerSymbol> outer;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRMultilayerMarkerSymbol, outer.Put()), S_OK);
        if (inner) {
            ComPtr<IZKRMarkerSymbolCollection> layers;
            EXPECT_EQ(outer->get_Collection(layers.Put()), S_OK);
            EXPECT_EQ(layers->Add(inner.Get()), S_OK);
        }
        inner = QueryAs<IZKRSymbol>(outer.Get());
    }
    return inner;
}

TEST_F(GraphicTest, SymbolNestedPastTheBoundStopsCopyAndSave) {
    // Eight levels beyond the bound leave a margin, so the test does not depend on whether the
    // graphic itself uses up a level.
    const ComPtr<IZKRSymbol> deep = NestedMarkers(ZKR::kMaxNestingDepth + 8);
    ASSERT_EQ(
        G()->InsertPrimitive(0, Points({{1, 1}}).Get(), zoltGeometryMultipoint, deep.Get(), -1),
        S_OK);
    // Counted after the insertion, so the deep symbol belongs to the baseline and only remains of
    // the failed copy could raise the number.
    const LONG objects = zolt::ModuleObjectCount();
    ComPtr<IZKRGraphic> copy;
    ExpectReport("nesting depth");
    EXPECT_EQ(G()->Duplicate(copy.Put()), E_FAIL);
    EXPECT_FALSE(copy);
    EXPECT_EQ(zolt::ModuleObjectCount(), objects);
    const ComPtr<IStream> stream = NewStream();
    ExpectReport("nesting depth");
    EXPECT_EQ(QueryAs<IPersistStream>(G())->Save(stream.Get(), TRUE), E_FAIL);
    // Both failures happened deep inside the nesting, and each level entered must be left on the
    // way out. A leftover depth would bring later copies and saves to the bound too early.
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
    // Below the bound both work.
    ASSERT_EQ(G()->SetPrimitive(0, Points({{1, 1}}).Get(), zoltGeometryMultipoint,
                                NestedMarkers(8).Get(), -1),
              S_OK);
    // The same graphic works again once its symbol is 8 levels deep, so a refused copy or save
    // leaves nothing behind that blocks the next one.
    EXPECT_EQ(G()->Duplicate(copy.Put()), S_OK);
    EXPECT_EQ(QueryAs<IPersistStream>(G())->Save(stream.Get(), TRUE), S_OK);
}

}  // namespace
}  // namespace ZKRTest
