// The graphic as an object: its class record, its interfaces, the defaults,
// the accessors with their check texts, and the boolean getters.
#include <functional>
#include <string>

#include "GraphicTestSupport.h"
#include "module/ModuleEntry.h"

namespace ZKRTest {
namespace {

TEST_F(GraphicTest, ClassRecordTwelveMakesGraphicsAndRefusesAnOuterObject) {
    ComPtr<IClassFactory> factory;
    // Goes through the module's own class lookup, so the registration of the CLSID is tested along
    // with the factory.
    ASSERT_EQ(
        zolt::ModuleGetClassObject(CLSID_ZKRGraphic, iid_of<IClassFactory>(), factory.PutVoid()),
        S_OK);
    ComPtr<IZKRGraphic> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRGraphic>(), made.PutVoid()), S_OK);
    EXPECT_EQ(CountOf(made.Get()), 0);
    ComPtr<IUnknown> inner;
    // COM lets an aggregating caller ask only for IUnknown. Asking for exactly that makes the
    // outer object the sole reason for the refusal.
    EXPECT_EQ(factory->CreateInstance(made.Get(), iid_of<IUnknown>(), inner.PutVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(inner);
}

TEST_F(GraphicTest, AnswersItsInterfacesAndNoSymbolOnes) {
    IZKRGraphic* main = G();
    EXPECT_EQ(QueryAs<IZKRGraphic>(main).Get(), main);
    EXPECT_TRUE(QueryAs<Ostrivel::ICPPZKRGraphic>(main));
    EXPECT_TRUE(QueryAs<IMarshal>(main));
    EXPECT_TRUE(QueryAs<IZKRCollectionItemInternal>(main));
    EXPECT_TRUE(QueryAs<IPersist>(main));
    EXPECT_TRUE(QueryAs<IClone>(main));
    EXPECT_TRUE(QueryAs<IUnknown>(main));
    // A graphic holds symbols but is not one itself, and code that probes for IZKRSymbol must be
    // able to tell the two apart.
    EXPECT_FALSE(QueryAs<IZKRSymbol>(main));
    CLSID clsid{};
    const ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(main);
    ASSERT_TRUE(persist);
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRGraphic);
    // The report names the parameter that was null. The expectation has to be set before the call
    // that triggers it.
    ExpectReport("pClassID");
    EXPECT_EQ(persist->GetClassID(nullptr), E_POINTER);
    EXPECT_EQ(std::u16string_view(graphic->GetClassName()), u"ZKRGraphic");
}

TEST_F(GraphicTest, NewGraphicHasTheDefaults) {
    double value = -1;
    for (auto get : {&IZKRGraphic::get_ReferenceScale, &IZKRGraphic::get_Transparency,
                     &IZKRGraphic::get_HaloSize, &IZKRGraphic::get_ShadowOffsetX,
                     &IZKRGraphic::get_ShadowOffsetY}) {
        // Reset for each getter, so the 0.0 must have been written by this getter and cannot be
        // left from the one before.
        value = -1;
        EXPECT_EQ((G()->*get)(&value), S_OK);
        EXPECT_EQ(value, 0.0);
    }
    ComPtr<IZKRMaterial> material;
    EXPECT_EQ(G()->get_Material(material.Put()), S_OK);
    EXPECT_FALSE(material);
    ComPtr<IZKRColor> color;
    EXPECT_EQ(G()->get_HaloColor(color.Put()), S_OK);
    EXPECT_FALSE(color);
    EXPECT_EQ(G()->get_ShadowColor(color.Put()), S_OK);
    EXPECT_FALSE(color);
    // 9 is not the default, so a getter that returned S_OK without writing would be caught. The
    // blending mode below starts at 9 for the same reason.
    zoltZKRFillMode fill = zoltZKRFillMode(9);
    EXPECT_EQ(G()->get_GeometryConversionFillMode(&fill), S_OK);
    EXPECT_EQ(fill, zoltZKRFillModeAlternate);
    zoltZKRGroupBlendingMode blending = zoltZKRGroupBlendingMode(9);
    EXPECT_EQ(G()->get_BlendingMode(&blending), S_OK);
    EXPECT_EQ(blending, zoltZKRGroupBlendingMode(1));
    EXPECT_EQ(graphic->HaloPrePassMode(), 0);
    // Starts true, so the false read afterwards was written by the getter, which also gives the
    // state as S_FALSE.
    VARIANT_BOOL in = VARIANT_TRUE;
    EXPECT_EQ(QueryAs<IZKRCollectionItemInternal>(G())->get_IsInCollection(&in), S_FALSE);
    EXPECT_EQ(in, VARIANT_FALSE);
}

TEST_F(GraphicTest, BooleanGettersNormaliseAndAcceptANullPointer) {
    // The getters report a flag twice, in the output and as S_OK or S_FALSE. Both codes count as
    // success for SUCCEEDED, so a caller that relies on the result must compare it with S_OK. The
    // two flags start differently: align is true, the text option false.
    struct Case {
        const char* name;
        HRESULT (IZKRGraphic::*put)(SHORT);
        HRESULT (IZKRGraphic::*get)(SHORT*);
        SHORT initialWritten;
        HRESULT initialResult;
    };
    const Case cases[] = {
        {"AlignToMapRotation", &IZKRGraphic::put_AlignToMapRotation,
         &IZKRGraphic::get_AlignToMapRotation, VARIANT_TRUE, S_OK},
        {"TextPainterOption", &IZKRGraphic::put_TextPainterOption,
         &IZKRGraphic::get_TextPainterOption, VARIANT_FALSE, S_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an output left unwritten shows.
        SHORT value = 5;
        EXPECT_EQ((G()->*c.get)(&value), c.initialResult);
        EXPECT_EQ(value, c.initialWritten);
        EXPECT_EQ((G()->*c.get)(nullptr), c.initialResult);
        // Each row holds the value put, then the value and the result expected back. A 7 comes
        // back as -1 with S_OK, so callers may compare the output with VARIANT_TRUE directly.
        const std::pair<SHORT, std::pair<SHORT, HRESULT>> stored[] = {
            {7, {VARIANT_TRUE, S_OK}}, {0, {VARIANT_FALSE, S_FALSE}}, {-1, {VARIANT_TRUE, S_OK}}};
        for (const auto& [put, expected] : stored) {
            EXPECT_EQ((G()->*c.put)(put), S_OK);
            value = 5;
            EXPECT_EQ((G()->*c.get)(&value), expected.second);
            EXPECT_EQ(value, expected.first);
        }
    }
}

TEST_F(GraphicTest, SettersStoreValuesUncheckedAndGettersReadThemBack) {
    // Negative sizes, a transparency above 1 and enum values outside the named ones are accepted
    // with S_OK and come back unchanged. The graphic neither clamps nor rejects them, so code that
    // reads these properties cannot count on a range.
    EXPECT_EQ(G()->put_Transparency(1.5), S_OK);
    EXPECT_EQ(G()->put_ReferenceScale(-2), S_OK);
    EXPECT_EQ(G()->put_HaloSize(-3), S_OK);
    EXPECT_EQ(G()->put_ShadowOffsetX(4), S_OK);
    EXPECT_EQ(G()->put_ShadowOffsetY(-5), S_OK);
    EXPECT_EQ(G()->put_GeometryConversionFillMode(zoltZKRFillMode(42)), S_OK);
    EXPECT_EQ(G()->put_BlendingMode(zoltZKRGroupBlendingMode(0xFFFF)), S_OK);
    const std::pair<HRESULT (IZKRGraphic::*)(double*), double> doubles[] = {
        {&IZKRGraphic::get_Transparency, 1.5}, {&IZKRGraphic::get_ReferenceScale, -2},
        {&IZKRGraphic::get_HaloSize, -3},      {&IZKRGraphic::get_ShadowOffsetX, 4},
        {&IZKRGraphic::get_ShadowOffsetY, -5},
    };
    for (const auto& [get, expected] : doubles) {
        double value = 0;
        EXPECT_EQ((G()->*get)(&value), S_OK);
        EXPECT_EQ(value, expected);
    }
    zoltZKRFillMode fill{};
    EXPECT_EQ(G()->get_GeometryConversionFillMode(&fill), S_OK);
    EXPECT_EQ(fill, zoltZKRFillMode(42));
    zoltZKRGroupBlendingMode blending{};
    EXPECT_EQ(G()->get_BlendingMode(&blending), S_OK);
    EXPECT_EQ(blending, zoltZKRGroupBlendingMode(0xFFFF));
    // In memory the mode keeps its full value, sign included; the cut to one byte happens only
    // when the graphic is saved.
    QueryAs<Ostrivel::ICPPZKRGraphic>(G())->SetHaloPrePass(-7);
    EXPECT_EQ(graphic->HaloPrePassMode(), -7);
    // No setter marks the graphic dirty.
    EXPECT_EQ(QueryAs<IPersistStream>(G())->IsDirty(), S_FALSE);
}

TEST_F(GraphicTest, ReferenceSettersKeepTheObjectGivenAndAcceptNull) {
    const ComPtr<IZKRColor> red = Rgb(255, 0, 0);
    const ComPtr<TestMaterial> material = TestMaterial::Create();
    EXPECT_EQ(G()->putref_HaloColor(red.Get()), S_OK);
    // Setting the colour that is already held is accepted and leaves it in place.
    EXPECT_EQ(G()->putref_HaloColor(red.Get()), S_OK);
    // The same colour object goes into both slots, which is allowed because the setters keep the
    // reference and make no clone.
    EXPECT_EQ(G()->putref_ShadowColor(red.Get()), S_OK);
    EXPECT_EQ(G()->putref_Material(material.Get()), S_OK);
    ComPtr<IZKRColor> color;
    EXPECT_EQ(G()->get_HaloColor(color.Put()), S_OK);
    // This compares identity and not the colour value: a later change to the caller's object is
    // visible through the graphic. Duplicate, in contrast, clones its colours.
    EXPECT_EQ(color.Get(), red.Get());
    EXPECT_EQ(G()->get_ShadowColor(color.Put()), S_OK);
    EXPECT_EQ(color.Get(), red.Get());
    ComPtr<IZKRMaterial> held;
    EXPECT_EQ(G()->get_Material(held.Put()), S_OK);
    EXPECT_EQ(held.Get(), static_cast<IZKRMaterial*>(material.Get()));
    // Null clears the slot, and the getter then still succeeds and hands out null, so callers must
    // test the pointer and not the result alone.
    EXPECT_EQ(G()->putref_HaloColor(nullptr), S_OK);
    EXPECT_EQ(G()->get_HaloColor(color.Put()), S_OK);
    EXPECT_FALSE(color);
}

TEST_F(GraphicTest, NullOutPointersAreReportedByName) {
    // Each call is wrapped in a lambda because the getters differ in signature. The text is the
    // parameter name the report must contain. The getters of the two boolean properties are left
    // out, since they accept null.
    const std::pair<const char*, std::function<HRESULT()>> calls[] = {
        {"scale", [&] { return G()->get_ReferenceScale(nullptr); }},
        {"value", [&] { return G()->get_Transparency(nullptr); }},
        {"value", [&] { return G()->get_HaloSize(nullptr); }},
        {"value", [&] { return G()->get_ShadowOffsetX(nullptr); }},
        {"value", [&] { return G()->get_ShadowOffsetY(nullptr); }},
        {"material", [&] { return G()->get_Material(nullptr); }},
        {"color", [&] { return G()->get_HaloColor(nullptr); }},
        {"color", [&] { return G()->get_ShadowColor(nullptr); }},
        {"value", [&] { return G()->GetPrimitiveCount(nullptr); }},
        {"pFillMode", [&] { return G()->get_GeometryConversionFillMode(nullptr); }},
        {"pBlendingMode", [&] { return G()->get_BlendingMode(nullptr); }},
        {"ppCopy", [&] { return G()->Duplicate(nullptr); }},
    };
    for (const auto& [text, call] : calls) {
        SCOPED_TRACE(text);
        ExpectReport(text);
        EXPECT_EQ(call(), E_POINTER);
    }
}

TEST_F(GraphicTest, GetPrimitiveWritesOnlyTheOutputsAsked) {
    ASSERT_EQ(G()->InsertPrimitive(0, RectPath({0, 0, 1, 1}).Get(), zoltGeometryPolygon, Sym(), 8),
              S_OK);
    LONG layer = 0;
    // Preset to an odd value, because the entry has no text geometry and its type must still be
    // written, as zoltGeometryNull.
    zoltGeometryType textType = zoltGeometryType(77);
    EXPECT_EQ(G()->GetPrimitive(0, nullptr, nullptr, nullptr, nullptr, nullptr, &textType, &layer),
              S_OK);
    EXPECT_EQ(layer, 8);
    EXPECT_EQ(textType, zoltGeometryNull);
    // Asking for no output at all is valid too and still succeeds for an existing index.
    EXPECT_EQ(G()->GetPrimitive(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              S_OK);
}

}  // namespace
}  // namespace ZKRTest
