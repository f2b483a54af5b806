// What the simple fill op's tests share: the fixture (a fill op made by
// class identifier, a reference canvas and a 10 x 10 square), path
// builders, a solid pattern with a colour, a recording visitor and a
// visitable geometric effect.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/Instance.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "engine/geometry/Engine.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRVisitor.h"
#include "support/ModuleTest.h"
#include "support/painting/RecordingVisitor.h"
#include "support/painting/TestCustomPattern.h"
#include "support/painting/TestFillEffect.h"
#include "support/painting/TestRectPattern.h"
#include "support/painting/TestTiledPattern.h"

namespace ZKRTest {

// A closed polygon through the points.
inline ComPtr<IZKRPath> MakePolygon(std::initializer_list<Trelmar::DPoint> points) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    bool first = true;
    for (const Trelmar::DPoint& p : points) {
        if (first)
            path->MoveToXY(p.x, p.y);
        else
            path->LineToXY(p.x, p.y);
        first = false;
    }
    path->CloseFigure();
    return path;
}

inline ComPtr<IZKRPath> MakeSquare(double x0, double y0, double side) {
    return MakePolygon({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
}

inline ComPtr<IZKRMultiPath> MakeMultiPath(std::initializer_list<IZKRPath*> paths) {
    ComPtr<IZKRMultiPath> multiPath;
    EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, multiPath.Put()), S_OK);
    for (IZKRPath* path : paths)
        multiPath->InsertPath(-1, path);
    return multiPath;
}

inline IZKRFormattedText* SomeText() {
    static int placeholder;  // the reference canvas never looks into the text
    return reinterpret_cast<IZKRFormattedText*>(&placeholder);
}

// A geometric effect that hands the geometry on unchanged and takes part
// in visits (VisitGeometricEffect, Leave).
class VisitableEffect : public ComObject<VisitableEffect, IZKRGeometricEffect, IZKRVisitable> {
public:
    HRESULT Query3(LONG, ULONG*) override { return E_INVALIDARG; }
    HRESULT Apply(IZKRGeometry* geometry, const Trelmar::DRect*, ICancelTracker*, double, double,
                  IZKRGeometryEnumerator** result) override {
        if (!geometry || !result)
            return E_POINTER;
        return zolt::engine::CreateGeometryEnumerator({ComPtr<IZKRGeometry>(geometry)}, result);
    }
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        *factor = 1.0;
        *value = 0.0;
        return S_OK;
    }
    HRESULT Scale(double) override { return S_OK; }
    HRESULT Accept(IZKRVisitor* visitor, short* stop) override {
        *stop = VARIANT_FALSE;
        short children = VARIANT_FALSE;
        visitor->VisitGeometricEffect(this, &children, stop);
        visitor->Leave();
        return S_OK;
    }
};

class FillOpTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
        ASSERT_TRUE(canvas);
        canvas->Name(square.Get(), "square");
    }
    void TearDown() override {
        fill = nullptr;
        EXPECT_THAT(canvas->BracketProblems(), testing::IsEmpty());
        ModuleTest::TearDown();
    }

    IZKRPaintingOp* Op() { return fill.Get(); }
    // A solid pattern holding an RGB colour.
    ComPtr<IZKRSolidPattern> MakeSolid();
    // The fill's calls of the canvas (and the doubles' lines) of these names.
    std::vector<std::string> CallsOf(const std::vector<std::string>& names) {
        return canvas->CallsOf(names);
    }
    void SetText(std::vector<ComPtr<IZKRPath>> paths) {
        canvas->SetTextPaths(std::move(paths));
        ASSERT_EQ(canvas->SetTextInBox(SomeText(), 10, 10, 0), S_OK);
        canvas->ClearCalls();
    }
    void ClearText() { canvas->ClearCurrentText(); }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRSimpleFillOp> fill;
    ComPtr<IZKRPath> square = MakeSquare(0, 0, 10);
};

}  // namespace ZKRTest
