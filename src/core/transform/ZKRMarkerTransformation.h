// The marker transformation of the marker symbols: the transformation base
// plus the marker size, the anchor point with its units and an assignable
// frame, and the marker transformation block.
#pragma once

#include "core/transform/ZKRMarkerTransformationBase.h"

namespace ZKR {

class ZKRMarkerTransformation : public ZKRMarkerTransformationBase {
public:
    ZKRMarkerTransformation() = default;

    HRESULT QueryFrame(Trelmar::DRect* pFrame) override;
    HRESULT AssignFrame(Trelmar::DRect* pFrame, short keepAspect) override;
    HRESULT RecalculateFrame() override;
    HRESULT ResetFrame() override;
    HRESULT SetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits units) override;
    HRESULT GetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits* pUnits) override;
    HRESULT put_Height(double height) override;
    HRESULT get_Height(double* pY) override;
    HRESULT put_Width(double width) override;
    HRESULT get_Width(double* pX) override;
    HRESULT ScaleOffset(double factor) override;

    // Also copies size, anchor, units and the frame when the target is a
    // marker transformation too.
    HRESULT CopyTo(ZKRMarkerTransformationBase* pTarget) const override;
    HRESULT ScaleOffsetImpl(double factor) override;
    HRESULT QuerySizeForFrame(const Trelmar::DRect* frame, double* width, double* height) override;
    HRESULT GetAnchorPointImpl(const Trelmar::DRect* frame, Trelmar::DPoint* anchor,
                               zoltZKRUnits* units) override;

    HRESULT SaveTransformation(IStream* stream) const;
    HRESULT LoadTransformation(IStream* stream);

    bool IsFrameAssigned() const { return m_bFrameAssigned != 0; }
    const Trelmar::DRect& AssignedFrame() const { return m_frame; }

protected:
    void ScaleAnchor(double factor);

    double m_width = 10.0;
    double m_height = 10.0;
    Trelmar::DPoint m_anchor;
    zoltZKRUnits m_anchorUnits = zoltZKRUnitsRelative;
    uint8_t m_bFrameAssigned = 0;
    Trelmar::DRect m_frame;
};

}  // namespace ZKR
