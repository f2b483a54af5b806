// A concrete symbol for driving the symbol base: every hook records what it
// was given (and the canvas's local transformation at that moment) and
// answers through an optional script; without a script the draw and snap
// hooks succeed, the test hooks find nothing, the bounds hooks answer the
// path's device bounds or a 2 x 2 box around the point, and the outline
// hooks append the path or a 2 x 2 square.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Implements.h"
#include "core/symbol/ZKRSymbolInterface.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"

namespace ZKRTest {

// Records how the symbol base drives its hooks and lets a test choose their answers. On the usual
// path Record appends a HookCall with the geometry, flags and canvas state, the hook fills in its
// other arguments, and Answer hands the finished record to the script or returns the hook's
// default. The bounds and outline hooks test for their script themselves, and
// QueryInflateCoefsImpl answers from fields alone. The hooks share one list, which stays in call
// order and grows until a test clears it.
struct HookCall {
    std::string hook;
    IUnknown* geometry = nullptr;  // identity only
    Trelmar::DRect bounds;         // the geometry's own bounds at the call
    Trelmar::DPoint point;         // the hit point, or the marker's point
    Trelmar::DPoint markerPoint;
    // Also holds the factor given to ScaleImpl, which has no tolerance.
    double tolerance = 0.0;
    SHORT option = 0;
    double pointValue = 0.0;
    SHORT hasPointValue = 0;
    bool hasTransform = false;
    Trelmar::Transformation2D transform;
    Trelmar::Transformation2D canvasTransform;  // local, when a canvas was observed
    LONG flags = 0;
    SHORT wordOnEntry = 0;  // the result or handled word as the hook found it
};

class TestSymbol final
    : public zolt::Implements<TestSymbol, ZKR::ZKRSymbolInterface<TestSymbol>, ZKR::ZKRSymbol> {
public:
    // Answers a hook instead of its default; `word` is the hook's result or
    // handled word (null for hooks without one).
    using Script = std::function<HRESULT(const HookCall&, SHORT* word)>;
    // Answers the two bounds hooks instead of their defaults.
    using BoundsScript = std::function<HRESULT(const HookCall&, Trelmar::DRect* bounds)>;

    // The constructor is private, so symbols live on the heap under a ComPtr; Attach takes over
    // their first reference instead of adding one.
    static ComPtr<TestSymbol> Create() { return ComPtr<TestSymbol>::Attach(new TestSymbol()); }

    std::vector<HookCall> calls;
    Script script;
    BoundsScript boundsScript;
    // Together with ownValue this forms the pair (1, 0) by default, for which a visual snap does
    // not ask the hooks; a value of 2 makes it ask them.
    double ownFactor = 1.0;
    double ownValue = 0.0;
    // A failure code set here makes QueryInflateCoefsImpl return it and leave both outputs
    // unwritten.
    HRESULT inflateResult = S_OK;
    // Read silently (without a canvas call) for HookCall::canvasTransform.
    ZKR::ReferenceCanvas* observed = nullptr;

    std::vector<std::string> HookNames() const {
        std::vector<std::string> names;
        for (const HookCall& c : calls)
            names.push_back(c.hook);
        return names;
    }

    IZKRVisitable* VisitableSelf() { return nullptr; }

    // IZKRSymbol, the class's own entries
    HRESULT SetupCanvas(IZKRCanvas*) override { return S_OK; }
    // Answers like this one are fixed and leave no record, so the call list holds hook calls only.
    HRESULT QueryModifiedGSFlags(LONG* flags) override { return Set(flags, LONG{0}); }
    HRESULT HasClipping(SHORT* clipping) override { return Set(clipping, SHORT{0}); }
    HRESULT get_LayerCount(LONG* count) override { return Set(count, LONG{1}); }
    HRESULT IsVisible(SHORT* visible) override { return Set(visible, SHORT{VARIANT_TRUE}); }
    // Copies the base state and the inflate pair, but not the scripts, the recorded calls,
    // inflateResult or the observed canvas. A copy of a symbol with ownValue 2 therefore also has
    // 2, but starts with an empty list and default answers.
    HRESULT Duplicate(IZKRSymbol** copy) override {
        if (!copy)
            return E_POINTER;
        *copy = nullptr;
        // The ComPtr owns the new symbol until Detach, so if DuplicateBase fails it is released
        // and the caller keeps the null written above.
        ComPtr<TestSymbol> made = Create();
        const HRESULT hr = DuplicateBase(made.Get());
        if (FAILED(hr))
            return hr;
        made->ownFactor = ownFactor;
        made->ownValue = ownValue;
        *copy = made.Detach();
        return S_OK;
    }

    // hooks
    HRESULT QueryInflateCoefsImpl(double* factor, double* value) override {
        // Recorded but never scripted: a script that fails the other hooks, say with a cancel
        // code, leaves this answer as it is.
        Record("QueryInflateCoefsImpl");
        if (FAILED(inflateResult))
            return inflateResult;
        *factor = ownFactor;
        *value = ownValue;
        return S_OK;
    }
    HRESULT ScaleImpl(double factor) override {
        HookCall& c = Record("ScaleImpl");
        c.tolerance = factor;
        return Answer(c, nullptr, S_OK);
    }
    HRESULT ApplyColorImpl(IZKRVisitable*, IZKRColor*) override {
        return Answer(Record("ApplyColorImpl"), nullptr, S_OK);
    }
    HRESULT QueryColorImpl(IZKRVisitable*, IZKRColor** color) override {
        // Cleared before the script runs, so the output is defined on every path. The script does
        // not receive it and can choose only the HRESULT.
        if (color)
            *color = nullptr;
        return Answer(Record("QueryColorImpl"), nullptr, S_OK);
    }
    HRESULT DrawZKRPathImpl(IZKRCanvas*, IZKRPath* path, LONG flags) override {
        return Answer(Record("DrawZKRPathImpl", path, flags), nullptr, S_OK);
    }
    HRESULT DrawZKRMultiPathImpl(IZKRCanvas*, IZKRMultiPath* multiPath, LONG flags) override {
        return Answer(Record("DrawZKRMultiPathImpl", multiPath, flags), nullptr, S_OK);
    }
    HRESULT DrawZKRMultiPointImpl(IZKRCanvas*, IZKRMultiPoint* multiPoint, LONG flags) override {
        return Answer(Record("DrawZKRMultiPointImpl", multiPoint, flags), nullptr, S_OK);
    }
    HRESULT HitTestPathImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas*, IZKRPath* path,
                            LONG flags, SHORT* result) override {
        HookCall& c = Record("HitTestPathImpl", path, flags);
        c.point = *point;
        c.tolerance = tolerance;
        // Read before the script can change it, so the record shows what earlier hooks left
        // behind. The pointer must not be null.
        c.wordOnEntry = *result;
        return Answer(c, result, S_FALSE);
    }
    HRESULT HitTestPointImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas*,
                             Trelmar::DPoint* markerPoint, Trelmar::Transformation2D* transform,
                             LONG flags, SHORT* result) override {
        HookCall& c = Record("HitTestPointImpl", nullptr, flags);
        c.point = *point;
        c.markerPoint = *markerPoint;
        c.tolerance = tolerance;
        Keep(c, transform);
        c.wordOnEntry = *result;
        return Answer(c, result, S_FALSE);
    }
    HRESULT IntersectTestPathImpl(IFiguronWrapper*, double tolerance, IZKRCanvas*, IZKRPath* path,
                                  LONG flags, SHORT option, SHORT* result) override {
        HookCall& c = Record("IntersectTestPathImpl", path, flags);
        c.tolerance = tolerance;
        c.option = option;
        c.wordOnEntry = *result;
        // Without a script the answer follows the word already there: 0 gives S_FALSE, and a hit
        // left by an earlier part gives S_OK.
        return Answer(c, result, *result ? S_OK : S_FALSE);
    }
    HRESULT IntersectTestPointImpl(IFiguronWrapper*, double tolerance, IZKRCanvas*,
                                   Trelmar::DPoint* markerPoint,
                                   Trelmar::Transformation2D* transform, LONG flags, SHORT option,
                                   SHORT* result) override {
        HookCall& c = Record("IntersectTestPointImpl", nullptr, flags);
        c.markerPoint = *markerPoint;
        c.tolerance = tolerance;
        c.option = option;
        Keep(c, transform);
        c.wordOnEntry = *result;
        return Answer(c, result, *result ? S_OK : S_FALSE);
    }
    HRESULT VisualSnapPathImpl(IZKRSnapSystem2D*, IZKRPath* path, LONG flags,
                               SHORT* handled) override {
        HookCall& c = Record("VisualSnapPathImpl", path, flags);
        c.wordOnEntry = *handled;
        // The default succeeds and leaves the word alone, so a geometry counts as unhandled until
        // a script says otherwise.
        return Answer(c, handled, S_OK);
    }
    HRESULT VisualSnapPointImpl(IZKRSnapSystem2D*, Trelmar::DPoint* point, double pointValue,
                                SHORT hasPointValue, Trelmar::Transformation2D* transform,
                                LONG flags, SHORT* handled) override {
        HookCall& c = Record("VisualSnapPointImpl", nullptr, flags);
        c.markerPoint = *point;
        c.pointValue = pointValue;
        c.hasPointValue = hasPointValue;
        Keep(c, transform);
        c.wordOnEntry = *handled;
        return Answer(c, handled, S_OK);
    }
    HRESULT QueryZKRPathOutline(IZKRMultiPath* outline, IZKRCanvas*, IZKRPath* path,
                                Trelmar::Transformation2D* transform) override {
        HookCall& c = Record("QueryZKRPathOutline", path);
        // The transformation is recorded but not applied: the default below adds the path in its
        // own coordinates.
        Keep(c, transform);
        // The script gets neither a word nor the outline, so a scripted call adds nothing and
        // decides the result alone.
        if (script)
            return script(c, nullptr);
        return outline->InsertPath(-1, path);
    }
    HRESULT QueryOutlineAtPoint(IZKRMultiPath* outline, IZKRCanvas*, Trelmar::DPoint* point,
                                Trelmar::Transformation2D* transform) override {
        HookCall& c = Record("QueryOutlineAtPoint");
        c.markerPoint = *point;
        Keep(c, transform);
        if (script)
            return script(c, nullptr);
        ComPtr<IZKRPath> square;
        HRESULT hr = zolt::engine::CreatePath(nullptr, square.Put());
        // One unit to each side of the point: (5, 0) gives the box (4, -1)-(6, 1), whatever
        // transformation was passed.
        const Trelmar::DRect box(point->x - 1, point->y - 1, point->x + 1, point->y + 1);
        if (SUCCEEDED(hr))
            hr = square->Query74(&box);
        return SUCCEEDED(hr) ? outline->InsertPath(-1, square.Get()) : hr;
    }
    HRESULT QueryPathBounds(IZKRCanvas* canvas, IZKRPath* path, zoltZKRBoundsType, LONG flags,
                            Trelmar::DRect* bounds) override {
        HookCall& c = Record("QueryPathBounds", path, flags);
        // Comes before the canvas is asked, so a scripted answer makes no canvas call.
        if (boundsScript)
            return boundsScript(c, bounds);
        Trelmar::Transformation2D t;
        // Goes through the canvas interface, unlike the silent read in Record, because the default
        // has to give device bounds under the current transformation.
        canvas->get_Transformation(&t);
        return path->QueryTransformedBounds(&t, bounds);
    }
    HRESULT QueryBoundsAtPoint(IZKRCanvas*, Trelmar::DPoint* point, zoltZKRBoundsType,
                               Trelmar::Transformation2D* transform, LONG flags,
                               Trelmar::DRect* bounds) override {
        HookCall& c = Record("QueryBoundsAtPoint", nullptr, flags);
        c.markerPoint = *point;
        // Kept for the test to inspect; the default box below stays in the point's own
        // coordinates, so (3, 4) gives (2, 3)-(4, 5).
        Keep(c, transform);
        if (boundsScript)
            return boundsScript(c, bounds);
        *bounds = Trelmar::DRect(point->x - 1, point->y - 1, point->x + 1, point->y + 1);
        return S_OK;
    }

    // The recorded calls of one hook.
    std::vector<HookCall> CallsOf(const std::string& hook) const {
        std::vector<HookCall> out;
        for (const HookCall& c : calls)
            if (c.hook == hook)
                out.push_back(c);
        return out;
    }

private:
    TestSymbol() = default;

    // T is deduced from both arguments and the two must agree, which is why callers write LONG{0}
    // or SHORT{0}: a bare 0 would be an int and fail to compile.
    template <class T>
    static HRESULT Set(T* out, T value) {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }
    // The returned reference points into the list, so it holds only until the next Record or a
    // clear. A script that calls back into the same symbol, or clears the list, must not use its
    // HookCall afterwards.
    HookCall& Record(std::string hook, IZKRGeometry* geometry = nullptr, LONG flags = 0) {
        HookCall c;
        c.hook = std::move(hook);
        // Asking for IUnknown gives one pointer per object whichever interface came in, so tests
        // can compare it. The reference is dropped at once, and the pointer must not be called
        // through.
        c.geometry = geometry ? QueryAs<IUnknown>(geometry).Get() : nullptr;
        if (geometry)
            geometry->QueryBounds(&c.bounds);
        // Taken at the call because the base may restore the canvas before the test looks, as a
        // snap does when it pops its state.
        if (observed)
            c.canvasTransform = observed->Transformations().local;
        c.flags = flags;
        calls.push_back(c);
        return calls.back();
    }
    // Copies the value, since the caller's matrix may be gone by the time the test reads the
    // record. A null pointer is noted in hasTransform.
    static void Keep(HookCall& c, const Trelmar::Transformation2D* transform) {
        c.hasTransform = transform != nullptr;
        if (transform)
            c.transform = *transform;
    }
    // A script replaces the fallback entirely, so it has to return a complete answer for each hook
    // it may meet, such as S_FALSE for a miss.
    HRESULT Answer(const HookCall& c, SHORT* word, HRESULT fallback) {
        return script ? script(c, word) : fallback;
    }
};

}  // namespace ZKRTest
