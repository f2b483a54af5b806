// Gathering: the filter, points, paths and their crossing and curve
// objects, multipaths and multipoints, axis lines, grids, the buckets of
// the map scales and the references stored paths hold.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "AllocationFailure.h"
#include "SnapGatherSupport.h"
#include "com/ObjectCount.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "snapping/SnapCheck.h"
#include "support/SnapSystemDouble.h"

namespace zolt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double c_NaN = std::numeric_limits<double>::quiet_NaN();

// --- one table against the snap system and against its double ---

// What a filter or storing case needs of either system.
class GatherTarget {
public:
    // Targets are owned and deleted through unique_ptr<GatherTarget>, so without a virtual
    // destructor a derived target's ComPtr member would not be released properly.
    virtual ~GatherTarget() = default;
    // Sets the request that the next Store() calls work against. The snap system gets one more
    // request each time and moves its index to it, while the double overwrites the single request
    // it has, so a test may call this once per case on either.
    virtual void Request(Trelmar::DPoint cursorPage, double tolerancePage, ULONG kind,
                         bool constrained) = 0;
    // The pointer is borrowed: the target keeps the reference, so callers must not release it or
    // use it after the target is gone.
    virtual IZKRSnapSystem2DInternal2* Store() = 0;
    // Gives everything stored so far, oldest first, not just what the last call added.
    // AddSnapGeometryStoresByKind relies on that order to cut off the new part.
    virtual std::vector<std::string> Stored() = 0;
};

class RealTarget final : public GatherTarget {
public:
    // The scale comes first because the internal state is filed per map scale: UpdateInternalState
    // then creates the one for 1.0. At a scale without a state, Filter reports and answers
    // S_FALSE.
    explicit RealTarget(IZKRSnapSystem2D* snap) : m_snap(snap) {
        m_snap->put_MapScale(1.0);
        m_snap->UpdateInternalState();
    }
    void Request(Trelmar::DPoint cursor, double tolerance, ULONG kind, bool constrained) override {
        ZKRSnapRequest* request = SnapSystemTestRequest(cursor, tolerance);
        request->RequestKind = kind;
        // 0x1F leaves out the crossing type 0x20, whose curved paths need a canvas for their copy.
        // This target sets no canvas.
        request->SnapTypes = 0x1F;
        request->ConstraintEnabled = constrained ? -1 : 0;
        LONG count = 0;
        // The count read before the add is the index of the request about to be added: with two
        // requests present it is 2, and the new one lands at index 2. Reading it after the add
        // would give an index one past the end.
        m_snap->GetSnapRequestCount(&count);
        ASSERT_EQ(m_snap->AddSnapRequest(request), S_OK);
        m_snap->put_CurrentSnapRequestIndex(count);
        static_cast<ZKR::ZKRSnapSystem2D*>(m_snap)->UpdateCurrentRequest();
    }
    IZKRSnapSystem2DInternal2* Store() override {
        // Kept in a member because a raw pointer is returned; a local ComPtr would give its
        // reference back on return. Each call replaces the held reference with one to the same
        // snap system.
        m_store = QueryAs<IZKRSnapSystem2DInternal2>(m_snap);
        return m_store.Get();
    }
    std::vector<std::string> Stored() override {
        // The key must equal the map scale put in the constructor, since stored objects are filed
        // under the scale in force when they were added.
        return DescribeBucket(static_cast<ZKR::ZKRSnapSystem2D*>(m_snap)->SnapObjects()[1.0]);
    }
    static ZKRSnapRequest* SnapSystemTestRequest(Trelmar::DPoint cursor, double tolerance) {
        // Raw malloc memory with the request constructed in place, the value initialisation
        // setting the fields not assigned below to zero or their defaults. Memory obtained this
        // way has to be given back with free, never with delete.
        void* memory = std::malloc(sizeof(ZKRSnapRequest));
        auto* request = new (memory) ZKRSnapRequest{};
        request->CursorPosition = cursor;
        request->Tolerance = tolerance;
        return request;
    }

private:
    IZKRSnapSystem2D* m_snap;
    ComPtr<IZKRSnapSystem2DInternal2> m_store;
};

class DoubleTarget final : public GatherTarget {
public:
    void Request(Trelmar::DPoint cursor, double tolerance, ULONG kind, bool constrained) override {
        // Replaces the whole request, so nothing of the previous case is left over. The values
        // must stay in the order cursor, tolerance, kind, constrained, because they are assigned
        // by position.
        m_double->Request() = {cursor, tolerance, kind, constrained};
    }
    IZKRSnapSystem2DInternal2* Store() override { return m_double.Get(); }
    std::vector<std::string> Stored() override { return m_double->DescribeObjects(); }

private:
    ComPtr<SnapSystemDouble> m_double = SnapSystemDouble::Create();
};

// One cursor tried against one geometry. The tolerance is not a column: the test passes 1.0 for
// every row, and the expected types are worked out for that value.
struct FilterCase {
    const char* name;
    // A function rather than a ready object, because the table is filled during static
    // initialisation. The geometry is created only when the running test reaches its row.
    std::function<ComPtr<IZKRGeometry>()> geometry;
    Trelmar::DPoint cursor;
    ULONG kind;
    bool constrained;
    double factor;
    double value;
    zoltZKRSnapRequestType type;
};

ComPtr<IZKRGeometry> SquareGeometry() {
    return Geo(Square(0, 0, 10).Get());
}

// Two boxes decide each row. The geometry's box grows by the tolerance; the drawing's box grows
// per side by size * (factor - 1) / 2 + value + tolerance, and counts only if factor or value adds
// something. Kind 1 allows the geometry, 2 the symbol, 3 both. So x 11.5 with value 1 lies outside
// 11 but inside 12 and gives the symbol alone. An empty geometry has no box to grow, so even
// factor 2 and value 5 give nothing.
const FilterCase c_FilterCases[] = {
    // The square (0, 0)-(10, 10), tolerance 1: grown to (-1, -1)-(11, 11).
    {"cursor on the geometry",
     SquareGeometry,
     {5, 5},
     3,
     false,
     1,
     0,
     zoltZKRSnapRequestTypeGeometry},
    {"cursor on the grown edge",
     SquareGeometry,
     {11, -1},
     3,
     false,
     1,
     0,
     zoltZKRSnapRequestTypeGeometry},
    {"cursor just past the grown edge",
     SquareGeometry,
     {11.001, 5},
     3,
     false,
     1,
     0,
     zoltZKRSnapRequestTypeNone},
    // Factor 1 and value 0: the drawing reaches no further than the geometry.
    {"factor 1 value 0 never symbol",
     SquareGeometry,
     {11.5, 5},
     3,
     false,
     1,
     0,
     zoltZKRSnapRequestTypeNone},
    // Value 1 and the tolerance: (−2, −2)-(12, 12).
    {"within the drawing's reach",
     SquareGeometry,
     {11.5, 5},
     3,
     false,
     1,
     1,
     zoltZKRSnapRequestTypeSymbol},
    {"on both", SquareGeometry, {5, 5}, 3, false, 1, 1, zoltZKRSnapRequestTypeBoth},
    // Factor 1.2 grows each side by 10 * 0.1 = 1, plus the tolerance: up to 12.
    {"factor on the grown edge",
     SquareGeometry,
     {12, 5},
     3,
     false,
     1.2,
     0,
     zoltZKRSnapRequestTypeSymbol},
    {"factor just past it",
     SquareGeometry,
     {12.001, 5},
     3,
     false,
     1.2,
     0,
     zoltZKRSnapRequestTypeNone},
    {"kind 2 never gives the geometry",
     SquareGeometry,
     {5, 5},
     2,
     false,
     1,
     0,
     zoltZKRSnapRequestTypeNone},
    {"kind 2 gives the symbol",
     SquareGeometry,
     {5, 5},
     2,
     false,
     1,
     1,
     zoltZKRSnapRequestTypeSymbol},
    {"kind 1 never gives the symbol",
     SquareGeometry,
     {11.5, 5},
     1,
     false,
     1,
     1,
     zoltZKRSnapRequestTypeNone},
    {"an empty geometry",
     [] { return Geo(Polyline({}).Get()); },
     {0, 0},
     3,
     false,
     2,
     5,
     zoltZKRSnapRequestTypeNone},
    {"a point under the cursor",
     [] {
         // The numbers are x, y, z for each point, and the flag says whether the multipoint is Z
         // aware. The box has no size of its own, so only the tolerance gives it an area to hit.
         return Geo(Points({3, 3, 0}, false).Get());
     },
     {3, 3},
     3,
     false,
     1,
     0,
     zoltZKRSnapRequestTypeGeometry},
    {"a point under a constrained cursor",
     [] {
         // Same point, cursor and kind as the row before; only the constraint differs, so it alone
         // turns the answer to none. The row after this one shows that a path is not refused that
         // way.
         return Geo(Points({3, 3, 0}, false).Get());
     },
     {3, 3},
     3,
     true,
     1,
     0,
     zoltZKRSnapRequestTypeNone},
    {"a path under a constrained cursor",
     SquareGeometry,
     {5, 5},
     3,
     true,
     1,
     0,
     zoltZKRSnapRequestTypeGeometry},
};

// The page geometry decides what kind of object is stored and may not be null, while the map
// geometry may be. The expected list holds only what this row adds, in storing order.
struct StoreCase {
    const char* name;
    std::function<ComPtr<IZKRGeometry>()> map;
    std::function<ComPtr<IZKRGeometry>()> page;
    HRESULT hr;
    std::vector<std::string> stored;
};

// The rows share one target and run in order. A straight path is stored from the page side even
// beside a map path, hence 20 20 22 22 and not 0 0 10 10. A multipath lacking its map partner
// stores nothing yet still answers S_OK, so the return value alone does not tell whether objects
// were added.
const StoreCase c_StoreCases[] = {
    {"a path without its map path",
     [] { return ComPtr<IZKRGeometry>(); },
     SquareGeometry,
     S_OK,
     {"path {0 0 10 10}"}},
    {"a path beside its map path",
     SquareGeometry,
     [] { return Geo(Square(20, 20, 2).Get()); },
     S_OK,
     {"path {20 20 22 22}"}},
    {"a multipath without its map multipath",
     [] { return ComPtr<IZKRGeometry>(); },
     [] {
         return Geo(Parts({Square(0, 0, 1).Get(), Square(5, 5, 2).Get()}));
     },
     S_OK,
     {}},
    {"a multipath part by part",
     [] {
         return Geo(Parts({Square(0, 0, 1).Get(), Square(5, 5, 2).Get()}));
     },
     [] {
         return Geo(Parts({Square(0, 0, 1).Get(), Square(5, 5, 2).Get()}));
     },
     S_OK,
     {"path {0 0 1 1}", "path {5 5 7 7}"}},
    {"a multipoint point by point",
     [] { return ComPtr<IZKRGeometry>(); },
     [] {
         // Six numbers make two points. Their z values 7 and 8 do not appear in the descriptions;
         // MultipointsCarryZOnlyWhenZAware checks them.
         return Geo(Points({1, 2, 7, 3, 4, 8}, true));
     },
     S_OK,
     {"point {1 2}", "point {3 4}"}},
    {"another kind",
     [] { return ComPtr<IZKRGeometry>(); },
     [] { return Geo(MakeComObject<OtherGeometry>().Get()); },
     ZKR_E_UNSUPPORTEDGEOMETRY,
     {}},
};

// Runs each table against the snap system when the parameter is true and against SnapSystemDouble
// when it is false. A rule changed in one must be changed in the other, or the same row fails for
// one of the two.
class GatherTableTest : public SnapSystemTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // The base goes first, because RealTarget calls into Snap() from its constructor.
        SnapSystemTest::SetUp();
        if (GetParam())
            m_target = std::make_unique<RealTarget>(Snap());
        else
            m_target = std::make_unique<DoubleTarget>();
    }
    void TearDown() override {
        // The target goes before the base tears down, since RealTarget holds both a plain pointer
        // to the snap system and a counted reference on it.
        m_target.reset();
        SnapSystemTest::TearDown();
    }
    std::unique_ptr<GatherTarget> m_target;
};

TEST_P(GatherTableTest, FilterDecidesTheRequestType) {
    for (const FilterCase& c : c_FilterCases) {
        SCOPED_TRACE(c.name);
        m_target->Request(c.cursor, 1.0, c.kind, c.constrained);
        // Starts at a value other than none, so that a Filter that forgot to write its output
        // could not pass the rows that expect none.
        zoltZKRSnapRequestType type = static_cast<zoltZKRSnapRequestType>(7);
        const ComPtr<IZKRGeometry> geometry = c.geometry();
        const HRESULT hr = m_target->Store()->Filter(geometry.Get(), c.factor, c.value, &type);
        EXPECT_EQ(type, c.type);
        // S_FALSE is also a success code, so SUCCEEDED cannot tell a hit from a miss; callers have
        // to compare with S_OK or look at the type.
        EXPECT_EQ(hr, c.type != zoltZKRSnapRequestTypeNone ? S_OK : S_FALSE);
    }
}

TEST_P(GatherTableTest, AddSnapGeometryStoresByKind) {
    m_target->Request({0, 0}, 1.0, 3, false);
    size_t before = 0;
    for (const StoreCase& c : c_StoreCases) {
        SCOPED_TRACE(c.name);
        const ComPtr<IZKRGeometry> map = c.map();
        const ComPtr<IZKRGeometry> page = c.page();
        EXPECT_EQ(m_target->Store()->AddSnapGeometry(map.Get(), page.Get()), c.hr);
        const std::vector<std::string> all = m_target->Stored();
        // Guards the iterator arithmetic below, as begin() + before must not pass the end. The
        // first two rows store one object each, so the third starts with before at 2 and compares
        // an empty range; the multipath row then brings the size to 4.
        ASSERT_GE(all.size(), before);
        EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.stored);
        before = all.size();
    }
}

TEST_P(GatherTableTest, MissingArgumentsAreReportedAndAnswerSFalse) {
    m_target->Request({0, 0}, 1.0, 3, false);
    ExpectReport("requestType");
    EXPECT_EQ(m_target->Store()->Filter(SquareGeometry().Get(), 1, 0, nullptr), S_FALSE);
    ExpectReport("geometry");
    zoltZKRSnapRequestType type = static_cast<zoltZKRSnapRequestType>(7);
    // Without a geometry there is still somewhere to write the answer, so the type must become
    // none, unlike the call above that has no output at all.
    EXPECT_EQ(m_target->Store()->Filter(nullptr, 1, 0, &type), S_FALSE);
    EXPECT_EQ(type, zoltZKRSnapRequestTypeNone);
    ExpectReport("pageGeometry");
    EXPECT_EQ(m_target->Store()->AddSnapGeometry(SquareGeometry().Get(), nullptr), S_FALSE);
    EXPECT_THAT(m_target->Stored(), IsEmpty());
}

// The names replace the default numeric suffixes, so a failure shows at once which of the two
// systems broke a rule.
INSTANTIATE_TEST_SUITE_P(SystemAndDouble, GatherTableTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "System" : "Double"; });

// --- the filter on the snap system alone ---

TEST_F(SnapGatherTest, FilterMapsTheBoundsIntoPageUnits) {
    // A canvas scaling by 2: the square (0..10) covers 0..20 on the page, the
    // tolerance 1 becomes 2, so the page edge is 22 (map x 11).
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->put_Transformation(&twice);
    ASSERT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    ASSERT_EQ(Snap()->put_MapScale(2000), S_OK);
    // Comes after the canvas and the scale, so that the state filed for 2000 is built from the
    // doubling transformation.
    ASSERT_EQ(Snap()->UpdateInternalState(), S_OK);
    // In page units the three cursors are 21.8, 22.0 and 22.2 against the edge at 22: inside,
    // exactly on it, which still counts, and outside.
    for (const auto& [x, expected] : {std::pair{10.9, zoltZKRSnapRequestTypeGeometry},
                                      std::pair{11.0, zoltZKRSnapRequestTypeGeometry},
                                      std::pair{11.1, zoltZKRSnapRequestTypeNone}}) {
        SCOPED_TRACE(x);
        Current({x, 5}, 1.0);
        zoltZKRSnapRequestType type = zoltZKRSnapRequestTypeNone;
        Internal2()->Filter(SquareGeometry().Get(), 1, 0, &type);
        EXPECT_EQ(type, expected);
    }
    ASSERT_EQ(Snap()->putref_ZKRCanvas(nullptr), S_OK);
}

TEST_F(SnapGatherTest, FilterWithoutAStateOrARequestWritesTypeZero) {
    // Added while the state of c_Scale is in use, so the first half fails for want of a state and
    // not for want of a request.
    ZKRSnapRequest* request = Current({5, 5}, 1.0);
    (void)request;
    zoltZKRSnapRequestType type = static_cast<zoltZKRSnapRequestType>(3);
    ASSERT_EQ(Snap()->put_MapScale(5.0), S_OK);
    ExpectReport("itr != m_SnapSystemStateMap.end()");
    EXPECT_EQ(Internal2()->Filter(SquareGeometry().Get(), 1, 0, &type), S_FALSE);
    EXPECT_EQ(type, zoltZKRSnapRequestTypeNone);

    ASSERT_EQ(Snap()->put_MapScale(c_Scale), S_OK);
    // Set again because the first call already wrote none; otherwise the second check would pass
    // even if nothing were written.
    type = static_cast<zoltZKRSnapRequestType>(3);
    // Only index 0 exists, so 1 is one past the end. The scale is back at one with a state, which
    // leaves the request as the sole reason to refuse.
    ASSERT_EQ(Snap()->put_CurrentSnapRequestIndex(1), S_OK);
    ExpectReport(ZKR_SNAP_CURRENT_INDEX_TEXT);
    EXPECT_EQ(Internal2()->Filter(SquareGeometry().Get(), 1, 0, &type), S_FALSE);
    EXPECT_EQ(type, zoltZKRSnapRequestTypeNone);
}

// --- path objects ---

enum class PathIs { page, copy, map };

// One object a path is expected to give. The path column says whether it holds the page path
// itself, a separate copy of it, or the map path.
struct ObjectExpect {
    ULONG types;
    PathIs path;
};

struct PathCase {
    const char* name;
    bool curved;
    bool withMap;
    ULONG types;
    SHORT constraint;
    std::vector<ObjectExpect> objects;
};

// A straight path gives one object with all types and the page path. A curved path without a
// constraint is split: 0x20 goes to a copy, and the rest, 0x3F without 0x20 = 0x1F, to the map
// path, or to the page path if there is none. With any nonzero constraint it stays one object with
// all its types, on a copy. No types, no object.
const PathCase c_PathCases[] = {
    {"straight under 0x20", false, false, 0x20, 0, {{0x20, PathIs::page}}},
    {"straight under 0x3F beside a map path", false, true, 0x3F, 0, {{0x3F, PathIs::page}}},
    {"straight under a constraint", false, false, 0x3F, -1, {{0x3F, PathIs::page}}},
    {"curved under 0x20", true, false, 0x20, 0, {{0x20, PathIs::copy}}},
    {"curved under 0x3F", true, false, 0x3F, 0, {{0x20, PathIs::copy}, {0x1F, PathIs::page}}},
    {"curved under 0x3F beside a map path",
     true,
     true,
     0x3F,
     0,
     {{0x20, PathIs::copy}, {0x1F, PathIs::map}}},
    {"curved under 0x06", true, true, 0x06, 0, {{0x06, PathIs::map}}},
    {"curved under a constraint", true, true, 0x06, -1, {{0x06, PathIs::copy}}},
    {"curved under any constraint value", true, false, 0x3F, 1, {{0x3F, PathIs::copy}}},
    {"curved asking nothing", true, true, 0, 0, {}},
};

TEST_F(SnapGatherTest, PathsGiveTheirObjectsByCurvesTypesAndConstraint) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ASSERT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    for (const PathCase& c : c_PathCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Snap()->ClearSnapObjects(), S_OK);
        Current({0, 0}, 1.0, 3, c.types, c.constraint);
        const ComPtr<IZKRPath> page = c.curved ? Arch(0, 0) : Square(0, 0, 10);
        // The map arch sits at 100, 100, far from the page path, so the two cannot be mistaken for
        // each other by their bounds.
        const ComPtr<IZKRPath> map = c.withMap ? Arch(100, 100) : nullptr;
        EXPECT_EQ(Object()->AddSnapObject(map.Get(), page.Get()), S_OK);
        const ZKR::SnapObjectVector& stored = Bucket();
        ASSERT_EQ(stored.size(), c.objects.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            const ZKR::ZKRSnapObject& object = stored[i];
            EXPECT_EQ(object.Kind, ZKR::ZKRSnapObjectPath);
            EXPECT_EQ(object.SnapTypes, c.objects[i].types);
            EXPECT_EQ(object.PathInMapUnits, c.objects[i].path == PathIs::map);
            switch (c.objects[i].path) {
                case PathIs::page:
                    // Comparing pointers shows that the page path itself is stored by reference;
                    // equal bounds would not tell it from a copy.
                    EXPECT_EQ(object.Path.Get(), Geo(page.Get()).Get());
                    break;
                case PathIs::map:
                    EXPECT_EQ(object.Path.Get(), Geo(map.Get()).Get());
                    break;
                case PathIs::copy:
                    // An independent copy: the same figure, another object.
                    EXPECT_NE(object.Path.Get(), Geo(page.Get()).Get());
                    EXPECT_EQ(DescribeBounds(object.Path.Get()),
                              DescribeBounds(Geo(page.Get()).Get()));
                    break;
            }
        }
    }
    ASSERT_EQ(Snap()->putref_ZKRCanvas(nullptr), S_OK);
}

// The current request and the current type are read at the moment of storing. Both objects
// therefore carry index 1, the later request, and changing the type between the two calls makes
// the first count for the geometry and the second for the symbol. The ids stay -1 because no
// SnapGraphic call came before.
TEST_F(SnapGatherTest, ObjectsCarryTheRequestTheTypeAndTheIds) {
    Current({0, 0}, 1.0);
    Current({0, 0}, 1.0, 3, 0x05);
    ASSERT_EQ(Internal2()->put_CurrentSnapRequestType(zoltZKRSnapRequestTypeGeometry), S_OK);
    EXPECT_EQ(Internal2()->AddSnapGeometry(nullptr, SquareGeometry().Get()), S_OK);
    ASSERT_EQ(Internal2()->put_CurrentSnapRequestType(zoltZKRSnapRequestTypeSymbol), S_OK);
    Trelmar::DPoint at{2, 3};
    EXPECT_EQ(Internal2()->AddPoint(&at, 4.5, -1), S_OK);

    const ZKR::SnapObjectVector& stored = Bucket();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].RequestIndex, 1);
    EXPECT_TRUE(stored[0].AddedForGeometry);
    EXPECT_EQ(stored[0].SnapTypes, 0x05u);
    EXPECT_EQ(stored[0].Id1, -1);
    EXPECT_EQ(stored[0].Id2, -1);
    const ZKR::ZKRSnapObject& point = stored[1];
    EXPECT_EQ(point.Kind, ZKR::ZKRSnapObjectPoint);
    EXPECT_EQ(point.RequestIndex, 1);
    EXPECT_FALSE(point.AddedForGeometry);
    EXPECT_FALSE(point.PathInMapUnits);
    EXPECT_FALSE(point.Path);
    EXPECT_EQ(point.SnapTypes, 0x05u);
    EXPECT_EQ(point.Point.x, 2.0);
    EXPECT_EQ(point.Point.y, 3.0);
    EXPECT_EQ(point.Z, 4.5);
    EXPECT_EQ(point.HasZ, -1);
}

TEST_F(SnapGatherTest, ACurvedCrossingWithoutACanvasIsReportedAndStillStored) {
    Current({0, 0}, 1.0, 3, 0x20);
    ExpectReport("m_ipCanvas");
    EXPECT_EQ(Object()->AddSnapObject(nullptr, Arch(0, 0).Get()), S_OK);
    ASSERT_EQ(Bucket().size(), 1u);
    EXPECT_EQ(Bucket()[0].SnapTypes, 0x20u);
    // ExpectReport is given the checked expression; the message text is compared separately
    // through the records. Exactly one record also shows that the missing canvas is reported once.
    const auto records = Reports().Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].message, "Canvas is null pointer!");
}

TEST_F(SnapGatherTest, AFailedCopyIsReturnedThroughBothRoutesAndStoresNothing) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ASSERT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    Current({0, 0}, 1.0, 3, 0x3F);
    const ComPtr<IZKRPath> arch = Arch(0, 0);
    const ComPtr<IZKRGeometry> page = Geo(arch.Get());
    // Both multipaths are built before the failure is armed, so their own allocations cannot use
    // it up.
    const ComPtr<IZKRMultiPath> parts = Parts({arch.Get(), Square(0, 0, 1).Get()});
    const ComPtr<IZKRMultiPath> mapParts = Parts({arch.Get(), Square(0, 0, 1).Get()});

    // The first allocation on the way is the copy of the curved path.
    FailAllocation();
    EXPECT_EQ(Internal2()->AddSnapGeometry(nullptr, page.Get()), E_OUTOFMEMORY);
    EXPECT_FALSE(DisarmAllocationFailure());
    EXPECT_EQ(Count(), 0);

    // The failed curved part ends the walk: the straight part after it is not stored.
    FailAllocation();
    EXPECT_EQ(Internal2()->AddSnapGeometry(Geo(mapParts).Get(), Geo(parts).Get()), E_OUTOFMEMORY);
    EXPECT_FALSE(DisarmAllocationFailure());
    EXPECT_EQ(Count(), 0);
    // Without the failure both parts give their objects.
    EXPECT_EQ(Internal2()->AddSnapGeometry(Geo(mapParts).Get(), Geo(parts).Get()), S_OK);
    // The curved part gives two objects, 0x20 and 0x1F, and the straight part one: 2 + 1 = 3.
    EXPECT_EQ(Count(), 3);
    ASSERT_EQ(Snap()->putref_ZKRCanvas(nullptr), S_OK);
}

// --- multipoints ---

TEST_F(SnapGatherTest, MultipointsCarryZOnlyWhenZAware) {
    Current({0, 0}, 1.0);
    EXPECT_EQ(Internal2()->AddSnapGeometry(nullptr, Geo(Points({1, 2, 7, 3, 4, 8}, true)).Get()),
              S_OK);
    // The 9 is given for z, but the multipoint is not Z aware, so the object gets z 0 and HasZ 0.
    EXPECT_EQ(Internal2()->AddSnapGeometry(nullptr, Geo(Points({5, 6, 9}, false)).Get()), S_OK);
    const ZKR::SnapObjectVector& stored = Bucket();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].Z, 7.0);
    EXPECT_EQ(stored[0].HasZ, -1);
    EXPECT_EQ(stored[1].Z, 8.0);
    EXPECT_EQ(stored[1].HasZ, -1);
    EXPECT_EQ(stored[2].Z, 0.0);
    EXPECT_EQ(stored[2].HasZ, 0);
}

// --- requests outside the array ---

TEST_F(SnapGatherTest, WithoutACurrentRequestNothingIsStored) {
    Current({0, 0}, 1.0);
    // With one request, the values just outside the array on either side.
    for (LONG index : {-1, 1}) {
        SCOPED_TRACE(index);
        ASSERT_EQ(Snap()->put_CurrentSnapRequestIndex(index), S_OK);
        Trelmar::DPoint at{1, 1};
        ExpectReport(ZKR_SNAP_CURRENT_INDEX_TEXT);
        EXPECT_EQ(Internal2()->AddPoint(&at, 0, 0), S_FALSE);
        ExpectReport(ZKR_SNAP_CURRENT_INDEX_TEXT);
        EXPECT_EQ(Object()->AddSnapObject(nullptr, Square(0, 0, 1).Get()), S_FALSE);
        // A multipoint stops at its first point rather than report each.
        ExpectReport(ZKR_SNAP_CURRENT_INDEX_TEXT);
        EXPECT_EQ(
            Internal2()->AddSnapGeometry(nullptr, Geo(Points({1, 2, 0, 3, 4, 0}, false)).Get()),
            S_FALSE);
    }
    EXPECT_EQ(Count(), 0);
}

// --- axis lines and grids ---

TEST_F(SnapGatherTest, AxisLinesAreHorizontalOnlyForTrue) {
    // Only -1, the COM value for true, makes the line horizontal; 1 does not, although it is
    // nonzero. The constraint of a request differs, as there any nonzero value counts.
    for (const auto& [flag, horizontal] :
         {std::pair<VARIANT_BOOL, bool>{-1, true}, {1, false}, {0, false}}) {
        SCOPED_TRACE(flag);
        ASSERT_EQ(Snap()->ClearSnapObjects(), S_OK);
        EXPECT_EQ(Snap()->AddSnapLine(5.5, flag), S_OK);
        ASSERT_EQ(Bucket().size(), 1u);
        const ZKR::ZKRSnapObject& line = Bucket()[0];
        EXPECT_EQ(line.Kind, ZKR::ZKRSnapObjectAxisLine);
        // Lines belong to no request, so adding one works although this test has made none. Their
        // types are the fixed 0x28 rather than a request's.
        EXPECT_EQ(line.RequestIndex, -1);
        EXPECT_TRUE(line.AddedForGeometry);
        EXPECT_EQ(line.SnapTypes, 0x28u);
        EXPECT_EQ(line.AxisCoordinate, 5.5);
        EXPECT_EQ(line.AxisHorizontal, horizontal);
        EXPECT_EQ(line.Id1, -1);
        EXPECT_EQ(line.Id2, -1);
    }
}

TEST_F(SnapGatherTest, GridsKeepTheirOriginSpacingAndAngle) {
    // x, y and z in that order; z is kept apart from the planar origin in GridOriginZ.
    const double origin[3] = {1.5, -2.5, 30};
    EXPECT_EQ(Snap()->AddSnapGrid(origin, 10, 0.25, -1), S_OK);
    EXPECT_EQ(Snap()->AddSnapGrid(origin, 4, 0.5, 1), S_OK);
    ExpectReport("origin");
    // A null origin is refused before anything is stored, which the size of 2 below confirms.
    EXPECT_EQ(Snap()->AddSnapGrid(nullptr, 4, 0.5, 1), S_FALSE);
    const ZKR::SnapObjectVector& stored = Bucket();
    ASSERT_EQ(stored.size(), 2u);
    const ZKR::ZKRSnapObject& grid = stored[0];
    EXPECT_EQ(grid.Kind, ZKR::ZKRSnapObjectGrid);
    EXPECT_EQ(grid.RequestIndex, -1);
    EXPECT_TRUE(grid.AddedForGeometry);
    EXPECT_EQ(grid.SnapTypes, 0x28u);
    EXPECT_EQ(grid.GridOrigin.x, 1.5);
    EXPECT_EQ(grid.GridOrigin.y, -2.5);
    EXPECT_EQ(grid.GridOriginZ, 30.0);
    EXPECT_EQ(grid.GridSpacing, 10.0);
    EXPECT_EQ(grid.GridAngle, 0.25);
    EXPECT_TRUE(grid.GridAngleAbsolute);
    EXPECT_EQ(grid.Id1, -1);
    EXPECT_EQ(grid.Id2, -1);
    // As with axis lines, the flag is true only for -1, so the 1 passed for the second grid leaves
    // its angle not absolute.
    EXPECT_FALSE(stored[1].GridAngleAbsolute);
}

// --- buckets and references ---

TEST_F(SnapGatherTest, ObjectsAreFiledPerMapScaleAndCountedOverAll) {
    // Filed under c_Scale, the scale in force at this point; the two lines after the change go to
    // the bucket of 500.
    EXPECT_EQ(Snap()->AddSnapLine(1, 0), S_OK);
    ASSERT_EQ(Snap()->put_MapScale(500), S_OK);
    EXPECT_EQ(Snap()->AddSnapLine(2, 0), S_OK);
    EXPECT_EQ(Snap()->AddSnapLine(3, 0), S_OK);
    EXPECT_EQ(Bucket(c_Scale).size(), 1u);
    EXPECT_EQ(Bucket(500).size(), 2u);
    EXPECT_EQ(Bucket(500)[1].AxisCoordinate, 3.0);
    EXPECT_EQ(Count(), 3);

    // Clears the buckets of all scales, not just the current 500: the count falls from 3 to 0 and
    // the map keeps no empty bucket behind.
    EXPECT_EQ(Snap()->ClearSnapObjects(), S_OK);
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(Object()->SnapObjects().empty());
    // The state of the scale outlives the objects.
    ASSERT_EQ(Snap()->put_MapScale(c_Scale), S_OK);
    Trelmar::Transformation2D matrix;
    EXPECT_EQ(Internal2()->get_MapToPageMatrix(&matrix), S_OK);
}

TEST_F(SnapGatherTest, AStoredPathHoldsItsOwnReferenceUntilCleared) {
    Current({0, 0}, 1.0);
    ComPtr<IZKRPath> path = Square(0, 0, 10);
    // Taken after the request and the path exist, so only what happens to the path can move the
    // number.
    const LONG alive = zolt::PlatformObjectCount();
    EXPECT_EQ(Internal2()->AddSnapGeometry(nullptr, Geo(path.Get()).Get()), S_OK);
    path = nullptr;
    // The local reference is gone, yet the count has not dropped: the bucket's reference keeps the
    // path alive. Had only the pointer been stored, the path would have died here and the count
    // would be one lower. Clearing then releases the last reference, hence alive - 1.
    EXPECT_EQ(zolt::PlatformObjectCount(), alive);
    EXPECT_THAT(DescribeBucket(Bucket()), ElementsAre("path {0 0 10 10}"));
    EXPECT_EQ(Snap()->ClearSnapObjects(), S_OK);
    EXPECT_EQ(zolt::PlatformObjectCount(), alive - 1);
}

}  // namespace
}  // namespace zolt::test
