// The host-to-engine geometry converter.
#include <gtest/gtest.h>

#include "core/converters/ZKRGeometryConverterAB.h"
#include "engine/geometry/Engine.h"
#include "host/HostGeometryCollection.h"
#include "host/HostMultiPart.h"
#include "host/HostPoint.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

class GeometryConverterABTest : public ModuleTest {
protected:
    static ComPtr<IGeometry> Square() {
        return ComPtr<IGeometry>(
            ZKR::HostPolygon::Create({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}).Get());
    }
    // Everything the enumerator yields, checking that it then ends.
    static std::vector<ComPtr<IZKRGeometry>> Drain(IZKRGeometryEnumerator* enumerator) {
        std::vector<ComPtr<IZKRGeometry>> yielded;
        // The limit of three keeps an enumerator that never ends from hanging the test. With one
        // geometry the second call breaks the loop and the size is 1; an endless one would return
        // 3, which the size checks of the callers catch.
        for (int i = 0; i < 3; ++i) {
            ComPtr<IZKRGeometry> geometry;
            VARIANT_BOOL fetched = 0;
            if (enumerator->Next(geometry.Put(), &fetched) != S_OK)
                break;
            EXPECT_EQ(fetched, VARIANT_TRUE);
            yielded.push_back(geometry);
        }
        return yielded;
    }
    static LONG FillRuleOf(IZKRGeometry* geometry) {
        // Stays -1 when the geometry is not a path or the rule is not written, so a missing rule
        // shows up in the comparison.
        LONG rule = -1;
        if (ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry))
            path->get_FillRule(&rule);
        return rule;
    }

    // A plain member instead of a created object: the fixture owns it, and no class factory takes
    // part.
    ZKR::ZKRGeometryConverterAB m_converter;
    // A borrowed pointer to the engine of the process; the fixture does not release it.
    IZKREngine* m_engine = zolt::engine::ProcessEngine();
};

// Covers both entry points with the same square. Convert takes no fill mode and is expected to
// give the alternate rule; the winding rule is asked for through ConvertEx.
TEST_F(GeometryConverterABTest, HandsTheConversionOutThroughAnEnumerator) {
    struct Case {
        bool ex;
        zoltZKRFillMode mode;
        LONG rule;
    };
    for (const Case& c : {Case{false, zoltZKRFillModeAlternate, zoltZKRFillRuleAlternate},
                          Case{true, zoltZKRFillModeWinding, zoltZKRFillRuleWinding}}) {
        ComPtr<IZKRGeometryEnumerator> enumerator;
        // When ex is false the mode of the case is not passed at all and only documents the
        // expected default.
        ASSERT_EQ(c.ex ? m_converter.ConvertEx(m_engine, Square().Get(), c.mode, enumerator.Put())
                       : m_converter.Convert(m_engine, Square().Get(), enumerator.Put()),
                  S_OK);
        const auto yielded = Drain(enumerator.Get());
        ASSERT_EQ(yielded.size(), 1u);
        Trelmar::DRect bounds;
        ASSERT_EQ(yielded[0]->QueryBounds(&bounds), S_OK);
        EXPECT_EQ(bounds, Trelmar::DRect(0, 0, 4, 4));
        EXPECT_EQ(FillRuleOf(yielded[0].Get()), c.rule);
        // Reset yields the same geometry again.
        EXPECT_EQ(enumerator->Reset(), S_OK);
        const auto again = Drain(enumerator.Get());
        ASSERT_EQ(again.size(), 1u);
        // Compares pointers, so the enumerator must keep the converted geometry and hand it out
        // again rather than convert anew.
        EXPECT_EQ(again[0], yielded[0]);
    }
}

TEST_F(GeometryConverterABTest, NothingToConvertGivesAnEmptyEnumerator) {
    ComPtr<IGeometry> empty(ZKR::HostMultipoint::Create().Get());
    ComPtr<IZKRGeometryEnumerator> enumerator;
    ASSERT_EQ(m_converter.Convert(m_engine, empty.Get(), enumerator.Put()), S_OK);
    // Nothing to yield still counts as success, so a caller gets a usable enumerator and needs no
    // null check after S_OK.
    ASSERT_TRUE(enumerator);
    EXPECT_TRUE(Drain(enumerator.Get()).empty());
}

TEST_F(GeometryConverterABTest, AFailedConversionHandsOutNothing) {
    // Points mixed with lines make no one engine geometry.
    ComPtr<ZKR::HostGeometryCollection> bag = ZKR::HostGeometryCollection::Create();
    bag->AddGeometry(ZKR::HostPoint::Create(1, 1).Get(), nullptr, nullptr);
    bag->AddGeometry(ZKR::HostPolyline::Create({{{0, 0}, {1, 0}}}).Get(), nullptr, nullptr);
    // Starts as a non-null value that is no enumerator, so the null check below proves that the
    // converter cleared it. It is a raw pointer because a smart pointer would try to release that
    // value.
    IZKRGeometryEnumerator* enumerator = reinterpret_cast<IZKRGeometryEnumerator*>(this);
    EXPECT_EQ(m_converter.Convert(m_engine, bag.Get(), &enumerator), ZKR_E_UNSUPPORTEDGEOMETRY);
    EXPECT_EQ(enumerator, nullptr);
    // Without an engine the support library's converter refuses.
    EXPECT_EQ(m_converter.Convert(nullptr, Square().Get(), &enumerator), E_INVALIDARG);
    EXPECT_EQ(enumerator, nullptr);
}

TEST_F(GeometryConverterABTest, BadArguments) {
    // Announced before the call that causes it: a null result pointer is reported by the
    // parameter's name as well as returned as E_POINTER.
    ExpectReport("ppiResult");
    EXPECT_EQ(m_converter.Convert(m_engine, Square().Get(), nullptr), E_POINTER);
    IZKRGeometryEnumerator* enumerator = reinterpret_cast<IZKRGeometryEnumerator*>(this);
    // A null geometry is refused with the result cleared, and no further report is announced for
    // it.
    EXPECT_EQ(m_converter.ConvertEx(m_engine, nullptr, zoltZKRFillModeAlternate, &enumerator),
              E_INVALIDARG);
    EXPECT_EQ(enumerator, nullptr);
}

}  // namespace
}  // namespace zolt::test
