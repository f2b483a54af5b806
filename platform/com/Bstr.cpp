// BSTR layout: a 4-byte byte length, the characters, a terminating zero
// character. The pointer handed out points at the first character.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "com/OleAuto.h"

namespace {

constexpr size_t kPrefix = sizeof(uint32_t);
constexpr size_t kTerminator = sizeof(OLECHAR);

// Allocations still to fail (zolt::FailNextBstrAllocations).
std::atomic<uint32_t> g_failuresLeft{0};

bool TakeFailure() {
    uint32_t left = g_failuresLeft.load(std::memory_order_relaxed);
    while (left > 0 && !g_failuresLeft.compare_exchange_weak(left, left - 1))
        ;
    return left > 0;
}

// Allocates room for `byteLength` bytes of text; the text bytes are copied
// from `bytes` when given, zeroed otherwise. Null when the length cannot be
// represented or memory runs out.
BSTR AllocateBytes(const void* bytes, uint32_t byteLength) {
    if (byteLength > std::numeric_limits<uint32_t>::max() - kPrefix - kTerminator)
        return nullptr;
    if (TakeFailure())
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + byteLength + kTerminator));
    if (!block)
        return nullptr;
    std::memcpy(block, &byteLength, kPrefix);
    if (bytes)
        std::memcpy(block + kPrefix, bytes, byteLength);
    else
        std::memset(block + kPrefix, 0, byteLength);
    std::memset(block + kPrefix + byteLength, 0, kTerminator);
    return reinterpret_cast<BSTR>(block + kPrefix);
}

unsigned char* BlockOf(BSTR text) {
    return reinterpret_cast<unsigned char*>(text) - kPrefix;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    if (length > std::numeric_limits<uint32_t>::max() / sizeof(OLECHAR))
        return nullptr;
    return AllocateBytes(text, static_cast<uint32_t>(length * sizeof(OLECHAR)));
}

BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length) {
    if (length > std::numeric_limits<uint32_t>::max() / sizeof(OLECHAR))
        return nullptr;
    return AllocateBytes(text, length * static_cast<uint32_t>(sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(const char* bytes, uint32_t length) {
    return AllocateBytes(bytes, length);
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(BlockOf(text));
}

uint32_t SysStringByteLen(BSTR text) {
    if (!text)
        return 0;
    uint32_t byteLength = 0;
    std::memcpy(&byteLength, BlockOf(text), kPrefix);
    return byteLength;
}

uint32_t SysStringLen(BSTR text) {
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

void zolt::FailNextBstrAllocations(uint32_t count) noexcept {
    g_failuresLeft.store(count);
}
