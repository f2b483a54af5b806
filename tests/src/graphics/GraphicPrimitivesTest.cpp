// The graphic's primitives: index rules of the inserts and setters, the
// geometry intake (clone, host conversion with the fill mode, the envelope
// shared as text frame, the painter's conversion), the conversion engine,
// point appends and the bulk geometry operations.
#include <functional>
#include <string>

#include "GraphicTestSupport.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Three symbol entries labelled by their layers 0, 1, 2.
class ThreeEntriesTest : public GraphicTest {
protected:
    // The base set-up has to run first, because the inserts already go through the fixture's
    // graphic and symbol.
    void SetUp() override {
        GraphicTest::SetUp();
        // Index -1 appends, so after the loop the entry at position i carries layer i. The tests
        // below rely on that match and on a count of 3.
        for (LONG layer = 0; layer < 3; ++layer)
            ASSERT_EQ(G()->InsertPrimitive(-1, RectPath({0, 0, 1, 1}).Get(), zoltGeometryPolygon,
                                           Sym(), layer),
                      S_OK);
    }
    // Reads the layers back in list order through the graphic's own readers, so a test can compare
    // the whole order with one vector, such as {0, 9, 1, 2} after an insert at 1.
    std::vector<LONG> Layers() {
        std::vector<LONG> layers;
        for (LONG i = 0; i < CountOf(G()); ++i)
            layers.push_back(EntryAt(G(), i).layer);
        return layers;
    }
};

// For an insert, -1 and any index at or past the count mean append, while an index inside the list
// puts the new entry in front of the one that stood there. Nothing is refused, unlike with the
// setters in the next test.
TEST_F(ThreeEntriesTest, InsertPositionFollowsTheIndex) {
    struct Case {
        LONG index;
        // The expected order after the insert. The new entry is recognised by layer 9, which none
        // of the first three entries uses.
        std::vector<LONG> layers;
    };
    // With three entries, 3 is the count itself and 40 lies far past it; both must end up where -1
    // does. Index 1 pushes the old entries 1 and 2 back by one place.
    const Case cases[] = {
        {-1, {0, 1, 2, 9}}, {3, {0, 1, 2, 9}}, {40, {0, 1, 2, 9}},
        {0, {9, 0, 1, 2}},  {1, {0, 9, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The list is rebuilt for each insert, because the previous one left four entries. With
        // four, index 3 would land in front of the last entry instead of appending.
        ASSERT_EQ(G()->RemoveAllPrimitives(), S_OK);
        for (LONG layer = 0; layer < 3; ++layer)
            ASSERT_EQ(G()->InsertPrimitive(-1, nullptr, zoltGeometryNull, Sym(), layer), S_OK);
        // A null geometry is enough here, since the insert insists on a symbol but not on a
        // geometry, and the order alone is compared.
        EXPECT_EQ(G()->InsertPrimitive(c.index, nullptr, zoltGeometryNull, Sym(), 9), S_OK);
        EXPECT_EQ(Layers(), c.layers);
        // The text insert follows the same rule.
        ASSERT_EQ(G()->RemoveAllPrimitives(), S_OK);
        for (LONG layer = 0; layer < 3; ++layer)
            ASSERT_EQ(G()->InsertPrimitive(-1, nullptr, zoltGeometryNull, Sym(), layer), S_OK);
        // The same index goes through the text insert, which needs a painter in place of the
        // symbol and takes null for both of its geometries.
        EXPECT_EQ(G()->InsertTextPrimitive(c.index, nullptr, zoltGeometryNull, Painter(), nullptr,
                                           zoltGeometryNull, 9),
                  S_OK);
        EXPECT_EQ(Layers(), c.layers);
    }
}

// The setters accept 0 up to and including the count. The count itself appends, smaller indices
// overwrite, and both -1 and count + 1 are refused, so -1 does not mean append here as it does for
// the inserts.
TEST_F(ThreeEntriesTest, SettersAcceptIndicesUpToTheCountAndAppendThere) {
    using Call = std::function<HRESULT(LONG index)>;
    // Wrapping both setters as calls that take just the index lets one sequence of checks cover
    // them. The other arguments stay fixed, with layer 7 as the mark of a written entry.
    const std::pair<const char*, Call> setters[] = {
        {"SetPrimitive",
         [&](LONG i) { return G()->SetPrimitive(i, nullptr, zoltGeometryNull, Sym(), 7); }},
        {"SetTextPrimitive",
         [&](LONG i) {
             return G()->SetTextPrimitive(i, nullptr, zoltGeometryNull, Painter(), nullptr,
                                          zoltGeometryNull, 7);
         }},
    };
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        // The count is read again for each setter, because the first round leaves an appended
        // entry behind: the first setter starts from 3 entries, the second from 4.
        const LONG count = CountOf(G());
        // The expected report is named before the call that makes it, so each of the two refusals
        // gets its own announcement.
        ExpectReport("0");
        EXPECT_EQ(set(count + 1), E_INVALIDARG);
        ExpectReport("0");
        EXPECT_EQ(set(-1), E_INVALIDARG);
        EXPECT_EQ(CountOf(G()), count);
        // On the first round the count is 3, so this call creates entry 3 and the list grows to 4.
        EXPECT_EQ(set(count), S_OK);
        EXPECT_EQ(CountOf(G()), count + 1);
        EXPECT_EQ(EntryAt(G(), count).layer, 7);
        // Inside the list the entry is replaced, not inserted.
        EXPECT_EQ(set(1), S_OK);
        // The count stays at its value after the append, which shows that the call at index 1
        // overwrote an entry.
        EXPECT_EQ(CountOf(G()), count + 1);
        EXPECT_EQ(EntryAt(G(), 1).layer, 7);
    }
}

// Readers need an entry that exists, so their range ends at count - 1. Index 3, which a setter
// would take as an append, is refused here with three entries. The point appends follow the
// readers' rule, as they change a geometry already in the list.
TEST_F(ThreeEntriesTest, ReadersRefuseTheIndexAtTheCount) {
    Entry e;
    const std::pair<const char*, std::function<HRESULT(LONG)>> readers[] = {
        {"GetPrimitive",
         [&](LONG i) {
             // Just the geometry slot is supplied; the other out arguments are null. The refusal
             // must come from the index.
             return G()->GetPrimitive(i, e.geometry.Put(), nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
         }},
        {"AddPointPrimitiveGeometry",
         [&](LONG i) { return G()->AddPointPrimitiveGeometry(i, 1, 2); }},
        {"AddPointZPrimitiveGeometry",
         [&](LONG i) { return G()->AddPointZPrimitiveGeometry(i, 1, 2, 3); }},
    };
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        // The refused calls leave the list as it was, so 3 remains the count for all three
        // functions.
        for (LONG index : {3, -1}) {
            ExpectReport("0");
            EXPECT_EQ(read(index), E_INVALIDARG);
        }
    }
}

// An insert needs something to draw with: a symbol for InsertPrimitive, a painter for
// InsertTextPrimitive. A refused call must not leave a half-filled entry behind.
TEST_F(GraphicTest, InsertsRefuseAMissingSymbolOrPainter) {
    ExpectReport("symbol");
    EXPECT_EQ(
        G()->InsertPrimitive(0, RectPath({0, 0, 1, 1}).Get(), zoltGeometryPolygon, nullptr, 0),
        E_INVALIDARG);
    ExpectReport("textPainter");
    // The null geometries are not what is refused, since other tests insert with them
    // successfully; the missing painter is.
    EXPECT_EQ(G()->InsertTextPrimitive(0, nullptr, zoltGeometryNull, nullptr, nullptr,
                                       zoltGeometryNull, 0),
              E_INVALIDARG);
    // SetPrimitive at the count is the insert, with its refusal.
    ExpectReport("symbol");
    // The list is still empty, so index 0 equals the count and the setter takes the append path.
    // On an existing entry a null symbol is accepted, as SetPrimitiveKeepsTheTextPart shows.
    EXPECT_EQ(G()->SetPrimitive(0, nullptr, zoltGeometryNull, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(CountOf(G()), 0);
}

// A geometry that already belongs to the engine is cloned and the type number is stored as the
// caller gave it, even when it does not describe the object.
TEST_F(GraphicTest, EngineGeometryIsClonedWithTheCallersTypeUnchecked) {
    const ComPtr<IZKRPath> path = RectPath({1, 2, 3, 4});
    ASSERT_EQ(G()->InsertPrimitive(0, path.Get(), zoltGeometryType(99), Sym(), 5), S_OK);
    const Entry e = EntryAt(G(), 0);
    ASSERT_TRUE(e.geometry);
    // A different object with the same bounds proves a clone, so the caller can go on changing its
    // path without touching the graphic.
    EXPECT_FALSE(IsSameObject(e.geometry.Get(), path.Get()));
    EXPECT_EQ(BoundsOf(e.geometry.Get()), Trelmar::DRect(1, 2, 3, 4));
    // The value 99 comes back unchanged although the object is a rectangular path; nothing derives
    // the type from the geometry here.
    EXPECT_EQ(e.geometryType, zoltGeometryType(99));
    EXPECT_TRUE(IsSameObject(e.symbol.Get(), Sym()));
    // A plain insert leaves the text half of the entry empty: no painter, no text geometry and the
    // null type.
    EXPECT_FALSE(e.painter);
    EXPECT_FALSE(e.textGeometry);
    EXPECT_EQ(e.textGeometryType, zoltGeometryNull);
    EXPECT_EQ(e.layer, 5);
}

// For a host geometry the caller's type is ignored and replaced by the one the conversion finds.
// The caller says point here, and the square is stored as a polygon.
TEST_F(GraphicTest, HostGeometryIsConvertedWithItsOwnTypeAndTheFillMode) {
    for (const zoltZKRFillMode mode : {zoltZKRFillModeAlternate, zoltZKRFillModeWinding}) {
        SCOPED_TRACE(mode);
        // The fill mode must be set before the insert, because the conversion takes place during
        // the intake and the rule is stored in the resulting path.
        ASSERT_EQ(G()->put_GeometryConversionFillMode(mode), S_OK);
        // Inserting at 0 puts the newest entry in front, so entry 0 is the right one to read on
        // both rounds although the list grows.
        ASSERT_EQ(G()->InsertPrimitive(0, HostSquare(0, 0, 4).Get(), zoltGeometryPoint, Sym(), 0),
                  S_OK);
        const Entry e = EntryAt(G(), 0);
        EXPECT_EQ(e.geometryType, zoltGeometryPolygon);
        EXPECT_EQ(BoundsOf(e.geometry.Get()), Trelmar::DRect(0, 0, 4, 4));
        LONG rule = -1;
        ASSERT_EQ(QueryAs<IZKRPath>(e.geometry.Get())->get_FillRule(&rule), S_OK);
        EXPECT_EQ(rule, mode == zoltZKRFillModeWinding ? zoltZKRFillRuleWinding
                                                       : zoltZKRFillRuleAlternate);
    }
}

// An object that is neither an engine nor a host geometry does not fail the insert. The entry is
// created without a geometry, and its type becomes null in spite of the polygon passed in.
TEST_F(GraphicTest, UnusableGeometryArgumentGivesNoGeometry) {
    // A symbol is neither geometry.
    ASSERT_EQ(G()->InsertPrimitive(0, Sym(), zoltGeometryPolygon, Sym(), 0), S_OK);
    const Entry e = EntryAt(G(), 0);
    EXPECT_FALSE(e.geometry);
    EXPECT_EQ(e.geometryType, zoltGeometryNull);
}

TEST_F(GraphicTest, FailingIntakeLeavesTheListUnchanged) {
    // The code given here is what cloning this double fails with, so finding the same code in the
    // insert's result shows that the error is passed through unchanged.
    const ComPtr<UncloneableGeometry> uncloneable =
        MakeComObject<UncloneableGeometry>(E_ACCESSDENIED);
    EXPECT_EQ(G()->InsertPrimitive(0, uncloneable.Get(), zoltGeometryPolygon, Sym(), 0),
              E_ACCESSDENIED);
    // The converter refuses an unknown fill mode.
    ASSERT_EQ(G()->put_GeometryConversionFillMode(zoltZKRFillMode(7)), S_OK);
    // The property accepted the value 7 without complaint; the refusal first shows when a host
    // geometry has to be converted.
    EXPECT_EQ(G()->InsertPrimitive(0, HostSquare(0, 0, 1).Get(), zoltGeometryPolygon, Sym(), 0),
              E_INVALIDARG);
    // The text insert converts its host geometry with the same fill mode and so fails in the same
    // way.
    EXPECT_EQ(G()->InsertTextPrimitive(0, HostSquare(0, 0, 1).Get(), zoltGeometryPolygon, Painter(),
                                       nullptr, zoltGeometryNull, 0),
              E_INVALIDARG);
    EXPECT_EQ(CountOf(G()), 0);
}

// A host envelope given to the text insert serves as geometry and as text frame at once. If the
// caller brings a frame of its own, that frame is cloned instead. The painter is not asked to
// convert in either case.
TEST_F(GraphicTest, EnvelopeIsItsOwnTextFrameUnlessOneIsGiven) {
    const ComPtr<IGeometry> box = HostBox({0, 0, 8, 2});
    // Both type arguments are wrong on purpose: the entry must report the envelope type for the
    // geometry and for the text geometry.
    ASSERT_EQ(G()->InsertTextPrimitive(0, box.Get(), zoltGeometryPoint, Painter(), nullptr,
                                       zoltGeometryPolygon, 1),
              S_OK);
    const ComPtr<IZKRPath> frame = RectPath({1, 1, 5, 5});
    ASSERT_EQ(G()->InsertTextPrimitive(1, box.Get(), zoltGeometryPoint, Painter(), frame.Get(),
                                       zoltGeometryPolygon, 2),
              S_OK);
    const Entry shared = EntryAt(G(), 0);
    EXPECT_EQ(shared.geometryType, zoltGeometryEnvelope);
    // This is one shared object, not two equal copies. TransformGeometries has to respect that, or
    // the box would be moved twice.
    EXPECT_TRUE(IsSameObject(shared.geometry.Get(), shared.textGeometry.Get()));
    EXPECT_EQ(BoundsOf(shared.textGeometry.Get()), Trelmar::DRect(0, 0, 8, 2));
    EXPECT_EQ(shared.textGeometryType, zoltGeometryEnvelope);
    const Entry framed = EntryAt(G(), 1);
    EXPECT_EQ(BoundsOf(framed.geometry.Get()), Trelmar::DRect(0, 0, 8, 2));
    EXPECT_FALSE(IsSameObject(framed.textGeometry.Get(), frame.Get()));
    EXPECT_EQ(BoundsOf(framed.textGeometry.Get()), Trelmar::DRect(1, 1, 5, 5));
    // The text type is the envelope's even with a separate frame: neither the polygon type from
    // the caller nor the path passed as the frame decides it.
    EXPECT_EQ(framed.textGeometryType, zoltGeometryEnvelope);
    EXPECT_TRUE(IsSameObject(framed.painter.Get(), Painter()));
    EXPECT_FALSE(framed.symbol);
    EXPECT_EQ(painter->conversions, 0);
}

// For a host geometry that is not an envelope, the painter supplies both the text geometry and its
// type. The frame and the text type from the caller are dropped.
TEST_F(GraphicTest, OtherHostGeometryGetsThePaintersTextGeometry) {
    // The scripted rectangle differs from the square {0 0 4 4} and from the passed frame {0 0 1
    // 1}, so the bounds read back tell which of the three was stored.
    painter->converted = RectPath({10, 10, 20, 12});
    painter->convertedType = zoltGeometryPolyline;
    const ComPtr<IGeometry> square = HostSquare(0, 0, 4);
    ASSERT_EQ(G()->InsertTextPrimitive(0, square.Get(), zoltGeometryPoint, Painter(),
                                       RectPath({0, 0, 1, 1}).Get(), zoltGeometryPoint, 3),
              S_OK);
    const Entry e = EntryAt(G(), 0);
    EXPECT_EQ(e.geometryType, zoltGeometryPolygon);
    EXPECT_EQ(BoundsOf(e.textGeometry.Get()), Trelmar::DRect(10, 10, 20, 12));
    EXPECT_EQ(e.textGeometryType, zoltGeometryPolyline);
    EXPECT_EQ(painter->conversions, 1);
    // The painter receives the caller's original host object, not the path converted from it for
    // the entry.
    EXPECT_TRUE(IsSameObject(painter->lastHost, square.Get()));
    // The graphic's own engine, made for the intake, is handed on.
    EXPECT_NE(painter->lastEngine, nullptr);
    EXPECT_THAT(log->Lines(), ElementsAre("P.ConvertGeometry(engine, 4)"));

    // A failing painter ends the insert with its own error. The count of 1 afterwards is the entry
    // from the successful insert above.
    painter->Fail("ConvertGeometry", E_ABORT);
    EXPECT_EQ(G()->InsertTextPrimitive(0, square.Get(), zoltGeometryPoint, Painter(), nullptr,
                                       zoltGeometryPoint, 3),
              E_ABORT);
    EXPECT_EQ(CountOf(G()), 1);
}

// With an engine geometry the painter is left out: the caller's frame is cloned and keeps the type
// the caller gave, polyline here. This is the opposite of the host case above.
TEST_F(GraphicTest, EngineGeometryTextInsertClonesTheGivenFrame) {
    const ComPtr<IZKRPath> frame = RectPath({2, 2, 3, 3});
    ASSERT_EQ(G()->InsertTextPrimitive(0, RectPath({0, 0, 1, 1}).Get(), zoltGeometryPolygon,
                                       Painter(), frame.Get(), zoltGeometryPolyline, 0),
              S_OK);
    const Entry e = EntryAt(G(), 0);
    EXPECT_EQ(e.geometryType, zoltGeometryPolygon);
    EXPECT_FALSE(IsSameObject(e.textGeometry.Get(), frame.Get()));
    EXPECT_EQ(BoundsOf(e.textGeometry.Get()), Trelmar::DRect(2, 2, 3, 3));
    EXPECT_EQ(e.textGeometryType, zoltGeometryPolyline);
    EXPECT_EQ(painter->conversions, 0);
}

// On an existing entry SetPrimitive replaces the geometry, its type, the symbol and the layer, and
// leaves the painter and the text geometry alone. One entry can thus hold both a symbol part and a
// text part.
TEST_F(GraphicTest, SetPrimitiveKeepsTheTextPart) {
    const ComPtr<IZKRPath> frame = RectPath({2, 2, 3, 3});
    ASSERT_EQ(G()->InsertTextPrimitive(0, nullptr, zoltGeometryNull, Painter(), frame.Get(),
                                       zoltGeometryPolyline, 0),
              S_OK);
    ASSERT_EQ(G()->SetPrimitive(0, RectPath({0, 0, 4, 4}).Get(), zoltGeometryPolygon, Sym(), 6),
              S_OK);
    const Entry e = EntryAt(G(), 0);
    EXPECT_TRUE(IsSameObject(e.symbol.Get(), Sym()));
    EXPECT_EQ(BoundsOf(e.geometry.Get()), Trelmar::DRect(0, 0, 4, 4));
    EXPECT_EQ(e.geometryType, zoltGeometryPolygon);
    EXPECT_TRUE(IsSameObject(e.painter.Get(), Painter()));
    EXPECT_EQ(BoundsOf(e.textGeometry.Get()), Trelmar::DRect(2, 2, 3, 3));
    // An entry has a single layer for both parts, so the setter's 6 replaces the 0 given with the
    // text insert.
    EXPECT_EQ(e.layer, 6);
    // A null geometry and symbol clear the symbol part only.
    ASSERT_EQ(G()->SetPrimitive(0, nullptr, zoltGeometryPolygon, nullptr, 0), S_OK);
    // Index 0 is below the count, so this was a replacement, and a null symbol is then a valid way
    // to clear the part.
    const Entry cleared = EntryAt(G(), 0);
    EXPECT_FALSE(cleared.geometry);
    EXPECT_FALSE(cleared.symbol);
    EXPECT_TRUE(cleared.painter);
    EXPECT_TRUE(cleared.textGeometry);
}

// The counterpart of the previous test. The symbol survives, but the geometry is common to both
// parts, so the text setter replaces it: {0 0 4 4} becomes {0 0 5 5}, and its type changes from
// polygon to polyline.
TEST_F(GraphicTest, SetTextPrimitiveKeepsTheSymbolPart) {
    ASSERT_EQ(G()->InsertPrimitive(0, RectPath({0, 0, 4, 4}).Get(), zoltGeometryPolygon, Sym(), 1),
              S_OK);
    const ComPtr<IZKRPath> frame = RectPath({1, 1, 2, 2});
    ASSERT_EQ(G()->SetTextPrimitive(0, RectPath({0, 0, 5, 5}).Get(), zoltGeometryPolyline,
                                    Painter(), frame.Get(), zoltGeometryPolygon, 2),
              S_OK);
    const Entry e = EntryAt(G(), 0);
    EXPECT_TRUE(IsSameObject(e.symbol.Get(), Sym()));
    EXPECT_EQ(BoundsOf(e.geometry.Get()), Trelmar::DRect(0, 0, 5, 5));
    EXPECT_EQ(e.geometryType, zoltGeometryPolyline);
    EXPECT_EQ(BoundsOf(e.textGeometry.Get()), Trelmar::DRect(1, 1, 2, 2));
    EXPECT_EQ(e.textGeometryType, zoltGeometryPolygon);
    EXPECT_EQ(e.layer, 2);
}

TEST_F(GraphicTest, SetTextPrimitiveWithAHostEnvelopeSharesItAsTextFrame) {
    // The entry starts with a frame of its own, {1 1 2 2}, so that the setter has something to
    // replace. Passing null as the frame must not keep the old one.
    ASSERT_EQ(G()->InsertTextPrimitive(0, nullptr, zoltGeometryNull, Painter(),
                                       RectPath({1, 1, 2, 2}).Get(), zoltGeometryPolygon, 0),
              S_OK);
    ASSERT_EQ(G()->SetTextPrimitive(0, HostBox({0, 0, 6, 3}).Get(), zoltGeometryPoint, Painter(),
                                    nullptr, zoltGeometryPolyline, 0),
              S_OK);
    const Entry e = EntryAt(G(), 0);
    EXPECT_TRUE(IsSameObject(e.geometry.Get(), e.textGeometry.Get()));
    EXPECT_EQ(e.geometryType, zoltGeometryEnvelope);
    EXPECT_EQ(e.textGeometryType, zoltGeometryEnvelope);
    EXPECT_EQ(painter->conversions, 0);
}

TEST_F(GraphicTest, SetTextPrimitiveWithOtherHostGeometryAsksThePainter) {
    // Inserting without a geometry needs no conversion by the painter, so the single conversion
    // counted at the end belongs to the setter.
    ASSERT_EQ(G()->InsertTextPrimitive(0, nullptr, zoltGeometryNull, Painter(),
                                       RectPath({1, 1, 2, 2}).Get(), zoltGeometryPolygon, 0),
              S_OK);
    painter->converted = RectPath({7, 7, 9, 8});
    painter->convertedType = zoltGeometryPolyline;
    ASSERT_EQ(G()->SetTextPrimitive(0, HostSquare(0, 0, 2).Get(), zoltGeometryPoint, Painter(),
                                    RectPath({0, 0, 1, 1}).Get(), zoltGeometryPoint, 0),
              S_OK);
    const Entry e = EntryAt(G(), 0);
    EXPECT_EQ(e.geometryType, zoltGeometryPolygon);
    EXPECT_EQ(BoundsOf(e.textGeometry.Get()), Trelmar::DRect(7, 7, 9, 8));
    EXPECT_EQ(e.textGeometryType, zoltGeometryPolyline);
    EXPECT_EQ(painter->conversions, 1);
}

// The new geometry has to be obtained before anything is written to the entry. Every argument
// differs from the stored value, down to a null painter and layer 9, so a write made too early
// would show in the checks.
TEST_F(GraphicTest, SetTextPrimitiveWithAFailingCloneKeepsTheEntry) {
    ASSERT_EQ(G()->InsertTextPrimitive(0, RectPath({0, 0, 4, 4}).Get(), zoltGeometryPolygon,
                                       Painter(), nullptr, zoltGeometryNull, 3),
              S_OK);
    const ComPtr<UncloneableGeometry> uncloneable = MakeComObject<UncloneableGeometry>(E_ABORT);
    EXPECT_EQ(G()->SetTextPrimitive(0, uncloneable.Get(), zoltGeometryPolyline, nullptr, nullptr,
                                    zoltGeometryNull, 9),
              E_ABORT);
    const Entry e = EntryAt(G(), 0);
    EXPECT_EQ(BoundsOf(e.geometry.Get()), Trelmar::DRect(0, 0, 4, 4));
    EXPECT_EQ(e.geometryType, zoltGeometryPolygon);
    EXPECT_TRUE(e.painter);
    EXPECT_EQ(e.layer, 3);
}

// Both a null argument and an object that is no geometry clear the stored geometry and set its
// type to null, and the call still succeeds.
TEST_F(GraphicTest, SetTextPrimitiveWithoutUsableGeometryClearsIt) {
    ASSERT_EQ(G()->InsertTextPrimitive(0, RectPath({0, 0, 4, 4}).Get(), zoltGeometryPolygon,
                                       Painter(), nullptr, zoltGeometryNull, 0),
              S_OK);
    // The casts give both list elements the type IUnknown*, without which the type of the braced
    // list could not be deduced.
    for (IUnknown* argument : {static_cast<IUnknown*>(nullptr), static_cast<IUnknown*>(Sym())}) {
        // A fresh entry goes in at 0 on each round, so there is a geometry to lose before the
        // setter runs.
        ASSERT_EQ(G()->InsertTextPrimitive(0, RectPath({0, 0, 4, 4}).Get(), zoltGeometryPolygon,
                                           Painter(), nullptr, zoltGeometryNull, 0),
                  S_OK);
        ASSERT_EQ(G()->SetTextPrimitive(0, argument, zoltGeometryPolygon, Painter(), nullptr,
                                        zoltGeometryNull, 0),
                  S_OK);
        const Entry e = EntryAt(G(), 0);
        EXPECT_FALSE(e.geometry);
        EXPECT_EQ(e.geometryType, zoltGeometryNull);
    }
}

// The engine is requested with the first host geometry and kept by the graphic, so later inserts
// and setters reuse it.
TEST_F(GraphicTest, ConversionEngineIsMadeOnceAndKept) {
    // The counting factory must exist before the first host geometry arrives, as that is when the
    // engine is requested.
    const ComPtr<CountingEngineFactory> factory = MakeComObject<CountingEngineFactory>();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(G()->InsertPrimitive(-1, HostSquare(i, 0, 1).Get(), zoltGeometryNull, Sym(), 0),
                  S_OK);
    ASSERT_EQ(G()->SetTextPrimitive(0, HostSquare(0, 0, 1).Get(), zoltGeometryNull, Painter(),
                                    nullptr, zoltGeometryNull, 0),
              S_OK);
    // Six host geometries were converted, five by inserts and one by the setter, with one request
    // between them.
    EXPECT_EQ(factory->engineRequests, 1);
    // Engine geometries need no engine.
    const ComPtr<ZKR::ZKRGraphic> other = NewGraphic();
    ASSERT_EQ(other->InsertPrimitive(-1, RectPath({0, 0, 1, 1}).Get(), zoltGeometryNull, Sym(), 0),
              S_OK);
    // The second graphic had no engine yet, so a request made for its path would have raised the
    // count to 2.
    EXPECT_EQ(factory->engineRequests, 1);
    factory->Uninstall();
}

TEST_F(GraphicTest, FailingEngineCreationLeavesTheListUnchanged) {
    const ComPtr<CountingEngineFactory> factory = MakeComObject<CountingEngineFactory>();
    factory->engineResult = E_OUTOFMEMORY;
    EXPECT_EQ(G()->InsertPrimitive(-1, HostSquare(0, 0, 1).Get(), zoltGeometryNull, Sym(), 0),
              E_OUTOFMEMORY);
    EXPECT_EQ(CountOf(G()), 0);
    // An engine geometry is cloned without a conversion engine, so this insert works while the
    // factory is still failing.
    ASSERT_EQ(G()->InsertPrimitive(-1, RectPath({0, 0, 1, 1}).Get(), zoltGeometryPolygon, Sym(), 4),
              S_OK);
    EXPECT_EQ(G()->SetPrimitive(0, HostSquare(0, 0, 1).Get(), zoltGeometryNull, Sym(), 0),
              E_OUTOFMEMORY);
    EXPECT_EQ(G()->SetTextPrimitive(0, HostSquare(0, 0, 1).Get(), zoltGeometryNull, Painter(),
                                    nullptr, zoltGeometryNull, 0),
              E_OUTOFMEMORY);
    // After two failed setters the entry still has the path, the layer 4 and no painter: nothing
    // of either call was stored.
    const Entry e = EntryAt(G(), 0);
    EXPECT_EQ(BoundsOf(e.geometry.Get()), Trelmar::DRect(0, 0, 1, 1));
    EXPECT_EQ(e.layer, 4);
    EXPECT_FALSE(e.painter);
    // The next conversion tries again.
    factory->engineResult = S_OK;
    EXPECT_EQ(G()->InsertPrimitive(-1, HostSquare(0, 0, 1).Get(), zoltGeometryNull, Sym(), 0),
              S_OK);
    // Each of the three failed conversions asked the factory, and so did the successful one, which
    // gives 4. A failure is therefore not remembered, and the path insert in between added
    // nothing.
    EXPECT_EQ(factory->engineRequests, 4);
    factory->Uninstall();
}

// The three entries cover a path, an entry without a geometry and a multipoint. All indices used
// are valid, so the two refusals are about what the entry holds.
TEST_F(GraphicTest, PointAppendsReachOnlyMultipoints) {
    ASSERT_EQ(G()->InsertPrimitive(-1, RectPath({0, 0, 1, 1}).Get(), zoltGeometryPolygon, Sym(), 0),
              S_OK);
    ASSERT_EQ(G()->InsertPrimitive(-1, nullptr, zoltGeometryNull, Sym(), 0), S_OK);
    ASSERT_EQ(G()->InsertPrimitive(-1, Points({{1, 1}}).Get(), zoltGeometryMultipoint, Sym(), 0),
              S_OK);
    EXPECT_EQ(G()->AddPointPrimitiveGeometry(0, 5, 5), E_INVALIDARG);
    EXPECT_EQ(G()->AddPointZPrimitiveGeometry(1, 5, 5, 1), E_INVALIDARG);
    EXPECT_EQ(G()->AddPointPrimitiveGeometry(2, 5, 6), S_OK);
    EXPECT_EQ(G()->AddPointZPrimitiveGeometry(2, -3, 2, 7), S_OK);
    const Entry e = EntryAt(G(), 2);
    const ComPtr<IZKRMultiPoint> points = QueryAs<IZKRMultiPoint>(e.geometry.Get());
    ASSERT_TRUE(points);
    LONG count = 0;
    ASSERT_EQ(points->Query25(&count), S_OK);
    // One point from the insert plus the two appended, one of them with a z value.
    EXPECT_EQ(count, 3);
    // The points are (1, 1), (5, 6) and (-3, 2): x runs from -3 to 5 and y from 1 to 6.
    EXPECT_EQ(BoundsOf(e.geometry.Get()), Trelmar::DRect(-3, 1, 5, 6));
    EXPECT_EQ(e.geometryType, zoltGeometryMultipoint);
}

// Clearing the list must drop the references its entries hold without giving back the memory, so
// that refilling needs no new allocation up to the old size.
TEST_F(GraphicTest, RemoveAllReleasesEveryEntryAndKeepsTheBuffer) {
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(G()->InsertPrimitive(-1, nullptr, zoltGeometryNull, Sym(), i), S_OK);
    const size_t capacity = graphic->Primitives().capacity();
    EXPECT_GT(capacity, 16u);
    ASSERT_EQ(G()->RemoveAllPrimitives(), S_OK);
    EXPECT_EQ(CountOf(G()), 0);
    EXPECT_EQ(graphic->Primitives().capacity(), capacity);
    // Only the test holds the symbol again.
    EXPECT_EQ(symbol->AddRef(), 2u);
    // Balances the AddRef used to read the count. Its result of 2 is the test's own reference plus
    // the probe itself; any of the 20 entries still holding the symbol would have raised it.
    symbol->Release();
}

TEST_F(GraphicTest, ReleaseGeometriesKeepsSymbolsPaintersLayersAndTypes) {
    ASSERT_EQ(
        G()->InsertTextPrimitive(-1, RectPath({0, 0, 1, 1}).Get(), zoltGeometryPolygon, Painter(),
                                 RectPath({0, 0, 2, 2}).Get(), zoltGeometryPolyline, 4),
        S_OK);
    // Adds a symbol to the text entry, whose painter and frame stay, so one entry holds everything
    // that the release must keep or drop.
    ASSERT_EQ(G()->SetPrimitive(0, RectPath({0, 0, 1, 1}).Get(), zoltGeometryPolygon, Sym(), 4),
              S_OK);
    ASSERT_EQ(G()->ReleaseGeometries(), S_OK);
    const Entry e = EntryAt(G(), 0);
    EXPECT_FALSE(e.geometry);
    EXPECT_FALSE(e.textGeometry);
    // Without geometries the types read as 0; the stored ones come back with them.
    EXPECT_EQ(e.geometryType, zoltGeometryNull);
    EXPECT_TRUE(e.symbol);
    EXPECT_TRUE(e.painter);
    EXPECT_EQ(e.layer, 4);
    // Reading the stored entry directly shows that the polygon type is still there; GetPrimitive
    // reports null just while the geometry is missing.
    EXPECT_EQ(graphic->Primitives()[0].geometryType, zoltGeometryPolygon);
}

TEST_F(GraphicTest, TransformGeometriesMovesEachHeldObjectOnce) {
    // Entry 0 holds the same envelope as geometry and as text geometry, which is the case where a
    // simple walk over both would move it twice.
    ASSERT_EQ(G()->InsertTextPrimitive(-1, HostBox({0, 0, 2, 2}).Get(), zoltGeometryNull, Painter(),
                                       nullptr, zoltGeometryNull, 0),
              S_OK);
    ASSERT_EQ(
        G()->InsertTextPrimitive(-1, RectPath({0, 0, 1, 1}).Get(), zoltGeometryPolygon, Painter(),
                                 RectPath({5, 5, 6, 6}).Get(), zoltGeometryPolygon, 0),
        S_OK);
    const ComPtr<IZKRPath> mine = RectPath({0, 0, 1, 1});
    ASSERT_EQ(G()->InsertPrimitive(-1, mine.Get(), zoltGeometryPolygon, Sym(), 0), S_OK);
    const Trelmar::Transformation2D shift = Trelmar::Transformation2D::Translation(10, 20);
    ASSERT_EQ(G()->TransformGeometries(&shift), S_OK);
    // Shifted once, {0 0 2 2} becomes {10 20 12 22}. A second shift of the shared object would
    // have given {20 40 22 42}.
    EXPECT_EQ(BoundsOf(EntryAt(G(), 0).geometry.Get()), Trelmar::DRect(10, 20, 12, 22));
    EXPECT_EQ(BoundsOf(EntryAt(G(), 1).geometry.Get()), Trelmar::DRect(10, 20, 11, 21));
    // Entry 1 has two separate objects, and both must move: the frame goes from {5 5 6 6} to {15
    // 25 16 26}.
    EXPECT_EQ(BoundsOf(EntryAt(G(), 1).textGeometry.Get()), Trelmar::DRect(15, 25, 16, 26));
    EXPECT_EQ(BoundsOf(EntryAt(G(), 2).geometry.Get()), Trelmar::DRect(10, 20, 11, 21));
    // The caller's object stays where it was.
    EXPECT_EQ(BoundsOf(mine.Get()), Trelmar::DRect(0, 0, 1, 1));
}

}  // namespace
}  // namespace ZKRTest
