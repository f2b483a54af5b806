/*
 * Keeps one module-wide tally in an atomic, so threads can raise and lower it without a lock.
 */
#include "base/ModuleObjectCount.h"

#include <atomic>

namespace zolt {

namespace {
std::atomic<LONG> g_moduleObjectCount{0};
}

LONG ModuleObjectCount() {
    return g_moduleObjectCount.load();
}
void IncrementModuleObjectCount() {
    g_moduleObjectCount.fetch_add(1);
}
void DecrementModuleObjectCount() {
    g_moduleObjectCount.fetch_sub(1);
}

}  // namespace zolt
