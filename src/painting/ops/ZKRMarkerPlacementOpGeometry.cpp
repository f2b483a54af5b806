// The marker placement op's geometry preparation: straight segments in device
// space for placements that want them, and the curve approximation of the
// effect's output.
#include "painting/ops/ZKRMarkerPlacementOp.h"
#include "qoncore/Assert.h"

namespace ZKR {

namespace {

// HasCurves with a null pointer: S_OK for curves, S_FALSE (1) for straight
// segments only.
HRESULT CurvesCode(IZKRPath* path) {
    return path->HasCurves(nullptr);
}

// The result of the call is ignored; if it fails without writing, the path counts as kind 0.
LONG KindOf(IZKRPath* path) {
    LONG kind = 0;
    path->get_Kind48(&kind);
    return kind;
}

// All changes are made on a clone, so the caller's path keeps its curves and coordinates. The
// clone is handed over only once every step has succeeded.
HRESULT FlattenPathCopy(IZKRCanvas* canvas, IZKRPath* path, IZKRGeometry** prepared) {
    ComPtr<IZKRGeometry> copy;
    HRESULT hr = path->Clone(copy.Put());
    if (FAILED(hr))
        return hr;
    const ComPtr<IZKRPath> copyPath = copy.As<IZKRPath>();
    if (!copyPath)
        return E_NOINTERFACE;
    const HRESULT curves = CurvesCode(path);
    const LONG kind = KindOf(path);
    Trelmar::Transformation2D transformation;
    hr = canvas->get_Transformation(&transformation);
    if (FAILED(hr))
        return hr;
    // The test is for exactly S_FALSE, so an error code from HasCurves does not pass as straight
    // and the path ends up in FlattenPath.
    if (curves == S_FALSE && kind == 0 && transformation.IsIdentity()) {
        // Straight and already in device space: the copy stays as it is.
    } else if (curves == S_FALSE && kind == 1) {
        // The kind is set to 0 only after the transformation succeeded, so a path still in its old
        // coordinates is not relabelled.
        hr = copyPath->Transform(&transformation);
        if (SUCCEEDED(hr))
            hr = copyPath->put_Kind49(0);
    } else {
        // Takes the remaining cases: curves, a failed curve test, kinds other than 0 and 1, and a
        // straight path of kind 0 under a transformation that is not the identity.
        hr = canvas->FlattenPath(copyPath.Get());
    }
    if (FAILED(hr))
        return hr;
    *prepared = copy.Detach();
    return hr;
}

// Rebuilds a multipath path by path into a new one of the same engine.
HRESULT RebuildMultiPath(IZKRCanvas* canvas, IZKRMultiPath* source,
                         const Trelmar::Transformation2D& transformation, IZKRGeometry** prepared) {
    ComPtr<IZKREngine> engine;
    HRESULT hr = source->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    ComPtr<IZKRMultiPath> rebuilt;
    hr = engine->CreateMultiPath(rebuilt.Put());
    if (FAILED(hr))
        return hr;
    if (!rebuilt)
        return E_FAIL;
    LONG count = 0;
    hr = source->get_PathCount(&count);
    if (FAILED(hr))
        return hr;
    const bool identity = transformation.IsIdentity();
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRPath> path;
        hr = source->get_Path(i, path.Put());
        if (FAILED(hr))
            return hr;
        if (!path)
            return E_FAIL;
        const bool curves = CurvesCode(path.Get()) == S_OK;
        const LONG kind = KindOf(path.Get());
        ComPtr<IZKRPath> piece;
        if (curves || (kind != 0 && kind != 1) || (kind == 0 && identity)) {
            // FlattenPath works on the path it is given, so it gets a clone and the source
            // multipath is not altered.
            hr = path->ClonePath(piece.Put());
            if (SUCCEEDED(hr) && !piece)
                hr = E_FAIL;
            if (SUCCEEDED(hr))
                hr = canvas->FlattenPath(piece.Get());
        } else if (kind == 1) {
            hr = path->ClonePath(piece.Put());
            if (SUCCEEDED(hr) && !piece)
                hr = E_FAIL;
            if (SUCCEEDED(hr))
                hr = piece->Transform(&transformation);
            if (SUCCEEDED(hr))
                hr = piece->put_Kind49(0);
        } else {
            // Straight, kind 0, under a transformation: taken as it is.
            piece = path;
        }
        if (SUCCEEDED(hr))
            hr = rebuilt->InsertPath(-1, piece.Get());
        // One failing piece abandons the whole rebuild: the new multipath is released and the
        // output pointer is not touched.
        if (FAILED(hr))
            return hr;
    }
    *prepared = static_cast<IZKRGeometry*>(rebuilt.Detach());
    return S_OK;
}

HRESULT FlattenMultiPathCopy(IZKRCanvas* canvas, IZKRMultiPath* multiPath,
                             IZKRGeometry** prepared) {
    Trelmar::Transformation2D transformation;
    HRESULT hr = canvas->get_Transformation(&transformation);
    if (FAILED(hr))
        return hr;
    LONG count = 0;
    hr = multiPath->get_PathCount(&count);
    if (FAILED(hr))
        return hr;
    bool rebuild = transformation.IsIdentity();
    for (LONG i = 0; i < count && !rebuild; ++i) {
        ComPtr<IZKRPath> path;
        hr = multiPath->get_Path(i, path.Put());
        if (FAILED(hr))
            return hr;
        // The scan ends at the first path that is curved or of kind 1. A null path is passed over
        // here, but a rebuild started for another reason fails on it with E_FAIL.
        if (path && (CurvesCode(path.Get()) == S_OK || KindOf(path.Get()) == 1))
            rebuild = true;
    }
    if (rebuild)
        return RebuildMultiPath(canvas, multiPath, transformation, prepared);
    // Reached only under a non-identity transformation when no path asked for a rebuild, which
    // includes an empty multipath.
    return multiPath->Clone(prepared);
}

}  // namespace

HRESULT ZKRMarkerPlacementOp::FlattenGeometryForStroke(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                                       IZKRGeometry** prepared) {
    ZOLT_CHECK(canvas && geometry && prepared, E_POINTER);
    *prepared = nullptr;
    // Preset to the null type, so if the getter fails without writing, the call ends in
    // E_INVALIDARG below.
    LONG type = zoltZKRGeometryTypeNull;
    geometry->get_GeometryType(&type);
    if (type == zoltZKRGeometryTypePath) {
        const ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry);
        if (!path)
            return E_NOINTERFACE;
        return FlattenPathCopy(canvas, path.Get(), prepared);
    }
    if (type == zoltZKRGeometryTypeMultiPath) {
        const ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(geometry);
        if (!multiPath)
            return E_NOINTERFACE;
        return FlattenMultiPathCopy(canvas, multiPath.Get(), prepared);
    }
    ZOLT_REPORT("RETURN_ERROR");
    return E_INVALIDARG;
}

// Works in place, unlike FlattenGeometryForStroke: the geometry passed in is itself changed, so it
// must be one the caller may modify.
HRESULT ZKRMarkerPlacementOp::ApproximateCurves(IZKRCanvas* canvas, IZKRGeometry* geometry) {
    ZOLT_CHECK(canvas && geometry, E_POINTER);
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    // A null path, a straight one and one whose curve test fails are all left alone and reported
    // as S_OK, so the loop below carries on past them.
    const auto approximate = [tolerance](IZKRPath* path) {
        if (path == nullptr || path->HasCurves(nullptr) != S_OK)
            return S_OK;
        return path->HitTest50(tolerance, -1, -1, VARIANT_TRUE);
    };
    LONG type = zoltZKRGeometryTypeNull;
    geometry->get_GeometryType(&type);
    // The temporary pointer returned by QueryAs lives until the end of the full expression, so the
    // raw pointer stays valid during the call.
    if (type == zoltZKRGeometryTypePath)
        return approximate(QueryAs<IZKRPath>(geometry).Get());
    // Other geometry types count as success and stay unchanged, where FlattenGeometryForStroke
    // rejects them.
    if (type != zoltZKRGeometryTypeMultiPath)
        return S_OK;
    const ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(geometry);
    if (!multiPath)
        return S_OK;
    LONG count = 0;
    HRESULT hr = multiPath->get_PathCount(&count);
    if (FAILED(hr))
        return hr;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRPath> path;
        hr = multiPath->get_Path(i, path.Put());
        if (SUCCEEDED(hr))
            hr = approximate(path.Get());
        // Paths handled before the failure keep their straight segments, so a failed call can
        // leave the multipath partly converted.
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

}  // namespace ZKR
