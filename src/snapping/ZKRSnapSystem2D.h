// The snap system: a host gives it a canvas, map scales, matrices and snap
// requests; drawables store snap objects in it while they gather; the run
// turns them into one result per request.
//
// Unlike the rest of the system, a failed argument check here is reported
// and answered S_FALSE with nothing written (ZKR_SNAP_CHECK); only
// get_AttachedObject answers a null out pointer with E_POINTER.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/container/set.hpp>

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "host/CancelTracker.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/ICPPZKRSnapSystem2D.h"
#include "ostrivel/IZKRSnapIntersectionData.h"
#include "ostrivel/IZKRSnapResult.h"
#include "ostrivel/IZKRSnapSystem2D.h"
#include "ostrivel/IZKRSnapTangentData.h"
#include "snapping/MapScaleHash.h"

namespace ZKR {

class ZKRSnapResult;

class ZKRSnapSystem2D : public zolt::Implements<ZKRSnapSystem2D, ZKRFTMarshaller, IZKRSnapSystem2D,
                                                IZKRSnapSystem2DInternal, IZKRSnapSystem2DInternal2,
                                                Ostrivel::ICPPZKRSnapSystem2D> {
public:
    ZOLT_CLASS_IDENTITY(ZKRSnapSystem2D)

    explicit ZKRSnapSystem2D(IUnknown* outer = nullptr);
    ~ZKRSnapSystem2D() override;

    // The total number of stored snap objects over all map scales.
    virtual HRESULT get_SnapObjectCount(LONG* pCount);

    // Maps the current request into page units through the current map
    // scale's state: S_FALSE (reported, request unchanged) without a state
    // or a valid current request.
    HRESULT UpdateCurrentRequest();

    // The object store, for the gathering and run routines.
    SnapObjectMap& SnapObjects() { return m_SnapObjectMap; }

    // Stores up to two path objects of one path for the current request: a
    // straight page path as it is; a curved one as a copy for crossings (when
    // the request is constrained or asks for 0x20) and as the curve object
    // (the map path when given) for every other type. S_FALSE (reported,
    // nothing stored) without a current request or page path; a ClonePath
    // failure is returned with nothing stored.
    HRESULT AddSnapObject(IZKRPath* mapPath, IZKRPath* pagePath);
    // Snaps one object for one request, the current one, already in page
    // units. Snap does not look at the answer.
    HRESULT SnapImpl(SnapSystemState& state, ZKRSnapRequest* request, ZKRSnapObject& object);
    // Crosses the page line through linePoint along lineDirection with the
    // request's constraint and pushes the crossings within the tolerance
    // (type 0x20, the given id2). S_OK when one was pushed.
    HRESULT SnapLineToConstraint(ZKRSnapRequest* request, const Trelmar::DPoint* linePoint,
                                 const Trelmar::DPoint* lineDirection, double z, SHORT hasZ,
                                 double toleranceSquared, int64_t id2);
    // Snaps at one grid node (page units): the node itself (odd id2), else
    // the nearer foot on its two grid lines (even id2), or the crossings of
    // those lines with the constraint.
    HRESULT SnapToGridNode(SnapSystemState& state, ZKRSnapRequest* request,
                           const ZKRSnapObject& grid, const Trelmar::DPoint* nodePage,
                           int64_t id2Base);
    // Curve snapping of a curved path object; not available yet: S_FALSE.
    HRESULT SnapToCurve(IZKRPath* path, bool pathInMapUnits);
    // The run's own push forms: a grid candidate (id1 -1) and an axis-line
    // foot point (type as given, id1 -1, no z).
    HRESULT PushCandidate(Trelmar::DPoint point, double z, SHORT hasZ, zoltZKRSnapType type,
                          double distance, int64_t id2);
    HRESULT PushCandidate(Trelmar::DPoint point, zoltZKRSnapType type, double distance,
                          int64_t id2);

    // Appends a copy of the object to the bucket of the current map scale,
    // making the bucket on first use. E_OUTOFMEMORY leaves the store as it was.
    HRESULT StoreSnapObject(const ZKRSnapObject& object);

    // IZKRSnapSystem2D
    HRESULT AddSnapRequest(ZKRSnapRequest* pRequest) override;
    HRESULT GetSnapRequestAt(LONG index, ZKRSnapRequest** ppRequest) override;
    // Also IZKRSnapSystem2DInternal::get_CurrentSnapRequest.
    HRESULT get_CurrentSnapRequest(ZKRSnapRequest** ppRequest) override;
    HRESULT GetSnapRequestCount(LONG* pCount) override;
    HRESULT ClearSnapRequests() override;
    HRESULT put_CurrentSnapRequestIndex(LONG index) override;
    HRESULT get_CurrentSnapRequestIndex(LONG* pIndex) override;
    HRESULT GetSnapResultAt(LONG index, IZKRSnapResult** ppResult) override;
    HRESULT get_CurrentSnapResult(IZKRSnapResult** ppResult) override;
    HRESULT GetSnapResultCount(LONG* pCount) override;
    HRESULT putref_ZKRCanvas(IZKRCanvas* canvas) override;
    HRESULT get_ZKRCanvas(IZKRCanvas** ppCanvas) override;
    HRESULT put_MapScale(double scale) override;
    HRESULT get_MapScale(double* mapScale) override;
    HRESULT putref_CancelTracker(ICancelTracker* tracker) override;
    // Also IZKRSnapSystem2DInternal::get_CancelTracker.
    HRESULT get_CancelTracker(ICancelTracker** ppCancelTracker) override;
    HRESULT putref_ZKRSnapTangentData(IZKRSnapTangentData* data) override;
    HRESULT get_ZKRSnapTangentData(IZKRSnapTangentData** ppData) override;
    HRESULT putref_ZKRSnapGridData(IZKRSnapTangentData* data) override;
    HRESULT get_ZKRSnapGridData(IZKRSnapTangentData** ppData) override;
    HRESULT put_TopMost(SHORT value) override;
    HRESULT get_TopMost(SHORT* val) override;
    HRESULT put_EditTransformMatrix(const Trelmar::Transformation2D* val) override;
    HRESULT get_EditTransformMatrix(Trelmar::Transformation2D* val) override;
    HRESULT put_WorldWrapMatrix(const Trelmar::Transformation2D* val) override;
    HRESULT get_WorldWrapMatrix(Trelmar::Transformation2D* val) override;
    HRESULT UpdateInternalState() override;
    HRESULT ClearSnapObjects() override;
    HRESULT SnapGraphic(LONG id1, int64_t id2, IZKRGraphic* graphic, LONG typeMask) override;
    HRESULT AddSnapLine(double coordinate, VARIANT_BOOL horizontal) override;
    HRESULT AddSnapGrid(const double* origin, double spacing, double angle,
                        VARIANT_BOOL angleAbsolute) override;
    HRESULT Snap() override;

    // IZKRSnapSystem2DInternal
    HRESULT get_TolerancePage(double* val) override;
    HRESULT get_CursorPositionPage(Trelmar::DPoint* val) override;
    HRESULT get_ConstraintAnchorPage(Trelmar::DPoint* pt) override;
    HRESULT get_ConstraintDirectionPage(Trelmar::DPoint* dir) override;
    HRESULT get_ConstraintLengthPage(double* val) override;
    HRESULT get_ZKRSnapIntersectionDataGeometric(
        IZKRSnapIntersectionData** ppIntersectionData) override;
    HRESULT PushCandidate(Trelmar::DPoint point, double z, SHORT hasZ, zoltZKRSnapType type,
                          double distance) override;
    HRESULT PushCandidateWithNormal(Trelmar::DPoint point, double z, Trelmar::DPoint normal,
                                    double normalValue, zoltZKRSnapType type,
                                    double distance) override;

    // IZKRSnapSystem2DInternal2
    HRESULT get_PageToMapMatrix(Trelmar::Transformation2D* mat) override;
    HRESULT get_MapToPageMatrix(Trelmar::Transformation2D* mat) override;
    HRESULT IncreaseTolerancePageBy(double value) override;
    HRESULT DecreaseTolerancePageBy(double value) override;
    HRESULT Filter(IZKRGeometry* geometry, double factor, double value,
                   zoltZKRSnapRequestType* requestType) override;
    HRESULT put_CurrentSnapRequestType(zoltZKRSnapRequestType type) override;
    HRESULT get_CurrentSnapRequestType(zoltZKRSnapRequestType* requestType) override;
    HRESULT AddPoint(Trelmar::DPoint* point, double z, SHORT hasZ) override;
    HRESULT AddSnapGeometry(IZKRGeometry* mapGeometry, IZKRGeometry* pageGeometry) override;
    HRESULT get_AttachedObject(IUnknown** object) override;
    HRESULT putref_AttachedObject(IUnknown* object) override;

    // Ostrivel::ICPPZKRSnapSystem2D
    void SetIdSet(const boost::container::set<int64_t>& ids) override;
    boost::container::set<int64_t> GetIdSet() override;

private:
    bool HasCurrentRequest() const;
    // A fresh object of the given kind for the current request, with the
    // current ids and the AddedForGeometry flag of the current request type.
    ZKRSnapObject NewRequestObject(ULONG kind) const;
    // The current request, or null when the index is outside the array.
    ZKRSnapRequest* CurrentRequest() const;
    // The current request's result for a push: null (reported) when the
    // index is outside the result array or the result was not made.
    ZKRSnapResult* CurrentResultForPush();
    // Whether the cancel tracker asks to stop; without one the run goes on.
    bool Canceled() const;
    HRESULT SnapGrid(SnapSystemState& state, ZKRSnapRequest* request, const ZKRSnapObject& grid);
    // Frees every request record and releases every result.
    void ReleaseRequests();

    ComPtr<IZKRCanvas> m_ipCanvas;
    int m_CurrentSnapRequestIndex = 0;
    // The snap system owns the records (malloc'd by the host, freed here).
    std::vector<ZKRSnapRequest*> m_SnapRequestArray;
    // One result per request, same index; an entry is null when the result
    // could not be made.
    std::vector<ComPtr<IZKRSnapResult>> m_SnapResultArray;
    ComPtr<IUnknown> m_ipAttachedObject;
    SnapObjectMap m_SnapObjectMap;
    SnapSystemStateMap m_SnapSystemStateMap;
    zoltZKRSnapRequestType m_CurrentSnapRequestType = zoltZKRSnapRequestTypeNone;
    LONG m_Id1 = -1;
    int64_t m_Id2 = -1;
    ULONG m_TypeMask = 0xFFFFFFFFu;
    ComPtr<ICancelTracker> m_ipCancelTracker;
    ComPtr<IZKRSnapIntersectionData> m_ipIntersectionData;
    ComPtr<IZKRSnapTangentData> m_ipTangentData;
    ComPtr<IZKRSnapTangentData> m_ipGridData;
    boost::container::set<int64_t> m_IdSet;
    SHORT m_TopMost = -1;
    Trelmar::Transformation2D m_EditTransformMatrix;
    Trelmar::Transformation2D m_EditTransformInverse;
    Trelmar::Transformation2D m_WorldWrapMatrix;
    double m_MapScale = 0.0;
};

}  // namespace ZKR
