// The record of one marker-local transformation, as the transformation
// chain hands it out and marker symbols fill it. Its layout crosses to the
// engine and is fixed (little-endian, offsets in bytes, 360 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "trelmar/Transformation2D.h"

struct ZKRMarkerLocalTransformationInfo {
    // -1 or 0; -1 leaves the reference component out of the composition.
    int16_t modeWord = 0;  // 0
    // -1 or 0; -1 lets the marker multiply into the canvas's main transformations.
    int16_t optionWord = 0;                 // 2
    uint8_t reserved4[4] = {};              // 4
    Trelmar::Transformation2D first;        // 8: applied first
    Trelmar::Transformation2D reference;    // 56
    Trelmar::Transformation2D frameCentre;  // 104
    Trelmar::Transformation2D size;         // 152
    Trelmar::Transformation2D outer;        // 200: applied last
    Trelmar::Transformation2D placement;    // 248
    uint8_t reserved296[2] = {};            // 296
    int16_t markerWord = 0;                 // 298
    uint8_t reserved300[4] = {};            // 300
    double markerValue = 0.0;               // 304
    Trelmar::Transformation2D rotation;     // 312
};

static_assert(offsetof(ZKRMarkerLocalTransformationInfo, modeWord) == 0);
static_assert(offsetof(ZKRMarkerLocalTransformationInfo, optionWord) == 2);
static_assert(offsetof(ZKRMarkerLocalTransformationInfo, first) == 8);
static_assert(offsetof(ZKRMarkerLocalTransformationInfo, reference) == 56);
static_assert(offsetof(ZKRMarkerLocalTransformationInfo, frameCentre) == 104);
static_assert(offsetof(ZKRMarkerLocalTransformationInfo, size) == 152);
static_assert(offsetof(ZKRMarkerLocalTransformationInfo, outer) == 200);
static_assert(offsetof(ZKRMarkerLocalTransformationInfo, placement) == 248);
static_assert(offsetof(ZKRMarkerLocalTransformationInfo, markerWord) == 298);
static_assert(offsetof(ZKRMarkerLocalTransformationInfo, markerValue) == 304);
static_assert(offsetof(ZKRMarkerLocalTransformationInfo, rotation) == 312);
static_assert(sizeof(ZKRMarkerLocalTransformationInfo) == 360);
