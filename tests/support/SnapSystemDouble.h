// A faithful stand-in for the snap system, as the visual-snap entries of
// the drawables see it: the canvas and cancel tracker it was given, the
// map-to-page matrix of its current map scale, the filter of the current
// request, the current snap request type, and the snap objects stored
// under it. Everything else of the snap system answers E_NOTIMPL.
//
//   ComPtr<zolt::test::SnapSystemDouble> snap = zolt::test::SnapSystemDouble::Create();
//   snap->SetCanvas(canvas.Get());
//   snap->SetMapToPage(Trelmar::Transformation2D::Scaling(2, 2));
//   snap->Request().cursorPage = {10, 10};
//   symbol->VisualSnap(snap.Get(), geometry, -1);
//   EXPECT_EQ(snap->Objects().size(), 1u);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "com/ComObject.h"
#include "engine/canvas/IZKRCanvas.h"
#include "host/CancelTracker.h"
#include "ostrivel/IZKRSnapSystem2D.h"

namespace zolt::test {

// The parts of the current snap request that filtering reads, in page units.
struct SnapRequestDouble {
    Trelmar::DPoint cursorPage{0.0, 0.0};
    double tolerancePage = 1.0;
    // Which request types the request asks for (bits 1 and 2).
    ULONG kind = zoltZKRSnapRequestTypeGeometry | zoltZKRSnapRequestTypeSymbol;
    bool constraintEnabled = false;
};

// One stored snap object.
struct StoredSnapObject {
    enum class Kind { path, point };
    Kind kind = Kind::path;
    zoltZKRSnapRequestType requestType = zoltZKRSnapRequestTypeNone;
    ComPtr<IZKRPath> pagePath;   // paths: the page-space path
    ComPtr<IZKRPath> worldPath;  // paths: the world path beside it, or null
    Trelmar::DPoint point;       // points, in page units
    double z = 0.0;
    SHORT hasZ = 0;
};

class SnapSystemDouble final
    : public ComObject<SnapSystemDouble, IZKRSnapSystem2D, IZKRSnapSystem2DInternal,
                       IZKRSnapSystem2DInternal2> {
public:
    static ComPtr<SnapSystemDouble> Create() { return MakeComObject<SnapSystemDouble>(); }

    // --- set-up ---
    void SetCanvas(IZKRCanvas* canvas) { m_canvas = canvas; }
    void SetCancelTracker(ICancelTracker* tracker) { m_tracker = tracker; }
    // Gives the current map scale a state with this map-to-page matrix
    // (identity at construction); ClearState leaves it without one.
    void SetMapToPage(const Trelmar::Transformation2D& matrix) { m_mapToPage = matrix; }
    void ClearState() { m_mapToPage.reset(); }
    SnapRequestDouble& Request() { return m_request; }
    // Every later AddSnapGeometry fails with `code` (S_OK: none does).
    void FailAddSnapGeometry(HRESULT code) { m_addFailure = code; }
    // Only the next AddSnapGeometry fails with `code`.
    void FailNextAddSnapGeometry(HRESULT code) { m_nextAddFailure = code; }

    // Refuses IZKRSnapSystem2DInternal2 from now on (or answers it again).
    void HideInternal2(bool hide) { m_hideInternal2 = hide; }
    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        if (m_hideInternal2 && ppv != nullptr && iid == iid_of<IZKRSnapSystem2DInternal2>()) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return ComObject::QueryInterface(iid, ppv);
    }

    // --- what tests read ---
    const std::vector<StoredSnapObject>& Objects() const { return m_objects; }
    // "path {xmin ymin xmax ymax}" of each stored page path, "point {x y}" of
    // each stored point, in order.
    std::vector<std::string> DescribeObjects() const;
    // How many stored paths came with a world path.
    int WorldPathCount() const;
    // The gathering calls in order: "Filter", "get_MapToPageMatrix",
    // "put_CurrentSnapRequestType(n)", "AddSnapGeometry", "AddPoint", and
    // the tolerance changes.
    const std::vector<std::string>& Calls() const { return m_calls; }
    zoltZKRSnapRequestType CurrentSnapRequestType() const { return m_currentType; }

    // IZKRSnapSystem2D
    HRESULT AddSnapRequest(ZKRSnapRequest*) override { return E_NOTIMPL; }
    HRESULT GetSnapRequestAt(LONG, ZKRSnapRequest**) override { return E_NOTIMPL; }
    HRESULT get_CurrentSnapRequest(ZKRSnapRequest**) override { return E_NOTIMPL; }
    HRESULT GetSnapRequestCount(LONG*) override { return E_NOTIMPL; }
    HRESULT ClearSnapRequests() override { return E_NOTIMPL; }
    HRESULT put_CurrentSnapRequestIndex(LONG) override { return E_NOTIMPL; }
    HRESULT get_CurrentSnapRequestIndex(LONG*) override { return E_NOTIMPL; }
    HRESULT GetSnapResultAt(LONG, IZKRSnapResult**) override { return E_NOTIMPL; }
    HRESULT get_CurrentSnapResult(IZKRSnapResult**) override { return E_NOTIMPL; }
    HRESULT GetSnapResultCount(LONG*) override { return E_NOTIMPL; }
    HRESULT putref_ZKRCanvas(IZKRCanvas* canvas) override;
    HRESULT get_ZKRCanvas(IZKRCanvas** ppCanvas) override;
    HRESULT put_MapScale(double) override { return E_NOTIMPL; }
    HRESULT get_MapScale(double*) override { return E_NOTIMPL; }
    HRESULT putref_CancelTracker(ICancelTracker* tracker) override;
    // Also IZKRSnapSystem2DInternal::get_CancelTracker.
    HRESULT get_CancelTracker(ICancelTracker** ppCancelTracker) override;
    HRESULT putref_ZKRSnapTangentData(IZKRSnapTangentData*) override { return E_NOTIMPL; }
    HRESULT get_ZKRSnapTangentData(IZKRSnapTangentData**) override { return E_NOTIMPL; }
    HRESULT putref_ZKRSnapGridData(IZKRSnapTangentData*) override { return E_NOTIMPL; }
    HRESULT get_ZKRSnapGridData(IZKRSnapTangentData**) override { return E_NOTIMPL; }
    HRESULT put_TopMost(SHORT) override { return E_NOTIMPL; }
    HRESULT get_TopMost(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_EditTransformMatrix(const Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT get_EditTransformMatrix(Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT put_WorldWrapMatrix(const Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT get_WorldWrapMatrix(Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT UpdateInternalState() override { return E_NOTIMPL; }
    HRESULT ClearSnapObjects() override;
    HRESULT SnapGraphic(LONG, int64_t, IZKRGraphic*, LONG) override { return E_NOTIMPL; }
    HRESULT AddSnapLine(double, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT AddSnapGrid(const double*, double, double, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Snap() override { return E_NOTIMPL; }

    // IZKRSnapSystem2DInternal
    HRESULT get_TolerancePage(double*) override { return E_NOTIMPL; }
    HRESULT get_CursorPositionPage(Trelmar::DPoint*) override { return E_NOTIMPL; }
    HRESULT get_ConstraintAnchorPage(Trelmar::DPoint*) override { return E_NOTIMPL; }
    HRESULT get_ConstraintDirectionPage(Trelmar::DPoint*) override { return E_NOTIMPL; }
    HRESULT get_ConstraintLengthPage(double*) override { return E_NOTIMPL; }
    HRESULT get_ZKRSnapIntersectionDataGeometric(IZKRSnapIntersectionData**) override {
        return E_NOTIMPL;
    }
    HRESULT PushCandidate(Trelmar::DPoint, double, SHORT, zoltZKRSnapType, double) override {
        return E_NOTIMPL;
    }
    HRESULT PushCandidateWithNormal(Trelmar::DPoint, double, Trelmar::DPoint, double,
                                    zoltZKRSnapType, double) override {
        return E_NOTIMPL;
    }

    // IZKRSnapSystem2DInternal2
    HRESULT get_PageToMapMatrix(Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT get_MapToPageMatrix(Trelmar::Transformation2D* matrix) override;
    // Both move the request's page tolerance and are logged in Calls
    // ("IncreaseTolerancePageBy(2)").
    HRESULT IncreaseTolerancePageBy(double value) override;
    HRESULT DecreaseTolerancePageBy(double value) override;
    HRESULT Filter(IZKRGeometry* geometry, double factor, double value,
                   zoltZKRSnapRequestType* requestType) override;
    HRESULT put_CurrentSnapRequestType(zoltZKRSnapRequestType type) override;
    HRESULT get_CurrentSnapRequestType(zoltZKRSnapRequestType* type) override;
    HRESULT AddPoint(Trelmar::DPoint* point, double z, SHORT hasZ) override;
    HRESULT AddSnapGeometry(IZKRGeometry* mapGeometry, IZKRGeometry* pageGeometry) override;
    HRESULT get_AttachedObject(IUnknown**) override { return E_NOTIMPL; }
    HRESULT putref_AttachedObject(IUnknown*) override { return E_NOTIMPL; }

private:
    bool m_hideInternal2 = false;
    HRESULT StorePath(IZKRPath* page, IZKRPath* world);
    // Reports the missing state as the snap system does.
    bool HasState() const;

    ComPtr<IZKRCanvas> m_canvas;
    ComPtr<ICancelTracker> m_tracker;
    std::optional<Trelmar::Transformation2D> m_mapToPage = Trelmar::Transformation2D();
    SnapRequestDouble m_request;
    zoltZKRSnapRequestType m_currentType = zoltZKRSnapRequestTypeNone;
    HRESULT m_addFailure = S_OK;
    HRESULT m_nextAddFailure = S_OK;
    std::vector<StoredSnapObject> m_objects;
    std::vector<std::string> m_calls;
};

}  // namespace zolt::test
