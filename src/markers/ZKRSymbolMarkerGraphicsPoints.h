// What the marker graphics elements (a symbol or a text painter on a
// geometry) share: the point walk of the marker road and the answers that
// only hand a call on to the held object.
#pragma once

#include "com/ComPtr.h"
#include "core/nesting/NestingGuard.h"
#include "engine/geometry/Geometry.h"
#include "ostrivel/MarkerTransformation.h"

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

// The held object's frame placed on every point of the multipoint, united
// into `rect`; an object without frame points adds nothing. `refusals` is the
// bound's count before the caller's walk began.
inline HRESULT UniteFramesOnPoints(IZKRMarkerTransformation* transformation,
                                   IZKRMultiPoint* multiPoint, unsigned refusals,
                                   Trelmar::DRect* rect) {
    Trelmar::DPoint corners[4];
    if (FAILED(transformation->QueryFramePoints(corners)))
        return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : S_OK;
    Trelmar::DRect frame;
    for (const Trelmar::DPoint& corner : corners)
        frame.Extend(corner);
    return ForEachPoint(multiPoint, [&](const Trelmar::DPoint& point) {
        Trelmar::DRect placed = frame;
        placed.Offset(point.x, point.y);
        rect->Union(placed);
        return true;
    });
}

// The graphic-state flags of the held object (the mask already cleared and
// checked by the caller), inside the nesting bound.
template <class Held>
HRESULT ForwardModifiedGSFlags(bool hasContent, Held* held, LONG* mask) {
    if (!hasContent)
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return held->QueryModifiedGSFlags(mask);
}

// Whether the held object clips: FALSE and S_FALSE without one, FALSE and the
// bound's failure past the nesting bound.
template <class Held>
HRESULT ForwardHasClipping(Held* held, SHORT* clipping) {
    const auto answerNo = [&](HRESULT hr) {
        if (clipping != nullptr)
            *clipping = VARIANT_FALSE;
        return hr;
    };
    if (held == nullptr)
        return answerNo(S_FALSE);
    const NestingGuard nesting;
    if (!nesting)
        return answerNo(nesting.Failure());
    return held->HasClipping(clipping);
}

}  // namespace ZKR
