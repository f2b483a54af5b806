// The block of an effect whose only field is a finite distance (the buffer
// and offset effects): i16 version, f64 distance. A loaded distance that is
// not finite is refused, as the setters refuse it.
#pragma once

#include "com/Unknown.h"

namespace ZKR::DistanceBlock {

// Reads the block into `distance`; on any failure `distance` is left alone.
HRESULT Load(IStream* stream, int16_t version, double* distance);
HRESULT Save(IStream* stream, int16_t version, double distance);
// Stores `value` when it is finite (E_INVALIDARG otherwise).
HRESULT Put(double value, double* distance);

}  // namespace ZKR::DistanceBlock
