// The marker placement op tests' fixture: a reference canvas, an op whose
// per-geometry placement is a recording body (it keeps what it was handed and
// answers as scripted, or goes on into the real placement), the reference
// placement strategy, square markers and
// small geometries.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "core/request/PaintOpRequestArgs.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "engine/geometry/Engine.h"
#include "engine/placement/ReferenceMarkerPlacement.h"
#include "painting/ops/ZKRMarkerPlacementOp.h"
#include "support/ModuleTest.h"
#include "support/markers/SquareMarker.h"

namespace ZKRTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the recording placement was handed, once per call.
struct PlacementRecord {
    bool multiPath = false;
    LONG geometryType = 0;
    Trelmar::DRect bounds;  // of the geometry handed over
    bool hasExtent = false;
    double value = 0.0;
    uint32_t requestKind = 0;
    Trelmar::Transformation2D canvasTransformation;  // the canvas's, at the call
    size_t canvasCallsBefore = 0;                    // record lines at the call
};

// An effect whose every Apply hands out `copies` moved copies of the
// geometry (each 1 further right), so the walk over its outputs can be seen.
class CopyingEffect final : public ComObject<CopyingEffect, IZKRGeometricEffect> {
public:
    int copies = 2;
    HRESULT Query3(LONG, ULONG* value) override {
        *value = 0;
        return S_OK;
    }
    HRESULT Apply(IZKRGeometry* geometry, const Trelmar::DRect*, ICancelTracker*, double, double,
                  IZKRGeometryEnumerator** result) override {
        std::vector<ComPtr<IZKRGeometry>> output;
        for (int i = 0; i < copies; ++i) {
            ComPtr<IZKRGeometry> copy;
            HRESULT hr = geometry->Clone(copy.Put());
            const Trelmar::Transformation2D move = Trelmar::Transformation2D::Translation(i + 1, 0);
            if (SUCCEEDED(hr))
                hr = copy->Transform(&move);
            if (FAILED(hr))
                return hr;
            output.push_back(copy);
        }
        return zolt::engine::CreateGeometryEnumerator(output, result);
    }
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        *factor = 1.0;
        *value = 0.0;
        return S_OK;
    }
    HRESULT Scale(double) override { return S_OK; }
};

// The op with a recording body around the per-geometry placement: it keeps
// what it was handed, then answers as scripted or, with `throughRoutine`,
// runs the real placement.
class RecordingPlacementOp : public ZKR::ZKRMarkerPlacementOp {
public:
    bool throughRoutine = false;
    std::vector<PlacementRecord> records;
    // Answer of the n-th call (S_OK beyond the list).
    std::vector<HRESULT> answers;
    // Runs on the request in each call (a hit test's answer, for example).
    std::function<void(ZKR::PaintOpRequestArgs*)> onCall;
    ZKR::ReferenceCanvas* canvas = nullptr;  // not counted

    HRESULT ExecutePlacement(IZKRCanvas* piCanvas, IZKRGeometry* geometry, bool isMultiPath,
                             Trelmar::DRect* extent, double value,
                             ZKR::PaintOpRequestArgs* args) override {
        PlacementRecord record;
        record.canvasCallsBefore = canvas != nullptr ? canvas->Calls().size() : 0;
        record.multiPath = isMultiPath;
        geometry->get_GeometryType(&record.geometryType);
        geometry->QueryBounds13(&record.bounds);
        record.hasExtent = extent != nullptr;
        record.value = value;
        record.requestKind = args->m_kind;
        piCanvas->get_Transformation(&record.canvasTransformation);
        const size_t index = records.size();
        records.push_back(record);
        if (onCall)
            onCall(args);
        if (index < answers.size())
            return answers[index];
        if (throughRoutine)
            return ZKRMarkerPlacementOp::ExecutePlacement(piCanvas, geometry, isMultiPath, extent,
                                                          value, args);
        return S_OK;
    }
};

class PlacementOpTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        canvas = ZKR::ReferenceCanvas::Create();
        ASSERT_TRUE(canvas);
        op = ComPtr<RecordingPlacementOp>::Attach(new RecordingPlacementOp());
        op->canvas = canvas.Get();
        op->throughRoutine = ThroughRoutine();
        placement = ZKR::ReferenceMarkerPlacement::Create();
        ASSERT_TRUE(placement);
    }

    void TearDown() override {
        if (canvas->HasCurrentText())
            canvas->ClearCurrentText();
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        op = nullptr;
        placement = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }

    // Whether the recorded placement goes on into the real one.
    virtual bool ThroughRoutine() const { return true; }

    IZKRMarkerPlacementOp* Op() { return static_cast<IZKRMarkerPlacementOp*>(op.Get()); }
    IZKRMarkerPlacement* Placement() { return placement.Get(); }

    ComPtr<IZKRMarkerSymbolCollection> Markers() {
        ComPtr<IZKRMarkerSymbolCollection> markers;
        EXPECT_EQ(Op()->get_MarkerCollection(markers.Put()), S_OK);
        return markers;
    }
    // Adds a square marker (null: an empty slot) and hands it back.
    ComPtr<SquareMarker> AddSquare(double halfSide = 1.0, const char* name = "Square") {
        ComPtr<SquareMarker> square = SquareMarker::Create(halfSide, name);
        EXPECT_EQ(Markers()->Add(square->Marker()), S_OK);
        return square;
    }
    // A placement and one visible marker: the op draws.
    ComPtr<SquareMarker> MakeDrawable() {
        EXPECT_EQ(Op()->putref_MarkerPlacement(Placement()), S_OK);
        return AddSquare();
    }

    // An open polyline through the points, named for the record.
    ComPtr<IZKRPath> Line(std::vector<Trelmar::DPoint> points, const char* name = "line") {
        ComPtr<IZKRPath> path;
        EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
        EXPECT_EQ(path->Query72(points.data(), LONG(points.size())), S_OK);
        canvas->Name(path.Get(), name);
        return path;
    }
    // A path with one cubic segment from (0, 0) to (10, 0).
    ComPtr<IZKRPath> Curve(const char* name = "curve") {
        ComPtr<IZKRPath> path = Line({{0, 0}}, name);
        const Trelmar::DPoint c1{3, 5};
        const Trelmar::DPoint c2{7, 5};
        const Trelmar::DPoint end{10, 0};
        EXPECT_EQ(path->BezierTo(&c1, &c2, &end), S_OK);
        return path;
    }
    ComPtr<IZKRMultiPath> Multi(const std::vector<ComPtr<IZKRPath>>& paths,
                                const char* name = "multi") {
        ComPtr<IZKRMultiPath> multi;
        EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, multi.Put()), S_OK);
        for (const ComPtr<IZKRPath>& path : paths)
            EXPECT_EQ(multi->AddPath(-1, path.Get()), S_OK);
        canvas->Name(multi.Get(), name);
        return multi;
    }

    // Makes a current text whose glyph outlines are the paths.
    void SetText(std::vector<ComPtr<IZKRPath>> paths) {
        static int placeholder;
        canvas->SetTextPaths(std::move(paths));
        ASSERT_EQ(
            canvas->SetTextInBox(reinterpret_cast<IZKRFormattedText*>(&placeholder), 10, 10, 0),
            S_OK);
        canvas->ClearCalls();
    }

    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<RecordingPlacementOp> op;
    ComPtr<ZKR::ReferenceMarkerPlacement> placement;
};

}  // namespace ZKRTest
