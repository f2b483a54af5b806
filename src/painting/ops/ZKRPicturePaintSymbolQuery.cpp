// The picture paint symbol's query hooks: all of them answer for the area
// the geometry fills, whatever the picture looks like.
#include <cmath>

#include "painting/ops/ZKRPicturePaintSymbol.h"
#include "qoncore/Assert.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKR {

namespace {

// An absolute limit for all six matrix terms, the offsets dx and dy included.
constexpr double c_IdentityTolerance = 1e-7;

// A NaN term fails its comparison, so such a matrix counts as not identity and the caller takes
// the transforming branch.
bool IsNearIdentity(const Trelmar::Transformation2D& t) {
    return std::fabs(t.m11 - 1.0) <= c_IdentityTolerance &&
           std::fabs(t.m12) <= c_IdentityTolerance && std::fabs(t.dx) <= c_IdentityTolerance &&
           std::fabs(t.m21) <= c_IdentityTolerance &&
           std::fabs(t.m22 - 1.0) <= c_IdentityTolerance && std::fabs(t.dy) <= c_IdentityTolerance;
}

}  // namespace

HRESULT ZKRPicturePaintSymbol::HitTestPathImpl(Trelmar::DPoint* point, double tolerance,
                                               IZKRCanvas* canvas, IZKRPath* path, LONG,
                                               SHORT* result) {
    if (!(canvas && path && point)) {
        ZOLT_REPORT("piCanvas && piPath && pPoint");
        return E_POINTER;
    }
    SHORT local = VARIANT_FALSE;
    if (result == nullptr)
        result = &local;
    *result = VARIANT_FALSE;
    if (tolerance < 0.0)
        return E_INVALIDARG;
    // Only S_OK counts as having curves; another result, a failure included, takes this branch.
    // Moving one point through the inverse avoids copying and transforming the path. The tolerance
    // is a length and has to be scaled too: if inverse.LengthScale() is 0.5, a tolerance of 4
    // becomes 2.
    if (path->HasCurves(nullptr) != S_OK) {
        // The path is in local coordinates: bring the point and the
        // tolerance there.
        Trelmar::Transformation2D t;
        HRESULT hr = canvas->get_Transformation(&t);
        if (FAILED(hr))
            return hr;
        const Trelmar::Transformation2D inverse = t.Inverse();
        const Trelmar::DPoint mapped = inverse.Apply(*point);
        return path->IsPointInside(&mapped, tolerance * inverse.LengthScale(), 0, result);
    }
    // The canvas flattens a copy into the space the point is in.
    ComPtr<IZKRPath> copy;
    // FlattenPath works on the path it is given, so the clone keeps the caller's curves intact.
    // The point and tolerance are used unchanged here, as the flattened copy is already in their
    // space.
    HRESULT hr = path->ClonePath(copy.Put());
    if (FAILED(hr))
        return hr;
    if (!copy)
        return E_FAIL;
    hr = canvas->FlattenPath(copy.Get());
    if (FAILED(hr))
        return hr;
    return copy->IsPointInside(point, tolerance, 0, result);
}

// The caller's tolerance is not used; the canvas's own tolerance goes into the conversion of the
// path instead.
HRESULT ZKRPicturePaintSymbol::IntersectTestPathImpl(IFiguronWrapper* test, double,
                                                     IZKRCanvas* canvas, IZKRPath* path, LONG,
                                                     SHORT option, SHORT* result) {
    if (!(test && canvas && path)) {
        ZOLT_REPORT("piTestPath && piCanvas && piPath");
        return E_POINTER;
    }
    SHORT local = VARIANT_FALSE;
    if (result == nullptr)
        result = &local;
    *result = VARIANT_FALSE;
    Trelmar::Transformation2D t;
    HRESULT hr = canvas->get_Transformation(&t);
    if (FAILED(hr))
        return hr;
    // The test geometry is in device space.
    ComPtr<IZKRPath> working(path);
    // Near identity the caller's path is used directly, which saves a copy. In the other case
    // Transform changes the path in place, so it must work on a clone.
    if (!IsNearIdentity(t)) {
        hr = path->ClonePath(working.Put());
        if (FAILED(hr))
            return hr;
        if (!working)
            return E_FAIL;
        hr = working->Transform(&t);
        if (FAILED(hr))
            return hr;
    }
    // The result is not checked; if the canvas sets nothing, the conversion runs with a tolerance
    // of 0.
    double canvasTolerance = 0.0;
    canvas->get_Tolerance(&canvasTolerance);
    const ComPtr<IFiguronWrapper> area =
        ConvertToFiguronWrapper(working.Get(), VARIANT_TRUE, canvasTolerance);
    if (!area)
        return E_FAIL;
    VARIANT_BOOL answer = VARIANT_FALSE;
    bool yes = false;
    // Option 0 asks whether the two areas meet at all, as the opposite of Disjoint. Other values
    // ask whether the test area holds the whole painted area. For a test square of 0 to 10 on both
    // axes, an area of 5 to 15 passes only option 0, while an area of 2 to 8 passes both.
    if (option == 0) {
        hr = test->Disjoint(area.Get(), &answer);
        if (FAILED(hr))
            return hr;
        yes = answer == VARIANT_FALSE;
    } else {
        hr = test->Contains(area.Get(), &answer);
        if (FAILED(hr))
            return hr;
        yes = answer != VARIANT_FALSE;
    }
    *result = yes ? VARIANT_TRUE : VARIANT_FALSE;
    // The return code repeats the answer, so a caller that passed a null result can still tell yes
    // from no.
    return yes ? S_OK : S_FALSE;
}

HRESULT ZKRPicturePaintSymbol::QueryPathBounds(IZKRCanvas* canvas, IZKRPath* path,
                                               zoltZKRBoundsType, LONG flags,
                                               Trelmar::DRect* bounds) {
    if (!(canvas && path && bounds)) {
        ZOLT_REPORT("piCanvas && piPath && pRect");
        return E_POINTER;
    }
    // Callers of this symbol ask for every layer.
    if (flags >= 0)
        ZOLT_REPORT("layer < 0");
    // The bounds are those of the path under the canvas transformation. Crop margins add nothing,
    // because DrawPicture clips to the geometry whenever a margin is set. The requested bounds
    // type makes no difference.
    Trelmar::Transformation2D t;
    const HRESULT hr = canvas->get_Transformation(&t);
    if (FAILED(hr))
        return hr;
    return path->QueryTransformedBounds(&t, bounds);
}

HRESULT ZKRPicturePaintSymbol::QueryZKRPathOutline(IZKRMultiPath* outline, IZKRCanvas*,
                                                   IZKRPath* path,
                                                   Trelmar::Transformation2D* transform) {
    if (!(outline && path)) {
        ZOLT_REPORT("piOutlinePath && piPath");
        return E_POINTER;
    }
    ComPtr<IZKRPath> working(path);
    // Without a transform the caller's own path goes to InsertPath, not a copy. With one, a clone
    // is transformed so that the caller's path keeps its coordinates.
    if (transform != nullptr) {
        HRESULT hr = path->ClonePath(working.Put());
        if (FAILED(hr))
            return hr;
        if (!working)
            return E_FAIL;
        hr = working->Transform(transform);
        if (FAILED(hr))
            return hr;
    }
    return outline->InsertPath(-1, working.Get());
}

// --- the point hooks: a paint symbol paints no points ---

HRESULT ZKRPicturePaintSymbol::HitTestPointImpl(Trelmar::DPoint*, double, IZKRCanvas*,
                                                Trelmar::DPoint*, Trelmar::Transformation2D*, LONG,
                                                SHORT* result) {
    // The answer is a plain no rather than an error, and the arguments are not checked: null
    // pointers are accepted here and in the other point hooks.
    if (result != nullptr)
        *result = VARIANT_FALSE;
    return S_FALSE;
}

HRESULT ZKRPicturePaintSymbol::IntersectTestPointImpl(IFiguronWrapper*, double, IZKRCanvas*,
                                                      Trelmar::DPoint*, Trelmar::Transformation2D*,
                                                      LONG, SHORT, SHORT* result) {
    if (result != nullptr)
        *result = VARIANT_FALSE;
    return S_FALSE;
}

// Paths get no snapping of their own from this symbol either: handled is set to false and S_FALSE
// returned, without a look at the path.
HRESULT ZKRPicturePaintSymbol::VisualSnapPathImpl(IZKRSnapSystem2D*, IZKRPath*, LONG,
                                                  SHORT* handled) {
    if (handled != nullptr)
        *handled = VARIANT_FALSE;
    return S_FALSE;
}

HRESULT ZKRPicturePaintSymbol::VisualSnapPointImpl(IZKRSnapSystem2D*, Trelmar::DPoint*, double,
                                                   SHORT, Trelmar::Transformation2D*, LONG,
                                                   SHORT* handled) {
    if (handled != nullptr)
        *handled = VARIANT_FALSE;
    return S_FALSE;
}

// Succeeds without adding anything, so the outline keeps what it held before the call.
HRESULT ZKRPicturePaintSymbol::QueryOutlineAtPoint(IZKRMultiPath*, IZKRCanvas*, Trelmar::DPoint*,
                                                   Trelmar::Transformation2D*) {
    return S_OK;
}

// S_OK here does not mean that bounds were written. The rectangle is left as it came in, so a
// caller that reads it afterwards sees its own initial values.
HRESULT ZKRPicturePaintSymbol::QueryBoundsAtPoint(IZKRCanvas*, Trelmar::DPoint*, zoltZKRBoundsType,
                                                  Trelmar::Transformation2D*, LONG,
                                                  Trelmar::DRect*) {
    return S_OK;
}

}  // namespace ZKR
