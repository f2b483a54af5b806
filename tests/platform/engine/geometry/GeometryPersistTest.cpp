/*
 * Checks how geometries are written to a stream and read back. Saved turns an object into its
 * stream bytes and LoadBytes feeds bytes to an object, so the tests can compare states byte for
 * byte and damage a block at chosen offsets. RichPath supplies a path with curves, values, z and a
 * fill rule. The later tests rely on the stream layout, so a change to it moves the offsets they
 * patch.
 */
#include <cstring>

#include "GeometryTestSupport.h"
#include "engine/persist/MemoryStream.h"
#include "qoncore/Stream.h"

using namespace geotest;

namespace {

// Saves with the clear-dirty argument TRUE, so calling this also marks the object as unchanged;
// the round-trip test relies on that.
std::vector<uint8_t> Saved(IUnknown* object) {
    ComPtr<IStream> s;
    EXPECT_EQ(ZKR::CreateMemoryStream(s.Put()), S_OK);
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(object);
    EXPECT_EQ(persist->Save(s.Get(), TRUE), S_OK);
    STATSTG stat{};
    EXPECT_EQ(s->Stat(&stat, STATFLAG_NONAME), S_OK);
    std::vector<uint8_t> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    // Save leaves the stream position behind the written data, so it has to go back to the start
    // before the bytes can be read.
    LARGE_INTEGER zero{};
    EXPECT_EQ(s->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
    ULONG read = 0;
    if (!bytes.empty()) {
        EXPECT_EQ(s->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), S_OK);
    }
    return bytes;
}

// Hands back Load's own result instead of expecting success, because the damage tests need the
// exact error code.
HRESULT LoadBytes(IUnknown* object, const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> s;
    EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), s.Put()), S_OK);
    return QueryAs<IPersistStream>(object)->Load(s.Get());
}

// A path with a closed curved figure, an open one with values and z, and
// the winding rule.
ComPtr<IZKRPath> RichPath() {
    ComPtr<IZKRPath> p = NewPath();
    const DPoint centre(1, 1);
    EXPECT_EQ(p->Query70(&centre, 2.0), S_OK);
    // Call53 starts the open figure at (10, 0) with value 4, and Call58 then gives the value 5 to
    // the point LineToXY added. That order makes the last vertex the one the round-trip test looks
    // for.
    EXPECT_EQ(p->Call53(10, 0, 4.0), S_OK);
    EXPECT_EQ(p->LineToXY(12, 3), S_OK);
    EXPECT_EQ(p->Call58(5.0), S_OK);
    LONG n = 0;
    EXPECT_EQ(p->get_PointCount(&n), S_OK);
    // Only the last vertex gets a nonzero z, so a z list that is shifted or cut short shows up
    // when the last entry is read.
    std::vector<double> z(static_cast<size_t>(n), 0.0);
    z.back() = 9.0;
    EXPECT_EQ(p->SetPointsZ(z.data(), n), S_OK);
    EXPECT_EQ(p->put_FillRule(zoltZKRFillRuleWinding), S_OK);
    EXPECT_EQ(p->SetPathValue(-2.0), S_OK);
    return p;
}

TEST(GeometryPersistTest, PathRoundTripKeepsFiguresCurvesValuesAndRule) {
    ComPtr<IZKRPath> original = RichPath();
    EXPECT_EQ(QueryAs<IPersistStream>(original.Get())->IsDirty(), S_OK);
    const std::vector<uint8_t> bytes = Saved(original.Get());
    // Saved has just passed TRUE to Save, so the path that was dirty after being built now reports
    // clean.
    EXPECT_EQ(QueryAs<IPersistStream>(original.Get())->IsDirty(), S_FALSE);

    ComPtr<IZKRPath> loaded = NewPath();
    ASSERT_EQ(LoadBytes(loaded.Get(), bytes), S_OK);
    EXPECT_EQ(Saved(loaded.Get()), bytes);  // nothing lost, nothing added
    EXPECT_EQ(loaded->HasCurves(nullptr), S_OK);
    EXPECT_EQ(Bounds(loaded.Get()), Bounds(original.Get()));
    LONG rule = 0;
    ASSERT_EQ(loaded->get_FillRule(&rule), S_OK);
    EXPECT_EQ(rule, zoltZKRFillRuleWinding);
    double value = 0;
    ASSERT_EQ(loaded->Query76(&value), S_OK);
    EXPECT_EQ(value, -2.0);
    LONG n = 0;
    ASSERT_EQ(loaded->get_PointCount(&n), S_OK);
    double record[3];
    // Reads one record from index n - 1, laid out as x, y and value, so record[2] is the 5 set
    // through Call58.
    ASSERT_EQ(loaded->Query45(record, 1, n - 1), S_OK);
    EXPECT_EQ(record[2], 5.0);
    std::vector<double> xyz(3 * static_cast<size_t>(n));
    ASSERT_EQ(loaded->QueryPointsZ(xyz.data(), nullptr, n), S_OK);
    EXPECT_EQ(xyz.back(), 9.0);

    // The linear form persists as such.
    ComPtr<IZKRPath> linear = Square(0, 0, 3);
    ASSERT_EQ(linear->put_Kind49(1), S_OK);
    ComPtr<IZKRPath> back = NewPath();
    ASSERT_EQ(LoadBytes(back.Get(), Saved(linear.Get())), S_OK);
    LONG kind = 0;
    ASSERT_EQ(back->get_Kind48(&kind), S_OK);
    EXPECT_EQ(kind, 1);
    EXPECT_NEAR(NetArea(back.Get()), 9.0, 1e-12);
}

TEST(GeometryPersistTest, NestedGeometriesLoadByClassIdentifier) {
    ComPtr<IZKRMultiPath> multi = NewMultiPath();
    ASSERT_EQ(multi->InsertPath(-1, Square(0, 0, 2).Get()), S_OK);
    ASSERT_EQ(multi->InsertPath(-1, RichPath().Get()), S_OK);
    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    const double xyz[] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(points->AddPointsZ(xyz, 2), S_OK);
    ASSERT_EQ(points->SetPointAttribute(1, 0.5), S_OK);

    ComPtr<IStream> s;
    ASSERT_EQ(ZKR::CreateMemoryStream(s.Put()), S_OK);
    // Both objects go into one stream back to back. Loading the second one works only if the first
    // load consumes exactly its own bytes, nested paths included.
    ASSERT_EQ(Qon::SaveObject(s.Get(), multi.Get()), S_OK);
    ASSERT_EQ(Qon::SaveObject(s.Get(), points.Get()), S_OK);
    LARGE_INTEGER zero{};
    ASSERT_EQ(s->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);

    ComPtr<IZKRMultiPath> multiBack;
    ASSERT_EQ(Qon::LoadObjectAs(s.Get(), multiBack.Put()), S_OK);
    ASSERT_TRUE(multiBack);
    LONG count = 0;
    ASSERT_EQ(multiBack->get_PathCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Bounds(multiBack.Get()), Bounds(multi.Get()));

    ComPtr<IZKRMultiPoint> pointsBack;
    ASSERT_EQ(Qon::LoadObjectAs(s.Get(), pointsBack.Put()), S_OK);
    ASSERT_TRUE(pointsBack);
    VARIANT_BOOL aware = 0;
    ASSERT_EQ(pointsBack->get_ZAware(&aware), S_OK);
    EXPECT_EQ(aware, VARIANT_TRUE);
    ComPtr<IZKRPointEnum> e;
    ASSERT_EQ(pointsBack->get_Points(e.Put()), S_OK);
    DPoint p;
    VARIANT_BOOL valid = 0;
    // Query10 and get_PointAttribute report on the enumerator's current point, so First and then
    // Next must run before them to reach the second point, (4, 5) with z 6.
    ASSERT_EQ(e->First(&p, &valid), S_OK);
    ASSERT_EQ(e->Next(&p, &valid), S_OK);
    double z = 0, attribute = 0;
    ASSERT_EQ(e->Query10(&z), S_OK);
    ASSERT_EQ(e->get_PointAttribute(&attribute), S_OK);
    EXPECT_EQ(p, DPoint(4, 5));
    EXPECT_EQ(z, 6);
    EXPECT_EQ(attribute, 0.5);
}

// Every geometry's block, cut short anywhere or claiming a newer version or
// more elements than it holds, fails and leaves the object as it was.
class DamagedBlockTest : public ::testing::TestWithParam<int> {
protected:
    // Builds equal but separate objects on repeated calls, so source and target never share state.
    // Any parameter other than 0 and 1 gives the multipoint.
    ComPtr<IUnknown> Make() {
        switch (GetParam()) {
            case 0:
                return ComPtr<IUnknown>(QueryAs<IUnknown>(RichPath().Get()));
            case 1: {
                ComPtr<IZKRMultiPath> m = NewMultiPath();
                EXPECT_EQ(m->InsertPath(-1, RichPath().Get()), S_OK);
                return QueryAs<IUnknown>(m.Get());
            }
            default: {
                ComPtr<IZKRMultiPoint> m;
                EXPECT_EQ(zolt::engine::CreateMultiPoint(nullptr, m.Put()), S_OK);
                const DPoint pts[] = {{1, 2}, {3, 4}};
                EXPECT_EQ(m->Query26(pts, 2), S_OK);
                return QueryAs<IUnknown>(m.Get());
            }
        }
    }
};

TEST_P(DamagedBlockTest, FailsWithoutChangingTheObject) {
    ComPtr<IUnknown> source = Make();
    const std::vector<uint8_t> good = Saved(source.Get());
    ComPtr<IUnknown> target = Make();
    const std::vector<uint8_t> before = Saved(target.Get());

    // Tries each length from an empty stream up to one byte short of the full block. The same
    // target takes all these loads, so the comparison after the loop also catches damage that
    // builds up.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> shortBlock(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_EQ(LoadBytes(target.Get(), shortBlock), E_FAIL);
    }
    EXPECT_EQ(Saved(target.Get()), before);

    std::vector<uint8_t> newer = good;
    // The version is stored low byte first, so writing the first byte is enough to change it.
    newer[0] = 2;  // the leading i16 version
    EXPECT_EQ(LoadBytes(target.Get(), newer), ZKR_E_STREAMVERSION);

    // The element count sits right after the version (multipath, multipoint
    // after its z flag) or after the path header (path: 2+4+4+8+1 bytes).
    const size_t countAt = GetParam() == 0 ? 19 : GetParam() == 1 ? 2 : 3;
    std::vector<uint8_t> lying = good;
    // The count stays positive even when read as a signed 32-bit number, so it must be refused for
    // exceeding the data that follows and not for its sign.
    const uint32_t huge = 0x7FFFFFF0u;
    // The count can start at an odd offset such as 19 or 3, so it is copied bytewise instead of
    // being written through a cast pointer.
    std::memcpy(&lying[countAt], &huge, sizeof huge);
    EXPECT_EQ(LoadBytes(target.Get(), lying), E_FAIL);
    EXPECT_EQ(Saved(target.Get()), before);
}

INSTANTIATE_TEST_SUITE_P(Geometries, DamagedBlockTest, ::testing::Values(0, 1, 2));

TEST(GeometryPersistTest, StraightFormWithCurvesIsRefused) {
    std::vector<uint8_t> bytes = Saved(Square(0, 0, 1).Get());
    bytes[2] = 1;                 // kind 1
    // The 19-byte path header and the 4-byte count put the first vertex at 23. A vertex here takes
    // 17 bytes, 16 for x and y and one for flags, so the second vertex's flags are at 23 + 17 + 16
    // = 56. The bit is or-ed in to keep the other flags.
    bytes[23 + 17 + 16] |= 0x01;  // second vertex's flags (after x, y): a control point
    EXPECT_EQ(LoadBytes(NewPath().Get(), bytes), E_FAIL);
}

}  // namespace
