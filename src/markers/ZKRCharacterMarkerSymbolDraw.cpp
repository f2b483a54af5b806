// The character marker's glyph box cache, glyph shift, default frame and
// glyph transformation, its inflate coefficients and bounds estimate, and
// its drawing: one marker, and a multipoint with one layout, one
// SetCharacterText and one DrawCurrentText per point.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/canvas/CanvasStateGuard.h"
#include "core/canvas/CurrentTextGuard.h"
#include "core/canvas/TextScopeGuard.h"
#include "core/nesting/NestingGuard.h"
#include "core/transform/LocalTransformationMatrix.h"
#include "engine/canvas/ZKRMarkerLocalTransformationInfo.h"
#include "engine/export/ExportCalls.h"
#include "engine/geometry/Engine.h"
#include "engine/text/ZKRGlyphLayoutRecord.h"
#include "markers/ZKRCharacterMarkerSymbol.h"
#include "ostrivel/IZKRTextDraw.h"
#include "qoncore/Assert.h"
#include "qoncore/BString.h"
#include "qoncore/Boundary.h"
#include "symbols/ExportCanvas.h"
#include "trelmar/FastArray.h"

namespace ZKR {

namespace {

// Records the layout buffer holds without allocating: enough for one character.
constexpr size_t c_InlineRecords = 10;
// Font units of the glyph layout: y up.
constexpr double c_LayoutScale = 2048.0;
// The export group a glyph is written into, named after its character.
constexpr LONG c_GlyphGroup = 9;

using RecordBuffer = Trelmar::FastArray<ZKRGlyphLayoutRecord, c_InlineRecords>;

// The canvas says y grows upwards.
bool FlipsY(IZKRCanvas* canvas) {
    // The answer starts as FALSE and the call's code is not looked at, so a canvas that writes no
    // answer counts as one whose y grows downwards.
    VARIANT_BOOL flip = VARIANT_FALSE;
    canvas->get_FlipY(&flip);
    return flip == VARIANT_TRUE;
}

// Shifts all four edges by the same amount, so width and height stay. An empty box comes back
// untouched, which keeps the callers' later IsEmpty tests meaningful for a glyph without ink.
Trelmar::DRect Moved(const Trelmar::DRect& box, const Trelmar::DPoint& shift) {
    if (box.IsEmpty())
        return box;
    return Trelmar::DRect(box.xmin + shift.x, box.ymin + shift.y, box.xmax + shift.x,
                          box.ymax + shift.y);
}

}  // namespace

// --- the glyph box ---

HRESULT ZKRCharacterMarkerSymbol::UpdateBBox(Trelmar::DRect* box, double& advanceMin,
                                             double& advanceMax) {
    ZOLT_CHECK_POINTER(box);
    {
        // The fresh cache is copied out under the lock, box and advance together, so a caller
        // cannot get the box of one layout with the advance of another.
        std::lock_guard lock(m_glyphBoxLock);
        if (!m_bGlyphBoxStale) {
            *box = m_glyphBox;
            advanceMin = m_advanceMin;
            advanceMax = m_advanceMax;
            return S_OK;
        }
    }
    // Tested only after the cache, so a fresh cache still answers. A marker without glyph text
    // fails here and stays stale.
    if (!m_ipGlyphText)
        return E_FAIL;
    // Laid out with the lock released: two threads may both lay out, and
    // both store the same result.
    RecordBuffer records;
    // Resized at once to the inline capacity because Count() is what the layout call is told it
    // may fill; an unsized buffer would offer it no room.
    if (!records.Resize(c_InlineRecords))
        return E_OUTOFMEMORY;
    // The negative y scale turns the layout's downward y into the upward y of the glyph box: a
    // point at y -0.5 becomes 1024, one at y 0.25 becomes -512.
    const Trelmar::Transformation2D matrix{c_LayoutScale, 0.0, 0.0, 0.0, -c_LayoutScale, 0.0};
    LONG needed = 0;
    VARIANT_BOOL fits = VARIANT_FALSE;
    HRESULT hr = m_ipGlyphText->Call69(-1, &matrix, nullptr, static_cast<LONG>(records.Count()),
                                       records.Data(), &needed, &fits);
    if (FAILED(hr))
        return hr;
    // A second layout runs only when the first did not fit and named a size. With 14 records
    // needed against the 10 held, the buffer grows to 14 and the call is repeated; a first answer
    // of 10 or fewer that fits is used as it is.
    if (fits == VARIANT_FALSE && needed > 0) {
        if (!records.Resize(static_cast<size_t>(needed)))
            return E_OUTOFMEMORY;
        hr = m_ipGlyphText->Call69(-1, &matrix, nullptr, static_cast<LONG>(records.Count()),
                                   records.Data(), &needed, &fits);
        if (FAILED(hr))
            return hr;
    }
    // Still not fitting is reported but is no failure. The count taken next is the smaller of
    // buffer size and needed records: 14 held and 16 needed reads 14, and a negative count reads
    // none.
    if (fits == VARIANT_FALSE)
        ZOLT_REPORT("bResult");
    // Only what the buffer holds is read.
    const size_t used = std::min(records.Count(), static_cast<size_t>(std::max<LONG>(needed, 0)));

    Trelmar::DRect glyphBox;
    // The extent starts reversed, so the first counted reference point replaces both ends. If no
    // record is counted it stays reversed, and ShiftFor recognises that by the minimum being above
    // the maximum.
    double lowest = std::numeric_limits<double>::max();
    double highest = std::numeric_limits<double>::lowest();
    for (size_t i = 0; i < used; ++i) {
        const ZKRGlyphLayoutRecord& r = records[i];
        // A skipped record adds neither ink nor advance, so it cannot pull the glyph off its
        // middle.
        if (r.skip == VARIANT_TRUE)
            continue;
        const Trelmar::Transformation2D glyph{r.m11, r.m12, r.dx, r.m21, r.m22, r.dy};
        const Trelmar::DRect cell(r.cellX, r.cellY, r.cellX + r.cellWidth, r.cellY + r.cellHeight);
        // The cell is mapped by the record's own matrix before it joins the box, since each record
        // may carry a different one. A result whose xmin is not a number is kept out, as it would
        // spoil the union, but the record's reference points still count below.
        const Trelmar::DRect mapped = glyph.ApplyToRect(cell);
        if (!std::isnan(mapped.xmin))
            glyphBox.Union(mapped);
        // Only the x of the two mapped reference points matters for the advance. With m11 2, m12 0
        // and dx 10, points at x 0 and 300 give 10 and 610.
        for (const double x : {r.m11 * r.referenceX1 + r.m12 * r.referenceY1 + r.dx,
                               r.m11 * r.referenceX2 + r.m12 * r.referenceY2 + r.dx}) {
            // The running value must stay the first argument: std::min and std::max return their
            // first argument when the comparison with a NaN is false, so an x that is not a number
            // leaves the extent as it was.
            lowest = std::min(lowest, x);
            highest = std::max(highest, x);
        }
    }
    {
        std::lock_guard lock(m_glyphBoxLock);
        // The flag is cleared only here, after the layout has succeeded, and in the same locked
        // step as the values it vouches for. Each earlier return leaves the cache stale, so the
        // next caller lays out again.
        m_bGlyphBoxStale = 0;
        m_glyphBox = glyphBox;
        m_advanceMin = lowest;
        m_advanceMax = highest;
    }
    *box = glyphBox;
    // The outputs come from the locals rather than the fields, which another thread may have
    // stored anew since the lock was released.
    advanceMin = lowest;
    advanceMax = highest;
    return S_OK;
}

// Works out the move that centres the glyph, in glyph units. An advance from 0 to 1200 and a box
// from y -400 to 1400 give xs -600 and cy 500; with negativeY the shift is (-600, -500) and the
// moved box runs from y -900 to 900. Without negativeY the y part is +500.
Trelmar::DPoint ZKRCharacterMarkerSymbol::ShiftFor(const Trelmar::DRect& box, double advanceMin,
                                                   double advanceMax, bool negativeY) {
    // No counted record leaves the advance at (largest, lowest): their sum is 0.
    const double xs = advanceMin <= advanceMax ? -(advanceMin + advanceMax) * 0.5 : 0.0;
    // A glyph without ink has no middle: it is not moved in y.
    const double cy = box.IsEmpty() ? 0.0 : (box.ymin + box.ymax) * 0.5;
    // Adding 0.0 turns a negative zero into a plain zero: an advance from 0 to 0 yields -0.0 after
    // the negation, and the sum is 0.0.
    return {xs + 0.0, (negativeY ? -cy : cy) + 0.0};
}

// Does for queries what PreUpdateLocalTransformation and PostUpdateLocalTransformation do in two
// steps for drawing. A change to how they treat the reference box, the shift or the mode word has
// to be made here as well, or hit tests and bounds drift from the drawn glyph.
Trelmar::Transformation2D ZKRCharacterMarkerSymbol::RecordMatrix(const Trelmar::DRect& frame,
                                                                 const Trelmar::DRect& reference,
                                                                 const Trelmar::DPoint& shift) {
    // The record the drawing pushes, composed as the chain composes it, so
    // that queries measure the glyph at the size it is drawn.
    ZKRMarkerLocalTransformationInfo record;
    CalculateLocalTransformationWithReference(&frame, &reference, &record);
    // The shift goes into the record's first transformation because it is in glyph units and must
    // act before the frame's scale. The reference passed above is expected to be shifted already,
    // as the frame is fitted to the moved glyph.
    record.first.dx += shift.x;
    record.first.dy += shift.y;
    record.modeWord = GetTransformationFlag() ? VARIANT_TRUE : VARIANT_FALSE;
    return GetLocalTransformationMatrix(record);
}

HRESULT ZKRCharacterMarkerSymbol::GetGlyphTransformation(const Trelmar::DRect* frame,
                                                         const Trelmar::DPoint* at, bool flip,
                                                         const Trelmar::Transformation2D* extra,
                                                         Trelmar::Transformation2D* result) {
    ZOLT_CHECK_POINTER(result);
    Trelmar::DRect box;
    double advanceMin = 0.0;
    double advanceMax = 0.0;
    const HRESULT hr = UpdateBBox(&box, advanceMin, advanceMax);
    if (FAILED(hr))
        return hr;
    // The caller's flip takes the place of the canvas's y direction here, since no canvas is at
    // hand. The same shift must serve for both the moved box and the record, or the glyph would be
    // fitted in one place and drawn in another.
    const Trelmar::DPoint shift = ShiftFor(box, advanceMin, advanceMax, flip);
    Trelmar::Transformation2D g =
        RecordMatrix(frame ? *frame : Trelmar::DRect(), Moved(box, shift), shift);
    // Added to the finished matrix, so the marker point is in marker coordinates and is not scaled
    // by the frame fit.
    if (at) {
        g.dx += at->x;
        g.dy += at->y;
    }
    // Appended last, so it maps the placed glyph together with its marker point: with a scale of 2
    // and a point at x 10, the glyph's origin moves out to x 20.
    if (extra)
        g.Append(*extra);
    *result = g;
    return S_OK;
}

// --- the frame ---

HRESULT ZKRCharacterMarkerSymbol::InternalQueryFrame(Trelmar::DRect* pFrame) {
    ZOLT_CHECK_POINTER(pFrame);
    pFrame->SetEmpty();
    // S_FALSE is a success code, so callers that test with FAILED carry on with the emptied
    // rectangle and have to look at IsEmpty themselves.
    if (!IsMarkerVisible())
        return S_FALSE;
    *pFrame = Trelmar::DRect(-c_DefaultFrameHalfSize, -c_DefaultFrameHalfSize,
                             c_DefaultFrameHalfSize, c_DefaultFrameHalfSize);
    return S_OK;
}

Trelmar::DRect ZKRCharacterMarkerSymbol::PlacementFrame(HRESULT* hr) {
    Trelmar::DRect frame;
    HRESULT result = S_OK;
    // An assigned frame is answered without asking whether the marker is visible, and the code is
    // then S_OK. Only the default frame depends on visibility and can come back empty.
    if (IsFrameAssigned())
        frame = AssignedFrame();
    else
        result = InternalQueryFrame(&frame);
    if (hr)
        *hr = result;
    return frame;
}

// --- the marker-local transformation of drawing ---

void ZKRCharacterMarkerSymbol::PreUpdateLocalTransformation(
    IZKRCanvas* canvas, ZKRMarkerLocalTransformationInfo* record) {
    HRESULT hr = S_OK;
    const Trelmar::DRect frame = PlacementFrame(&hr);
    // Any code but S_OK is reported, S_FALSE of an invisible marker included, yet the work goes
    // on: the glyph's shift must still be stored for PostUpdateLocalTransformation.
    if (hr != S_OK)
        ZOLT_REPORT("hr == ((HRESULT)0L)");
    if (frame.IsEmpty())
        ZOLT_REPORT("!frame.IsEmpty()");
    // Without a canvas the glyph is placed as for y growing downwards.
    const bool flip = canvas != nullptr && FlipsY(canvas);
    Trelmar::DRect box;
    double advanceMin = 0.0;
    double advanceMax = 0.0;
    hr = UpdateBBox(&box, advanceMin, advanceMax);
    if (FAILED(hr)) {
        ZOLT_REPORT("hr == ((HRESULT)0L)");
        // The record stays as it is; no shift of an earlier glyph is applied.
        std::lock_guard lock(m_glyphBoxLock);
        // PostUpdateLocalTransformation adds these fields whatever happened here, so they must be
        // zeroed when there is no layout to take a shift from.
        m_shiftX = m_shiftY = 0.0;
        return;
    }
    // The y sign follows the canvas here, whereas the inflate coefficients and the bounds estimate
    // use the negative one.
    const Trelmar::DPoint shift = ShiftFor(box, advanceMin, advanceMax, flip);
    {
        std::lock_guard lock(m_glyphBoxLock);
        m_shiftX = shift.x;
        m_shiftY = shift.y;
    }
    // The shift is stored even when no record is given. The record gets the frame fitted to the
    // moved box, and the move itself follows in PostUpdateLocalTransformation.
    if (record) {
        const Trelmar::DRect shifted = Moved(box, shift);
        CalculateLocalTransformationWithReference(&frame, &shifted, record);
    }
}

void ZKRCharacterMarkerSymbol::PostUpdateLocalTransformation(
    ZKRMarkerLocalTransformationInfo* record) {
    if (record == nullptr)
        return;
    {
        // Relies on PreUpdateLocalTransformation having run for this drawing. The shift is added
        // to what the record holds, so running this twice on one record would move the glyph
        // twice.
        std::lock_guard lock(m_glyphBoxLock);
        record->first.dx += m_shiftX;
        record->first.dy += m_shiftY;
    }
    record->modeWord = GetTransformationFlag() ? VARIANT_TRUE : VARIANT_FALSE;
    // The options are reduced to on or off: one set bit of any kind is enough to raise the word.
    record->optionWord = m_markerOptions != 0 ? VARIANT_TRUE : VARIANT_FALSE;
}

// --- inflate coefficients and the bounds estimate ---

HRESULT ZKRCharacterMarkerSymbol::QueryInflateCoefsImpl(double* factor, double* value) {
    double* pValue = value;
    ZOLT_CHECK_POINTER(pValue);
    // Both pointers are tested before either output is written, so a refused call leaves the
    // caller's values alone.
    if (factor == nullptr) {
        ZOLT_REPORT("factor");
        return E_POINTER;
    }
    *factor = 1.0;
    *value = 0.0;
    // S_FALSE, an invisible marker, becomes S_OK with factor 1 and value 0, so it adds nothing to
    // a caller's bounds; only a real failure is passed on.
    const HRESULT shown = VisibleOrBound();
    if (shown != S_OK)
        return FAILED(shown) ? shown : S_OK;
    HRESULT hr = S_OK;
    const Trelmar::DRect frame = PlacementFrame(&hr);
    if (FAILED(hr))
        return hr;
    if (frame.IsEmpty())
        return S_OK;
    Trelmar::DRect box;
    double advanceMin = 0.0;
    double advanceMax = 0.0;
    hr = UpdateBBox(&box, advanceMin, advanceMax);
    if (FAILED(hr))
        return hr;
    const Trelmar::DPoint shift = ShiftFor(box, advanceMin, advanceMax, true);
    const Trelmar::DRect centred = Moved(box, shift);
    if (!centred.IsEmpty()) {
        // The corners tested below are already moved, so the record gets a zero shift; passing the
        // real one would move the glyph twice.
        const Trelmar::Transformation2D m = RecordMatrix(frame, centred, {0.0, 0.0});
        double largest = 0.0;
        for (const Trelmar::DPoint& corner : {Trelmar::DPoint(centred.xmin, centred.ymin),
                                              Trelmar::DPoint(centred.xmax, centred.ymin),
                                              Trelmar::DPoint(centred.xmax, centred.ymax),
                                              Trelmar::DPoint(centred.xmin, centred.ymax)}) {
            // Squared distances are compared and one root is taken at the end. A farthest corner
            // at (3, 4) gives 25 and so a value of 5; if the text draws then answer 1, the result
            // is 6.
            const Trelmar::DPoint p = m.Apply(corner);
            largest = std::max(largest, p.x * p.x + p.y * p.y);
        }
        *value = std::sqrt(largest);
    }
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    double textFactor = 1.0;
    double textValue = 0.0;
    // The refusal count is compared before and after because the text's own answer is ignored: a
    // paint symbol that leads back to this marker is refused deeper down, and only the changed
    // count shows it.
    const unsigned refusals = NestingGuard::Refusals();
    // What the text draws add; their answer's code says nothing more.
    m_ipGlyphText->QueryInflateCoefs(&textFactor, &textValue);
    if (NestingGuard::Refusals() != refusals)
        return nesting.Failure();
    *value += textValue;
    return S_OK;
}

// The estimate kind is not used; every kind gets the same box. The rectangle is emptied first, so
// an early return leaves it empty.
HRESULT ZKRCharacterMarkerSymbol::QueryBoundsEstimateEx(
    zoltZKRBoundEstimate, const Trelmar::Transformation2D* transform, Trelmar::DRect* pRect,
    Trelmar::Transformation2D* resultTransform) {
    ZOLT_CHECK_POINTER(pRect);
    pRect->SetEmpty();
    // The estimate is the pair: without the transformation it is no answer.
    ZOLT_CHECK_POINTER(resultTransform);
    return Qon::CallAtBoundary([&] {
        const HRESULT shown = VisibleOrBound();
        if (shown != S_OK)
            return FAILED(shown) ? shown : S_OK;
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        double factor = 1.0;
        double value = 0.0;
        const unsigned refusals = NestingGuard::Refusals();
        LONG count = 0;
        m_ipGlyphText->get_TextDrawCount(&count);
        for (LONG i = 0; i < count; ++i) {
            LONG start = 0;
            ComPtr<IZKRTextDraw> draw;
            // A text draw that cannot be fetched or gives no coefficients is passed over, and the
            // estimate rests on the others.
            if (FAILED(m_ipGlyphText->get_TextDraw(i, &start, draw.Put())) || !draw)
                continue;
            double f = 1.0;
            double v = 0.0;
            if (FAILED(draw->QueryInflateCoefs(&f, &v)))
                continue;
            // The largest factor and the largest value are taken separately and may come from
            // different draws. Answers of (1, 3) and (2, 1) give (2, 3), which covers both; the
            // starting 1 and 0 keep the box from shrinking.
            factor = std::max(factor, f);
            value = std::max(value, v);
        }
        if (NestingGuard::Refusals() != refusals)
            return nesting.Failure();
        const Trelmar::DRect frame = PlacementFrame();
        if (frame.IsEmpty())
            return S_OK;
        const Trelmar::DPoint origin{0.0, 0.0};
        Trelmar::Transformation2D g;
        // Also lays the glyph out if the cache is stale, so the UpdateBBox call further down
        // normally just reads the cache.
        HRESULT hr = GetGlyphTransformation(&frame, &origin, true, transform, &g);
        if (FAILED(hr))
            return hr;
        Trelmar::DRect box;
        double advanceMin = 0.0;
        double advanceMax = 0.0;
        hr = UpdateBBox(&box, advanceMin, advanceMax);
        if (FAILED(hr))
            return hr;
        // Grown in glyph coordinates, before the mapping, so that the frame's scale and the
        // caller's transformation act on the margin too.
        box.Inflate(factor, value);
        if (!box.IsEmpty())
            *pRect = g.ApplyToRect(box);
        resultTransform->SetIdentity();
        return S_OK;
    });
}

// --- drawing ---

HRESULT ZKRCharacterMarkerSymbol::DrawGlyph(IZKRCanvas* canvas) {
    const bool exporting = IsExportCanvas(canvas, false, false, false);
    if (exporting)
        DisableMarkerAsFill(canvas);
    const bool asPolygons = IsExportConvertMarkerToPolygon(canvas);
    bool grouping = false;
    // Grouping is asked for only when an export canvas takes the glyph as text. If the engine or
    // its setting cannot be had, grouping stays off and the glyph is drawn plainly.
    if (exporting && !asPolygons) {
        ComPtr<IZKREngine> engine;
        VARIANT_BOOL groups = VARIANT_FALSE;
        if (SUCCEEDED(canvas->get_Engine(engine.Put())) && engine &&
            SUCCEEDED(engine->get_ExportGrouping(&groups)))
            grouping = groups != VARIANT_FALSE;
    }
    if (!grouping)
        return canvas->DrawCurrentText(asPolygons ? VARIANT_TRUE : VARIANT_FALSE);
    // The glyph goes into a group named after its character.
    Qon::BString name;
    m_ipGlyphText->Call7(name.Put());
    BeginGroup(canvas, c_GlyphGroup, 0, name.Get());
    // The code is held until the group is closed, so a failing draw still leaves BeginGroup and
    // EndGroup paired.
    const HRESULT hr = canvas->DrawCurrentText(VARIANT_FALSE);
    EndGroup(canvas);
    return hr;
}

// Places and draws one glyph inside a stack of guards. Their declaration order is part of the
// logic, because C++ destroys them in reverse, on early returns as well.
HRESULT ZKRCharacterMarkerSymbol::DrawMarkerInternal(IZKRCanvas* canvas, double x, double y,
                                                     const Trelmar::Transformation2D* transform,
                                                     LONG) {
    return Qon::CallAtBoundary([&] {
        // Entered first, so that a glyph that leads back here stops at the
        // bound before it is placed.
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        const HRESULT shown = VisibleOrBound();
        if (shown != S_OK)
            return FAILED(shown) ? shown : S_OK;
        if (canvas == nullptr) {
            ZOLT_REPORT("piCanvas");
            return E_POINTER;
        }
        const unsigned refusals = NestingGuard::Refusals();
        HRESULT hr = S_OK;
        {
            // The local transformation is begun before the marker transformation is applied and
            // the text transformation read, since the canvas hands out the current one.
            auto local = BeginMarkerTransformation(canvas);
            Trelmar::DPoint placed{x, y};
            auto location = BeginCurrentMarkerLocation(canvas, placed);
            HRESULT scoped = S_OK;
            TextScopeGuard scope(canvas, &scoped);
            if (FAILED(scoped))
                return scoped;
            ZKRMarkerTransformationInfo info;
            CalculateMarkerTransformation(canvas, placed, transform, info);
            ApplyMarkerTransformation(canvas, info);
            Trelmar::Transformation2D textTransformation;
            canvas->get_TextTransformation(&textTransformation);
            CurrentTextGuard text(canvas);
            hr = canvas->SetCharacterText(m_ipGlyphText.Get(), m_ipTextOption.Get(),
                                          &textTransformation, VARIANT_TRUE, VARIANT_FALSE);
            // The guard is told the result before it is tested, so on a failure it knows that the
            // canvas took no text and there is none to clear.
            text.Accepted(hr);
            if (FAILED(hr)) {
                ZOLT_REPORT("0");
                return hr;
            }
            HRESULT saved = S_OK;
            CanvasStateGuard state(canvas, &saved, !SavesCanvasState());
            hr = DrawGlyph(canvas);
            // The state is restored, the text cleared, the scope ended, the
            // location and the local transformation popped, in that order.
        }
        // A paint symbol that led back here was stopped at the bound below.
        if (NestingGuard::Refusals() != refusals)
            return nesting.Failure();
        return hr < 0 ? hr : S_OK;
    });
}

// Draws the same prepared glyph at each point. The visibility test comes before the flags and
// pointer tests, so an invisible marker answers S_OK even for arguments that are refused
// otherwise.
HRESULT ZKRCharacterMarkerSymbol::DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* piMP,
                                                        LONG flags) {
    return Qon::CallAtBoundary([&] {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        const HRESULT shown = VisibleOrBound();
        if (shown != S_OK)
            return FAILED(shown) ? shown : S_OK;
        if (flags > 0)
            return ZKR_E_OUTOFRANGE;
        ZOLT_CHECK_POINTER(piMP);
        if (canvas == nullptr) {
            ZOLT_REPORT("piCanvas");
            return E_POINTER;
        }
        if (piMP->IsEmpty(nullptr) == S_OK)
            return S_OK;
        const unsigned refusals = NestingGuard::Refusals();
        HRESULT result = S_OK;
        {
            HRESULT scoped = S_OK;
            TextScopeGuard scope(canvas, &scoped);
            if (FAILED(scoped))
                return scoped;
            auto local = BeginMarkerTransformation(canvas);
            ComPtr<IZKRPointEnum> points;
            HRESULT hr = piMP->get_Points(points.Put());
            if (FAILED(hr))
                return hr;
            if (!points)
                return S_OK;
            // The glyph is prepared once, in the marker's own coordinates,
            // before the first point: the current text then lives inside
            // the local transformation and outside every point's state and
            // the saved state.
            Trelmar::Transformation2D textTransformation;
            canvas->get_TextTransformation(&textTransformation);
            CurrentTextGuard text(canvas);
            hr = canvas->SetCharacterText(m_ipGlyphText.Get(), m_ipTextOption.Get(),
                                          &textTransformation, VARIANT_TRUE, VARIANT_FALSE);
            text.Accepted(hr);
            if (FAILED(hr))
                return hr;
            HRESULT saved = S_OK;
            CanvasStateGuard state(canvas, &saved, !SavesCanvasState());
            const VARIANT_BOOL asPolygons =
                IsExportConvertMarkerToPolygon(canvas) ? VARIANT_TRUE : VARIANT_FALSE;
            uint16_t sincePoll = 0;
            Trelmar::DPoint point;
            VARIANT_BOOL valid = VARIANT_FALSE;
            for (hr = points->First(&point, &valid); SUCCEEDED(hr) && valid;
                 hr = points->Next(&point, &valid)) {
                HRESULT drawn = S_OK;
                {
                    Trelmar::DPoint placed = point;
                    // The location lives in the inner block, so it is popped before the result is
                    // tested and before the next point; otherwise the locations would pile up and
                    // offset later markers.
                    auto location = BeginCurrentMarkerLocation(canvas, placed);
                    ZKRMarkerTransformationInfo info;
                    CalculateMarkerTransformation(canvas, placed, nullptr, info);
                    ApplyMarkerTransformation(canvas, info);
                    drawn = canvas->DrawCurrentText(asPolygons);
                }
                // The first failing draw ends the loop; the points after it are not drawn, and the
                // glyphs already on the canvas stay.
                if (FAILED(drawn)) {
                    result = drawn;
                    break;
                }
                // The counter returns to zero at each poll, so the canvas is asked once per
                // c_MarkersPerPoll drawn points rather than for each one. A multipoint with fewer
                // points is never asked.
                if (++sincePoll == c_MarkersPerPoll) {
                    sincePoll = 0;
                    if (!canvas->Continue(0)) {
                        result = ZKR_E_CANCELED;
                        break;
                    }
                }
            }
            // The saved state, the current text, the local transformation
            // and the text scope end, in that order.
        }
        // Compared after the block has closed, so the canvas is back in its earlier state on this
        // path too. A refusal takes precedence over the loop's own result, cancellation included.
        if (NestingGuard::Refusals() != refusals)
            return nesting.Failure();
        return result;
    });
}

}  // namespace ZKR
