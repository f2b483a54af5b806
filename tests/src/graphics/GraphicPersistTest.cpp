// The graphic's stream block: exact bytes, round trips of real objects and
// doubles, older versions, a newer version, truncation and the stored count.
#include <string>

#include "GraphicTestSupport.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleFillOp.h"

namespace ZKRTest {
namespace {

// A paint symbol of one real fill with a solid colour.
ComPtr<IZKRPaintSymbol> FillSymbol(IZKRColor* color) {
    // Built from the inside out: the colour goes into a pattern, the pattern into a fill
    // operation, and that into the symbol. All are real objects and no doubles, so the tests that
    // use this symbol run the real save and load code of nested objects.
    ComPtr<IZKRPaintSymbol> symbol;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
    ComPtr<IZKRSolidPattern> solid;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
    EXPECT_EQ(solid->SetColor(color), S_OK);
    ComPtr<IZKRSimpleFillOp> fill;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    EXPECT_EQ(fill->putref_Pattern(solid.Get()), S_OK);
    ComPtr<IZKRPaintingOpCollection> ops;
    // The collection handed out belongs to the symbol, so the fill added to it becomes part of the
    // symbol without being set back.
    EXPECT_EQ(symbol->get_PaintingOpCollection(ops.Put()), S_OK);
    EXPECT_EQ(ops->Add(fill.Get()), S_OK);
    return symbol;
}

// Saved and LoadInto each use a fresh stream, so a block starts at position 0. Saved expects
// success, while LoadInto returns the result because several tests load broken data on purpose.
// Header builds the start of a block by hand, which keeps the expected layout independent of the
// code that saves it.
class GraphicPersistTest : public GraphicTest {
protected:
    // Saves the graphic into a new stream and hands out its bytes.
    std::vector<uint8_t> Saved(IZKRGraphic* g) {
        const ComPtr<IStream> stream = NewStream();
        EXPECT_EQ(QueryAs<IPersistStream>(g)->Save(stream.Get(), TRUE), S_OK);
        return BytesOf(stream.Get());
    }
    HRESULT LoadInto(IZKRGraphic* g, const std::vector<uint8_t>& bytes) {
        const ComPtr<IStream> stream = StreamOn(bytes);
        return QueryAs<IPersistStream>(g)->Load(stream.Get());
    }
    // The block of a graphic with no material or colours, the given
    // version's fields, and no entries unless `entries` follow.
    static std::vector<uint8_t> Header(int16_t version) {
        std::vector<uint8_t> bytes;
        Append<int16_t>(bytes, version);
        AppendNullObject(bytes);  // material
        AppendNullObject(bytes);  // halo colour
        // The three doubles are the halo size, the transparency and the reference scale, in that
        // order; the two after the shadow colour are its offsets in x and y.
        Append<double>(bytes, 2.5);
        Append<double>(bytes, 0.25);
        Append<double>(bytes, 1000);
        AppendNullObject(bytes);  // shadow colour
        Append<double>(bytes, 1);
        Append<double>(bytes, -2);
        // Later versions add fields only after the existing ones and ahead of the entry count.
        // Version 2 brings the align flag, the fill mode and the blending mode, version 3 the text
        // painter option, version 4 the pre-pass mode as a single byte. Moving or resizing one of
        // them would make stored graphics unreadable.
        if (version >= 2) {
            Append<int16_t>(bytes, 0);
            Append<uint32_t>(bytes, 1);
            Append<uint32_t>(bytes, 2);
        }
        if (version >= 3)
            Append<int16_t>(bytes, -1);
        if (version >= 4)
            Append<uint8_t>(bytes, 1);
        return bytes;
    }
};

TEST_F(GraphicPersistTest, BlockOfAPaintSymbolOnAPathHasTheExactBytes) {
    const ComPtr<IZKRPaintSymbol> fill = FillSymbol(Rgb(10, 20, 30).Get());
    const ComPtr<IZKRPath> path = RectPath({0, 0, 4, 3});
    ASSERT_EQ(G()->InsertPrimitive(0, path.Get(), zoltGeometryPolygon, fill.Get(), 7), S_OK);
    G()->put_HaloSize(2.5);
    G()->put_Transparency(0.25);
    G()->put_ReferenceScale(1000);
    G()->put_ShadowOffsetX(1);
    G()->put_ShadowOffsetY(-2);
    G()->put_AlignToMapRotation(0);
    G()->put_GeometryConversionFillMode(zoltZKRFillModeWinding);
    G()->put_BlendingMode(zoltZKRGroupBlendingMode(2));
    G()->put_TextPainterOption(-1);
    // Only the low byte of the pre-pass mode is kept.
    QueryAs<Ostrivel::ICPPZKRGraphic>(G())->SetHaloPrePass(257);

    // The properties set above repeat the values in Header(4), so the expected block can start
    // with it. One entry follows: four objects, then the type of the text geometry, the layer and,
    // last, the type of the geometry.
    std::vector<uint8_t> expected = Header(4);
    Append<uint32_t>(expected, 1);
    // The path and the symbol are saved on their own to get their bytes, so this test pins only
    // the layout of the graphic and not that of its parts.
    AppendBytes(expected, ObjectBytes(path.Get()));
    AppendBytes(expected, ObjectBytes(fill.Get()));
    AppendNullObject(expected);  // text painter
    AppendNullObject(expected);  // text geometry
    Append<uint32_t>(expected, 0);
    Append<int32_t>(expected, 7);
    Append<uint32_t>(expected, 4);
    const std::vector<uint8_t> bytes = Saved(G());
    EXPECT_EQ(bytes, expected);

    const ComPtr<ZKR::ZKRGraphic> loaded = NewGraphic();
    ASSERT_EQ(LoadInto(loaded.Get(), bytes), S_OK);
    // 257 is 0x101; its low byte, 1, is what the stream holds and what comes back.
    EXPECT_EQ(loaded->HaloPrePassMode(), 1);
    // Saving the loaded graphic again must give the same bytes, which covers each stored field
    // without reading it back one by one.
    EXPECT_EQ(Saved(loaded.Get()), bytes);
    const Entry e = EntryAt(loaded.Get(), 0);
    EXPECT_EQ(BoundsOf(e.geometry.Get()), Trelmar::DRect(0, 0, 4, 3));
    EXPECT_TRUE(QueryAs<IZKRPaintSymbol>(e.symbol.Get()));
    EXPECT_EQ(e.layer, 7);
    EXPECT_EQ(e.geometryType, zoltGeometryPolygon);
}

TEST_F(GraphicPersistTest, DoublesColoursAndTheSharedEnvelopeRoundTrip) {
    const ComPtr<TestMaterial> material = TestMaterial::Create("Stone");
    G()->putref_Material(material.Get());
    G()->putref_HaloColor(Rgb(1, 2, 3).Get());
    G()->putref_ShadowColor(Rgb(4, 5, 6).Get());
    // A name of its own shows that the painter's state came out of the stream and is not what a
    // newly created double has.
    painter->name = "Label";
    ASSERT_EQ(G()->InsertTextPrimitive(0, HostBox({0, 0, 5, 2}).Get(), zoltGeometryNull, Painter(),
                                       nullptr, zoltGeometryNull, 3),
              S_OK);
    // Replaces the geometry and adds a symbol, but leaves the painter and the text geometry from
    // the insertion in place. The entry then has all four objects, so none of them is stored as
    // null.
    ASSERT_EQ(G()->SetPrimitive(0, RectPath({1, 1, 2, 2}).Get(), zoltGeometryPolyline, Sym(), 3),
              S_OK);
    const std::vector<uint8_t> bytes = Saved(G());
    const ComPtr<ZKR::ZKRGraphic> loaded = NewGraphic();
    ASSERT_EQ(LoadInto(loaded.Get(), bytes), S_OK);
    EXPECT_EQ(Saved(loaded.Get()), bytes);
    ComPtr<IZKRMaterial> heldMaterial;
    ASSERT_EQ(loaded->get_Material(heldMaterial.Put()), S_OK);
    EXPECT_EQ(static_cast<TestMaterial*>(heldMaterial.Get())->name, "Stone");
    ComPtr<IZKRColor> halo;
    ASSERT_EQ(loaded->get_HaloColor(halo.Put()), S_OK);
    EXPECT_EQ(Argb(halo.Get()), Argb(Rgb(1, 2, 3).Get()));
    const Entry e = EntryAt(loaded.Get(), 0);
    EXPECT_EQ(static_cast<TestTextPainter*>(e.painter.Get())->name, "Label");
    EXPECT_EQ(static_cast<RecordingSymbol*>(e.symbol.Get())->name, "S");
    EXPECT_EQ(BoundsOf(e.textGeometry.Get()), Trelmar::DRect(0, 0, 5, 2));
    EXPECT_EQ(e.textGeometryType, zoltGeometryNull);  // SetPrimitive set it to 0
    EXPECT_EQ(e.geometryType, zoltGeometryPolyline);
}

TEST_F(GraphicPersistTest, OlderVersionsLeaveTheFieldsTheyLack) {
    // The values expected after loading. Where the version lacks a field, the row repeats what a
    // new graphic holds; version 1, for example, keeps align true and blending 1.
    struct Case {
        int16_t version;
        SHORT align;
        zoltZKRFillMode fill;
        ULONG blending;
        SHORT textOption;
        LONG prePass;
    };
    // The graphic loaded into holds: align -1, fill 0, blending 1, text
    // option 0, pre-pass 9; the stream holds 0, 1, 2, -1, 1.
    const Case cases[] = {
        {1, VARIANT_TRUE, zoltZKRFillModeAlternate, 1, VARIANT_FALSE, 9},
        {2, VARIANT_FALSE, zoltZKRFillModeWinding, 2, VARIANT_FALSE, 9},
        {3, VARIANT_FALSE, zoltZKRFillModeWinding, 2, VARIANT_TRUE, 9},
        {4, VARIANT_FALSE, zoltZKRFillModeWinding, 2, VARIANT_TRUE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const ComPtr<ZKR::ZKRGraphic> target = NewGraphic();
        // 9 differs both from the default 0 and from the 1 in the stream, so the test can tell a
        // mode left alone from one that was reset or loaded.
        target->SetHaloPrePass(9);
        std::vector<uint8_t> bytes = Header(c.version);
        // The entry count directly follows the last field of the version. A reader that took one
        // field too many would consume these four bytes and then run out of data, so the load
        // would fail.
        Append<uint32_t>(bytes, 0);
        ASSERT_EQ(LoadInto(target.Get(), bytes), S_OK);
        double value = 0;
        target->get_HaloSize(&value);
        EXPECT_EQ(value, 2.5);
        target->get_ShadowOffsetY(&value);
        EXPECT_EQ(value, -2);
        SHORT flag = 5;
        target->get_AlignToMapRotation(&flag);
        EXPECT_EQ(flag, c.align);
        zoltZKRFillMode fill{};
        target->get_GeometryConversionFillMode(&fill);
        EXPECT_EQ(fill, c.fill);
        zoltZKRGroupBlendingMode blending{};
        target->get_BlendingMode(&blending);
        EXPECT_EQ(ULONG(blending), c.blending);
        target->get_TextPainterOption(&flag);
        EXPECT_EQ(flag, c.textOption);
        EXPECT_EQ(target->HaloPrePassMode(), c.prePass);
    }
}

TEST_F(GraphicPersistTest, NewerVersionIsRefusedBeforeAnythingIsRead) {
    // The graphic is filled first, because an empty one could not show whether the refused load
    // had cleared it.
    const ComPtr<TestMaterial> material = TestMaterial::Create();
    G()->putref_Material(material.Get());
    ASSERT_EQ(G()->InsertPrimitive(0, nullptr, zoltGeometryNull, Sym(), 0), S_OK);
    // Header writes the fields of version 4 for a 5 as well, so the version number is the only
    // reason to refuse the block.
    std::vector<uint8_t> bytes = Header(5);
    Append<uint32_t>(bytes, 0);
    const ComPtr<IStream> stream = StreamOn(bytes);
    EXPECT_EQ(QueryAs<IPersistStream>(G())->Load(stream.Get()), ZKR_E_STREAMVERSION);
    ULARGE_INTEGER position{};
    ASSERT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position), S_OK);
    // Just the 16-bit version number has been consumed.
    EXPECT_EQ(position.QuadPart, 2u);
    ComPtr<IZKRMaterial> held;
    G()->get_Material(held.Put());
    EXPECT_TRUE(held);
    // The version check must come before the list is emptied; otherwise a graphic from a newer
    // version would destroy the content already there.
    EXPECT_EQ(CountOf(G()), 1);
}

TEST_F(GraphicPersistTest, TruncationAtAnyPointFails) {
    ASSERT_EQ(
        G()->InsertTextPrimitive(0, RectPath({0, 0, 4, 3}).Get(), zoltGeometryPolygon, Painter(),
                                 RectPath({1, 1, 2, 2}).Get(), zoltGeometryPolyline, 7),
        S_OK);
    // Gives the text entry a symbol as well, so the cuts below also fall inside each of the
    // entry's four objects.
    ASSERT_EQ(G()->SetPrimitive(0, RectPath({0, 0, 4, 3}).Get(), zoltGeometryPolygon,
                                FillSymbol(Rgb(1, 1, 1).Get()).Get(), 7),
              S_OK);
    G()->putref_HaloColor(Rgb(9, 9, 9).Get());
    const std::vector<uint8_t> bytes = Saved(G());
    // Runs from an empty stream up to one byte short of the whole block; the full length is left
    // out because it loads.
    for (size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        const ComPtr<ZKR::ZKRGraphic> target = NewGraphic();
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
        // Only failure is asked for, since a cut inside a nested object may come back with a code
        // of that object's own.
        EXPECT_TRUE(FAILED(LoadInto(target.Get(), cut)));
    }
    // A fixed-size field cut short is E_FAIL: here the last geometry type.
    const ComPtr<ZKR::ZKRGraphic> target = NewGraphic();
    // The last field takes four bytes, and three of them are left.
    EXPECT_EQ(LoadInto(target.Get(), {bytes.begin(), bytes.end() - 1}), E_FAIL);
    // What was read so far is kept: the one entry with its objects.
    ASSERT_EQ(CountOf(target.Get()), 1);
    EXPECT_TRUE(EntryAt(target.Get(), 0).symbol);
    // The layer stands before the geometry type in the stream, so it had been read when the load
    // failed.
    EXPECT_EQ(EntryAt(target.Get(), 0).layer, 7);
}

TEST_F(GraphicPersistTest, StoredCountIsCheckedAndEntriesAreAppendedAsRead) {
    // Three entries are there beforehand, so the count of 0 below shows that loading replaces the
    // list and does not add to it.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(G()->InsertPrimitive(-1, nullptr, zoltGeometryNull, Sym(), 0), S_OK);
    // Count 0: the graphic loads empty.
    std::vector<uint8_t> empty = Header(4);
    Append<uint32_t>(empty, 0);
    EXPECT_EQ(LoadInto(G(), empty), S_OK);
    EXPECT_EQ(CountOf(G()), 0);
    // Counts that do not fit the list are refused, nothing allocated for them.
    for (const uint32_t count : {0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        // An entry is put in before each load. The list is already emptied when the count is
        // refused, unlike with a refused version, where the entries stay.
        ASSERT_EQ(G()->InsertPrimitive(-1, nullptr, zoltGeometryNull, Sym(), 0), S_OK);
        std::vector<uint8_t> bytes = Header(4);
        Append<uint32_t>(bytes, count);
        EXPECT_EQ(LoadInto(G(), bytes), ZKR_E_OUTOFRANGE);
        EXPECT_EQ(CountOf(G()), 0);
    }
    // A count larger than the stream backs: the entries read are kept.
    std::vector<uint8_t> bytes = Header(4);
    // The largest count a signed 32-bit value can hold, so it passes the range check and the load
    // fails only when the data ends. 0x80000000 above is the first value to be refused.
    Append<uint32_t>(bytes, 0x7FFFFFFF);
    // Each pass writes one complete entry: four null objects, the text geometry type, the layer
    // (10, then 11) and the geometry type.
    for (int i = 0; i < 2; ++i) {
        for (int object = 0; object < 4; ++object)
            AppendNullObject(bytes);
        Append<uint32_t>(bytes, 0);
        Append<int32_t>(bytes, 10 + i);
        Append<uint32_t>(bytes, 0);
    }
    EXPECT_EQ(LoadInto(G(), bytes), E_FAIL);
    // Each entry is appended before it is filled: the third one stays empty.
    ASSERT_EQ(CountOf(G()), 3);
    EXPECT_EQ(EntryAt(G(), 1).layer, 11);
    EXPECT_EQ(EntryAt(G(), 2).layer, 0);
    // Reserving room for the stored count would ask for over two billion entries. A small capacity
    // shows that the list grows with the entries read, whatever number the stream claims.
    EXPECT_LT(graphic->Primitives().capacity(), 1000u);
}

TEST_F(GraphicPersistTest, SaveStopsAtTheFirstFailingWrite) {
    ASSERT_EQ(G()->InsertPrimitive(0, nullptr, zoltGeometryNull, Sym(), 0), S_OK);
    // The code of the failing part must come out of Save unchanged, which is why it is not E_FAIL,
    // the code the graphic gives for its own stream failures.
    symbol->Fail("Save", E_ACCESSDENIED);
    const ComPtr<IStream> stream = NewStream();
    EXPECT_EQ(QueryAs<IPersistStream>(G())->Save(stream.Get(), TRUE), E_ACCESSDENIED);
}

}  // namespace
}  // namespace ZKRTest
