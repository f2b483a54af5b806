// Brush doubles a brush pattern hands out: a texture brush that records how
// its texture is placed ("Texture.put_Transformation(...)" and the rest in
// its log), and a plain brush that is no texture brush.
#pragma once

#include <optional>

#include "com/ComObject.h"
#include "engine/canvas/IZKRTextureBrush.h"
#include "engine/color/ColorInterfaces.h"
#include "support/painting/DoubleLog.h"

namespace ZKRTest {

// The IZKRBrush slots both doubles share: colour, texture and effect kind,
// stored as given.
template <class Itf>
class BrushSlots : public Itf {
public:
    HRESULT putref_Color(IZKRColor* color) override {
        m_color = color;
        m_texture = nullptr;
        return S_OK;
    }
    HRESULT putref_Texture(IUnknown* texture) override {
        m_texture = texture;
        m_color = nullptr;
        return S_OK;
    }
    HRESULT put_Effect(LONG effect) override {
        if (effect < 0 || effect > 2)
            return E_INVALIDARG;
        m_effect = effect;
        return S_OK;
    }

protected:
    ~BrushSlots() = default;
    ComPtr<IZKRColor> m_color;
    ComPtr<IUnknown> m_texture;
    LONG m_effect = 0;
};

}  // namespace ZKRTest

// The slots answer their interface's identifier.
template <>
struct InterfaceId<ZKRTest::BrushSlots<IZKRTextureBrush>> : InterfaceId<IZKRTextureBrush> {};
template <>
struct InterfaceId<ZKRTest::BrushSlots<IZKRBrush>> : InterfaceId<IZKRBrush> {};

namespace ZKRTest {

class TestTextureBrush : public ComObject<TestTextureBrush, BrushSlots<IZKRTextureBrush>>,
                         public DoubleLog {
public:
    static ComPtr<TestTextureBrush> Create() { return MakeComObject<TestTextureBrush>(); }

    const std::optional<Trelmar::Transformation2D>& Transformation() const {
        return m_transformation;
    }

    HRESULT put_Transformation(const Trelmar::Transformation2D* transformation) override;
    HRESULT put_TextureFilter(LONG filter) override;
    HRESULT SetWrapMode(LONG modeX, LONG modeY) override;

private:
    std::optional<Trelmar::Transformation2D> m_transformation;
    LONG m_filter = 0;
    LONG m_wrapX = 0;
    LONG m_wrapY = 0;
};

class TestPlainBrush : public ComObject<TestPlainBrush, BrushSlots<IZKRBrush>> {
public:
    static ComPtr<TestPlainBrush> Create() { return MakeComObject<TestPlainBrush>(); }
};

}  // namespace ZKRTest
