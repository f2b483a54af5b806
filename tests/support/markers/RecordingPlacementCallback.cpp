/*
 * Plays the receiving end of a marker placement and keeps everything it is told. Each operation
 * writes its line, then asks Count whether this call is scripted to fail or to stop, and only then
 * acts. A failing call therefore leaves a line but no batch. Call numbers are kept per operation
 * name, which must match the method name exactly.
 */
#include "support/markers/RecordingPlacementCallback.h"

#include "qoncore/Assert.h"

namespace ZKRTest {

ComPtr<RecordingPlacementCallback> RecordingPlacementCallback::Create() {
    return MakeComObject<RecordingPlacementCallback>();
}

void RecordingPlacementCallback::StopAt(const std::string& operation, int nth) {
    // After two calls of the operation, nth 1 stores 3, the number the next call will get.
    m_scripts[operation].stopAt = m_calls[operation] + nth;
}

void RecordingPlacementCallback::FailAt(const std::string& operation, int nth, HRESULT code) {
    Script& script = m_scripts[operation];
    script.failAt = m_calls[operation] + nth;
    script.code = code;
}

std::vector<Trelmar::Transformation2D> RecordingPlacementCallback::Positions() const {
    std::vector<Trelmar::Transformation2D> all;
    for (const auto& batch : m_batches)
        all.insert(all.end(), batch.begin(), batch.end());
    return all;
}

ULONG RecordingPlacementCallback::AddRef() {
    // The peak moves only when the count rises above it, so it survives later releases.
    if (++m_held > m_mostHeld)
        m_mostHeld = m_held;
    return ComObject::AddRef();
}

ULONG RecordingPlacementCallback::Release() {
    // Counted before the base call, because that call may destroy the object and its members with
    // it.
    --m_held;
    return ComObject::Release();
}

// Counts first and compares afterwards, so the first call is number 1 and the default 0 in a
// script never matches. Both marks may fall on the same call; the callers then return the failure
// and leave their stop flag false.
HRESULT RecordingPlacementCallback::Count(const std::string& operation, bool* stop) {
    const int call = ++m_calls[operation];
    const auto it = m_scripts.find(operation);
    *stop = it != m_scripts.end() && it->second.stopAt == call;
    return it != m_scripts.end() && it->second.failAt == call ? it->second.code : S_OK;
}

HRESULT RecordingPlacementCallback::PlaceMarkers(const Trelmar::Transformation2D* transformations,
                                                 LONG count, SHORT* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    ZOLT_CHECK(count >= 0, E_INVALIDARG);
    // A null array is accepted only together with a count of 0, which records an empty batch.
    ZOLT_CHECK(transformations || count == 0, E_POINTER);
    *pbStop = VARIANT_FALSE;
    m_lines.push_back("PlaceMarkers(" + std::to_string(count) + ")");
    bool stop = false;
    const HRESULT hr = Count("PlaceMarkers", &stop);
    if (FAILED(hr))
        return hr;
    // Copies the transformations, so the record stays valid after the strategy reuses or frees its
    // array.
    m_batches.emplace_back(transformations, transformations + count);
    if (stop)
        *pbStop = VARIANT_TRUE;
    return S_OK;
}

HRESULT RecordingPlacementCallback::Skip(LONG count, SHORT* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    *pbStop = VARIANT_FALSE;
    m_lines.push_back("Skip(" + std::to_string(count) + ")");
    bool stop = false;
    const HRESULT hr = Count("Skip", &stop);
    if (FAILED(hr))
        return hr;
    if (stop)
        *pbStop = VARIANT_TRUE;
    return S_OK;
}

HRESULT RecordingPlacementCallback::get_ParentMarkerPlacementOp(IZKRMarkerPlacementOp** ppiOp) {
    ZOLT_CHECK_POINTER(ppiOp);
    *ppiOp = nullptr;
    m_lines.push_back("get_ParentMarkerPlacementOp");
    bool stop = false;
    const HRESULT hr = Count("get_ParentMarkerPlacementOp", &stop);
    if (FAILED(hr))
        return hr;
    if (!m_parent) {
        ZOLT_REPORT("m_pParent");
        return E_POINTER;
    }
    return m_parent.CopyTo(ppiOp);
}

HRESULT RecordingPlacementCallback::EndPlacement(SHORT last) {
    m_lines.push_back("EndPlacement(" + std::to_string(last) + ")");
    bool stop = false;
    return Count("EndPlacement", &stop);
}

}  // namespace ZKRTest
