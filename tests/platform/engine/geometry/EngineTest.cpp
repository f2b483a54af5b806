/*
 * Checks that geometries stay tied to the engine that made them, that each engine keeps its own
 * flags, and that classes and enumerators work through their interfaces. Engines come from
 * CreateEngine, from creation by class identifier or from the process, and are told apart by
 * object identity. The flags are read and set through the interface, except for the open-marker
 * state, which is set on the object behind it. Out values often start at 7 or -1, so that a call
 * that wrote nothing is noticed.
 */
#include "GeometryTestSupport.h"
#include "com/Instance.h"
#include "engine/geometry/EngineObject.h"

using namespace geotest;

namespace {

TEST(EngineTest, GeometriesKnowTheEngineThatMadeThem) {
    ComPtr<IZKREngine> engine;
    ASSERT_EQ(zolt::engine::CreateEngine(engine.Put()), S_OK);
    ComPtr<IZKRPath> path;
    ComPtr<IZKRMultiPath> multi;
    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(engine->CreatePath(path.Put()), S_OK);
    ASSERT_EQ(engine->CreateMultiPath(multi.Put()), S_OK);
    ASSERT_EQ(engine->CreateMultiPoint(points.Put()), S_OK);
    // The table holds plain pointers, so the smart pointers above must stay alive until the loop
    // is done. The types are 1 for a path, 2 for a multipath and 4 for a multipoint.
    const struct {
        IZKRGeometry* geometry;
        LONG type;
    } made[] = {{path.Get(), 1}, {multi.Get(), 2}, {points.Get(), 4}};
    for (const auto& m : made) {
        SCOPED_TRACE(m.type);
        LONG type = 0;
        ASSERT_EQ(m.geometry->get_GeometryType(&type), S_OK);
        EXPECT_EQ(type, m.type);
        // A null out pointer is accepted here, and a new geometry without points answers S_OK.
        EXPECT_EQ(m.geometry->IsEmpty(nullptr), S_OK);
        ComPtr<IZKREngine> owner;
        ASSERT_EQ(m.geometry->get_Engine(owner.Put()), S_OK);
        EXPECT_TRUE(IsSameObject(owner.Get(), engine.Get()));
        ComPtr<IZKRGeometry> clone;
        ASSERT_EQ(m.geometry->Clone(clone.Put()), S_OK);
        // A clone must name the same engine as its source; the process's engine in its place would
        // fail the identity check.
        ASSERT_EQ(clone->get_Engine(owner.Put()), S_OK);
        EXPECT_TRUE(IsSameObject(owner.Get(), engine.Get()));
    }
    // Paths a multipath holds belong to its engine too.
    ASSERT_EQ(multi->InsertPath(-1, Square(0, 0, 1).Get()), S_OK);
    ComPtr<IZKRPath> held;
    ASSERT_EQ(multi->get_Path(0, held.Put()), S_OK);
    ComPtr<IZKREngine> owner;
    ASSERT_EQ(held->get_Engine(owner.Put()), S_OK);
    EXPECT_TRUE(IsSameObject(owner.Get(), engine.Get()));
}

TEST(EngineTest, FlagsAreTheEnginesOwn) {
    ComPtr<IZKREngine> a, b;
    ASSERT_EQ(zolt::engine::CreateEngine(a.Put()), S_OK);
    ASSERT_EQ(zolt::engine::CreateEngine(b.Put()), S_OK);
    // The cast gives access to MarkerObjectDeferred and SetMarkerObjectOpen on the object itself.
    // It is unchecked, so it relies on CreateEngine handing out an EngineObject.
    auto& objectA = static_cast<zolt::engine::EngineObject&>(*a.Get());
    auto& objectB = static_cast<zolt::engine::EngineObject&>(*b.Get());
    VARIANT_BOOL v = 7;
    ASSERT_EQ(a->get_ExportGrouping(&v), S_OK);
    EXPECT_EQ(v, VARIANT_TRUE);
    ASSERT_EQ(a->get_Option26(&v), S_OK);
    EXPECT_EQ(v, VARIANT_FALSE);
    EXPECT_FALSE(objectA.MarkerObjectDeferred());
    ASSERT_EQ(a->put_ExportGrouping(VARIANT_FALSE), S_OK);
    ASSERT_EQ(a->put_Option25(VARIANT_TRUE), S_OK);
    ASSERT_EQ(a->get_ExportGrouping(&v), S_OK);
    EXPECT_EQ(v, VARIANT_FALSE);
    EXPECT_TRUE(objectA.MarkerObjectDeferred());
    ASSERT_EQ(a->get_Option26(&v), S_OK);
    EXPECT_EQ(v, VARIANT_FALSE) << "deferring a marker object opens none";
    // Only the first engine was changed, so the second must still show the starting values; flags
    // shared between engines would fail here.
    ASSERT_EQ(b->get_ExportGrouping(&v), S_OK);
    EXPECT_EQ(v, VARIANT_TRUE);
    EXPECT_FALSE(objectB.MarkerObjectDeferred());

    // Option26 is what the engine's canvas tells it, apart from Option25.
    objectA.SetMarkerObjectOpen(true);
    // Earlier Option25 was on while Option26 was off; here it is the other way round. Together the
    // two cases show that neither flag follows the other.
    ASSERT_EQ(a->put_Option25(VARIANT_FALSE), S_OK);
    ASSERT_EQ(a->get_Option26(&v), S_OK);
    EXPECT_EQ(v, VARIANT_TRUE);
    ASSERT_EQ(b->get_Option26(&v), S_OK);
    EXPECT_EQ(v, VARIANT_FALSE);
    objectA.SetMarkerObjectOpen(false);
    ASSERT_EQ(a->get_Option26(&v), S_OK);
    EXPECT_EQ(v, VARIANT_FALSE);
}

TEST(EngineTest, ClassesAreCreatableByIdentifier) {
    ComPtr<IZKREngine> engine;
    // PutVoid hands over an untyped pointer, so the interface identifier has to match the type of
    // the smart pointer; the compiler cannot check it.
    ASSERT_EQ(CoCreateInstance(CLSID_ZKREngine, nullptr, CLSCTX_ALL, iid_of<IZKREngine>(),
                               engine.PutVoid()),
              S_OK);
    ComPtr<IZKRPath> path;
    ASSERT_EQ(engine->CreatePath(path.Put()), S_OK);

    ComPtr<IZKRPath> byId;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPath, byId.Put()), S_OK);
    ComPtr<IZKREngine> owner;
    ASSERT_EQ(byId->get_Engine(owner.Put()), S_OK);  // the process's engine
    EXPECT_TRUE(IsSameObject(owner.Get(), zolt::engine::ProcessEngine()));
    ComPtr<IZKRMultiPath> multi;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRMultiPath, multi.Put()), S_OK);
    ComPtr<IZKRMultiPoint> points;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRMultiPoint, points.Put()), S_OK);
    // The path made above serves as the outer object. The class takes no outer object and must
    // answer CLASS_E_NOAGGREGATION.
    ComPtr<IUnknown> outer = QueryAs<IUnknown>(byId.Get());
    ComPtr<IZKRPath> aggregated;
    EXPECT_EQ(CoCreateInstance(CLSID_ZKRPath, outer.Get(), CLSCTX_ALL, iid_of<IZKRPath>(),
                               aggregated.PutVoid()),
              CLASS_E_NOAGGREGATION);
    // Every geometry persists.
    EXPECT_TRUE(QueryAs<IPersistStream>(byId.Get()));
    EXPECT_TRUE(QueryAs<IPersistStream>(multi.Get()));
    EXPECT_TRUE(QueryAs<IPersistStream>(points.Get()));
}

TEST(EngineTest, EnumeratorsWalkTheirListAndStartOverOnReset) {
    std::vector<ComPtr<IZKRGeometry>> list{ComPtr<IZKRGeometry>(Square(0, 0, 1).Get()),
                                           ComPtr<IZKRGeometry>(NewMultiPath().Get())};
    ComPtr<IZKRGeometryEnumerator> e;
    ASSERT_EQ(zolt::engine::CreateGeometryEnumerator(list, e.Put()), S_OK);
    // The second pass sees the list again only because of the Reset at the end of the first.
    // Without it, the enumerator would still be at its end and the types would come out empty.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<LONG> types;
        for (;;) {
            ComPtr<IZKRGeometry> g;
            // 7 counts as fetched in the test below, so an enumerator that reached its end without
            // writing the flag would not pass for one that ended properly.
            VARIANT_BOOL fetched = 7;
            const HRESULT hr = e->Next(g.Put(), &fetched);
            if (!fetched) {
                EXPECT_EQ(hr, S_FALSE);
                EXPECT_FALSE(g);
                break;
            }
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(fetched, VARIANT_TRUE);
            LONG type = 0;
            ASSERT_EQ(g->get_GeometryType(&type), S_OK);
            types.push_back(type);
        }
        EXPECT_EQ(types, (std::vector<LONG>{1, 2}));
        ASSERT_EQ(e->Reset(), S_OK);
    }

    ComPtr<IZKRPathEnum> paths;
    // An empty list still makes a working enumerator: it counts 0 and is at its end from the first
    // Next.
    ASSERT_EQ(zolt::engine::CreatePathEnumerator({}, paths.Put()), S_OK);
    LONG count = -1;
    ASSERT_EQ(paths->Query5(&count), S_OK);
    EXPECT_EQ(count, 0);
    ComPtr<IZKRPath> none;
    // The fetched flag may be left out; S_FALSE alone then tells the caller that the list has
    // ended.
    EXPECT_EQ(paths->Next(none.Put(), nullptr), S_FALSE);
}

}  // namespace
