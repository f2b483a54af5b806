// Doubles of the snap cache tests: a graphic answering a scripted estimate
// whose saved block is that of a real graphic (so the cache loads it back),
// and a snap system that records every graphic replayed into it.
#pragma once

#include <string>
#include <vector>

#include "com/ComObject.h"
#include "host/CancelTracker.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRGraphic.h"
#include "support/graphics/GraphicNotImplemented.h"

namespace zolt::test {

class EstimateGraphic final
    : public ComObject<EstimateGraphic, GraphicNotImplemented, IPersistStream> {
public:
    // The estimate answered and its code; the graphic saved in its place.
    Trelmar::DRect estimate;
    HRESULT estimateResult = S_OK;
    HRESULT saveResult = S_OK;  // a failure: Save answers it, writing nothing
    ComPtr<IZKRGraphic> saved;
    Trelmar::DRect estimateArgs;  // what the last estimate call received
    ULONG estimateKind = 0;
    bool estimateTransformNull = false;

    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate kind, Trelmar::Transformation2D* transform,
                                  Trelmar::DRect* rect) override {
        estimateKind = kind;
        estimateTransformNull = transform == nullptr;
        estimateArgs = *rect;
        if (SUCCEEDED(estimateResult))
            *rect = estimate;
        return estimateResult;
    }

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override {
        *clsid = CLSID_ZKRGraphic;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    HRESULT Save(IStream* stream, BOOL clearDirty) override {
        if (FAILED(saveResult))
            return saveResult;
        return QueryAs<IPersistStream>(saved.Get())->Save(stream, clearDirty);
    }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
};

// Records "id1 id2 mask layer" for each replayed graphic (the layer of its
// first primitive names it), and hands out the tracker it is given.
class ReplaySnapSystem final : public ComObject<ReplaySnapSystem, IZKRSnapSystem2D> {
public:
    std::vector<std::string> snapped;
    ComPtr<ICancelTracker> tracker;
    int trackerRequests = 0;
    // The nth SnapGraphic (from 0) answers failWith; -1: none fails.
    int failAt = -1;
    HRESULT failWith = E_UNEXPECTED;

    HRESULT get_CancelTracker(ICancelTracker** out) override {
        ++trackerRequests;
        *out = ComPtr<ICancelTracker>(tracker).Detach();
        return tracker ? S_OK : S_FALSE;
    }
    HRESULT SnapGraphic(LONG id1, int64_t id2, IZKRGraphic* graphic, LONG typeMask) override {
        LONG layer = -99;
        graphic->GetPrimitive(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &layer);
        const int call = static_cast<int>(snapped.size());
        snapped.push_back(std::to_string(id1) + " " + std::to_string(id2) + " " +
                          std::to_string(typeMask) + " " + std::to_string(layer));
        return call == failAt ? failWith : S_OK;
    }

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
    HRESULT putref_ZKRCanvas(IZKRCanvas*) override { return E_NOTIMPL; }
    HRESULT get_ZKRCanvas(IZKRCanvas**) override { return E_NOTIMPL; }
    HRESULT put_MapScale(double) override { return E_NOTIMPL; }
    HRESULT get_MapScale(double*) override { return E_NOTIMPL; }
    HRESULT putref_CancelTracker(ICancelTracker*) override { return E_NOTIMPL; }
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
    HRESULT ClearSnapObjects() override { return E_NOTIMPL; }
    HRESULT AddSnapLine(double, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT AddSnapGrid(const double*, double, double, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Snap() override { return E_NOTIMPL; }
};

}  // namespace zolt::test
