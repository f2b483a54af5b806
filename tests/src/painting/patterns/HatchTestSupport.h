// What the hatch pattern's tests share: a pattern made by class identifier,
// a reference canvas, recording strokes, real simple fill and stroke ops and
// the map-space ends of the lines a stroke was asked to paint.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "com/Instance.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/persist/MemoryStream.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "support/ModuleTest.h"
#include "support/painting/TestPaintOp.h"

namespace ZKRTest {

// One hatch line as painted: its two ends in map space and its offset.
struct MapLine {
    Trelmar::DPoint from;
    Trelmar::DPoint to;
    double offset;
};

// The lines a recording stroke painted, mapped by the local transformation
// in force at each call.
inline std::vector<MapLine> MapLines(const TestPaintOp& op) {
    std::vector<MapLine> lines;
    for (const PaintPathCall& call : op.paintPaths) {
        lines.push_back({call.local.Apply({call.path.xmin, call.path.ymin}),
                         call.local.Apply({call.path.xmax, call.path.ymax}), call.offset});
    }
    return lines;
}

// The map y of each line (horizontal lines).
inline std::vector<double> LineYs(const TestPaintOp& op) {
    std::vector<double> ys;
    for (const MapLine& line : MapLines(op))
        ys.push_back(line.from.y);
    return ys;
}

inline ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(r, g, b, 255, color.Put()), S_OK);
    return color;
}

inline ComPtr<IZKRPattern> SolidOf(IZKRColor* color) {
    ComPtr<IZKRSolidPattern> solid;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
    EXPECT_EQ(solid->SetColor(color), S_OK);
    return ComPtr<IZKRPattern>(solid);
}

// A real simple stroke op of the width, painted with `pattern` (a new solid
// colour when null).
inline ComPtr<IZKRSimpleStrokeOp> RealStroke(double width, IZKRPattern* pattern = nullptr) {
    ComPtr<IZKRSimpleStrokeOp> stroke;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
    EXPECT_EQ(stroke->put_Width(width), S_OK);
    EXPECT_EQ(stroke->putref_Pattern(pattern ? pattern : SolidOf(Rgb(0, 0, 200).Get()).Get()),
              S_OK);
    return stroke;
}

inline ComPtr<IZKRHatchPattern> NewHatch() {
    ComPtr<IZKRHatchPattern> hatch;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRHatchPattern, hatch.Put()), S_OK);
    return hatch;
}

inline void AddStroke(IZKRHatchPattern* hatch, IUnknown* stroke) {
    ComPtr<IZKRSimplePaintingOpCollection> strokes;
    ASSERT_EQ(hatch->get_StrokeCollection(strokes.Put()), S_OK);
    ASSERT_EQ(strokes->Add(stroke), S_OK);
}

inline LONG StrokeCount(IZKRHatchPattern* hatch) {
    ComPtr<IZKRSimplePaintingOpCollection> strokes;
    EXPECT_EQ(hatch->get_StrokeCollection(strokes.Put()), S_OK);
    LONG count = -1;
    EXPECT_EQ(strokes->get_Count(&count), S_OK);
    return count;
}

inline ComPtr<IStream> StreamOn(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
    return stream;
}

inline void Rewind(IStream* stream) {
    LARGE_INTEGER start{};
    EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
}

// A hatch of one recording stroke whose inflate value is half its width 1,
// as a simple stroke of width 1 answers for straight lines.
class HatchTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(canvas);
        hatch = NewHatch();
        ASSERT_TRUE(hatch);
        stroke = TestPaintOp::Stroke("S");
        stroke->value = 0.5;
        stroke->watched = canvas.Get();
        stroke->LogTo(canvas.Get());
        AddStroke(hatch.Get(), static_cast<IZKRSimplePaintingOp*>(stroke.Get()));
    }
    void TearDown() override {
        hatch = nullptr;
        stroke = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }
    HRESULT Fill(Trelmar::DRect rect) { return hatch->FillRect(canvas.Get(), &rect, nullptr); }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRHatchPattern> hatch;
    ComPtr<TestPaintOp> stroke;
};

}  // namespace ZKRTest
