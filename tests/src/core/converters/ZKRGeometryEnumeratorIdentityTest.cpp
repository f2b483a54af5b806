// The one-geometry enumerator.
#include <gtest/gtest.h>

#include <string_view>

#include "core/converters/ZKRGeometryEnumeratorIdentity.h"
#include "engine/geometry/Engine.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

// The tests build an enumerator with Make and read it with Next, which gathers the result code,
// the returned geometry and the fetched flag into one Fetch value to compare as a whole. They
// follow its position through the end and back by Reset, then check an enumerator made over null
// and one whose caller has let go of the geometry.
class GeometryEnumeratorIdentityTest : public ModuleTest {
protected:
    static ComPtr<IZKRGeometryEnumerator> Make(IZKRGeometry* geometry) {
        // Attach adopts the pointer without adding a reference, so the ComPtr's release is the one
        // that balances new.
        return ComPtr<IZKRGeometryEnumerator>::Attach(
            new ZKR::ZKRGeometryEnumeratorIdentity(geometry));
    }
    struct Fetch {
        HRESULT code;
        ComPtr<IZKRGeometry> geometry;
        VARIANT_BOOL fetched;
    };
    static Fetch Next(IZKRGeometryEnumerator* enumerator) {
        // The flag starts at 1, which is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a
        // Next that leaves it unwritten fails either comparison.
        Fetch f{E_FAIL, nullptr, 1};
        f.code = enumerator->Next(f.geometry.Put(), &f.fetched);
        return f;
    }
};

TEST_F(GeometryEnumeratorIdentityTest, YieldsItsGeometryOnceAndAgainAfterReset) {
    ComPtr<IZKRPath> path;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    ComPtr<IZKRGeometryEnumerator> enumerator = Make(path.Get());
    for (int round = 0; round < 2; ++round) {
        const Fetch first = Next(enumerator.Get());
        EXPECT_EQ(first.code, S_OK) << round;
        EXPECT_EQ(first.fetched, VARIANT_TRUE);
        EXPECT_TRUE(IsSameObject(first.geometry.Get(), path.Get()));
        // Asking twice past the end shows that the exhausted state lasts until Reset.
        for (int more = 0; more < 2; ++more) {
            const Fetch after = Next(enumerator.Get());
            EXPECT_EQ(after.code, S_FALSE) << round;
            EXPECT_EQ(after.fetched, VARIANT_FALSE);
            EXPECT_FALSE(after.geometry);
        }
        EXPECT_EQ(enumerator->Reset(), S_OK);
    }
    // The fetched flag may be left out.
    ComPtr<IZKRGeometry> geometry;
    // The loop's last Reset left the enumerator at its start, so this call yields and the next one
    // is at the end.
    EXPECT_EQ(enumerator->Next(geometry.Put(), nullptr), S_OK);
    EXPECT_EQ(enumerator->Next(geometry.Put(), nullptr), S_FALSE);
}

TEST_F(GeometryEnumeratorIdentityTest, WithoutAGeometryItYieldsNothing) {
    ComPtr<IZKRGeometryEnumerator> enumerator = Make(nullptr);
    const Fetch f = Next(enumerator.Get());
    EXPECT_EQ(f.code, S_FALSE);
    EXPECT_EQ(f.fetched, VARIANT_FALSE);
    EXPECT_FALSE(f.geometry);
}

TEST_F(GeometryEnumeratorIdentityTest, HoldsItsGeometryAndAnswersIMarshal) {
    ComPtr<IZKRPath> path;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    auto* object = new ZKR::ZKRGeometryEnumeratorIdentity(path.Get());
    ComPtr<IZKRGeometryEnumerator> enumerator = ComPtr<IZKRGeometryEnumerator>::Attach(object);
    EXPECT_EQ(std::u16string_view(object->GetClassName()), u"ZKRGeometryEnumeratorIdentity");
    EXPECT_TRUE(QueryAs<IMarshal>(enumerator.Get()));
    // The enumerator's reference keeps the geometry alive.
    IZKRPath* raw = path.Get();
    // From here raw owns nothing and serves only for the identity check; it would dangle if the
    // enumerator had not taken a reference of its own.
    path = nullptr;
    const Fetch f = Next(enumerator.Get());
    ASSERT_EQ(f.code, S_OK);
    EXPECT_TRUE(IsSameObject(f.geometry.Get(), raw));
}

}  // namespace
}  // namespace zolt::test
