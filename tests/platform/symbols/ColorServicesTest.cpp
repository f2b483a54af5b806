// Spot colours from percentages, and the memory stream a colour is saved
// into for the base-format properties.
#include <gtest/gtest.h>

#include <cmath>

#include "com/ComPtr.h"
#include "com/OleAuto.h"
#include "engine/color/ColorInterfaces.h"
#include "qoncore/Stream.h"
#include "symbols/CreateSpotColor.h"
#include "symbols/CreateZKRMemoryStream.h"

namespace {

// Covers two helpers: spot colours built from percentages, and a memory stream that a colour is
// saved into. The first test compares PercentToWord with the tint and alpha words of a finished
// spot colour, so the conversion and its use are checked against the same table. The second saves
// this red through IPersistStream, rewinds, loads it into another colour and compares the two.
ComPtr<IZKRColor> Red() {
    ComPtr<IZKRColor> red;
    EXPECT_EQ(ZKR::CreateRGBColor8(255, 0, 0, 255, red.Put()), S_OK);
    return red;
}

TEST(SpotColorPercent, TintAndAlphaBecomeWords) {
    struct Case {
        double percent;
        USHORT word;
    };
    // The word is percent x 65535 / 100, rounded and held to 0..65535: 1.0 gives 655.35, so 655,
    // and 99.999 gives 65534.34, so 65534. NaN must give the full word and not 0, which matters
    // when the comparisons in the clamp are rearranged.
    const Case cases[] = {
        {50.0, 32768},  // 32767.5 rounds up
        {150.0, 65535}, {-5.0, 0},  {NAN, 65535},    {100.0, 65535},
        {0.0, 0},       {1.0, 655}, {99.999, 65534}, {-INFINITY, 0},
    };
    const zolt::Bstr name(u"S1");
    for (const Case& c : cases) {
        EXPECT_EQ(ZKR::PercentToWord(c.percent), c.word) << c.percent;
        ComPtr<IZKRColor> spot;
        ASSERT_EQ(ZKR::CreateSpotColor(name.Get(), c.percent, c.percent, Red().Get(), spot.Put()),
                  S_OK);
        ComPtr<IZKRSpotColor> asSpot = QueryAs<IZKRSpotColor>(spot.Get());
        ASSERT_TRUE(asSpot);
        // No case expects 1, so a getter that writes nothing is caught.
        USHORT tint = 1, alpha = 1;
        asSpot->get_Tint(&tint);
        spot->get_Alpha(&alpha);
        EXPECT_EQ(tint, c.word) << c.percent;
        EXPECT_EQ(alpha, c.word) << c.percent;
    }
    // Tint and alpha map apart.
    ComPtr<IZKRColor> spot;
    // Different percentages show up a swap of tint and alpha, which the loop above cannot see.
    ASSERT_EQ(ZKR::CreateSpotColor(name.Get(), 40.0, 100.0, Red().Get(), spot.Put()), S_OK);
    USHORT tint = 0, alpha = 0;
    QueryAs<IZKRSpotColor>(spot.Get())->get_Tint(&tint);
    spot->get_Alpha(&alpha);
    EXPECT_EQ(tint, 26214);
    EXPECT_EQ(alpha, 65535);
    // The engine constructor's refusals pass through.
    EXPECT_EQ(ZKR::CreateSpotColor(name.Get(), 50.0, 50.0, nullptr, spot.Put()), E_POINTER);
}

TEST(ZKRMemoryStream, StartsEmptyAndHoldsASavedColour) {
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateZKRMemoryStream(4096, stream.Put()), S_OK);
    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    // The 4096 asked for is room only and must not count as content.
    EXPECT_EQ(stat.cbSize.QuadPart, 0u);

    ComPtr<IZKRColor> red = Red();
    ASSERT_EQ(QueryAs<IPersistStream>(red.Get())->Save(stream.Get(), FALSE), S_OK);
    LARGE_INTEGER start{};
    ULARGE_INTEGER end{};
    // Moving by 0 from the current position just reports that position, here the number of bytes
    // Save wrote.
    ASSERT_EQ(stream->Seek(start, STREAM_SEEK_CUR, &end), S_OK);
    EXPECT_GT(end.QuadPart, 0u);
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, end.QuadPart);  // no room left over as bytes

    // Load reads from the current position, which Save left at the end.
    ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    ComPtr<IZKRColor> loaded;
    // Starts as a colour other than red, so the equality below can only come from Load.
    ASSERT_EQ(ZKR::CreateRGBColor8(0, 0, 0, 0, loaded.Put()), S_OK);
    ASSERT_EQ(QueryAs<IPersistStream>(loaded.Get())->Load(stream.Get()), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    ASSERT_EQ(loaded->IsEqual(red.Get(), nullptr, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);

    EXPECT_EQ(ZKR::CreateZKRMemoryStream(0, stream.Put()), S_OK);
    EXPECT_EQ(ZKR::CreateZKRMemoryStream(16, nullptr), E_POINTER);
}

}  // namespace
