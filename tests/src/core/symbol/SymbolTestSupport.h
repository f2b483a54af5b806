// The fixture of the symbol base tests: a reference canvas, the recording
// test symbol observing it, builders for engine geometries and
// enumerators, a geometry of an unsupported kind, and the profiler's draw
// switch. Every test also ends with a tidy canvas (every bracket closed,
// every scratch buffer given back).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "TestSymbol.h"
#include "base/ZKRSymbolProfiler.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "engine/geometry/Engine.h"
#include "support/ModuleTest.h"

namespace ZKRTest {

// Supplies what the symbol tests share: builders that turn literal points and paths into engine
// geometries, and a fixture that ties a canvas to a recording symbol. SetUp points the symbol at
// the canvas so that hooks can record its local transformation; tests then call the symbol through
// its interface and read both logs. TearDown checks the canvas and turns the process-wide draw
// switch back on, so a test that turned it off does not affect the next. The builders keep the
// order of their input, and an empty list gives an empty geometry.
inline ComPtr<IZKRPath> MakePath(std::initializer_list<Trelmar::DPoint> points) {
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    bool first = true;
    for (const Trelmar::DPoint& p : points) {
        if (first)
            path->MoveTo(&p);
        else
            path->LineTo(&p);
        first = false;
    }
    return path;
}

inline ComPtr<IZKRMultiPath> MakeMultiPath(std::initializer_list<ComPtr<IZKRPath>> paths) {
    ComPtr<IZKRMultiPath> multiPath;
    zolt::engine::CreateMultiPath(nullptr, multiPath.Put());
    // Index -1 appends, which keeps the paths in list order.
    for (const ComPtr<IZKRPath>& path : paths)
        multiPath->InsertPath(-1, path.Get());
    return multiPath;
}

inline ComPtr<IZKRMultiPoint> MakeMultiPoint(std::initializer_list<Trelmar::DPoint> points) {
    ComPtr<IZKRMultiPoint> multiPoint;
    zolt::engine::CreateMultiPoint(nullptr, multiPoint.Put());
    // The points carry x and y only; a test that needs z values calls AddPointsZ itself.
    for (const Trelmar::DPoint& p : points)
        multiPoint->Query26(&p, 1);
    return multiPoint;
}

inline ComPtr<IZKRGeometryEnumerator> Enumerate(std::vector<ComPtr<IZKRGeometry>> geometries) {
    ComPtr<IZKRGeometryEnumerator> enumerator;
    zolt::engine::CreateGeometryEnumerator(geometries, enumerator.Put());
    return enumerator;
}

// The object's IUnknown identity (platform objects implement several interfaces).
template <class T>
IUnknown* Unk(const ComPtr<T>& object) {
    return object->GetUnknown();
}

// Converts to the base interface without a query, so a T that does not derive from IZKRGeometry
// fails to compile.
template <class T>
ComPtr<IZKRGeometry> AsGeometry(const ComPtr<T>& geometry) {
    return ComPtr<IZKRGeometry>(geometry.Get());
}

// An engine geometry of a kind no symbol draws (3), with empty bounds.
class UnsupportedKindGeometry final : public ComObject<UnsupportedKindGeometry, IZKRGeometry> {
public:
    HRESULT get_Engine(IZKREngine**) override { return E_NOTIMPL; }
    HRESULT IsEmpty(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT get_GeometryType(LONG* type) override {
        *type = 3;
        return S_OK;
    }
    HRESULT QueryBounds(Trelmar::DRect* bounds) override { return Bounds(bounds); }
    // The transformation is ignored: a rectangle put in bounds comes back unchanged from each of
    // the bounds queries.
    HRESULT QueryTransformedBounds(const Trelmar::Transformation2D*,
                                   Trelmar::DRect* bounds) override {
        return Bounds(bounds);
    }
    // Succeeds without moving bounds, so a caller that transforms first carries on to its next
    // step.
    HRESULT Transform(const Trelmar::Transformation2D*) override { return S_OK; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT QueryBounds13(Trelmar::DRect* bounds) override { return Bounds(bounds); }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT QueryBounds15(const Trelmar::Transformation2D*, Trelmar::DRect* bounds) override {
        return Bounds(bounds);
    }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Query17(LONG, Trelmar::DPoint*, double*) override { return E_NOTIMPL; }
    HRESULT Clone(IZKRGeometry**) override { return E_NOTIMPL; }

    // Bounds the geometry reports (empty unless set).
    Trelmar::DRect bounds;

private:
    HRESULT Bounds(Trelmar::DRect* out) {
        *out = bounds;
        return S_OK;
    }
};

class SymbolTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        canvas = ZKR::ReferenceCanvas::Create();
        symbol = TestSymbol::Create();
        // A raw pointer that holds no reference: the canvas has to outlive the symbol's hook
        // calls, and a test that swaps the canvas must set this again.
        symbol->observed = canvas.Get();
    }
    void TearDown() override {
        // A failed EXPECT does not leave the method, so the cleanup below runs even after an
        // untidy test.
        EXPECT_THAT(canvas->BracketProblems(), ::testing::IsEmpty());
        SetDrawSwitch(VARIANT_TRUE);
        symbol = nullptr;
        ModuleTest::TearDown();
    }

    // Sets the profiler's process-wide draw switch.
    static void SetDrawSwitch(VARIANT_BOOL on) {
        // A short-lived profiler is enough, as the switch outlasts it. Attach takes over the
        // reference the new object starts with.
        ComPtr<ZKR::ZKRSymbolProfiler> profiler =
            ComPtr<ZKR::ZKRSymbolProfiler>::Attach(new ZKR::ZKRSymbolProfiler());
        profiler->put_DrawEnabled(on);
    }

    // The test and the symbol share one effect object, so offsets and scripted results set after
    // this call still apply to the next snap or draw.
    ComPtr<ZKR::ReferenceGeometricEffect> AttachEffect() {
        ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
        symbol->putref_GeometricEffect(effect.Get());
        return effect;
    }

    IZKRSymbol* Symbol() { return symbol.Get(); }

    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<TestSymbol> symbol;
};

}  // namespace ZKRTest
