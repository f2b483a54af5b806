// The multilayer marker as an object: interfaces and class factory,
// properties, the size model, the export GUID, Duplicate, visiting, the
// marker options, the dirty state and scaling.
#include <functional>

#include "MultilayerTestSupport.h"
#include "module/ModuleEntry.h"

// Exercises one multilayer marker symbol through its interfaces, without drawing it. The tests
// reach the same marker object by three routes: Multi() for the symbol interface,
// MultiTransformation() for size, offset and frame, and Native() or multi for the C++ side. They
// fill its two collections, layers and clipping layers, change a property and then read back the
// marker, its layers and its export GUID. A recurring question is which list a call touches,
// because some size calls reach the clipping layers and others leave them alone. Where an argument
// check should fail, ExpectReport has to come before the call it announces.
struct IMultilayerOuterMark : IUnknown {};
ZOLT_DECLARE_IID(IMultilayerOuterMark, "0F6B3D2A-4C1E-4E8B-9A57-2D6C8E1F4B93");

namespace ZKRTest {
namespace {

using ::testing::ElementsAreArray;

// Plays the outer object in COM aggregation. It owns the inner marker through m_inner and can hand
// interface queries on to it.
class Aggregator : public ComObject<Aggregator, IMultilayerOuterMark> {
public:
    // Holds the inner object's own IUnknown, the one that does not delegate to the outer object.
    // Releasing it ends the inner object's life, so it must outlast every other interface taken
    // from the inner object.
    ComPtr<IUnknown> m_inner;
    // The null test matters while CreateInstance is still running: m_inner is not filled yet, and
    // a query arriving then gets E_NOINTERFACE instead of a call through a null pointer.
    HRESULT QueryExtra(REFIID iid, void** ppv) {
        return m_inner ? m_inner->QueryInterface(iid, ppv) : E_NOINTERFACE;
    }
};

class MultilayerObjectTest : public MultilayerTest {};

TEST_F(MultilayerObjectTest, TheMarkerAnswersItsInterfacesButNoColourLock) {
    // The two pointer types differ, so the addresses are compared as void*. Equal addresses mean
    // that the base interfaces share one interface pointer with Multi(), which is what lets other
    // tests cast a symbol pointer down with static_cast.
    EXPECT_EQ(static_cast<void*>(QueryAs<IZKRBasicMarkerSymbol>(Multi()).Get()),
              static_cast<void*>(Multi()));
    EXPECT_EQ(static_cast<void*>(QueryAs<IZKRSymbol>(Multi()).Get()), static_cast<void*>(Multi()));
    EXPECT_TRUE(QueryAs<IZKRMarkerTransformation>(Multi()));
    EXPECT_TRUE(QueryAs<IZKRVisitable>(Multi()));
    EXPECT_TRUE(QueryAs<IClone>(Multi()));
    EXPECT_TRUE(QueryAs<IPersistStream>(Multi()));
    EXPECT_TRUE(QueryAs<IMarshal>(Multi()));
    EXPECT_TRUE(QueryAs<IZKRCollectionItemInternal>(Multi()));
    EXPECT_TRUE(QueryAs<Ostrivel::ICPPZKRMultilayerMarkerSymbol>(Multi()));
    EXPECT_FALSE(QueryAs<IZKRColorLock>(Multi()));
    // The collections' references are references on the marker.
    ComPtr<IZKRMarkerSymbolCollection> layers;
    ASSERT_EQ(Multi()->get_Collection(layers.Put()), S_OK);
    // The inner cast to the interface comes first so that the compiler applies the base class
    // offset; casting the collection object straight to void* could give a different address for
    // the same object.
    EXPECT_EQ(static_cast<void*>(layers.Get()),
              static_cast<void*>(static_cast<IZKRMarkerSymbolCollection*>(&multi->Layers())));
    // GetClippingCollection hands its caller a reference, and Attach takes that one over without
    // adding another. Plain construction from the pointer would leave one reference that is never
    // released, and with it the marker.
    ComPtr<IZKRMarkerSymbolCollection> clipping =
        ComPtr<IZKRMarkerSymbolCollection>::Attach(Native()->GetClippingCollection());
    ASSERT_TRUE(clipping);
    EXPECT_NE(clipping.Get(), layers.Get());
    ExpectReport("ppiCollection");
    EXPECT_EQ(Multi()->get_Collection(nullptr), E_POINTER);
}

// Asks the module for the class factory and makes two markers with it: one standing alone and one
// as the inner part of an Aggregator.
TEST_F(MultilayerObjectTest, RecordThirtyFourMakesMarkersAlsoAsAggregates) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRMultilayerMarkerSymbol, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRMultilayerMarkerSymbol> made;
    ASSERT_EQ(
        factory->CreateInstance(nullptr, iid_of<IZKRMultilayerMarkerSymbol>(), made.PutVoid()),
        S_OK);
    CLSID clsid{};
    // The stream interface is a temporary that lives to the end of this statement, long enough for
    // the call.
    QueryAs<IPersistStream>(made.Get())->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_ZKRMultilayerMarkerSymbol);
    ComPtr<IZKRMarkerSymbolCollection> layers;
    ASSERT_EQ(made->get_Collection(layers.Put()), S_OK);
    ComPtr<ZKR::ZKRMarkerSymbol> layer = Sized(4, 4);
    EXPECT_EQ(layers->Add(Unk(layer.Get())), S_OK);
    // An empty marker answers a width of 10, so 4 shows that the layer just added to the
    // collection is already feeding the size of the factory-made marker.
    EXPECT_EQ(WidthOf(made.Get()), 4.0);
    layers = nullptr;

    ComPtr<Aggregator> outer = MakeComObject<Aggregator>();
    // COM lets an aggregating caller ask for IUnknown alone at creation, because what it needs
    // back is the inner object's non-delegating IUnknown. Any other interface would already pass
    // its reference counting to the outer object.
    ASSERT_EQ(
        factory->CreateInstance(outer->GetUnknown(), iid_of<IUnknown>(), outer->m_inner.PutVoid()),
        S_OK);
    ComPtr<IZKRMultilayerMarkerSymbol> inner =
        QueryAs<IZKRMultilayerMarkerSymbol>(outer->m_inner.Get());
    ASSERT_TRUE(inner);
    // COM identity: asking any interface of the aggregate for IUnknown must lead to the outer
    // object, so the inner marker has to delegate this query.
    EXPECT_EQ(QueryAs<IUnknown>(inner.Get()).Get(), outer->GetUnknown());
    // The layer collection is aggregated on the marker, and so on the outer object.
    ComPtr<IZKRMarkerSymbolCollection> innerLayers;
    ASSERT_EQ(inner->get_Collection(innerLayers.Put()), S_OK);
    // The order of these three releases matters. The collection and marker interfaces count their
    // references on the outer object, so they do not keep the inner one alive. If m_inner went
    // first, the inner marker would be destroyed and the later releases would run through dead
    // pointers.
    innerLayers = nullptr;
    inner = nullptr;
    outer->m_inner = nullptr;
}

TEST_F(MultilayerObjectTest, PropertiesAndTheirChecks) {
    double size = -1;
    EXPECT_EQ(Multi()->get_HaloSize(&size), S_OK);
    EXPECT_EQ(size, 0.0);
    // A good value is stored first so that the refused -1 can be seen to leave it in place: the
    // getter still answers 2 afterwards.
    EXPECT_EQ(Multi()->put_HaloSize(2.0), S_OK);
    ExpectReport("Value >= 0");
    EXPECT_EQ(Multi()->put_HaloSize(-1.0), E_INVALIDARG);
    Multi()->get_HaloSize(&size);
    EXPECT_EQ(size, 2.0);
    // The halo size is already 2 here, so the missing colour alone makes the answer false. Setting
    // a colour turns it true with no further change.
    EXPECT_FALSE(Native()->HasSimpleHalo());  // no colour yet
    Multi()->putref_HaloColor(fill.Get());
    EXPECT_TRUE(Native()->HasSimpleHalo());
    ComPtr<IZKRColor> color;
    EXPECT_EQ(Multi()->get_HaloColor(color.Put()), S_OK);
    EXPECT_EQ(color.Get(), fill.Get());

    // Starts at 7 so that reading 0 proves the getter wrote the default, not that the variable was
    // left as it was.
    zoltZKRMarkerOpts options = zoltZKRMarkerOpts(7);
    EXPECT_EQ(Multi()->get_MarkerOptions(&options), S_OK);
    EXPECT_EQ(options, 0);
    EXPECT_EQ(Native()->GetClippingType(), ZKR::ZKRMultilayerMarkerSymbol::c_NoClipping);
    Native()->SetClippingType(zoltZKRSymbolClippingOutside);
    EXPECT_EQ(Native()->GetClippingType(), zoltZKRSymbolClippingOutside);
    Native()->SetHaloPass(3);
    EXPECT_EQ(multi->HaloPass(), 3u);

    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    EXPECT_EQ(Multi()->putref_Background(background.Get()), S_OK);
    ComPtr<IZKRBackground> held;
    EXPECT_EQ(Multi()->get_Background(held.Put()), S_OK);
    EXPECT_EQ(held.Get(), static_cast<IZKRBackground*>(background.Get()));

    LONG count = -1;
    EXPECT_EQ(Multi()->get_LayerCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    AddLayer(nullptr);  // an empty slot counts
    Multi()->get_LayerCount(&count);
    EXPECT_EQ(count, 1);

    // From here on each getter receives a null out pointer. It must report the name of its own
    // parameter and return E_POINTER.
    ExpectReport("pValue");
    EXPECT_EQ(Multi()->get_HaloSize(nullptr), E_POINTER);
    ExpectReport("ppColor");
    EXPECT_EQ(Multi()->get_HaloColor(nullptr), E_POINTER);
    ExpectReport("pOpts");
    EXPECT_EQ(Multi()->get_MarkerOptions(nullptr), E_POINTER);
    ExpectReport("background");
    EXPECT_EQ(Multi()->get_Background(nullptr), E_POINTER);
    ExpectReport("pCount");
    EXPECT_EQ(Multi()->get_LayerCount(nullptr), E_POINTER);
}

// The marker's size is taken per axis from the largest magnitude among its layers, so width and
// height may come from different layers. With no layers it falls back to 10 by 10.
TEST_F(MultilayerObjectTest, TheSizeComesFromTheLargestLayers) {
    EXPECT_EQ(WidthOf(Multi()), 10.0);
    EXPECT_EQ(HeightOf(Multi()), 10.0);
    Trelmar::DRect frame;
    ASSERT_EQ(MultiTransformation()->QueryFrame(&frame), S_OK);
    // Without an assigned frame the answer is the size centred on the origin: 10 / 2 gives 5 on
    // each side.
    EXPECT_EQ(frame, (Trelmar::DRect{-5, -5, 5, 5}));

    // The height of -6 counts as 6, since the sign of a layer's size plays no part in the
    // comparison.
    ComPtr<ZKR::ZKRMarkerSymbol> a = Sized(4, -6);
    AddLayer(Unk(a.Get()));
    EXPECT_EQ(WidthOf(Multi()), 4.0);
    EXPECT_EQ(HeightOf(Multi()), 6.0);
    // The width stays 4 because |-3| is smaller, while the height rises from 6 to 8. The frame
    // then becomes half of 4 by 8 around the origin. The empty slot added in between is passed
    // over.
    ComPtr<ZKR::ZKRMarkerSymbol> b = Sized(-3, 8);
    AddLayer(nullptr);
    AddLayer(Unk(b.Get()));
    EXPECT_EQ(WidthOf(Multi()), 4.0);
    EXPECT_EQ(HeightOf(Multi()), 8.0);
    ASSERT_EQ(MultiTransformation()->QueryFrame(&frame), S_OK);
    EXPECT_EQ(frame, (Trelmar::DRect{-2, -4, 2, 4}));
    // Clipping layers take no part in the size.
    ComPtr<ZKR::ZKRMarkerSymbol> big = Sized(50, 50);
    AddClippingLayer(Unk(big.Get()));
    EXPECT_EQ(WidthOf(Multi()), 4.0);
}

// Setting one axis scales the layers along that axis alone, by the ratio of the new size to the
// largest layer. For a width of 20 over layers of 4 and 2 the factor is 5, giving 20 and 10. For
// -20 the layers get the same positive widths and the marker itself remembers the sign.
TEST_F(MultilayerObjectTest, TheSizeSettersResizeTheLayers) {
    struct Case {
        bool width;
        double value;
        double first, second;  // the layers afterwards, along the axis
        double answered;       // the marker afterwards
    };
    const Case cases[] = {
        {true, 20, 20, 10, 20}, {true, -20, 20, 10, -20}, {false, 8, 8, 4, 8},
        {false, -2, 2, 1, -2},  {true, 2, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.width ? "width " : "height ") << c.value);
        // Each case needs a new marker with new layers, because the setter changes the layers
        // themselves and the expected numbers assume 4 and 2 at the start.
        multi = Fresh();
        ComPtr<ZKR::ZKRMarkerSymbol> a = Sized(4, 4);
        ComPtr<ZKR::ZKRMarkerSymbol> b = Sized(2, 2);
        ComPtr<ZKR::ZKRMarkerSymbol> clip = Sized(3, 3);
        AddLayer(Unk(a.Get()));
        AddLayer(Unk(b.Get()));
        AddClippingLayer(Unk(clip.Get()));
        const GUID before = multi->ExportGuid();
        const HRESULT hr = c.width ? MultiTransformation()->put_Width(c.value)
                                   : MultiTransformation()->put_Height(c.value);
        EXPECT_EQ(hr, S_OK);
        // These two pick the axis under change and the one across it, so that one set of checks
        // serves both setters. The axis across must keep its old value.
        auto axis = [&](IUnknown* o) { return c.width ? WidthOf(o) : HeightOf(o); };
        auto other = [&](IUnknown* o) { return c.width ? HeightOf(o) : WidthOf(o); };
        EXPECT_EQ(axis(Unk(a.Get())), c.first);
        EXPECT_EQ(axis(Unk(b.Get())), c.second);
        EXPECT_EQ(other(Unk(a.Get())), 4.0);
        // The setters leave clipping layers at their size, unlike Resize, which scales them too.
        EXPECT_EQ(axis(Unk(clip.Get())), 3.0);
        EXPECT_EQ(axis(Multi()), c.answered);
        EXPECT_NE(multi->ExportGuid(), before);
    }
    // A negative layer keeps its sign when it takes the new size.
    multi = Fresh();
    // The largest layer is 4 by magnitude, so its width becomes 12 in magnitude and keeps the
    // minus sign.
    ComPtr<ZKR::ZKRMarkerSymbol> negative = Sized(-4, 4);
    AddLayer(Unk(negative.Get()));
    EXPECT_EQ(MultiTransformation()->put_Width(12), S_OK);
    EXPECT_EQ(WidthOf(Unk(negative.Get())), -12.0);
}

TEST_F(MultilayerObjectTest, ResizeScalesLayersAndClippingLayersByOneFactor) {
    ComPtr<ZKR::ZKRMarkerSymbol> a = Sized(10, 10);
    ComPtr<ZKR::ZKRMarkerSymbol> b = Sized(2, 5);
    ComPtr<ZKR::ZKRMarkerSymbol> clip = Sized(4, 4);
    AddLayer(Unk(a.Get()));
    AddLayer(Unk(b.Get()));
    AddClippingLayer(Unk(clip.Get()));
    // The factor is 30 / 10 = 3, and both axes of every layer take it: the second layer goes from
    // 2 by 5 to 6 by 15 and the clipping layer from 4 to 12.
    EXPECT_EQ(MultiTransformation()->Resize(30), S_OK);
    EXPECT_EQ(HeightOf(Unk(a.Get())), 30.0);
    EXPECT_EQ(HeightOf(Unk(b.Get())), 15.0);
    EXPECT_EQ(WidthOf(Unk(b.Get())), 6.0);
    EXPECT_EQ(HeightOf(Unk(clip.Get())), 12.0);
    EXPECT_EQ(HeightOf(Multi()), 30.0);
    EXPECT_EQ(WidthOf(Multi()), 30.0);
    // A negative size leaves the layers positive and the marker negative.
    EXPECT_EQ(MultiTransformation()->Resize(-15), S_OK);
    EXPECT_EQ(HeightOf(Unk(a.Get())), 15.0);
    EXPECT_EQ(HeightOf(Multi()), -15.0);
    EXPECT_EQ(WidthOf(Multi()), -15.0);
}

TEST_F(MultilayerObjectTest, AZeroSizeIsRefusedAndChangesNothing) {
    ComPtr<ZKR::ZKRMarkerSymbol> a = Sized(4, 6);
    AddLayer(Unk(a.Get()));
    const GUID before = multi->ExportGuid();
    // The three calls run one after another on the same marker. This works because a refused call
    // must leave the layer, the marker's size and the export GUID as they were, so each round
    // starts from the same state.
    const std::function<HRESULT()> calls[] = {
        [&] { return MultiTransformation()->Resize(0); },
        [&] { return MultiTransformation()->put_Width(0); },
        [&] { return MultiTransformation()->put_Height(0); },
    };
    for (const auto& call : calls) {
        ExpectReport("0");
        EXPECT_EQ(call(), E_INVALIDARG);
        EXPECT_EQ(WidthOf(Unk(a.Get())), 4.0);
        EXPECT_EQ(HeightOf(Unk(a.Get())), 6.0);
        EXPECT_EQ(WidthOf(Multi()), 4.0);
        EXPECT_EQ(multi->ExportGuid(), before);
    }
}

// Once a frame is assigned, the marker stops deriving its size from the layers. The size calls
// then change the stored width and height and no longer touch the layers.
TEST_F(MultilayerObjectTest, WithAFrameTheStoredSizeIsTheSize) {
    ComPtr<ZKR::ZKRMarkerSymbol> a = Sized(4, 6);
    AddLayer(Unk(a.Get()));
    Trelmar::DRect frame{0, 0, 8, 2};
    // The size the layers gave becomes the stored size.
    EXPECT_EQ(MultiTransformation()->AssignFrame(&frame, 0), S_OK);
    EXPECT_EQ(WidthOf(Multi()), 4.0);
    EXPECT_EQ(HeightOf(Multi()), 6.0);
    Trelmar::DRect answered;
    MultiTransformation()->QueryFrame(&answered);
    // The frame comes back exactly as given, not rebuilt around the origin from the stored size of
    // 4 by 6.
    EXPECT_EQ(answered, frame);

    // The layer keeps its width of 4 although the marker now answers 7.
    EXPECT_EQ(MultiTransformation()->put_Width(7), S_OK);
    EXPECT_EQ(WidthOf(Multi()), 7.0);
    EXPECT_EQ(WidthOf(Unk(a.Get())), 4.0);
    // The stored height goes from 6 to 12, so the width doubles as well, from 7 to 14.
    EXPECT_EQ(MultiTransformation()->Resize(12), S_OK);  // factor 2
    EXPECT_EQ(WidthOf(Multi()), 14.0);
    EXPECT_EQ(HeightOf(Multi()), 12.0);
    EXPECT_EQ(HeightOf(Unk(a.Get())), 6.0);

    // Keeping the aspect fits the width to the frame: 8 / 2 * 12.
    EXPECT_EQ(MultiTransformation()->AssignFrame(&frame, 1), S_OK);
    EXPECT_EQ(WidthOf(Multi()), 48.0);
    ExpectReport("pFrame");
    EXPECT_EQ(MultiTransformation()->AssignFrame(nullptr, 0), E_POINTER);
}

// Runs a table of calls against a single marker and compares the export GUID before and after each
// one. The rows share that marker, so the state left by one row is the start of the next.
TEST_F(MultilayerObjectTest, OneTableOfWhatRenewsTheExportGuid) {
    ComPtr<ZKR::ZKRMarkerSymbol> layer = Sized(4, 4);
    AddLayer(Unk(layer.Get()));
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    // Bytes of a saved empty marker, kept so that the Load row has a valid stream to read.
    std::vector<uint8_t> block;
    {
        ComPtr<IStream> stream;
        ZKR::CreateMemoryStream(stream.Put());
        Fresh()->Save(stream.Get(), TRUE);
        block = BytesOf(stream.Get());
    }
    Trelmar::DRect frame{0, 0, 4, 4};
    // The calls capture locals by reference, so the frame, the background and the saved bytes must
    // be declared before the table and outlive it.
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        bool renews;
    };
    const Case cases[] = {
        {"put_MarkerOptions", [&] { return Multi()->put_MarkerOptions(zoltZKRMarkerOpts(2)); },
         true},
        {"ApplyMarkerOptions", [&] { return Multi()->ApplyMarkerOptions(zoltZKRMarkerOpts(1)); },
         true},
        {"put_HaloSize", [&] { return Multi()->put_HaloSize(2); }, true},
        {"SetClippingType changed",
         [&] {
             Native()->SetClippingType(zoltZKRSymbolClippingInside);
             return S_OK;
         },
         true},
        {"put_Width", [&] { return MultiTransformation()->put_Width(5); }, true},
        {"put_Height", [&] { return MultiTransformation()->put_Height(5); }, true},
        {"Resize", [&] { return MultiTransformation()->Resize(6); }, true},
        {"AssignFrame", [&] { return MultiTransformation()->AssignFrame(&frame, 0); }, true},
        {"Load", [&] { return multi->Load(StreamOn(block).Get()); }, true},
        {"SetClippingType same",
         [&] {
             // Passes back whatever type the marker holds at this point, so the row stays a true
             // no-change case even after Load has replaced the marker's state.
             Native()->SetClippingType(Native()->GetClippingType());
             return S_OK;
         },
         false},
        {"putref_HaloColor", [&] { return Multi()->putref_HaloColor(fill.Get()); }, false},
        {"putref_Background", [&] { return Multi()->putref_Background(background.Get()); }, false},
        {"SetHaloPass",
         [&] {
             Native()->SetHaloPass(2);
             return S_OK;
         },
         false},
        {"put_SaveCanvasState", [&] { return Multi()->put_SaveCanvasState(VARIANT_TRUE); }, false},
        {"put_MarkerAsFill", [&] { return Multi()->put_MarkerAsFill(VARIANT_TRUE); }, false},
        {"put_Rotation", [&] { return MultiTransformation()->put_Rotation(0.5); }, false},
        {"put_ShearX", [&] { return MultiTransformation()->put_ShearX(0.5); }, false},
        {"put_OffsetX", [&] { return MultiTransformation()->put_OffsetX(3); }, false},
        {"put_OffsetY", [&] { return MultiTransformation()->put_OffsetY(3); }, false},
        {"layer change", [&] { return Size(layer.Get())->put_Width(9); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read again for every row, so that a GUID renewed by an earlier row cannot count for this
        // one.
        const GUID before = multi->ExportGuid();
        EXPECT_EQ(c.call(), S_OK);
        EXPECT_EQ(multi->ExportGuid() != before, c.renews);
    }
    // Every marker starts with a GUID of its own.
    EXPECT_NE(Fresh()->ExportGuid(), Fresh()->ExportGuid());
    // Differs from the all-zero GUID, so the value is made with the marker and not on first use in
    // an export.
    EXPECT_NE(Fresh()->ExportGuid(), GUID{});
}

// The index counts every slot of the list, including the empty and the disabled one. The slots are
// plain 0, empty 1, disabled 2 and complex 3, so the answer is 3. Until the last is added there is
// no enabled complex layer and the answer is -1.
TEST_F(MultilayerObjectTest, TheComplexHaloLayerIsTheFirstEnabledOne) {
    EXPECT_EQ(Native()->GetComplexHaloLayerIndex(), -1);
    ComPtr<ZKR::ZKRMarkerSymbol> plain = Sized(4, 4);
    ComPtr<ZKR::ZKRMarkerSymbol> disabled = Sized(4, 4);
    ComPtr<ZKR::ZKRMarkerSymbol> complex = Sized(4, 4);
    disabled->SetComplexHalo(true);
    static_cast<IZKRMarkerSymbol*>(disabled.Get())->put_Enabled(VARIANT_FALSE);
    complex->SetComplexHalo(true);
    AddLayer(Unk(plain.Get()));
    AddLayer(nullptr);
    AddLayer(Unk(disabled.Get()));
    EXPECT_EQ(Native()->GetComplexHaloLayerIndex(), -1);
    AddLayer(Unk(complex.Get()));
    EXPECT_EQ(Native()->GetComplexHaloLayerIndex(), 3);
}

// ApplyMarkerOptions stores the value in the marker and passes it to each layer, stepping over the
// empty slot. The clipping layer keeps 0.
TEST_F(MultilayerObjectTest, ApplyMarkerOptionsReachesTheLayersOnly) {
    ComPtr<ZKR::ZKRMarkerSymbol> layer = Sized(4, 4);
    ComPtr<ZKR::ZKRMarkerSymbol> clip = Sized(4, 4);
    AddLayer(Unk(layer.Get()));
    AddLayer(nullptr);
    AddClippingLayer(Unk(clip.Get()));
    EXPECT_EQ(Multi()->ApplyMarkerOptions(zoltZKRMarkerOpts(2)), S_OK);
    zoltZKRMarkerOpts options{};
    Multi()->get_MarkerOptions(&options);
    EXPECT_EQ(options, 2);
    static_cast<IZKRMarkerSymbol*>(layer.Get())->get_MarkerOptions(&options);
    EXPECT_EQ(options, 2);
    static_cast<IZKRMarkerSymbol*>(clip.Get())->get_MarkerOptions(&options);
    EXPECT_EQ(options, 0);
    // put_MarkerOptions stores the value only.
    EXPECT_EQ(Multi()->put_MarkerOptions(zoltZKRMarkerOpts(1)), S_OK);
    static_cast<IZKRMarkerSymbol*>(layer.Get())->get_MarkerOptions(&options);
    EXPECT_EQ(options, 2);
}

TEST_F(MultilayerObjectTest, TheDirtyStateIsTheMarkersOwn) {
    ComPtr<ZKR::ZKRMarkerSymbol> layer = Sized(4, 4);
    AddLayer(Unk(layer.Get()));
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStream(stream.Put());
    // Saving with the clear flag TRUE gives a known clean start. In IPersistStream terms S_OK from
    // IsDirty means changed and S_FALSE means unchanged.
    ASSERT_EQ(multi->Save(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(multi->IsDirty(), S_FALSE);
    // The change is made on the layer directly, and the marker does not look into its layers when
    // asked whether it is dirty. Code that needs to know about edited layers must ask them itself.
    Size(layer.Get())->put_OffsetX(2);
    EXPECT_EQ(layer->IsDirty(), S_OK);
    EXPECT_EQ(multi->IsDirty(), S_FALSE);
    // ClearDirty clears the marker's own changed flag and leaves the layers.
    MultiTransformation()->put_OffsetX(1);
    EXPECT_TRUE(multi->IsChanged());
    EXPECT_EQ(Multi()->ClearDirty(), S_OK);
    EXPECT_FALSE(multi->IsChanged());
    EXPECT_EQ(layer->IsDirty(), S_OK);
}

// Sets nearly every property away from its default, duplicates the marker and checks the copy
// field by field. The copy gets its own GUID, while the halo pass and the marker-as-fill flag do
// not come along.
TEST_F(MultilayerObjectTest, DuplicateCopiesEveryPersistentField) {
    ComPtr<ZKR::ZKRMarkerSymbol> layer = Sized(4, 6);
    ComPtr<ZKR::ZKRMarkerSymbol> clip = Sized(3, 3);
    AddLayer(Unk(layer.Get()));
    AddLayer(nullptr);
    AddClippingLayer(Unk(clip.Get()));
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    background->SetMargins(1, 2, 3, 4);
    Multi()->putref_Background(background.Get());
    Multi()->put_HaloSize(1.5);
    Multi()->putref_HaloColor(fill.Get());
    Multi()->put_MarkerOptions(zoltZKRMarkerOpts(2));
    Multi()->put_SaveCanvasState(VARIANT_TRUE);
    Multi()->put_MarkerAsFill(VARIANT_TRUE);
    Native()->SetClippingType(zoltZKRSymbolClippingOutside);
    Native()->SetHaloPass(2);
    MultiTransformation()->put_Rotation(0.25);
    MultiTransformation()->put_OffsetY(-2);

    ComPtr<IZKRSymbol> copy;
    ASSERT_EQ(Multi()->Duplicate(copy.Put()), S_OK);
    // The downcast is valid because Duplicate makes an object of the marker's own class. The raw
    // pointer adds no reference, so copy has to stay alive as long as twin is used.
    auto* twin = static_cast<ZKR::ZKRMultilayerMarkerSymbol*>(
        static_cast<IZKRMultilayerMarkerSymbol*>(copy.Get()));
    EXPECT_NE(twin->ExportGuid(), multi->ExportGuid());
    EXPECT_EQ(twin->MarkerOptions(), 2);
    EXPECT_EQ(twin->GetClippingType(), zoltZKRSymbolClippingOutside);
    // The source holds pass 2, yet the copy starts again at 0: the pass belongs to a drawing, not
    // to the stored symbol.
    EXPECT_EQ(twin->HaloPass(), 0u);
    // With a null out pointer these two getters answer through the result code, S_OK for a set
    // flag and S_FALSE for a clear one. Here null is no error, unlike in the getters that return
    // E_POINTER.
    EXPECT_EQ(Main(twin)->get_SaveCanvasState(nullptr), S_OK);
    EXPECT_EQ(Main(twin)->get_MarkerAsFill(nullptr), S_FALSE);
    double value = 0;
    Main(twin)->get_HaloSize(&value);
    EXPECT_EQ(value, 1.5);
    static_cast<IZKRMarkerTransformation*>(twin)->get_Rotation(&value);
    EXPECT_EQ(value, 0.25);
    static_cast<IZKRMarkerTransformation*>(twin)->get_OffsetY(&value);
    EXPECT_EQ(value, -2.0);

    ComPtr<IZKRColor> color;
    Main(twin)->get_HaloColor(color.Put());
    ASSERT_TRUE(color);
    // A different pointer shows that the colour was cloned. Sharing it would let an edit of the
    // copy's halo colour change the source as well.
    EXPECT_NE(color.Get(), fill.Get());
    ComPtr<IZKRBackground> copiedBackground;
    Main(twin)->get_Background(copiedBackground.Put());
    ASSERT_TRUE(copiedBackground);
    EXPECT_NE(copiedBackground.Get(), static_cast<IZKRBackground*>(background.Get()));
    double margins[4] = {};
    copiedBackground->QueryMargins(&margins[0], &margins[1], &margins[2], &margins[3]);
    EXPECT_THAT(margins, ElementsAreArray({1.0, 2.0, 3.0, 4.0}));

    // Deep copies of both lists, the empty slot kept.
    ASSERT_EQ(twin->Layers().Count(), 2);
    EXPECT_EQ(twin->Layers().At(1), nullptr);
    IZKRBasicMarkerSymbol* copiedLayer = twin->Layers().At(0);
    ASSERT_NE(copiedLayer, nullptr);
    // Both sides are asked for IUnknown because COM guarantees a stable address for that interface
    // alone; other interface pointers of one object may differ.
    EXPECT_NE(QueryAs<IUnknown>(copiedLayer).Get(), QueryAs<IUnknown>(Unk(layer.Get())).Get());
    EXPECT_EQ(HeightOf(copiedLayer), 6.0);
    ASSERT_EQ(twin->ClippingLayers().Count(), 1);
    EXPECT_EQ(WidthOf(twin->ClippingLayers().At(0)), 3.0);

    ExpectReport("ppiSymbol");
    EXPECT_EQ(Multi()->Duplicate(nullptr), E_POINTER);
}

TEST_F(MultilayerObjectTest, AFailingBackgroundCopyFailsDuplicateWithNoCopy) {
    ComPtr<ZKR::ZKRMarkerSymbol> layer = Sized(4, 6);
    AddLayer(Unk(layer.Get()));
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    Multi()->putref_Background(background.Get());
    background->FailCall("Clone", 1, E_OUTOFMEMORY);
    // Counted after every object of the test exists. An equal count after the failed call means
    // that the half-built copy and anything already cloned into it were released.
    const LONG before = zolt::ModuleObjectCount();
    // A non-null start value, never dereferenced, so that the null checked below must have been
    // written by Duplicate on its failure path.
    IZKRSymbol* copy = reinterpret_cast<IZKRSymbol*>(0x1);
    EXPECT_EQ(Multi()->Duplicate(&copy), E_OUTOFMEMORY);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(zolt::ModuleObjectCount(), before);
}

TEST_F(MultilayerObjectTest, AVisitorStoppingAtTheSecondLayerStillGetsLeave) {
    ComPtr<ZKR::ZKRMarkerSymbol> layers[3] = {Sized(1, 1), Sized(2, 2), Sized(3, 3)};
    for (auto& layer : layers)
        AddLayer(Unk(layer.Get()));
    ComPtr<ZKR::ZKRMarkerSymbol> clip = Sized(4, 4);
    AddClippingLayer(Unk(clip.Get()));
    auto identity = [](IUnknown* o) { return QueryAs<IUnknown>(o).Get(); };

    // The whole walk: the marker, then each layer (with its content), no clipping layer.
    ComPtr<MarkerVisitor> visitor = MakeComObject<MarkerVisitor>();
    // Starts as TRUE so that the FALSE read afterwards proves that Accept wrote the flag.
    short stop = VARIANT_TRUE;
    EXPECT_EQ(multi->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    EXPECT_THAT(visitor->markers,
                ElementsAre(identity(Multi()), identity(Unk(layers[0].Get())),
                            identity(Unk(layers[1].Get())), identity(Unk(layers[2].Get()))));
    EXPECT_EQ(visitor->seen.back(), "leave");

    // Stopped at the second layer: nothing after it.
    visitor = MakeComObject<MarkerVisitor>();
    // The marker itself is visit 1 and the first layer visit 2, so 3 falls on the second layer.
    // The third layer must not appear in the list.
    visitor->stopAtVisit = 3;
    // A stop is not a failure: the result stays S_OK and the flag carries the news. The closing
    // leave call still arrives, so a visitor that keeps a stack of levels stays balanced.
    EXPECT_EQ(multi->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_TRUE);
    EXPECT_THAT(visitor->markers, ElementsAre(identity(Multi()), identity(Unk(layers[0].Get())),
                                              identity(Unk(layers[1].Get()))));
    EXPECT_EQ(visitor->seen.back(), "leave");

    ExpectReport("piVisitor");
    EXPECT_EQ(multi->Accept(nullptr, &stop), E_POINTER);
    ExpectReport("pbStop");
    EXPECT_EQ(multi->Accept(visitor.Get(), nullptr), E_POINTER);
}

// Scale changes the sizes, offsets, anchors and stroke width of the layers as well as the marker's
// own offsets. The size of a layer and its offsets must each be multiplied a single time: an
// offset of 1 becomes 2 at factor 2, where a second pass would give 4.
TEST_F(MultilayerObjectTest, ScalingMultipliesASimpleLayersOffsetsOnce) {
    Transformation()->put_OffsetX(1);
    Marker()->put_StrokeWidth(2);
    Trelmar::DPoint anchor{1, -1};
    // The anchor is given in absolute units, so it is a length like the offset and has to grow
    // with the marker.
    Transformation()->SetAnchorPoint(&anchor, zoltZKRUnitsAbsolute);
    AddLayer(Unk(marker.Get()));
    ComPtr<ZKR::ZKRMarkerSymbol> generic = Sized(4, 4);
    Size(generic.Get())->put_OffsetX(1);
    Size(generic.Get())->SetAnchorPoint(&anchor, zoltZKRUnitsAbsolute);
    AddLayer(Unk(generic.Get()));
    ComPtr<ZKR::ZKRMarkerSymbol> clip = Sized(4, 4);
    Size(clip.Get())->put_OffsetX(1);
    AddClippingLayer(Unk(clip.Get()));
    MultiTransformation()->put_OffsetY(3);

    EXPECT_EQ(Multi()->Scale(2), S_OK);
    double value = 0;
    Transformation()->get_OffsetX(&value);
    EXPECT_EQ(value, 2.0);
    Marker()->get_StrokeWidth(&value);
    EXPECT_EQ(value, 4.0);
    zoltZKRUnits units{};
    Transformation()->GetAnchorPoint(&anchor, &units);
    EXPECT_EQ(anchor, (Trelmar::DPoint{2, -2}));
    // The largest layer (the simple one, 10) takes the doubled marker size.
    EXPECT_EQ(HeightOf(Unk(marker.Get())), 20.0);

    Size(generic.Get())->get_OffsetX(&value);
    EXPECT_EQ(value, 2.0);
    Size(generic.Get())->GetAnchorPoint(&anchor, &units);
    EXPECT_EQ(anchor, (Trelmar::DPoint{2, -2}));
    // The smaller layer follows by the same factor, 4 to 8, which keeps its proportion to the
    // largest one at 4 to 10.
    EXPECT_EQ(HeightOf(Unk(generic.Get())), 8.0);
    // The marker's own offsets once; the clipping layers not at all.
    MultiTransformation()->get_OffsetY(&value);
    EXPECT_EQ(value, 6.0);
    Size(clip.Get())->get_OffsetX(&value);
    EXPECT_EQ(value, 1.0);
}

}  // namespace
}  // namespace ZKRTest
