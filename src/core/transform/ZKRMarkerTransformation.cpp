/*
 * Keeps a marker's size, anchor and frame, and scales, copies and stores them. The frame has two
 * sources: an assigned one is returned as stored, otherwise InternalQueryFrame works it out on
 * each query. Scaling has two depths, one for offsets and absolute anchors alone and one that
 * includes the size. Loading accepts two frame layouts and touches the members only after the
 * whole block has been read.
 */
#include "core/transform/ZKRMarkerTransformation.h"

#include "engine/Results.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// Written in front of each block. Any change to the layout needs a higher number so that loading
// can branch on it.
constexpr int16_t c_TransformationVersion = 3;
// Blocks before this version store the frame first and its flag after it.
constexpr int16_t c_FlagFirstVersion = 2;

// The order xmin, ymin, xmax, ymax is part of the stored format and must match ReadRect. The first
// failure skips the remaining writes.
HRESULT WriteRect(IStream* stream, const Trelmar::DRect& r) {
    HRESULT hr = Qon::QonStreamWrite(stream, r.xmin);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, r.ymin);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, r.xmax);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, r.ymax);
    return hr;
}

// Fills the rectangle in place, so a failure can leave it partly read; the loader therefore passes
// a local.
HRESULT ReadRect(IStream* stream, Trelmar::DRect* r) {
    HRESULT hr = Qon::QonStreamReadExact(stream, &r->xmin);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &r->ymin);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &r->xmax);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &r->ymax);
    return hr;
}

}  // namespace

HRESULT ZKRMarkerTransformation::QueryFrame(Trelmar::DRect* pFrame) {
    ZOLT_CHECK_POINTER(pFrame);
    // The flag alone decides, so an assigned frame is returned even if it is empty.
    if (m_bFrameAssigned) {
        *pFrame = m_frame;
        return S_OK;
    }
    return InternalQueryFrame(pFrame);
}

HRESULT ZKRMarkerTransformation::AssignFrame(Trelmar::DRect* pFrame, short keepAspect) {
    ZOLT_CHECK_POINTER(pFrame);
    m_frame = *pFrame;
    m_bFrameAssigned = 1;
    const double fw = m_frame.xmax - m_frame.xmin;
    const double fh = m_frame.ymax - m_frame.ymin;
    // Keeping the aspect leaves the height alone and fits the width to it: a 40 by 20 frame with
    // height 10 gives 40 / 20 * 10 = 20. An empty frame or a zero side leaves the width unchanged,
    // which also avoids dividing by zero.
    if (keepAspect != 0 && !m_frame.IsEmpty() && fw != 0.0 && fh != 0.0) {
        double h = 0.0;
        get_Height(&h);
        put_Width(fw / fh * h);
    }
    return S_OK;
}

HRESULT ZKRMarkerTransformation::RecalculateFrame() {
    // Without an assigned frame there is nothing stale to refresh, because QueryFrame computes it
    // anew. Otherwise the computed frame overwrites the assigned one and the flag stays set.
    if (!m_bFrameAssigned)
        return S_OK;
    return InternalQueryFrame(&m_frame);
}

HRESULT ZKRMarkerTransformation::ResetFrame() {
    m_bFrameAssigned = 0;
    m_frame.SetEmpty();
    return S_OK;
}

// Point and units are set together because the units decide whether ScaleAnchor scales the point.
HRESULT ZKRMarkerTransformation::SetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits units) {
    ZOLT_CHECK_POINTER(pPoint);
    m_anchor = *pPoint;
    m_anchorUnits = units;
    return S_OK;
}

HRESULT ZKRMarkerTransformation::GetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits* pUnits) {
    ZOLT_CHECK_POINTER(pPoint);
    // Both pointers are checked before either is written, so a null one leaves the other output
    // untouched.
    ZOLT_CHECK_POINTER(pUnits);
    *pPoint = m_anchor;
    *pUnits = m_anchorUnits;
    return S_OK;
}

HRESULT ZKRMarkerTransformation::put_Height(double height) {
    // Setting the same height again does not raise the changed flag; put_Width follows the same
    // rule.
    if (m_height != height)
        m_bChanged = 1;
    m_height = height;
    return S_OK;
}

HRESULT ZKRMarkerTransformation::get_Height(double* pY) {
    ZOLT_CHECK_POINTER(pY);
    *pY = m_height;
    return S_OK;
}

HRESULT ZKRMarkerTransformation::put_Width(double width) {
    if (m_width != width)
        m_bChanged = 1;
    m_width = width;
    return S_OK;
}

HRESULT ZKRMarkerTransformation::get_Width(double* pX) {
    ZOLT_CHECK_POINTER(pX);
    *pX = m_width;
    return S_OK;
}

// With a factor of 2, an absolute anchor (3, 1) becomes (6, 2), while a relative one keeps its
// numbers.
void ZKRMarkerTransformation::ScaleAnchor(double factor) {
    // A relative anchor follows the size by itself; an absolute one must be scaled.
    if (m_anchorUnits == zoltZKRUnitsAbsolute)
        m_anchor = m_anchor * factor;
}

HRESULT ZKRMarkerTransformation::ScaleOffset(double factor) {
    // The qualified call reaches the base version directly. An unqualified one would run the
    // override below, which also scales the size and the anchor.
    ZKRMarkerTransformationBase::ScaleOffsetImpl(factor);
    ScaleAnchor(factor);
    return S_OK;
}

HRESULT ZKRMarkerTransformation::ScaleOffsetImpl(double factor) {
    ZKRMarkerTransformationBase::ScaleOffsetImpl(factor);
    // Through the accessors, so that a class with its own notion of size
    // scales the size it answers.
    double h = m_height;
    // Seeding the locals from the members leaves a usable size if a getter fails without writing.
    double w = m_width;
    get_Height(&h);
    get_Width(&w);
    put_Height(h * factor);
    put_Width(w * factor);
    ScaleAnchor(factor);
    return S_OK;
}

HRESULT ZKRMarkerTransformation::CopyTo(ZKRMarkerTransformationBase* pTarget) const {
    const HRESULT hr = ZKRMarkerTransformationBase::CopyTo(pTarget);
    if (FAILED(hr))
        return hr;
    // A target of another class receives only the base part, and the copy still succeeds.
    if (auto* target = dynamic_cast<ZKRMarkerTransformation*>(pTarget)) {
        target->m_width = m_width;
        target->m_height = m_height;
        target->m_anchor = m_anchor;
        target->m_anchorUnits = m_anchorUnits;
        target->m_bFrameAssigned = m_bFrameAssigned;
        target->m_frame = m_frame;
    }
    return S_OK;
}

// The frame is ignored, since the size here does not depend on it. Unlike the plain getters,
// either output may be null when the caller does not want it.
HRESULT ZKRMarkerTransformation::QuerySizeForFrame(const Trelmar::DRect*, double* width,
                                                   double* height) {
    if (width)
        *width = m_width;
    if (height)
        *height = m_height;
    return S_OK;
}

HRESULT ZKRMarkerTransformation::GetAnchorPointImpl(const Trelmar::DRect*, Trelmar::DPoint* anchor,
                                                    zoltZKRUnits* units) {
    if (anchor)
        *anchor = m_anchor;
    if (units)
        *units = m_anchorUnits;
    return S_OK;
}

HRESULT ZKRMarkerTransformation::SaveTransformation(IStream* stream) const {
    HRESULT hr = Qon::QonStreamWrite(stream, c_TransformationVersion);
    if (SUCCEEDED(hr))
        hr = SaveTransformationBase(stream);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_bFrameAssigned);
    // The rectangle is written only behind a set flag, so a block without a frame is four
    // coordinates shorter. The loader relies on the flag to know which form follows.
    if (SUCCEEDED(hr) && m_bFrameAssigned)
        hr = WriteRect(stream, m_frame);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_width);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_height);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_anchor.x);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_anchor.y);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, static_cast<uint32_t>(m_anchorUnits));
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ZKRMarkerTransformation::LoadTransformation(IStream* stream) {
    // Everything is read into locals first: a cut or failing stream leaves
    // the marker as it was.
    int16_t version = 0;
    HRESULT hr = ReadBlockVersion(stream, c_TransformationVersion, &version);
    if (FAILED(hr))
        return hr;
    BaseFields base;
    hr = ReadTransformationBase(stream, &base);
    if (FAILED(hr))
        return hr;

    uint8_t frameAssigned = 0;
    Trelmar::DRect frame;  // empty
    // Version 1 takes this branch and always holds a rectangle; versions 2 and 3 read the flag
    // first and the rectangle only if it is set.
    if (version < c_FlagFirstVersion) {
        // The old order: the frame, then its flag; the frame read is kept
        // even when the flag is clear.
        hr = ReadRect(stream, &frame);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &frameAssigned);
    } else {
        hr = Qon::QonStreamReadExact(stream, &frameAssigned);
        if (SUCCEEDED(hr) && frameAssigned)
            hr = ReadRect(stream, &frame);
    }
    if (FAILED(hr))
        return hr;

    double width = 0.0, height = 0.0;
    Trelmar::DPoint anchor;
    hr = Qon::QonStreamReadExact(stream, &width);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &height);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &anchor.x);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &anchor.y);
    if (FAILED(hr))
        return hr;
    // The units alone are read without a byte count, as stored blocks
    // expect: a short read keeps the bytes that arrived (the rest zero); a
    // failing stream still ends the load.
    uint32_t units = zoltZKRUnitsRelative;
    hr = Qon::QonStreamRead(stream, &units);
    if (FAILED(hr))
        return hr;

    // All reads have succeeded by now, so base fields and members change together.
    ApplyTransformationBase(base);
    // Any non-zero byte in the stream counts as set and is stored as 1.
    m_bFrameAssigned = frameAssigned != 0 ? 1 : 0;
    m_frame = frame;
    m_width = width;
    m_height = height;
    m_anchor = anchor;
    m_anchorUnits = static_cast<zoltZKRUnits>(units);
    return S_OK;
}

}  // namespace ZKR
