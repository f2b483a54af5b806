// The host classes the converters make by class identifier, and the
// (x, y, z) batch of the host multipoint.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "com/Instance.h"
#include "host/HostGeometryInfo.h"
#include "host/HostLine.h"
#include "host/HostMultiPartClasses.h"
#include "host/HostPointList.h"

namespace {

TEST(HostClassesByIdentifier, EveryHostClassIsCreatable) {
    struct Case {
        const CLSID* clsid;
        LONG type;
    };
    const Case cases[] = {
        {&CLSID_HostPoint, zoltGeometryPoint},
        {&CLSID_HostMultipoint, zoltGeometryMultipoint},
        {&CLSID_HostGeometryCollection, zoltGeometryBag},
        {&CLSID_HostPolyline, zoltGeometryPolyline},
        {&CLSID_HostPolygon, zoltGeometryPolygon},
        {&CLSID_HostLine, zoltGeometryLine},
    };
    for (const Case& c : cases) {
        // The object is made as a plain IUnknown and asked for IGeometry afterwards, so creation
        // by identifier and the geometry interface are tested apart.
        ComPtr<IUnknown> object;
        ASSERT_EQ(
            CoCreateInstance(*c.clsid, nullptr, CLSCTX_ALL, iid_of<IUnknown>(), object.PutVoid()),
            S_OK)
            << c.type;
        ComPtr<IGeometry> geometry = QueryAs<IGeometry>(object.Get());
        ASSERT_TRUE(geometry) << c.type;
        // None of the table's types is the null type, so a getter that writes nothing is caught.
        LONG type = zoltGeometryNull;
        geometry->get_GeometryType(&type);
        EXPECT_EQ(type, c.type);
    }
}

TEST(HostMultipointInfo, Call25AppendsPointsWithTheirZ) {
    // The multipoint starts with a point of its own. It stays at index 0 and the batch lands at 1
    // and 2, which shows that the call appends and does not replace.
    ComPtr<ZKR::HostMultipoint> multipoint = ZKR::HostMultipoint::Create({{9, 9}});
    ComPtr<IHostGeometryInfo> info = QueryAs<IHostGeometryInfo>(multipoint->GetUnknown());
    ASSERT_TRUE(info);
    // Three doubles per point, one point after the other: the second point is (4, 5, 6), so its z
    // is the last value. The count passed below is in points, not in doubles.
    const double xyz[] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(info->Call25(2, xyz), S_OK);
    ASSERT_EQ(multipoint->Points().size(), 3u);
    EXPECT_EQ(multipoint->Points()[1].x, 1);
    EXPECT_EQ(multipoint->Points()[1].y, 2);
    EXPECT_EQ(multipoint->Points()[1].z, 3);
    EXPECT_EQ(multipoint->Points()[2].z, 6);

    // A null array is refused only when points are to be read from it; a count of 0 succeeds with
    // null. None of these three calls may change the list, so it still has 3 points afterwards.
    EXPECT_EQ(info->Call25(-1, xyz), E_INVALIDARG);
    EXPECT_EQ(info->Call25(1, nullptr), E_POINTER);
    EXPECT_EQ(info->Call25(0, nullptr), S_OK);
    EXPECT_EQ(multipoint->Points().size(), 3u);
    EXPECT_EQ(info->Reserved3(), E_NOTIMPL);
}

}  // namespace
