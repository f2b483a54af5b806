// The generic marker as an object: interfaces and class factory, properties
// and the answers taken from the content, the content's frame, the dirty
// state, Duplicate, visiting and the stream block.
#include "AllocationRefusal.h"
#include "GenericMarkerTestSupport.h"
#include "markers/ZKRMarkerGraphicsCollection.h"
#include "module/ModuleEntry.h"
#include "qoncore/Stream.h"
#include "support/painting/RecordingVisitor.h"

// Checks the marker through its COM interfaces, mostly with a content double whose log shows what
// the marker forwards and whose answers it must pass on. Where real content is needed, as in
// streaming and visiting, a graphics collection takes its place. The stream tests share one set of
// helpers: known field values are set, saved, and compared with a block built by hand, and that
// block is then shortened or given another version to test loading. The factory tests also make a
// marker inside an outer object and one whose content cannot be allocated.
struct IGenericOuterMark : IUnknown {};
ZOLT_DECLARE_IID(IGenericOuterMark, "6A1F0C3E-2B7D-4E59-8C14-9D3E5A7B2F61");

namespace ZKRTest {
namespace {

// The outer object of a COM aggregation. The inner marker is made with this object as its
// controlling unknown and shares its identity.
class Aggregator : public ComObject<Aggregator, IGenericOuterMark> {
public:
    ComPtr<IUnknown> m_inner;
    // Asks the inner object's own IUnknown. While m_inner is empty, before creation and after the
    // test clears it, the answer is E_NOINTERFACE.
    HRESULT QueryExtra(REFIID iid, void** ppv) {
        return m_inner ? m_inner->QueryInterface(iid, ppv) : E_NOINTERFACE;
    }
};

class GenericMarkerObjectTest : public GenericMarkerTest {
protected:
    // Unlike the fixture's marker, this one holds the empty graphics collection it was constructed
    // with, which can be saved.
    static ComPtr<ZKR::ZKRMarkerSymbol> Fresh() {
        return ComPtr<ZKR::ZKRMarkerSymbol>::Attach(new ZKR::ZKRMarkerSymbol());
    }
    // A plain conversion to the base interface: it adds no reference, so the pointer is good only
    // while the marker lives.
    static IPersistStream* Persist(ZKR::ZKRMarkerSymbol* m) { return m; }
    // Saves with TRUE, which also clears the dirty state; the dirty test relies on that.
    std::vector<uint8_t> Saved(ZKR::ZKRMarkerSymbol* m) {
        ComPtr<IStream> stream;
        ZKR::CreateMemoryStream(stream.Put());
        EXPECT_EQ(Persist(m)->Save(stream.Get(), TRUE), S_OK);
        return BytesOf(stream.Get());
    }
    // Hands the result back unchecked because several tests expect the load to fail.
    static HRESULT LoadInto(ZKR::ZKRMarkerSymbol* m, const std::vector<uint8_t>& bytes) {
        return Persist(m)->Load(StreamOn(bytes).Get());
    }
    // A marker without content or colour whose own fields differ from the
    // defaults.
    void SetUpForBlock() {
        Generic()->putref_Marker(nullptr);
        Generic()->put_MarkerOptions(zoltZKRMarkerOpts(2));
        Generic()->put_HaloSize(1.5);
        generic->put_ColorLock(VARIANT_TRUE);
        Generic()->put_SaveCanvasState(VARIANT_TRUE);
        static_cast<Ostrivel::ICPPZKRMarkerSymbol*>(generic.Get())->SetComplexHalo(true);
        GenericTransformation()->put_OffsetX(2.5);
    }
    // Must be kept in step with SetUpForBlock. The parts add up to 150 bytes, and an absent object
    // takes 16 zero bytes. Tests cut this block from the end and overwrite its first byte, so the
    // order of the fields matters to them too.
    static Bytes ExpectedBlock() {
        Bytes b;
        b.Put<int16_t>(3);                            // version
        b.Put<int16_t>(2).Put<uint8_t>(1).Zeros(16);  // base: enabled, no effect
        b.Put<int16_t>(3);                            // marker transformation
        // The 2.5 is the OffsetX from SetUpForBlock; the fields after it keep their defaults.
        b.Put<int16_t>(3).Put(2.5).Put(0.0).Put(0.0).Put(0.0).Put(0.0).Put<uint8_t>(1);
        b.Put<uint8_t>(0);  // no frame
        b.Put(10.0).Put(10.0).Put(0.0).Put(0.0).Put<uint32_t>(0);
        b.Zeros(16);  // no content
        b.Put<uint32_t>(2).Put(1.5);
        b.Zeros(16);  // no halo colour
        // In order: colour lock, SaveCanvasState and complex halo. Version 2 ends before the third
        // byte and version 1 before the second.
        b.Put<uint8_t>(1).Put<uint8_t>(1).Put<uint8_t>(1);
        return b;
    }
};

TEST_F(GenericMarkerObjectTest, TheMarkerAnswersItsInterfacesAndTheNativeOne) {
    // Compares addresses, not just success: the basic interface has to be the same pointer as the
    // marker's main one.
    EXPECT_EQ(static_cast<void*>(QueryAs<IZKRBasicMarkerSymbol>(Generic()).Get()),
              static_cast<void*>(Generic()));
    EXPECT_TRUE(QueryAs<IZKRSymbol>(Generic()));
    EXPECT_TRUE(QueryAs<IZKRMarkerTransformation>(Generic()));
    EXPECT_TRUE(QueryAs<IZKRColorLock>(Generic()));
    EXPECT_TRUE(QueryAs<IZKRVisitable>(Generic()));
    EXPECT_TRUE(QueryAs<IClone>(Generic()));
    ComPtr<Ostrivel::ICPPZKRMarkerSymbol> native =
        QueryAs<Ostrivel::ICPPZKRMarkerSymbol>(Generic());
    ASSERT_TRUE(native);
    EXPECT_FALSE(native->IsComplexHalo());
    native->SetComplexHalo(true);
    EXPECT_TRUE(native->IsComplexHalo());
}

TEST_F(GenericMarkerObjectTest, RecordThirtyFiveMakesMarkersAlsoAsAggregates) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRMarkerSymbol, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRMarkerSymbol> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRMarkerSymbol>(), made.PutVoid()), S_OK);
    ComPtr<IZKRMarker> collection;
    made->get_Marker(collection.Put());
    EXPECT_TRUE(QueryAs<IZKRMarkerGraphicsCollection>(collection.Get()));
    CLSID clsid{};
    QueryAs<IPersistStream>(made.Get())->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_ZKRMarkerSymbol);

    ComPtr<Aggregator> outer = MakeComObject<Aggregator>();
    // COM allows an aggregated object to be asked for nothing but IUnknown at creation; the other
    // interfaces are queried afterwards.
    ASSERT_EQ(
        factory->CreateInstance(outer->GetUnknown(), iid_of<IUnknown>(), outer->m_inner.PutVoid()),
        S_OK);
    ComPtr<IZKRMarkerSymbol> inner = QueryAs<IZKRMarkerSymbol>(outer->m_inner.Get());
    ASSERT_TRUE(inner);
    // The identity rule of aggregation: an interface of the inner marker leads back to the outer
    // object's IUnknown.
    EXPECT_EQ(QueryAs<IUnknown>(inner.Get()).Get(), outer->GetUnknown());
    EXPECT_TRUE(QueryAs<Ostrivel::ICPPZKRMarkerSymbol>(outer->m_inner.Get()));
    // This pointer counts its references on the outer object, so it is let go first, while both
    // objects are still alive.
    inner = nullptr;
    outer->m_inner = nullptr;
}

TEST_F(GenericMarkerObjectTest, TheFactoryAnswersOutOfMemoryWhenTheContentCannotBeMade) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRMarkerSymbol, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    // Taken while the factory is already held, so that only a marker left behind could change the
    // count.
    const LONG before = zolt::ModuleObjectCount();
    // The refusal goes by size alone and works once, on the next nothrow allocation of exactly
    // this many bytes.
    zolt::test::RefuseNextNothrowAllocation(sizeof(ZKR::ZKRMarkerGraphicsCollection));
    ComPtr<IZKRMarkerSymbol> made;
    EXPECT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRMarkerSymbol>(), made.PutVoid()),
              E_OUTOFMEMORY);
    // Shows that the error came from the planted refusal and not from some other cause.
    EXPECT_TRUE(zolt::test::RefusalUsed());
    // Disarms the refusal, since size 0 is never matched. It also resets the used flag, so it has
    // to come after the check above.
    zolt::test::RefuseNextNothrowAllocation(0);
    EXPECT_FALSE(made);
    // The marker itself was made and destroyed again.
    EXPECT_EQ(zolt::ModuleObjectCount(), before);
}

TEST_F(GenericMarkerObjectTest, PropertiesAndTheirChecks) {
    EXPECT_EQ(Generic()->put_HaloSize(2.0), S_OK);
    // The refused value must leave the old one in place, so 2.0 is read back below.
    EXPECT_EQ(Generic()->put_HaloSize(-1.0), E_INVALIDARG);
    double size = 0;
    EXPECT_EQ(Generic()->get_HaloSize(&size), S_OK);
    EXPECT_EQ(size, 2.0);
    Generic()->putref_HaloColor(halo.Get());
    ComPtr<IZKRColor> color;
    EXPECT_EQ(Generic()->get_HaloColor(color.Put()), S_OK);
    // The getter hands out the very object that was set, not a copy.
    EXPECT_EQ(color.Get(), halo.Get());
    ComPtr<IZKRMarker> got;
    Generic()->get_Marker(got.Put());
    EXPECT_EQ(got.Get(), static_cast<IZKRMarker*>(content.Get()));
    // Stored without forwarding; ApplyMarkerOptions forwards.
    EXPECT_EQ(Generic()->put_MarkerOptions(zoltZKRMarkerOpts(2)), S_OK);
    EXPECT_THAT(content->log, IsEmpty());
    EXPECT_EQ(Generic()->ApplyMarkerOptions(zoltZKRMarkerOpts(1)), S_OK);
    EXPECT_THAT(content->log, ElementsAre("ApplyMarkerOptions(1)"));
    zoltZKRMarkerOpts options{};
    Generic()->get_MarkerOptions(&options);
    // ApplyMarkerOptions stores the value as well as forwarding it: the 2 from before has become
    // 1.
    EXPECT_EQ(options, 1);

    // For a null out-parameter the marker answers E_POINTER and reports the parameter by name. The
    // report is announced before the call that raises it.
    ExpectReport("pValue");
    EXPECT_EQ(Generic()->get_HaloSize(nullptr), E_POINTER);
    ExpectReport("ppColor");
    EXPECT_EQ(Generic()->get_HaloColor(nullptr), E_POINTER);
    ExpectReport("pValue");
    EXPECT_EQ(Generic()->get_MarkerOptions(nullptr), E_POINTER);
    ExpectReport("pNum");
    EXPECT_EQ(Generic()->get_LayerCount(nullptr), E_POINTER);
    ExpectReport("pGraphicStateMask");
    EXPECT_EQ(Generic()->QueryModifiedGSFlags(nullptr), E_POINTER);
}

TEST_F(GenericMarkerObjectTest, SymbolAnswersComeFromTheContent) {
    LONG value = 0;
    EXPECT_EQ(Generic()->get_LayerCount(&value), S_OK);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(Generic()->QueryModifiedGSFlags(&value), S_OK);
    EXPECT_EQ(value, 3);
    SHORT yes = VARIANT_FALSE;
    EXPECT_EQ(Generic()->HasClipping(&yes), S_OK);
    EXPECT_EQ(yes, VARIANT_TRUE);
    // The answer is in the return code, so the out-parameter may be null.
    EXPECT_EQ(Generic()->IsVisible(nullptr), S_OK);
    // Visibility needs a non-zero size and a visible content.
    GenericTransformation()->put_Width(0.0);
    EXPECT_EQ(Generic()->IsVisible(nullptr), S_FALSE);
    // NaN does not compare equal to zero, so this width counts as a size and the marker stays
    // visible.
    GenericTransformation()->put_Width(std::nan(""));
    EXPECT_EQ(Generic()->IsVisible(nullptr), S_OK);
    content->visible = false;
    EXPECT_EQ(Generic()->IsVisible(nullptr), S_FALSE);
    // Disabled: no set-up and no flags.
    Generic()->put_Enabled(VARIANT_FALSE);
    content->log.clear();
    EXPECT_EQ(Generic()->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(Generic()->QueryModifiedGSFlags(&value), S_OK);
    // The variable still held the content's 3, so the 0 was written by the disabled marker.
    EXPECT_EQ(value, 0);
    EXPECT_THAT(content->log, IsEmpty());
    // Without content.
    Generic()->putref_Marker(nullptr);
    EXPECT_EQ(Generic()->HasClipping(&yes), S_FALSE);
    EXPECT_EQ(Generic()->get_LayerCount(&value), S_OK);
    EXPECT_EQ(value, 0);
}

TEST_F(GenericMarkerObjectTest, AssignFrameWithKeepAspectFitsTheWidthToTheFrame) {
    struct Case {
        short keepAspect;
        Trelmar::DRect frame;
        double width;
        bool changed;
    } cases[] = {{VARIANT_TRUE, {0, 0, 20, 10}, 20.0, true},
                 {VARIANT_FALSE, {0, 0, 20, 10}, 10.0, false},
                 {VARIANT_TRUE, {0, 0, 10, 10}, 10.0, false},
                 {VARIANT_TRUE, {0, 0, 20, 0}, 10.0, false}};
    // Taken by value because AssignFrame wants a pointer to a frame that is not const. With a
    // width of 10 and a frame of 20 by 10 the new width is 10 * 20 / 10 = 20. The frame without
    // height offers no ratio, so the width stays 10.
    for (Case c : cases) {
        SCOPED_TRACE(c.frame.xmax);
        GenericTransformation()->put_Width(10.0);
        // Comes after put_Width, which may itself mark the marker dirty, so that IsDirty below
        // tells of AssignFrame alone.
        generic->ClearDirty();
        EXPECT_EQ(GenericTransformation()->AssignFrame(&c.frame, c.keepAspect), S_OK);
        double width = 0;
        GenericTransformation()->get_Width(&width);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(Persist(generic.Get())->IsDirty(), c.changed ? S_OK : S_FALSE);
        // The content gets the frame in each case, also when the width is left alone.
        EXPECT_EQ(content->frame.xmax, c.frame.xmax);
    }
    ExpectReport("pFrame");
    EXPECT_EQ(GenericTransformation()->AssignFrame(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(GenericTransformation()->RecalculateFrame(), S_OK);
    EXPECT_EQ(content->log.back(), "ResetFrame");
}

TEST_F(GenericMarkerObjectTest, ATransformationChangeMakesTheMarkerDirty) {
    Generic()->putref_Marker(nullptr);                   // the double does not persist
    EXPECT_EQ(Persist(generic.Get())->IsDirty(), S_OK);  // new
    Saved(generic.Get());
    EXPECT_EQ(Persist(generic.Get())->IsDirty(), S_FALSE);
    GenericTransformation()->put_Rotation(0.5);
    EXPECT_EQ(Persist(generic.Get())->IsDirty(), S_OK);
}

TEST_F(GenericMarkerObjectTest, DuplicateCopiesEveryFieldButMarkerAsFill) {
    SetHalo(2.0);
    Generic()->put_MarkerOptions(zoltZKRMarkerOpts(1));
    generic->put_ColorLock(VARIANT_TRUE);
    Generic()->put_SaveCanvasState(VARIANT_TRUE);
    Generic()->put_MarkerAsFill(VARIANT_TRUE);
    static_cast<Ostrivel::ICPPZKRMarkerSymbol*>(generic.Get())->SetComplexHalo(true);
    GenericTransformation()->put_OffsetY(3.0);
    ComPtr<IZKRSymbol> copy;
    ASSERT_EQ(Generic()->Duplicate(copy.Put()), S_OK);
    ComPtr<IZKRMarkerSymbol> twin = QueryAs<IZKRMarkerSymbol>(copy.Get());
    ASSERT_TRUE(twin);
    ComPtr<IZKRMarker> twinContent;
    twin->get_Marker(twinContent.Put());
    EXPECT_TRUE(twinContent);
    // The copy is deep: content and halo colour are new objects, so a later change to one marker's
    // parts does not reach the other.
    EXPECT_NE(twinContent.Get(), static_cast<IZKRMarker*>(content.Get()));
    ComPtr<IZKRColor> twinHalo;
    twin->get_HaloColor(twinHalo.Put());
    EXPECT_TRUE(twinHalo);
    EXPECT_NE(twinHalo.Get(), halo.Get());
    double value = 0;
    twin->get_HaloSize(&value);
    EXPECT_EQ(value, 2.0);
    QueryAs<IZKRMarkerTransformation>(twin.Get())->get_OffsetY(&value);
    EXPECT_EQ(value, 3.0);
    zoltZKRMarkerOpts options{};
    twin->get_MarkerOptions(&options);
    EXPECT_EQ(options, 1);
    // The flag is read from the return code, S_OK for true and S_FALSE for false.
    EXPECT_EQ(QueryAs<IZKRColorLock>(twin.Get())->get_ColorLock(nullptr), S_OK);
    EXPECT_EQ(twin->get_SaveCanvasState(nullptr), S_OK);
    EXPECT_EQ(twin->get_MarkerAsFill(nullptr), S_FALSE);
    EXPECT_TRUE(QueryAs<Ostrivel::ICPPZKRMarkerSymbol>(twin.Get())->IsComplexHalo());

    // A failing duplicate of the content is the answer.
    content->failures["Duplicate"] = E_OUTOFMEMORY;
    EXPECT_EQ(Generic()->Duplicate(copy.Put()), E_OUTOFMEMORY);
    // The variable held the first twin, so its being empty shows that a failed call leaves no copy
    // behind.
    EXPECT_FALSE(copy);
}

// A new marker starts with a collection of its own, so the copy has to give that up to match an
// original without content.
TEST_F(GenericMarkerObjectTest, DuplicateOfAMarkerWithoutContentHasNone) {
    Generic()->putref_Marker(nullptr);
    ComPtr<IZKRSymbol> copy;
    ASSERT_EQ(Generic()->Duplicate(copy.Put()), S_OK);
    ComPtr<IZKRMarker> twinContent;
    EXPECT_EQ(QueryAs<IZKRMarkerSymbol>(copy.Get())->get_Marker(twinContent.Put()), S_OK);
    EXPECT_FALSE(twinContent);
}

TEST_F(GenericMarkerObjectTest, AVisitorSeesTheMarkerThenItsContent) {
    ComPtr<ZKR::ZKRMarkerGraphicsCollection> collection =
        ComPtr<ZKR::ZKRMarkerGraphicsCollection>::Attach(new ZKR::ZKRMarkerGraphicsCollection());
    Generic()->putref_Marker(static_cast<IZKRMarker*>(collection.Get()));
    ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    short stop = VARIANT_TRUE;
    EXPECT_EQ(generic->Accept(visitor.Get(), &stop), S_OK);
    // At least three entries, so that the indexed checks below stay in range; what the collection
    // adds in between is left open.
    ASSERT_GE(visitor->seen.size(), 3u);
    EXPECT_EQ(visitor->seen[0], "marker symbol");
    EXPECT_EQ(visitor->seen[1], "marker");
    EXPECT_EQ(visitor->seen.back(), "leave");
    // Stopped at the marker: the content is not visited.
    visitor = MakeComObject<RecordingVisitor>();
    visitor->stopAt = "marker symbol";
    EXPECT_EQ(generic->Accept(visitor.Get(), &stop), S_OK);
    // The leave call still comes after a stop, so a visitor can pair it with the entry.
    EXPECT_THAT(visitor->seen, ElementsAre("marker symbol", "leave"));
    ExpectReport("pbStop");
    EXPECT_EQ(generic->Accept(visitor.Get(), nullptr), E_POINTER);
}

TEST_F(GenericMarkerObjectTest, TheBlockHasEveryFieldInOrderAndRoundTrips) {
    SetUpForBlock();
    const std::vector<uint8_t> bytes = Saved(generic.Get());
    EXPECT_EQ(bytes, ExpectedBlock().data);
    ComPtr<ZKR::ZKRMarkerSymbol> loaded = Fresh();
    ASSERT_EQ(LoadInto(loaded.Get(), bytes), S_OK);
    EXPECT_EQ(Saved(loaded.Get()), bytes);
    ComPtr<IZKRMarker> none;
    static_cast<IZKRMarkerSymbol*>(loaded.Get())->get_Marker(none.Put());
    // The fresh marker had a collection before loading, and a block without content has to remove
    // it.
    EXPECT_FALSE(none);
    // A content and a colour go through the object save and load.
    ComPtr<ZKR::ZKRMarkerSymbol> rich = Fresh();
    static_cast<IZKRMarkerSymbol*>(rich.Get())->putref_HaloColor(halo.Get());
    const std::vector<uint8_t> richBytes = Saved(rich.Get());
    // Loads over the fields of the first block. Equal bytes afterwards show that each saved value
    // was replaced and none of the earlier ones remained.
    ASSERT_EQ(LoadInto(loaded.Get(), richBytes), S_OK);
    EXPECT_EQ(Saved(loaded.Get()), richBytes);
    ComPtr<IZKRMarker> collection;
    static_cast<IZKRMarkerSymbol*>(loaded.Get())->get_Marker(collection.Put());
    EXPECT_TRUE(QueryAs<IZKRMarkerGraphicsCollection>(collection.Get()));
}

TEST_F(GenericMarkerObjectTest, OlderBlocksLoadAndANewerOneIsRefused) {
    SetUpForBlock();
    std::vector<uint8_t> v2 = ExpectedBlock().data;
    // The first byte is the low half of the two-byte version, so this turns 3 into 2. Removing the
    // last byte then drops the complex-halo flag.
    v2[0] = 2;
    v2.pop_back();
    ComPtr<ZKR::ZKRMarkerSymbol> loaded = Fresh();
    auto* native = static_cast<Ostrivel::ICPPZKRMarkerSymbol*>(loaded.Get());
    // Version 2 keeps the object's complex-halo flag, whatever it is.
    for (bool complex : {false, true}) {
        // Both values are tried because a load that always set the flag to false, or always to
        // true, would pass with one of them.
        native->SetComplexHalo(complex);
        ASSERT_EQ(LoadInto(loaded.Get(), v2), S_OK);
        EXPECT_EQ(native->IsComplexHalo(), complex);
        EXPECT_EQ(static_cast<IZKRMarkerSymbol*>(loaded.Get())->get_SaveCanvasState(nullptr), S_OK);
    }
    std::vector<uint8_t> v1 = v2;
    v1[0] = 1;
    v1.pop_back();
    ASSERT_EQ(LoadInto(loaded.Get(), v1), S_OK);
    // The version 2 loads left SaveCanvasState on, so S_FALSE shows that version 1 resets it
    // instead of keeping it, unlike the complex-halo flag.
    EXPECT_EQ(static_cast<IZKRMarkerSymbol*>(loaded.Get())->get_SaveCanvasState(nullptr), S_FALSE);
    EXPECT_EQ(loaded->get_ColorLock(nullptr), S_OK);
    std::vector<uint8_t> v4 = ExpectedBlock().data;
    v4[0] = 4;
    // The rest of the block is valid, so the version alone causes the refusal.
    EXPECT_EQ(LoadInto(loaded.Get(), v4), ZKR_E_STREAMVERSION);
}

TEST_F(GenericMarkerObjectTest, EveryTruncationFailsTheLoadAndANullStreamIsReported) {
    const std::vector<uint8_t> full = ExpectedBlock().data;
    // Covers the lengths 0 to 149, with a fresh marker each time so that no half-loaded state
    // carries over.
    for (size_t size = 0; size < full.size(); ++size) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> part(full.begin(), full.begin() + size);
        EXPECT_TRUE(FAILED(LoadInto(Fresh().Get(), part)));
    }
    // The options need all four bytes: 16 bytes of content precede them.
    const size_t optionsStart = full.size() - 3 - 16 - 8 - 4;
    const std::vector<uint8_t> shortOptions(full.begin(), full.begin() + optionsStart + 3);
    EXPECT_EQ(LoadInto(Fresh().Get(), shortOptions), E_FAIL);
    ExpectReport("piStream");
    EXPECT_EQ(Persist(generic.Get())->Load(nullptr), E_POINTER);
    ExpectReport("piStream");
    EXPECT_EQ(Persist(generic.Get())->Save(nullptr, TRUE), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
