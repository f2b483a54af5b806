/*
 * Places markers at a fixed step along paths or, for the fill paint op, on a grid over the
 * geometry's bounds. Both PlaceOn methods go through Place, which records the call, picks the walk
 * and lets a PositionReporter hand the positions to the callback in batches. The settings drive
 * the walks and are what Duplicate, Load and Save carry over. Call records and scripted results
 * stay with the one object. A scripted result makes the named method return early with the given
 * code.
 */
#include "engine/placement/ReferenceMarkerPlacement.h"

#include <cmath>
#include <cstdint>

#include "engine/geometry/PathFigures.h"
#include "engine/geometry/PathObject.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// Written first in the block and passed to ReadBlockVersion on loading.
constexpr int16_t c_Version = 1;

// The walks rely on this: a step of 0 would keep WalkPath at the same distance forever, and
// WalkGrid divides by it. NaN and infinity fail isfinite.
bool UsableStep(double step) {
    return std::isfinite(step) && step > 0.0;
}

// Hands positions to the callback in batches and ends the placement. The
// reporter holds a reference on the callback for the walk and releases it
// when it goes, so the placement keeps none after the call.
class PositionReporter {
public:
    // The batch size must be positive, which SetBatchSize and Load check before storing one.
    PositionReporter(IZKRMarkerPlacementCallback* callback,
                     const ReferenceMarkerPlacement::Settings& s)
        : m_callback(callback), m_batchSize(static_cast<size_t>(s.batchSize)), m_skip(s.skipCount) {
        m_batch.reserve(m_batchSize);
    }

    // False once the walk is to end: a stop flag or a failing call.
    bool Going() const { return !m_stopped && SUCCEEDED(m_hr); }

    // Does not test Going itself; the walks do so before each call. With a batch size of 3, seven
    // positions go out as 3, 3 and, from Finish, 1.
    void Add(const Trelmar::Transformation2D& position) {
        m_batch.push_back(position);
        if (m_batch.size() == m_batchSize)
            Flush();
    }

    // The rest of the positions, then EndPlacement (TRUE) unless a call failed.
    HRESULT Finish() {
        if (Going())
            Flush();
        // A stop flag is not a failure: the placement still ends with EndPlacement(TRUE), while a
        // failed call suppresses it.
        if (SUCCEEDED(m_hr))
            m_hr = Call(m_callback->EndPlacement(VARIANT_TRUE));
        return m_hr;
    }

private:
    void Flush() {
        if (m_batch.empty())
            return;
        SHORT stop = VARIANT_FALSE;
        m_hr = Call(
            m_callback->PlaceMarkers(m_batch.data(), static_cast<LONG>(m_batch.size()), &stop));
        m_batch.clear();
        m_stopped = stop != VARIANT_FALSE;
        // A stop or failure from PlaceMarkers also suppresses Skip. The count is just passed on to
        // the callback; the walk itself leaves out no positions for it.
        if (!Going() || m_skip == 0)
            return;
        stop = VARIANT_FALSE;
        m_hr = Call(m_callback->Skip(m_skip, &stop));
        m_stopped = stop != VARIANT_FALSE;
    }

    // Turns other success codes, such as S_FALSE, into S_OK, so that Place does not pass a
    // callback's own success code to its caller.
    static HRESULT Call(HRESULT hr) { return FAILED(hr) ? hr : S_OK; }

    ComPtr<IZKRMarkerPlacementCallback> m_callback;
    const size_t m_batchSize;
    const LONG m_skip;
    std::vector<Trelmar::Transformation2D> m_batch;
    bool m_stopped = false;
    HRESULT m_hr = S_OK;
};

// translate(p) * rotate(direction (c, s)); 0 - s keeps a zero term positive.
Trelmar::Transformation2D Position(const Trelmar::DPoint& p, double c, double s) {
    // At (10, 0) heading along +y, c = 0 and s = 1 give {0, -1, 10, 1, 0, 0}.
    return {c, 0.0 - s, p.x, s, c, p.y};
}

// Positions every `step` along the figures of one path.
HRESULT WalkPath(IZKRPath* path, double step, PositionReporter& reporter) {
    Trelmar::SimplePath simple;
    const HRESULT hr = zolt::engine::PathObject::ReadSimple(path, &simple);
    if (FAILED(hr))
        return hr;
    for (zolt::engine::Figure& figure : zolt::engine::FlattenToFigures(simple, 0.0)) {
        std::vector<Trelmar::DPoint>& points = figure.points;
        // The closing side is walked like the others, so the first point is repeated at the end
        // unless the figure already has it there.
        if (figure.closed && points.size() > 1 && !(points.back() == points.front()))
            points.push_back(points.front());
        // Distances restart with each figure but run on across its segments. With step 4 on (0,0),
        // (6,0), (6,6), the positions at 0 and 4 fall on the first segment; 8 falls 2 into the
        // second, at (6,2); 12 is the end point, added after the loop.
        double start = 0.0;  // distance of the current segment's start
        int64_t k = 0;       // index of the next position
        double c = 1.0;      // direction of the current segment
        double s = 0.0;
        Trelmar::DPoint end;
        bool any = false;
        for (size_t i = 0; i + 1 < points.size() && reporter.Going(); ++i) {
            const Trelmar::DPoint a = points[i];
            const Trelmar::DPoint b = points[i + 1];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            // A segment without length has no direction, and the division below would give NaN.
            // Skipping it leaves the distance unchanged.
            if (!std::isfinite(length) || length <= 0.0)
                continue;
            c = (b.x - a.x) / length;
            s = (b.y - a.y) / length;
            end = b;
            any = true;
            // The strict comparison leaves a position that falls on a corner to the next segment,
            // so it takes that segment's direction. Multiplying k by the step, instead of adding
            // the step repeatedly, keeps rounding errors from piling up.
            for (double at = double(k) * step; at < start + length && reporter.Going();
                 at = double(++k) * step) {
                const double along = at - start;
                reporter.Add(Position({a.x + along * c, a.y + along * s}, c, s));
            }
            start += length;
        }
        // The end of an open figure, when the steps reach it exactly (within
        // rounding); a closed figure ends where its first position is.
        const double slack = 1e-9 * std::fmax(1.0, start);
        // With step 0.1 and length 0.3, 3 * 0.1 comes out slightly above 0.3 and the loop stops
        // short; the slack of 1e-9 still admits the end point. `any` ensures that a segment has
        // set `end` and the direction.
        if (any && !figure.closed && reporter.Going() && double(k) * step <= start + slack)
            reporter.Add(Position(end, c, s));
        if (!reporter.Going())
            break;
    }
    // A failing callback is not reported here: the reporter keeps its code, and Finish returns it.
    return S_OK;
}

// The step-grid points within the bounds, row by row.
void WalkGrid(const Trelmar::DRect& bounds, double step, PositionReporter& reporter) {
    // Nothing is placed for such bounds, but Finish still ends the placement.
    if (bounds.IsEmpty() || !std::isfinite(bounds.xmin) || !std::isfinite(bounds.ymin) ||
        !std::isfinite(bounds.xmax) || !std::isfinite(bounds.ymax))
        return;
    // The grid is anchored at the origin, not at the corner of the bounds, so geometries with the
    // same step share one grid. For x from 3 to 25 and step 10, i0 = 1 and columns = 2 - 1 + 1 =
    // 2, giving x = 10 and 20.
    const double i0 = std::ceil(bounds.xmin / step);
    const double j0 = std::ceil(bounds.ymin / step);
    const double columns = std::floor(bounds.xmax / step) - i0 + 1.0;
    const double rows = std::floor(bounds.ymax / step) - j0 + 1.0;
    // Written as a negation so that NaN is refused too. The upper limit keeps the conversion to
    // int64_t in range. Bounds that lie between two grid lines give 0: for x from 3 to 7 and step
    // 10, 0 - 1 + 1.
    if (!(columns >= 1.0 && rows >= 1.0 && columns < 9e18 && rows < 9e18))
        return;
    // Covers the whole bounds, including grid points that lie outside the shape itself.
    for (int64_t r = 0; r < int64_t(rows) && reporter.Going(); ++r)
        for (int64_t q = 0; q < int64_t(columns) && reporter.Going(); ++q)
            reporter.Add(Trelmar::Transformation2D::Translation((i0 + double(q)) * step,
                                                                (j0 + double(r)) * step));
}

}  // namespace

ComPtr<ReferenceMarkerPlacement> ReferenceMarkerPlacement::Create() {
    return MakeComObject<ReferenceMarkerPlacement>();
}

// --- settings ----------------------------------------------------------------

void ReferenceMarkerPlacement::SetPaintOp(zoltZKRPaintOp paintOp) {
    // The setters here mark the object dirty even when the value is the one already held, unlike
    // StoreAndMark.
    m_settings.paintOp = paintOp;
    SetDirty();
}

void ReferenceMarkerPlacement::SetClipping(zoltZKRMarkerPlacementClipping clipping) {
    m_settings.clipping = clipping;
    SetDirty();
}

void ReferenceMarkerPlacement::SetFlattenCurves(bool flatten) {
    m_settings.flattenCurves = flatten;
    SetDirty();
}

void ReferenceMarkerPlacement::SetInflateCoefs(double scale, double addend) {
    m_settings.inflateScale = scale;
    m_settings.inflateAddend = addend;
    SetDirty();
}

void ReferenceMarkerPlacement::SetRotationMode(LONG mode) {
    m_settings.rotationMode = mode;
    SetDirty();
}

void ReferenceMarkerPlacement::SetAllowMarkerAsFill(bool allow) {
    m_settings.allowMarkerAsFill = allow;
    SetDirty();
}

HRESULT ReferenceMarkerPlacement::SetStep(double step) {
    // A refused step leaves both the setting and the dirty flag as they were.
    if (!UsableStep(step))
        return E_INVALIDARG;
    m_settings.step = step;
    SetDirty();
    return S_OK;
}

HRESULT ReferenceMarkerPlacement::SetBatchSize(LONG size) {
    // With 0, Add would not find its batch full and would collect the whole walk; a negative size
    // would become a huge size_t.
    if (size <= 0)
        return E_INVALIDARG;
    m_settings.batchSize = size;
    SetDirty();
    return S_OK;
}

void ReferenceMarkerPlacement::SetSkipCount(LONG count) {
    // 0 turns the Skip calls off.
    m_settings.skipCount = count;
    SetDirty();
}

// Keyed by the method name as passed to Scripted; a second code for the same name replaces the
// first. Scripted tests for presence, not for failure, so a scripted S_OK also ends the method
// early, with its outputs not filled in.
void ReferenceMarkerPlacement::ScriptFailure(const std::string& operation, HRESULT code) {
    m_failures[operation] = code;
}

std::optional<HRESULT> ReferenceMarkerPlacement::Scripted(const char* operation) const {
    const auto it = m_failures.find(operation);
    if (it == m_failures.end())
        return std::nullopt;
    return it->second;
}

// --- IZKRMarkerPlacement -----------------------------------------------------

HRESULT ReferenceMarkerPlacement::get_PaintOp(zoltZKRPaintOp* pPaintOp) {
    ZOLT_CHECK_POINTER(pPaintOp);
    if (auto code = Scripted("get_PaintOp"))
        return *code;
    *pPaintOp = m_settings.paintOp;
    return S_OK;
}

HRESULT ReferenceMarkerPlacement::get_Clipping(zoltZKRMarkerPlacementClipping* pClipping) {
    ZOLT_CHECK_POINTER(pClipping);
    if (auto code = Scripted("get_Clipping"))
        return *code;
    *pClipping = m_settings.clipping;
    return S_OK;
}

HRESULT ReferenceMarkerPlacement::PlaceOnPath(IZKRPath* path, Trelmar::DRect* rectOfInterest,
                                              double rotation, double value,
                                              IZKRMarkerPlacementCallback* callback) {
    ZOLT_CHECK_POINTER(path);
    ZOLT_CHECK_POINTER(callback);
    return Place(path, false, rectOfInterest, rotation, value, callback);
}

HRESULT ReferenceMarkerPlacement::PlaceOnMultiPath(IZKRMultiPath* multiPath,
                                                   Trelmar::DRect* rectOfInterest, double rotation,
                                                   IZKRMarkerPlacementCallback* callback) {
    ZOLT_CHECK_POINTER(multiPath);
    ZOLT_CHECK_POINTER(callback);
    // The multipath call has no value argument, so 0 is recorded.
    return Place(multiPath, true, rectOfInterest, rotation, 0.0, callback);
}

// `multiPath` must match the real type of `geometry`, because the static_casts below depend on it.
HRESULT ReferenceMarkerPlacement::Place(IZKRGeometry* geometry, bool multiPath,
                                        Trelmar::DRect* rectOfInterest, double rotation,
                                        double value, IZKRMarkerPlacementCallback* callback) {
    return Qon::CallAtBoundary([&]() -> HRESULT {
        MarkerPlacementCall call;
        call.multiPath = multiPath;
        geometry->QueryBounds(&call.geometryBounds);
        // Optional. The rectangle, the rotation and the value are recorded but do not affect the
        // walk.
        if (rectOfInterest)
            call.rectOfInterest = *rectOfInterest;
        call.rotation = rotation;
        call.value = value;
        // Recorded before the scripted result is looked up, so calls that are made to fail are
        // recorded as well.
        m_placementCalls.push_back(call);
        if (auto code = Scripted(multiPath ? "PlaceOnMultiPath" : "PlaceOnPath"))
            return *code;

        PositionReporter reporter(callback, m_settings);
        // Filling needs just the bounds, so a path and a multipath are treated alike.
        if (m_settings.paintOp == zoltZKRPaintOpFill) {
            WalkGrid(call.geometryBounds, m_settings.step, reporter);
            return reporter.Finish();
        }
        if (!multiPath) {
            const HRESULT hr =
                WalkPath(static_cast<IZKRPath*>(geometry), m_settings.step, reporter);
            // When the path cannot be read, Finish is skipped: positions still waiting are dropped
            // and EndPlacement is not called.
            return FAILED(hr) ? hr : reporter.Finish();
        }
        IZKRMultiPath* paths = static_cast<IZKRMultiPath*>(geometry);
        LONG count = 0;
        HRESULT hr = paths->get_PathCount(&count);
        // One reporter serves all the paths, so a batch may hold the end of one path and the start
        // of the next. A null path returned with success is passed over.
        for (LONG i = 0; SUCCEEDED(hr) && i < count && reporter.Going(); ++i) {
            ComPtr<IZKRPath> path;
            hr = paths->get_Path(i, path.Put());
            if (SUCCEEDED(hr) && path)
                hr = WalkPath(path.Get(), m_settings.step, reporter);
        }
        return FAILED(hr) ? hr : reporter.Finish();
    });
}

HRESULT ReferenceMarkerPlacement::get_FlattenCurves(short* pbFlatten) {
    ZOLT_CHECK_POINTER(pbFlatten);
    if (auto code = Scripted("get_FlattenCurves"))
        return *code;
    *pbFlatten = m_settings.flattenCurves ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ReferenceMarkerPlacement::QueryInflateCoefs(double* scale, double* addend) {
    ZOLT_CHECK_POINTER(scale);
    ZOLT_CHECK_POINTER(addend);
    if (auto code = Scripted("QueryInflateCoefs"))
        return *code;
    *scale = m_settings.inflateScale;
    *addend = m_settings.inflateAddend;
    return S_OK;
}

HRESULT ReferenceMarkerPlacement::Duplicate(IZKRMarkerPlacement** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    if (auto code = Scripted("Duplicate"))
        return *code;
    ComPtr<ReferenceMarkerPlacement> copy = Create();
    if (!copy)
        return E_OUTOFMEMORY;
    // Copies the settings directly, without the stream and class lookup that Clone uses. The copy
    // starts with no call records, no scripted results and a clear dirty flag.
    copy->m_settings = m_settings;
    *ppiCopy = copy.Detach();
    return S_OK;
}

HRESULT ReferenceMarkerPlacement::Scale(double factor) {
    return Qon::CallAtBoundary([&]() -> HRESULT {
        m_scaleCalls.push_back(factor);
        if (auto code = Scripted("Scale"))
            return *code;
        // 12 scaled by 0.5 gives 6. A factor that is zero, negative or NaN, or a product that
        // overflows, is refused and the old step stays. The other settings are not scaled.
        const double step = m_settings.step * factor;
        if (!UsableStep(step))
            return E_INVALIDARG;
        m_settings.step = step;
        SetDirty();
        return S_OK;
    });
}

HRESULT ReferenceMarkerPlacement::get_RotationMode(LONG* pMode) {
    ZOLT_CHECK_POINTER(pMode);
    if (auto code = Scripted("get_RotationMode"))
        return *code;
    *pMode = m_settings.rotationMode;
    return S_OK;
}

HRESULT ReferenceMarkerPlacement::get_AllowMarkerAsFill(short* pbAllow) {
    ZOLT_CHECK_POINTER(pbAllow);
    if (auto code = Scripted("get_AllowMarkerAsFill"))
        return *code;
    *pbAllow = m_settings.allowMarkerAsFill ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// --- IPersistStream ----------------------------------------------------------

HRESULT ReferenceMarkerPlacement::GetClassID(CLSID* clsid) {
    // The same identifier is in the class table of PlacementClassProvider.cpp, which is what lets
    // ZKRClone::Clone create an instance.
    ZOLT_CHECK_POINTER(clsid);
    *clsid = CLSID_ReferenceMarkerPlacement;
    return S_OK;
}

HRESULT ReferenceMarkerPlacement::Load(IStream* stream) {
    ZOLT_CHECK_POINTER(stream);
    int16_t version = 0;
    HRESULT hr = ReadBlockVersion(stream, c_Version, &version);
    int32_t paintOp = 0;
    int32_t clipping = 0;
    int16_t flatten = 0;
    int16_t allow = 0;
    // Collects the whole block first, so a truncated or unusable one leaves the object's settings
    // and dirty flag unchanged.
    Settings read;
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &paintOp);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &clipping);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &flatten);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &read.inflateScale);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &read.inflateAddend);
    // Read straight into the field, as are the batch size and skip count; Save writes the three as
    // int32_t, so the fields must keep that width.
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &read.rotationMode);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &allow);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &read.step);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &read.batchSize);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &read.skipCount);
    if (FAILED(hr))
        return hr;
    // The same limits as in SetStep and SetBatchSize, since a loaded block bypasses both.
    if (!UsableStep(read.step) || read.batchSize <= 0)
        return E_FAIL;
    read.paintOp = zoltZKRPaintOp(paintOp);
    read.clipping = zoltZKRMarkerPlacementClipping(clipping);
    read.flattenCurves = flatten != 0;
    read.allowMarkerAsFill = allow != 0;
    m_settings = read;
    // The settings now match the stream. Assign marks the object dirty again after its load.
    SetDirty(false);
    return S_OK;
}

// Order and widths must match Load field by field. After a failed write the remaining ones are
// skipped.
HRESULT ReferenceMarkerPlacement::Save(IStream* stream, BOOL clearDirty) {
    ZOLT_CHECK_POINTER(stream);
    const Settings& s = m_settings;
    HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, int32_t(s.paintOp));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, int32_t(s.clipping));
    // -1 is the 16-bit VARIANT_TRUE; Load takes a non-zero value as true.
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, int16_t(s.flattenCurves ? -1 : 0));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, s.inflateScale);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, s.inflateAddend);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, int32_t(s.rotationMode));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, int16_t(s.allowMarkerAsFill ? -1 : 0));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, s.step);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, int32_t(s.batchSize));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, int32_t(s.skipCount));
    // Reached after a failed write too, in which case the dirty flag stays and the error is
    // returned.
    return SaveCompleted(hr, clearDirty);
}

}  // namespace ZKR
