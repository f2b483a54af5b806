// The graphic collection: the inert IZKRGraphic face, and drawing, bounds,
// tests, snapping and copies over the elements.
#include "graphics/ZKRGraphicCollection.h"

#include <new>

#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

ZKRGraphicCollection::ZKRGraphicCollection() : Implements(nullptr) {}

ZKRGraphicCollection::~ZKRGraphicCollection() {
    // The members leave (their in-collection flags cleared) before the list
    // itself goes.
    RemoveAll();
}

// Callers hand in a lambda that answers whether to go on, and keep their own results in captured
// variables. A walk that the lambda stops still returns S_OK, so an element's own failure has to
// travel through such a variable.
template <class Call>
HRESULT ZKRGraphicCollection::ForEachElement(Call&& call) {
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // The count of refusals is noted before the walk, so that a change after an element's call
    // shows that a guard somewhere below that element was refused. This works even for callers
    // that ignore the element's code, such as RemoveAllPrimitives.
    const unsigned refusals = NestingGuard::Refusals();
    // Count() is read again on every pass, so a list that shrinks during an element's call is not
    // indexed by an old count.
    for (LONG i = 0; i < Count(); ++i) {
        IZKRGraphic* element = At(i);
        if (element == nullptr)
            continue;
        const bool goOn = call(element);
        // This test stands before the one on goOn, so the bound's failure takes precedence over
        // whatever the lambda made of the element's answer.
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
        if (!goOn)
            break;
    }
    return S_OK;
}

template <class Op>
HRESULT ZKRGraphicCollection::ForwardToEach(Op&& op) {
    HRESULT result = S_OK;
    const HRESULT hr = ForEachElement([&](IZKRGraphic* element) {
        result = op(element);
        return SUCCEEDED(result);
    });
    if (FAILED(hr))
        return hr;
    // Success codes are flattened: elements answering S_FALSE and then S_OK give S_OK, and so does
    // an empty list. An operation that needs to tell S_FALSE apart must record it itself, as
    // VisualSnap does.
    return FAILED(result) ? result : S_OK;
}

// --- IZKRGraphicCollection ---

HRESULT ZKRGraphicCollection::get_Graphic(LONG index, IZKRGraphic** ppiElement) {
    ZOLT_CHECK_POINTER(ppiElement);
    // With three slots, indexes 0 to 2 pass; -1 and 3 clear the output, are reported and fail.
    if (index < 0 || index >= Count()) {
        *ppiElement = nullptr;
        ZOLT_REPORT("0");
        return ZKR_E_OUTOFRANGE;
    }
    return GetElementAs(index, ppiElement);
}

// --- IZKRGraphic: properties ---

HRESULT ZKRGraphicCollection::put_ReferenceScale(double) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::get_ReferenceScale(double* scale) {
    ZOLT_CHECK_POINTER(scale);
    *scale = 0.0;
    return S_OK;
}

// The value is dropped and the call still succeeds: after put_Transparency(50), get_Transparency
// answers 0 and no element has changed. The other setters here behave the same way, so S_OK from
// one of them does not mean that anything was stored.
HRESULT ZKRGraphicCollection::put_Transparency(double) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::get_Transparency(double* value) {
    ZOLT_CHECK_POINTER(value);
    *value = 0.0;
    return S_OK;
}

HRESULT ZKRGraphicCollection::putref_Material(IZKRMaterial*) {
    return S_OK;
}

// A null output is tolerated here and in the two colour getters and still gives S_OK, whereas the
// scalar getters check their pointer first.
HRESULT ZKRGraphicCollection::get_Material(IZKRMaterial** material) {
    if (material != nullptr)
        *material = nullptr;
    return S_OK;
}

HRESULT ZKRGraphicCollection::putref_HaloColor(IZKRColor*) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::get_HaloColor(IZKRColor** color) {
    if (color != nullptr)
        *color = nullptr;
    return S_OK;
}

HRESULT ZKRGraphicCollection::put_HaloSize(double) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::get_HaloSize(double* value) {
    ZOLT_CHECK_POINTER(value);
    *value = 0.0;
    return S_OK;
}

HRESULT ZKRGraphicCollection::putref_ShadowColor(IZKRColor*) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::get_ShadowColor(IZKRColor** color) {
    if (color != nullptr)
        *color = nullptr;
    return S_OK;
}

HRESULT ZKRGraphicCollection::put_ShadowOffsetX(double) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::get_ShadowOffsetX(double* value) {
    ZOLT_CHECK_POINTER(value);
    *value = 0.0;
    return S_OK;
}

HRESULT ZKRGraphicCollection::put_ShadowOffsetY(double) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::get_ShadowOffsetY(double* value) {
    ZOLT_CHECK_POINTER(value);
    *value = 0.0;
    return S_OK;
}

// --- IZKRGraphic: primitives (a collection has none) ---

HRESULT ZKRGraphicCollection::InsertPrimitive(LONG, IUnknown*, zoltGeometryType, IZKRSymbol*,
                                              LONG) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::InsertTextPrimitive(LONG, IUnknown*, zoltGeometryType,
                                                  IZKRTextPainter*, IZKRGeometry*, zoltGeometryType,
                                                  LONG) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::SetPrimitive(LONG, IUnknown*, zoltGeometryType, IZKRSymbol*, LONG) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::SetTextPrimitive(LONG, IUnknown*, zoltGeometryType, IZKRTextPainter*,
                                               IZKRGeometry*, zoltGeometryType, LONG) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::GetPrimitiveCount(LONG* count) {
    ZOLT_CHECK_POINTER(count);
    *count = 0;
    return S_OK;
}

// The index is ignored, so there is no range failure. Each output may be null by itself. The layer
// is answered as -1, while a fresh entry of a single graphic starts at layer 0.
HRESULT ZKRGraphicCollection::GetPrimitive(LONG, IZKRGeometry** geometry,
                                           zoltGeometryType* geometryType, IZKRSymbol** symbol,
                                           IZKRTextPainter** textPainter,
                                           IZKRGeometry** textGeometry,
                                           zoltGeometryType* textGeometryType, LONG* layer) {
    if (geometry != nullptr)
        *geometry = nullptr;
    if (geometryType != nullptr)
        *geometryType = zoltGeometryNull;
    if (symbol != nullptr)
        *symbol = nullptr;
    if (textPainter != nullptr)
        *textPainter = nullptr;
    if (textGeometry != nullptr)
        *textGeometry = nullptr;
    if (textGeometryType != nullptr)
        *textGeometryType = zoltGeometryNull;
    if (layer != nullptr)
        *layer = -1;
    return S_OK;
}

// Uses ForEachElement directly instead of ForwardToEach, so one element's failure does not keep
// the later ones from being emptied. Only the nesting bound can make this call fail.
HRESULT ZKRGraphicCollection::RemoveAllPrimitives() {
    // The elements' codes are not consulted.
    return ForEachElement([](IZKRGraphic* element) {
        element->RemoveAllPrimitives();
        return true;
    });
}

HRESULT ZKRGraphicCollection::AddPointPrimitiveGeometry(LONG, double, double) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::AddPointZPrimitiveGeometry(LONG, double, double, double) {
    return S_OK;
}

// --- IZKRGraphic: drawing and geometries ---

HRESULT ZKRGraphicCollection::Draw(IZKRCanvas* canvas) {
    return ForwardToEach([&](IZKRGraphic* element) { return element->Draw(canvas); });
}

HRESULT ZKRGraphicCollection::DrawEx(IZKRCanvas* canvas, LONG maxCachedImageSize) {
    return ForwardToEach(
        [&](IZKRGraphic* element) { return element->DrawEx(canvas, maxCachedImageSize); });
}

HRESULT ZKRGraphicCollection::Duplicate(IZKRGraphic** copy) {
    ZOLT_CHECK_POINTER(copy);
    *copy = nullptr;
    // The copying runs through CopyTo and not through ForEachElement, so the nesting guard is
    // taken here and held until the copy is finished.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        // Attach takes over the reference that comes with the new object, and Detach below passes
        // that same reference to the caller, so the count stays balanced on success.
        ComPtr<ZKRGraphicCollection> duplicate =
            ComPtr<ZKRGraphicCollection>::Attach(new (std::nothrow) ZKRGraphicCollection());
        if (!duplicate)
            return E_OUTOFMEMORY;
        // On a failure the new collection is released with whatever copies
        // it holds.
        const HRESULT hr = CopyTo(duplicate.Get());
        if (FAILED(hr))
            return hr;
        *copy = static_cast<IZKRGraphic*>(duplicate.Detach());
        return S_OK;
    });
}

HRESULT ZKRGraphicCollection::ReleaseGeometries() {
    return ForwardToEach([](IZKRGraphic* element) { return element->ReleaseGeometries(); });
}

// There is no rollback: if the third element fails, the first two stay transformed and the later
// ones are untouched. Repeating the call after a failure would therefore move the first two again.
HRESULT ZKRGraphicCollection::TransformGeometries(const Trelmar::Transformation2D* transform) {
    return ForwardToEach(
        [&](IZKRGraphic* element) { return element->TransformGeometries(transform); });
}

// --- IZKRGraphic: queries ---

HRESULT ZKRGraphicCollection::QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                                    Trelmar::Transformation2D* transform,
                                                    Trelmar::DRect* pRect) {
    ZOLT_CHECK_POINTER(pRect);
    pRect->SetEmpty();
    // Each element fills a rectangle of its own, emptied beforehand, because handing it pRect
    // would let it overwrite the union gathered so far. After a failure pRect holds the union of
    // the elements before it, so callers must look at the result code first.
    return ForwardToEach([&](IZKRGraphic* element) {
        Trelmar::DRect bounds;
        bounds.SetEmpty();
        const HRESULT hr = element->QueryBoundsEstimateEx(estimate, transform, &bounds);
        if (SUCCEEDED(hr))
            pRect->Union(bounds);
        return hr;
    });
}

HRESULT ZKRGraphicCollection::QueryBounds(IZKRCanvas* canvas, zoltZKRBoundsType boundsType,
                                          Trelmar::DRect* pRect) {
    ZOLT_CHECK_POINTER(pRect);
    pRect->SetEmpty();
    return ForwardToEach([&](IZKRGraphic* element) {
        Trelmar::DRect bounds;
        bounds.SetEmpty();
        const HRESULT hr = element->QueryBounds(canvas, boundsType, &bounds);
        if (SUCCEEDED(hr))
            pRect->Union(bounds);
        return hr;
    });
}

HRESULT ZKRGraphicCollection::QueryTextBounds(IZKRCanvas* canvas, double* value) {
    if (value == nullptr)
        return E_INVALIDARG;
    *value = 0.0;
    // Values of 2.5 and 4.0 give 6.5. If a later element fails, the partial sum stays in the
    // output beside the failure code.
    return ForwardToEach([&](IZKRGraphic* element) {
        double elementValue = 0.0;
        const HRESULT hr = element->QueryTextBounds(canvas, &elementValue);
        if (SUCCEEDED(hr))
            *value += elementValue;
        return hr;
    });
}

// The elements are not asked either, so their z values do not reach the caller's range through the
// collection, and both arguments stay as they were.
HRESULT ZKRGraphicCollection::ExpandZRange(double*, double*) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::HitTest(Trelmar::DPoint* point, double tolerance,
                                      IZKRCanvas* piCanvas, SHORT* pbYesNo) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pbYesNo);
    *pbYesNo = VARIANT_FALSE;
    // Only the elements' flags count, except a cancellation: the test did
    // not finish, so "no hit" would be a wrong answer.
    HRESULT canceled = S_OK;
    const HRESULT hr = ForEachElement([&](IZKRGraphic* element) {
        // The flag starts false for each element, so one that fails without writing it counts as a
        // miss and the walk goes on.
        SHORT hit = VARIANT_FALSE;
        if (element->HitTest(point, tolerance, piCanvas, &hit) == ZKR_E_CANCELED) {
            canceled = ZKR_E_CANCELED;
            return false;
        }
        if (hit != VARIANT_FALSE)
            *pbYesNo = VARIANT_TRUE;
        return *pbYesNo == VARIANT_FALSE;
    });
    // Both failures are answered ahead of the flag, since an unfinished walk cannot vouch for a
    // miss.
    if (FAILED(hr))
        return hr;
    if (FAILED(canceled))
        return canceled;
    return *pbYesNo != VARIANT_FALSE ? S_OK : S_FALSE;
}

HRESULT ZKRGraphicCollection::IsIntersecting(IFiguronWrapper* test, IZKRCanvas* piCanvas,
                                             SHORT option, SHORT* pbYesNo) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pbYesNo);
    *pbYesNo = option;
    HRESULT canceled = S_OK;
    const HRESULT hr = ForEachElement([&](IZKRGraphic* element) {
        if (element->IsIntersecting(test, piCanvas, option, pbYesNo) == ZKR_E_CANCELED) {
            canceled = ZKR_E_CANCELED;
            return false;
        }
        // Truth values are compared, not the numbers, because an option of 1 and an answer of
        // VARIANT_TRUE (-1) must count as equal. With option 1 and answers -1, 0, -1, the first
        // element agrees, the second differs and ends the walk with S_FALSE, and the third is not
        // asked.
        return (option != 0) == (*pbYesNo != 0);
    });
    if (FAILED(hr))
        return hr;
    if (FAILED(canceled))
        return canceled;
    return *pbYesNo != 0 ? S_OK : S_FALSE;
}

HRESULT ZKRGraphicCollection::VisualSnap(IZKRSnapSystem2D* snapSystem) {
    if (Count() == 0)
        return S_FALSE;
    // Kept apart from the walk's own code, because ForwardToEach would turn a run of S_FALSE
    // answers into S_OK.
    HRESULT result = S_FALSE;
    const HRESULT hr = ForwardToEach([&](IZKRGraphic* element) {
        const HRESULT r = element->VisualSnap(snapSystem);
        if (r == S_OK)
            result = S_OK;
        return r;
    });
    // One S_OK is enough, and a later S_FALSE does not take it back; a later failure does replace
    // it.
    return FAILED(hr) ? hr : result;
}

// --- IZKRGraphic: options (the defaults of a new graphic) ---

HRESULT ZKRGraphicCollection::put_AlignToMapRotation(SHORT) {
    return S_OK;
}

// The constant repeats the initial value of the matching member in ZKRGraphic, as do the blending
// mode and the text painter option below. If such an initial value changes there, the getter here
// must change with it.
HRESULT ZKRGraphicCollection::get_AlignToMapRotation(SHORT* value) {
    ZOLT_CHECK_POINTER(value);
    *value = VARIANT_TRUE;
    return S_OK;
}

HRESULT ZKRGraphicCollection::put_GeometryConversionFillMode(zoltZKRFillMode) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::get_GeometryConversionFillMode(zoltZKRFillMode* pFillMode) {
    if (pFillMode == nullptr)
        return E_POINTER;
    *pFillMode = static_cast<zoltZKRFillMode>(0);
    return S_OK;
}

HRESULT ZKRGraphicCollection::put_BlendingMode(zoltZKRGroupBlendingMode) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::get_BlendingMode(zoltZKRGroupBlendingMode* pBlendingMode) {
    if (pBlendingMode == nullptr)
        return E_POINTER;
    *pBlendingMode = zoltZKRGroupBlendingModeDefault;
    return S_OK;
}

HRESULT ZKRGraphicCollection::put_TextPainterOption(SHORT) {
    return S_OK;
}

HRESULT ZKRGraphicCollection::get_TextPainterOption(SHORT* value) {
    if (value == nullptr)
        return E_POINTER;
    *value = 0;
    return S_OK;
}

}  // namespace ZKR
