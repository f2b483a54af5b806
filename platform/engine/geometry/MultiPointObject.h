// The engine's multipoint object (class CLSID_ZKRMultiPoint).
#pragma once

#include <vector>

#include "com/ComPtr.h"
#include "engine/geometry/Geometry.h"
#include "engine/persist/PersistentComObject.h"

namespace zolt::engine {

// Defines the point record and the COM object that stores a list of such records. The object
// offers the list through two interfaces: IZKRMultiPoint for editing and reading by index, and
// IZKRSimplePathAccess for code that works on paths. The numbered bounds queries forward to the
// two main ones, so the bounds logic exists once. Index positions are simply vector positions and
// change only when points are appended, cleared or loaded.
struct PointRecord {
    double x = 0.0, y = 0.0, z = 0.0, attribute = 0.0;
};

class MultiPointObject final
    : public ZKR::PersistentComObject<MultiPointObject, IZKRMultiPoint, IZKRSimplePathAccess> {
public:
    explicit MultiPointObject(IZKREngine* engine);
    static HRESULT Create(IZKREngine* engine, IZKRMultiPoint** multiPoint);

    // IZKRGeometry
    HRESULT get_Engine(IZKREngine** engine) override;
    HRESULT IsEmpty(VARIANT_BOOL* empty) override;
    // Reserved slots answer E_NOTIMPL and leave the object as it is.
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT get_GeometryType(LONG* type) override;
    HRESULT QueryBounds(Trelmar::DRect* bounds) override;
    HRESULT QueryTransformedBounds(const Trelmar::Transformation2D* transformation,
                                   Trelmar::DRect* bounds) override;
    HRESULT Transform(const Trelmar::Transformation2D* transformation) override;
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT QueryBounds13(Trelmar::DRect* bounds) override { return QueryBounds(bounds); }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT QueryBounds15(const Trelmar::Transformation2D* transformation,
                          Trelmar::DRect* bounds) override {
        return QueryTransformedBounds(transformation, bounds);
    }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Query17(LONG index, Trelmar::DPoint* point, double* value) override;
    // This override hides the inherited overloads named Clone, which the using-declaration below
    // makes visible again.
    HRESULT Clone(IZKRGeometry** clone) override;
    using ZKRClone::Clone;

    // IZKRMultiPoint
    HRESULT get_ZAware(VARIANT_BOOL* aware) override;
    HRESULT put_ZAware(VARIANT_BOOL aware) override;
    HRESULT SetEmpty() override;
    HRESULT AddPointsZ(const double* xyz, LONG count) override;
    // The attribute can be set only on an existing point; both ways of adding points start it at
    // 0.
    HRESULT SetPointAttribute(LONG index, double value) override;
    HRESULT QueryPointsZ(double* xyz, LONG count) override;
    HRESULT Query25(LONG* count) override;
    // Appends points without z and, unlike AddPointsZ, leaves the z-aware flag alone.
    HRESULT Query26(const Trelmar::DPoint* points, LONG count) override;
    HRESULT Reserved27() override { return E_NOTIMPL; }
    HRESULT get_Points(IZKRPointEnum** points) override;

    // IZKRSimplePathAccess: every point as a one-vertex figure, a view
    // rebuilt on each request (changes made through it are not kept).
    HRESULT QuerySimplePath(Trelmar::SimplePath** path) override;
    // Answers E_NOTIMPL and sets the out pointer to null.
    HRESULT QueryLinearPath(Trelmar::LinearPath** path) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    // May be null, in which case get_Engine falls back to the process engine.
    ComPtr<IZKREngine> m_engine;
    std::vector<PointRecord> m_points;
    // One flag for the whole list; z is stored and saved for every point whatever it says.
    bool m_zAware = false;
    // Backing store for QuerySimplePath, which hands out its address. It is not part of the
    // persisted or cloned state.
    Trelmar::SimplePath m_view;
};

}  // namespace zolt::engine
