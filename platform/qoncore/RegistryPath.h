// Registry path mapping for side-by-side installations: paths under
// "SOFTWARE\ZOLT" get the current installation's key inserted after that
// prefix; any other path is copied unchanged.
#pragma once

#include <cstddef>

#include "com/Types.h"

namespace zolt {

enum class PathMapping {
    Unchanged,  // copied as it was
    Rewritten,  // the installation key was inserted
    TooLong,    // the result would not fit; `out` is left empty
};

// Maps `path` into `out`, which has room for `size` characters with the
// terminator. A null path leaves `out` empty (Unchanged).
PathMapping MapRegistryPathEx(const OLECHAR* path, OLECHAR* out, size_t size);

// True when the path was rewritten.
bool MapRegistryPath(const OLECHAR* path, OLECHAR* out, size_t size);

// Case-insensitive comparison of the first `count` characters (ASCII letters
// fold); a terminator compares as a character.
bool EqualsNoCase(const OLECHAR* a, const OLECHAR* b, size_t count);

}  // namespace zolt
