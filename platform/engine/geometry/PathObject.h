// The engine's path object (class CLSID_ZKRPath).
#pragma once

#include "com/ComPtr.h"
#include "engine/geometry/Geometry.h"
#include "engine/geometry/PathData.h"
#include "engine/persist/PersistentComObject.h"

namespace zolt::engine {

class PathObject final
    : public ZKR::PersistentComObject<PathObject, IZKRPath, IZKRSimplePathAccess> {
public:
    // `engine` may be null: the process's engine then answers get_Engine.
    explicit PathObject(IZKREngine* engine);

    // A new empty path of `engine`.
    static HRESULT Create(IZKREngine* engine, IZKRPath** path);
    // The implementation behind an interface pointer, when it is one of ours.
    static PathObject* From(IZKRPath* path);
    // The vertex list of any path: ours directly, others read through their
    // interface (points and flag words).
    static HRESULT ReadSimple(IZKRPath* path, Trelmar::SimplePath* out);

    const PathData& Data() const { return m_data; }
    void SetData(const PathData& data) {
        m_data = data;
        SetDirty();
    }

    // IZKRGeometry
    HRESULT get_Engine(IZKREngine** engine) override;
    HRESULT IsEmpty(VARIANT_BOOL* empty) override;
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
    HRESULT Clone(IZKRGeometry** clone) override;
    using ZKRClone::Clone;

    // IZKRPath
    HRESULT SetEmpty() override;
    HRESULT Call20() override;
    HRESULT MoveTo(const Trelmar::DPoint* point) override;
    HRESULT LineTo(const Trelmar::DPoint* point) override;
    HRESULT MoveToXY(double x, double y) override;
    HRESULT LineToXY(double x, double y) override;
    HRESULT BezierTo(const Trelmar::DPoint* control1, const Trelmar::DPoint* control2,
                     const Trelmar::DPoint* end) override;
    HRESULT ClonePath(IZKRPath** clone) override;
    HRESULT CloseFigure() override;
    HRESULT get_PointCount(LONG* count) override;
    HRESULT QueryPoints(Trelmar::DPoint* points, LONG* flags, LONG count) override;
    HRESULT QueryPointsZ(double* xyz, LONG* flags, LONG count) override;
    HRESULT put_FillRule(LONG rule) override;
    HRESULT HasCurves(VARIANT_BOOL* curves) override;
    HRESULT get_FillRule(LONG* rule) override;
    HRESULT Call34(IZKRPath* piece, const Trelmar::Transformation2D* transformation) override;
    HRESULT Call35(IZKRPath* piece) override { return Call34(piece, nullptr); }
    HRESULT IsPointInside(const Trelmar::DPoint* point, double tolerance, LONG options,
                          VARIANT_BOOL* inside) override;
    // The path's own snapping, through the snap system's
    // IZKRSnapSystem2DInternal (E_NOINTERFACE without it). It reads the
    // current request's SnapTypes, the page tolerance, cursor and
    // constraint and the cancel tracker, and pushes in page units, through
    // PushCandidate (z 0, no z), each point whose squared distance to the
    // cursor is strictly below the squared tolerance, that distance its
    // rank: 0x02 the first and last point of each figure; 0x04 every vertex;
    // 0x10 the middle of every segment (a closed figure's closing one
    // included); 0x08 the one point of the path nearest the cursor; 0x20,
    // when the constraint is on, every crossing of a segment with the
    // constraint line (type 1) or circle (type 2). Curves are flattened on a
    // copy first, within an eighth of the tolerance. The tracker is polled
    // before each figure: a stop answers ZKR_E_CANCELED, candidates pushed
    // so far stay. Without a current request: S_FALSE.
    HRESULT VisualSnap(IUnknown* snapSystem) override;
    HRESULT QueryRectangle(const Trelmar::Transformation2D* transformation,
                           double relativeTolerance, double absoluteTolerance,
                           Trelmar::DRect* rectangle, VARIANT_BOOL* isRectangle) override;
    HRESULT Call39(double width, LONG caps, LONG joins, float miterLimit,
                   double tolerance) override;
    HRESULT StrokeByPen(IZKRPen* pen, double tolerance) override;
    HRESULT Query41(IZKRPathCursor** cursor) override;
    HRESULT Flatten(double tolerance, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL) override;
    HRESULT HitTestOutline(const Trelmar::DPoint* point, double tolerance,
                           VARIANT_BOOL* hit) override;
    HRESULT get_FigureCount(LONG* count) override;
    HRESULT Query45(double* records, LONG count, LONG first) override;
    HRESULT SetPointsZ(const double* z, LONG count) override;
    HRESULT Reserved47() override { return E_NOTIMPL; }
    HRESULT get_Kind48(LONG* kind) override;
    HRESULT put_Kind49(LONG kind) override;
    HRESULT HitTest50(double tolerance, VARIANT_BOOL o1, VARIANT_BOOL o2,
                      VARIANT_BOOL o3) override {
        return Flatten(tolerance, o1, o2, o3);
    }
    HRESULT SetVertexIds(const double* ids, LONG count) override;
    HRESULT Call52(double x, double y) override { return MoveToXY(x, y); }
    HRESULT Call53(double x, double y, double value) override;
    HRESULT Call54() override;
    HRESULT Reserved55() override { return E_NOTIMPL; }
    HRESULT Reserved56() override { return E_NOTIMPL; }
    HRESULT Call57(double x, double y) override { return LineToXY(x, y); }
    HRESULT Call58(double value) override;
    HRESULT Reserved59() override { return E_NOTIMPL; }
    HRESULT Reserved60() override { return E_NOTIMPL; }
    HRESULT Reserved61() override { return E_NOTIMPL; }
    HRESULT Reserved62() override { return E_NOTIMPL; }
    HRESULT Reserved63() override { return E_NOTIMPL; }
    HRESULT Reserved64() override { return E_NOTIMPL; }
    HRESULT Reserved65() override { return E_NOTIMPL; }
    HRESULT Reserved66() override { return E_NOTIMPL; }
    HRESULT Reserved67() override { return E_NOTIMPL; }
    HRESULT Reserved68() override { return E_NOTIMPL; }
    HRESULT Query69(const Trelmar::DPoint* center, const Trelmar::DPoint* halfExtents,
                    LONG shape) override;
    HRESULT Query70(const Trelmar::DPoint* center, double radius) override;
    HRESULT Reserved71() override { return E_NOTIMPL; }
    HRESULT Query72(const Trelmar::DPoint* points, LONG count) override;
    HRESULT Query73(const Trelmar::DPoint* points, LONG count) override;
    HRESULT Query74(const Trelmar::DRect* rectangle) override;
    HRESULT Reserved75() override { return E_NOTIMPL; }
    HRESULT Query76(double* value) override;
    HRESULT SetPathValue(double value) override;
    HRESULT Reserved78() override { return E_NOTIMPL; }
    HRESULT Call79(LONG option1, double tolerance, LONG option2, LONG option3) override;
    HRESULT Call80(IZKRPath* other, LONG operation, ICancelTracker* tracker, LONG reserved,
                   double tolerance) override;
    HRESULT Reserved81() override { return E_NOTIMPL; }
    HRESULT Reserved82() override { return E_NOTIMPL; }
    HRESULT Reserved83() override { return E_NOTIMPL; }
    HRESULT Call84(const Trelmar::DPoint* points, const LONG* flags, LONG count) override;
    HRESULT Reserved85() override { return E_NOTIMPL; }
    HRESULT Reserved86() override { return E_NOTIMPL; }
    HRESULT Reserved87() override { return E_NOTIMPL; }
    HRESULT Query88(LONG mode) override;

    // IZKRSimplePathAccess
    HRESULT QuerySimplePath(Trelmar::SimplePath** path) override;
    HRESULT QueryLinearPath(Trelmar::LinearPath** path) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

    // The path block, shared with the multipath's.
    static HRESULT SaveData(IStream* stream, const PathData& data);
    static HRESULT LoadData(IStream* stream, PathData* data);

private:
    HRESULT SetFigure(const Trelmar::DPoint* points, LONG count, bool closed);
    HRESULT AddEllipse(const Trelmar::DPoint& center, double rx, double ry);
    // Replaces the content by a computed area.
    template <class Compute>
    HRESULT ReplaceByArea(Compute compute);

    ComPtr<IZKREngine> m_engine;
    PathData m_data;
};

}  // namespace zolt::engine
