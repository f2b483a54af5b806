// Matrix pieces shared by the local-matrix and the record builders of the
// marker transformation.
#pragma once

#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

// size / extent, or 1.0 for an extent of exactly 0 so that a degenerate
// frame (or reference) keeps its scale instead of going infinite.
inline double ExtentFactor(double size, double extent) {
    return extent == 0.0 ? 1.0 : size / extent;
}

// Translation by minus the centre of a non-empty frame.
inline Trelmar::Transformation2D FrameCentring(const Trelmar::DRect& frame) {
    const Trelmar::DPoint c = frame.Center();
    return Trelmar::Transformation2D::Translation(-c.x, -c.y);
}

// Scale of a non-empty frame to the marker size, axis by axis.
inline Trelmar::Transformation2D FrameScale(const Trelmar::DRect& frame, double width,
                                            double height) {
    return Trelmar::Transformation2D::Scaling(ExtentFactor(width, frame.xmax - frame.xmin),
                                              ExtentFactor(height, frame.ymax - frame.ymin));
}

}  // namespace ZKR
