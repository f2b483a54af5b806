// The engine's own result codes.
#pragma once

#include "com/Types.h"

// Failure codes of the engine's own; each value has its top bit set, so FAILED is true for it.
constexpr HRESULT ZKR_E_OUTOFRANGE = MakeHResult(0xA0040202u);
constexpr HRESULT ZKR_E_CANCELED = MakeHResult(0xA0040207u);
constexpr HRESULT ZKR_E_STREAMVERSION = MakeHResult(0xA0040301u);
constexpr HRESULT ZKR_E_UNSUPPORTEDGEOMETRY = MakeHResult(0xA0040703u);
constexpr HRESULT ZKR_E_MISSINGINTERFACE = MakeHResult(0xA0040704u);
constexpr HRESULT ZKR_E_ALREADYINCOLLECTION = MakeHResult(0xA0040705u);
