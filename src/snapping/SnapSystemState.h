// The page transformations of one map scale, made by the first
// UpdateInternalState at that scale and kept as long as the snap system.
#pragma once

#include "trelmar/Transformation2D.h"

namespace ZKR {

struct SnapSystemState {
    // The canvas's local transformation when the state was made (identity without a canvas).
    Trelmar::Transformation2D Transformation;
    // Set to Transformation by every UpdateInternalState.
    Trelmar::Transformation2D MapToPage;
    Trelmar::Transformation2D PageToMap;
    // The canvas's marker transformation when the state was made (identity
    // without a canvas); its first column turns grid frames.
    Trelmar::Transformation2D SecondaryTransformation;
};

}  // namespace ZKR
