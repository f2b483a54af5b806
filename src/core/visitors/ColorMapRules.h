// How the pattern visitors read and replace the colour of a colour map
// (tiled patterns and picture markers): element 0 of the map's second list.
#pragma once

#include "com/ComPtr.h"
#include "engine/color/ColorInterfaces.h"
#include "ostrivel/IZKRColorMap.h"

namespace ZKR::Visitors {

// Replaces element 0 of the second list by `color` (null allowed) when the
// two differ, and gives both lists back to the map (also when they were
// equal). Nothing happens when the first list is malformed, or the second
// one missing, malformed (reported "m_SA") or empty. True when the colour
// changed.
bool ApplyColorToMap(IZKRColorMap* map, IZKRColor* color);

// The same tests as ApplyColorToMap. When the second list has an element the
// walk stops (true) and a non-null element 0 replaces *color by its clone;
// a null element 0 leaves *color as it was.
bool QueryColorOfMap(IZKRColorMap* map, ComPtr<IZKRColor>* color);

}  // namespace ZKR::Visitors
