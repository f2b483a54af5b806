// The symbol support library's map-rotation guard: while it is set, markers
// drawn on the canvas align to the map rotation (a non-zero flag) or turn
// against it to stay upright on the display (a zero flag). It saves the
// canvas's transformation-chain words (IZKRTransformationChain::Push21),
// sets the rotation word (-1 or 0, IZKRTransformationChain::put_Rotation19)
// and puts the words back when it ends (Pop22).
//
//   ZKR::AutoAlignToMapRotation align(canvas, alignToMap);  // until the end of scope
//
// A default-constructed guard does nothing until Reset; a null canvas or a
// canvas without a chain is left alone. Guards nest: each puts back what it
// saved. The guard never throws.
#pragma once

#include "com/ComPtr.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/canvas/IZKRTransformationChain.h"

namespace ZKR {

class AutoAlignToMapRotation {
public:
    AutoAlignToMapRotation() noexcept = default;
    AutoAlignToMapRotation(IZKRCanvas* canvas, VARIANT_BOOL alignToMap) noexcept;
    AutoAlignToMapRotation(AutoAlignToMapRotation&& other) noexcept;
    AutoAlignToMapRotation& operator=(AutoAlignToMapRotation&& other) noexcept;
    AutoAlignToMapRotation(const AutoAlignToMapRotation&) = delete;
    AutoAlignToMapRotation& operator=(const AutoAlignToMapRotation&) = delete;
    ~AutoAlignToMapRotation();

    // Ends what the guard held, then sets it on the canvas. S_OK when set;
    // S_FALSE when the canvas is null or has no chain; a failed save is
    // returned with the guard left unset; a failed rotation setter is
    // returned with the guard set, so its end still puts the words back.
    HRESULT Reset(IZKRCanvas* canvas, VARIANT_BOOL alignToMap) noexcept;

    // Whether the guard holds saved words to put back.
    bool IsSet() const noexcept { return m_ipChain != nullptr; }

private:
    void End() noexcept;

    ComPtr<IZKRTransformationChain> m_ipChain;
};

}  // namespace ZKR
