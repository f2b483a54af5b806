/*
 * Converts engine geometries to host geometries, choosing the route by the type the geometry
 * reports. A multipoint is read through PointReader and becomes a host point or a host multipoint
 * filled in batches. A path or multipath goes through PathToGeometryConverter, whose results are
 * handed out directly when there is exactly one and otherwise gathered in a host geometry
 * collection. Each route builds its object in local smart pointers and writes the caller's result
 * only as its last step, so a failure leaves the null set by ConvertImpl.
 */
#include "core/converters/ZKRGeometryConverterBA.h"

#include <algorithm>

#include "com/Instance.h"
#include "com/OleAuto.h"
#include "host/HostGeometryInfo.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"
#include "symbols/PathToGeometryConverter.h"

namespace ZKR {

namespace {

// Points move to the host multipoint through a buffer of this many bytes:
// 512 records of (x, y) or 341 of (x, y, z).
constexpr size_t c_BatchBytes = 8192;
constexpr LONG c_BatchXY = static_cast<LONG>(c_BatchBytes / (2 * sizeof(double)));
// The division rounds down: 341 records of 24 bytes take 8184 bytes and the last 8 stay unused.
constexpr LONG c_BatchXYZ = static_cast<LONG>(c_BatchBytes / (3 * sizeof(double)));

// Asks for IUnknown only; callers query the interfaces they need afterwards, so a missing
// interface shows up there and not as a creation failure.
HRESULT CreateHostObject(REFCLSID clsid, ComPtr<IUnknown>* object) {
    return QonCreateInstance(clsid, nullptr, CLSCTX_ALL, iid_of<IUnknown>(), object->PutVoid());
}

// A new host geometry collection carrying the spatial reference.
HRESULT CreateCollection(ISpatialReference* reference, ComPtr<IGeometryCollection>* collection,
                         ComPtr<IGeometry>* geometry) {
    ComPtr<IUnknown> object;
    HRESULT hr = CreateHostObject(CLSID_HostGeometryCollection, &object);
    if (FAILED(hr))
        return hr;
    if (!object)
        return E_FAIL;
    // Both pointers end up on the same object: parts are added through the collection interface
    // while the geometry interface is the one finally handed to the caller.
    hr = object.As(collection);
    if (FAILED(hr))
        return hr;
    hr = object.As(geometry);
    if (FAILED(hr))
        return hr;
    return (*geometry)->putref_SpatialReference(reference);
}

// Adds the geometries in order, both positions passed as missing
// arguments. Each is released once added; a refused one ends the walk.
HRESULT AddAll(IGeometryCollection* collection, std::vector<ComPtr<IGeometry>>* geometries) {
    // VT_ERROR with DISP_E_PARAMNOTFOUND is the Automation form of an omitted optional argument.
    // It owns no resource, so one variant serves both positions of each call and needs no
    // clearing.
    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    for (ComPtr<IGeometry>& geometry : *geometries) {
        // The collection's own error code is replaced by E_FAIL. Geometries not yet added stay in
        // the vector and are released by its owner.
        if (FAILED(collection->AddGeometry(geometry.Get(), &missing, &missing)))
            return E_FAIL;
        geometry = nullptr;
    }
    geometries->clear();
    return S_OK;
}

// Walks a point enumerator: First, then Next. A fetch whose valid flag
// comes back false ends the walk; it is reported, since the enumerator
// promised more points, and its point is not used.
class PointReader {
public:
    // The enumerator is borrowed without a reference, so the caller must keep it alive as long as
    // the reader. ConvertMultiPoint does so with its own smart pointer.
    PointReader(IZKRPointEnum* points, bool withZ) : m_points(points), m_withZ(withZ) {}

    // S_OK with `got` true and the point (and z), or `got` false at the end.
    HRESULT Fetch(Trelmar::DPoint* point, double* z, bool* got) {
        *got = false;
        // The end is sticky: once a fetch was invalid, the enumerator is not asked again.
        if (m_ended)
            return S_OK;
        VARIANT_BOOL valid = VARIANT_FALSE;
        // The flag is checked as well as the result, because a call can succeed without delivering
        // a point. First is used once, even if it fails.
        HRESULT hr = m_first ? m_points->First(point, &valid) : m_points->Next(point, &valid);
        m_first = false;
        if (FAILED(hr))
            return hr;
        if (!valid) {
            ZOLT_REPORT("vb");
            m_ended = true;
            return S_OK;
        }
        *z = 0.0;
        if (m_withZ) {
            // Query10 takes no position, so it must follow the fetch of the point it belongs to
            // and come before the next one.
            hr = m_points->Query10(z);
            if (FAILED(hr))
                return hr;
        }
        *got = true;
        return S_OK;
    }

    bool Ended() const { return m_ended; }

private:
    IZKRPointEnum* m_points;
    const bool m_withZ;
    bool m_first = true;
    bool m_ended = false;
};

// Builds a host point from the first point of the enumerator. The z flag is set before any
// coordinate is written, and a point that cannot be fetched is not an error.
HRESULT MakeHostPoint(IZKRPointEnum* points, VARIANT_BOOL zAware, ISpatialReference* reference,
                      IGeometry** result) {
    ComPtr<IUnknown> object;
    if (FAILED(CreateHostObject(CLSID_HostPoint, &object)) || !object)
        return E_FAIL;
    ComPtr<IHostPoint> point = QueryAs<IHostPoint>(object.Get());
    if (!point)
        return E_FAIL;
    HRESULT hr = S_OK;
    // The flags interface is optional: an object without it is used as it is, while a refused flag
    // fails the conversion.
    if (ComPtr<IHostGeometryFlags> flags = QueryAs<IHostGeometryFlags>(object.Get())) {
        hr = flags->put_Aware4(zAware);
        if (FAILED(hr))
            return hr;
    }
    PointReader reader(points, zAware != 0);
    Trelmar::DPoint p;
    double z = 0.0;
    bool got = false;
    hr = reader.Fetch(&p, &z, &got);
    if (FAILED(hr))
        return hr;
    hr = point->putref_SpatialReference(reference);
    if (FAILED(hr))
        return hr;
    // Without a point the host point stays empty.
    if (got) {
        hr = point->PutCoords(p.x, p.y);
        // The z value is written only after x and y were accepted; a failure of either call ends
        // up in the same check.
        if (SUCCEEDED(hr) && zAware)
            hr = point->put_Value22(z);
        if (FAILED(hr))
            return hr;
    }
    *result = ComPtr<IGeometry>(point.Get()).Detach();
    return S_OK;
}

// Copies up to count points into a new host multipoint, one buffer at a time. With a count of 0
// the loop does not run and the result is an empty multipoint that still carries the spatial
// reference.
HRESULT MakeHostMultipoint(IZKRPointEnum* points, LONG count, VARIANT_BOOL zAware,
                           ISpatialReference* reference, IGeometry** result) {
    ComPtr<IUnknown> object;
    if (FAILED(CreateHostObject(CLSID_HostMultipoint, &object)) || !object)
        return E_FAIL;
    ComPtr<IHostPointCollection> collection = QueryAs<IHostPointCollection>(object.Get());
    ComPtr<IGeometry> geometry = QueryAs<IGeometry>(object.Get());
    if (!collection || !geometry)
        return E_FAIL;
    HRESULT hr = geometry->putref_SpatialReference(reference);
    if (FAILED(hr))
        return hr;
    if (ComPtr<IHostGeometryFlags> flags = QueryAs<IHostGeometryFlags>(object.Get())) {
        hr = flags->put_Aware4(zAware);
        if (FAILED(hr))
            return hr;
    }
    const bool withZ = zAware != 0;
    ComPtr<IHostGeometryInfo> info;
    // Triples can be passed on only through this interface, so it is required with z and not
    // looked for without it. Asking before the loop makes the failure come before any point is
    // read.
    if (withZ) {
        info = QueryAs<IHostGeometryInfo>(object.Get());
        if (!info)
            return E_FAIL;
    }
    const LONG capacity = withZ ? c_BatchXYZ : c_BatchXY;
    std::vector<Trelmar::DPoint> xy;
    std::vector<double> xyz;
    // Only one of the two buffers is used. Reserving the smaller of count and capacity keeps a
    // huge count from causing a huge allocation, and a small one from taking a full buffer.
    if (withZ)
        xyz.reserve(3 * static_cast<size_t>(std::min(count, capacity)));
    else
        xy.reserve(static_cast<size_t>(std::min(count, capacity)));

    PointReader reader(points, withZ);
    // Example: 1000 points with z go over in batches of 341, 341 and 318; without z in 512 and
    // 488. If the enumerator ends early, the points read so far are kept and the conversion still
    // succeeds.
    for (LONG left = count; left > 0 && !reader.Ended();) {
        const LONG batch = std::min(left, capacity);
        // Clearing keeps the reserved memory, so later batches reuse it.
        xy.clear();
        xyz.clear();
        LONG filled = 0;
        for (; filled < batch; ++filled) {
            Trelmar::DPoint p;
            double z = 0.0;
            bool got = false;
            hr = reader.Fetch(&p, &z, &got);
            if (FAILED(hr))
                return hr;
            // Leaves the inner loop only, so the points already gathered in this batch are still
            // passed on below.
            if (!got)
                break;
            if (withZ) {
                // The values are interleaved: point k of the batch occupies entries 3k to 3k + 2,
                // and the count passed with them is in points, not doubles.
                xyz.insert(xyz.end(), {p.x, p.y, z});
            } else {
                xy.push_back(p);
            }
        }
        // The batch is empty when the enumerator ends right at a batch border; nothing is sent
        // then.
        if (filled > 0) {
            hr =
                withZ ? info->Call25(filled, xyz.data()) : collection->AddPoints(filled, xy.data());
            if (FAILED(hr))
                return hr;
        }
        // Subtracting the planned batch instead of the filled part is enough: the two differ only
        // when the reader has ended, and that stops the loop by itself.
        left -= batch;
    }
    *result = geometry.Detach();
    return S_OK;
}

}  // namespace

HRESULT ZKRGeometryConverterBA::Convert(IZKRGeometry* geometry, short splitFigures,
                                        ISpatialReference* reference, IGeometry** ppiResult) {
    return ConvertImpl(geometry, splitFigures, 0, reference, ppiResult);
}

HRESULT ZKRGeometryConverterBA::ConvertEx(IZKRGeometry* geometry, short splitFigures,
                                          short closedAsLines, ISpatialReference* reference,
                                          IGeometry** ppiResult) {
    return ConvertImpl(geometry, splitFigures, closedAsLines, reference, ppiResult);
}

HRESULT ZKRGeometryConverterBA::ConvertImpl(IZKRGeometry* geometry, short splitFigures,
                                            short closedAsLines, ISpatialReference* reference,
                                            IGeometry** ppiResult) {
    ZOLT_CHECK_POINTER(ppiResult);
    *ppiResult = nullptr;
    if (!geometry)
        return E_INVALIDARG;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        LONG kind = zoltZKRGeometryTypeNull;
        const HRESULT hr = geometry->get_GeometryType(&kind);
        if (FAILED(hr))
            return hr;
        // The split and closed-as-lines options reach only the two path kinds, where any nonzero
        // value counts as true; a multipoint ignores them.
        switch (kind) {
            case zoltZKRGeometryTypeMultiPoint:
                return ConvertMultiPoint(geometry, reference, ppiResult);
            case zoltZKRGeometryTypePath:
                return ConvertPath(geometry, splitFigures != 0, closedAsLines != 0, reference,
                                   ppiResult);
            case zoltZKRGeometryTypeMultiPath:
                return ConvertMultiPath(geometry, splitFigures != 0, closedAsLines != 0, reference,
                                        ppiResult);
            // Also catches the null type that kind starts with, so a geometry that reports no type
            // is refused.
            default:
                ZOLT_REPORT("gt == zoltZKRGeometryTypeMultiPath");
                return E_INVALIDARG;
        }
    });
}

HRESULT ZKRGeometryConverterBA::ConvertMultiPoint(IZKRGeometry* geometry,
                                                  ISpatialReference* reference,
                                                  IGeometry** result) {
    // The reported type is not relied on alone: the matching interface must be there too,
    // otherwise the result is E_NOINTERFACE.
    ComPtr<IZKRMultiPoint> multiPoint = QueryAs<IZKRMultiPoint>(geometry);
    if (!multiPoint)
        return E_NOINTERFACE;
    VARIANT_BOOL zAware = VARIANT_FALSE;
    HRESULT hr = multiPoint->get_ZAware(&zAware);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRPointEnum> points;
    hr = multiPoint->get_Points(points.Put());
    if (FAILED(hr))
        return hr;
    if (!points)
        return E_FAIL;
    LONG count = 0;
    hr = points->Query3(&count);
    if (FAILED(hr))
        return hr;
    // A count beyond 0x7FFFFFFF shows as negative.
    if (count < 0) {
        ZOLT_REPORT("nPoints <= 0x7FFFFFFF");
        return E_FAIL;
    }
    // Exactly one point becomes a host point instead of a multipoint; a count of 0 goes on to the
    // multipoint route.
    if (count == 1)
        return MakeHostPoint(points.Get(), zAware, reference, result);
    return MakeHostMultipoint(points.Get(), count, zAware, reference, result);
}

HRESULT ZKRGeometryConverterBA::ConvertPath(IZKRGeometry* geometry, bool splitFigures,
                                            bool closedAsLines, ISpatialReference* reference,
                                            IGeometry** result) {
    ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry);
    if (!path)
        return E_NOINTERFACE;
    std::vector<ComPtr<IGeometry>> geometries;
    HRESULT hr = PathToGeometryConverter().ZKRPathToPlexorGeometry(
        path.Get(), splitFigures, closedAsLines, reference, &geometries);
    if (FAILED(hr))
        return hr;
    // A single geometry is handed out bare. Any other number is wrapped, so a path that yields
    // none gives an empty collection and one that yields three gives a collection of three.
    if (geometries.size() == 1) {
        *result = geometries.front().Detach();
        return S_OK;
    }
    ComPtr<IGeometryCollection> collection;
    ComPtr<IGeometry> collectionGeometry;
    hr = CreateCollection(reference, &collection, &collectionGeometry);
    if (FAILED(hr))
        return hr;
    hr = AddAll(collection.Get(), &geometries);
    if (FAILED(hr))
        return hr;
    *result = collectionGeometry.Detach();
    return S_OK;
}

// Gathers the geometries of all paths in one flat collection, in path order: two paths yielding
// two and one geometries give three entries, with no grouping by path.
HRESULT ZKRGeometryConverterBA::ConvertMultiPath(IZKRGeometry* geometry, bool splitFigures,
                                                 bool closedAsLines, ISpatialReference* reference,
                                                 IGeometry** result) {
    ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(geometry);
    if (!multiPath)
        return E_NOINTERFACE;
    LONG count = 0;
    HRESULT hr = multiPath->get_PathCount(&count);
    if (FAILED(hr))
        return hr;
    // Created only when first needed, so that the single-geometry shortcut in the loop makes no
    // host collection.
    ComPtr<IGeometryCollection> collection;
    ComPtr<IGeometry> collectionGeometry;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRPath> path;
        hr = multiPath->get_Path(i, path.Put());
        if (FAILED(hr))
            return hr;
        std::vector<ComPtr<IGeometry>> geometries;
        // A path that fails to convert fails the whole conversion: going on
        // would hand out a collection with that part silently missing.
        hr = PathToGeometryConverter().ZKRPathToPlexorGeometry(
            path.Get(), splitFigures, closedAsLines, reference, &geometries);
        if (FAILED(hr))
            return hr;
        // The path count is tested as well, because the first of several paths may also yield just
        // one geometry and returning it here would drop the rest.
        if (count == 1 && geometries.size() == 1) {
            *result = geometries.front().Detach();
            return S_OK;
        }
        if (!collection) {
            hr = CreateCollection(reference, &collection, &collectionGeometry);
            if (FAILED(hr))
                return hr;
        }
        hr = AddAll(collection.Get(), &geometries);
        if (FAILED(hr))
            return hr;
    }
    *result = collectionGeometry.Detach();
    return S_OK;
}

}  // namespace ZKR
