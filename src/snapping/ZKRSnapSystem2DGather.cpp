// The gathering of the snap system: the filter drawables ask before they
// store, and the objects they, the host and graphics store per map scale.
#include "engine/Results.h"
#include "ostrivel/IZKRGraphic.h"
#include "snapping/SnapCheck.h"
#include "snapping/ZKRSnapSystem2D.h"

namespace ZKR {

namespace {

// Inside, edges included; an empty rectangle holds nothing.
bool Holds(const Trelmar::DRect& r, const Trelmar::DPoint& p) {
    return !r.IsEmpty() && r.xmin <= p.x && p.x <= r.xmax && r.ymin <= p.y && p.y <= r.ymax;
}

}  // namespace

ZKRSnapObject ZKRSnapSystem2D::NewRequestObject(ULONG kind) const {
    ZKRSnapObject object;
    object.Kind = kind;
    object.RequestIndex = m_CurrentSnapRequestIndex;
    object.AddedForGeometry = m_CurrentSnapRequestType == zoltZKRSnapRequestTypeGeometry;
    object.Id1 = m_Id1;
    object.Id2 = m_Id2;
    return object;
}

HRESULT ZKRSnapSystem2D::StoreSnapObject(const ZKRSnapObject& object) {
    try {
        m_SnapObjectMap[m_MapScale].push_back(object);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT ZKRSnapSystem2D::ClearSnapObjects() {
    // The states stay: they hold what the canvas had when each scale was first seen.
    m_SnapObjectMap.clear();
    return S_OK;
}

HRESULT ZKRSnapSystem2D::SnapGraphic(LONG id1, int64_t id2, IZKRGraphic* graphic, LONG typeMask) {
    ZKR_SNAP_CHECK(graphic, "graphic");
    // The ids and the mask stay for whatever is stored after this call too.
    m_Id1 = id1;
    m_Id2 = id2;
    m_TypeMask = static_cast<ULONG>(typeMask);
    for (size_t i = 0; i < m_SnapRequestArray.size(); ++i) {
        m_CurrentSnapRequestIndex = static_cast<int>(i);
        UpdateCurrentRequest();
        // What the graphic could not store is its own affair.
        graphic->VisualSnap(this);
    }
    return S_OK;
}

HRESULT ZKRSnapSystem2D::Filter(IZKRGeometry* geometry, double factor, double value,
                                zoltZKRSnapRequestType* requestType) {
    ZKR_SNAP_CHECK(requestType, "requestType");
    // Every answer below writes a type, so a caller never reads what it did not preset.
    *requestType = zoltZKRSnapRequestTypeNone;
    const auto itr = m_SnapSystemStateMap.find(m_MapScale);
    if (itr == m_SnapSystemStateMap.end()) {
        ZKR_SNAP_REPORT_NO_STATE();
        return S_FALSE;
    }
    ZKR_SNAP_CHECK(geometry, "geometry");
    const bool isMultiPoint = static_cast<bool>(QueryAs<IZKRMultiPoint>(geometry));
    ZKR_SNAP_CHECK(HasCurrentRequest(), ZKR_SNAP_CURRENT_INDEX_TEXT);
    const ZKRSnapRequest& request = *CurrentRequest();
    // A constrained cursor cannot move onto a free point.
    if (request.ConstraintEnabled != 0 && isMultiPoint)
        return S_FALSE;

    Trelmar::DRect bounds;
    geometry->QueryBounds13(&bounds);
    const Trelmar::Transformation2D& mapToPage = itr->second.MapToPage;
    if (!mapToPage.IsIdentity())
        bounds = mapToPage.ApplyToRect(bounds);
    Trelmar::DRect symbolBounds = bounds;

    ULONG type = zoltZKRSnapRequestTypeNone;
    bounds.Inflate(1.0, request.TolerancePage);
    if (Holds(bounds, request.CursorPositionPage) &&
        (request.RequestKind & zoltZKRSnapRequestTypeGeometry))
        type = zoltZKRSnapRequestTypeGeometry;
    // A drawing that reaches no further than its geometry adds nothing to test.
    if (!(factor == 1.0 && value == 0.0)) {
        symbolBounds.Inflate(factor, value + request.TolerancePage);
        if (Holds(symbolBounds, request.CursorPositionPage) &&
            (request.RequestKind & zoltZKRSnapRequestTypeSymbol))
            type |= zoltZKRSnapRequestTypeSymbol;
    }
    *requestType = static_cast<zoltZKRSnapRequestType>(type);
    return type != zoltZKRSnapRequestTypeNone ? S_OK : S_FALSE;
}

HRESULT ZKRSnapSystem2D::AddPoint(Trelmar::DPoint* point, double z, SHORT hasZ) {
    ZKR_SNAP_CHECK(point, "point");
    ZKR_SNAP_CHECK(HasCurrentRequest(), ZKR_SNAP_CURRENT_INDEX_TEXT);
    ZKRSnapObject object = NewRequestObject(ZKRSnapObjectPoint);
    object.SnapTypes = m_TypeMask & CurrentRequest()->SnapTypes;
    object.Point = *point;
    object.Z = z;
    object.HasZ = hasZ;
    return StoreSnapObject(object);
}

HRESULT ZKRSnapSystem2D::AddSnapObject(IZKRPath* mapPath, IZKRPath* pagePath) {
    ZKR_SNAP_CHECK(HasCurrentRequest(), ZKR_SNAP_CURRENT_INDEX_TEXT);
    ZKR_SNAP_CHECK(pagePath, "pagePath");
    const ZKRSnapRequest& request = *CurrentRequest();
    const ULONG types = request.SnapTypes;
    const bool constrained = request.ConstraintEnabled != 0;

    VARIANT_BOOL curves = VARIANT_FALSE;
    pagePath->HasCurves(&curves);
    if (!curves) {
        // The engine path snaps a straight path itself, crossings included.
        ZKRSnapObject object = NewRequestObject(ZKRSnapObjectPath);
        object.SnapTypes = m_TypeMask & types;
        object.Path = pagePath;
        return StoreSnapObject(object);
    }

    // Both objects are made before either is stored, so a failure stores nothing.
    ZKRSnapObject crossing;
    const bool wantsCrossing = constrained || (types & zoltZKRSnapTypeConstraint);
    if (wantsCrossing) {
        if (!m_ipCanvas)
            ZOLT_REPORT_MSG("m_ipCanvas", "Canvas is null pointer!");
        ComPtr<IZKRPath> copy;
        const HRESULT hr = pagePath->ClonePath(copy.Put());
        if (FAILED(hr))
            return hr;
        crossing = NewRequestObject(ZKRSnapObjectPath);
        crossing.SnapTypes = m_TypeMask & (constrained ? types : ULONG(zoltZKRSnapTypeConstraint));
        crossing.Path = copy.Get();
    }
    ZKRSnapObject curve;
    const bool wantsCurve = !constrained && (types & ~ULONG(zoltZKRSnapTypeConstraint)) != 0;
    if (wantsCurve) {
        curve = NewRequestObject(ZKRSnapObjectPath);
        curve.SnapTypes = m_TypeMask & (types & ~ULONG(zoltZKRSnapTypeConstraint));
        curve.PathInMapUnits = mapPath != nullptr;
        curve.Path = mapPath ? mapPath : pagePath;
    }
    if (wantsCrossing) {
        const HRESULT hr = StoreSnapObject(crossing);
        if (FAILED(hr))
            return hr;
    }
    return wantsCurve ? StoreSnapObject(curve) : S_OK;
}

HRESULT ZKRSnapSystem2D::AddSnapGeometry(IZKRGeometry* mapGeometry, IZKRGeometry* pageGeometry) {
    ZKR_SNAP_CHECK(pageGeometry, "pageGeometry");
    LONG kind = zoltZKRGeometryTypeNull;
    HRESULT hr = pageGeometry->get_GeometryType(&kind);
    if (FAILED(hr))
        return hr;
    switch (kind) {
        case zoltZKRGeometryTypePath: {
            const ComPtr<IZKRPath> map = QueryAs<IZKRPath>(mapGeometry);
            return AddSnapObject(map.Get(), QueryAs<IZKRPath>(pageGeometry).Get());
        }
        case zoltZKRGeometryTypeMultiPath: {
            const ComPtr<IZKRMultiPath> page = QueryAs<IZKRMultiPath>(pageGeometry);
            const ComPtr<IZKRMultiPath> map = QueryAs<IZKRMultiPath>(mapGeometry);
            // Parts are stored only beside their map part.
            if (!page || !map)
                return S_OK;
            LONG count = 0;
            hr = page->get_PathCount(&count);
            if (FAILED(hr))
                return hr;
            for (LONG i = 0; i < count; ++i) {
                ComPtr<IZKRPath> mapPart;
                ComPtr<IZKRPath> pagePart;
                map->get_Path(i, mapPart.Put());
                page->get_Path(i, pagePart.Put());
                if (!mapPart)
                    continue;
                hr = AddSnapObject(mapPart.Get(), pagePart.Get());
                if (FAILED(hr))
                    return hr;
            }
            return S_OK;
        }
        case zoltZKRGeometryTypeMultiPoint: {
            const ComPtr<IZKRMultiPoint> points = QueryAs<IZKRMultiPoint>(pageGeometry);
            if (!points)
                return E_NOINTERFACE;
            ComPtr<IZKRPointEnum> walk;
            hr = points->get_Points(walk.Put());
            if (FAILED(hr))
                return hr;
            if (!walk)
                return S_OK;
            VARIANT_BOOL zAware = VARIANT_FALSE;
            points->get_ZAware(&zAware);
            Trelmar::DPoint p;
            VARIANT_BOOL valid = VARIANT_FALSE;
            for (hr = walk->First(&p, &valid); SUCCEEDED(hr) && valid;
                 hr = walk->Next(&p, &valid)) {
                double z = 0.0;
                if (zAware)
                    walk->Query10(&z);
                // A point that cannot be stored ends the walk: the next would fail the same way.
                const HRESULT added = AddPoint(&p, z, zAware);
                if (added != S_OK)
                    return added;
            }
            return S_OK;
        }
        default:
            return ZKR_E_UNSUPPORTEDGEOMETRY;
    }
}

HRESULT ZKRSnapSystem2D::AddSnapLine(double coordinate, VARIANT_BOOL horizontal) {
    ZKRSnapObject object;
    object.Kind = ZKRSnapObjectAxisLine;
    object.AddedForGeometry = true;
    object.SnapTypes = zoltZKRSnapTypeAxisAndGrid;
    object.AxisCoordinate = coordinate;
    // Only the automation true makes a horizontal line.
    object.AxisHorizontal = horizontal == VARIANT_TRUE;
    return StoreSnapObject(object);
}

HRESULT ZKRSnapSystem2D::AddSnapGrid(const double* origin, double spacing, double angle,
                                     VARIANT_BOOL angleAbsolute) {
    // The origin designates x, y and z.
    ZKR_SNAP_CHECK(origin, "origin");
    ZKRSnapObject object;
    object.Kind = ZKRSnapObjectGrid;
    object.AddedForGeometry = true;
    object.SnapTypes = zoltZKRSnapTypeAxisAndGrid;
    object.GridOrigin = {origin[0], origin[1]};
    object.GridOriginZ = origin[2];
    object.GridSpacing = spacing;
    object.GridAngle = angle;
    object.GridAngleAbsolute = angleAbsolute == VARIANT_TRUE;
    return StoreSnapObject(object);
}

}  // namespace ZKR
