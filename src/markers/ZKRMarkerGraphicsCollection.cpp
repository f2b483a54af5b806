// The marker graphics collection: drawing, the frame, bounds, outline,
// tests, copies and visiting over its elements.
#include "markers/ZKRMarkerGraphicsCollection.h"

#include <new>

#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

// Treats a list of marker graphics as one marker: a request goes to the element that the layer
// index picks, or over the list through ForEachElement, and the answers are merged into one
// rectangle, mask, flag or code. A call that reaches the elements first takes a NestingGuard,
// whose refusal count also tells when a call deeper down was turned back. An assigned frame
// replaces the merged one until it is reset, and both changes mark the object dirty. For a single
// element the caller must run SetupCanvas before Draw; with several, Draw sets each one up itself.
ZKRMarkerGraphicsCollection::ZKRMarkerGraphicsCollection() : Implements(nullptr) {}

ZKRMarkerGraphicsCollection::~ZKRMarkerGraphicsCollection() = default;

// Count() is read again in each round, so a call that shortens the list cannot leave the index
// past its end. A stop through a false answer still yields S_OK, which is why callers that care
// about an element's failure keep its code in a variable of their own.
template <class Call>
HRESULT ZKRMarkerGraphicsCollection::ForEachElement(Call&& call) {
    // The count is compared, not read as a flag: if it is 3 here and 4 after an element's call,
    // something beneath that element was refused, whatever code the element itself returned.
    const unsigned refusals = NestingGuard::Refusals();
    for (LONG i = 0; i < Count(); ++i) {
        IZKRMarkerGraphics* element = At(i);
        if (element == nullptr)
            continue;
        const bool goOn = call(element);
        // Tested before the element's answer, so a refusal wins over a stop asked for in the same
        // call.
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
        if (!goOn)
            break;
    }
    return S_OK;
}

// --- IZKRMarker ---

HRESULT ZKRMarkerGraphicsCollection::SetupCanvas(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    if (Count() != 1 || At(0) == nullptr)
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return At(0)->SetupCanvas(piCanvas);
}

HRESULT ZKRMarkerGraphicsCollection::Draw(IZKRCanvas* piCanvas,
                                          const Trelmar::Transformation2D* transform, LONG layer) {
    ZOLT_CHECK_POINTER(piCanvas);
    const LONG count = Count();
    // Only the upper end is refused: with 3 slots, layer 3 fails, 0 to 2 pick one slot and -1
    // draws them all. An empty list refuses layer 0 but accepts -1 and draws nothing.
    if (layer >= count)
        return ZKR_E_OUTOFRANGE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // Taken after this call's own guard was granted, so a difference at the end stems from the
    // calls made while drawing.
    const unsigned refusals = NestingGuard::Refusals();
    // The elements' results are not consulted, only a refusal of the bound.
    if (count == 1) {
        // The single element was set up through SetupCanvas.
        if (IZKRMarkerGraphics* element = At(0)) {
            element->put_MarkerAsFill(m_markerAsFill);
            element->Draw(piCanvas, transform);
        }
    } else if (layer >= 0) {
        if (IZKRMarkerGraphics* element = At(layer)) {
            element->SetupCanvas(piCanvas);
            element->Draw(piCanvas, transform);
        }
    } else {
        return ForEachElement([&](IZKRMarkerGraphics* element) {
            // Setup and drawing alternate, so that each element draws right after its own setup
            // and not with the canvas state of a later one.
            element->SetupCanvas(piCanvas);
            element->put_MarkerAsFill(m_markerAsFill);
            element->Draw(piCanvas, transform);
            return true;
        });
    }
    return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : S_OK;
}

// pbVisible may be null, as the code carries the answer too: S_OK for visible, S_FALSE for not.
HRESULT ZKRMarkerGraphicsCollection::IsVisible(SHORT* pbVisible) {
    if (pbVisible != nullptr)
        *pbVisible = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    bool visible = false;
    const HRESULT hr = ForEachElement([&](IZKRMarkerGraphics* element) {
        SHORT answer = VARIANT_FALSE;
        // Overwritten for each element, yet the walk ends at the first true, so the last value
        // holds for the whole list. A failing element counts as not visible.
        visible = SUCCEEDED(element->IsVisible(&answer)) && answer != VARIANT_FALSE;
        return !visible;
    });
    if (FAILED(hr))
        return hr;
    if (visible && pbVisible != nullptr)
        *pbVisible = VARIANT_TRUE;
    return visible ? S_OK : S_FALSE;
}

HRESULT ZKRMarkerGraphicsCollection::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return ForEachElement([&](IZKRMarkerGraphics* element) {
        // Starts at 0 for each element, so one that writes nothing adds no bits. Masks 1 and 4
        // merge into 5.
        LONG mask = 0;
        element->QueryModifiedGSFlags(&mask);
        *pGraphicStateMask |= mask;
        return true;
    });
}

HRESULT ZKRMarkerGraphicsCollection::AssignFrame(const Trelmar::DRect* pRect) {
    ZOLT_CHECK_POINTER(pRect);
    m_frame = *pRect;
    m_bFrameAssigned = 1;
    SetDirty();
    return S_OK;
}

// The old rectangle stays in m_frame but loses its force, so the next QueryFrame merges the
// elements' frames again.
HRESULT ZKRMarkerGraphicsCollection::ResetFrame() {
    m_bFrameAssigned = 0;
    SetDirty();
    return S_OK;
}

HRESULT ZKRMarkerGraphicsCollection::QueryFrame(Trelmar::DRect* pRect) {
    ZOLT_CHECK_POINTER(pRect);
    if (m_bFrameAssigned) {
        *pRect = m_frame;
        return S_OK;
    }
    pRect->SetEmpty();
    // Taken only after the assigned frame has been tried, since that answer needs no call to the
    // elements.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    HRESULT result = S_OK;
    const HRESULT hr = ForEachElement([&](IZKRMarkerGraphics* element) {
        Trelmar::DRect frame;
        // A failure ends the walk and leaves the union so far in pRect, so callers must go by the
        // code. Frames (0,0)-(4,2) and (3,-1)-(6,1) merge into (0,-1)-(6,2).
        result = element->QueryFrame(&frame);
        if (FAILED(result))
            return false;
        pRect->Union(frame);
        return true;
    });
    // The nesting failure takes precedence. Success codes of an element other than S_OK, such as
    // S_FALSE, are folded into S_OK.
    return FAILED(hr) ? hr : (FAILED(result) ? result : S_OK);
}

HRESULT ZKRMarkerGraphicsCollection::HasClipping(SHORT* pbYesNo) {
    ZOLT_CHECK_POINTER(pbYesNo);
    *pbYesNo = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const HRESULT hr = ForEachElement([&](IZKRMarkerGraphics* element) {
        SHORT clipping = VARIANT_FALSE;
        // Only the flag counts, not the code; the first element that clips settles the answer and
        // ends the walk.
        element->HasClipping(&clipping);
        if (clipping != VARIANT_FALSE)
            *pbYesNo = VARIANT_TRUE;
        return *pbYesNo == VARIANT_FALSE;
    });
    if (FAILED(hr))
        return hr;
    return *pbYesNo != VARIANT_FALSE ? S_OK : S_FALSE;
}

HRESULT ZKRMarkerGraphicsCollection::Duplicate(IZKRMarker** copy) {
    if (copy == nullptr)
        return E_POINTER;
    *copy = nullptr;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        // The smart pointer holds the construction reference, so a failed CopyTo releases the
        // half-filled copy; on success Detach passes that reference to the caller.
        ComPtr<ZKRMarkerGraphicsCollection> duplicate = ComPtr<ZKRMarkerGraphicsCollection>::Attach(
            new (std::nothrow) ZKRMarkerGraphicsCollection());
        if (!duplicate)
            return E_OUTOFMEMORY;
        const HRESULT hr = CopyTo(duplicate.Get());
        if (FAILED(hr))
            return hr;
        duplicate->m_bFrameAssigned = m_bFrameAssigned;
        duplicate->m_frame = m_frame;
        *copy = static_cast<IZKRMarker*>(duplicate.Detach());
        return S_OK;
    });
}

// One override serves both interfaces that declare this method; the qualified name reaches the
// list's version instead of calling itself.
HRESULT ZKRMarkerGraphicsCollection::get_Count(LONG* pCount) {
    return ZKRMarkerGraphicsList::get_Count(pCount);
}

HRESULT ZKRMarkerGraphicsCollection::QueryBoundsEstimateEx(
    zoltZKRBoundEstimate estimate, const Trelmar::Transformation2D* transform,
    Trelmar::DRect* pRect) {
    ZOLT_CHECK_POINTER(pRect);
    // Emptied first because the elements' bounds are only added to it: an empty list ends with an
    // empty rectangle and S_OK.
    pRect->SetEmpty();
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    HRESULT result = S_OK;
    const HRESULT hr = ForEachElement([&](IZKRMarkerGraphics* element) {
        Trelmar::DRect bounds;
        result = element->QueryBoundsEstimateEx(estimate, transform, &bounds);
        if (FAILED(result))
            return false;
        pRect->Union(bounds);
        return true;
    });
    return FAILED(hr) ? hr : (FAILED(result) ? result : S_OK);
}

HRESULT ZKRMarkerGraphicsCollection::QueryBounds(IZKRCanvas* piCanvas, zoltZKRBoundsType type,
                                                 const Trelmar::Transformation2D* transform,
                                                 LONG layer, Trelmar::DRect* pRect) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pRect);
    if (layer >= Count()) {
        ZOLT_REPORT("RETURN_ERROR");
        return ZKR_E_OUTOFRANGE;
    }
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    if (layer >= 0) {
        IZKRMarkerGraphics* element = At(layer);
        // An empty slot is no error and has no extent. A filled slot's own code is returned
        // unchanged, unlike in the walk over all elements below.
        if (element == nullptr) {
            pRect->SetEmpty();
            return S_OK;
        }
        return element->QueryBounds(piCanvas, type, transform, pRect);
    }
    pRect->SetEmpty();
    HRESULT result = S_OK;
    const HRESULT hr = ForEachElement([&](IZKRMarkerGraphics* element) {
        Trelmar::DRect bounds;
        result = element->QueryBounds(piCanvas, type, transform, &bounds);
        if (FAILED(result))
            return false;
        pRect->Union(bounds);
        return true;
    });
    return FAILED(hr) ? hr : (FAILED(result) ? result : S_OK);
}

// The elements get the same piOutlinePath in list order and nothing is cleared here, so after a
// failure the path can hold the outlines of the elements before it.
HRESULT ZKRMarkerGraphicsCollection::QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* canvas,
                                                  const Trelmar::Transformation2D* transform) {
    ZOLT_CHECK_POINTER(piOutlinePath);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    HRESULT result = S_OK;
    const HRESULT hr = ForEachElement([&](IZKRMarkerGraphics* element) {
        result = element->QueryOutline(piOutlinePath, canvas, transform);
        return SUCCEEDED(result);
    });
    return FAILED(hr) ? hr : (FAILED(result) ? result : S_OK);
}

HRESULT ZKRMarkerGraphicsCollection::HitTest(Trelmar::DPoint* point, double tolerance,
                                             IZKRCanvas* piCanvas,
                                             const Trelmar::Transformation2D* transform, LONG layer,
                                             SHORT* pbHit) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pbHit);
    *pbHit = VARIANT_FALSE;
    ZOLT_CHECK(layer < Count(), ZKR_E_OUTOFRANGE);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    if (layer >= 0) {
        IZKRMarkerGraphics* element = At(layer);
        return element != nullptr ? element->HitTest(point, tolerance, piCanvas, transform, pbHit)
                                  : S_FALSE;
    }
    // The elements' codes are not consulted: only their flags.
    const HRESULT hr = ForEachElement([&](IZKRMarkerGraphics* element) {
        // A separate flag for each element, so that pbHit changes only on a hit; the first hit
        // ends the walk.
        SHORT hit = VARIANT_FALSE;
        element->HitTest(point, tolerance, piCanvas, transform, &hit);
        if (hit != VARIANT_FALSE)
            *pbHit = VARIANT_TRUE;
        return *pbHit == VARIANT_FALSE;
    });
    if (FAILED(hr))
        return hr;
    return *pbHit != VARIANT_FALSE ? S_OK : S_FALSE;
}

HRESULT ZKRMarkerGraphicsCollection::IntersectTest(IFiguronWrapper* test, double tolerance,
                                                   IZKRCanvas* piCanvas,
                                                   const Trelmar::Transformation2D* transform,
                                                   LONG layer, SHORT option, SHORT* pbResult) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pbResult);
    ZOLT_CHECK(layer < Count(), ZKR_E_OUTOFRANGE);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    if (layer >= 0) {
        if (IZKRMarkerGraphics* element = At(layer))
            return element->IntersectTest(test, tolerance, piCanvas, transform, option, pbResult);
        // An empty slot leaves pbResult as the caller set it, and the code is derived from that
        // value.
        return *pbResult != 0 ? S_OK : S_FALSE;
    }
    // Seeds the result with the answer that lets the walk go on. With option 1 and answers 1, 0
    // the second element ends it with S_FALSE; with option 0 and answers 0, 1 it ends with S_OK.
    // An empty list keeps the caller's value.
    if (Count() > 0)
        *pbResult = option;
    // Option 0 asks whether any element meets the test geometry, a non-zero
    // option whether all lie in it: the first answer that differs decides.
    const HRESULT hr = ForEachElement([&](IZKRMarkerGraphics* element) {
        element->IntersectTest(test, tolerance, piCanvas, transform, option, pbResult);
        return (*pbResult != 0) == (option != 0);
    });
    if (FAILED(hr))
        return hr;
    return *pbResult != 0 ? S_OK : S_FALSE;
}

HRESULT ZKRMarkerGraphicsCollection::ApplyMarkerOptions(zoltZKRMarkerOpts options) {
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return ForEachElement([&](IZKRMarkerGraphics* element) {
        element->ApplyMarkerOptions(options);
        return true;
    });
}

HRESULT ZKRMarkerGraphicsCollection::put_MarkerAsFill(SHORT value) {
    // Stored only; the elements receive the value later, from Draw.
    m_markerAsFill = value;
    return S_OK;
}

HRESULT ZKRMarkerGraphicsCollection::get_MarkerAsFill(SHORT* value) {
    if (value != nullptr)
        *value = m_markerAsFill != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return m_markerAsFill != 0 ? S_OK : S_FALSE;
}

// --- IZKRVisitable ---

HRESULT ZKRMarkerGraphicsCollection::Accept(IZKRVisitor* piVisitor, SHORT* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    ZOLT_CHECK_POINTER(piVisitor);
    *pbStop = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting) {
        // The stop ends the walk above, which would otherwise try every
        // other branch down to here again.
        *pbStop = VARIANT_TRUE;
        return nesting.Failure();
    }
    // Preset to true, so a visitor that leaves it alone still gets the elements.
    SHORT children = VARIANT_TRUE;
    piVisitor->VisitMarker(static_cast<IZKRMarker*>(this), &children, pbStop);
    if (children != VARIANT_FALSE && *pbStop == VARIANT_FALSE) {
        // The stop flag is tested before each element, so a stop set deep in one element ends the
        // walk here as well.
        for (LONG i = 0; i < Count() && *pbStop == VARIANT_FALSE; ++i) {
            if (const ComPtr<IZKRVisitable> element = QueryAs<IZKRVisitable>(At(i)))
                element->Accept(piVisitor, pbStop);
        }
    }
    // Pairs with VisitMarker even after a stop or when the children were declined; a refused call
    // above returns before either of them.
    piVisitor->Leave();
    return S_OK;
}

}  // namespace ZKR
