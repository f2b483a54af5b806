// A graphic whose visual snap records the snap system's current request
// index and hands the snap system to a real symbol on its geometry; every
// other operation answers E_NOTIMPL.
#pragma once

#include <vector>

#include "com/ComObject.h"
#include "ostrivel/IZKRGraphic.h"
#include "support/graphics/GraphicNotImplemented.h"

namespace zolt::test {

class SnapGraphicDouble final : public ComObject<SnapGraphicDouble, GraphicNotImplemented> {
public:
    // Without a symbol the visual snap only records.
    void Set(IZKRSymbol* symbol, IUnknown* geometry) {
        m_symbol = symbol;
        m_geometry = geometry;
    }
    // What every visual snap answers (after doing its work).
    void Answer(HRESULT hr) { m_answer = hr; }
    // The current request index at each visual snap.
    const std::vector<LONG>& Indices() const { return m_indices; }

    HRESULT VisualSnap(IZKRSnapSystem2D* snapSystem) override {
        LONG index = -99;
        if (snapSystem)
            snapSystem->get_CurrentSnapRequestIndex(&index);
        m_indices.push_back(index);
        if (m_symbol) {
            const HRESULT hr = m_symbol->VisualSnap(snapSystem, m_geometry.Get(), -1);
            if (FAILED(hr))
                return hr;
        }
        return m_answer;
    }

private:
    ComPtr<IZKRSymbol> m_symbol;
    ComPtr<IUnknown> m_geometry;
    HRESULT m_answer = S_OK;
    std::vector<LONG> m_indices;
};

}  // namespace zolt::test
