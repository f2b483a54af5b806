// What the fill-op effects (emboss, soft edge) share: the patterns they can
// run over (the solid pattern and the brush family, whose fills go through
// the canvas brush) and their radius accessors.
#pragma once

#include "com/Unknown.h"
#include "ostrivel/IZKRPattern.h"

namespace ZKR {

// IZKRFillOpEffect::IsCompatibleWithPattern: S_OK and VARIANT_TRUE for a
// solid or brush-family pattern; S_FALSE and VARIANT_FALSE for any other,
// a null one or one whose type cannot be read. A null out pointer is
// reported ("pbYesNo") and answers E_POINTER.
HRESULT FillOpEffectAcceptsPattern(IZKRPattern* piPattern, VARIANT_BOOL* pbYesNo);

// IZKRFillOpEffect::get_Radius and put_Radius over the effect's stored
// radius: a null out pointer is reported ("pValue"); a negative radius is
// E_INVALIDARG and leaves the stored one as it was.
HRESULT GetFillOpEffectRadius(double radius, double* pValue);
HRESULT PutFillOpEffectRadius(double radius, double* stored);

}  // namespace ZKR
