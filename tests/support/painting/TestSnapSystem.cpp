/*
 * Keeps the canvas and tracker for the getters and turns each added page geometry into a
 * description, with one scripted failure possible along the way.
 */
#include "support/painting/TestSnapSystem.h"

#include "support/painting/DoubleLog.h"

namespace ZKRTest {

HRESULT TestSnapSystem::putref_ZKRCanvas(IZKRCanvas* canvas) {
    m_canvas = canvas;
    return S_OK;
}

HRESULT TestSnapSystem::get_ZKRCanvas(IZKRCanvas** canvas) {
    if (!canvas)
        return S_FALSE;
    return m_canvas.CopyTo(canvas);
}

HRESULT TestSnapSystem::putref_CancelTracker(ICancelTracker* tracker) {
    m_tracker = tracker;
    return S_OK;
}

HRESULT TestSnapSystem::get_CancelTracker(ICancelTracker** tracker) {
    if (!tracker)
        return E_POINTER;
    return m_tracker.CopyTo(tracker);
}

HRESULT TestSnapSystem::ClearSnapObjects() {
    m_geometries.clear();
    m_worldGeometries = 0;
    return S_OK;
}

HRESULT TestSnapSystem::AddSnapGeometry(IZKRGeometry* mapGeometry, IZKRGeometry* pageGeometry) {
    if (!pageGeometry)
        return E_POINTER;
    // With two geometries stored and nth 1, m_failAt is 3 and this call fails. Nothing is stored
    // then, so without the reset each later call would match and fail too.
    if (m_failAt == int(m_geometries.size()) + 1 && FAILED(m_failCode)) {
        m_failAt = 0;
        return m_failCode;
    }
    m_geometries.push_back(DescribeGeometry(pageGeometry));
    if (mapGeometry)
        ++m_worldGeometries;
    return S_OK;
}

}  // namespace ZKRTest
