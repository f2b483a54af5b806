// The point walk of the symbol marker graphics' marker road.
#pragma once

#include "com/ComPtr.h"
#include "core/nesting/NestingGuard.h"
#include "engine/geometry/Geometry.h"

namespace ZKR {

// Calls `call(point)` for each point of the multipoint in order while it
// answers true. S_OK, also when the points cannot be had (nothing to walk);
// the bound's failure when a call was refused by the nesting bound below:
// every other point would lead there again.
template <class Call>
HRESULT ForEachPoint(IZKRMultiPoint* multiPoint, Call&& call) {
    ComPtr<IZKRPointEnum> points;
    if (FAILED(multiPoint->get_Points(points.Put())) || !points)
        return S_OK;
    const unsigned refusals = NestingGuard::Refusals();
    Trelmar::DPoint point;
    VARIANT_BOOL valid = VARIANT_FALSE;
    for (HRESULT hr = points->First(&point, &valid); SUCCEEDED(hr) && valid;
         hr = points->Next(&point, &valid)) {
        const bool goOn = call(static_cast<const Trelmar::DPoint&>(point));
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
        if (!goOn)
            break;
    }
    return S_OK;
}

}  // namespace ZKR
