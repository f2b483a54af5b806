// A marker transformation with a scriptable natural frame, living on the
// stack (its reference count is not used).
#pragma once

#include "core/transform/ZKRMarkerTransformation.h"

namespace ZKRTest {

class TestMarker : public ZKR::ZKRMarkerTransformation {
public:
    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (iid == iid_of<IUnknown>() || iid == iid_of<IZKRMarkerTransformation>()) {
            *ppv = static_cast<IZKRMarkerTransformation*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT InternalQueryFrame(Trelmar::DRect* frame) override {
        ++internalFrameCalls;
        if (frame)
            *frame = naturalFrame;
        return naturalFrameResult;
    }

    // The cached rotation terms, to see that they follow the rotation.
    double Cos() const { return m_cos; }
    double Sin() const { return m_sin; }
    void SpoilRotationTerms() { m_cos = m_sin = 42.0; }

    Trelmar::DRect naturalFrame{0.0, 0.0, 20.0, 10.0};
    HRESULT naturalFrameResult = S_OK;
    int internalFrameCalls = 0;
};

}  // namespace ZKRTest
