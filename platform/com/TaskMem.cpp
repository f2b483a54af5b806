// The task allocator and GUID creation.
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "com/OleAuto.h"

void* CoTaskMemAlloc(size_t size) {
    // A zero-byte request still yields a distinct block, which callers may free.
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(void* p) {
    std::free(p);
}

namespace {

bool FillFromGetrandom(unsigned char* bytes, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        const ssize_t n = getrandom(bytes + filled, size - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<size_t>(n);
    }
    return true;
}

bool FillFromUrandom(unsigned char* bytes, size_t size) {
    std::FILE* f = std::fopen("/dev/urandom", "rb");
    if (!f)
        return false;
    const size_t n = std::fread(bytes, 1, size, f);
    std::fclose(f);
    return n == size;
}

}  // namespace

HRESULT CoCreateGuid(GUID* guid) {
    if (!guid)
        return E_POINTER;
    unsigned char bytes[sizeof(GUID)];
    if (!FillFromGetrandom(bytes, sizeof bytes) && !FillFromUrandom(bytes, sizeof bytes))
        return E_FAIL;
    GUID g;
    std::memcpy(&g, bytes, sizeof g);
    // Version 4 (random) in the top nibble of Data3, the RFC 4122 variant in Data4[0].
    g.Data3 = static_cast<uint16_t>((g.Data3 & 0x0FFF) | 0x4000);
    g.Data4[0] = static_cast<uint8_t>((g.Data4[0] & 0x3F) | 0x80);
    *guid = g;
    return S_OK;
}
