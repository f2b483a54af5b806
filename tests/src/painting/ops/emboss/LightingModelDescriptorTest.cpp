// The lighting model mix-in: defaults, range checks, the notification before
// every accepted store and none for a refused one, CopyTo without notifying.
#include <gtest/gtest.h>

#include <numbers>

#include "painting/ops/ZKRLightingModelDescriptor.h"
#include "support/ModuleTest.h"

namespace ZKRTest {
namespace {

// Counts the notifications and records the value each one saw, so a test
// can tell a notification made before the store from one made after it.
class CountingLight : public ZKR::ZKRLightingModelDescriptor {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The lights are local variables of the tests, so the count is a constant and Release must not
    // delete the object.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Reads m_shininess at the moment of the call. Should the mix-in store first, shininessSeen
    // would hold the new value instead of the old one.
    void NotifyChanged() override {
        ++notifications;
        shininessSeen = m_shininess;
    }
    int notifications = 0;
    double shininessSeen = 0;
};

class LightingModelDescriptorTest : public zolt::test::ModuleTest {};

// The angles are in radians: 2.356194490192345 is 3π/4, or 135 degrees, and 0.5235987755982988 is
// π/6, or 30 degrees. They are compared within a few units in the last place, the plain decimals
// exactly.
TEST_F(LightingModelDescriptorTest, StartsWithTheDefaultLight) {
    CountingLight light;
    double v = 0;
    EXPECT_EQ(light.get_Rotation(&v), S_OK);
    EXPECT_DOUBLE_EQ(v, 2.356194490192345);
    EXPECT_EQ(light.get_Inclination(&v), S_OK);
    EXPECT_DOUBLE_EQ(v, 0.5235987755982988);
    light.get_SpecularLight(&v);
    EXPECT_EQ(v, 1.1);
    light.get_DiffuseLight(&v);
    EXPECT_EQ(v, 1.1);
    light.get_AmbientLight(&v);
    EXPECT_EQ(v, 0.46);
    light.get_Shininess(&v);
    EXPECT_EQ(v, 9.0);
}

TEST_F(LightingModelDescriptorTest, NullGettersAreReportedByName) {
    CountingLight light;
    ExpectReport("pRadians");
    EXPECT_EQ(light.get_Rotation(nullptr), E_POINTER);
    ExpectReport("pRadians");
    EXPECT_EQ(light.get_Inclination(nullptr), E_POINTER);
    // The four value getters share one signature and one parameter name, so a single loop over
    // member pointers covers them; the angle getters above report another name.
    for (auto get : {&CountingLight::get_AmbientLight, &CountingLight::get_DiffuseLight,
                     &CountingLight::get_SpecularLight, &CountingLight::get_Shininess}) {
        ExpectReport("pValue");
        EXPECT_EQ((light.*get)(nullptr), E_POINTER);
    }
}

struct RangeCase {
    HRESULT (CountingLight::*put)(double);
    HRESULT (CountingLight::*get)(double*);
    double value;
    bool accepted;
};

TEST_F(LightingModelDescriptorTest, RangeChecksRefuseWithoutChangeOrNotice) {
    // The lower bounds are inclusive: ambient and specular light accept 0.0 and shininess accepts
    // 1.0, while -0.01 and 0.5 are refused. Angles beyond a full turn are neither refused nor
    // wrapped: -7.0 and 12.0 read back unchanged.
    const RangeCase cases[] = {
        {&CountingLight::put_AmbientLight, &CountingLight::get_AmbientLight, -0.01, false},
        {&CountingLight::put_AmbientLight, &CountingLight::get_AmbientLight, 0.0, true},
        {&CountingLight::put_DiffuseLight, &CountingLight::get_DiffuseLight, -1.0, false},
        {&CountingLight::put_DiffuseLight, &CountingLight::get_DiffuseLight, 3.0, true},
        {&CountingLight::put_SpecularLight, &CountingLight::get_SpecularLight, -2.0, false},
        {&CountingLight::put_SpecularLight, &CountingLight::get_SpecularLight, 0.0, true},
        {&CountingLight::put_Shininess, &CountingLight::get_Shininess, 0.5, false},
        {&CountingLight::put_Shininess, &CountingLight::get_Shininess, 1.0, true},
        {&CountingLight::put_Rotation, &CountingLight::get_Rotation, -7.0, true},
        {&CountingLight::put_Inclination, &CountingLight::get_Inclination, 12.0, true},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.value);
        // A new light for each row keeps the notification count at the one put under test and the
        // starting value at its default; a refused -0.01 must leave ambient light at 0.46.
        CountingLight light;
        double before = 0, after = 0;
        (light.*c.get)(&before);
        EXPECT_EQ((light.*c.put)(c.value), c.accepted ? S_OK : E_INVALIDARG);
        (light.*c.get)(&after);
        EXPECT_EQ(after, c.accepted ? c.value : before);
        EXPECT_EQ(light.notifications, c.accepted ? 1 : 0);
    }
}

TEST_F(LightingModelDescriptorTest, NotifiesBeforeStoringEvenAnUnchangedValue) {
    CountingLight light;
    // 9.0 is already the default, so this put changes nothing, yet it is accepted and counted.
    EXPECT_EQ(light.put_Shininess(9.0), S_OK);
    EXPECT_EQ(light.notifications, 1);
    EXPECT_EQ(light.put_Shininess(4.0), S_OK);
    EXPECT_EQ(light.notifications, 2);
    EXPECT_EQ(light.shininessSeen, 9.0);  // the old value: notified before the store
}

// The six values differ from each other and from the defaults, so a field that is left out or
// swapped with another shows up.
TEST_F(LightingModelDescriptorTest, CopyToCopiesAllSixWithoutNotifying) {
    CountingLight source, destination;
    source.put_Rotation(0.25);
    source.put_Inclination(0.5);
    source.put_SpecularLight(2.0);
    source.put_DiffuseLight(3.0);
    source.put_AmbientLight(0.75);
    source.put_Shininess(20.0);
    source.CopyTo(destination);
    // The count is the destination's own; the six puts above notified the source.
    EXPECT_EQ(destination.notifications, 0);
    double v = 0;
    destination.get_Rotation(&v);
    EXPECT_EQ(v, 0.25);
    destination.get_Inclination(&v);
    EXPECT_EQ(v, 0.5);
    destination.get_SpecularLight(&v);
    EXPECT_EQ(v, 2.0);
    destination.get_DiffuseLight(&v);
    EXPECT_EQ(v, 3.0);
    destination.get_AmbientLight(&v);
    EXPECT_EQ(v, 0.75);
    destination.get_Shininess(&v);
    EXPECT_EQ(v, 20.0);
}

}  // namespace
}  // namespace ZKRTest
