// The per-type flag words of host geometries, and that they tell the truth
// about the host model's classes.
#include <gtest/gtest.h>

#include "host/HostBezier.h"
#include "host/HostEnvelope.h"
#include "host/HostGeometryCollection.h"
#include "host/HostGeometryParts.h"
#include "host/HostLine.h"
#include "host/HostMultiPart.h"
#include "host/HostPoint.h"
#include "symbols/GeometryHelper.h"

namespace {

using ZKR::GeometryHelper;

// Guards a table that gives each geometry type a word of flags. The first test pins each entry and
// the answer for numbers outside the table; the second builds host geometries, asks each for its
// type and checks that the flags match the interfaces the object really offers. A change to the
// table therefore has to agree with both the list here and the host classes.
TEST(GeometryHelperTest, EveryTypeHasItsFlagWord) {
    // The position in the list is the type number: ring is 7, the five zeros are 8 to 12, the line
    // segment is 13 and the bag is 17.
    const ULONG expected[GeometryHelper::c_TypeCount] = {
        0,     // null
        0x40,  // point
        0x40,  // multipoint
        0x91,  // polyline
        0xB1,  // polygon
        0x21,  // envelope
        0x91,  // path
        0xB1,  // ring
        0,    0,    0,    0, 0,
        0x03,              // line segment
        0x03, 0x03, 0x03,  // curved segments
        0,                 // bag
    };
    // The raw table is indexed only inside its range; FlagsOf is asked as well, because it must
    // give the same word.
    for (LONG type = 0; type < GeometryHelper::c_TypeCount; ++type) {
        EXPECT_EQ(GeometryHelper::c_flags[type], expected[type]) << type;
        EXPECT_EQ(GeometryHelper::FlagsOf(type), expected[type]) << type;
    }
    // The table has 18 entries, so 18 is the first number past its end. FlagsOf has to check both
    // bounds, since the type is signed and -1 must give 0 too.
    for (const LONG outside : {LONG{-1}, LONG{18}, LONG{0x7FFFFFFF}})
        EXPECT_EQ(GeometryHelper::FlagsOf(outside), 0u) << outside;
}

TEST(GeometryHelperTest, FlagsAgreeWithWhatTheHostClassesAnswer) {
    // Each entry holds its own reference, because the pointer returned by Create is a temporary
    // that ends with the initialiser.
    const ComPtr<IGeometry> geometries[] = {
        ComPtr<IGeometry>(ZKR::HostPoint::Create(1, 2).Get()),
        ComPtr<IGeometry>(ZKR::HostMultipoint::Create({{0, 0}}).Get()),
        ComPtr<IGeometry>(ZKR::HostPolyline::Create({{{0, 0}, {1, 1}}}).Get()),
        ComPtr<IGeometry>(ZKR::HostPolygon::Create({{{0, 0}, {1, 0}, {1, 1}}}).Get()),
        ComPtr<IGeometry>(ZKR::HostEnvelope::Create(0, 0, 1, 1).Get()),
        ComPtr<IGeometry>(ZKR::HostPath::Create({{0, 0}, {1, 1}}).Get()),
        ComPtr<IGeometry>(ZKR::HostRing::Create({{0, 0}, {1, 0}, {1, 1}}).Get()),
        ComPtr<IGeometry>(ZKR::HostLine::Create({0, 0}, {1, 1}).Get()),
        ComPtr<IGeometry>(ZKR::HostBezier::Create({0, 0}, {0, 1}, {1, 1}, {1, 0}).Get()),
        ComPtr<IGeometry>(ZKR::HostGeometryCollection::Create().Get()),
    };
    for (const ComPtr<IGeometry>& geometry : geometries) {
        LONG type = 0;
        ASSERT_EQ(geometry->get_GeometryType(&type), S_OK);
        // The checks below are equalities, so a flag set without its interface fails just as a
        // missing flag does.
        const ULONG flags = GeometryHelper::FlagsOf(type);
        // The table gives the bag no parts of its own; it still answers the
        // parts of its members.
        EXPECT_EQ((flags & GeometryHelper::c_HasParts) != 0 || type == zoltGeometryBag,
                  QueryAs<IHostGeometryParts>(geometry.Get()) != nullptr)
            << type;
        EXPECT_EQ((flags & GeometryHelper::c_SingleSegment) != 0,
                  QueryAs<IHostTransform>(geometry.Get()) != nullptr)
            << type;
        // Points alone do not make path parts: for a multipoint the flag must be clear whatever
        // the query for a point collection answers.
        EXPECT_EQ((flags & GeometryHelper::c_PathParts) != 0,
                  QueryAs<IHostPointCollection>(geometry.Get()) != nullptr &&
                      type != zoltGeometryMultipoint)
            << type;
    }
}

}  // namespace
