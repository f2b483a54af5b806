// The text ops' tests: both ops made by class identifier, a reference
// canvas, formatted text in the reference font (size 10), colours, simple
// geometries and a two-output geometric effect.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "com/ComObject.h"
#include "com/Instance.h"
#include "com/OleAuto.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "engine/geometry/Engine.h"
#include "engine/persist/MemoryStream.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRAreaTextPaintingOp.h"
#include "ostrivel/IZKRCurveTextPaintingOp.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "ostrivel/IZKRTextProperties.h"
#include "support/ModuleTest.h"

namespace ZKRTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives the text op tests their inputs, a way to build and read stream bytes, and a fixture that
// owns the canvas and the op under test. A test calls Make or MakeWithText first, then sets the op
// up through op and props, which are two interfaces of one object. The free functions return
// owning pointers and report a failed creation without stopping the test. When a test ends, the
// fixture checks the canvas's brackets and releases the op before the module goes down.
inline ComPtr<IZKRPath> Polyline(std::initializer_list<Trelmar::DPoint> points,
                                 bool closed = false) {
    ComPtr<IZKRPath> path;
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    bool first = true;
    for (const Trelmar::DPoint& p : points) {
        if (first)
            path->MoveToXY(p.x, p.y);
        else
            path->LineToXY(p.x, p.y);
        first = false;
    }
    if (closed)
        path->CloseFigure();
    return path;
}

// Square(0, 0, 10) runs through (0, 0), (10, 0), (10, 10) and (0, 10). The last side comes from
// CloseFigure, so the first point is not repeated.
inline ComPtr<IZKRPath> Square(double x0, double y0, double side) {
    return Polyline({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

// The paths are borrowed, so the caller's references have to live through the call; temporaries in
// the same expression do.
inline ComPtr<IZKRMultiPath> Multi(std::initializer_list<IZKRPath*> paths) {
    ComPtr<IZKRMultiPath> multi;
    EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, multi.Put()), S_OK);
    for (IZKRPath* p : paths)
        multi->InsertPath(-1, p);
    return multi;
}

inline ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(r, g, b, 255, color.Put()), S_OK);
    return color;
}

inline ComPtr<IZKRFormattedText> Text(const char16_t* characters, IZKRTextDraw* draw = nullptr) {
    ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
    // The temporary from Create ends with this statement, so font needs a reference of its own.
    ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
    EXPECT_EQ(text->SetPlainText(zolt::Bstr(characters).Get(), font.Get(), nullptr, draw), S_OK);
    return ComPtr<IZKRFormattedText>(text.Get());
}

inline std::vector<uint8_t> StreamBytes(IStream* stream) {
    LARGE_INTEGER zero{};
    ULARGE_INTEGER end{};
    // Seeking to the end yields the size. The position then goes back to the start for the read,
    // and again after it, so the caller can read the stream from its beginning.
    stream->Seek(zero, STREAM_SEEK_END, &end);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<uint8_t> bytes(static_cast<size_t>(end.QuadPart));
    ULONG read = 0;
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

// Appends values as they lie in memory, in the machine's byte order and with no padding between
// them. The width follows the argument's type: Put(uint8_t{0}) adds one byte, Put(0.0) adds eight.
class Bytes {
public:
    template <class T>
    Bytes& Put(T value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), p, p + sizeof(T));
        return *this;
    }
    // An absent object takes the 16 bytes of a null identifier and nothing after it.
    Bytes& NullObject() { return Put(GUID_NULL); }
    const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// A geometric effect that hands out, for any geometry, the two given
// geometries and records the position it was given.
class TwoOutputEffect : public ComObject<TwoOutputEffect, IZKRGeometricEffect> {
public:
    // Handed out whole by Apply, whatever their number, so a test fills this before the effect is
    // used.
    std::vector<ComPtr<IZKRGeometry>> outputs;
    std::vector<double> positions;

    HRESULT Query3(LONG, ULONG* value) override {
        if (value)
            *value = 0;
        return S_OK;
    }
    // The geometry, the rectangle, the tracker and the last number are ignored. The position is
    // recorded first, so a call counts even when making the enumerator fails.
    HRESULT Apply(IZKRGeometry*, const Trelmar::DRect*, ICancelTracker*, double position, double,
                  IZKRGeometryEnumerator** result) override {
        positions.push_back(position);
        return zolt::engine::CreateGeometryEnumerator(outputs, result);
    }
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        *factor = 1.0;
        *value = 0.0;
        return S_OK;
    }
    // Accepts the scale but leaves the outputs as they were given.
    HRESULT Scale(double) override { return S_OK; }
};

// The two ops under one face.
struct OpKind {
    const char* name;
    // Points at the library's identifier constant, so it has to be dereferenced to create or
    // compare.
    const GUID* clsid;
};
inline const OpKind c_AreaOp{"area", &CLSID_ZKRAreaTextPaintingOp};
inline const OpKind c_CurveOp{"curve", &CLSID_ZKRCurveTextPaintingOp};

class TextOpTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(canvas);
    }
    void TearDown() override {
        // A test may end with a text still current; it is cleared before the brackets are checked.
        if (canvas->HasCurrentText())
            canvas->ClearCurrentText();
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        // Both pointers hold the op, so both are dropped before the module is torn down.
        op = nullptr;
        props = nullptr;
        ModuleTest::TearDown();
    }

    // May be called again within a test, which replaces op and props together. A failed ASSERT
    // here leaves this helper, not the calling test.
    void Make(const OpKind& kind) {
        ASSERT_EQ(CreateInstanceAs(*kind.clsid, op.Put()), S_OK);
        props = QueryAs<IZKRTextProperties>(op.Get());
        ASSERT_TRUE(props);
    }
    // The op with the text "AB" (its draw: none).
    void MakeWithText(const OpKind& kind, const char16_t* characters = u"AB") {
        Make(kind);
        ASSERT_EQ(props->putref_FormattedText(Text(characters).Get()), S_OK);
    }
    // Sets size and colour together on the op that Make left in props.
    void SetHalo(double size) {
        ASSERT_EQ(props->put_HaloSize(size), S_OK);
        ASSERT_EQ(props->putref_HaloColor(haloColor.Get()), S_OK);
    }
    void SetShadow(double dx, double dy) {
        ASSERT_EQ(props->putref_GlyphShadowColor(shadowColor.Get()), S_OK);
        ASSERT_EQ(props->put_GlyphShadowOffsetX(dx), S_OK);
        ASSERT_EQ(props->put_GlyphShadowOffsetY(dy), S_OK);
    }
    // The record without the lines every road reads in passing.
    std::vector<std::string> Drawing() const {
        // Only these calls come through; a test interested in another one has to ask the canvas
        // directly.
        return canvas->CallsOf({"SaveState", "RestoreState", "BeginHalo", "DrawTextAt",
                                "DrawCurrentText", "Brush.putref_Color", "SetTextInArea",
                                "SetCharacterText", "ClearCurrentText"});
    }

    // Member initialisers run when the fixture is constructed, before SetUp, which then only
    // checks that the canvas exists.
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRPaintingOp> op;
    ComPtr<IZKRTextProperties> props;
    ComPtr<IZKRColor> haloColor = Rgb(255, 255, 0);
    ComPtr<IZKRColor> shadowColor = Rgb(0, 0, 0);
};

}  // namespace ZKRTest
