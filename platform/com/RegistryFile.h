// The registry's file form: a signature and version, then the three roots,
// each a key block (values, then sub-keys, each sub-key with its name and
// block), all little-endian with explicit lengths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/RegistryTree.h"

namespace zolt::registry::detail {

std::vector<uint8_t> SerializeRegistry(const Roots& roots);
// Fills `roots` from `data`; false with `error` set when the data is
// malformed, in which case `roots` is left as it was.
bool ParseRegistry(const uint8_t* data, size_t size, Roots* roots, std::string* error);

// A missing file loads as an empty registry. False with `error` set when the
// file cannot be read or is malformed.
bool LoadRegistryFile(const std::string& path, Roots* roots, std::string* error);
// Writes a temporary file beside `path` and renames it over `path`.
bool SaveRegistryFile(const std::string& path, const Roots& roots, std::string* error);

}  // namespace zolt::registry::detail
