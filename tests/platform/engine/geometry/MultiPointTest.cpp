/*
 * Exercises the multipoint: adding points with and without z, setting attributes by index, walking
 * the points through an enumerator, and bounding, transforming and cloning them. Expected values
 * follow from small literal point lists. The enumerator works on the points present when it was
 * made, so the tests create it before adding more.
 */
#include "GeometryTestSupport.h"

using namespace geotest;

namespace {

ComPtr<IZKRMultiPoint> NewMultiPoint() {
    ComPtr<IZKRMultiPoint> m;
    EXPECT_EQ(zolt::engine::CreateMultiPoint(nullptr, m.Put()), S_OK);
    return m;
}

TEST(MultiPointTest, EnumerationDeliversPointsWithTheirZAndAttributes) {
    ComPtr<IZKRMultiPoint> m = NewMultiPoint();
    VARIANT_BOOL aware = 7;
    ASSERT_EQ(m->get_ZAware(&aware), S_OK);
    EXPECT_EQ(aware, VARIANT_FALSE);
    const double xyz[] = {1, 2, 10, -3, 4, 20, 5, -6, 30};
    ASSERT_EQ(m->AddPointsZ(xyz, 3), S_OK);
    ASSERT_EQ(m->get_ZAware(&aware), S_OK);
    EXPECT_EQ(aware, VARIANT_TRUE);
    ASSERT_EQ(m->SetPointAttribute(1, 0.75), S_OK);
    // With three points the valid indexes are 0 to 2, so 3 is the first one refused.
    EXPECT_EQ(m->SetPointAttribute(3, 1.0), ZKR_E_OUTOFRANGE);

    ComPtr<IZKRPointEnum> points;
    ASSERT_EQ(m->get_Points(points.Put()), S_OK);
    LONG count = 0;
    ASSERT_EQ(points->Query3(&count), S_OK);
    EXPECT_EQ(count, 3);

    // Points added after the enumerator was made are not in its walk.
    const DPoint later(100, 100);
    ASSERT_EQ(m->Query26(&later, 1), S_OK);

    struct Seen {
        DPoint p;
        double z, attribute;
    };
    // Points whose attribute was not set report 0.
    const Seen expected[] = {{{1, 2}, 10, 0}, {{-3, 4}, 20, 0.75}, {{5, -6}, 30, 0}};
    for (int pass = 0; pass < 2; ++pass) {  // the walk starts over with First
        SCOPED_TRACE(pass);
        DPoint p;
        VARIANT_BOOL valid = 0;
        size_t i = 0;
        // The valid flag ends the loop, not the result code. The step that runs off the end also
        // raises i, so i equals the number of delivered points afterwards.
        for (HRESULT hr = points->First(&p, &valid); valid; hr = points->Next(&p, &valid), ++i) {
            ASSERT_EQ(hr, S_OK);
            ASSERT_LT(i, 3u);
            EXPECT_EQ(p, expected[i].p);
            // Starts at -1, a value no expected point has, so an output left unwritten is noticed.
            double z = -1, attribute = -1;
            ASSERT_EQ(points->Query10(&z), S_OK);
            ASSERT_EQ(points->get_PointAttribute(&attribute), S_OK);
            EXPECT_EQ(z, expected[i].z);
            EXPECT_EQ(attribute, expected[i].attribute);
        }
        EXPECT_EQ(i, 3u);
        EXPECT_EQ(points->Next(&p, &valid), S_FALSE);
        EXPECT_EQ(valid, VARIANT_FALSE);
    }

    ASSERT_EQ(m->Query25(&count), S_OK);
    EXPECT_EQ(count, 4);
    // Three doubles per point: index 5 is the z of the second point (1 * 3 + 2) and index 11 that
    // of the fourth.
    double back[12] = {};
    ASSERT_EQ(m->QueryPointsZ(back, 4), S_OK);
    EXPECT_EQ(back[5], 20);
    EXPECT_EQ(back[11], 0);  // added without z
    // Asking for more points than are held is an error, not a shortened answer.
    EXPECT_EQ(m->QueryPointsZ(back, 5), ZKR_E_OUTOFRANGE);
}

TEST(MultiPointTest, BoundsAndTransformedBounds) {
    ComPtr<IZKRMultiPoint> m = NewMultiPoint();
    EXPECT_EQ(m->IsEmpty(nullptr), S_OK);
    EXPECT_TRUE(Bounds(m.Get()).IsEmpty());
    const DPoint pts[] = {{1, 1}, {3, -2}, {2, 5}};
    ASSERT_EQ(m->Query26(pts, 3), S_OK);
    EXPECT_EQ(m->IsEmpty(nullptr), S_FALSE);
    EXPECT_EQ(Bounds(m.Get()), DRect(1, -2, 3, 5));
    // Maps x to 2x + 10 and y to -y, so the points become (12, -1), (16, 2) and (14, -5). The y
    // range turns over, and the old maximum 5 gives the new minimum -5.
    const Transformation2D t(2, 0, 10, 0, -1, 0);
    EXPECT_EQ(Bounds(m.Get(), &t), DRect(12, -5, 16, 2));
    // Transforming moves the points; the clone keeps its own.
    ComPtr<IZKRGeometry> clone;
    ASSERT_EQ(m->Clone(clone.Put()), S_OK);
    ASSERT_EQ(m->Transform(&t), S_OK);
    EXPECT_EQ(Bounds(m.Get()), DRect(12, -5, 16, 2));
    EXPECT_EQ(Bounds(clone.Get()), DRect(1, -2, 3, 5));

    // The vertex-list view has one figure per point.
    Trelmar::SimplePath* view = nullptr;
    // Taken after Transform, so the second vertex is the moved point, (3, -2) become (16, 2).
    ASSERT_EQ(QueryAs<IZKRSimplePathAccess>(m.Get())->QuerySimplePath(&view), S_OK);
    EXPECT_EQ(view->VertexCount(), 3u);
    EXPECT_EQ(view->vertices[1].point, DPoint(16, 2));
}

}  // namespace
