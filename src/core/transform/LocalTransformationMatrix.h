// The local transformation matrix of a chain record: its components in the
// order they apply to a point.
#pragma once

#include "engine/canvas/ZKRMarkerLocalTransformationInfo.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

// outer * placement * size * [reference *] frameCentre * first; the
// reference component takes part only when the mode word is not -1.
inline Trelmar::Transformation2D GetLocalTransformationMatrix(
    const ZKRMarkerLocalTransformationInfo& record) {
    Trelmar::Transformation2D m = record.frameCentre * record.first;
    if (record.modeWord != -1)
        m.Append(record.reference);
    m.Append(record.size);
    m.Append(record.placement);
    m.Append(record.outer);
    return m;
}

}  // namespace ZKR
