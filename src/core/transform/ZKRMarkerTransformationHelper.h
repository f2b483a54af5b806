// The mix-in through which a marker symbol works the canvas's transformation
// chain: it opens a marker-local transformation and lets the marker fill its
// record, places the canvas at the marker's location, composes the marker's
// matrices at a point and applies them. The helper returns no codes; what
// goes wrong is reported through the assertion hook, and after a failed
// check it goes no further.
//
// Drawing one marker at a point:
//   auto local = BeginMarkerTransformation(canvas);
//   auto location = BeginCurrentMarkerLocation(canvas, point);
//   ZKRMarkerTransformationInfo info;
//   CalculateMarkerTransformation(canvas, point, nullptr, info);
//   ApplyMarkerTransformation(canvas, info);
//   ... draw in frame coordinates; the guards end in reverse order.
#pragma once

#include "core/transform/ZKRMarkerLocalTransformationAutoPop.h"
#include "core/transform/ZKRMarkerTransformationCanvasAutoPop.h"
#include "core/transform/ZKRMarkerTransformationInfo.h"
#include "engine/canvas/ZKRMarkerLocalTransformationInfo.h"
#include "trelmar/DPoint.h"
#include "trelmar/Transformation2D.h"

struct IZKRCanvas;

namespace ZKR {

class ZKRMarkerTransformationHelper {
public:
    virtual ~ZKRMarkerTransformationHelper() = default;
    // The marker fills the record's components for its frame. Default: nothing.
    virtual void PreUpdateLocalTransformation(IZKRCanvas* canvas,
                                              ZKRMarkerLocalTransformationInfo* record);
    // The marker sets the record's words. Default: mode -1, option 0.
    virtual void PostUpdateLocalTransformation(ZKRMarkerLocalTransformationInfo* record);

    ZKRMarkerLocalTransformationAutoPop BeginMarkerTransformation(IZKRCanvas* piCanvas,
                                                                  bool flag = false);
    // May move `point` to its device location.
    ZKRMarkerTransformationCanvasAutoPop BeginCurrentMarkerLocation(IZKRCanvas* piCanvas,
                                                                    Trelmar::DPoint& point);
    // `extra` (optional) is applied after the marker's placement.
    void CalculateMarkerTransformation(IZKRCanvas* piCanvas, Trelmar::DPoint point,
                                       const Trelmar::Transformation2D* extra,
                                       ZKRMarkerTransformationInfo& info);
    void ApplyMarkerTransformation(IZKRCanvas* piCanvas, ZKRMarkerTransformationInfo& info);
};

}  // namespace ZKR
