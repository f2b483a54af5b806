// The patterns a fill-op effect (emboss, soft edge) can run over: the solid
// pattern and the brush family, whose fills go through the canvas brush.
#pragma once

#include "com/Unknown.h"
#include "ostrivel/IZKRPattern.h"

namespace ZKR {

// IZKRFillOpEffect::IsCompatibleWithPattern: S_OK and VARIANT_TRUE for a
// solid or brush-family pattern; S_FALSE and VARIANT_FALSE for any other,
// a null one or one whose type cannot be read. A null out pointer is
// reported ("pbYesNo") and answers E_POINTER.
HRESULT FillOpEffectAcceptsPattern(IZKRPattern* piPattern, VARIANT_BOOL* pbYesNo);

}  // namespace ZKR
