// Ends the marker-local transformation that
// ZKRMarkerTransformationHelper::BeginMarkerTransformation opened.
#pragma once

#include "com/ComPtr.h"
#include "engine/canvas/IZKRCanvas.h"

namespace ZKR {

class ZKRMarkerLocalTransformationAutoPop {
public:
    // An inert guard: nothing was opened, nothing is ended.
    ZKRMarkerLocalTransformationAutoPop() = default;
    ZKRMarkerLocalTransformationAutoPop(ZKRMarkerLocalTransformationAutoPop&& other) noexcept;
    ZKRMarkerLocalTransformationAutoPop& operator=(
        ZKRMarkerLocalTransformationAutoPop&& other) noexcept;
    ZKRMarkerLocalTransformationAutoPop(const ZKRMarkerLocalTransformationAutoPop&) = delete;
    ZKRMarkerLocalTransformationAutoPop& operator=(const ZKRMarkerLocalTransformationAutoPop&) =
        delete;
    ~ZKRMarkerLocalTransformationAutoPop();

    // Whether a local transformation is open and will be ended.
    bool IsActive() const { return m_ipCanvas != nullptr; }
    // The caller's flag of BeginMarkerTransformation.
    bool Flag() const { return m_bFlag; }

private:
    friend class ZKRMarkerTransformationHelper;
    ZKRMarkerLocalTransformationAutoPop(IZKRCanvas* canvas, bool flag)
        : m_ipCanvas(canvas), m_bFlag(flag) {}
    void End() noexcept;

    ComPtr<IZKRCanvas> m_ipCanvas;
    bool m_bFlag = false;
};

}  // namespace ZKR
