// The graphic's queries: bounds estimate, bounds on a canvas, text-fit
// value, z range, emptiness, hit and intersection tests, and visual
// snapping. Each answer is gathered from the primitives' symbols and text
// painters and then widened by the graphic's halo and shadow where they
// change it. Nothing in the graphic changes.
#include <cmath>
#include <limits>
#include <vector>

#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/canvas/IZKRTransformationChain.h"
#include "graphics/ZKRGraphic.h"
#include "host/CancelTracker.h"
#include "ostrivel/IZKRMarkerGraphics.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"
#include "symbols/AutoAlignToMapRotation.h"

namespace ZKR {

namespace {

// Answers questions about a graphic by asking each primitive's symbol or text painter and
// combining the replies. The bounds methods unite rectangles and then widen them through
// GrowByHaloAndShadow. HitTest, IsIntersecting and VisualSnap first rule out a graphic for which
// IsEmpty holds, and the first two then describe the test to the canvas's transformation chain
// before walking the list. Except in the estimate and the z range, a success from a part is
// accepted only if the nesting guard's refusal count has not moved.
constexpr DWORD c_CreationContext = 0x17;
constexpr uint32_t c_ChainHitTest = 1;
constexpr uint32_t c_ChainIntersectionTest = 2;

// Tells the canvas's transformation chain what is being tested; a canvas
// without a chain gets nothing.
void HandChainRecord(IZKRCanvas* canvas, const ZKRChainQueryRecord& record) {
    ComPtr<IZKRTransformationChain> chain;
    canvas->get_TransformationChain(chain.Put());
    if (chain)
        chain->Query7(&record);
}

void ExpandByTriples(const std::vector<double>& xyz, double* zMin, double* zMax) {
    // The array holds x, y, z triples, so the z values sit at 2, 5, 8 and so on. From a range of 0
    // to 0, z values 5, NaN and -3 give -3 to 5.
    for (size_t i = 2; i < xyz.size(); i += 3) {
        const double z = xyz[i];
        // A NaN on either side compares false and changes nothing.
        if (z < *zMin)
            *zMin = z;
        if (z > *zMax)
            *zMax = z;
    }
}

void ExpandByPath(IZKRPath* path, double* zMin, double* zMax) {
    LONG count = 0;
    path->get_PointCount(&count);
    if (count <= 0)
        return;
    // Filled with NaN in advance, so a point whose z the path does not write leaves the range
    // alone.
    std::vector<double> xyz(static_cast<size_t>(count) * 3,
                            std::numeric_limits<double>::quiet_NaN());
    // The path call needs this array, but its contents play no part in the range.
    std::vector<LONG> flags(static_cast<size_t>(count), 0);
    path->QueryPointsZ(xyz.data(), flags.data(), count);
    ExpandByTriples(xyz, zMin, zMax);
}

// The stop rule of a walk over children: a cancellation, or the nesting
// bound refused somewhere below since `refusals` was read.
bool NestingHitBelow(unsigned refusals) {
    // A comparison for change and not for a particular value, since refusals may have been counted
    // before this walk began.
    return NestingGuard::Refusals() != refusals;
}

}  // namespace

void ZKRGraphic::GrowByHaloAndShadow(Trelmar::DRect* rect) const {
    // An empty rectangle has no meaningful edges, and widening it could make it look like real
    // bounds.
    if (rect->IsEmpty())
        return;
    // The halo is added before the shadow because the shadow is drawn with the halo's shape. A
    // rectangle of 0 to 10 on both axes, with halo size 2 and offset (3, -1), becomes -2 to 15 in
    // x and -3 to 12 in y.
    if (HaloShown()) {
        rect->xmin -= m_haloSize;
        rect->ymin -= m_haloSize;
        rect->xmax += m_haloSize;
        rect->ymax += m_haloSize;
    }
    if (ShadowShown()) {
        if (m_shadowOffsetX >= 0)
            rect->xmax += m_shadowOffsetX;
        else
            rect->xmin += m_shadowOffsetX;
        if (m_shadowOffsetY >= 0)
            rect->ymax += m_shadowOffsetY;
        else
            rect->ymin += m_shadowOffsetY;
    }
}

// Estimates the bounds through helper graphics objects. A part whose estimate fails is left out of
// the union, and a cancellation ends the walk with what was gathered; both still answer S_OK. Only
// the nesting bound and a helper that cannot be created make the call itself fail.
HRESULT ZKRGraphic::QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                          Trelmar::Transformation2D* transform,
                                          Trelmar::DRect* rect) {
    ZOLT_CHECK_POINTER(rect);
    rect->SetEmpty();
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // Made on first need and re-targeted for every primitive of this call.
    ComPtr<IZKRSymbolMarkerGraphics> symbolGraphics;
    // Separate from the symbol helper because text is assigned with its geometry type and a
    // painter as content.
    ComPtr<IZKRTextMarkerGraphics> textGraphics;
    HRESULT last = S_OK;
    for (const Primitive& entry : m_primitives) {
        if (last == ZKR_E_CANCELED)
            break;
        if (entry.symbol && entry.geometry) {
            if (!symbolGraphics) {
                const HRESULT hr =
                    QonCreateInstance(CLSID_ZKRSymbolMarkerGraphics, nullptr, c_CreationContext,
                                      iid_of<IZKRSymbolMarkerGraphics>(), symbolGraphics.PutVoid());
                if (FAILED(hr))
                    return hr;
                // Creation may report success and yet give no object, so the pointer is checked
                // before its first use.
                if (!symbolGraphics)
                    return E_FAIL;
            }
            // Geometry and content are both replaced before each query; otherwise the helper would
            // still measure part of the previous primitive.
            symbolGraphics->AssignGeometry(entry.geometry.Get());
            symbolGraphics->putref_Content(entry.symbol.Get());
            Trelmar::DRect bounds;
            last = symbolGraphics->QueryBoundsEstimateEx(estimate, transform, &bounds);
            if (SUCCEEDED(last))
                rect->Union(bounds);
            if (last == ZKR_E_CANCELED)
                break;
        }
        if (entry.textPainter && entry.textGeometry) {
            if (!textGraphics) {
                const HRESULT hr =
                    QonCreateInstance(CLSID_ZKRTextMarkerGraphics, nullptr, c_CreationContext,
                                      iid_of<IZKRTextMarkerGraphics>(), textGraphics.PutVoid());
                if (FAILED(hr))
                    return hr;
                if (!textGraphics)
                    return E_FAIL;
            }
            textGraphics->SetGeometry(entry.textGeometry.Get(), entry.textGeometryType);
            textGraphics->putref_Content(entry.textPainter.Get());
            Trelmar::DRect bounds;
            last = textGraphics->QueryBoundsEstimateEx(estimate, transform, &bounds);
            if (SUCCEEDED(last))
                rect->Union(bounds);
        }
    }
    GrowByHaloAndShadow(rect);
    return S_OK;
}

// Unites the bounds as drawn on the given canvas. Unlike the estimate, the first failing part ends
// the call, and the rectangle then holds the parts so far without halo or shadow.
HRESULT ZKRGraphic::QueryBounds(IZKRCanvas* canvas, zoltZKRBoundsType boundsType,
                                Trelmar::DRect* rect) {
    ZOLT_CHECK_POINTER(rect);
    rect->SetEmpty();
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    for (const Primitive& entry : m_primitives) {
        if (entry.symbol && entry.geometry) {
            Trelmar::DRect bounds;
            HRESULT hr = entry.symbol->QueryBounds(canvas, entry.geometry.Get(), boundsType,
                                                   entry.layer, &bounds);
            if (SUCCEEDED(hr) && NestingHitBelow(refusals))
                hr = NestingGuard::Failure();
            if (FAILED(hr))
                return hr;
            rect->Union(bounds);
        }
        if (entry.textPainter && entry.textGeometry) {
            // The painter is given the graphic's text option before measuring, as it is before
            // drawing, so both work from the same setting.
            entry.textPainter->put_CanvasTextOption(m_textPainterOption);
            Trelmar::DRect bounds;
            HRESULT hr = entry.textPainter->QueryBounds(
                canvas, entry.textGeometry.Get(), entry.textGeometryType, boundsType, &bounds);
            if (SUCCEEDED(hr) && NestingHitBelow(refusals))
                hr = NestingGuard::Failure();
            if (FAILED(hr))
                return hr;
            rect->Union(bounds);
        }
    }
    GrowByHaloAndShadow(rect);
    return S_OK;
}

// With no text primitive the value stays 0 and the answer is S_OK.
HRESULT ZKRGraphic::QueryTextBounds(IZKRCanvas* canvas, double* value) {
    if (value == nullptr)
        return E_INVALIDARG;
    *value = 0.0;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    HRESULT result = S_OK;
    for (const Primitive& entry : m_primitives) {
        if (!entry.textPainter || !entry.textGeometry)
            continue;
        entry.textPainter->put_CanvasTextOption(m_textPainterOption);
        // Every text primitive writes into the same value: the last counts.
        result = entry.textPainter->QueryAreaFitFactor(canvas, entry.textGeometry.Get(),
                                                       entry.textGeometryType, value);
        if (FAILED(result))
            return result;
    }
    return result;
}

// Widens a range the caller has already started and never resets it, so several graphics can share
// one range. Only the main geometries count; text geometries are not read.
HRESULT ZKRGraphic::ExpandZRange(double* zMin, double* zMax) {
    if (zMin == nullptr || zMax == nullptr)
        return S_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    for (const Primitive& entry : m_primitives) {
        if (!entry.geometry)
            continue;
        // The geometry kinds are tried in turn, and a geometry that is none of the three leaves
        // the range unchanged.
        if (ComPtr<IZKRPath> path = entry.geometry.As<IZKRPath>()) {
            ExpandByPath(path.Get(), zMin, zMax);
        } else if (ComPtr<IZKRMultiPath> multi = entry.geometry.As<IZKRMultiPath>()) {
            LONG paths = 0;
            multi->get_PathCount(&paths);
            for (LONG i = 0; i < paths; ++i) {
                ComPtr<IZKRPath> part;
                multi->get_Path(i, part.Put());
                if (part)
                    ExpandByPath(part.Get(), zMin, zMax);
            }
        } else if (ComPtr<IZKRMultiPoint> points = entry.geometry.As<IZKRMultiPoint>()) {
            LONG count = 0;
            points->Query25(&count);
            if (count > 0) {
                std::vector<double> xyz(static_cast<size_t>(count) * 3,
                                        std::numeric_limits<double>::quiet_NaN());
                // The points go into a NaN-filled buffer as for paths, so heights not written are
                // ignored.
                points->QueryPointsZ(xyz.data(), count);
                ExpandByTriples(xyz, zMin, zMax);
            }
        }
    }
    return S_OK;
}

// A graphic is non-empty as soon as one part could show something: a visible symbol on a non-empty
// geometry, or a painter with text on a non-empty text geometry. No primitives at all means empty.
bool ZKRGraphic::IsEmpty() const {
    for (const Primitive& entry : m_primitives) {
        if (entry.symbol) {
            // The starting values all lean towards empty, so a missing geometry, or a query that
            // writes nothing, does not make the part count as visible.
            SHORT visible = VARIANT_FALSE;
            entry.symbol->IsVisible(&visible);
            SHORT emptyGeometry = VARIANT_TRUE;
            if (entry.geometry)
                entry.geometry->IsEmpty(&emptyGeometry);
            if (visible != VARIANT_FALSE && emptyGeometry == VARIANT_FALSE)
                return false;
        }
        if (entry.textPainter) {
            SHORT noText = VARIANT_TRUE;
            entry.textPainter->get_IsEmpty(&noText);
            SHORT emptyText = VARIANT_TRUE;
            if (entry.textGeometry)
                entry.textGeometry->IsEmpty(&emptyText);
            if (noText == VARIANT_FALSE && emptyText == VARIANT_FALSE)
                return false;
        }
    }
    return true;
}

// Tests the graphic itself and then, if that misses, its shadow. The flag carries the answer and
// the result repeats it, S_OK for a hit and S_FALSE for a miss.
HRESULT ZKRGraphic::HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                            SHORT* pbYesNo) {
    ZOLT_CHECK_POINTER(pbYesNo);
    *pbYesNo = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    // IsEmpty can only say yes or no, so a nesting refusal inside it shows up only in the count
    // and is turned into a failure here.
    if (IsEmpty())
        return NestingHitBelow(refusals) ? NestingGuard::Failure() : S_FALSE;
    // Checked after the empty exit, so an empty graphic answers S_FALSE even when given no canvas
    // or point.
    ZOLT_CHECK_POINTER(canvas);
    ZOLT_CHECK_POINTER(point);
    HRESULT r = HitTestPrimitives(point, tolerance, canvas, pbYesNo);
    if (FAILED(r) && r != E_NOTIMPL)
        return r;
    if (*pbYesNo != VARIANT_FALSE)
        return S_OK;
    if (!ShadowShown())
        return S_FALSE;
    // The point moves back by the offset instead of the graphic moving forward. With offset (3,
    // -1), the point (13, 5) is tested as (10, 6).
    Trelmar::DPoint moved(point->x - m_shadowOffsetX, point->y - m_shadowOffsetY);
    r = HitTestPrimitives(&moved, tolerance, canvas, pbYesNo);
    if (FAILED(r) && r != E_NOTIMPL)
        return r;
    return *pbYesNo != VARIANT_FALSE ? S_OK : S_FALSE;
}

HRESULT ZKRGraphic::HitTestPrimitives(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                                      SHORT* pbYesNo) {
    ZOLT_CHECK_POINTER(canvas);
    ZOLT_CHECK_POINTER(pbYesNo);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // The halo widens the reach of the test: tolerance 2 and halo size 3 give 5. The parameter is
    // a local copy, so the second call for the shadow starts from the caller's value again.
    if (HaloShown())
        tolerance += m_haloSize;
    // The same alignment is in force while drawing, so parts are tested where they appear; it
    // lasts until the method returns.
    const AutoAlignToMapRotation align(canvas, m_alignToMapRotation);
    ZKRChainQueryRecord record;
    record.kind = c_ChainHitTest;
    record.point = *point;
    record.test = nullptr;
    record.tolerance = tolerance;
    // Handed over before the first part is asked, with the tolerance already widened by the halo.
    HandChainRecord(canvas, record);
    const unsigned refusals = NestingGuard::Refusals();
    // After each part's call: true when the test is decided (`*result` set).
    const auto decided = [&](HRESULT r, SHORT flag, HRESULT* result) {
        if (SUCCEEDED(r) && NestingHitBelow(refusals))
            r = NestingGuard::Failure();
        // A part that does not implement the test is passed over, but its flag still counts if it
        // was set.
        if (FAILED(r) && r != E_NOTIMPL) {
            *result = r;
            return true;
        }
        if (flag != VARIANT_FALSE) {
            *pbYesNo = VARIANT_TRUE;
            *result = S_OK;
            return true;
        }
        return false;
    };
    HRESULT result = S_FALSE;
    for (const Primitive& entry : m_primitives) {
        if (entry.symbol && entry.geometry) {
            SHORT flag = VARIANT_FALSE;
            const HRESULT r = entry.symbol->HitTest(point, tolerance, canvas, entry.geometry.Get(),
                                                    entry.layer, &flag);
            if (decided(r, flag, &result))
                return result;
        }
        if (entry.textPainter && entry.textGeometry) {
            SHORT flag = VARIANT_FALSE;
            const HRESULT r = entry.textPainter->HitTest(
                point, tolerance, canvas, entry.textGeometry.Get(), entry.textGeometryType, &flag);
            if (decided(r, flag, &result))
                return result;
        }
    }
    return S_FALSE;
}

// Tests the parts against one geometry. A nonzero option asks for every part to answer yes, zero
// for at least one; the option is also passed on to each part.
HRESULT ZKRGraphic::IsIntersecting(IFiguronWrapper* test, IZKRCanvas* canvas, SHORT option,
                                   SHORT* pbYesNo) {
    ZOLT_CHECK_POINTER(pbYesNo);
    *pbYesNo = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    if (IsEmpty())
        return NestingHitBelow(refusals) ? NestingGuard::Failure() : S_FALSE;
    ZOLT_CHECK_POINTER(canvas);
    const AutoAlignToMapRotation align(canvas, m_alignToMapRotation);
    ZKRChainQueryRecord record;
    record.kind = c_ChainIntersectionTest;
    // This test has no point, and NaN coordinates keep the record from naming a real position.
    record.point = Trelmar::DPoint(std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::quiet_NaN());
    record.test = test;
    record.tolerance = 0.0;
    HandChainRecord(canvas, record);
    const bool all = option != 0;
    // After each part's call: true when the answer is decided.
    const auto decided = [&](HRESULT r, HRESULT* result) {
        if (SUCCEEDED(r) && NestingHitBelow(refusals))
            r = NestingGuard::Failure();
        // E_NOTIMPL ends the walk here, unlike in the hit test, where such a part is skipped.
        if (FAILED(r)) {
            *result = r;
            return true;
        }
        // The walk ends at the first answer that settles the question: a no when all must match, a
        // yes when one is enough. With option 0 and answers no, yes, the second part decides and a
        // third is not asked.
        if (all != (*pbYesNo != 0)) {
            *result = *pbYesNo != 0 ? S_OK : S_FALSE;
            return true;
        }
        return false;
    };
    HRESULT result = S_OK;
    for (const Primitive& entry : m_primitives) {
        if (entry.symbol && entry.geometry &&
            decided(entry.symbol->IsIntersecting(test, 0.0, canvas, entry.geometry.Get(),
                                                 entry.layer, option, pbYesNo),
                    &result))
            return result;
        if (entry.textPainter && entry.textGeometry &&
            decided(entry.textPainter->IsIntersecting(test, 0.0, canvas, entry.textGeometry.Get(),
                                                      entry.textGeometryType, option, pbYesNo),
                    &result))
            return result;
    }
    // No part settled the question, so the last answer is that of all: yes when every part had to
    // match, no when one would have been enough.
    return *pbYesNo != 0 ? S_OK : S_FALSE;
}

// Offers each symbol primitive to the snap system, with the search tolerance widened by the halo
// for the length of the walk. Text primitives are not offered.
HRESULT ZKRGraphic::VisualSnap(IZKRSnapSystem2D* snapSystem) {
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    if (IsEmpty())
        return NestingHitBelow(refusals) ? NestingGuard::Failure() : S_FALSE;
    ZOLT_CHECK_POINTER(snapSystem);
    // Narrows the tolerance again on every exit, so that a failed or
    // cancelled walk leaves the request as it found it.
    class ToleranceWidening {
    public:
        ~ToleranceWidening() {
            // Without a halo nothing was widened and the pointer is null, so there is nothing to
            // take back.
            if (m_internal)
                m_internal->DecreaseTolerancePageBy(m_value);
        }
        void Widen(IZKRSnapSystem2DInternal2* internal, double value) {
            // The value is stored alongside the interface so that exactly the amount added is
            // removed later.
            internal->IncreaseTolerancePageBy(value);
            m_internal = internal;
            m_value = value;
        }

    private:
        // Holds its own reference, because the pointer used to widen goes out of scope before the
        // walk begins.
        ComPtr<IZKRSnapSystem2DInternal2> m_internal;
        double m_value = 0.0;
    } widening;
    if (HaloShown()) {
        ComPtr<IZKRSnapSystem2DInternal2> internal;
        snapSystem->QueryInterface(iid_of<IZKRSnapSystem2DInternal2>(), internal.PutVoid());
        // The internal interface is required only for a graphic with a halo; others snap without
        // it.
        if (!internal)
            return E_NOINTERFACE;
        widening.Widen(internal.Get(), m_haloSize);
    }
    for (const Primitive& entry : m_primitives) {
        // The tracker is fetched again and asked before every primitive, so a long list can be
        // interrupted between two entries.
        ComPtr<ICancelTracker> tracker;
        snapSystem->get_CancelTracker(tracker.Put());
        if (tracker) {
            VARIANT_BOOL stop = VARIANT_FALSE;
            tracker->Continue(&stop);
            if (stop != VARIANT_FALSE)
                return ZKR_E_CANCELED;
        }
        if (entry.symbol && entry.geometry) {
            HRESULT r = entry.symbol->VisualSnap(snapSystem, entry.geometry.Get(), entry.layer);
            if (SUCCEEDED(r) && NestingHitBelow(refusals))
                r = NestingGuard::Failure();
            // A symbol without snapping support is skipped; any other failure ends the walk, and
            // the widening is undone on the way out.
            if (FAILED(r) && r != E_NOTIMPL)
                return r;
        }
    }
    // What the graphic offers is in the snap system's stored objects.
    return S_FALSE;
}

}  // namespace ZKR
