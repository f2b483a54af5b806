// The matrices that place one marker: filled by
// ZKRMarkerTransformationHelper::CalculateMarkerTransformation and put on the
// canvas by ApplyMarkerTransformation.
#pragma once

#include "trelmar/Transformation2D.h"

namespace ZKR {

struct ZKRMarkerTransformationInfo {
    // The marker's local transformation (frame to placed coordinates).
    Trelmar::Transformation2D marker;
    // The move (and turn) to the marker's device location, when the chain
    // places markers there.
    Trelmar::Transformation2D location;
    // Kept for the marker classes; the helper neither reads nor writes them.
    Trelmar::Transformation2D third;
    Trelmar::Transformation2D fourth;
    Trelmar::Transformation2D fifth;
};

}  // namespace ZKR
