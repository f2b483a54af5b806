// The symbol profiler: a creatable class whose only job is to set two
// process-wide switches that let a host measure or simplify drawing. The
// switches are not properties of the object: every profiler writes the same
// two values, and they stay as set after the profiler is released.
#pragma once

#include "base/Implements.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSymbolProfiler.h"

namespace ZKR {

// Whether symbols draw the engine geometries they convert from host
// geometries. On (-1) at load; any non-zero value counts as on.
VARIANT_BOOL SymbolProfilerDrawEnabled();
// Whether marker patterns test each grid marker in the fill rectangle
// against the clip geometry. On (-1) at load; any non-zero value counts as on.
VARIANT_BOOL SymbolProfilerFilterPatternMarkers();

class ZKRSymbolProfiler
    : public zolt::Implements<ZKRSymbolProfiler, ZKRFTMarshaller, IZKRSymbolProfiler> {
public:
    ZOLT_CLASS_IDENTITY(ZKRSymbolProfiler)

    explicit ZKRSymbolProfiler(IUnknown* outer = nullptr) : Implements(outer) {}

    // Store the value unchanged; readers test it against 0.
    HRESULT put_DrawEnabled(VARIANT_BOOL enabled) override;
    HRESULT put_FilterPatternMarkers(VARIANT_BOOL filter) override;
};

}  // namespace ZKR
