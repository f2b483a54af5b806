// The marker background tests' doubles and fixture: an owner that embeds
// the background over a transformation base with a settable size and frame
// (as the text marker does), a background marker double that records what
// it is asked and can ask the same background again, an engine whose path
// creation a test scripts, and an engine class factory whose engine a test
// chooses.
#pragma once

#include "support/ForwardingClassFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "com/ComPtr.h"
#include "engine/ClassFactory.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/EngineObject.h"
#include "markers/ZKRMarkerBackground.h"
#include "markers/ZKRMarkerSymbolObject.h"
#include "markers/ZKRSimpleMarkerSymbol.h"
#include "support/ModuleTest.h"
#include "support/markers/MarkerSlots.h"
#include "support/visitors/TestObject.h"

namespace ZKRTest {

// The IUnknown of a background's owner, for doubles that embed one: a count
// and the lookup over the interfaces of the listed parts.
template <class Derived, class... Parts>
class OwnerIdentity {
public:
    HRESULT Query(REFIID iid, void** ppv) {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        Derived* self = static_cast<Derived*>(this);
        if (iid == iid_of<IUnknown>())
            *ppv = self->Identity();
        else if (!zolt::detail::FindInBases<Parts...>(self, iid, ppv))
            return E_NOINTERFACE;
        ++m_ref;
        return S_OK;
    }
    ULONG Add() { return ++m_ref; }
    ULONG Drop() {
        const ULONG count = --m_ref;
        if (count == 0)
            delete static_cast<Derived*>(this);
        return count;
    }

    // A new double; the returned pointer holds the construction reference.
    static ComPtr<Derived> Make() { return ComPtr<Derived>::Attach(new Derived()); }

protected:
    virtual ~OwnerIdentity() = default;

private:
    std::atomic<ULONG> m_ref{1};
};

#define ZKR_TEST_FORWARD_IUNKNOWN                             \
    HRESULT QueryInterface(REFIID iid, void** ppv) override { \
        return Query(iid, ppv);                               \
    }                                                         \
    ULONG AddRef() override {                                 \
        return Add();                                         \
    }                                                         \
    ULONG Release() override {                                \
        return Drop();                                        \
    }

// An owner of a background: its transformation base answers the width,
// height and frame a test sets; the anchor is the origin.
class BackgroundOwner final
    : public ZKR::ZKRMarkerTransformationBase,
      public ZKR::ZKRMarkerBackground,
      public OwnerIdentity<BackgroundOwner, ZKR::ZKRMarkerTransformationBase,
                           ZKR::ZKRMarkerBackground> {
public:
    BackgroundOwner() : ZKRMarkerBackground(this) {}
    ZKR_TEST_FORWARD_IUNKNOWN

    IUnknown* Identity() { return static_cast<IZKRMarkerTransformation*>(this); }

    void SetSize(double width, double height) {
        m_width = width;
        m_height = height;
    }
    void SetFrame(const Trelmar::DRect& frame) { m_frame = frame; }
    // QueryFrame answers `code` instead of the frame.
    void FailQueryFrame(HRESULT code) { m_frameResult = code; }

    IZKRMarkerBackground* Background() { return this; }
    IZKRMarkerTransformation* Transformation() { return this; }
    double ReferenceWidth() const { return m_dReferenceWidth; }
    double ReferenceHeight() const { return m_dReferenceHeight; }

    HRESULT QueryFrame(Trelmar::DRect* pFrame) override {
        if (FAILED(m_frameResult))
            return m_frameResult;
        *pFrame = m_frame;
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(AssignFrame, Trelmar::DRect*, short)
    ZOLT_TEST_NOTIMPL(RecalculateFrame)
    ZOLT_TEST_NOTIMPL(ResetFrame)
    ZOLT_TEST_NOTIMPL(SetAnchorPoint, Trelmar::DPoint*, zoltZKRUnits)
    ZOLT_TEST_NOTIMPL(GetAnchorPoint, Trelmar::DPoint*, zoltZKRUnits*)
    HRESULT put_Height(double height) override {
        m_height = height;
        return S_OK;
    }
    HRESULT get_Height(double* pY) override {
        *pY = m_height;
        return S_OK;
    }
    HRESULT put_Width(double width) override {
        m_width = width;
        return S_OK;
    }
    HRESULT get_Width(double* pX) override {
        *pX = m_width;
        return S_OK;
    }
    HRESULT InternalQueryFrame(Trelmar::DRect* frame) override {
        *frame = m_frame;
        return S_OK;
    }
    HRESULT QuerySizeForFrame(const Trelmar::DRect*, double* width, double* height) override {
        *width = m_width;
        *height = m_height;
        return S_OK;
    }
    HRESULT GetAnchorPointImpl(const Trelmar::DRect*, Trelmar::DPoint* anchor,
                               zoltZKRUnits* units) override {
        *anchor = {0.0, 0.0};
        *units = zoltZKRUnitsRelative;
        return S_OK;
    }

private:
    double m_width = 10.0;
    double m_height = 10.0;
    Trelmar::DRect m_frame{0, 0, 10, 10};
    HRESULT m_frameResult = S_OK;
};

// A background marker that records every marker request with its
// arguments, answers what a test scripts, and whose frame path is its
// settable frame as it stands (no centring, no scale).
class RecordingMarker final
    : public zolt::test::TestObject<RecordingMarker, MarkerSlots, ZKR::ZKRMarkerTransformation> {
public:
    struct Call {
        const char* name;
        IZKRCanvas* canvas;
        Trelmar::DPoint at;
        Trelmar::Transformation2D transform;
        LONG layer;
        // Hit and intersection tests.
        Trelmar::DPoint point{};
        double tolerance = 0.0;
        IFiguronWrapper* test = nullptr;
        SHORT option = 0;
        SHORT* flag = nullptr;
        // Bounds.
        zoltZKRBoundsType boundsType = zoltZKRBoundsType(0);
        Trelmar::DRect* rect = nullptr;
    };

    void SetFrame(const Trelmar::DRect& frame) { m_frame = frame; }
    // Every marker request answers `code`; a hit or intersection test also
    // writes `flag`.
    void Answer(HRESULT code, SHORT flag = VARIANT_FALSE) {
        m_answer = code;
        m_flag = flag;
    }
    void SetVisible(HRESULT code, SHORT written, bool write = true) {
        m_visibleResult = code;
        m_visibleFlag = written;
        m_writeVisible = write;
    }
    // Run at the start of every marker request (draw, hit, intersection, bounds).
    void OnRequest(std::function<HRESULT()> action) { m_action = std::move(action); }

    const std::vector<Call>& Calls() const { return m_calls; }
    std::vector<IZKRCanvas*> SetupCanvases() const { return m_setups; }

    IZKRBasicMarkerSymbol* Marker() { return this; }

    HRESULT Duplicate(IZKRSymbol**) override { return E_NOTIMPL; }
    HRESULT SetupCanvas(IZKRCanvas* canvas) override {
        m_setups.push_back(canvas);
        return E_FAIL;
    }
    HRESULT IsVisible(SHORT* visible) override {
        if (m_writeVisible)
            *visible = m_visibleFlag;
        return m_visibleResult;
    }
    HRESULT DrawMarker(IZKRCanvas* canvas, double x, double y,
                       const Trelmar::Transformation2D* transform, LONG layer) override {
        Call call{"DrawMarker",
                  canvas,
                  {x, y},
                  transform ? *transform : Trelmar::Transformation2D(),
                  layer};
        return Record(call, nullptr);
    }
    HRESULT HitTestMarker(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                          Trelmar::DPoint* at, Trelmar::Transformation2D* transform, LONG layer,
                          SHORT* pbHit) override {
        Call call{"HitTestMarker", canvas, *at, *transform, layer};
        call.point = *point;
        call.tolerance = tolerance;
        call.flag = pbHit;
        return Record(call, pbHit);
    }
    HRESULT IntersectTestMarker(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                Trelmar::DPoint* at, Trelmar::Transformation2D* transform,
                                LONG layer, SHORT option, SHORT* pbResult) override {
        Call call{"IntersectTestMarker", canvas, *at, *transform, layer};
        call.test = test;
        call.tolerance = tolerance;
        call.option = option;
        call.flag = pbResult;
        return Record(call, pbResult);
    }
    HRESULT QueryMarkerBounds(IZKRCanvas* canvas, Trelmar::DPoint* at, zoltZKRBoundsType type,
                              Trelmar::Transformation2D* transform, LONG layer,
                              Trelmar::DRect* rect) override {
        Call call{"QueryMarkerBounds", canvas, *at, *transform, layer};
        call.boundsType = type;
        call.rect = rect;
        return Record(call, nullptr);
    }

    // The frame path is the frame itself.
    HRESULT QueryFramePath(IZKRPath* pPath) override {
        if (!m_frame.IsEmpty())
            pPath->Query74(&m_frame);
        return S_OK;
    }
    HRESULT InternalQueryFrame(Trelmar::DRect* frame) override {
        *frame = m_frame;
        return m_frame.IsEmpty() ? E_FAIL : S_OK;
    }

private:
    HRESULT Record(const Call& call, SHORT* flag) {
        m_calls.push_back(call);
        if (m_action) {
            const HRESULT hr = m_action();
            if (FAILED(hr))
                return hr;
        }
        if (flag)
            *flag = m_flag;
        return m_answer;
    }

    Trelmar::DRect m_frame{0, 0, 10, 10};
    HRESULT m_answer = S_OK;
    SHORT m_flag = VARIANT_FALSE;
    HRESULT m_visibleResult = S_OK;
    SHORT m_visibleFlag = VARIANT_TRUE;
    bool m_writeVisible = true;
    std::function<HRESULT()> m_action;
    std::vector<Call> m_calls;
    std::vector<IZKRCanvas*> m_setups;
};

// An engine whose path creation answers a scripted code (and no path).
class PathlessEngine final : public zolt::engine::EngineObject {
public:
    HRESULT pathResult = E_OUTOFMEMORY;
    HRESULT CreatePath(IZKRPath** path) override {
        *path = nullptr;
        return pathResult;
    }
};

// The engine class factory with the engine it hands out chosen by the test
// (or a failure), installed for the life of the object.
class EngineChoosingFactory final
    : public zolt::test::ForwardingClassFactory<EngineChoosingFactory> {
public:
    HRESULT engineResult = S_OK;
    ComPtr<IZKREngine> engine;  // null: the engine library's own
    int enginesHandedOut = 0;

    EngineChoosingFactory() { ZKR::ReplaceZKRClassFactory(this); }
    void Uninstall() { ZKR::ReplaceZKRClassFactory(Engine()); }

    HRESULT CreateObject17(IZKREngine** out) override {
        ++enginesHandedOut;
        if (FAILED(engineResult)) {
            *out = nullptr;
            return engineResult;
        }
        if (engine)
            return engine.CopyTo(out);
        return Engine()->CreateObject17(out);
    }
};

// Installs an EngineChoosingFactory for one scope.
class ScopedEngineFactory {
public:
    ScopedEngineFactory() : m_factory(MakeComObject<EngineChoosingFactory>()) {}
    ~ScopedEngineFactory() { m_factory->Uninstall(); }
    ScopedEngineFactory(const ScopedEngineFactory&) = delete;
    ScopedEngineFactory& operator=(const ScopedEngineFactory&) = delete;
    EngineChoosingFactory* operator->() { return m_factory.Get(); }

private:
    ComPtr<EngineChoosingFactory> m_factory;
};

class BackgroundTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        canvas = ZKR::ReferenceCanvas::Create();
        owner = BackgroundOwner::Make();
        recorder = RecordingMarker::Make();
    }
    void TearDown() override {
        if (canvas) {
            EXPECT_THAT(canvas->BracketProblems(), ::testing::IsEmpty());
        }
        owner = nullptr;
        recorder = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }

    // A simple marker of size 10 with a fill colour, as a real background.
    static ComPtr<IZKRBasicMarkerSymbol> SimpleMarker() {
        ComPtr<ZKR::ZKRSimpleMarkerSymbol> made =
            ComPtr<ZKR::ZKRSimpleMarkerSymbol>::Attach(new ZKR::ZKRSimpleMarkerSymbol());
        ComPtr<IZKRColor> fill;
        ZKR::CreateRGBColor8(200, 0, 0, 255, fill.Put());
        static_cast<IZKRSimpleMarkerSymbol*>(made.Get())->putref_Color(fill.Get());
        return ComPtr<IZKRBasicMarkerSymbol>(static_cast<IZKRSimpleMarkerSymbol*>(made.Get()));
    }

    // Attaches `marker` while the owner is `width` x `height`, then gives
    // the owner its later size and the scale type.
    void Attach(IZKRBasicMarkerSymbol* marker, double width, double height, double laterWidth,
                double laterHeight, LONG scaleType) {
        owner->SetSize(width, height);
        ASSERT_EQ(owner->Background()->putref_BackgroundMarker(marker), S_OK);
        owner->SetSize(laterWidth, laterHeight);
        owner->Background()->put_ScaleType(zoltZKRMarkerBackgroundScale(scaleType));
    }

    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<BackgroundOwner> owner;
    ComPtr<RecordingMarker> recorder;
};

inline void ExpectMatrixNear(const Trelmar::Transformation2D& actual,
                             const Trelmar::Transformation2D& expected) {
    EXPECT_NEAR(actual.m11, expected.m11, 1e-12);
    EXPECT_NEAR(actual.m12, expected.m12, 1e-12);
    EXPECT_NEAR(actual.dx, expected.dx, 1e-12);
    EXPECT_NEAR(actual.m21, expected.m21, 1e-12);
    EXPECT_NEAR(actual.m22, expected.m22, 1e-12);
    EXPECT_NEAR(actual.dy, expected.dy, 1e-12);
}

}  // namespace ZKRTest
