/*
 * Wraps four flag calls of the engine in the canvas's call record and leaves the flags themselves
 * to EngineObject. The two getters refuse a null output before the base class is reached.
 */
#include "engine/canvas/ReferenceEngine.h"

namespace ZKR {

using CanvasFormat::Args;

HRESULT ReferenceEngine::get_ExportGrouping(VARIANT_BOOL* grouping) {
    return m_record->Run("Engine.get_ExportGrouping", {}, [&] {
        if (!grouping)
            return E_POINTER;
        // The base class has to be named: a plain call is virtual and would come back here without
        // end.
        return EngineObject::get_ExportGrouping(grouping);
    });
}

HRESULT ReferenceEngine::put_ExportGrouping(VARIANT_BOOL grouping) {
    return m_record->Run("Engine.put_ExportGrouping", Args(grouping),
                         [&] { return EngineObject::put_ExportGrouping(grouping); });
}

HRESULT ReferenceEngine::put_Option25(VARIANT_BOOL value) {
    return m_record->Run("Engine.put_Option25", Args(value),
                         [&] { return EngineObject::put_Option25(value); });
}

HRESULT ReferenceEngine::get_Option26(VARIANT_BOOL* value) {
    return m_record->Run("Engine.get_Option26", {}, [&] {
        if (!value)
            return E_POINTER;
        return EngineObject::get_Option26(value);
    });
}

}  // namespace ZKR
