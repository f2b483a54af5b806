/*
 * Pairs each successful Push21 on a transformation chain with one Pop22, using the held chain
 * pointer as the sole record that a pop is owed. Reset, move assignment and the destructor all go
 * through End, so an earlier save is undone before another takes its place.
 */
#include "symbols/AutoAlignToMapRotation.h"

#include <utility>

namespace ZKR {

AutoAlignToMapRotation::AutoAlignToMapRotation(IZKRCanvas* canvas,
                                               VARIANT_BOOL alignToMap) noexcept {
    Reset(canvas, alignToMap);
}

AutoAlignToMapRotation::AutoAlignToMapRotation(AutoAlignToMapRotation&& other) noexcept
    : m_ipChain(std::move(other.m_ipChain)) {}

AutoAlignToMapRotation& AutoAlignToMapRotation::operator=(AutoAlignToMapRotation&& other) noexcept {
    if (this != &other) {
        End();
        m_ipChain = std::move(other.m_ipChain);
    }
    return *this;
}

AutoAlignToMapRotation::~AutoAlignToMapRotation() {
    End();
}

HRESULT AutoAlignToMapRotation::Reset(IZKRCanvas* canvas, VARIANT_BOOL alignToMap) noexcept {
    End();
    if (!canvas)
        return S_FALSE;
    ComPtr<IZKRTransformationChain> chain;
    if (FAILED(canvas->get_TransformationChain(chain.Put())) || !chain)
        return S_FALSE;
    HRESULT hr = chain->Push21();
    if (FAILED(hr))
        return hr;
    // Stored before the rotation is set, so that End still pops the pushed words when
    // put_Rotation19 fails.
    m_ipChain = chain;
    hr = chain->put_Rotation19(alignToMap ? -1 : 0);
    return FAILED(hr) ? hr : S_OK;
}

void AutoAlignToMapRotation::End() noexcept {
    if (!m_ipChain)
        return;
    // The member is emptied before the pop, so a second End pops nothing.
    ComPtr<IZKRTransformationChain> chain = std::move(m_ipChain);
    chain->Pop22();
}

}  // namespace ZKR
