// Both geometry converters made through their class factories.
#include <gtest/gtest.h>

#include "com/Instance.h"
#include "core/converters/ZKRGeometryConverterAB.h"
#include "core/converters/ZKRGeometryConverterBA.h"
#include "engine/geometry/Engine.h"
#include "host/HostMultiPart.h"
#include "host/HostSpatialReference.h"
#include "ostrivel/IClassID.h"
#include "platform/symbols/converters/HostGeometryText.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

class GeometryConverterFactoryTest : public ModuleTest {};

template <class Itf>
ComPtr<Itf> Create(REFCLSID clsid) {
    // A failed creation is only recorded by EXPECT_EQ, and the pointer then comes back null.
    // Callers therefore assert on it before they use the converter.
    ComPtr<Itf> object;
    EXPECT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid_of<Itf>(), object.PutVoid()),
        S_OK);
    return object;
}

// Runs the whole route once, from class identifier to engine geometry. What each kind of geometry
// turns into is left to the converter's own tests.
TEST_F(GeometryConverterFactoryTest, ConverterABConvertsAHostGeometry) {
    ComPtr<IZKRGeometryConverterAB> converter =
        Create<IZKRGeometryConverterAB>(CLSID_ZKRGeometryConverterAB);
    ASSERT_TRUE(converter);
    ComPtr<IGeometry> line(ZKR::HostPolyline::Create({{{0, 0}, {3, 0}}}).Get());
    ComPtr<IZKRGeometryEnumerator> enumerator;
    ASSERT_EQ(converter->Convert(zolt::engine::ProcessEngine(), line.Get(), enumerator.Put()),
              S_OK);
    ComPtr<IZKRGeometry> geometry;
    // The fetched flag is optional: null is passed for it and the geometry still arrives.
    ASSERT_EQ(enumerator->Next(geometry.Put(), nullptr), S_OK);
    // Starts at 0 and the call's code is not checked, so the comparison below is what shows that
    // the kind was written.
    LONG kind = 0;
    geometry->get_GeometryType(&kind);
    EXPECT_EQ(kind, zoltZKRGeometryTypePath);
}

// Converts one path by both methods, so the difference between the two texts comes from the flags
// alone.
TEST_F(GeometryConverterFactoryTest, ConverterBAPassesItsFlags) {
    ComPtr<IZKRGeometryConverterBA> converter =
        Create<IZKRGeometryConverterBA>(CLSID_ZKRGeometryConverterBA);
    ASSERT_TRUE(converter);
    ComPtr<IZKRPath> path;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    // Three corners, so the figure is a triangle. The expected outline closes it by repeating 0 0
    // at its end, while the polygon text leaves that corner out.
    const Trelmar::DPoint square[] = {{0, 0}, {2, 0}, {2, 2}};
    path->Query73(square, 3);
    ComPtr<ZKR::HostSpatialReference> reference = ZKR::HostSpatialReference::Create();

    ComPtr<IGeometry> area, outline;
    // Convert leaves closed figures as areas; the second flag of ConvertEx
    // makes them lines.
    ASSERT_EQ(converter->Convert(path.Get(), -1, reference.Get(), area.Put()), S_OK);
    // The first flag, 0, leaves figures together; the second, -1, is the true value of a
    // VARIANT_BOOL.
    ASSERT_EQ(converter->ConvertEx(path.Get(), 0, -1, reference.Get(), outline.Put()), S_OK);
    EXPECT_EQ(HostGeometryText(area.Get()), "polygon(0 0,2 0,2 2)");
    EXPECT_EQ(HostGeometryText(outline.Get()), "polyline(0 0,2 0,2 2,0 0)");
    ComPtr<ISpatialReference> got;
    area->get_SpatialReference(got.Put());
    // Compares pointers: the geometry must carry the very reference object that was passed in, not
    // an equal copy.
    EXPECT_EQ(got.Get(), static_cast<ISpatialReference*>(reference.Get()));
}

// Passes a real outer object and still expects S_OK, so these classes accept one without joining
// it, instead of returning CLASS_E_NOAGGREGATION.
TEST_F(GeometryConverterFactoryTest, BothAreFreeThreadedAndKeepNoOuterObject) {
    struct Case {
        const CLSID* clsid;
        IID iid;
    };
    const Case cases[] = {
        {&CLSID_ZKRGeometryConverterAB, iid_of<IZKRGeometryConverterAB>()},
        {&CLSID_ZKRGeometryConverterBA, iid_of<IZKRGeometryConverterBA>()},
    };
    for (const Case& c : cases) {
        ComPtr<ZKR::HostSpatialReference> outer = ZKR::HostSpatialReference::Create();
        ComPtr<IUnknown> inner;
        // COM lets a creation with an outer object ask only for IUnknown, which is why the
        // converter interface is queried in a second step.
        ASSERT_EQ(CoCreateInstance(*c.clsid, outer->GetUnknown(), CLSCTX_INPROC_SERVER,
                                   iid_of<IUnknown>(), inner.PutVoid()),
                  S_OK);
        ComPtr<IUnknown> converter;
        ASSERT_EQ(inner->QueryInterface(c.iid, converter.PutVoid()), S_OK);
        // The converter is its own controlling unknown.
        EXPECT_EQ(QueryAs<IUnknown>(converter.Get()).Get(), inner.Get());
        // Being free-threaded shows in the object offering its own IMarshal.
        EXPECT_TRUE(QueryAs<IMarshal>(converter.Get()));
        ComPtr<IClassID> classId = QueryAs<IClassID>(converter.Get());
        ASSERT_TRUE(classId);
        CLSID clsid{};
        EXPECT_EQ(classId->GetCLSID(&clsid), S_OK);
        // The object must report the identifier it was created by, which also shows that the two
        // classes are not swapped.
        EXPECT_EQ(clsid, *c.clsid);
    }
}

}  // namespace
}  // namespace zolt::test
