// The snap system's object: construction, the request and result arrays,
// the reference properties and the plain configuration properties.
#include "snapping/ZKRSnapSystem2D.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "qoncore/Stream.h"
#include "snapping/CreateByClassId.h"
#include "snapping/SnapCheck.h"

namespace ZKR {

namespace {

// Makes room for one more element so that the following push_back cannot
// throw; doubles the capacity so that adding stays linear.
template <class Vector>
void ReserveOneMore(Vector& v) {
    // Growth happens only when the vector is full: an empty one gets room for at least 4, a full
    // one of 4 room for 8. If reserve throws, the contents are unchanged.
    if (v.size() == v.capacity())
        v.reserve(std::max<size_t>(4, v.size() * 2));
}

// A reference property: the same pointer changes nothing.
template <class T>
void PutReference(ComPtr<T>& held, T* value) {
    if (held.Get() != value)
        held = value;
}

}  // namespace

ZKRSnapSystem2D::ZKRSnapSystem2D(IUnknown* outer) : Implements(outer) {
    // The load factors are set while both maps are still empty, so they govern growth from the
    // first insertion.
    m_SnapObjectMap.max_load_factor(c_MapScaleMaxLoadFactor);
    m_SnapSystemStateMap.max_load_factor(c_MapScaleMaxLoadFactor);
    // A data object that cannot be made stays null; the snap system still works.
    m_ipIntersectionData = CreateByClassId<IZKRSnapIntersectionData>(CLSID_ZKRSnapIntersectionData);
    m_ipTangentData = CreateByClassId<IZKRSnapTangentData>(CLSID_ZKRSnapTangentData);
    // Grid data is a second object of the tangent data class, held apart from m_ipTangentData so
    // that the two collections do not mix.
    m_ipGridData = CreateByClassId<IZKRSnapTangentData>(CLSID_ZKRSnapTangentData);
}

ZKRSnapSystem2D::~ZKRSnapSystem2D() {
    // The request records are raw pointers, which the vector would not free by itself.
    ReleaseRequests();
}

void ZKRSnapSystem2D::ReleaseRequests() {
    // The host allocates the records with malloc, so they must go through free and not delete.
    // Pointers handed out by GetSnapRequestAt or get_CurrentSnapRequest dangle after this.
    for (ZKRSnapRequest* request : m_SnapRequestArray)
        std::free(request);
    // Both arrays empty together, since a request and its result share one index.
    m_SnapRequestArray.clear();
    m_SnapResultArray.clear();
}

bool ZKRSnapSystem2D::HasCurrentRequest() const {
    // The index is stored unchecked and tested at use. With two requests, 0 and 1 pass, while -1
    // and 2 do not.
    return m_CurrentSnapRequestIndex >= 0 &&
           static_cast<size_t>(m_CurrentSnapRequestIndex) < m_SnapRequestArray.size();
}

// Null is an ordinary answer here and nothing is reported; get_CurrentSnapRequest is the form that
// reports the lack.
ZKRSnapRequest* ZKRSnapSystem2D::CurrentRequest() const {
    return HasCurrentRequest() ? m_SnapRequestArray[m_CurrentSnapRequestIndex] : nullptr;
}

HRESULT ZKRSnapSystem2D::get_SnapObjectCount(LONG* pCount) {
    ZKR_SNAP_CHECK(pCount, "pCount");
    size_t total = 0;
    // Each bucket holds the objects of one map scale, so two scales with 3 and 2 objects give 5.
    for (const auto& bucket : m_SnapObjectMap)
        total += bucket.second.size();
    *pCount = static_cast<LONG>(total);
    return S_OK;
}

// --- requests and results ---

HRESULT ZKRSnapSystem2D::AddSnapRequest(ZKRSnapRequest* pRequest) {
    // A null record would be read by every later user of the current request.
    ZKR_SNAP_CHECK(pRequest, "pRequest");
    try {
        // Both reservations come before any element is added, so the two push_backs below cannot
        // fail halfway and leave the arrays with different lengths.
        ReserveOneMore(m_SnapRequestArray);
        ReserveOneMore(m_SnapResultArray);
    } catch (...) {
        // The record stays the caller's; both arrays are as they were.
        return E_OUTOFMEMORY;
    }
    // A result that cannot be made is stored as null, so that later requests still line up with
    // their results.
    ComPtr<IZKRSnapResult> result = CreateByClassId<IZKRSnapResult>(CLSID_ZKRSnapResult);
    // From here on the snap system owns the record. The caller must not free it or add the same
    // pointer twice, since ReleaseRequests frees each entry once.
    m_SnapRequestArray.push_back(pRequest);
    m_SnapResultArray.push_back(std::move(result));
    return S_OK;
}

// The caller gets the stored pointer itself, not a copy: writes through it change the request, and
// ownership stays here.
HRESULT ZKRSnapSystem2D::GetSnapRequestAt(LONG index, ZKRSnapRequest** ppRequest) {
    ZKR_SNAP_CHECK(
        ppRequest && index >= 0 && static_cast<size_t>(index) < m_SnapRequestArray.size(),
        "ppRequest && index >=0 && index < m_SnapRequestArray.size()");
    *ppRequest = m_SnapRequestArray[index];
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_CurrentSnapRequest(ZKRSnapRequest** ppRequest) {
    // The check fails when the index names no request, as after ClearSnapRequests;
    // ZKRSnapResult::Prepare relies on that S_FALSE to add no candidate.
    ZKR_SNAP_CHECK(ppRequest && HasCurrentRequest(),
                   "ppRequest && m_CurrentSnapRequestIndex >=0 && m_CurrentSnapRequestIndex < "
                   "m_SnapRequestArray.size()");
    *ppRequest = CurrentRequest();
    return S_OK;
}

HRESULT ZKRSnapSystem2D::GetSnapRequestCount(LONG* pCount) {
    ZKR_SNAP_CHECK(pCount, "pCount");
    *pCount = static_cast<LONG>(m_SnapRequestArray.size());
    return S_OK;
}

HRESULT ZKRSnapSystem2D::ClearSnapRequests() {
    // The current index stays as it was.
    ReleaseRequests();
    return S_OK;
}

HRESULT ZKRSnapSystem2D::put_CurrentSnapRequestIndex(LONG index) {
    // Any value is accepted, so the index may be set before its request is added.
    m_CurrentSnapRequestIndex = index;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_CurrentSnapRequestIndex(LONG* pIndex) {
    ZKR_SNAP_CHECK(pIndex, "pIndex");
    *pIndex = m_CurrentSnapRequestIndex;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::GetSnapResultAt(LONG index, IZKRSnapResult** ppResult) {
    ZKR_SNAP_CHECK(ppResult && index >= 0 && static_cast<size_t>(index) < m_SnapResultArray.size(),
                   "ppResult && index >=0 && index < m_SnapResultArray.size()");
    return m_SnapResultArray[index].CopyTo(ppResult);
}

HRESULT ZKRSnapSystem2D::get_CurrentSnapResult(IZKRSnapResult** ppResult) {
    // The range is tested against the result array itself; it has the same length as the request
    // array, so the same indexes pass.
    ZKR_SNAP_CHECK(ppResult && m_CurrentSnapRequestIndex >= 0 &&
                       static_cast<size_t>(m_CurrentSnapRequestIndex) < m_SnapResultArray.size(),
                   "ppResult && m_CurrentSnapRequestIndex >=0 && m_CurrentSnapRequestIndex < "
                   "m_SnapResultArray.size()");
    return m_SnapResultArray[m_CurrentSnapRequestIndex].CopyTo(ppResult);
}

HRESULT ZKRSnapSystem2D::GetSnapResultCount(LONG* pCount) {
    ZKR_SNAP_CHECK(pCount, "pCount");
    *pCount = static_cast<LONG>(m_SnapResultArray.size());
    return S_OK;
}

// --- reference properties ---

HRESULT ZKRSnapSystem2D::putref_ZKRCanvas(IZKRCanvas* canvas) {
    PutReference(m_ipCanvas, canvas);
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_ZKRCanvas(IZKRCanvas** ppCanvas) {
    ZKR_SNAP_CHECK(ppCanvas, "ppCanvas");
    return m_ipCanvas.CopyTo(ppCanvas);
}

HRESULT ZKRSnapSystem2D::putref_CancelTracker(ICancelTracker* tracker) {
    PutReference(m_ipCancelTracker, tracker);
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_CancelTracker(ICancelTracker** ppCancelTracker) {
    ZKR_SNAP_CHECK(ppCancelTracker, "ppCancelTracker");
    return m_ipCancelTracker.CopyTo(ppCancelTracker);
}

HRESULT ZKRSnapSystem2D::putref_ZKRSnapTangentData(IZKRSnapTangentData* data) {
    PutReference(m_ipTangentData, data);
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_ZKRSnapTangentData(IZKRSnapTangentData** ppData) {
    ZKR_SNAP_CHECK(ppData, "ppData");
    return m_ipTangentData.CopyTo(ppData);
}

HRESULT ZKRSnapSystem2D::putref_ZKRSnapGridData(IZKRSnapTangentData* data) {
    PutReference(m_ipGridData, data);
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_ZKRSnapGridData(IZKRSnapTangentData** ppData) {
    ZKR_SNAP_CHECK(ppData, "ppData");
    return m_ipGridData.CopyTo(ppData);
}

HRESULT ZKRSnapSystem2D::putref_AttachedObject(IUnknown* object) {
    PutReference(m_ipAttachedObject, object);
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_AttachedObject(IUnknown** object) {
    // The one getter of the class that answers a null out pointer with E_POINTER, unreported.
    if (object == nullptr)
        return E_POINTER;
    return m_ipAttachedObject.CopyTo(object);
}

HRESULT ZKRSnapSystem2D::get_ZKRSnapIntersectionDataGeometric(
    IZKRSnapIntersectionData** ppIntersectionData) {
    ZKR_SNAP_CHECK(ppIntersectionData, "ppIntersectionData");
    return m_ipIntersectionData.CopyTo(ppIntersectionData);
}

// --- plain properties ---

HRESULT ZKRSnapSystem2D::put_MapScale(double scale) {
    // This selects the bucket and the state that later calls work with; objects stored under
    // earlier scales stay in their own buckets.
    m_MapScale = scale;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_MapScale(double* mapScale) {
    ZKR_SNAP_CHECK(mapScale, "mapScale");
    *mapScale = m_MapScale;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::put_TopMost(SHORT value) {
    m_TopMost = value;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_TopMost(SHORT* val) {
    ZKR_SNAP_CHECK(val, "val");
    *val = m_TopMost;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::put_EditTransformMatrix(const Trelmar::Transformation2D* val) {
    ZKR_SNAP_CHECK(val, "val");
    m_EditTransformMatrix = *val;
    // The inverse is renewed together with the matrix, so the two cannot drift apart.
    m_EditTransformInverse = val->Inverse();
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_EditTransformMatrix(Trelmar::Transformation2D* val) {
    ZKR_SNAP_CHECK(val, "val");
    *val = m_EditTransformMatrix;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::put_WorldWrapMatrix(const Trelmar::Transformation2D* val) {
    ZKR_SNAP_CHECK(val, "val");
    m_WorldWrapMatrix = *val;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_WorldWrapMatrix(Trelmar::Transformation2D* val) {
    ZKR_SNAP_CHECK(val, "val");
    *val = m_WorldWrapMatrix;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::put_CurrentSnapRequestType(zoltZKRSnapRequestType type) {
    // Set this before gathering: objects stored while the type is 1 are marked AddedForGeometry.
    m_CurrentSnapRequestType = type;
    return S_OK;
}

HRESULT ZKRSnapSystem2D::get_CurrentSnapRequestType(zoltZKRSnapRequestType* requestType) {
    ZKR_SNAP_CHECK(requestType, "requestType");
    *requestType = m_CurrentSnapRequestType;
    return S_OK;
}

// --- the id set of native clients ---

void ZKRSnapSystem2D::SetIdSet(const boost::container::set<int64_t>& ids) {
    if (&ids == &m_IdSet)
        return;
    // No exception leaves the interface: when the copy cannot be made the
    // set stays as it was.
    try {
        // The copy is the step that may throw, and it runs before m_IdSet is touched. After the
        // swap the old ids are destroyed with the local set.
        boost::container::set<int64_t> copy(ids);
        m_IdSet.swap(copy);
    } catch (...) {
    }
}

// The caller gets its own copy, so a later SetIdSet does not change what it holds.
boost::container::set<int64_t> ZKRSnapSystem2D::GetIdSet() {
    try {
        return m_IdSet;
    } catch (...) {
        // To the caller a failed copy looks the same as an empty set.
        return {};
    }
}

}  // namespace ZKR
