/*
 * Holds one module handle in an atomic, null until SetResourceModule stores another value.
 */
#include "base/ResourceModule.h"

#include <atomic>

namespace zolt {

namespace {
std::atomic<HINSTANCE> g_resourceModule{nullptr};
}  // namespace

HINSTANCE ResourceModule() {
    return g_resourceModule.load();
}

void SetResourceModule(HINSTANCE module) {
    g_resourceModule.store(module);
}

}  // namespace zolt
