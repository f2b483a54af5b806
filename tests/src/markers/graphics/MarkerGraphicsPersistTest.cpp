// The stream blocks of the marker graphics collection and of symbol marker
// graphics: exact bytes, round trips with empty slots, refused versions.
#include "GraphicsTestSupport.h"

namespace ZKRTest {
namespace {

// Expected blocks are built by hand and compared as whole byte vectors, so a changed field width
// or order shows up as well as a changed value. The helpers take IUnknown and query for
// IPersistStream, which lets them serve collections and elements alike; callers cast to one
// interface first because these classes have more than one base that derives from IUnknown.
class GraphicsPersistTest : public MarkerTest {
protected:
    // A fresh stream for each call keeps the result to this one block. The checks are EXPECT
    // because the ASSERT macros cannot be used in a function that returns a value.
    static std::vector<uint8_t> Saved(IUnknown* object) {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        EXPECT_EQ(QueryAs<IPersistStream>(object)->Save(stream.Get(), TRUE), S_OK);
        return BytesOf(stream.Get());
    }
    // Hands the HRESULT back unjudged, since half the tests want a refusal. The temporary stream
    // lives to the end of the full expression, so Load is over before it is released.
    static HRESULT LoadInto(IUnknown* object, const std::vector<uint8_t>& bytes) {
        return QueryAs<IPersistStream>(object)->Load(StreamOn(bytes).Get());
    }
    // Eight bytes: version at offset 0, the second version at 2, the count at 4.
    // CollectionHeader(2, 0) gives 02 00 01 00 00 00 00 00. The tests patch and read at these
    // offsets; the elements start at 8 and the frame flag follows them.
    static std::vector<uint8_t> CollectionHeader(int16_t version, uint32_t count) {
        std::vector<uint8_t> bytes;
        AppendRaw<int16_t>(bytes, version);
        AppendRaw<int16_t>(bytes, 1);  // the collection's own version
        AppendRaw<uint32_t>(bytes, count);
        return bytes;
    }
};

TEST_F(GraphicsPersistTest, AnEmptyCollectionWritesItsBlockAndTheFrameOnlyWhenAssigned) {
    const ComPtr<ZKR::ZKRMarkerGraphicsCollection> collection = NewCollection();
    std::vector<uint8_t> expected = CollectionHeader(2, 0);
    expected.push_back(0);
    EXPECT_EQ(Saved(static_cast<IZKRMarker*>(collection.Get())), expected);

    const Trelmar::DRect frame{1, 2, 3, 4};
    ASSERT_EQ(collection->AssignFrame(&frame), S_OK);
    // The flag byte turns from 0 to 1 and four doubles follow, so the block grows from 9 to 41
    // bytes.
    expected.back() = 1;
    for (double value : {1.0, 2.0, 3.0, 4.0})
        AppendRaw(expected, value);
    EXPECT_EQ(Saved(static_cast<IZKRMarker*>(collection.Get())), expected);

    // Versions 1 and 2 read alike; the frame comes back in force.
    std::vector<uint8_t> older = expected;
    // The version is little-endian, so its low byte alone turns 2 into 1.
    older[0] = 1;
    const ComPtr<ZKR::ZKRMarkerGraphicsCollection> loaded = NewCollection();
    ASSERT_EQ(LoadInto(static_cast<IZKRMarker*>(loaded.Get()), older), S_OK);
    Trelmar::DRect read;
    EXPECT_EQ(loaded->QueryFrame(&read), S_OK);
    EXPECT_EQ(read, frame);
    // A loaded collection counts as unchanged, although loading has just filled it and set its
    // frame.
    EXPECT_EQ(QueryAs<IPersistStream>(static_cast<IZKRMarker*>(loaded.Get()))->IsDirty(), S_FALSE);
}

TEST_F(GraphicsPersistTest, AnEmptySlotBetweenTwoElementsSavesThreeObjectsAndLoadsInOrder) {
    const ComPtr<ZKR::ZKRMarkerGraphicsCollection> collection = NewCollection();
    ComPtr<IZKRPaintSymbol> paint = FillSymbol(fill.Get());
    ASSERT_EQ(collection->Add(static_cast<IZKRSymbolMarkerGraphics*>(
                  NewGraphics(static_cast<IZKRSimpleMarkerSymbol*>(marker.Get()),
                              MakeMultiPoint({{1, 1}, {2, 2}}).Get())
                      .Get())),
              S_OK);
    // A null element is accepted and takes a slot of its own, which must survive the round trip so
    // that later indexes do not shift.
    ASSERT_EQ(collection->Add(nullptr), S_OK);
    ASSERT_EQ(collection->Add(static_cast<IZKRSymbolMarkerGraphics*>(
                  NewGraphics(paint.Get(), MakeRectPath({0, 0, 4, 4}).Get()).Get())),
              S_OK);
    const std::vector<uint8_t> bytes = Saved(static_cast<IZKRMarker*>(collection.Get()));
    uint32_t count = 0;
    // The count is copied out with memcpy because the byte buffer gives no typed object to read
    // through a cast pointer.
    std::memcpy(&count, bytes.data() + 4, 4);
    EXPECT_EQ(count, 3u);
    // The empty slot is the null class identifier right after the first element.
    CLSID first{};
    std::memcpy(&first, bytes.data() + 8, 16);
    EXPECT_EQ(first, CLSID_ZKRSymbolMarkerGraphics);

    ComPtr<IZKRMarker> loaded;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRMarkerGraphicsCollection, loaded.Put()), S_OK);
    ASSERT_EQ(LoadInto(loaded.Get(), bytes), S_OK);
    const ComPtr<IZKRMarkerGraphicsCollection> slots =
        QueryAs<IZKRMarkerGraphicsCollection>(loaded.Get());
    LONG slotCount = 0;
    EXPECT_EQ(slots->get_Count(&slotCount), S_OK);
    ASSERT_EQ(slotCount, 3);
    std::vector<CLSID> symbols;
    for (LONG i = 0; i < 3; ++i) {
        ComPtr<IZKRMarkerGraphics> element;
        ASSERT_EQ(slots->get_MarkerGraphics(i, element.Put()), S_OK);
        if (!element) {
            // An empty slot answers S_OK with a null element. GUID_NULL stands for it in the list,
            // so one comparison checks both the order and the gap.
            symbols.push_back(GUID_NULL);
            continue;
        }
        // Load has to mark the elements as members just as Add would. The answer is in the return
        // code, so no flag needs to be passed.
        EXPECT_EQ(QueryAs<IZKRCollectionItemInternal>(element.Get())->get_IsInCollection(nullptr),
                  S_OK);
        ComPtr<IZKRSymbol> symbol;
        ASSERT_EQ(QueryAs<IZKRSymbolMarkerGraphics>(element.Get())->get_Symbol(symbol.Put()), S_OK);
        CLSID clsid{};
        // Loaded symbols are new objects, so they are recognised by class identifier and not by
        // pointer.
        QueryAs<IPersistStream>(symbol.Get())->GetClassID(&clsid);
        symbols.push_back(clsid);
    }
    EXPECT_THAT(symbols, ElementsAre(CLSID_ZKRSimpleMarkerSymbol, GUID_NULL, CLSID_ZKRPaintSymbol));
    // Saved again, the same bytes.
    EXPECT_EQ(Saved(loaded.Get()), bytes);
}

TEST_F(GraphicsPersistTest, NewerVersionsAreRefusedBeforeAnythingChanges) {
    const ComPtr<ZKR::ZKRMarkerGraphicsCollection> collection = NewCollection();
    // One empty slot makes a partial load visible: the refused stream announces zero elements, so
    // clearing too early would leave Count at 0 instead of 1.
    ASSERT_EQ(collection->Add(nullptr), S_OK);
    std::vector<uint8_t> bytes = CollectionHeader(3, 0);
    bytes.push_back(0);
    EXPECT_EQ(LoadInto(static_cast<IZKRMarker*>(collection.Get()), bytes), ZKR_E_STREAMVERSION);
    EXPECT_EQ(collection->Count(), 1);

    // The collection's own version above 1.
    bytes = CollectionHeader(2, 0);
    // The low byte of the second version. The first stays at a valid 2, so the refusal can only
    // come from this field.
    bytes[2] = 2;
    bytes.push_back(0);
    EXPECT_EQ(LoadInto(static_cast<IZKRMarker*>(collection.Get()), bytes), ZKR_E_STREAMVERSION);

    const ComPtr<ZKR::ZKRSymbolMarkerGraphics> graphics = NewGraphics();
    // Version 2, one above what the element writes, followed by two null objects. The rest of the
    // block is complete, which leaves the version as the reason for the refusal.
    std::vector<uint8_t> element = {2, 0};
    element.insert(element.end(), 32, 0);
    EXPECT_EQ(LoadInto(static_cast<IZKRSymbolMarkerGraphics*>(graphics.Get()), element),
              ZKR_E_STREAMVERSION);
}

TEST_F(GraphicsPersistTest, ACountBeyondTheBytesFailsWithoutAllocatingIt) {
    const ComPtr<ZKR::ZKRMarkerGraphicsCollection> collection = NewCollection();
    // The header announces 2,147,483,647 elements and the stream ends right after it. Any failure
    // code will do, but the collection must stay empty.
    const std::vector<uint8_t> bytes = CollectionHeader(2, 0x7FFFFFFF);
    EXPECT_TRUE(FAILED(LoadInto(static_cast<IZKRMarker*>(collection.Get()), bytes)));
    EXPECT_EQ(collection->Count(), 0);
}

TEST_F(GraphicsPersistTest, SymbolMarkerGraphicsWriteVersionSymbolAndGeometry) {
    const ComPtr<ZKR::ZKRSymbolMarkerGraphics> empty = NewGraphics();
    // Version 1 in two bytes, then 16 zero bytes for each missing object: 34 bytes in all.
    std::vector<uint8_t> expected = {1, 0};
    expected.insert(expected.end(), 32, 0);  // two null objects
    EXPECT_EQ(Saved(static_cast<IZKRSymbolMarkerGraphics*>(empty.Get())), expected);

    // A loaded element draws on the marker road again: its views are refreshed.
    const ComPtr<ZKR::ZKRSymbolMarkerGraphics> graphics = NewGraphics(
        static_cast<IZKRSimpleMarkerSymbol*>(marker.Get()), MakeMultiPoint({{1, 1}, {3, 1}}).Get());
    const std::vector<uint8_t> bytes =
        Saved(static_cast<IZKRSymbolMarkerGraphics*>(graphics.Get()));
    ComPtr<IZKRMarkerGraphics> loaded;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSymbolMarkerGraphics, loaded.Put()), S_OK);
    ASSERT_EQ(LoadInto(loaded.Get(), bytes), S_OK);
    EXPECT_EQ(loaded->Draw(canvas.Get(), nullptr), S_OK);
    EXPECT_EQ(Markers().size(), 2u);
    EXPECT_EQ(Saved(loaded.Get()), bytes);

    // Loading an empty block drops both.
    ASSERT_EQ(LoadInto(loaded.Get(), expected), S_OK);
    ComPtr<IZKRGeometry> geometry;
    // A missing geometry is a valid answer, S_OK with null, and not an error.
    EXPECT_EQ(loaded->get_Geometry(geometry.Put()), S_OK);
    EXPECT_EQ(geometry, nullptr);
}

TEST_F(GraphicsPersistTest, NullStreamsAreReported) {
    const ComPtr<ZKR::ZKRMarkerGraphicsCollection> collection = NewCollection();
    const ComPtr<ZKR::ZKRSymbolMarkerGraphics> graphics = NewGraphics();
    // One report for each call below: Load and Save on two objects.
    for (int i = 0; i < 4; ++i)
        ExpectReport("piStream");
    for (IPersistStream* persist : {static_cast<IPersistStream*>(collection.Get()),
                                    static_cast<IPersistStream*>(graphics.Get())}) {
        EXPECT_EQ(persist->Load(nullptr), E_POINTER);
        EXPECT_EQ(persist->Save(nullptr, TRUE), E_POINTER);
    }
}

}  // namespace
}  // namespace ZKRTest
