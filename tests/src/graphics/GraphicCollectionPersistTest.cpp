// The graphic collection's stream block and its deep copy.
#include <string>
#include <vector>

#include "GraphicCollectionFixture.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;

// Checks how the collection is written to a stream and read back, when it counts as changed, and
// how it is copied. The fixture holds two graphics, one with a primitive and one with just a halo
// size, and Fill puts them around an empty slot. Expected blocks are assembled by hand and
// compared with what was saved, or loaded with raised versions and counts that do not fit. The
// copy tests use the same graphics and, for a failure halfway, scripted doubles.
class GraphicCollectionPersistTest : public GraphicCollectionTest {
protected:
    void SetUp() override {
        GraphicCollectionTest::SetUp();
        first = NewGraphic();
        ASSERT_EQ(
            first->InsertPrimitive(-1, RectPath({0, 0, 4, 3}).Get(), zoltGeometryPolygon, Sym(), 2),
            S_OK);
        second = NewGraphic();
        // This graphic has no primitives, so the halo size is what it is recognised by after
        // loading.
        second->put_HaloSize(1.5);
    }
    void TearDown() override {
        first = nullptr;
        second = nullptr;
        GraphicCollectionTest::TearDown();
    }
    // The collection: first, an empty slot, second.
    void Fill() {
        ASSERT_EQ(List()->Add(static_cast<IZKRGraphic*>(first.Get())), S_OK);
        AddEmptySlot();
        ASSERT_EQ(List()->Add(static_cast<IZKRGraphic*>(second.Get())), S_OK);
    }
    IPersistStream* Persist() { return static_cast<IPersistStream*>(collection.Get()); }
    // Saves with the clear-dirty flag set, so each call also marks the collection as unchanged.
    // The dirty test calls it just for that effect.
    std::vector<uint8_t> Saved() {
        const ComPtr<IStream> stream = NewStream();
        EXPECT_EQ(Persist()->Save(stream.Get(), TRUE), S_OK);
        return BytesOf(stream.Get());
    }
    // The target may already hold elements; the refused loads use this to see what remains of the
    // old list.
    static HRESULT LoadInto(ZKR::ZKRGraphicCollection* target, const std::vector<uint8_t>& bytes) {
        const ComPtr<IStream> stream = StreamOn(bytes);
        return static_cast<IPersistStream*>(target)->Load(stream.Get());
    }
    // The count starts at -1, which no list can have, so a getter that wrote nothing is noticed.
    static LONG SlotsOf(IZKRGraphicCollection* list) {
        LONG count = -1;
        EXPECT_EQ(list->get_Count(&count), S_OK);
        return count;
    }
    static ComPtr<IZKRGraphic> SlotOf(IZKRGraphicCollection* list, LONG index) {
        ComPtr<IZKRGraphic> element;
        EXPECT_EQ(list->get_Graphic(index, element.Put()), S_OK);
        return element;
    }
    // Builds the head of a block: the collection's version and the list's version at two bytes
    // each, then the element count at four. One object record per slot follows these 8 bytes.
    static std::vector<uint8_t> Block(int16_t version, int16_t listVersion, uint32_t count) {
        std::vector<uint8_t> bytes;
        Append<int16_t>(bytes, version);
        Append<int16_t>(bytes, listVersion);
        Append<uint32_t>(bytes, count);
        return bytes;
    }

    ComPtr<ZKR::ZKRGraphic> first;
    ComPtr<ZKR::ZKRGraphic> second;
};

TEST_F(GraphicCollectionPersistTest, BlockOfTwoGraphicsAndAnEmptySlotHasTheExactBytes) {
    Fill();
    // The count is 3 for two graphics, because the empty slot is counted and has a null record of
    // its own between the objects.
    std::vector<uint8_t> expected = Block(1, 1, 3);
    AppendBytes(expected, ObjectBytes(static_cast<IZKRGraphic*>(first.Get())));
    AppendNullObject(expected);
    AppendBytes(expected, ObjectBytes(static_cast<IZKRGraphic*>(second.Get())));
    EXPECT_EQ(Saved(), expected);

    ExpectReport("piStream");
    EXPECT_EQ(Persist()->Save(nullptr, TRUE), E_POINTER);
    ExpectReport("piStream");
    EXPECT_EQ(Persist()->Load(nullptr), E_POINTER);
}

TEST_F(GraphicCollectionPersistTest, RoundTripRestoresTheMembersAndMarksThem) {
    Fill();
    const std::vector<uint8_t> bytes = Saved();
    ComPtr<ZKR::ZKRGraphicCollection> loaded = NewCollection();
    ASSERT_EQ(LoadInto(loaded.Get(), bytes), S_OK);

    ASSERT_EQ(SlotsOf(loaded.Get()), 3);
    const ComPtr<IZKRGraphic> a = SlotOf(loaded.Get(), 0);
    const ComPtr<IZKRGraphic> b = SlotOf(loaded.Get(), 2);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_FALSE(SlotOf(loaded.Get(), 1));
    EXPECT_NE(a.Get(), static_cast<IZKRGraphic*>(first.Get()));
    // The test added nothing to this collection, so the load itself has to mark the graphics it
    // creates as members.
    EXPECT_TRUE(IsInCollection(a.Get()));
    EXPECT_TRUE(IsInCollection(b.Get()));

    ASSERT_EQ(CountOf(a.Get()), 1);
    const Entry entry = EntryAt(a.Get(), 0);
    EXPECT_EQ(BoundsOf(entry.geometry.Get()), Trelmar::DRect(0, 0, 4, 3));
    EXPECT_EQ(entry.layer, 2);
    ASSERT_TRUE(entry.symbol);
    EXPECT_EQ(static_cast<RecordingSymbol*>(entry.symbol.Get())->name, "S");
    EXPECT_EQ(CountOf(b.Get()), 0);
    double halo = 0;
    b->get_HaloSize(&halo);
    EXPECT_EQ(halo, 1.5);

    // Saved again, the loaded collection gives the same block.
    ComPtr<IStream> again = NewStream();
    ASSERT_EQ(static_cast<IPersistStream*>(loaded.Get())->Save(again.Get(), TRUE), S_OK);
    EXPECT_EQ(BytesOf(again.Get()), bytes);
}

TEST_F(GraphicCollectionPersistTest, NewerCollectionVersionIsRefusedAndLeavesTheList) {
    Fill();
    // The collection's own version is refused before the list is touched, so all three slots and
    // the marks on the members remain.
    EXPECT_EQ(LoadInto(collection.Get(), Block(2, 1, 0)), ZKR_E_STREAMVERSION);
    ASSERT_EQ(SlotsOf(List()), 3);
    EXPECT_EQ(SlotOf(List(), 0).Get(), static_cast<IZKRGraphic*>(first.Get()));
    EXPECT_TRUE(IsInCollection(static_cast<IZKRGraphic*>(first.Get())));
}

TEST_F(GraphicCollectionPersistTest, NewerListVersionAndMissingElementsAreRefused) {
    Fill();
    // Version 1 of the collection passes here, so the load gets as far as the list before it is
    // refused.
    EXPECT_EQ(LoadInto(collection.Get(), Block(1, 2, 0)), ZKR_E_STREAMVERSION);
    // A refused list block empties the list and lets its members go.
    EXPECT_EQ(SlotsOf(List()), 0);
    EXPECT_FALSE(IsInCollection(static_cast<IZKRGraphic*>(first.Get())));

    // A count larger than the objects that follow.
    std::vector<uint8_t> bytes = Block(1, 1, 3);
    // Three objects are promised and one follows, so the stream runs out at the second. The exact
    // failure code is left open.
    AppendBytes(bytes, ObjectBytes(static_cast<IZKRGraphic*>(second.Get())));
    EXPECT_TRUE(FAILED(LoadInto(collection.Get(), bytes)));
}

TEST_F(GraphicCollectionPersistTest, DirtyUntilSavedAndAgainAfterAChangeOfTheList) {
    // A new collection counts as changed although nothing was added to it.
    EXPECT_EQ(Persist()->IsDirty(), S_OK);
    Saved();
    EXPECT_EQ(Persist()->IsDirty(), S_FALSE);
    Fill();
    EXPECT_EQ(Persist()->IsDirty(), S_OK);
    Saved();
    EXPECT_EQ(Persist()->IsDirty(), S_FALSE);
    // A load leaves the collection unchanged in this sense, even though it has just replaced three
    // slots by none.
    ASSERT_EQ(LoadInto(collection.Get(), Block(1, 1, 0)), S_OK);
    EXPECT_EQ(Persist()->IsDirty(), S_FALSE);
}

TEST_F(GraphicCollectionPersistTest, DuplicateIsDeepAndItsCopiesBelongToTheNewCollection) {
    Fill();
    ComPtr<IZKRGraphic> copy;
    ASSERT_EQ(C()->Duplicate(copy.Put()), S_OK);
    const ComPtr<IZKRGraphicCollection> copyList = QueryAs<IZKRGraphicCollection>(copy.Get());
    ASSERT_TRUE(copyList);
    EXPECT_NE(copy.Get(), C());
    ASSERT_EQ(SlotsOf(copyList.Get()), 3);
    EXPECT_FALSE(SlotOf(copyList.Get(), 1));

    const ComPtr<IZKRGraphic> a = SlotOf(copyList.Get(), 0);
    ASSERT_TRUE(a);
    EXPECT_NE(a.Get(), static_cast<IZKRGraphic*>(first.Get()));
    // The prime on the copied symbol's name marks it as a duplicate. Together with the new
    // geometry object it shows that the copy goes below the graphic itself.
    const Entry entry = EntryAt(a.Get(), 0);
    ASSERT_TRUE(entry.symbol);
    EXPECT_NE(entry.symbol.Get(), Sym());
    EXPECT_EQ(static_cast<RecordingSymbol*>(entry.symbol.Get())->name, "S'");
    EXPECT_NE(entry.geometry.Get(), EntryAt(first.Get(), 0).geometry.Get());

    // The originals stay in the old collection, the copies are in the new.
    EXPECT_EQ(SlotOf(List(), 0).Get(), static_cast<IZKRGraphic*>(first.Get()));
    EXPECT_TRUE(IsInCollection(a.Get()));
    // Erasing from the new list takes the mark off the copy only, so the two lists keep their
    // membership apart.
    ASSERT_EQ(copyList->Erase(0), S_OK);
    EXPECT_FALSE(IsInCollection(a.Get()));
    EXPECT_TRUE(IsInCollection(static_cast<IZKRGraphic*>(first.Get())));
}

TEST_F(GraphicCollectionPersistTest, FailingElementCopyReturnsItsCodeAndLeaksNothing) {
    Add("A");
    AddEmptySlot();
    Add("B")->Fail("Duplicate", E_ACCESSDENIED);
    Add("D");
    IZKRGraphic* copy = C();  // must be overwritten
    EXPECT_EQ(C()->Duplicate(&copy), E_ACCESSDENIED);
    EXPECT_EQ(copy, nullptr);
    // The empty slot leaves no line, and D is not asked once B has failed. The caller gets null
    // and not a collection that holds only A's copy.
    EXPECT_THAT(log->Lines(), ElementsAre("A.Duplicate", "B.Duplicate -> failed"));
}

}  // namespace
}  // namespace ZKRTest
