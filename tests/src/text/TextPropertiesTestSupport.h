// The text properties block's tests: a small owner that carries the block,
// a reference canvas with a current text, and stream helpers.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/SimpleUnknown.h"
#include "com/OleAuto.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "engine/persist/MemoryStream.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "support/ModuleTest.h"
#include "text/ZKRTextPropertiesImpl.h"

namespace ZKRTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The block as an owner carries it; the fields are open to the tests.
class BlockOwner : public zolt::SimpleImplements<BlockOwner, ZKR::ZKRTextPropertiesImpl> {
public:
    static ComPtr<BlockOwner> Create() { return ComPtr<BlockOwner>::Attach(new BlockOwner()); }
    // Returns a reference into the owner itself, valid only as long as something holds the owner.
    ZKR::ZKRTextPropertiesImpl& Block() { return *this; }

    using ZKRTextPropertiesImpl::m_bWrap;
    using ZKRTextPropertiesImpl::m_Extent;
    using ZKRTextPropertiesImpl::m_HaloSize;
};

// Draws three sides from (x0, y0); CloseFigure adds the fourth, back to the start. The corners are
// used as given and not sorted.
inline ComPtr<IZKRPath> Rectangle(double x0, double y0, double x1, double y1) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    path->MoveToXY(x0, y0);
    path->LineToXY(x1, y0);
    path->LineToXY(x1, y1);
    path->LineToXY(x0, y1);
    path->CloseFigure();
    return path;
}

inline ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(r, g, b, 255, color.Put()), S_OK);
    return color;
}

// A formatted text in one reference font of size 10.
inline ComPtr<IZKRFormattedText> Text(const char16_t* characters, IZKRTextDraw* draw = nullptr) {
    ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
    // The temporary from Create ends with this statement, so font has to hold its own reference
    // before then.
    ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
    EXPECT_EQ(text->SetPlainText(zolt::Bstr(characters).Get(), font.Get(), nullptr, draw), S_OK);
    return ComPtr<IZKRFormattedText>(text.Get());
}

// Leaves the stream at its start, so the same stream can go straight on to Load, as the round trip
// test does.
inline std::vector<uint8_t> StreamBytes(IStream* stream) {
    LARGE_INTEGER zero{};
    ULARGE_INTEGER end{};
    stream->Seek(zero, STREAM_SEEK_END, &end);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<uint8_t> bytes(static_cast<size_t>(end.QuadPart));
    ULONG read = 0;
    // An empty vector's data pointer may be null, so an empty stream is not read at all.
    if (!bytes.empty())
        stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    return bytes;
}

inline ComPtr<IStream> StreamOn(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
    return stream;
}

// Little-endian block bytes, field by field.
class Bytes {
public:
    template <class T>
    Bytes& Put(T value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), p, p + sizeof(T));
        return *this;
    }
    // GUID_NULL takes the place of a class id and is all that Save writes for an absent object: 16
    // bytes with no body.
    Bytes& NullObject() { return Put(GUID_NULL); }
    const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// The order is xmin, ymin, xmax, ymax, which the ElementsAre lists in the tests rely on.
inline std::vector<double> Corners(const Trelmar::DRect& r) {
    return {r.xmin, r.ymin, r.xmax, r.ymax};
}

class TextPropertiesTest : public zolt::test::ModuleTest {
protected:
    // The base class sets up first. A failed ASSERT here keeps the test body from running with a
    // null canvas or owner.
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(canvas);
        owner = BlockOwner::Create();
        ASSERT_TRUE(owner);
    }
    // A text still current is cleared first, so that the check for bracket problems sees a closed
    // bracket and reports only what the test itself did. The owner is let go before the base class
    // tears down.
    void TearDown() override {
        if (canvas->HasCurrentText())
            canvas->ClearCurrentText();
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        owner = nullptr;
        ModuleTest::TearDown();
    }

    // Both helpers reach the same object: this one as the implementation class, props() as the
    // interface that callers see.
    ZKR::ZKRTextPropertiesImpl& block() { return owner->Block(); }
    IZKRTextProperties* props() { return owner.Get(); }

    // A current text whose glyph paths (every kind) are the given paths.
    void SetGlyphs(std::vector<ComPtr<IZKRPath>> glyphs) {
        // The paths must be in place before the text is set, because the text passed below is only
        // an address and cannot be read.
        canvas->SetTextPaths(std::move(glyphs));
        static int placeholder;  // the canvas never looks into the text once paths are set
        ASSERT_EQ(
            canvas->SetTextInBox(reinterpret_cast<IZKRFormattedText*>(&placeholder), 10, 10, 0),
            S_OK);
    }
    // Sets size and colour together, since HasHalo is false when either is missing; a size of 0
    // therefore gives no halo.
    void SetHalo(double size) {
        ASSERT_EQ(props()->put_HaloSize(size), S_OK);
        ASSERT_EQ(props()->putref_HaloColor(Rgb(255, 255, 255).Get()), S_OK);
    }
    // At least one offset must be non-zero, or the colour alone makes no shadow.
    void SetShadow(double dx, double dy) {
        ASSERT_EQ(props()->putref_GlyphShadowColor(Rgb(0, 0, 0).Get()), S_OK);
        ASSERT_EQ(props()->put_GlyphShadowOffsetX(dx), S_OK);
        ASSERT_EQ(props()->put_GlyphShadowOffsetY(dy), S_OK);
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<BlockOwner> owner;
};

}  // namespace ZKRTest
