#include "base/ZKRSymbolProfiler.h"

#include <atomic>

namespace ZKR {

namespace {
// Relaxed atomics: no ordering is promised, a change reaches the draws that
// read the switch after the write, and concurrent use stays well defined.
std::atomic<VARIANT_BOOL> g_drawEnabled{VARIANT_TRUE};
std::atomic<VARIANT_BOOL> g_filterPatternMarkers{VARIANT_TRUE};
}  // namespace

VARIANT_BOOL SymbolProfilerDrawEnabled() {
    return g_drawEnabled.load(std::memory_order_relaxed);
}

VARIANT_BOOL SymbolProfilerFilterPatternMarkers() {
    return g_filterPatternMarkers.load(std::memory_order_relaxed);
}

HRESULT ZKRSymbolProfiler::put_DrawEnabled(VARIANT_BOOL enabled) {
    g_drawEnabled.store(enabled, std::memory_order_relaxed);
    return S_OK;
}

HRESULT ZKRSymbolProfiler::put_FilterPatternMarkers(VARIANT_BOOL filter) {
    g_filterPatternMarkers.store(filter, std::memory_order_relaxed);
    return S_OK;
}

}  // namespace ZKR
