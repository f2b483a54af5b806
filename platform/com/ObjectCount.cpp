/*
 * Keeps one process-wide atomic tally, so that threads can change and read it without a lock.
 */
#include "com/ObjectCount.h"

#include <atomic>

namespace zolt {

namespace {
std::atomic<LONG> g_platformObjects{0};
}  // namespace

LONG PlatformObjectCount() {
    return g_platformObjects.load();
}

void AddPlatformObject() {
    ++g_platformObjects;
}

void RemovePlatformObject() {
    --g_platformObjects;
}

}  // namespace zolt
