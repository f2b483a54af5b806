// The registry file parser on crafted files: a file that parses must
// serialize back to a file that parses to the same bytes again.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "com/RegistryFile.h"

using namespace zolt::registry::detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Roots roots = MakeEmptyRoots();
    std::string error;
    if (!ParseRegistry(data, size, &roots, &error))
        return 0;
    const std::vector<uint8_t> first = SerializeRegistry(roots);
    Roots again = MakeEmptyRoots();
    if (!ParseRegistry(first.data(), first.size(), &again, &error)) {
        std::fprintf(stderr, "registry fuzz: a serialized registry does not parse: %s\n",
                     error.c_str());
        std::abort();
    }
    if (SerializeRegistry(again) != first) {
        std::fprintf(stderr, "registry fuzz: a round trip changed the registry\n");
        std::abort();
    }
    return 0;
}
