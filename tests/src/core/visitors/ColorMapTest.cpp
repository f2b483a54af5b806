// Colour maps of tiled patterns and picture markers under the pattern
// visitors: element 0 of the second list replaced or read, the checks on
// the lists, and the caches dropped after a change.
#include <gtest/gtest.h>

#include "VisitorTestSupport.h"
#include "core/visitors/SafeArrayVector.h"
#include "core/visitors/ZKRVisitorApplyPattern.h"
#include "core/visitors/ZKRVisitorQueryPattern.h"

namespace zolt::test {
namespace {

using Shape = TestColorMap::Shape;
using Colors = std::vector<ComPtr<IZKRColor>>;

// Shared colours and a walk for the colour map tests. Several tests compare pointers with these
// colours to tell a replaced element from one that merely has an equal value.
class ColorMapTest : public ModuleTest {
protected:
    // Always walks for fills and ignores the result; what counts here is the state of the map and
    // the counters of its owner.
    void Apply(IUnknown* tree, IZKRColor* color) {
        ZKR::ZKRVisitorApplyPattern visitor(color, ZKR::c_ApplyToFills);
        Walk(tree, visitor.AsVisitor());
    }

    ComPtr<IZKRColor> m_red = Rgb(255, 0, 0);
    ComPtr<IZKRColor> m_blue = Rgb(0, 0, 255);
    ComPtr<IZKRColor> m_white = Rgb(255, 255, 255);
};

// Only element 0 of the second list changes: {blue, white} becomes {red, white}, and the first
// list keeps its white. The lists go back to the map once, and the cached brush is dropped because
// it still shows the old colour.
TEST_F(ColorMapTest, ATiledPatternsMapTakesTheColourAndDropsTheBrush) {
    auto map = TestColorMap::Make(Colors{m_white}, Colors{m_blue, m_white});
    auto tiled = TestTiledPattern::Make(map.Get(), nullptr);

    Apply(Unk(tiled), m_red.Get());

    ASSERT_EQ(map->Second().size(), 2u);
    EXPECT_EQ(map->Second()[0].Get(), m_red.Get());
    EXPECT_EQ(map->Second()[1].Get(), m_white.Get());
    ASSERT_EQ(map->First().size(), 1u);
    EXPECT_EQ(map->First()[0].Get(), m_white.Get());
    EXPECT_EQ(map->Sets(), 1);
    EXPECT_EQ(tiled->BrushClears(), 1);
    EXPECT_EQ(tiled->Setups(), 0);
}

// Colours are compared by value, not by pointer: the element stays the object it was, and the
// brush is kept since it is still right. The lists are set once all the same, so the set count
// alone doesn't tell of a change.
TEST_F(ColorMapTest, AnEqualColourChangesNothingButTheListsAreStillGivenBack) {
    const ComPtr<IZKRColor> alsoRed = Rgb(255, 0, 0);
    auto map = TestColorMap::Make(Colors{}, Colors{alsoRed});
    auto tiled = TestTiledPattern::Make(map.Get(), nullptr);

    Apply(Unk(tiled), m_red.Get());

    EXPECT_EQ(map->Second()[0].Get(), alsoRed.Get());
    EXPECT_EQ(map->Sets(), 1);
    EXPECT_EQ(tiled->BrushClears(), 0);
}

// Null is a value like the others here. Over blue it is a change and drops the brush; over a null
// element it is equal, so the lists go back but the brush stays.
TEST_F(ColorMapTest, ANullColourReplacesAColourAndEqualsANullElement) {
    auto coloured = TestColorMap::Make(Colors{}, Colors{m_blue});
    auto tiledColoured = TestTiledPattern::Make(coloured.Get(), nullptr);
    auto empty = TestColorMap::Make(Colors{}, Colors{nullptr});
    auto tiledEmpty = TestTiledPattern::Make(empty.Get(), nullptr);

    Apply(Unk(tiledColoured), nullptr);
    Apply(Unk(tiledEmpty), nullptr);

    EXPECT_FALSE(coloured->Second()[0]);
    EXPECT_EQ(tiledColoured->BrushClears(), 1);
    EXPECT_EQ(empty->Sets(), 1);
    EXPECT_EQ(tiledEmpty->BrushClears(), 0);
}

// The tint goes before the map: a pattern that has one gets the new colour there, and its map is
// neither changed nor set. A pattern with no map has only the tint to take the colour.
TEST_F(ColorMapTest, WithoutAMapOrWithATintTheColourBecomesTheTint) {
    auto bare = TestTiledPattern::Make(nullptr, nullptr);
    auto map = TestColorMap::Make(Colors{}, Colors{m_blue});
    auto tinted = TestTiledPattern::Make(map.Get(), m_white.Get());

    Apply(Unk(bare), m_red.Get());
    Apply(Unk(tinted), m_red.Get());

    EXPECT_EQ(bare->Tint().Get(), m_red.Get());
    EXPECT_EQ(tinted->Tint().Get(), m_red.Get());
    EXPECT_EQ(tinted->Map().Get(), static_cast<IZKRColorMap*>(map.Get()));
    EXPECT_EQ(map->Second()[0].Get(), m_blue.Get());
    EXPECT_EQ(map->Sets(), 0);
}

// One row of the table: the form in which the map hands out each list, whether the second list has
// no elements, and whether the array view should raise a report.
struct ListCase {
    const char* name;
    Shape first;
    Shape second;
    bool empty;
    bool reported;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusableListTest : public ColorMapTest, public ::testing::WithParamInterface<ListCase> {};

// If either list can't be used, the visitor must give up before it changes anything: no list is
// set, and the cached brush stays. The expected report is announced before the walk that raises
// it.
TEST_P(UnusableListTest, NothingChangesAndNoListIsGivenBack) {
    const ListCase c = GetParam();
    if (c.reported)
        ExpectReport("m_SA");
    auto map = TestColorMap::Make(Colors{m_white}, c.empty ? Colors{} : Colors{m_blue});
    map->SetFirstShape(c.first);
    map->SetSecondShape(c.second);
    auto tiled = TestTiledPattern::Make(map.Get(), nullptr);

    Apply(Unk(tiled), m_red.Get());

    EXPECT_EQ(map->Sets(), 0);
    EXPECT_EQ(tiled->BrushClears(), 0);
    EXPECT_EQ(tiled->Setups(), 0);
}

// A missing or empty second list is an ordinary case and passes without a report, while one of the
// wrong form is reported. A first list of the wrong form stops the change quietly. The lambda
// turns the row's name into the test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Lists, UnusableListTest,
    ::testing::Values(
        ListCase{"SecondMissing", Shape::Vector, Shape::Missing, false, false},
        ListCase{"SecondEmpty", Shape::Vector, Shape::Vector, true, false},
        ListCase{"SecondTwoDimensional", Shape::Vector, Shape::TwoDimensional, false, true},
        ListCase{"SecondOfIntegers", Shape::Vector, Shape::WrongElementSize, false, true},
        ListCase{"FirstTwoDimensional", Shape::TwoDimensional, Shape::Vector, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The first list may be absent but not malformed: here the colour is still replaced, whereas a
// two-dimensional first list blocks the change.
TEST_F(ColorMapTest, AMissingFirstListIsAllowed) {
    auto map = TestColorMap::Make(Colors{}, Colors{m_blue});
    map->SetFirstShape(Shape::Missing);
    auto tiled = TestTiledPattern::Make(map.Get(), nullptr);

    Apply(Unk(tiled), m_red.Get());

    EXPECT_EQ(map->Second()[0].Get(), m_red.Get());
}

// The picture marker follows the same rule as the tiled pattern, with its texture as the cache.
// The marker without a map has nothing to change, so its texture is kept.
TEST_F(ColorMapTest, APictureMarkersMapTakesTheColourAndDropsTheTexture) {
    auto map = TestColorMap::Make(Colors{}, Colors{m_blue});
    auto marker = TestPictureMarker::Make(map.Get());
    auto bare = TestPictureMarker::Make();

    Apply(Unk(marker), m_red.Get());
    Apply(Unk(bare), m_red.Get());

    EXPECT_EQ(map->Second()[0].Get(), m_red.Get());
    EXPECT_EQ(marker->TextureClears(), 1);
    EXPECT_EQ(bare->TextureClears(), 0);
}

// The query goes through the fill op to the map of its pattern, takes element 0 of the second list
// and ends the walk, hence the true from Walk. It answers a copy and never sets the lists, so
// reading can't alter the symbol.
TEST_F(ColorMapTest, AQueryAnswersACopyOfTheFirstMappedColourAndStops) {
    auto map = TestColorMap::Make(Colors{}, Colors{m_blue});
    auto fill = TestFillOp::Make();
    fill->SetPattern(TestTiledPattern::Make(map.Get(), nullptr).Get());

    ZKR::ZKRVisitorQueryPattern visitor(ZKR::c_ApplyToFills);
    EXPECT_TRUE(Walk(Unk(fill), visitor.AsVisitor()));

    // Ends the test on a null answer, as the lines below use the colour.
    ASSERT_TRUE(visitor.Color());
    EXPECT_NE(visitor.Color().Get(), m_blue.Get());
    EXPECT_EQ(Argb(visitor.Color()), kBlue);
    EXPECT_EQ(map->Sets(), 0);
}

// A null element 0 is an answer in itself: the walk stops with no colour and doesn't go on to the
// blue at index 1. An empty list gives no answer, so the walk carries on to its end.
TEST_F(ColorMapTest, AQueryStopsAtANullFirstColourButPassesAnEmptyList) {
    auto nullFirst = TestColorMap::Make(Colors{}, Colors{nullptr, m_blue});
    auto empty = TestColorMap::Make(Colors{}, Colors{});

    ZKR::ZKRVisitorQueryPattern atNull(ZKR::c_ApplyToAll);
    EXPECT_TRUE(Walk(Unk(TestPictureMarker::Make(nullFirst.Get())), atNull.AsVisitor()));
    EXPECT_FALSE(atNull.Color());

    ZKR::ZKRVisitorQueryPattern atEmpty(ZKR::c_ApplyToAll);
    EXPECT_FALSE(Walk(Unk(TestPictureMarker::Make(empty.Get())), atEmpty.AsVisitor()));
}

TEST_F(ColorMapTest, TheViewCountsOnlyOneDimensionalArraysOfPointers) {
    ExpectReport("m_SA");
    // Three elements have the valid indices 0 to 2, so index 3 is the first one past the end and
    // answers null instead of reading beyond the array.
    ZKR::SafeArrayVector<IZKRColor*> vector(SafeArrayCreateVector(VT_UNKNOWN, 0, 3));
    EXPECT_TRUE(vector.IsPresent());
    EXPECT_EQ(vector.Size(), 3u);
    EXPECT_EQ(vector.At(3), nullptr);  // past the end

    // The integers are four bytes wide, less than a pointer in a 64-bit build. Read as pointers
    // they would be garbage, so the view treats the array as absent, with size 0, and refuses to
    // replace an element.
    ZKR::SafeArrayVector<IZKRColor*> integers(SafeArrayCreateVector(VT_I4, 0, 3));
    EXPECT_FALSE(integers.IsPresent());
    EXPECT_EQ(integers.Size(), 0u);  // reported
    IZKRColor* old = nullptr;
    EXPECT_FALSE(integers.Replace(0, m_red.Get(), &old));
}

}  // namespace
}  // namespace zolt::test
