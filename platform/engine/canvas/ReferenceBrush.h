// The reference canvas's brush: colour or texture, the effect kind and the
// effect parameters, each call recorded in the canvas's call record
// ("Brush." lines; "BrushEffect." for the effect interfaces).
#pragma once

#include <memory>

#include "com/ComObject.h"
#include "engine/canvas/CanvasCallRecord.h"
#include "engine/canvas/IZKRBrush.h"
#include "engine/color/ColorInterfaces.h"

namespace ZKR {

struct BrushState {
    ComPtr<IZKRColor> color;
    ComPtr<IUnknown> texture;
    LONG effect = zoltZKRBrushEffectNone;
    double effectRadius = 0.0;
    ComPtr<IUnknown> effectTexture;
    double lightRotation = 0.0;
    LONG generatedMap = 0;
    LONG fringeOptions = 0;
};

namespace detail {
// IZKRBrush and IZKRBrushEffect both have a putref_Texture; these faces give
// each a name of its own in the implementing class.
struct BrushFace : IZKRBrush {
    HRESULT putref_Texture(IUnknown* texture) final { return PutBrushTexture(texture); }
    virtual HRESULT PutBrushTexture(IUnknown* texture) = 0;
};
struct BrushEffectFace : IZKRBrushEffect {
    HRESULT putref_Texture(IUnknown* texture) final { return PutEffectTexture(texture); }
    virtual HRESULT PutEffectTexture(IUnknown* texture) = 0;
};
}  // namespace detail

}  // namespace ZKR

// The faces answer their interface's identifier.
template <>
struct InterfaceId<ZKR::detail::BrushFace> : InterfaceId<IZKRBrush> {};
template <>
struct InterfaceId<ZKR::detail::BrushEffectFace> : InterfaceId<IZKRBrushEffect> {};

namespace ZKR {

class ReferenceBrush : public ComObject<ReferenceBrush, detail::BrushFace, detail::BrushEffectFace,
                                        IZKREmbossBrushEffect, IZKRSoftedgeBrushEffect> {
public:
    explicit ReferenceBrush(std::shared_ptr<CanvasCallRecord> record)
        : m_record(std::move(record)) {}

    BrushState& State() { return m_state; }
    const BrushState& State() const { return m_state; }

    // IZKRBrush
    HRESULT putref_Color(IZKRColor* color) override;
    HRESULT PutBrushTexture(IUnknown* texture) override;
    HRESULT put_Effect(LONG effect) override;
    // IZKRBrushEffect
    HRESULT put_Radius(double radius) override;
    HRESULT PutEffectTexture(IUnknown* texture) override;
    // IZKREmbossBrushEffect
    HRESULT put_LightRotation(double radians) override;
    HRESULT put_GeneratedMap(LONG generated) override;
    // IZKRSoftedgeBrushEffect
    HRESULT put_FringeOptions(LONG options) override;

private:
    std::shared_ptr<CanvasCallRecord> m_record;
    BrushState m_state;
};

}  // namespace ZKR
