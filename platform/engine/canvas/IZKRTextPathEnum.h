// The glyph paths of a canvas's current text, one path per placed
// character, in the canvas's drawing space. Each path carries the
// character's index as its path value and as the value of its vertices.
#pragma once

#include "engine/geometry/Geometry.h"

// The kinds of glyph path GetTextPaths and GetTextPathEnum hand out.
enum zoltZKRTextPathEnumOpts : LONG {
    zoltZKRTextPathOutlines = 0,        // the glyph outlines
    zoltZKRTextPathIntersect = 1,       // the outlines, for intersection tests
    zoltZKRTextPathCoarse = 2,          // each character's cell
    zoltZKRTextPathHitTest = 3,         // the outlines, for hit tests
    zoltZKRTextPathCells = 4,           // the cells, for highlights
    zoltZKRTextPathMultipartCells = 5,  // the cells of a multipart text
};

// Walks the paths as IZKRPathEnum does; after the S_FALSE at the end the
// next Next starts again at the first path.
struct IZKRTextPathEnum : IZKRPathEnum {};
ZOLT_DECLARE_IID(IZKRTextPathEnum, "5E0B2C47-93A1-4F6D-8B2E-71C4D09A3F18", IZKRPathEnum);
