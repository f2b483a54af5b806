// Small helpers for the colour tests: colours by bytes, their bytes back,
// and memory streams rewound for reading.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "com/ComPtr.h"
#include "engine/color/ColorCreation.h"
#include "engine/color/ColorInterfaces.h"
#include "engine/persist/MemoryStream.h"

namespace zolt::test {

inline ComPtr<IZKRColor> Rgb8(BYTE r, BYTE g, BYTE b, BYTE a = 255) {
    ComPtr<IZKRColor> c;
    EXPECT_EQ(ZKR::CreateRGBColor8(r, g, b, a, c.Put()), S_OK);
    return c;
}

// Red, green, blue and alpha bytes of any colour (through Query8).
inline std::array<int, 4> RgbaOf(IZKRColor* color) {
    BYTE argb[4] = {};
    EXPECT_EQ(color->Query8(argb), S_OK);
    return {argb[1], argb[2], argb[3], argb[0]};
}

inline zoltZKRColorSpaceType ModelOf(IZKRColor* color) {
    zoltZKRColorSpaceType t = zoltZKRColorSpaceType(0);
    EXPECT_EQ(color->get_ColorSpaceType(&t), S_OK);
    return t;
}

inline ComPtr<IZKRColor> ToType(IZKRColor* color, zoltZKRColorSpaceType type) {
    ComPtr<IZKRColor> c;
    EXPECT_EQ(color->ConvertToType(type, c.Put()), S_OK);
    return c;
}

inline ComPtr<IStream> NewStream() {
    ComPtr<IStream> s;
    EXPECT_EQ(ZKR::CreateMemoryStream(s.Put()), S_OK);
    return s;
}

inline void Rewind(IStream* s) {
    LARGE_INTEGER zero{};
    ASSERT_EQ(s->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
}

}  // namespace zolt::test
