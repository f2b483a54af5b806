// The engine object (class CLSID_ZKREngine): makes empty geometries and,
// through the installed canvas maker, off-screen canvases; holds the
// engine's export-grouping and marker flags. The marker flags are two
// facts: put_Option25 stores whether a marker object is left to a nested
// marker; get_Option26 answers whether a marker object is open on the
// engine's canvas, which only a canvas that owns the engine tells it.
#pragma once

#include <atomic>

#include "com/ComObject.h"
#include "engine/geometry/Geometry.h"

namespace zolt::engine {

class EngineObject : public ComObject<EngineObject, IZKREngine> {
public:
    // What put_Option25 stored last (off when made).
    bool MarkerObjectDeferred() const { return m_markerObjectDeferred.load(); }
    // Told by the canvas that owns the engine; get_Option26 answers it.
    void SetMarkerObjectOpen(bool open) { m_markerObjectOpen.store(open); }

    HRESULT CreatePath(IZKRPath** path) override;
    HRESULT CreateMultiPath(IZKRMultiPath** multiPath) override;
    HRESULT CreateMultiPoint(IZKRMultiPoint** multiPoint) override;
    HRESULT CreateCanvas(IUnknown* description, IZKRCanvas** canvas) override;
    HRESULT get_ClassFactory(IZKRClassFactory** factory) override;
    HRESULT get_ExportGrouping(VARIANT_BOOL* grouping) override;
    HRESULT put_ExportGrouping(VARIANT_BOOL grouping) override;
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    HRESULT Reserved22() override { return E_NOTIMPL; }
    HRESULT Reserved23() override { return E_NOTIMPL; }
    HRESULT Reserved24() override { return E_NOTIMPL; }
    HRESULT put_Option25(VARIANT_BOOL value) override;
    HRESULT get_Option26(VARIANT_BOOL* value) override;

private:
    std::atomic<bool> m_exportGrouping{true};
    std::atomic<bool> m_markerObjectDeferred{false};
    std::atomic<bool> m_markerObjectOpen{false};
};

}  // namespace zolt::engine
