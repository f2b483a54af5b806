// The marker base: the symbol base as every marker symbol stands on it. It
// supplies the hooks a marker that overrides nothing answers (no path
// drawing beyond one marker at the centre of the path's bounds, no path
// hit, intersection, snap, outline or bounds), the colour walks, and the
// two drawing routines every marker class shares:
//
//   DrawMarkersAtPoints  one marker per point of a multipoint: one local
//                        transformation, one SaveCanvasState bracket and one
//                        enumerator for the whole set, the marker location
//                        pushed per point, ZKR_E_CANCELED ending the loop and
//                        the canvas asked to continue after every 1000th
//                        marker;
//   DrawMarkerAt         one marker at a point under the caller's extra
//                        transformation;
//   TestMarkerAt         the same placement for a hit or intersection test,
//                        then the chain's test record (position, test
//                        wrapper and tolerance in the marker's coordinates).
//
// A class hands both a content object that draws one marker once the canvas
// is placed at it:
//
//   struct Content {
//       // Draws one marker; `placed` is the marker point as the location
//       // push left it. Runs inside the routine's brackets.
//       HRESULT Draw(IZKRCanvas* canvas, const Trelmar::DPoint& placed);
//       // Results besides ZKR_E_CANCELED that end a multipoint loop.
//       bool EndsLoop(HRESULT drawResult) const;
//       // Optional, for DrawMarkersAtPoints: a class whose content declares
//       //   static constexpr bool c_SaveResultIsLoopResult = true;
//       // answers the SaveCanvasState save's code for a loop that ran to
//       // its end (a failed save still does not stop the drawing).
//   };
//
// Argument, layer, enabled and visibility checks are the class's and come
// before the routines; the routines themselves check only the canvas.
// `flags` of every hook is the caller's layer word.
#pragma once

#include <cstdint>

#include "core/canvas/CanvasStateGuard.h"
#include "core/symbol/ZKRSymbol.h"
#include "core/transform/ZKRMarkerTransformationHelper.h"
#include "engine/Results.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/canvas/IZKRTransformationChain.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "qoncore/Assert.h"

struct IZKRVisitable;

namespace ZKR {

class ZKRMarkerSymbolHelper : public ZKRSymbol {
public:
    // How many markers are drawn between two IZKRCanvas::Continue polls.
    static constexpr uint16_t c_MarkersPerPoll = 1000;

    // --- hooks with the marker defaults ---
    // Colour walks over the symbol's own visitable: the pattern visitors
    // (fills and strokes); a colour-locked marker is left alone by them.
    HRESULT ApplyColorImpl(IZKRVisitable* self, IZKRColor* color) override;
    HRESULT QueryColorImpl(IZKRVisitable* self, IZKRColor** color) override;
    // One marker at the centre of the path's or multipath's bounds.
    HRESULT DrawZKRPathImpl(IZKRCanvas* canvas, IZKRPath* path, LONG flags) override;
    HRESULT DrawZKRMultiPathImpl(IZKRCanvas* canvas, IZKRMultiPath* multiPath, LONG flags) override;
    // FALSE (when given) and S_FALSE.
    HRESULT HitTestPathImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                            IZKRPath* path, LONG flags, SHORT* result) override;
    HRESULT HitTestPointImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                             Trelmar::DPoint* markerPoint, Trelmar::Transformation2D* transform,
                             LONG flags, SHORT* result) override;
    // The flag as it is: S_OK when it is TRUE, else S_FALSE.
    HRESULT IntersectTestPathImpl(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                  IZKRPath* path, LONG flags, SHORT option, SHORT* result) override;
    HRESULT IntersectTestPointImpl(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                   Trelmar::DPoint* markerPoint,
                                   Trelmar::Transformation2D* transform, LONG flags, SHORT option,
                                   SHORT* result) override;
    // S_FALSE, nothing stored.
    HRESULT VisualSnapPathImpl(IZKRSnapSystem2D* snapSystem, IZKRPath* path, LONG flags,
                               SHORT* handled) override;
    HRESULT VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* point,
                                double pointValue, SHORT hasPointValue,
                                Trelmar::Transformation2D* transform, LONG flags,
                                SHORT* handled) override;
    // S_OK, nothing added.
    HRESULT QueryZKRPathOutline(IZKRMultiPath* outline, IZKRCanvas* canvas, IZKRPath* path,
                                Trelmar::Transformation2D* transform) override;
    HRESULT QueryOutlineAtPoint(IZKRMultiPath* outline, IZKRCanvas* canvas, Trelmar::DPoint* point,
                                Trelmar::Transformation2D* transform) override;
    // S_OK, the rectangle untouched.
    HRESULT QueryPathBounds(IZKRCanvas* canvas, IZKRPath* path, zoltZKRBoundsType type, LONG flags,
                            Trelmar::DRect* bounds) override;
    HRESULT QueryBoundsAtPoint(IZKRCanvas* canvas, Trelmar::DPoint* point, zoltZKRBoundsType type,
                               Trelmar::Transformation2D* transform, LONG flags,
                               Trelmar::DRect* bounds) override;

    // The marker's own hook: one marker at (x, y), `transform` (optional)
    // applied after the marker's placement.
    virtual HRESULT DrawMarkerInternal(IZKRCanvas* canvas, double x, double y,
                                       const Trelmar::Transformation2D* transform, LONG layer) = 0;

    // --- helpers ---
    // One marker at the centre of the geometry's bounds; S_FALSE and
    // nothing drawn when the bounds are empty.
    HRESULT DrawComplexGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG layer);
    // TRUE (S_OK) for a host geometry and an engine geometry that is no
    // multipoint, else FALSE (S_FALSE); `supported` may be null.
    static HRESULT SupportsGeometry(IUnknown* geometry, SHORT* supported);

    // The two shared drawing routines (see the file comment).
    template <class Content>
    static HRESULT DrawMarkersAtPoints(ZKRMarkerTransformationHelper& placement, IZKRCanvas* canvas,
                                       IZKRMultiPoint* multiPoint, bool saveCanvasState,
                                       Content& content);
    template <class Content>
    static HRESULT DrawMarkerAt(ZKRMarkerTransformationHelper& placement, IZKRCanvas* canvas,
                                double x, double y, const Trelmar::Transformation2D* transform,
                                bool saveCanvasState, Content& content);
    // `test(record)` runs while the marker is placed at `at`; its result is returned.
    template <class Test>
    static HRESULT TestMarkerAt(ZKRMarkerTransformationHelper& placement, IZKRCanvas* canvas,
                                const Trelmar::DPoint& at,
                                const Trelmar::Transformation2D* transform, Test&& test);

protected:
    ZKRMarkerSymbolHelper() = default;
};

template <class Content>
HRESULT ZKRMarkerSymbolHelper::DrawMarkersAtPoints(ZKRMarkerTransformationHelper& placement,
                                                   IZKRCanvas* canvas, IZKRMultiPoint* multiPoint,
                                                   bool saveCanvasState, Content& content) {
    ZOLT_CHECK_POINTER(canvas);
    // Only S_OK means empty; the flag itself is not consulted.
    if (multiPoint->IsEmpty(nullptr) == S_OK)
        return S_OK;
    auto local = placement.BeginMarkerTransformation(canvas);
    ComPtr<IZKRPointEnum> points;
    HRESULT hr = multiPoint->get_Points(points.Put());
    if (FAILED(hr))
        return hr;
    if (!points)
        return S_OK;
    HRESULT saved = S_OK;  // a failed save only means that nothing is restored
    CanvasStateGuard state(canvas, &saved, !saveCanvasState);

    HRESULT result = S_OK;
    uint16_t sincePoll = 0;
    Trelmar::DPoint point;
    VARIANT_BOOL valid = VARIANT_FALSE;
    for (hr = points->First(&point, &valid); SUCCEEDED(hr) && valid;
         hr = points->Next(&point, &valid)) {
        HRESULT drawn = S_OK;
        {
            Trelmar::DPoint placed = point;
            auto location = placement.BeginCurrentMarkerLocation(canvas, placed);
            ZKRMarkerTransformationInfo info;
            placement.CalculateMarkerTransformation(canvas, placed, nullptr, info);
            placement.ApplyMarkerTransformation(canvas, info);
            drawn = content.Draw(canvas, placed);
        }
        if (drawn == ZKR_E_CANCELED || content.EndsLoop(drawn)) {
            result = drawn;
            break;
        }
        if (++sincePoll == c_MarkersPerPoll) {
            sincePoll = 0;
            if (!canvas->Continue(0)) {
                result = ZKR_E_CANCELED;
                break;
            }
        }
    }
    if constexpr (requires { Content::c_SaveResultIsLoopResult; }) {
        if (Content::c_SaveResultIsLoopResult && result == S_OK)
            result = saved;
    }
    return result;
}

template <class Content>
HRESULT ZKRMarkerSymbolHelper::DrawMarkerAt(ZKRMarkerTransformationHelper& placement,
                                            IZKRCanvas* canvas, double x, double y,
                                            const Trelmar::Transformation2D* transform,
                                            bool saveCanvasState, Content& content) {
    ZOLT_CHECK_POINTER(canvas);
    HRESULT drawn = S_OK;
    {
        auto local = placement.BeginMarkerTransformation(canvas);
        Trelmar::DPoint placed{x, y};
        auto location = placement.BeginCurrentMarkerLocation(canvas, placed);
        ZKRMarkerTransformationInfo info;
        placement.CalculateMarkerTransformation(canvas, placed, transform, info);
        placement.ApplyMarkerTransformation(canvas, info);
        HRESULT saved = S_OK;
        CanvasStateGuard state(canvas, &saved, !saveCanvasState);
        drawn = content.Draw(canvas, placed);
        // The state guard, then the location and the local transformation end.
    }
    return drawn < 0 ? drawn : S_OK;
}

template <class Test>
HRESULT ZKRMarkerSymbolHelper::TestMarkerAt(ZKRMarkerTransformationHelper& placement,
                                            IZKRCanvas* canvas, const Trelmar::DPoint& at,
                                            const Trelmar::Transformation2D* transform,
                                            Test&& test) {
    ZOLT_CHECK_POINTER(canvas);
    auto local = placement.BeginMarkerTransformation(canvas);
    Trelmar::DPoint placed = at;
    auto location = placement.BeginCurrentMarkerLocation(canvas, placed);
    ZKRMarkerTransformationInfo info;
    placement.CalculateMarkerTransformation(canvas, placed, transform, info);
    placement.ApplyMarkerTransformation(canvas, info);
    ComPtr<IZKRTransformationChain> ipChain;
    HRESULT hr = canvas->get_TransformationChain(ipChain.Put());
    if (!ipChain) {
        ZOLT_REPORT("ipChain");
        return FAILED(hr) ? hr : E_FAIL;
    }
    ZKRChainQueryRecord record;
    hr = ipChain->QueryTransformation8(&record);
    if (FAILED(hr))
        return hr;
    return test(record);
}

}  // namespace ZKR
