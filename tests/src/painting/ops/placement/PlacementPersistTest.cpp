// The marker placement op's stream block.
#include <cstring>

#include "PlacementTestSupport.h"
#include "engine/Results.h"
#include "engine/persist/MemoryStream.h"
#include "support/DirtyStateCases.h"

namespace ZKRTest {
namespace {

// Checks the marker placement op's saved form, both byte by byte and through round trips. Saved
// turns an op into bytes by way of a memory stream, LoadBytes feeds bytes back into an op, and
// Block builds by hand what an op without markers, placement and effect must give, so that the
// layout is checked apart from the loader. Around these the tests cover a full save and load,
// older, newer and cut-off blocks, and the dirty mark, which both saving and loading clear. Bytes
// are compared in order, so a field that moves or changes width needs Block changed with it.
class PlacementPersistTest : public PlacementOpTest {
protected:
    static std::vector<uint8_t> Saved(IPersistStream* object) {
        ComPtr<IStream> stream;
        // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        EXPECT_EQ(object->Save(stream.Get(), TRUE), S_OK);
        STATSTG stat{};
        // STATFLAG_NONAME leaves out the name string, which the caller would otherwise have to
        // free.
        stream->Stat(&stat, STATFLAG_NONAME);
        std::vector<uint8_t> bytes(size_t(stat.cbSize.QuadPart));
        LARGE_INTEGER zero{};
        // Saving leaves the position behind the last byte written; without the seek the read would
        // find nothing.
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        ULONG read = 0;
        stream->Read(bytes.data(), ULONG(bytes.size()), &read);
        return bytes;
    }
    static HRESULT LoadBytes(IPersistStream* target, const std::vector<uint8_t>& bytes) {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
        return target->Load(stream.Get());
    }
    static ComPtr<ZKR::ZKRMarkerPlacementOp> NewOp() {
        return ComPtr<ZKR::ZKRMarkerPlacementOp>::Attach(new ZKR::ZKRMarkerPlacementOp());
    }
    // A block of the given version with the flags, an empty marker list, no
    // placement and no effect; versions below 4 carry the extra u32.
    static std::vector<uint8_t> Block(int16_t version, uint8_t enabled, uint8_t save,
                                      uint8_t lock) {
        // Low byte first, so version 4 becomes 4, 0. With the three flags this puts the marker
        // list at index 5, or at index 9 when the extra word comes between.
        std::vector<uint8_t> bytes{uint8_t(version), uint8_t(version >> 8), enabled, save, lock};
        if (version < 4)
            bytes.insert(bytes.end(), {0xEF, 0xBE, 0xAD, 0xDE});
        bytes.insert(bytes.end(), {1, 0, 1, 0, 0, 0, 0, 0});
        // With 16 bytes for each null object a version 4 block has 5 + 8 + 32 = 45 bytes, an older
        // one 49.
        bytes.insert(bytes.end(), 32, 0);  // two null objects
        return bytes;
    }
};

TEST_F(PlacementPersistTest, TheBlockHoldsTheFlagsTheMarkersThePlacementAndTheEffect) {
    // Any non-zero enabled value is stored as 1.
    Op()->put_Enabled(7);
    EXPECT_EQ(Saved(op.Get()), Block(4, 1, 0, 0));
    Op()->put_Enabled(VARIANT_FALSE);
    Op()->put_SaveCanvasState(VARIANT_TRUE);
    op->put_ColorLock(VARIANT_TRUE);
    EXPECT_EQ(Saved(op.Get()), Block(4, 0, 1, 1));
}

TEST_F(PlacementPersistTest, SaveAndLoadRestoreTheWholeOp) {
    Op()->put_Enabled(VARIANT_TRUE);
    Op()->put_SaveCanvasState(VARIANT_TRUE);
    op->put_ColorLock(VARIANT_TRUE);
    placement->SetStep(3.0);
    placement->SetClipping(zoltZKRMarkerPlacementClippingCentre);
    Op()->putref_MarkerPlacement(Placement());
    auto effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(1.0, -2.0);
    Op()->putref_GeometricEffect(effect.Get());
    AddSquare(2.5);
    // A null entry is part of the saved list and has to come back in its place, so the loaded
    // count is 2.
    Markers()->Add(nullptr);
    const std::vector<uint8_t> saved = Saved(op.Get());

    auto loaded = NewOp();
    ASSERT_EQ(LoadBytes(loaded.Get(), saved), S_OK);
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(loaded->get_Enabled(&flag), S_OK);
    EXPECT_EQ(loaded->get_SaveCanvasState(&flag), S_OK);
    EXPECT_EQ(loaded->get_ColorLock(&flag), S_OK);
    ASSERT_EQ(loaded->Markers().Count(), 2);
    ASSERT_NE(loaded->Markers().At(0), nullptr);
    EXPECT_EQ(loaded->Markers().At(1), nullptr);
    // The cast is unchecked: it relies on the load creating the class that was saved, and on the
    // null check above.
    auto* square = static_cast<SquareMarker*>(loaded->Markers().At(0));
    EXPECT_EQ(square->HalfSide(), 2.5);
    ASSERT_NE(loaded->Placement(), nullptr);
    auto* strategy = static_cast<ZKR::ReferenceMarkerPlacement*>(loaded->Placement());
    EXPECT_EQ(strategy->GetSettings().step, 3.0);
    EXPECT_EQ(strategy->GetSettings().clipping, zoltZKRMarkerPlacementClippingCentre);
    ComPtr<IZKRGeometricEffect> loadedEffect;
    loaded->get_GeometricEffect(loadedEffect.Put());
    ASSERT_TRUE(loadedEffect);
    auto* offset = static_cast<ZKR::ReferenceGeometricEffect*>(loadedEffect.Get());
    EXPECT_EQ(offset->OffsetX(), 1.0);
    EXPECT_EQ(offset->OffsetY(), -2.0);
    // And it saves the same block again.
    EXPECT_EQ(Saved(loaded.Get()), saved);
}

TEST_F(PlacementPersistTest, OlderBlocksDropTheirExtraWordNewerOnesAreRefused) {
    auto loaded = NewOp();
    // The extra word is not zero: a loader that kept it would find its bytes where the list's
    // version belongs.
    ASSERT_EQ(LoadBytes(loaded.Get(), Block(3, 0, 1, 1)), S_OK);
    VARIANT_BOOL flag = VARIANT_TRUE;
    // The getter answers through its result as well: S_FALSE for the stored 0 here, S_OK for the
    // two flags stored as 1.
    EXPECT_EQ(loaded->get_Enabled(&flag), S_FALSE);
    EXPECT_EQ(loaded->get_SaveCanvasState(&flag), S_OK);
    EXPECT_EQ(loaded->get_ColorLock(&flag), S_OK);
    EXPECT_EQ(loaded->Markers().Count(), 0);

    EXPECT_EQ(LoadBytes(loaded.Get(), Block(5, 1, 0, 0)), ZKR_E_STREAMVERSION);
    // A newer marker list is refused too.
    std::vector<uint8_t> newerList = Block(4, 1, 0, 0);
    // Index 5 is the low byte of the list's version, behind two version bytes and three flags.
    newerList[5] = 2;
    EXPECT_EQ(LoadBytes(loaded.Get(), newerList), ZKR_E_STREAMVERSION);
}

TEST_F(PlacementPersistTest, ATruncatedBlockFailsAtEveryCut) {
    AddSquare(1.0);
    Op()->putref_MarkerPlacement(Placement());
    const std::vector<uint8_t> saved = Saved(op.Get());
    // From the empty stream up to one byte short of the whole block. No effect is set, so the last
    // cuts fall inside the null object at the end and must fail too.
    for (size_t cut = 0; cut < saved.size(); ++cut) {
        // A new op for each cut, so that nothing read by an earlier, partly done load can help a
        // later one.
        auto loaded = NewOp();
        EXPECT_TRUE(FAILED(
            LoadBytes(loaded.Get(), std::vector<uint8_t>(saved.begin(), saved.begin() + cut))))
            << "cut at " << cut;
    }
}

// The flags, the placement and the effect are saved: changing them marks the
// op dirty, and so does scaling the parts that hold the saved distances. The
// bounds receivers are not saved and mark nothing; a load leaves the op clean.
TEST_F(PlacementPersistTest, ChangesOfSavedStateMarkTheOpDirty) {
    using Op = ZKR::ZKRMarkerPlacementOp;
    const auto make = [] { return NewOp(); };
    // Held out here because the table's lambda captures it by reference and it must live until the
    // cases have run.
    const ComPtr<IZKRGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    ExpectChangesMarkDirty<Op>(
        make, {
                  {"enabled", [](Op* o) { return o->put_Enabled(VARIANT_FALSE); },
                   [](Op* o) { return o->put_Enabled(VARIANT_TRUE); }},
                  {"save canvas state", [](Op* o) { return o->put_SaveCanvasState(VARIANT_TRUE); },
                   [](Op* o) { return o->put_SaveCanvasState(VARIANT_FALSE); }},
                  {"colour lock", [](Op* o) { return o->put_ColorLock(VARIANT_TRUE); },
                   [](Op* o) { return o->put_ColorLock(VARIANT_FALSE); }},
                  {"placement", [this](Op* o) { return o->putref_MarkerPlacement(Placement()); },
                   [](Op* o) { return o->putref_MarkerPlacement(nullptr); }},
                  {"effect", [&](Op* o) { return o->putref_GeometricEffect(effect.Get()); },
                   [](Op* o) { return o->putref_GeometricEffect(nullptr); }},
              });

    // Saved clean with a placement whose step a scale changes.
    const auto placed = [this] {
        ComPtr<Op> o = NewOp();
        o->putref_MarkerPlacement(Placement());
        // The bytes are dropped; the save is made for its fClearDirty of TRUE, which takes away
        // the mark that setting the placement left.
        Saved(o.Get());
        return o;
    };
    ExpectChangesMarkDirty<Op>(placed, {{"scale", [](Op* o) { return o->Scale(2.0); },
                                         [](Op* o) { return o->Scale(1.0); }}});
    ExpectCallsLeaveClean<Op>(
        placed, {
                    {"the held placement again",
                     [this](Op* o) { return o->putref_MarkerPlacement(Placement()); }},
                    {"bounds receiver",
                     [this](Op* o) { return o->putref_MarkerBoundsReceiver(Placement()); }},
                    {"bounds receiver 2",
                     [this](Op* o) { return o->putref_MarkerBoundsReceiver2(Placement()); }},
                });
    // Without markers, placement and effect there is no saved distance for the scale to change.
    ExpectCallsLeaveClean<Op>(make, {{"scale with no part", [](Op* o) { return o->Scale(2.0); }}});

    const ComPtr<Op> loaded = NewOp();
    // Makes the op dirty first, so that the clean answer below can come from the load alone.
    loaded->put_ColorLock(VARIANT_TRUE);
    ASSERT_EQ(LoadBytes(loaded.Get(), Block(4, 1, 0, 0)), S_OK);
    EXPECT_EQ(loaded->IsDirty(), S_FALSE);
}

}  // namespace
}  // namespace ZKRTest
