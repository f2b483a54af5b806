/*
 * Turns the snapping calls of a drawable into two records, a text log of calls and a list of
 * stored snap objects, while the canvas, tracker, request and matrix stay as the test set them.
 * Filter only works out the request types that a geometry answers; it does not make them current.
 * The caller passes a type to put_CurrentSnapRequestType before adding anything, because each
 * stored object is stamped with the type current at that moment. AddSnapGeometry breaks multipaths
 * and multipoints into single entries, which DescribeObjects and WorldPathCount then summarise.
 */
#include "SnapSystemDouble.h"

#include <sstream>
#include <utility>

#include "qoncore/Assert.h"

namespace zolt::test {

HRESULT SnapSystemDouble::putref_ZKRCanvas(IZKRCanvas* canvas) {
    m_canvas = canvas;
    return S_OK;
}

HRESULT SnapSystemDouble::get_ZKRCanvas(IZKRCanvas** ppCanvas) {
    // S_FALSE is a success code, so a caller that tests only FAILED goes on with its pointer
    // unset.
    if (!ppCanvas) {
        ZOLT_REPORT("ppCanvas");
        return S_FALSE;
    }
    m_canvas.CopyTo(ppCanvas);
    return S_OK;
}

HRESULT SnapSystemDouble::putref_CancelTracker(ICancelTracker* tracker) {
    m_tracker = tracker;
    return S_OK;
}

HRESULT SnapSystemDouble::get_CancelTracker(ICancelTracker** ppCancelTracker) {
    if (!ppCancelTracker) {
        ZOLT_REPORT("ppCancelTracker");
        return S_FALSE;
    }
    m_tracker.CopyTo(ppCancelTracker);
    return S_OK;
}

namespace {

std::string Number(double value) {
    // Default stream formatting keeps the log short: 2.0 becomes "2" and 0.5 stays "0.5", where
    // std::to_string would give "2.000000".
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

HRESULT SnapSystemDouble::IncreaseTolerancePageBy(double value) {
    m_calls.push_back("IncreaseTolerancePageBy(" + Number(value) + ")");
    // The change lasts until a matching decrease: from the initial 1.0, an increase by 2 makes
    // later Filter calls use 3.
    m_request.tolerancePage += value;
    return S_OK;
}

HRESULT SnapSystemDouble::DecreaseTolerancePageBy(double value) {
    m_calls.push_back("DecreaseTolerancePageBy(" + Number(value) + ")");
    m_request.tolerancePage -= value;
    return S_OK;
}

HRESULT SnapSystemDouble::ClearSnapObjects() {
    // Only the objects go; the call log, the current type and the tolerance carry over.
    m_objects.clear();
    return S_OK;
}

bool SnapSystemDouble::HasState() const {
    // Callers must pass this check before they dereference m_mapToPage, which is empty after
    // ClearState.
    if (m_mapToPage)
        return true;
    ZOLT_REPORT_MSG("itr != m_SnapSystemStateMap.end()", "Call put_MapScale first");
    return false;
}

HRESULT SnapSystemDouble::get_MapToPageMatrix(Trelmar::Transformation2D* matrix) {
    // Logged ahead of the checks, so refused calls show up in the log too.
    m_calls.push_back("get_MapToPageMatrix");
    if (!matrix) {
        ZOLT_REPORT("matrix");
        return S_FALSE;
    }
    if (!HasState())
        return S_FALSE;
    *matrix = *m_mapToPage;
    return S_OK;
}

HRESULT SnapSystemDouble::Filter(IZKRGeometry* geometry, double factor, double value,
                                 zoltZKRSnapRequestType* requestType) {
    m_calls.push_back("Filter");
    if (!requestType) {
        ZOLT_REPORT("requestType");
        return S_FALSE;
    }
    // As the snap system: a type is written whenever the pointer is given.
    *requestType = zoltZKRSnapRequestTypeNone;
    if (!HasState())
        return S_FALSE;
    if (!geometry) {
        ZOLT_REPORT("geometry");
        return S_FALSE;
    }
    // The result of the type query is not checked; the null type set here is the starting value it
    // may overwrite.
    LONG kind = zoltZKRGeometryTypeNull;
    geometry->get_GeometryType(&kind);
    // Under a constraint, multipoints are turned away before their bounds are read, with the type
    // already set to none.
    if (m_request.constraintEnabled && kind == zoltZKRGeometryTypeMultiPoint)
        return S_FALSE;
    Trelmar::DRect bounds;
    geometry->QueryBounds13(&bounds);
    // An identity matrix means the bounds are in page units as they stand, the units of the cursor
    // and the tolerance.
    if (!m_mapToPage->IsIdentity())
        bounds = m_mapToPage->ApplyToRect(bounds);
    ULONG type = zoltZKRSnapRequestTypeNone;
    // The plain box grows by the page tolerance alone. With tolerance 1 and value 2, the symbol
    // box below is given 3 instead, along with the caller's factor.
    Trelmar::DRect plain = bounds;
    plain.Inflate(1.0, m_request.tolerancePage);
    if (plain.Contains(m_request.cursorPage) && (m_request.kind & zoltZKRSnapRequestTypeGeometry))
        type |= zoltZKRSnapRequestTypeGeometry;
    // With factor 1 and value 0 the symbol box would equal the plain one, so the symbol bit is
    // left out and such a hit reports geometry only.
    if (factor != 1.0 || value != 0.0) {
        Trelmar::DRect symbolised = bounds;
        symbolised.Inflate(factor, value + m_request.tolerancePage);
        if (symbolised.Contains(m_request.cursorPage) &&
            (m_request.kind & zoltZKRSnapRequestTypeSymbol))
            type |= zoltZKRSnapRequestTypeSymbol;
    }
    *requestType = static_cast<zoltZKRSnapRequestType>(type);
    // Both bits together give 3. S_FALSE means that neither box was hit for a type the request
    // asks for.
    return type != 0 ? S_OK : S_FALSE;
}

HRESULT SnapSystemDouble::put_CurrentSnapRequestType(zoltZKRSnapRequestType type) {
    m_calls.push_back("put_CurrentSnapRequestType(" + std::to_string(type) + ")");
    m_currentType = type;
    return S_OK;
}

HRESULT SnapSystemDouble::get_CurrentSnapRequestType(zoltZKRSnapRequestType* type) {
    if (!type)
        return E_POINTER;
    *type = m_currentType;
    return S_OK;
}

HRESULT SnapSystemDouble::AddPoint(Trelmar::DPoint* point, double z, SHORT hasZ) {
    // AddSnapGeometry also comes through here, so a multipoint of two points logs
    // "AddSnapGeometry" and then "AddPoint" twice.
    m_calls.push_back("AddPoint");
    if (!point)
        return E_POINTER;
    StoredSnapObject object;
    object.kind = StoredSnapObject::Kind::point;
    object.requestType = m_currentType;
    object.point = *point;
    object.z = z;
    object.hasZ = hasZ;
    m_objects.push_back(object);
    return S_OK;
}

HRESULT SnapSystemDouble::StorePath(IZKRPath* page, IZKRPath* world) {
    // The kind is left at its default, path, and a null world path is stored as it is.
    StoredSnapObject object;
    object.requestType = m_currentType;
    object.pagePath = page;
    object.worldPath = world;
    m_objects.push_back(object);
    return S_OK;
}

HRESULT SnapSystemDouble::AddSnapGeometry(IZKRGeometry* mapGeometry, IZKRGeometry* pageGeometry) {
    m_calls.push_back("AddSnapGeometry");
    // The lasting failure is tested first, so while it is set the one-time failure below is not
    // used up.
    if (FAILED(m_addFailure))
        return m_addFailure;
    // Hands out the code and resets it in one step, so the following call works again.
    if (FAILED(m_nextAddFailure))
        return std::exchange(m_nextAddFailure, S_OK);
    if (!pageGeometry) {
        ZOLT_REPORT("pageGeometry");
        return S_FALSE;
    }
    LONG kind = zoltZKRGeometryTypeNull;
    HRESULT hr = pageGeometry->get_GeometryType(&kind);
    if (FAILED(hr))
        return hr;
    if (kind == zoltZKRGeometryTypePath)
        return StorePath(QueryAs<IZKRPath>(pageGeometry).Get(),
                         QueryAs<IZKRPath>(mapGeometry).Get());
    if (kind == zoltZKRGeometryTypeMultiPath) {
        // Stored path by path, each beside the world path of the same index.
        ComPtr<IZKRMultiPath> page = QueryAs<IZKRMultiPath>(pageGeometry);
        ComPtr<IZKRMultiPath> world = QueryAs<IZKRMultiPath>(mapGeometry);
        // Without a world multipath there are no pairs to form: nothing is stored, yet the call
        // succeeds. A single path is stored even when its world path is null.
        if (!world)
            return S_OK;
        LONG count = 0;
        page->get_PathCount(&count);
        for (LONG i = 0; i < count; ++i) {
            // Fresh pointers on each turn keep a path of the previous index from being stored
            // again when get_Path gives nothing.
            ComPtr<IZKRPath> pagePath;
            ComPtr<IZKRPath> worldPath;
            page->get_Path(i, pagePath.Put());
            world->get_Path(i, worldPath.Put());
            hr = StorePath(pagePath.Get(), worldPath.Get());
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    }
    if (kind == zoltZKRGeometryTypeMultiPoint) {
        ComPtr<IZKRMultiPoint> points = QueryAs<IZKRMultiPoint>(pageGeometry);
        VARIANT_BOOL hasValues = VARIANT_FALSE;
        points->get_ZAware(&hasValues);
        ComPtr<IZKRPointEnum> walk;
        hr = points->get_Points(walk.Put());
        if (FAILED(hr))
            return hr;
        Trelmar::DPoint p;
        VARIANT_BOOL valid = VARIANT_FALSE;
        // The walk ends on a failure code or when valid turns false; only the first of these is an
        // error.
        for (hr = walk->First(&p, &valid); SUCCEEDED(hr) && valid; hr = walk->Next(&p, &valid)) {
            double z = 0.0;
            // Without z values the point is stored with z 0 and hasZ false.
            if (hasValues)
                walk->Query10(&z);
            const HRESULT added = AddPoint(&p, z, hasValues ? VARIANT_TRUE : VARIANT_FALSE);
            if (FAILED(added))
                return added;
        }
        // Other success codes from the walk, such as S_FALSE at its end, become S_OK.
        return FAILED(hr) ? hr : S_OK;
    }
    return ZKR_E_UNSUPPORTEDGEOMETRY;
}

}  // namespace zolt::test

namespace zolt::test {

std::vector<std::string> SnapSystemDouble::DescribeObjects() const {
    std::vector<std::string> lines;
    for (const StoredSnapObject& object : m_objects) {
        std::ostringstream line;
        if (object.kind == StoredSnapObject::Kind::point) {
            line << "point {" << object.point.x << ' ' << object.point.y << '}';
        } else {
            // A path entry with a null page path still gets its line, showing the default
            // rectangle, so lines and objects keep the same indexes.
            Trelmar::DRect bounds;
            if (object.pagePath)
                object.pagePath->QueryBounds(&bounds);
            line << "path {" << bounds.xmin << ' ' << bounds.ymin << ' ' << bounds.xmax << ' '
                 << bounds.ymax << '}';
        }
        lines.push_back(line.str());
    }
    return lines;
}

int SnapSystemDouble::WorldPathCount() const {
    int count = 0;
    // Point entries leave worldPath null and so are not counted.
    for (const StoredSnapObject& object : m_objects)
        if (object.worldPath)
            ++count;
    return count;
}

}  // namespace zolt::test
