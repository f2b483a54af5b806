// The paint symbol: construction, its own entries, the text-draw entries,
// the visitor entries and the cached draw optimizer.
#include "painting/ops/ZKRPaintSymbol.h"

#include <cmath>
#include <mutex>

#include "core/visitors/ZKRVisitorApplyFillRotation.h"
#include "core/visitors/ZKRVisitorApplyFillSize.h"
#include "core/visitors/ZKRVisitorApplyPattern.h"
#include "core/visitors/ZKRVisitorApplyWidth.h"
#include "core/visitors/ZKRVisitorQueryFillSize.h"
#include "core/visitors/ZKRVisitorQueryPattern.h"
#include "core/visitors/ZKRVisitorQueryWidth.h"
#include "host/HostGeometry.h"
#include "painting/ops/ZKRPaintSymbolOps.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

using namespace PaintSymbolOps;

namespace {

// Guards the cached optimizer of every paint symbol; held only while a
// field is cleared or replaced.
std::mutex& DrawOptimizerLock() {
    static std::mutex lock;
    return lock;
}

// Runs a visitor through the symbol's own Accept; what it found does not
// decide the answer.
void Walk(IZKRVisitable* self, ZKRVisitorBaseImpl& visitor) {
    short stop = VARIANT_FALSE;
    self->Accept(visitor.AsVisitor(), &stop);
}

}  // namespace

// Bases are built before members, so the controlling unknown can already be asked for when the
// embedded collection receives it.
ZKRPaintSymbol::ZKRPaintSymbol(IUnknown* outer)
    : Implements(outer), m_ops(GetControllingUnknown()) {}

ZKRPaintSymbol::~ZKRPaintSymbol() = default;

void ZKRPaintSymbol::CacheOptimizer(ComPtr<IZKRDrawOptimizer> optimizer) {
    {
        const std::lock_guard<std::mutex> hold(DrawOptimizerLock());
        m_ipDrawOptimizer.Swap(optimizer);
    }
    // The one released (now in `optimizer`) goes after the lock: its
    // release may run code of its own.
}

// --- the class's own operations ---

HRESULT ZKRPaintSymbol::SupportsGeometry(IUnknown* geometry, SHORT* supported) {
    // A host geometry is accepted on its interface alone, whatever its kind. An engine geometry is
    // asked for its kind, and one that fails to answer is refused; the null kind passes, because
    // only multipoint is excluded.
    bool yes = false;
    if (QueryAs<IGeometry>(geometry)) {
        yes = true;
    } else if (const ComPtr<IZKRGeometry> engine = QueryAs<IZKRGeometry>(geometry)) {
        LONG kind = zoltZKRGeometryTypeNull;
        yes = SUCCEEDED(engine->get_GeometryType(&kind)) && kind != zoltZKRGeometryTypeMultiPoint;
    }
    if (supported != nullptr)
        *supported = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
}

HRESULT ZKRPaintSymbol::HitTestPathWithEffect(Trelmar::DPoint* point, double tolerance,
                                              IZKRCanvas* canvas, IZKRPath* path, LONG layer,
                                              SHORT useEffect, SHORT* result) {
    return Qon::CallAtBoundary([&] {
        if (useEffect && m_ipEffect)
            return FilterAndHitTest(point, tolerance, canvas, path, layer, result);
        return HitTestPathImpl(point, tolerance, canvas, path, layer, result);
    });
}

// --- IZKRSymbol ---

HRESULT ZKRPaintSymbol::SetupCanvas(IZKRCanvas* canvas) {
    if (!IsEnabled())
        return S_OK;
    return Qon::CallAtBoundary([&] { return SetupOps(canvas); });
}

HRESULT ZKRPaintSymbol::SetupOps(IZKRCanvas* canvas) {
    // Dropped before anything else, so that each early return below leaves no optimizer from an
    // earlier list of ops.
    CacheOptimizer(nullptr);
    const LONG count = m_ops.Count();
    // A single op has no partner, so it is set up here and its own result goes back to the caller.
    // With no ops, or three and more, nothing is set up at this point.
    if (count == 1) {
        IZKRPaintingOp* op = m_ops.At(0);
        return op ? op->SetupCanvas(canvas) : S_OK;
    }
    if (count != 2)
        return S_OK;
    IZKRPaintingOp* fill = m_ops.At(0);
    IZKRPaintingOp* stroke = m_ops.At(1);
    ComPtr<IZKRDrawOptimizer> optimizer = PairForSetup(fill, stroke, canvas);
    if (!optimizer)
        return S_OK;  // each op is set up when it paints
    // The fill goes first and the stroke is skipped if it fails. Either failure returns before the
    // optimizer is cached, so a cached optimizer means that both ops were set up.
    HRESULT hr = fill->SetupCanvas(canvas);
    if (SUCCEEDED(hr))
        hr = stroke->SetupCanvas(canvas);
    if (FAILED(hr))
        return hr;
    CacheOptimizer(std::move(optimizer));
    return S_OK;
}

HRESULT ZKRPaintSymbol::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    if (!IsEnabled())
        return S_OK;
    // The masks are joined bit by bit: ops that report 1 and 4 give 5. The first op that fails
    // ends the loop, and the mask then holds only the bits of the ops before it.
    for (LONG i = 0; i < m_ops.Count(); ++i) {
        IZKRPaintingOp* op = m_ops.At(i);
        if (op == nullptr)
            continue;
        LONG mask = 0;
        const HRESULT hr = op->QueryModifiedGSFlags(&mask);
        if (FAILED(hr))
            return hr;
        *pGraphicStateMask |= mask;
    }
    return S_OK;
}

HRESULT ZKRPaintSymbol::HasClipping(SHORT* clipping) {
    bool yes = false;
    // Ends at the first op that clips. An empty slot or a failed call counts as not clipping.
    // Unlike IsVisible, this does not ask whether the symbol is enabled.
    for (LONG i = 0; i < m_ops.Count() && !yes; ++i) {
        IZKRPaintingOp* op = m_ops.At(i);
        VARIANT_BOOL opClips = VARIANT_FALSE;
        yes = op != nullptr && SUCCEEDED(op->HasClipping(&opClips)) && opClips != VARIANT_FALSE;
    }
    if (clipping != nullptr)
        *clipping = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
}

HRESULT ZKRPaintSymbol::get_LayerCount(LONG* pCount) {
    ZOLT_CHECK_POINTER(pCount);
    *pCount = m_ops.Count();
    // Empty slots count as layers too, so a layer index is the op's position in the collection.
    return S_OK;
}

HRESULT ZKRPaintSymbol::IsVisible(SHORT* visible) {
    bool yes = false;
    // The enabled test sits in the loop condition, so a disabled symbol looks at no op and answers
    // S_FALSE, just as one without ops does.
    for (LONG i = 0; IsEnabled() && i < m_ops.Count() && !yes; ++i) {
        IZKRPaintingOp* op = m_ops.At(i);
        VARIANT_BOOL opVisible = VARIANT_FALSE;
        yes = op != nullptr && SUCCEEDED(op->IsVisible(&opVisible)) && opVisible != VARIANT_FALSE;
    }
    if (visible != nullptr)
        *visible = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
}

HRESULT ZKRPaintSymbol::Duplicate(IZKRSymbol** ppiSymbol) {
    ZOLT_CHECK_POINTER(ppiSymbol);
    *ppiSymbol = nullptr;
    return Qon::CallAtBoundary([&] {
        // The smart pointer owns the copy until Detach. A failure in the base or in the ops
        // releases the unfinished copy, and the caller's pointer stays null. The cached optimizer
        // is not copied here; the copy gets one from its own SetupCanvas.
        ComPtr<ZKRPaintSymbol> copy = ComPtr<ZKRPaintSymbol>::Attach(new ZKRPaintSymbol());
        HRESULT hr = DuplicateBase(copy.Get());
        if (SUCCEEDED(hr))
            hr = m_ops.CopyTo(&copy->m_ops);
        if (FAILED(hr))
            return hr;
        *ppiSymbol = static_cast<IZKRPaintSymbol*>(copy.Detach());
        return S_OK;
    });
}

HRESULT ZKRPaintSymbol::QueryInflateCoefs(double* factor, double* value) {
    return Base::QueryInflateCoefs(factor, value);
}

HRESULT ZKRPaintSymbol::Scale(double factor) {
    return Base::Scale(factor);
}

HRESULT ZKRPaintSymbol::ApplyColor(IZKRColor* color) {
    return Base::ApplyColor(color);
}

HRESULT ZKRPaintSymbol::QueryColor(IZKRColor** color) {
    return Base::QueryColor(color);
}

// --- IZKRBasicPaintSymbol ---

HRESULT ZKRPaintSymbol::ApplyPattern(IZKRColor* color) {
    return Qon::CallAtBoundary([&] {
        // The same visitor serves ApplyColorImpl with c_ApplyToFills. The flag passed here makes
        // this entry colour the strokes, while ApplyColor goes to the fills.
        ZKRVisitorApplyPattern visitor(color, c_ApplyToStrokes);
        Walk(VisitableSelf(), visitor);
        return S_OK;
    });
}

HRESULT ZKRPaintSymbol::QueryPattern(IZKRColor** color) {
    ZOLT_CHECK_POINTER(color);
    *color = nullptr;
    return Qon::CallAtBoundary([&] {
        ZKRVisitorQueryPattern visitor(c_ApplyToStrokes);
        Walk(VisitableSelf(), visitor);
        // The walk's result is dropped, so S_OK alone does not prove that a colour was found;
        // callers must look at the pointer, which was nulled above.
        visitor.Color().CopyTo(color);
        return S_OK;
    });
}

HRESULT ZKRPaintSymbol::ApplyWidth(double width) {
    return Qon::CallAtBoundary([&] {
        // Two walks are needed: the apply visitor takes the present width beside the new one, and
        // that has to be read before the second walk changes any op.
        ZKRVisitorQueryWidth query;
        Walk(VisitableSelf(), query);
        ZKRVisitorApplyWidth apply(width, query.Width());
        Walk(VisitableSelf(), apply);
        return S_OK;
    });
}

HRESULT ZKRPaintSymbol::QueryWidth(double* width) {
    ZOLT_CHECK_POINTER(width);
    return Qon::CallAtBoundary([&] {
        ZKRVisitorQueryWidth query;
        Walk(VisitableSelf(), query);
        *width = query.Width();
        return S_OK;
    });
}

HRESULT ZKRPaintSymbol::ApplyFillSize(double size) {
    // NaN is refused before either walk, so no op has been touched when this fails. Zero and
    // negative sizes go on to the visitor.
    if (std::isnan(size))
        return E_FAIL;
    return Qon::CallAtBoundary([&] {
        ZKRVisitorQueryFillSize query;
        Walk(VisitableSelf(), query);
        // As with the width, the old size is collected first and handed over with the new one.
        ZKRVisitorApplyFillSize apply(size, query.Size());
        Walk(VisitableSelf(), apply);
        return S_OK;
    });
}

HRESULT ZKRPaintSymbol::QueryFillSize(double* size) {
    ZOLT_CHECK_POINTER(size);
    return Qon::CallAtBoundary([&] {
        ZKRVisitorQueryFillSize query;
        Walk(VisitableSelf(), query);
        *size = query.Size();
        return S_OK;
    });
}

HRESULT ZKRPaintSymbol::ApplyFillRotation(double angle) {
    return Qon::CallAtBoundary([&] {
        // One walk is enough here, as the visitor needs only the angle and no present value.
        ZKRVisitorApplyFillRotation visitor(angle);
        Walk(VisitableSelf(), visitor);
        return S_OK;
    });
}

// --- IZKRPaintSymbol ---

HRESULT ZKRPaintSymbol::get_PaintingOpCollection(IZKRPaintingOpCollection** ppiOps) {
    ZOLT_CHECK_POINTER(ppiOps);
    // The caller gets the symbol's own collection, not a copy, so ops changed through it change
    // this symbol.
    return m_ops.QueryInterface(iid_of<IZKRPaintingOpCollection>(),
                                reinterpret_cast<void**>(ppiOps));
}

// --- IZKRTextDraw ---

HRESULT ZKRPaintSymbol::DrawText(IZKRCanvas* canvas) {
    // The text is the canvas's current one, hence no geometry, and layer -1 asks for every op.
    return Qon::CallAtBoundary([&] { return DrawZKRGeomImpl(canvas, nullptr, -1, paintTypeText); });
}

HRESULT ZKRPaintSymbol::DuplicateTextDraw(IZKRTextDraw** ppCopy) {
    ZOLT_CHECK_POINTER(ppCopy);
    *ppCopy = nullptr;
    ComPtr<IZKRSymbol> copy;
    const HRESULT hr = Duplicate(copy.Put());
    if (FAILED(hr))
        return hr;
    // The query adds a reference for the caller, and the local pointer then gives up its own. If
    // the query fails, that last release destroys the copy.
    return copy->QueryInterface(iid_of<IZKRTextDraw>(), reinterpret_cast<void**>(ppCopy));
}

// --- IZKRVisitable ---

HRESULT ZKRPaintSymbol::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    // Without a visitor there is nothing to call.
    ZOLT_CHECK_POINTER(piVisitor);
    *pbStop = VARIANT_FALSE;
    // Starts as false, because the visitor's result is not tested: one that returns without
    // writing it keeps the walk out of the ops.
    short descend = VARIANT_FALSE;
    piVisitor->VisitPaintSymbol(static_cast<IZKRPaintSymbol*>(this), &descend, pbStop);
    if (!*pbStop && descend) {
        // The stop word is tested after each op, before the next one could overwrite it. Ops that
        // do not answer IZKRVisitable are passed over.
        for (LONG i = 0; i < m_ops.Count() && !*pbStop; ++i) {
            if (const ComPtr<IZKRVisitable> op = QueryAs<IZKRVisitable>(m_ops.At(i)))
                op->Accept(piVisitor, pbStop);
        }
    }
    // Called on every walk that reached VisitPaintSymbol, also after a stop or without a descent,
    // so that a visitor can pair the two calls.
    piVisitor->Leave();
    return S_OK;
}

// --- colour hooks: fill ops take part ---

HRESULT ZKRPaintSymbol::ApplyColorImpl(IZKRVisitable* self, IZKRColor* color) {
    ZOLT_CHECK_POINTER(self);
    // The walk starts at the object handed in, which need not be this symbol.
    ZKRVisitorApplyPattern visitor(color, c_ApplyToFills);
    Walk(self, visitor);
    return S_OK;
}

HRESULT ZKRPaintSymbol::QueryColorImpl(IZKRVisitable* self, IZKRColor** color) {
    ZOLT_CHECK_POINTER(color);
    *color = nullptr;
    // Tested after the colour is nulled, so a missing object still leaves the caller a null
    // colour.
    ZOLT_CHECK_POINTER(self);
    ZKRVisitorQueryPattern visitor(c_ApplyToFills);
    Walk(self, visitor);
    visitor.Color().CopyTo(color);
    return S_OK;
}

// --- inflate pair and scaling ---

HRESULT ZKRPaintSymbol::QueryInflateCoefsImpl(double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(factor);
    ZOLT_CHECK_POINTER(pValue);
    *factor = 1.0;
    *pValue = 0.0;
    if (!IsEnabled())
        return S_OK;
    for (LONG i = 0; i < m_ops.Count(); ++i) {
        IZKRPaintingOp* op = m_ops.At(i);
        if (op == nullptr)
            continue;
        // Set afresh for each op, so that one failing without an answer adds nothing. Ops giving
        // 1.5 and 2.0, then 1.2 and 4.0, yield 1.5 and 4.0: the two maxima may come from different
        // ops. Factors below 1.0 and values below 0.0 never count.
        double f = 1.0;
        double v = 0.0;
        op->QueryInflateCoefs(0.0, &f, &v);  // its answer does not decide
        // The largest of each; a NaN never wins a comparison.
        if (f > *factor)
            *factor = f;
        if (v > *pValue)
            *pValue = v;
    }
    return S_OK;
}

HRESULT ZKRPaintSymbol::ScaleImpl(double factor) {
    // Both scaling entries scale the geometric effect once before they get
    // here; only the ops are left.
    for (LONG i = 0; i < m_ops.Count(); ++i) {
        // An op's result is ignored, so one that fails does not keep the later ops from being
        // scaled.
        if (IZKRPaintingOp* op = m_ops.At(i))
            op->Scale(factor);
    }
    return S_OK;
}

}  // namespace ZKR
