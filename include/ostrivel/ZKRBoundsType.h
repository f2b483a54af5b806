// Which bounds a bounds query asks for (IZKRSymbol::QueryBounds, the
// painting ops' QueryPathBounds, the bounds request): a 32-bit kind, 0 or 1,
// that geometry routines hand on unchanged; text routines choose the
// canvas's kind of glyph path by it.
#pragma once

#include "com/Types.h"

enum zoltZKRBoundsType : ULONG {};
