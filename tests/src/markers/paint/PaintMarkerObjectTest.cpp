// The paint marker as an object: its class record, interfaces, the paint
// symbol's setter and getter, the marker entries it answers differently,
// visiting, Duplicate, the stream block and the nesting bound.
#include "PaintMarkerTestSupport.h"
#include "core/nesting/NestingGuard.h"
#include "engine/persist/MemoryStream.h"
#include "engine/placement/ReferenceMarkerPlacement.h"
#include "markers/ZKRSimpleMarkerSymbol.h"
#include "module/ModuleEntry.h"
#include "ostrivel/IZKRMarkerPlacementOp.h"
#include "ostrivel/MarkerTransformation.h"
#include "qoncore/Stream.h"
#include "support/painting/RecordingVisitor.h"

// The outer object's own interface.
struct IOuterPaintMarker : IUnknown {};
// The inner marker does not implement this interface itself, so finding it through the marker
// proves that the query went to the outer object.
ZOLT_DECLARE_IID(IOuterPaintMarker, "3E6B0D7A-92C4-4B1F-A8E5-6D0C1F27B934");

namespace ZKRTest {
namespace {

// Plays the controlling object in COM aggregation: it answers its own interface and passes other
// queries on to the marker created inside it.
class Aggregator : public ComObject<Aggregator, IOuterPaintMarker> {
public:
    // Must hold the inner object's own IUnknown, the one CreateInstance returns. An interface
    // obtained by a later query would lead back to this object instead.
    ComPtr<IUnknown> m_inner;
    // While the inner object is still being created m_inner is empty, and a query in that time
    // gets E_NOINTERFACE.
    HRESULT QueryExtra(REFIID iid, void** ppv) {
        return m_inner ? m_inner->QueryInterface(iid, ppv) : E_NOINTERFACE;
    }
};

// Little-endian bytes of a block, field by field.
class Bytes {
public:
    // The value's size decides how many bytes are written, so callers name the type:
    // Put<int16_t>(2) adds two bytes, whereas a plain Put(2) would add four. The bytes are copied
    // from memory, so the order is that of the machine running the test.
    template <class T>
    Bytes& Put(T value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        data.insert(data.end(), p, p + sizeof value);
        return *this;
    }
    Bytes& Null() {  // an absent object: GUID_NULL
        data.insert(data.end(), 16, 0);
        return *this;
    }
    std::vector<uint8_t> data;
};

// Takes the length from Stat and reads from the start, because after a Save the stream's position
// stands behind the written block. The position is moved by this, so a caller that reads on must
// seek first.
std::vector<uint8_t> StreamBytes(IStream* stream) {
    STATSTG stat{};
    stream->Stat(&stat, 0);
    std::vector<uint8_t> bytes(size_t(stat.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    return bytes;
}

// Rewinds after writing, so that a Load begins at the block's first byte.
ComPtr<IStream> StreamOf(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ULONG written = 0;
    stream->Write(bytes.data(), ULONG(bytes.size()), &written);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    return stream;
}

// Tests here reach the marker through its COM interfaces, mostly by querying for them, and use the
// inherited marker, paint, effect and op to see which part an entry passes its work to.
class PaintMarkerObjectTest : public PaintMarkerTest {
protected:
    // The returned pointer is not counted: the temporary reference is released on return, so it
    // may be used only while the fixture's marker is alive.
    IPersistStream* Persist() { return QueryAs<IPersistStream>(marker.Get()).Get(); }
};

// Creates the marker through the module's class factory, first alone and then inside an outer
// object.
TEST_F(PaintMarkerObjectTest, RecordThirtyThreeMakesMarkersAlsoAsAggregates) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRPaintMarkerSymbol, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRPaintMarkerSymbol> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRPaintMarkerSymbol>(), made.PutVoid()),
              S_OK);
    CLSID clsid{};
    EXPECT_EQ(QueryAs<IPersistStream>(made.Get())->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRPaintMarkerSymbol);
    EXPECT_TRUE(QueryAs<IZKRBasicMarkerSymbol>(made.Get()));
    EXPECT_TRUE(QueryAs<IZKRSymbol>(made.Get()));
    EXPECT_TRUE(QueryAs<IZKRColorLock>(made.Get()));
    EXPECT_TRUE(QueryAs<IZKRVisitable>(made.Get()));
    EXPECT_TRUE(QueryAs<IClone>(made.Get()));
    // No marker transformation of its own.
    EXPECT_FALSE(QueryAs<IZKRMarkerTransformation>(made.Get()));

    ComPtr<Aggregator> outer = MakeComObject<Aggregator>();
    // Aggregation requires the request to be for IUnknown; that pointer is the outer object's sole
    // handle on the inner one's lifetime.
    ASSERT_EQ(
        factory->CreateInstance(outer->GetUnknown(), iid_of<IUnknown>(), outer->m_inner.PutVoid()),
        S_OK);
    ComPtr<IZKRPaintMarkerSymbol> inner = QueryAs<IZKRPaintMarkerSymbol>(outer->m_inner.Get());
    ASSERT_TRUE(inner);
    // Identity under aggregation: asking the inner marker for IUnknown must give the outer
    // object's.
    EXPECT_EQ(QueryAs<IUnknown>(inner.Get()).Get(), outer->GetUnknown());
    EXPECT_TRUE(QueryAs<IOuterPaintMarker>(inner.Get()));
    // The order matters. This reference is counted on the outer object, so it does not keep the
    // inner marker alive; releasing m_inner first would leave it pointing at a destroyed object.
    inner = nullptr;
    outer->m_inner = nullptr;
}

// The setter tests what it is given by query, not by its declared type, and the getter queries
// again for the paint symbol interface. The forced casts below bring in objects that the compiler
// would refuse.
TEST_F(PaintMarkerObjectTest, ThePaintSymbolIsKeptAsASymbol) {
    ComPtr<IZKRBasicPaintSymbol> got;
    EXPECT_EQ(marker->get_Symbol(got.Put()), S_OK);
    EXPECT_FALSE(got);
    ASSERT_EQ(marker->putref_Symbol(AsPaint(paint.Get())), S_OK);
    EXPECT_EQ(marker->get_Symbol(got.Put()), S_OK);
    EXPECT_EQ(got.Get(), static_cast<IZKRBasicPaintSymbol*>(paint.Get()));

    // An object that is no symbol: none kept, S_OK.
    ComPtr<IZKRColor> color;
    ASSERT_EQ(ZKR::CreateRGBColor8(1, 2, 3, 255, color.Put()), S_OK);
    EXPECT_EQ(marker->putref_Symbol(reinterpret_cast<IZKRBasicPaintSymbol*>(color.Get())), S_OK);
    EXPECT_EQ(marker->get_Symbol(got.Put()), S_OK);
    EXPECT_FALSE(got);

    // A symbol that is no paint symbol is kept, but the getter fails.
    auto simple = ComPtr<ZKR::ZKRSimpleMarkerSymbol>::Attach(new ZKR::ZKRSimpleMarkerSymbol());
    // Converted to the symbol interface first, so that the forced cast starts from a valid COM
    // pointer that answers as a symbol.
    IZKRSymbol* symbol = static_cast<IZKRSimpleMarkerSymbol*>(simple.Get());
    EXPECT_EQ(marker->putref_Symbol(reinterpret_cast<IZKRBasicPaintSymbol*>(symbol)), S_OK);
    EXPECT_EQ(marker->get_Symbol(got.Put()), E_NOINTERFACE);
    EXPECT_FALSE(got);
    EXPECT_EQ(marker->putref_Symbol(nullptr), S_OK);

    ExpectReport("ppiSymbol");
    EXPECT_EQ(marker->get_Symbol(nullptr), E_POINTER);
}

// Some marker entries have fixed answers: the fill flag is not implemented, snapping finds
// nothing, options are accepted and the marker counts as one layer. Clipping and state flags are
// passed on to the paint symbol.
TEST_F(PaintMarkerObjectTest, TheMarkerEntriesItAnswersItsOwnWay) {
    MakeDrawable();
    SHORT flag = 0;
    EXPECT_EQ(marker->put_MarkerAsFill(VARIANT_TRUE), E_NOTIMPL);
    EXPECT_EQ(marker->get_MarkerAsFill(&flag), E_NOTIMPL);
    Trelmar::DPoint at{1, 1};
    EXPECT_EQ(marker->VisualSnapMarker(nullptr, &at, 0, 0, nullptr, 0, &flag), S_FALSE);
    EXPECT_EQ(marker->ApplyMarkerOptions(zoltZKRMarkerOpts(0)), S_OK);
    LONG layers = 0;
    EXPECT_EQ(marker->get_LayerCount(&layers), S_OK);
    EXPECT_EQ(layers, 1);
    // Clipping and the state flags are the paint symbol's.
    op->clips = true;
    op->gsFlags = 0x6;
    SHORT clipping = VARIANT_FALSE;
    EXPECT_EQ(marker->HasClipping(&clipping), S_OK);
    EXPECT_EQ(clipping, VARIANT_TRUE);
    // Starts at -1 so that the expected 0x6 must have been written by the call.
    LONG mask = -1;
    EXPECT_EQ(marker->QueryModifiedGSFlags(&mask), S_OK);
    EXPECT_EQ(mask, 0x6);
    // Without a paint symbol the two entries differ: clipping is answered with S_FALSE, but the
    // flags are still S_OK with an empty mask.
    marker->putref_Symbol(nullptr);
    // Set to true beforehand, so the false below shows that the output is written even when the
    // answer is S_FALSE.
    clipping = VARIANT_TRUE;
    EXPECT_EQ(marker->HasClipping(&clipping), S_FALSE);
    EXPECT_EQ(clipping, VARIANT_FALSE);
    EXPECT_EQ(marker->QueryModifiedGSFlags(&mask), S_OK);
    EXPECT_EQ(mask, 0);
}

// One Scale call must arrive once at the effect and also pass through the paint symbol to its op;
// if either were missed, shape and paint would no longer match.
TEST_F(PaintMarkerObjectTest, ScalingReachesEffectAndPaintSymbol) {
    MakeDrawable();
    EXPECT_EQ(marker->Scale(2.0), S_OK);
    EXPECT_EQ(effect->ScaleCalls(), std::vector<double>{2.0});
    EXPECT_EQ(op->scale, 2.0);
}

// The order is fixed for the first two visits; the count is a lower bound because the paint symbol
// may show the visitor its own parts.
TEST_F(PaintMarkerObjectTest, AVisitorSeesTheMarkerThenThePaintSymbol) {
    MakeDrawable();
    ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    SHORT stop = -1;
    EXPECT_EQ(QueryAs<IZKRVisitable>(marker.Get())->Accept(visitor.Get(), &stop), S_OK);
    ASSERT_GE(visitor->seen.size(), 2u);
    EXPECT_EQ(visitor->seen[0], "marker symbol");
    EXPECT_EQ(visitor->seen[1], "paint symbol");
    ExpectReport("pbStop");
    EXPECT_EQ(QueryAs<IZKRVisitable>(marker.Get())->Accept(visitor.Get(), nullptr), E_POINTER);
}

// The copy must share neither the paint symbol nor the effect with the original, or a change to
// one marker would show in the other. Both flags are set first, since a copy left at its defaults
// would otherwise pass.
TEST_F(PaintMarkerObjectTest, DuplicateCopiesThePaintSymbolAndClonesTheEffect) {
    MakeDrawable();
    marker->put_SaveCanvasState(VARIANT_TRUE);
    QueryAs<IZKRColorLock>(marker.Get())->put_ColorLock(VARIANT_TRUE);
    ComPtr<IZKRSymbol> copy;
    ASSERT_EQ(marker->Duplicate(copy.Put()), S_OK);
    const ComPtr<IZKRPaintMarkerSymbol> twin = QueryAs<IZKRPaintMarkerSymbol>(copy.Get());
    ASSERT_TRUE(twin);
    ComPtr<IZKRBasicPaintSymbol> twinPaint;
    ASSERT_EQ(twin->get_Symbol(twinPaint.Put()), S_OK);
    ASSERT_TRUE(twinPaint);
    EXPECT_NE(twinPaint.Get(), static_cast<IZKRBasicPaintSymbol*>(paint.Get()));
    ComPtr<IZKRGeometricEffect> twinEffect;
    ASSERT_EQ(twin->get_GeometricEffect(twinEffect.Put()), S_OK);
    ASSERT_TRUE(twinEffect);
    EXPECT_NE(twinEffect.Get(), static_cast<IZKRGeometricEffect*>(effect.Get()));
    // The flag getters accept a null output and give the value as the return code, S_OK meaning
    // set.
    EXPECT_EQ(twin->get_SaveCanvasState(nullptr), S_OK);
    EXPECT_EQ(QueryAs<IZKRColorLock>(twin.Get())->get_ColorLock(nullptr), S_OK);

    // The copy's effect still reaches 5 about the point.
    Trelmar::DRect estimate;
    Trelmar::Transformation2D toParent;
    op->factor = 1.0;
    op->value = 0.0;
    EXPECT_EQ(twin->IsVisible(nullptr), S_OK);
    // The estimate lies about the origin, not about a drawn point: a half size of 5 gives -5 to 5
    // on both axes.
    EXPECT_EQ(twin->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &estimate, &toParent), S_OK);
    EXPECT_EQ(estimate, Trelmar::DRect(-5, -5, 5, 5));

    // A failing paint symbol copy fails the Duplicate.
    op->failures["Duplicate"] = E_OUTOFMEMORY;
    ComPtr<IZKRSymbol> none;
    // The op's code passes up through the paint symbol and the marker, and no partly copied marker
    // is handed out.
    EXPECT_EQ(marker->Duplicate(none.Put()), E_OUTOFMEMORY);
    EXPECT_FALSE(none);
}

// version 2, the symbol base block (version 2, enabled, no effect), no paint
// symbol, colour lock and SaveCanvasState.
std::vector<uint8_t> EmptyBlock(int16_t version, uint8_t lock, uint8_t save) {
    Bytes b;
    // In bytes: 2 for the version, 2 for the base version, 1 for enabled, 16 for each of the two
    // absent objects and 1 for the lock, 38 together.
    b.Put<int16_t>(version).Put<int16_t>(2).Put<uint8_t>(1).Null().Null().Put<uint8_t>(lock);
    // Version 1 ends at the lock; from version 2 on the save flag makes it 39 bytes. A version 3
    // block therefore differs from version 2 in its number alone.
    if (version >= 2)
        b.Put<uint8_t>(save);
    return b.data;
}

// Both flags are set so that the last two bytes are written as 1. Save is called on the marker
// directly, so the block begins with its version and has no class identifier in front.
TEST_F(PaintMarkerObjectTest, TheStreamBlockHasItsFieldsInOrder) {
    marker->put_SaveCanvasState(VARIANT_TRUE);
    QueryAs<IZKRColorLock>(marker.Get())->put_ColorLock(VARIANT_TRUE);
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(Persist()->Save(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(StreamBytes(stream.Get()), EmptyBlock(2, 1, 1));
}

TEST_F(PaintMarkerObjectTest, ABlockRoundTripsWithEffectAndPaintSymbol) {
    // Replaced before MakeDrawable, which gives paint to the marker; replaced later, the marker
    // would keep the former symbol.
    paint = SolidFillSymbol();  // persistent all through
    MakeDrawable();
    marker->put_SaveCanvasState(VARIANT_TRUE);
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    // Unlike the bare Save, this also records which class to create, which LoadObjectAs needs to
    // build the marker from the stream.
    ASSERT_EQ(Qon::SaveObject(stream.Get(), marker.Get()), S_OK);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ComPtr<IZKRPaintMarkerSymbol> loaded;
    ASSERT_EQ(Qon::LoadObjectAs<IZKRPaintMarkerSymbol>(stream.Get(), loaded.Put()), S_OK);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->get_SaveCanvasState(nullptr), S_OK);
    ComPtr<IZKRBasicPaintSymbol> loadedPaint;
    ASSERT_EQ(loaded->get_Symbol(loadedPaint.Put()), S_OK);
    EXPECT_TRUE(loadedPaint);
    ComPtr<IZKRGeometricEffect> loadedEffect;
    ASSERT_EQ(loaded->get_GeometricEffect(loadedEffect.Put()), S_OK);
    EXPECT_TRUE(loadedEffect);
    // Saved again, the block is the same.
    ComPtr<IStream> first;
    ComPtr<IStream> second;
    ASSERT_EQ(ZKR::CreateMemoryStream(first.Put()), S_OK);
    ASSERT_EQ(ZKR::CreateMemoryStream(second.Put()), S_OK);
    // Comparing whole blocks covers the saved fields without listing them, including those inside
    // the effect and the paint symbol.
    ASSERT_EQ(Persist()->Save(first.Get(), FALSE), S_OK);
    ASSERT_EQ(QueryAs<IPersistStream>(loaded.Get())->Save(second.Get(), FALSE), S_OK);
    EXPECT_EQ(StreamBytes(first.Get()), StreamBytes(second.Get()));
}

TEST_F(PaintMarkerObjectTest, VersionOneLoadsWithoutSaveCanvasStateAndThreeIsRefused) {
    // Set beforehand so that the S_FALSE after loading shows the old block resetting the flag, not
    // just leaving it alone.
    marker->put_SaveCanvasState(VARIANT_TRUE);
    EXPECT_EQ(Persist()->Load(StreamOf(EmptyBlock(1, 1, 0)).Get()), S_OK);
    EXPECT_EQ(marker->get_SaveCanvasState(nullptr), S_FALSE);
    EXPECT_EQ(QueryAs<IZKRColorLock>(marker.Get())->get_ColorLock(nullptr), S_OK);

    // The number alone causes the refusal, since the rest of the block is laid out as in version
    // 2.
    EXPECT_EQ(Persist()->Load(StreamOf(EmptyBlock(3, 0, 0)).Get()), ZKR_E_STREAMVERSION);
    // A block cut short fails with the read's code.
    std::vector<uint8_t> cut = EmptyBlock(2, 0, 1);
    // Removes the save flag, leaving 38 of 39 bytes: every earlier field can be read and the last
    // read is the one that fails.
    cut.pop_back();
    EXPECT_TRUE(FAILED(Persist()->Load(StreamOf(cut).Get())));
}

// --- the nesting bound ---------------------------------------------------------------

TEST_F(PaintMarkerObjectTest, APaintSymbolThatPlacesThisMarkerEndsAtTheNestingBound) {
    // The cycle needs a real paint symbol with an op collection, and one that can be copied and
    // saved, so that Duplicate and Save get as far as the marker inside.
    paint = SolidFillSymbol();  // persistent all through
    MakeDrawable();
    ComPtr<IZKRMarkerPlacementOp> placementOp;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRMarkerPlacementOp, placementOp.Put()), S_OK);
    const ComPtr<ZKR::ReferenceMarkerPlacement> placement = ZKR::ReferenceMarkerPlacement::Create();
    ASSERT_EQ(placementOp->putref_MarkerPlacement(placement.Get()), S_OK);
    ComPtr<IZKRMarkerSymbolCollection> markers;
    ASSERT_EQ(placementOp->get_MarkerCollection(markers.Put()), S_OK);
    // The placement op now holds the marker; adding the op to the paint symbol below closes the
    // ring from marker to paint symbol to op and back.
    ASSERT_EQ(markers->Add(marker.Get()), S_OK);
    ComPtr<IZKRPaintingOpCollection> ops;
    ASSERT_EQ(paint->get_PaintingOpCollection(ops.Put()), S_OK);
    ASSERT_EQ(ops->Add(placementOp.Get()), S_OK);

    // Drawing, copying and saving each go round the ring by their own route, so each must meet the
    // bound, report it and return E_FAIL instead of exhausting the stack.
    ExpectReport("nesting depth");
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 20, 10, nullptr, 0), E_FAIL);
    // Every level entered must also be left on the failure path; a leftover count would make
    // later, harmless nesting reach the bound too soon.
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
    // The levels between the first draw and the bound may each have opened brackets on the canvas,
    // and the failure must close them on its way out.
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());

    ExpectReport("nesting depth");
    ComPtr<IZKRSymbol> copy;
    EXPECT_EQ(marker->Duplicate(copy.Put()), E_FAIL);
    EXPECT_FALSE(copy);

    ExpectReport("nesting depth");
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    EXPECT_EQ(Persist()->Save(stream.Get(), FALSE), E_FAIL);
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);

    // The cycle is broken before the marker goes.
    markers->RemoveAll();
}

}  // namespace
}  // namespace ZKRTest
