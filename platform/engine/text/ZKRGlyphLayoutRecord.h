// One glyph of the engine's glyph layout (IZKRFormattedTextEx::Call69): 184
// bytes, little-endian doubles. The glyph's own coordinates are ems, x along
// the line and y up from the baseline; the glyph matrix maps them into the
// caller's space.
#pragma once

#include <cstddef>

#include "com/OleAuto.h"

struct ZKRGlyphLayoutRecord {
    double m11 = 0.0, m12 = 0.0, dx = 0.0, m21 = 0.0, m22 = 0.0, dy = 0.0;  // 0-40
    double referenceX1 = 0.0, referenceY1 = 0.0;  // 48, 56: the glyph's origin
    double referenceX2 = 0.0, referenceY2 = 0.0;  // 64, 72: the origin of the next
    double reserved80[4] = {};                    // 80-104
    double cellX = 0.0, cellY = 0.0;              // 112, 120: the ink box
    double lineHeight = 0.0;                      // 128: in the caller's y units, unsigned
    double cellWidth = 0.0, cellHeight = 0.0;     // 136, 144
    double reserved152[2] = {};                   // 152, 160
    VARIANT_BOOL skip = VARIANT_FALSE;            // 168: no ink (blanks and breaks)
    unsigned char reserved170[14] = {};           // 170-183
};

static_assert(sizeof(ZKRGlyphLayoutRecord) == 184);
static_assert(offsetof(ZKRGlyphLayoutRecord, referenceX1) == 48);
static_assert(offsetof(ZKRGlyphLayoutRecord, cellX) == 112);
static_assert(offsetof(ZKRGlyphLayoutRecord, lineHeight) == 128);
static_assert(offsetof(ZKRGlyphLayoutRecord, cellWidth) == 136);
static_assert(offsetof(ZKRGlyphLayoutRecord, skip) == 168);
