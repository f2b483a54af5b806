// The fixture of the snap system's tests: a snap system made by class
// identifier and request records allocated as the host allocates them.
#pragma once

#include <cstdlib>
#include <new>

#include "com/Instance.h"
#include "snapping/ZKRSnapSystem2D.h"
#include "src/base/TestObjects.h"
#include "support/ModuleTest.h"

namespace zolt::test {

class SnapSystemTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSnapSystem2D, m_snap.Put()), S_OK);
    }
    void TearDown() override {
        m_snap = nullptr;
        ModuleTest::TearDown();
    }

    IZKRSnapSystem2D* Snap() const { return m_snap.Get(); }
    ComPtr<IZKRSnapSystem2DInternal> Internal() const {
        return QueryAs<IZKRSnapSystem2DInternal>(m_snap.Get());
    }
    ComPtr<IZKRSnapSystem2DInternal2> Internal2() const {
        return QueryAs<IZKRSnapSystem2DInternal2>(m_snap.Get());
    }
    // The class behind the interface, for the routines no interface offers.
    ZKR::ZKRSnapSystem2D* Object() const {
        return static_cast<ZKR::ZKRSnapSystem2D*>(m_snap.Get());
    }

    // A record as the host makes it: malloc'd, then filled in. The snap
    // system frees it.
    static ZKRSnapRequest* NewRequest(Trelmar::DPoint cursor = {0, 0}, double tolerance = 1.0) {
        void* memory = std::malloc(sizeof(ZKRSnapRequest));
        auto* request = new (memory) ZKRSnapRequest{};
        request->CursorPosition = cursor;
        request->Tolerance = tolerance;
        request->RequestKind = 3;
        return request;
    }
    // Adds `n` fresh requests.
    void AddRequests(int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(Snap()->AddSnapRequest(NewRequest({double(i), 0})), S_OK);
    }

private:
    ComPtr<IZKRSnapSystem2D> m_snap;
};

}  // namespace zolt::test
