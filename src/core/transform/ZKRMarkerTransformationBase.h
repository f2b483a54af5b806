// Offsets, shears, rotation and the transformation flag of a marker, the
// local matrices built from them, and the transformation base block. Marker
// classes derive from it and supply the frame, the size and the anchor.
#pragma once

#include "base/InterfaceList.h"
#include "ostrivel/MarkerTransformation.h"
#include "trelmar/Transformation2D.h"

struct IStream;
struct ZKRMarkerLocalTransformationInfo;

namespace ZKR {

class ZKRMarkerTransformationBase : public IZKRMarkerTransformation {
public:
    ZKRMarkerTransformationBase() = default;
    ZKRMarkerTransformationBase(const ZKRMarkerTransformationBase&) = delete;
    ZKRMarkerTransformationBase& operator=(const ZKRMarkerTransformationBase&) = delete;

    // IZKRMarkerTransformation entries owned here.
    HRESULT QueryFramePath(IZKRPath* pPath) override;
    HRESULT QueryFramePoints(Trelmar::DPoint* pPoints) override;
    HRESULT Resize(double newHeight) override;
    HRESULT put_Rotation(double radians) override;
    HRESULT get_Rotation(double* pRad) override;
    HRESULT put_ShearX(double tangent) override;
    HRESULT get_ShearX(double* pTangent) override;
    HRESULT put_ShearY(double tangent) override;
    HRESULT get_ShearY(double* pTangent) override;
    HRESULT put_OffsetX(double offset) override;
    HRESULT get_OffsetX(double* pOffset) override;
    HRESULT put_OffsetY(double offset) override;
    HRESULT get_OffsetY(double* pOffset) override;
    HRESULT ScaleOffset(double factor) override;
    HRESULT put_TransformationFlag(short flag) override;
    HRESULT get_TransformationFlag(short* pFlag) override;

    // The class's own virtual operations, in this order after the interface.
    virtual ~ZKRMarkerTransformationBase() = default;
    // Copies offsets, shears, rotation with its cosine and sine, the
    // transformation flag and the changed flag into `pTarget`.
    virtual HRESULT CopyTo(ZKRMarkerTransformationBase* pTarget) const;
    virtual HRESULT ScaleOffsetImpl(double factor);
    // The natural frame of the marker's content.
    virtual HRESULT InternalQueryFrame(Trelmar::DRect* frame) = 0;
    virtual HRESULT QuerySizeForFrame(const Trelmar::DRect* frame, double* width,
                                      double* height) = 0;
    virtual HRESULT GetAnchorPointImpl(const Trelmar::DRect* frame, Trelmar::DPoint* anchor,
                                       zoltZKRUnits* units) = 0;

    // Frame coordinates to marker coordinates: centre the frame, scale it to
    // the marker size, move the anchor onto the origin, shear, rotate and
    // offset. An empty frame gives the identity.
    HRESULT CalculateLocalMatrix(const Trelmar::DRect* frame, Trelmar::Transformation2D* matrix);
    // As CalculateLocalMatrix, but with the transformation flag clear the
    // frame is scaled uniformly by height / reference height. Either
    // rectangle empty: the matrix is left as it is.
    HRESULT CalculateLocalMatrixWithReference(const Trelmar::DRect* frame,
                                              const Trelmar::DRect* referenceFrame,
                                              Trelmar::Transformation2D* matrix);
    // Anchor, shear, rotation and offsets only.
    HRESULT CalculateFramelessLocalMatrix(const Trelmar::DRect* frame,
                                          Trelmar::Transformation2D* matrix);
    // The same arithmetic written into the components of a chain record.
    HRESULT CalculateLocalTransformation(const Trelmar::DRect* frame,
                                         ZKRMarkerLocalTransformationInfo* record);
    HRESULT CalculateLocalTransformationWithReference(const Trelmar::DRect* frame,
                                                      const Trelmar::DRect* referenceFrame,
                                                      ZKRMarkerLocalTransformationInfo* record);

    HRESULT SaveTransformationBase(IStream* stream) const;
    HRESULT LoadTransformationBase(IStream* stream);

    // Set by every setter that changes a value; the owning marker clears it.
    bool IsChanged() const { return m_bChanged != 0; }
    void ClearChanged() { m_bChanged = 0; }
    bool GetTransformationFlag() const { return m_bTransformationFlag != 0; }

protected:
    // Size and anchor through the derived hooks; a failing hook leaves the
    // values it was given.
    struct SizeAndAnchor {
        double width = 0.0;
        double height = 0.0;
        Trelmar::DPoint anchor;  // already in marker units
    };
    SizeAndAnchor QuerySizeAndAnchor(const Trelmar::DRect* frame);
    // The base block's fields, read apart from the object so that a load
    // that fails later keeps the object as it was.
    struct BaseFields {
        double offsetX = 0.0;
        double offsetY = 0.0;
        double shearX = 0.0;
        double shearY = 0.0;
        double rotation = 0.0;
        uint8_t flag = 1;
    };
    // Every field whole: a short read is E_FAIL, a newer version ZKR_E_STREAMVERSION.
    static HRESULT ReadTransformationBase(IStream* stream, BaseFields* fields);
    void ApplyTransformationBase(const BaseFields& fields);
    // Shear, then rotation, then the offsets, applied after `m`.
    Trelmar::Transformation2D Place(const Trelmar::Transformation2D& m) const;
    // Size, placement and rotation components of a record for a non-empty frame.
    void FillRecordComponents(const Trelmar::DRect& frame,
                              ZKRMarkerLocalTransformationInfo* record);
    Trelmar::Transformation2D Shear() const;
    Trelmar::Transformation2D Rotation() const;
    void SetRotationTerms();

    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    double m_shearX = 0.0;
    double m_shearY = 0.0;
    double m_rotation = 0.0;
    double m_cos = 1.0;
    double m_sin = 0.0;
    uint8_t m_bTransformationFlag = 1;
    uint8_t m_bChanged = 1;
};

}  // namespace ZKR

// A class that lists the transformation base among its bases answers
// IZKRMarkerTransformation through it.
template <>
struct zolt::InterfacesOf<ZKR::ZKRMarkerTransformationBase> {
    using type = TypeList<IZKRMarkerTransformation>;
};
