// A snap-system double for the visual-snap entries of painting ops: it
// hands out the canvas and the cancel tracker it was given and stores every
// snap geometry added (its kind and bounds); AddSnapGeometry answers a
// scripted failure when asked. The host-facing operations a painting op
// never calls answer E_NOTIMPL.
#pragma once

#include <string>
#include <vector>

#include "com/ComObject.h"
#include "engine/canvas/IZKRCanvas.h"
#include "host/CancelTracker.h"
#include "ostrivel/IZKRSnapSystem2D.h"

namespace ZKRTest {

// One object answers all three snap-system interfaces, so what is set through one is seen through
// the others: the canvas and tracker arrive through IZKRSnapSystem2D, the geometries through
// IZKRSnapSystem2DInternal2. Nothing is ever snapped; a test reads back what was added.
class TestSnapSystem : public ComObject<TestSnapSystem, IZKRSnapSystem2D, IZKRSnapSystem2DInternal,
                                        IZKRSnapSystem2DInternal2> {
public:
    // The object starts with no canvas, no tracker, an empty list and no failure armed.
    static ComPtr<TestSnapSystem> Create() { return MakeComObject<TestSnapSystem>(); }

    // "path {bounds}" per geometry added, and whether a world geometry came with it.
    const std::vector<std::string>& SnapGeometries() const { return m_geometries; }
    // Counts the stored entries that had a map geometry, not which ones they were: three adds, two
    // of them with a map geometry, give 2.
    int WorldGeometryCount() const { return m_worldGeometries; }
    // The nth AddSnapGeometry from now (1-based) fails with `code`.
    void FailAddSnapGeometry(int nth, HRESULT code) {
        // Turns the relative count into a position in the list: with two geometries stored, nth 1
        // gives 3, the place the next one would take. A call refused for a null page geometry does
        // not advance the count.
        m_failAt = int(m_geometries.size()) + nth;
        // AddSnapGeometry tests this with FAILED, so a success code here never makes it fail.
        m_failCode = code;
    }

    // IZKRSnapSystem2D
    HRESULT AddSnapRequest(ZKRSnapRequest*) override { return E_NOTIMPL; }
    // As in the other refused getters, the out argument is left unwritten, so a caller must test
    // the result before it reads the value.
    HRESULT GetSnapRequestAt(LONG, ZKRSnapRequest**) override { return E_NOTIMPL; }
    HRESULT get_CurrentSnapRequest(ZKRSnapRequest**) override { return E_NOTIMPL; }
    HRESULT GetSnapRequestCount(LONG*) override { return E_NOTIMPL; }
    HRESULT ClearSnapRequests() override { return E_NOTIMPL; }
    HRESULT put_CurrentSnapRequestIndex(LONG) override { return E_NOTIMPL; }
    HRESULT get_CurrentSnapRequestIndex(LONG*) override { return E_NOTIMPL; }
    HRESULT GetSnapResultAt(LONG, IZKRSnapResult**) override { return E_NOTIMPL; }
    HRESULT get_CurrentSnapResult(IZKRSnapResult**) override { return E_NOTIMPL; }
    HRESULT GetSnapResultCount(LONG*) override { return E_NOTIMPL; }
    // Replaces the canvas held so far; null lets it go.
    HRESULT putref_ZKRCanvas(IZKRCanvas* canvas) override;
    HRESULT get_ZKRCanvas(IZKRCanvas** canvas) override;
    HRESULT put_MapScale(double) override { return E_NOTIMPL; }
    HRESULT get_MapScale(double*) override { return E_NOTIMPL; }
    HRESULT putref_CancelTracker(ICancelTracker* tracker) override;
    // Also IZKRSnapSystem2DInternal::get_CancelTracker.
    HRESULT get_CancelTracker(ICancelTracker** tracker) override;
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
    // Empties the descriptions and the world count together, so the count never exceeds the list's
    // size. The canvas and tracker stay.
    HRESULT ClearSnapObjects() override;
    HRESULT SnapGraphic(LONG, int64_t, IZKRGraphic*, LONG) override { return E_NOTIMPL; }
    HRESULT AddSnapLine(double, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT AddSnapGrid(const double*, double, double, VARIANT_BOOL) override { return E_NOTIMPL; }
    // Runs no search over the added geometries, so no result can come of them.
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
    // The candidate is dropped, not recorded, so a test cannot see that one was pushed.
    HRESULT PushCandidate(Trelmar::DPoint, double, SHORT, zoltZKRSnapType, double) override {
        return E_NOTIMPL;
    }
    HRESULT PushCandidateWithNormal(Trelmar::DPoint, double, Trelmar::DPoint, double,
                                    zoltZKRSnapType, double) override {
        return E_NOTIMPL;
    }

    // IZKRSnapSystem2DInternal2
    HRESULT get_PageToMapMatrix(Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT get_MapToPageMatrix(Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT IncreaseTolerancePageBy(double) override { return E_NOTIMPL; }
    HRESULT DecreaseTolerancePageBy(double) override { return E_NOTIMPL; }
    HRESULT Filter(IZKRGeometry*, double, double, zoltZKRSnapRequestType*) override {
        return E_NOTIMPL;
    }
    HRESULT put_CurrentSnapRequestType(zoltZKRSnapRequestType) override { return E_NOTIMPL; }
    HRESULT get_CurrentSnapRequestType(zoltZKRSnapRequestType*) override { return E_NOTIMPL; }
    HRESULT AddPoint(Trelmar::DPoint*, double, SHORT) override { return E_NOTIMPL; }
    // The page geometry is required and is the one described; the map geometry may be null and is
    // only counted.
    HRESULT AddSnapGeometry(IZKRGeometry* mapGeometry, IZKRGeometry* pageGeometry) override;
    HRESULT get_AttachedObject(IUnknown**) override { return E_NOTIMPL; }
    HRESULT putref_AttachedObject(IUnknown*) override { return E_NOTIMPL; }

private:
    // A counted reference, held until another canvas is put or the double goes away.
    ComPtr<IZKRCanvas> m_canvas;
    ComPtr<ICancelTracker> m_tracker;
    // Text rather than references: a geometry the caller changes or releases after adding it does
    // not alter the record.
    std::vector<std::string> m_geometries;
    int m_worldGeometries = 0;
    // 0 means no failure is armed. The position tested is the list's size plus one, at least 1, so
    // 0 never matches.
    int m_failAt = 0;
    HRESULT m_failCode = S_OK;
};

}  // namespace ZKRTest
