// The simple fill op: the queries and their request routine.
#include "core/canvas/GraphicStateGuard.h"
#include "core/request/GetOutlineRequestArgs.h"
#include "core/request/HitTestRequestArgs.h"
#include "core/request/IntersectTestRequestArgs.h"
#include "core/request/QueryBoundsRequestArgs.h"
#include "engine/Results.h"
#include "painting/ops/ZKRFillSupport.h"
#include "painting/ops/ZKRSimpleFillOp.h"
#include "qoncore/Assert.h"
#include "symbols/ConvertToFiguronWrapper.h"
#include "symbols/HitTestPath.h"

namespace ZKR {

namespace {

// A false result becomes S_FALSE, which FAILED does not catch, so a caller has to compare the code
// itself to tell a no from a yes.
HRESULT AnswerOf(const PaintOpRequestArgs& request) {
    return request.IsResultFalse() ? S_FALSE : S_OK;
}

// A copy of the path mapped by the transformation.
HRESULT TransformedCopy(IZKRPath* path, const Trelmar::Transformation2D& transformation,
                        ComPtr<IZKRPath>* copy) {
    ComPtr<IZKRPath> made;
    HRESULT hr = path->ClonePath(made.Put());
    // A clone call that succeeds without giving a path is turned into a failure, so Transform
    // below has an object to work on. The caller's pointer is assigned last and keeps its old
    // value on any failure.
    if (SUCCEEDED(hr) && !made)
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = made->Transform(&transformation);
    if (FAILED(hr))
        return hr;
    *copy = std::move(made);
    return S_OK;
}

// The path in device space for an intersection test: curves flattened by
// the canvas (on a copy unless the path is the routine's own device-space
// piece), a straight path mapped by the canvas's current transformation.
HRESULT DevicePathForTest(IZKRCanvas* canvas, IZKRPath* path, bool deviceSpace,
                          ComPtr<IZKRPath>* device) {
    HRESULT hr = S_OK;
    if (path->HasCurves(nullptr) == S_OK) {
        ComPtr<IZKRPath> flat = path;
        // Flattening works in place. The caller's path has to come out unchanged, so it is cloned
        // first, while a device-space piece is flattened directly.
        if (!deviceSpace) {
            flat = nullptr;
            hr = path->ClonePath(flat.Put());
            if (SUCCEEDED(hr) && !flat)
                hr = E_FAIL;
            if (FAILED(hr))
                return hr;
        }
        hr = canvas->FlattenPath(flat.Get());
        if (FAILED(hr))
            return hr;
        *device = std::move(flat);
        return S_OK;
    }
    // Pieces from an effect get here after ComplexFillGeom has reset the canvas transformation, so
    // they take the identity branch and are not mapped a second time.
    Trelmar::Transformation2D transformation;
    hr = canvas->get_Transformation(&transformation);
    if (FAILED(hr))
        return hr;
    // With an identity matrix the result is the caller's own path, not a copy, so it may be read
    // but not changed.
    if (transformation.IsIdentity()) {
        *device = path;
        return S_OK;
    }
    // A moved copy leaves the caller's path untouched: moving it there and
    // back would lose it to a matrix without an inverse.
    return TransformedCopy(path, transformation, device);
}

HRESULT IntersectPath(IZKRCanvas* canvas, IZKRPath* path, bool deviceSpace,
                      IntersectTestRequestArgs& request) {
    if (!request.m_ipTest || !request.m_pResult)
        return E_POINTER;
    ComPtr<IZKRPath> device;
    HRESULT hr = DevicePathForTest(canvas, path, deviceSpace, &device);
    if (FAILED(hr))
        return hr;
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    const ComPtr<IFiguronWrapper> converted =
        ConvertToFiguronWrapper(device.Get(), VARIANT_TRUE, tolerance);
    if (!converted)
        return E_FAIL;
    bool yes = false;
    VARIANT_BOOL relation = VARIANT_FALSE;
    // Option 0 asks whether the two shapes meet at all, answered as the opposite of Disjoint; any
    // other value asks whether the test geometry contains the path. A path lying half inside the
    // test shape gives yes for option 0 and no for VARIANT_TRUE.
    if (request.m_option == 0) {
        hr = request.m_ipTest->Disjoint(converted.Get(), &relation);
        if (FAILED(hr))
            return hr;
        yes = relation == VARIANT_FALSE;
    } else {
        hr = request.m_ipTest->Contains(converted.Get(), &relation);
        if (FAILED(hr))
            return hr;
        yes = relation != VARIANT_FALSE;
    }
    *request.m_pResult = yes ? VARIANT_TRUE : VARIANT_FALSE;
    // The answer covers this one path. Under an effect the next piece overwrites the result, so
    // the loop in ComplexFillGeom asks IsDone after each piece before it fetches another.
    return yes ? S_OK : S_FALSE;
}

}  // namespace

// --- the entry points ---

HRESULT ZKRSimpleFillOp::HitTestPath(Trelmar::DPoint* pTestPoint, double tolerance,
                                     IZKRCanvas* piCanvas, IZKRPath* piPath,
                                     VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(piPath);
    ZOLT_CHECK_POINTER(pTestPoint);
    ZOLT_CHECK_POINTER(pbYesNo);
    HitTestRequestArgs request(*pTestPoint, tolerance, pbYesNo);
    return ComplexFillGeom(piCanvas, piPath, request);
}

HRESULT ZKRSimpleFillOp::QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* piCanvas,
                                      IZKRPath* piPath, Trelmar::Transformation2D* transformation) {
    ZOLT_CHECK(piCanvas && piPath, E_POINTER);
    ZOLT_CHECK_POINTER(piOutlinePath);
    // The push comes before the new transformation is put, so the change lands in the pushed state
    // and not in the caller's.
    GraphicStateGuard pushed(piCanvas, piCanvas->PushGraphicState(zoltZKRGraphicStateLocal));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    // Without a transformation the canvas's current one stays.
    if (transformation)
        piCanvas->put_Transformation(transformation);
    GetOutlineRequestArgs request(piOutlinePath);
    return ComplexFillGeom(piCanvas, piPath, request);
}

// The rectangle goes into the request by pointer, and SimpleFillPath unites the bounds of each
// filled path into it.
HRESULT ZKRSimpleFillOp::QueryPathBounds(IZKRCanvas* piCanvas, IZKRPath* piPath,
                                         zoltZKRBoundsType boundsType, Trelmar::DRect* pRect) {
    ZOLT_CHECK(piCanvas && piPath, E_POINTER);
    ZOLT_CHECK_POINTER(pRect);
    QueryBoundsRequestArgs request(pRect, uint32_t(boundsType));
    return ComplexFillGeom(piCanvas, piPath, request);
}

HRESULT ZKRSimpleFillOp::IntersectTestPath(IFiguronWrapper* piTestPath, double tolerance,
                                           IZKRCanvas* piCanvas, IZKRPath* piPath,
                                           VARIANT_BOOL option, VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK(piCanvas && piPath, E_POINTER);
    ZOLT_CHECK(piTestPath && pbYesNo, E_POINTER);
    IntersectTestRequestArgs request(piTestPath, tolerance, option, pbYesNo);
    return ComplexFillGeom(piCanvas, piPath, request);
}

// --- the request routine ---

HRESULT ZKRSimpleFillOp::ComplexFillGeom(IZKRCanvas* canvas, IZKRPath* path,
                                         PaintOpRequestArgs& request) {
    // A disabled op or one without a pattern fills nothing: the request is answered as it stands,
    // before Reset and without touching the canvas.
    if (!IsEnabled() || !m_ipPattern)
        return AnswerOf(request);
    // Without an effect the path goes straight to the direct routine in the caller's coordinates,
    // hence the false for device space.
    if (!m_ipEffect) {
        request.Reset();
        return SimpleFillPath(canvas, path, false, request);
    }

    ComPtr<IZKRPath> device = path;
    Trelmar::Transformation2D transformation;
    HRESULT hr = canvas->get_Transformation(&transformation);
    if (FAILED(hr))
        return hr;
    // The effect runs on device-space geometry. Under an identity matrix the caller's path already
    // is that geometry and is passed without a copy.
    if (!transformation.IsIdentity()) {
        hr = TransformedCopy(path, transformation, &device);
        if (FAILED(hr))
            return hr;
    }
    const ComPtr<ICancelTracker> tracker = CanvasCancelTracker(canvas);
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    // Outlines and bounds want the whole geometry: no clip.
    Trelmar::DRect clip;
    // Cutting the input would shorten the outline or shrink the bounds, so those requests pass a
    // null clip. The others give the effect a clip built with the request's tolerance; it is taken
    // while the canvas still has its own transformation.
    const bool clipped = !request.WantsGeometryBounds();
    if (clipped)
        clip = EffectClip(canvas, request.GetTolerance());

    ComPtr<IZKRGeometryEnumerator> results;
    hr = m_ipEffect->Apply(device.Get(), clipped ? &clip : nullptr, tracker.Get(), 0.0, tolerance,
                           results.Put());
    // An effect that succeeds without an enumerator ends the request here with its own success
    // code, before the state is pushed.
    if (FAILED(hr) || !results)
        return hr;

    GraphicStateGuard pushed(canvas, canvas->PushGraphicState(zoltZKRGraphicStateLocal));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    // The pieces are already in device space. Left in place, the canvas transformation would be
    // applied to them again: with a scale of 2, a point at 10 went to the effect as 20 and would
    // be measured at 40.
    canvas->ResetTransformation();
    request.Reset();
    for (;;) {
        ComPtr<IZKRGeometry> piece;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = results->Next(piece.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        // The end of the enumeration and an empty piece both finish the request, with the answer
        // gathered so far.
        if (!fetched || !piece)
            return AnswerOf(request);
        LONG kind = 0;
        piece->get_GeometryType(&kind);
        if (kind == zoltZKRGeometryTypePath) {
            hr = SimpleFillPath(canvas, piece.As<IZKRPath>().Get(), true, request);
            // S_FALSE from a test is no failure, so a miss on one piece moves on to the next,
            // until IsDone says that further pieces cannot matter.
            if (FAILED(hr))
                return hr;
            if (request.IsDone())
                return AnswerOf(request);
        } else if (kind == zoltZKRGeometryTypeMultiPath) {
            const ComPtr<IZKRMultiPath> multiPath = piece.As<IZKRMultiPath>();
            LONG count = 0;
            if (multiPath)
                multiPath->get_PathCount(&count);
            // Each part is handled like a piece of its own, with the same early end; an empty part
            // is skipped.
            for (LONG i = 0; i < count; ++i) {
                ComPtr<IZKRPath> one;
                hr = multiPath->get_Path(i, one.Put());
                if (FAILED(hr))
                    return hr;
                if (!one)
                    continue;
                hr = SimpleFillPath(canvas, one.Get(), true, request);
                if (FAILED(hr))
                    return hr;
                if (request.IsDone())
                    return AnswerOf(request);
            }
        } else {
            // An effect that yields anything but paths and multipaths stops the request with an
            // error, even if earlier pieces were already handled.
            return ZKR_E_UNSUPPORTEDGEOMETRY;
        }
    }
}

HRESULT ZKRSimpleFillOp::SimpleFillPath(IZKRCanvas* canvas, IZKRPath* path, bool deviceSpace,
                                        PaintOpRequestArgs& request) {
    // The casts below are unchecked: m_kind has to match the request's real type. A new kind needs
    // its own case here, or it ends in the default branch with E_NOTIMPL.
    switch (request.m_kind) {
        case kHitTestRequest: {
            auto& hit = static_cast<HitTestRequestArgs&>(request);
            // The ZKR:: prefix is needed: without it the name would find this class's own
            // HitTestPath method.
            return ZKR::HitTestPath(&hit.m_point, hit.m_tolerance, canvas, path, deviceSpace,
                                    hit.m_pResult);
        }
        case kGetOutlineRequest: {
            auto& outline = static_cast<GetOutlineRequestArgs&>(request);
            if (!outline.m_ipOutline)
                return E_POINTER;
            ComPtr<IZKRPath> piece = path;
            // The outline receives the path object itself. The caller's path is cloned so that the
            // two do not share it; a device-space piece is handed over directly.
            if (!deviceSpace) {
                piece = nullptr;
                const HRESULT hr = path->ClonePath(piece.Put());
                if (FAILED(hr))
                    return hr;
                if (!piece)
                    return E_FAIL;
            }
            return outline.m_ipOutline->InsertPath(-1, piece.Get());
        }
        case kIntersectTestRequest:
            return IntersectPath(canvas, path, deviceSpace,
                                 static_cast<IntersectTestRequestArgs&>(request));
        case kQueryBoundsRequest: {
            auto& bounds = static_cast<QueryBoundsRequestArgs&>(request);
            if (!bounds.m_pBounds)
                return E_POINTER;
            // On the effect route this is the identity, so pieces are measured as they are; on the
            // direct route it maps the caller's path to device space.
            Trelmar::Transformation2D transformation;
            HRESULT hr = canvas->get_Transformation(&transformation);
            if (FAILED(hr))
                return hr;
            Trelmar::DRect measured;
            hr = path->QueryTransformedBounds(&transformation, &measured);
            // Union lets several pieces add up: x from 0 to 10 and then x from 5 to 20 gives 0 to
            // 20. A failed measurement leaves the rectangle alone.
            if (SUCCEEDED(hr))
                bounds.m_pBounds->Union(measured);
            return hr;
        }
        default:
            ZOLT_REPORT("RETURN_ERROR");
            return E_NOTIMPL;
    }
}

}  // namespace ZKR
