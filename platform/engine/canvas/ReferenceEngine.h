// The reference canvas's own engine object: an engine like every other
// (geometries it makes answer it from get_Engine) whose flag calls are
// recorded in the canvas's call record ("Engine." lines) and can be failed
// with FailCall. Each canvas has one, so a flag one drawing sets stays on
// that canvas; get_Option26 answers whether a marker object is open on it.
#pragma once

#include <memory>

#include "engine/canvas/CanvasCallRecord.h"
#include "engine/geometry/EngineObject.h"

namespace ZKR {

class ReferenceEngine final : public zolt::engine::EngineObject {
public:
    explicit ReferenceEngine(std::shared_ptr<CanvasCallRecord> record)
        : m_record(std::move(record)) {}

    HRESULT get_ExportGrouping(VARIANT_BOOL* grouping) override;
    HRESULT put_ExportGrouping(VARIANT_BOOL grouping) override;
    HRESULT put_Option25(VARIANT_BOOL value) override;
    HRESULT get_Option26(VARIANT_BOOL* value) override;

private:
    std::shared_ptr<CanvasCallRecord> m_record;
};

}  // namespace ZKR
