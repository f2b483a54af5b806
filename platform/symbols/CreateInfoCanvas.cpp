/*
 * Builds a reference canvas that keeps no record and reports a chosen size, resolution and device
 * kind. CreateInfoCanvas checks its arguments, confirms that the base class could make its parts,
 * and writes the bounds and settings before handing the canvas out. A failure requested through
 * FailNextInfoCanvas waits in one process-wide atomic.
 */
#include "symbols/CreateInfoCanvas.h"

#include <atomic>
#include <cmath>

#include "engine/canvas/ReferenceCanvas.h"
#include "symbols/ExportCanvas.h"

namespace ZKR {

namespace {

std::atomic<HRESULT> g_nextFailure{S_OK};

// The reference canvas with its record off, handing out the caller's
// tracker rather than one of its own.
class InformationCanvas final : public ReferenceCanvas {
public:
    explicit InformationCanvas(ICancelTracker* tracker) : m_callerTracker(tracker) {}

    HRESULT get_CancelTracker(ICancelTracker** tracker) override {
        if (!tracker)
            return E_POINTER;
        *tracker = ComPtr<ICancelTracker>(m_callerTracker).Detach();
        return *tracker ? S_OK : S_FALSE;
    }

private:
    ComPtr<ICancelTracker> m_callerTracker;
};

}  // namespace

HRESULT CreateInfoCanvas(LONG width, LONG height, double dpi, ICancelTracker* tracker,
                         IZKRCanvas** canvas) {
    if (!canvas)
        return E_POINTER;
    *canvas = nullptr;
    // Reading and clearing are one atomic step, so of several concurrent calls just one gets the
    // failure. It is used up even when the arguments would have been refused.
    const HRESULT failure = g_nextFailure.exchange(S_OK);
    if (FAILED(failure))
        return failure;
    if (width <= 0 || height <= 0 || !std::isfinite(dpi) || dpi <= 0.0)
        return E_INVALIDARG;
    ComPtr<InformationCanvas> made;
    try {
        made = MakeComObject<InformationCanvas>(tracker);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (!made)
        return E_OUTOFMEMORY;
    made->Record().SetRecording(false);
    // The base leaves a part it could not make null.
    ComPtr<IZKRPen> pen;
    ComPtr<IZKRBrush> brush;
    ComPtr<IZKRTransformationChain> chain;
    ComPtr<IZKRDeviceSettings> settings;
    ComPtr<IZKREngine> engine;
    made->get_Pen(pen.Put());
    made->get_Brush(brush.Put());
    made->get_TransformationChain(chain.Put());
    made->get_DeviceSettings(settings.Put());
    made->get_Engine(engine.Put());
    // The getters' return codes are ignored because this test catches a missing part, before the
    // device settings are written below.
    if (!pen || !brush || !chain || !settings || !engine)
        return E_OUTOFMEMORY;
    const Trelmar::DRect bounds(0.0, 0.0, width, height);
    made->SetVisibleBounds(bounds);
    made->SetSurfaceBounds(bounds);
    made->DeviceSettings().resolution = dpi;
    made->DeviceSettings().deviceKind = zoltZKRDeviceInformation;
    made->OfferCancelTracker(tracker != nullptr);
    made->OfferExport(false);
    *canvas = static_cast<IZKRCanvas*>(made.Detach());
    return S_OK;
}

void FailNextInfoCanvas(HRESULT code) noexcept {
    g_nextFailure.store(code);
}

}  // namespace ZKR
