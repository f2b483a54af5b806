// A brush a brush pattern may hand out that is no texture brush: its
// colour, texture and effect kind are stored as given.
#pragma once

#include "com/ComObject.h"
#include "engine/canvas/IZKRBrush.h"
#include "engine/color/ColorInterfaces.h"

namespace ZKRTest {

class TestPlainBrush : public ComObject<TestPlainBrush, IZKRBrush> {
public:
    static ComPtr<TestPlainBrush> Create() { return MakeComObject<TestPlainBrush>(); }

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

private:
    ComPtr<IZKRColor> m_color;
    ComPtr<IUnknown> m_texture;
    LONG m_effect = 0;
};

}  // namespace ZKRTest
