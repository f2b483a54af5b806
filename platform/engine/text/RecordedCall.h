// One recorded call of an engine text object: the line
// "<label>.<name>(<arguments>)" in a CanvasCallRecord, the label being the
// name the record gives the object or else its kind, and the record's
// fault injection; without a record, just the call.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/canvas/CanvasCallRecord.h"
#include "qoncore/Boundary.h"

namespace ZKR {

// Runs `body` as call `name` of `object`; `args()` (or `args(record)`, to
// name objects) formats the arguments and is asked only when there is a
// record. No exception gets out.
template <class Args, class Body>
HRESULT RunRecordedCall(CanvasCallRecord* record, IUnknown* object, const char* kind,
                        std::string_view name, Args&& args, Body&& body) noexcept {
    if (!record)
        return Qon::CallAtBoundary(body);
    std::string line;
    std::string arguments;
    const HRESULT made = Qon::CallAtBoundary([&] {
        line = record->Label(object, kind) + "." + std::string(name);
        if constexpr (std::is_invocable_v<Args&, CanvasCallRecord&>)
            arguments = args(*record);
        else
            arguments = args();
        return S_OK;
    });
    if (FAILED(made))
        return made;
    return record->Run(line, arguments, body);
}

}  // namespace ZKR
