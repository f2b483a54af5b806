// The position arguments of IGeometryCollection::AddGeometry.
#pragma once

#include "com/OleAuto.h"

namespace ZKR {

// A position argument that was left out: null, VT_EMPTY, or VT_ERROR
// (the automation value of a missing argument).
inline bool IsMissingPosition(const VARIANT* position) {
    return !position || position->vt == VT_EMPTY || position->vt == VT_ERROR;
}

}  // namespace ZKR
