// What the fuzz targets and the corpus writer share: the module attached as
// the loader attaches it, and the list of persistent classes to load into
// (the module's available classes from its object table, then every class
// the platform layer's class tables register). Classes added later join the
// list without any edit here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/Unknown.h"

namespace zolt::fuzz {

struct FuzzClass {
    CLSID clsid;
    std::string name;
};

// Attaches the module once (DllMain with process attach).
void AttachModule();

// Every creatable class that answers IPersistStream, in a fixed order.
const std::vector<FuzzClass>& PersistentClasses();

// A new object of the class, as its persistence interface.
ComPtr<IPersistStream> Create(const CLSID& clsid);

// The object's block as IPersistStream::Save writes it.
HRESULT SaveBlock(IPersistStream* object, std::vector<uint8_t>* block);

}  // namespace zolt::fuzz
