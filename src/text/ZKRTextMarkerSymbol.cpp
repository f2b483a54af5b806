// The text marker symbol: construction, the metrics cache, size and anchor,
// the IZKRSymbol answers of the class, scaling, visiting and Duplicate.
#include "text/ZKRTextMarkerSymbol.h"

#include <cmath>
#include <new>

#include "core/nesting/NestingGuard.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Lock.h"
#include "text/TextSettings.h"

namespace ZKR {

namespace {

// The size answered for an empty text frame.
constexpr double c_DefaultSize = 10.0;
// A frame this flat has no height to place a baseline in.
constexpr double c_FlatFrame = 1e-10;

// A null flag is allowed, for callers that read only the S_OK or S_FALSE result.
HRESULT AnswerVisible(bool yes, SHORT* visible) {
    if (visible != nullptr)
        *visible = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
}

}  // namespace

ZKRTextMarkerSymbol::ZKRTextMarkerSymbol(IUnknown* outer) : ZKRMarkerSymbolObject(outer) {
    // The background fits itself to this marker's size and frame.
    m_pMT = static_cast<ZKRMarkerTransformationBase*>(this);
}

ZKRTextMarkerSymbol::~ZKRTextMarkerSymbol() = default;

HRESULT ZKRTextMarkerSymbol::Reserved1() {
    return E_NOTIMPL;
}

HRESULT ZKRTextMarkerSymbol::Reserved2() {
    return E_NOTIMPL;
}

// --- visibility and metrics ---

bool ZKRTextMarkerSymbol::IsTextVisible() {
    if (!IsEnabled() || !m_ipFormattedText)
        return false;
    // Starts as false, so a text that writes no flag counts as not visible.
    SHORT visible = VARIANT_FALSE;
    m_ipFormattedText->IsVisible(&visible);
    return visible != VARIANT_FALSE;
}

bool ZKRTextMarkerSymbol::IsTextVisibleByResult() {
    return IsEnabled() && m_ipFormattedText && m_ipFormattedText->IsVisible(nullptr) == S_OK;
}

HRESULT ZKRTextMarkerSymbol::RefreshTextMetrics() {
    // Markers drawn on several threads may share one formatted text.
    QonAutoLock hold(TextLock().Mutex());
    // The check and the update share one hold of the lock, so the text cannot be measured by
    // another marker in between. Stale means either the block's own dirty flag or a text that
    // answers S_OK from get_Modified; with a clear flag and no text there is nothing to measure.
    if (!m_bMetricsDirty &&
        (!m_ipFormattedText || m_ipFormattedText->get_Modified(nullptr) != S_OK))
        return S_OK;
    const HRESULT hr = UpdateMetrics();
    // Other success codes are flattened, so callers see S_OK or a failure and nothing else.
    return FAILED(hr) ? hr : S_OK;
}

// Has three outcomes: S_OK with the cached extent, S_FALSE with an empty frame for a text that is
// not visible, and a failure, also with an empty frame. Callers that test only FAILED therefore
// take an invisible text as a success.
HRESULT ZKRTextMarkerSymbol::TextFrame(Trelmar::DRect* frame) {
    frame->SetEmpty();
    if (!IsTextVisible())
        return S_FALSE;
    const HRESULT hr = RefreshTextMetrics();
    if (FAILED(hr))
        return hr;
    *frame = m_Extent;
    return S_OK;
}

double ZKRTextMarkerSymbol::TextExtent(bool horizontal, HRESULT* hr) {
    Trelmar::DRect frame;
    const HRESULT got = TextFrame(&frame);
    if (hr != nullptr)
        *hr = got;
    // Returns a usable number even on failure and reports the failure through hr alone: the
    // getters pass it on, while the setters leave hr out and go on with 10.0. An invisible text
    // ends here too, through its empty frame.
    if (FAILED(got) || frame.IsEmpty())
        return c_DefaultSize;
    return horizontal ? frame.xmax - frame.xmin : frame.ymax - frame.ymin;
}

bool ZKRTextMarkerSymbol::BackgroundShowsFully() {
    if (!ZKRMarkerBackground::IsVisible())
        return false;
    const NestingGuard nesting;
    // A refused guard counts as not showing, and the background marker is then not asked at all.
    return nesting && m_ipBackgroundMarker->IsVisible(nullptr) == S_OK;
}

Trelmar::Transformation2D ZKRTextMarkerSymbol::LocalMatrix(const Trelmar::DRect& frame) {
    Trelmar::Transformation2D local;
    CalculateLocalMatrix(&frame, &local);
    return local;
}

Trelmar::Transformation2D ZKRTextMarkerSymbol::TextMatrix(
    const Trelmar::Transformation2D& local, const Trelmar::DPoint& point,
    const Trelmar::Transformation2D* transform) {
    Trelmar::Transformation2D m = local;
    // Adding to dx and dy moves the text after the local matrix has done its work, so the point is
    // not scaled by that matrix. A local shift of (-5, 0) with point (100, 40) gives (95, 40), and
    // a caller's scale by 2 then makes it (190, 80).
    m.dx += point.x;
    m.dy += point.y;
    if (transform != nullptr)
        m.Append(*transform);
    return m;
}

// --- IZKRTextMarkerSymbol ---

HRESULT ZKRTextMarkerSymbol::put_SizeOptions(zoltZKRTextMarkerSizeOptions options) {
    if (options == m_sizeOptions)
        return S_OK;
    if (m_sizeOptions == zoltZKRTextMarkerSizeFromText) {
        // The size the text gave becomes the stored size.
        Trelmar::DRect frame;
        // An invisible text answers S_FALSE, which passes here and stores 10.0 by 10.0. After a
        // failed refresh the earlier stored size stays, and the option still changes.
        if (SUCCEEDED(TextFrame(&frame))) {
            m_width = frame.IsEmpty() ? c_DefaultSize : frame.xmax - frame.xmin;
            m_height = frame.IsEmpty() ? c_DefaultSize : frame.ymax - frame.ymin;
        }
    }
    m_sizeOptions = options;
    return S_OK;
}

HRESULT ZKRTextMarkerSymbol::get_SizeOptions(zoltZKRTextMarkerSizeOptions* options) {
    if (options == nullptr) {
        ZOLT_REPORT("pValue");
        return E_POINTER;
    }
    *options = m_sizeOptions;
    return S_OK;
}

HRESULT ZKRTextMarkerSymbol::put_AnchorPointOptions(zoltZKRTextMarkerAnchorPointOptions options) {
    m_anchorOptions = options;
    return S_OK;
}

HRESULT ZKRTextMarkerSymbol::get_AnchorPointOptions(zoltZKRTextMarkerAnchorPointOptions* options) {
    if (options == nullptr) {
        ZOLT_REPORT("pValue");
        return E_POINTER;
    }
    *options = m_anchorOptions;
    return S_OK;
}

// --- IZKRMarkerTransformation ---

HRESULT ZKRTextMarkerSymbol::QueryFrame(Trelmar::DRect* pFrame) {
    if (pFrame == nullptr) {
        ZOLT_REPORT("pFrame");
        return E_POINTER;
    }
    return Qon::CallAtBoundary([&] { return TextFrame(pFrame); });
}

HRESULT ZKRTextMarkerSymbol::InternalQueryFrame(Trelmar::DRect* frame) {
    return QueryFrame(frame);
}

HRESULT ZKRTextMarkerSymbol::AssignFrame(Trelmar::DRect*, short) {
    // The frame is the text's own.
    ZOLT_REPORT("0");
    return E_NOTIMPL;
}

HRESULT ZKRTextMarkerSymbol::ResetFrame() {
    ZOLT_REPORT("0");
    return E_NOTIMPL;
}

// Has nothing to do, because TextFrame brings the extent up to date whenever the frame is asked
// for.
HRESULT ZKRTextMarkerSymbol::RecalculateFrame() {
    return S_OK;
}

HRESULT ZKRTextMarkerSymbol::SetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits units) {
    // Tested before the pointer: while the anchor follows the alignment nothing is stored, and
    // even a null point gets S_FALSE.
    if (m_anchorOptions == zoltZKRTextMarkerAnchorFromAlignment)
        return S_FALSE;
    ZOLT_CHECK_POINTER(pPoint);
    m_anchor = *pPoint;
    m_anchorUnits = units;
    return S_OK;
}

HRESULT ZKRTextMarkerSymbol::GetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits* pUnits) {
    if (pPoint == nullptr || pUnits == nullptr)
        return E_POINTER;
    return Qon::CallAtBoundary([&] {
        Trelmar::DRect frame;
        // An invisible text or a failed refresh leaves the frame empty, which GetAnchorPointImpl
        // accepts. The call must come first, because it also refreshes the metric that the
        // baseline case reads.
        TextFrame(&frame);
        return GetAnchorPointImpl(&frame, pPoint, pUnits);
    });
}

HRESULT ZKRTextMarkerSymbol::GetAnchorPointImpl(const Trelmar::DRect* frame,
                                                Trelmar::DPoint* anchor, zoltZKRUnits* units) {
    if (anchor == nullptr || units == nullptr)
        return E_POINTER;
    // A stored anchor is answered as it is, in its own units; the frame and the text play no part.
    if (m_anchorOptions != zoltZKRTextMarkerAnchorFromAlignment) {
        *anchor = m_anchor;
        *units = m_anchorUnits;
        return S_OK;
    }
    *units = zoltZKRUnitsRelative;
    // A text without a paragraph format is laid out left and top.
    LONG horizontal = ZKRAlignmentLeft;
    LONG vertical = ZKRVerticalAlignmentTop;
    if (m_ipFormattedText) {
        // The paragraph at position 0 decides for the whole text. If its format cannot be had, the
        // left and top defaults above stand.
        LONG start = 0;
        ComPtr<IZKRParagraphFormat> format;
        if (SUCCEEDED(m_ipFormattedText->QueryRun14(0, &start, format.Put())) && format) {
            format->get_Alignment(&horizontal);
            format->get_VerticalAlignment(&vertical);
        }
    }
    // Relative anchors run from -0.5 to 0.5 across the frame, with 0.0 at the centre, right and
    // top being positive. Right-aligned text is thus anchored at its right edge and extends to the
    // left of the marker's point.
    switch (horizontal) {
        case ZKRAlignmentRight:
            anchor->x = 0.5;
            break;
        case ZKRAlignmentCenter:
            anchor->x = 0.0;
            break;
        default:
            anchor->x = -0.5;
            break;
    }
    switch (vertical) {
        case ZKRVerticalAlignmentTop:
            anchor->y = 0.5;
            break;
        case ZKRVerticalAlignmentCenter:
            anchor->y = 0.0;
            break;
        case ZKRVerticalAlignmentBottom:
            anchor->y = -0.5;
            break;
        default: {
            // The first baseline, below the top by the cached metric; a flat
            // frame has no room for it and keeps the centre.
            const double height =
                frame != nullptr && !frame->IsEmpty() ? frame->ymax - frame->ymin : 0.0;
            // A height of 20 with a metric of 15 gives 0.5 - 0.75 = -0.25, a quarter of the height
            // below the centre. A null or empty frame counts as height 0.0, and the flatness test
            // keeps that from becoming a divisor.
            anchor->y = std::fabs(height) <= c_FlatFrame ? 0.0 : 0.5 - m_Metric / height;
            break;
        }
    }
    return S_OK;
}

HRESULT ZKRTextMarkerSymbol::QuerySizeForFrame(const Trelmar::DRect* frame, double* width,
                                               double* height) {
    if (width == nullptr || height == nullptr)
        return E_POINTER;
    // A stored size is answered without looking at the frame, so null is accepted for it here.
    if (m_sizeOptions != zoltZKRTextMarkerSizeFromText) {
        *width = m_width;
        *height = m_height;
        return S_OK;
    }
    // The size is taken from the frame passed in, with no refresh, so the caller must hand over a
    // current one. A frame from 2 to 32 by 0 to 12 gives 30 by 12.
    const bool empty = frame == nullptr || frame->IsEmpty();
    *width = empty ? c_DefaultSize : frame->xmax - frame->xmin;
    *height = empty ? c_DefaultSize : frame->ymax - frame->ymin;
    return S_OK;
}

HRESULT ZKRTextMarkerSymbol::get_Width(double* pX) {
    if (pX == nullptr) {
        ZOLT_REPORT("pValue");
        return E_POINTER;
    }
    if (m_sizeOptions != zoltZKRTextMarkerSizeFromText) {
        *pX = m_width;
        return S_OK;
    }
    return Qon::CallAtBoundary([&] {
        HRESULT hr = S_OK;
        *pX = TextExtent(true, &hr);
        // The S_FALSE of an invisible text becomes S_OK, with 10.0 as the width. A failed refresh
        // is returned as such, though the width has been written as 10.0 by then.
        return FAILED(hr) ? hr : S_OK;
    });
}

HRESULT ZKRTextMarkerSymbol::get_Height(double* pY) {
    if (pY == nullptr) {
        ZOLT_REPORT("pValue");
        return E_POINTER;
    }
    if (m_sizeOptions != zoltZKRTextMarkerSizeFromText) {
        *pY = m_height;
        return S_OK;
    }
    // Works as in get_Width, with the vertical extent.
    return Qon::CallAtBoundary([&] {
        HRESULT hr = S_OK;
        *pY = TextExtent(false, &hr);
        return FAILED(hr) ? hr : S_OK;
    });
}

HRESULT ZKRTextMarkerSymbol::put_Width(double width) {
    if (m_sizeOptions != zoltZKRTextMarkerSizeFromText) {
        // Only a real change raises the flag; storing the same width again leaves it as it was.
        if (m_width != width)
            m_bChanged = 1;
        m_width = width;
        return S_OK;
    }
    if (!m_ipFormattedText)
        return S_FALSE;
    return Qon::CallAtBoundary([&] {
        // A width that follows the text can only be changed by stretching the text. Asking for 60
        // on a text 40 wide scales it by 1.5 horizontally and leaves the height alone. An empty
        // frame counts as 10.0 wide, and a current width of zero gives the factor 1.0 instead of a
        // division by zero.
        const double current = TextExtent(true);
        m_ipFormattedText->Scale(current == 0.0 ? 1.0 : width / current, 1.0, 0);
        // Callers have always been told S_FALSE here; keep it.
        return S_FALSE;
    });
}

HRESULT ZKRTextMarkerSymbol::put_Height(double height) {
    if (m_sizeOptions != zoltZKRTextMarkerSizeFromText) {
        if (m_height != height)
            m_bChanged = 1;
        m_height = height;
        return S_OK;
    }
    if (!m_ipFormattedText)
        return S_OK;
    return Qon::CallAtBoundary([&] {
        // The same stretch on the other axis: asking for 6 on a text 12 high scales it by 0.5
        // vertically. Unlike put_Width, this answers S_OK.
        const double current = TextExtent(false);
        m_ipFormattedText->Scale(1.0, current == 0.0 ? 1.0 : height / current, 0);
        return S_OK;
    });
}

HRESULT ZKRTextMarkerSymbol::CopyTo(ZKRMarkerTransformationBase* pTarget) const {
    const HRESULT hr = ZKRMarkerTransformationBase::CopyTo(pTarget);
    if (FAILED(hr))
        return hr;
    // A target of another marker class gets only the base's part, and the result is still S_OK.
    // The size options and the anchor units are not copied here; Duplicate sets them itself.
    if (auto* target = dynamic_cast<ZKRTextMarkerSymbol*>(pTarget)) {
        target->m_width = m_width;
        target->m_height = m_height;
        target->m_anchor = m_anchor;
        target->m_anchorOptions = m_anchorOptions;
    }
    return S_OK;
}

// --- IZKRSymbol ---

HRESULT ZKRTextMarkerSymbol::SetupCanvas(IZKRCanvas*) {
    return Qon::CallAtBoundary([&] {
        // The canvas is not touched; the preparation is only to have the metrics fresh before
        // drawing. It is skipped when the text is not visible or a background is.
        if (!IsTextVisible() || ZKRMarkerBackground::IsVisible())
            return S_OK;
        const HRESULT hr = RefreshTextMetrics();
        return FAILED(hr) ? hr : S_OK;
    });
}

HRESULT ZKRTextMarkerSymbol::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    if (pGraphicStateMask == nullptr) {
        ZOLT_REPORT("pGraphicStateMask");
        return E_POINTER;
    }
    *pGraphicStateMask = 0;
    return Qon::CallAtBoundary([&] {
        // The text's draws may hold this marker again.
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        // An invisible text answers an empty mask, and the shadow and the background are then not
        // considered either.
        if (!IsTextVisibleByResult())
            return S_OK;
        LONG mask = 0;
        m_ipFormattedText->QueryModifiedGSFlags(&mask);
        if (HasGlyphShadow())
            mask |= 0x1;
        if (ZKRMarkerBackground::IsVisible()) {
            // A refused inner guard or a failing background only leaves out the background's bits;
            // the call still succeeds with the rest. Text bits 0x4, the shadow's 0x1 and
            // background bits 0x10 combine to 0x15.
            const NestingGuard inner;
            LONG background = 0;
            if (inner && SUCCEEDED(m_ipBackgroundMarker->QueryModifiedGSFlags(&background)))
                mask |= background;
        }
        *pGraphicStateMask = mask;
        return S_OK;
    });
}

HRESULT ZKRTextMarkerSymbol::HasClipping(SHORT* clipping) {
    if (m_ipFormattedText) {
        // The text is asked under a guard, so a text that leads back to this marker ends in a
        // failure instead of endless recursion.
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        return m_ipFormattedText->HasClipping(clipping);
    }
    return AnswerVisible(false, clipping);
}

// The marker counts as a single layer; shadow, halo and background are not counted separately.
HRESULT ZKRTextMarkerSymbol::get_LayerCount(LONG* pNum) {
    if (pNum == nullptr) {
        ZOLT_REPORT("pNum");
        return E_POINTER;
    }
    *pNum = 1;
    return S_OK;
}

HRESULT ZKRTextMarkerSymbol::IsVisible(SHORT* visible) {
    if (IsEnabled() && m_ipFormattedText)
        return m_ipFormattedText->IsVisible(visible);
    return AnswerVisible(false, visible);
}

HRESULT ZKRTextMarkerSymbol::VisualSnapMarker(IZKRSnapSystem2D*, Trelmar::DPoint*, double, SHORT,
                                              Trelmar::Transformation2D*, LONG, SHORT*) {
    return S_FALSE;
}

HRESULT ZKRTextMarkerSymbol::put_MarkerAsFill(SHORT) {
    return E_NOTIMPL;
}

HRESULT ZKRTextMarkerSymbol::get_MarkerAsFill(SHORT*) {
    return E_NOTIMPL;
}

HRESULT ZKRTextMarkerSymbol::ScaleImpl(double factor) {
    ScaleOffsetImpl(factor);
    if (m_ipFormattedText)
        m_ipFormattedText->Scale(factor, factor, -1);
    // Only a stored size is multiplied here. A size that follows the text has already changed
    // through the text's own scaling above.
    if (m_sizeOptions == zoltZKRTextMarkerSizeStored) {
        m_width *= factor;
        m_height *= factor;
    }
    // An absolute anchor is a distance and must grow with the marker: factor 2 turns (3, 1) into
    // (6, 2). A relative anchor is a fraction of the size, so (0.5, -0.5) stays right unchanged,
    // and an anchor taken from the alignment has no stored value to scale.
    if (m_anchorOptions == zoltZKRTextMarkerAnchorStored && m_anchorUnits == zoltZKRUnitsAbsolute) {
        m_anchor.x *= factor;
        m_anchor.y *= factor;
    }
    m_HaloSize *= factor;
    return S_OK;
}

HRESULT ZKRTextMarkerSymbol::Duplicate(IZKRSymbol** ppiSymbol) {
    if (ppiSymbol == nullptr) {
        ZOLT_REPORT("ppiSymbol");
        return E_POINTER;
    }
    *ppiSymbol = nullptr;
    return Qon::CallAtBoundary([&] {
        // A background marker may hold this marker again.
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        // Held by the smart pointer from the start, so the failure exits below release the
        // half-built copy. Detach at the end hands that reference to the caller.
        ComPtr<ZKRTextMarkerSymbol> copy =
            ComPtr<ZKRTextMarkerSymbol>::Attach(new (std::nothrow) ZKRTextMarkerSymbol());
        if (!copy)
            return E_OUTOFMEMORY;
        // The copy is built block by block: the symbol base, the transformation base with this
        // class's size and anchor, then the text properties. A failure in one skips the rest and
        // leaves the caller's pointer null.
        HRESULT hr = DuplicateBase(copy.Get());
        if (SUCCEEDED(hr))
            hr = CopyTo(static_cast<ZKRMarkerTransformationBase*>(copy.Get()));
        if (SUCCEEDED(hr))
            hr = ZKRTextPropertiesImpl::CopyTo(copy.Get());
        if (FAILED(hr))
            return hr;
        copy->m_eScaleType = m_eScaleType;
        copy->m_dReferenceWidth = m_dReferenceWidth;
        copy->m_dReferenceHeight = m_dReferenceHeight;
        // The background marker is duplicated in turn, so that the copy does not simply point at
        // this marker's background. A failure there fails the whole call.
        if (m_ipBackgroundMarker) {
            ComPtr<IZKRSymbol> background;
            hr = m_ipBackgroundMarker->Duplicate(background.Put());
            if (FAILED(hr))
                return hr;
            copy->m_ipBackgroundMarker = QueryAs<IZKRBasicMarkerSymbol>(background.Get());
        }
        // CopyTo leaves out these two. Without them the copy would keep its initial values, size
        // from the text and relative units, whatever this marker uses.
        copy->m_sizeOptions = m_sizeOptions;
        copy->m_anchorUnits = m_anchorUnits;
        copy->m_bSaveCanvasState = m_bSaveCanvasState;
        *ppiSymbol = static_cast<IZKRTextMarkerSymbol*>(copy.Detach());
        return S_OK;
    });
}

// --- IZKRVisitable ---

HRESULT ZKRTextMarkerSymbol::Accept(IZKRVisitor* visitor, short* pbStop) {
    if (pbStop == nullptr) {
        ZOLT_REPORT("pbStop");
        return E_POINTER;
    }
    *pbStop = VARIANT_FALSE;
    // Checked after the stop flag was cleared, so the flag is defined even when the visitor is
    // null.
    ZOLT_CHECK_POINTER(visitor);
    return Qon::CallAtBoundary([&] {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        short children = VARIANT_FALSE;
        visitor->VisitMarkerSymbol(static_cast<IZKRTextMarkerSymbol*>(this), &children, pbStop);
        // The visitor decides twice: through the children flag whether to go deeper, and through
        // the stop flag whether to end. The effect is visited before the text block, and a stop
        // raised there skips the text block.
        if (children && !*pbStop) {
            if (const ComPtr<IZKRVisitable> effect = QueryAs<IZKRVisitable>(m_ipEffect.Get()))
                effect->Accept(visitor, pbStop);
            if (!*pbStop) {
                // The block's own walk clears the flag it is given; this
                // walk's stop flag is only ever raised by it.
                VARIANT_BOOL stop = VARIANT_FALSE;
                ZKRTextPropertiesImpl::Accept(visitor, &stop);
                if (stop)
                    *pbStop = stop;
            }
        }
        // Called after a stopped walk as well, so each VisitMarkerSymbol that returns is matched
        // by one Leave. The result is S_OK in both cases; callers learn of a stop only from the
        // flag.
        visitor->Leave();
        return S_OK;
    });
}

}  // namespace ZKR
