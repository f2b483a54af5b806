/*
 * Turns a marker's size, anchor, shear, rotation and offsets into matrices that map frame
 * coordinates to marker coordinates, and keeps the base settings in a stream. QuerySizeAndAnchor
 * asks the derived class for size and anchor, and Place adds shear, rotation and offsets; the
 * matrix and record builders both rest on these two, and the outline queries rest on
 * CalculateLocalMatrix. The cached cosine and sine have to follow the angle, so put_Rotation and
 * loading both refresh them. The property setters share one changed flag, raised when a value
 * really differs.
 */
#include "core/transform/ZKRMarkerTransformationBase.h"

#include <cmath>

#include "core/transform/MarkerMatrix.h"
#include "engine/Results.h"
#include "engine/canvas/ZKRMarkerLocalTransformationInfo.h"
#include "engine/geometry/Geometry.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_TransformationBaseVersion = 3;

// Stores `value` and raises `changed` when it differs (exact comparison).
template <class T>
void SetValue(T& field, T value, uint8_t& changed) {
    // An equal value leaves the flag alone instead of clearing it, so a change noted by an earlier
    // setter is not lost. NaN differs from itself, so storing it raises the flag each time.
    if (field != value)
        changed = 1;
    field = value;
}

}  // namespace

// Rotation() reads the cached cosine and sine, not the angle, so this has to run after m_rotation
// is written directly; otherwise the matrices keep the old direction.
void ZKRMarkerTransformationBase::SetRotationTerms() {
    const Trelmar::Transformation2D r = Trelmar::Transformation2D::Rotation(m_rotation);
    m_cos = r.m11;
    m_sin = r.m21;
}

Trelmar::Transformation2D ZKRMarkerTransformationBase::Shear() const {
    // With m_shearX 0.5 and m_shearY 0 the point (2, 4) becomes (2 + 0.5 * 4, 4) = (4, 4).
    return {1.0, m_shearX, 0.0, m_shearY, 1.0, 0.0};
}

Trelmar::Transformation2D ZKRMarkerTransformationBase::Rotation() const {
    return {m_cos, -m_sin, 0.0, m_sin, m_cos, 0.0};
}

Trelmar::Transformation2D ZKRMarkerTransformationBase::Place(
    const Trelmar::Transformation2D& m) const {
    // The rightmost factor acts first. The offsets are added after the product, so they are
    // neither sheared nor turned: with no shear, a quarter turn and offsets (1, 1), the point (8,
    // 5) goes to (-5, 8) and then to (-4, 9).
    Trelmar::Transformation2D placed = Rotation() * (Shear() * m);
    placed.dx += m_offsetX;
    placed.dy += m_offsetY;
    return placed;
}

ZKRMarkerTransformationBase::SizeAndAnchor ZKRMarkerTransformationBase::QuerySizeAndAnchor(
    const Trelmar::DRect* frame) {
    SizeAndAnchor result;
    // The results of both hooks are dropped, so a failing hook does not stop the matrix builders
    // or show in their return value.
    QuerySizeForFrame(frame, &result.width, &result.height);
    Trelmar::DPoint anchor;
    zoltZKRUnits units = zoltZKRUnitsRelative;
    GetAnchorPointImpl(frame, &anchor, &units);
    // Any unit other than absolute is taken as a fraction of the size, which is why the size is
    // queried first: a relative anchor (0.1, 0) on a 20 by 10 marker becomes (2, 0).
    result.anchor = units == zoltZKRUnitsAbsolute
                        ? anchor
                        : Trelmar::DPoint(anchor.x * result.width, anchor.y * result.height);
    return result;
}

HRESULT ZKRMarkerTransformationBase::CalculateLocalMatrix(const Trelmar::DRect* frame,
                                                          Trelmar::Transformation2D* matrix) {
    ZOLT_CHECK_POINTER(matrix);
    // Done before the frame test, so a null frame also returns S_OK with a usable matrix.
    matrix->SetIdentity();
    if (!frame || frame->IsEmpty())
        return S_OK;
    const SizeAndAnchor sa = QuerySizeAndAnchor(frame);
    // The frame is centred before it is scaled, so the anchor counts from the frame's centre, not
    // from a corner. For a frame from (0, 0) to (100, 50), size 20 by 10 and anchor (2, 0), the
    // corner (100, 50) goes to (50, 25), then (10, 5), then (8, 5) before Place acts.
    Trelmar::Transformation2D m = FrameScale(*frame, sa.width, sa.height) * FrameCentring(*frame);
    m.Append(Trelmar::Transformation2D::Translation(-sa.anchor.x, -sa.anchor.y));
    *matrix = Place(m);
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::CalculateLocalMatrixWithReference(
    const Trelmar::DRect* frame, const Trelmar::DRect* referenceFrame,
    Trelmar::Transformation2D* matrix) {
    ZOLT_CHECK_POINTER(matrix);
    // S_OK does not tell whether the matrix was written, so the caller has to give it a meaningful
    // value beforehand.
    if (!frame || !referenceFrame || frame->IsEmpty() || referenceFrame->IsEmpty())
        return S_OK;
    const SizeAndAnchor sa = QuerySizeAndAnchor(frame);
    Trelmar::Transformation2D scale;
    if (m_bTransformationFlag) {
        scale = FrameScale(*frame, sa.width, sa.height);
    } else {
        // One factor serves both axes, and the frame's own height plays no part in it. With marker
        // height 10 and reference height 200 the factor is 0.05, so a frame 50 high comes out 2.5
        // high and frames sharing a reference keep their relative sizes.
        const double k = ExtentFactor(sa.height, referenceFrame->ymax - referenceFrame->ymin);
        scale = Trelmar::Transformation2D::Scaling(k, k);
    }
    Trelmar::Transformation2D m = scale * FrameCentring(*frame);
    m.Append(Trelmar::Transformation2D::Translation(-sa.anchor.x, -sa.anchor.y));
    *matrix = Place(m);
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::CalculateFramelessLocalMatrix(
    const Trelmar::DRect* frame, Trelmar::Transformation2D* matrix) {
    ZOLT_CHECK_POINTER(matrix);
    // The frame serves only to find the size and the anchor. It goes to the hooks untested, so
    // unlike in CalculateLocalMatrix a null or empty frame does not end the call early.
    const SizeAndAnchor sa = QuerySizeAndAnchor(frame);
    *matrix = Place(Trelmar::Transformation2D::Translation(-sa.anchor.x, -sa.anchor.y));
    return S_OK;
}

// Size and placement build on what the record already holds, while rotation is replaced. Filling
// the same record twice would therefore scale it and shift it by the anchor twice.
void ZKRMarkerTransformationBase::FillRecordComponents(const Trelmar::DRect& frame,
                                                       ZKRMarkerLocalTransformationInfo* record) {
    const SizeAndAnchor sa = QuerySizeAndAnchor(&frame);
    record->size.Append(FrameScale(frame, sa.width, sa.height));
    record->placement.dx -= sa.anchor.x;
    record->placement.dy -= sa.anchor.y;
    // The placement already contains the rotation; the separate rotation component below repeats
    // the turn alone and must not be multiplied in again.
    record->placement = Place(record->placement);
    record->rotation = Rotation();
}

HRESULT ZKRMarkerTransformationBase::CalculateLocalTransformation(
    const Trelmar::DRect* frame, ZKRMarkerLocalTransformationInfo* record) {
    ZOLT_CHECK_POINTER(record);
    if (!frame || frame->IsEmpty())
        return S_OK;
    // Replaces the centring, whereas the variant with a reference shifts the one already in the
    // record.
    record->frameCentre = FrameCentring(*frame);
    FillRecordComponents(*frame, record);
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::CalculateLocalTransformationWithReference(
    const Trelmar::DRect* frame, const Trelmar::DRect* referenceFrame,
    ZKRMarkerLocalTransformationInfo* record) {
    ZOLT_CHECK_POINTER(record);
    if (!frame || !referenceFrame || frame->IsEmpty() || referenceFrame->IsEmpty())
        return S_OK;
    const Trelmar::DPoint c = frame->Center();
    record->frameCentre.dx -= c.x;
    record->frameCentre.dy -= c.y;
    // This factor uses the frame's height, not the marker's, because the size component already
    // brings the frame to the marker height. With frame 50, marker 10 and reference 200, size
    // gives 0.2 and this gives 0.25; their product 0.05 is the factor
    // CalculateLocalMatrixWithReference uses when the flag is clear. The flag itself is not
    // consulted here.
    const double k =
        ExtentFactor(frame->ymax - frame->ymin, referenceFrame->ymax - referenceFrame->ymin);
    Trelmar::Transformation2D& ref = record->reference;
    // Scaling the translation along with the other entries makes the factor act after the
    // transformation already stored in the record.
    ref = {ref.m11 * k, ref.m12 * k, ref.dx * k, ref.m21 * k, ref.m22 * k, ref.dy * k};
    FillRecordComponents(*frame, record);
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::QueryFramePath(IZKRPath* pPath) {
    ZOLT_CHECK_POINTER(pPath);
    Trelmar::DRect frame;
    HRESULT hr = QueryFrame(&frame);
    if (FAILED(hr))
        return hr;
    hr = pPath->SetEmpty();
    if (SUCCEEDED(hr))
        hr = pPath->put_Kind49(0);
    if (SUCCEEDED(hr))
        hr = pPath->Query74(&frame);
    if (FAILED(hr))
        return hr;
    Trelmar::Transformation2D m;
    // The result needs no test: the call fails only for a null matrix. For an empty frame it
    // yields the identity, so the path is left where it is.
    CalculateLocalMatrix(&frame, &m);
    hr = pPath->Transform(&m);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ZKRMarkerTransformationBase::QueryFramePoints(Trelmar::DPoint* pPoints) {
    ZOLT_CHECK_POINTER(pPoints);
    Trelmar::DRect frame;
    const HRESULT hr = QueryFrame(&frame);
    if (FAILED(hr))
        return hr;
    // Unlike QueryFramePath, an empty frame is an error here and the caller's points stay
    // unwritten.
    if (frame.IsEmpty())
        return E_FAIL;
    Trelmar::Transformation2D m;
    CalculateLocalMatrix(&frame, &m);
    // The caller provides room for four points. They run around the frame from (xmin, ymin)
    // through (xmax, ymin), so neighbours in the array share an edge even after shear and
    // rotation.
    pPoints[0] = m.Apply({frame.xmin, frame.ymin});
    pPoints[1] = m.Apply({frame.xmax, frame.ymin});
    pPoints[2] = m.Apply({frame.xmax, frame.ymax});
    pPoints[3] = m.Apply({frame.xmin, frame.ymax});
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::Resize(double newHeight) {
    double h = 0.0;
    double w = 0.0;
    get_Height(&h);
    get_Width(&w);
    // With no old height there is no ratio to scale by, so the width takes the size of the new
    // height and the offsets stay as they are.
    if (h == 0.0) {
        put_Height(newHeight);
        put_Width(w > 0.0 ? newHeight : -newHeight);
        return S_OK;
    }
    // The ratio is taken without its sign, so a negative height does not flip the width or the
    // offsets. Going from height 10, width 20 to height 5 gives 0.5: the width becomes 10 and the
    // offsets are halved.
    const double s = std::fabs(newHeight / h);
    put_Height(newHeight);
    put_Width(s * w);
    ScaleOffset(s);
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::put_Rotation(double radians) {
    SetValue(m_rotation, radians, m_bChanged);
    SetRotationTerms();
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::get_Rotation(double* pRad) {
    ZOLT_CHECK_POINTER(pRad);
    *pRad = m_rotation;
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::put_ShearX(double tangent) {
    SetValue(m_shearX, tangent, m_bChanged);
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::get_ShearX(double* pTangent) {
    ZOLT_CHECK_POINTER(pTangent);
    *pTangent = m_shearX;
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::put_ShearY(double tangent) {
    SetValue(m_shearY, tangent, m_bChanged);
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::get_ShearY(double* pTangent) {
    ZOLT_CHECK_POINTER(pTangent);
    *pTangent = m_shearY;
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::put_OffsetX(double offset) {
    SetValue(m_offsetX, offset, m_bChanged);
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::get_OffsetX(double* pOffset) {
    ZOLT_CHECK_POINTER(pOffset);
    *pOffset = m_offsetX;
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::put_OffsetY(double offset) {
    SetValue(m_offsetY, offset, m_bChanged);
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::get_OffsetY(double* pOffset) {
    ZOLT_CHECK_POINTER(pOffset);
    *pOffset = m_offsetY;
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::ScaleOffset(double factor) {
    // The qualified name bypasses virtual dispatch, so this entry scales the two offsets alone
    // even when a derived class overrides ScaleOffsetImpl.
    return ZKRMarkerTransformationBase::ScaleOffsetImpl(factor);
}

HRESULT ZKRMarkerTransformationBase::put_TransformationFlag(short flag) {
    // Reduced to 0 or 1 before the comparison, so going from VARIANT_TRUE (-1) to 1 does not count
    // as a change.
    SetValue(m_bTransformationFlag, static_cast<uint8_t>(flag != 0 ? 1 : 0), m_bChanged);
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::get_TransformationFlag(short* pFlag) {
    if (pFlag)
        *pFlag = m_bTransformationFlag ? VARIANT_TRUE : VARIANT_FALSE;
    // The answer is also in the return code, so pFlag may be null. S_FALSE is a success code:
    // compare with S_OK, because SUCCEEDED holds for both states.
    return m_bTransformationFlag ? S_OK : S_FALSE;
}

HRESULT ZKRMarkerTransformationBase::CopyTo(ZKRMarkerTransformationBase* pTarget) const {
    ZOLT_CHECK_POINTER(pTarget);
    pTarget->m_offsetX = m_offsetX;
    pTarget->m_offsetY = m_offsetY;
    pTarget->m_shearX = m_shearX;
    pTarget->m_shearY = m_shearY;
    pTarget->m_rotation = m_rotation;
    // The cosine and sine travel with the angle, so the target needs no SetRotationTerms call.
    pTarget->m_cos = m_cos;
    pTarget->m_sin = m_sin;
    pTarget->m_bTransformationFlag = m_bTransformationFlag;
    pTarget->m_bChanged = m_bChanged;
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::ScaleOffsetImpl(double factor) {
    m_offsetX *= factor;
    m_offsetY *= factor;
    return S_OK;
}

HRESULT ZKRMarkerTransformationBase::SaveTransformationBase(IStream* stream) const {
    // The order of the writes is the block's format and has to match ReadTransformationBase field
    // by field. The first failure skips the remaining writes, which leaves a partial block in the
    // stream.
    HRESULT hr = Qon::QonStreamWrite(stream, c_TransformationBaseVersion);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_offsetX);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_offsetY);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_shearX);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_shearY);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_rotation);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_bTransformationFlag);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ZKRMarkerTransformationBase::ReadTransformationBase(IStream* stream, BaseFields* fields) {
    int16_t version = 0;
    // The version comes first so that a block that is too new is refused before any field is read.
    // On a later failure `fields` may be partly filled, so the caller must discard it.
    HRESULT hr = ReadBlockVersion(stream, c_TransformationBaseVersion, &version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &fields->offsetX);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &fields->offsetY);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &fields->shearX);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &fields->shearY);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &fields->rotation);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &fields->flag);
    return FAILED(hr) ? hr : S_OK;
}

void ZKRMarkerTransformationBase::ApplyTransformationBase(const BaseFields& fields) {
    m_offsetX = fields.offsetX;
    m_offsetY = fields.offsetY;
    m_shearX = fields.shearX;
    m_shearY = fields.shearY;
    m_rotation = fields.rotation;
    m_bTransformationFlag = fields.flag != 0 ? 1 : 0;
    // The block holds only the angle, so the cosine and sine are rebuilt from it.
    SetRotationTerms();
}

HRESULT ZKRMarkerTransformationBase::LoadTransformationBase(IStream* stream) {
    // Read whole before anything is kept: a cut block leaves the marker as it was.
    BaseFields fields;
    const HRESULT hr = ReadTransformationBase(stream, &fields);
    if (FAILED(hr))
        return hr;
    ApplyTransformationBase(fields);
    return S_OK;
}

}  // namespace ZKR
