/*
 * Opens a marker's local transformation on a canvas, moves the canvas to the marker's location,
 * and computes and applies the matrices for drawing it. The two Begin methods return guards that
 * undo their work, so the caller has to keep them alive while it draws.
 * CalculateMarkerTransformation fills a ZKRMarkerTransformationInfo from the chain's current
 * record, and ApplyMarkerTransformation then multiplies it into the canvas, so they run in that
 * order on the same info. A missing canvas, chain or record is reported and ends the step early.
 */
#include "core/transform/ZKRMarkerTransformationHelper.h"

#include <cmath>

#include "core/transform/LocalTransformationMatrix.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/canvas/IZKRTransformationChain.h"
#include "qoncore/Assert.h"
#include "symbols/ExportCanvas.h"

namespace ZKR {

namespace {

// Local, map, page and text transformations.
constexpr LONG c_LocationStateFlags = 32 + 64 + 128 + 256;

ComPtr<IZKRTransformationChain> TakeChain(IZKRCanvas* canvas) {
    ComPtr<IZKRTransformationChain> ipTransformationChain;
    canvas->get_TransformationChain(ipTransformationChain.Put());
    if (!ipTransformationChain)
        ZOLT_REPORT("ipTransformationChain");
    return ipTransformationChain;
}

// May return null after the report, so callers have to test the pointer before using the record.
ZKRMarkerLocalTransformationInfo* CurrentRecord(IZKRTransformationChain* chain) {
    ZKRMarkerLocalTransformationInfo* localTransformation = nullptr;
    chain->get_Entry18(&localTransformation);
    if (!localTransformation)
        ZOLT_REPORT("localTransformation != 0");
    return localTransformation;
}

}  // namespace

void ZKRMarkerTransformationHelper::PreUpdateLocalTransformation(
    IZKRCanvas*, ZKRMarkerLocalTransformationInfo*) {}

void ZKRMarkerTransformationHelper::PostUpdateLocalTransformation(
    ZKRMarkerLocalTransformationInfo* record) {
    if (!record)
        return;
    record->modeWord = -1;
    record->optionWord = 0;
}

ZKRMarkerLocalTransformationAutoPop ZKRMarkerTransformationHelper::BeginMarkerTransformation(
    IZKRCanvas* piCanvas, bool flag) {
    if (!piCanvas) {
        ZOLT_REPORT("piCanvas");
        return {};
    }
    const ComPtr<IZKRTransformationChain> chain = TakeChain(piCanvas);
    if (!chain)
        return {};
    if (FAILED(chain->BeginLocalTransformation())) {
        // Nothing was opened, so the guard must not end anything.
        ZOLT_REPORT("hr == ((HRESULT)0L)");
        return {};
    }
    // Created as soon as the transformation is open, so the early return below still ends it.
    ZKRMarkerLocalTransformationAutoPop guard(piCanvas, flag);

    ZKRMarkerLocalTransformationInfo* record = nullptr;
    chain->get_CurrentEntry(&record);
    if (!record) {
        ZOLT_REPORT("localTransformation != 0");
        return guard;
    }
    PreUpdateLocalTransformation(piCanvas, record);
    PostUpdateLocalTransformation(record);

    LONG modes = 0;
    piCanvas->get_Modes(&modes);
    // An exporter gets the marker's matrix on the text road only.
    if ((modes & 0x2) != 0 && IsExportCanvas(piCanvas, false, false, false))
        record->optionWord = 0;
    // The option word is passed on separately as well as inside the record, after its last change,
    // so that both carry the same value.
    chain->put_Option27(record->optionWord);
    chain->put_CurrentEntry(record);

    LONG numOfLocalTransformations = 0;
    chain->get_LocalTransformationCount(&numOfLocalTransformations);
    // An impossible count is reported; the chain still gets a defined mode.
    if (numOfLocalTransformations < 1)
        ZOLT_REPORT("numOfLocalTransformations > 0");
    // Tells a nested marker from an outermost one: with one open transformation the mode is 0,
    // with two or more it is -1.
    chain->put_Mode11(numOfLocalTransformations > 1 ? -1 : 0);
    return guard;
}

ZKRMarkerTransformationCanvasAutoPop ZKRMarkerTransformationHelper::BeginCurrentMarkerLocation(
    IZKRCanvas* piCanvas, Trelmar::DPoint& point) {
    if (!piCanvas) {
        ZOLT_REPORT("piCanvas");
        return {};
    }
    // The guard holds the canvas before anything is pushed and notes each push as it succeeds, so
    // every later return undoes exactly what was done. A failed push does not stop the method.
    ZKRMarkerTransformationCanvasAutoPop guard(piCanvas);
    const HRESULT hr = piCanvas->PushGraphicState(c_LocationStateFlags);
    if (FAILED(hr))
        ZOLT_REPORT("hr == ((HRESULT)0L)");
    else
        guard.m_bGraphicState = true;

    const ComPtr<IZKRTransformationChain> chain = TakeChain(piCanvas);
    if (!chain)
        return guard;
    guard.m_bChainState = SUCCEEDED(chain->Push5());
    guard.m_bLocation = SUCCEEDED(chain->Push21());

    SHORT locationWord = 0;
    chain->get_LocalTransformation(&locationWord);
    if (locationWord != -1) {
        // The marker is placed at its device location on an untransformed canvas.
        Trelmar::Transformation2D transformation;
        piCanvas->get_Transformation(&transformation);
        // `point` is also an output: it has to be mapped before the resets below discard the
        // transformation. With a scale of 2 and a shift of (10, 0), (3, 4) becomes (16, 8), and
        // the caller goes on with that value.
        point = transformation.Apply(point);
        piCanvas->ResetTextTransformation();
        piCanvas->ResetTransformation();
    }
    return guard;
}

void ZKRMarkerTransformationHelper::CalculateMarkerTransformation(
    IZKRCanvas* piCanvas, Trelmar::DPoint point, const Trelmar::Transformation2D* extra,
    ZKRMarkerTransformationInfo& info) {
    if (!piCanvas) {
        ZOLT_REPORT("piCanvas");
        return;
    }
    const ComPtr<IZKRTransformationChain> chain = TakeChain(piCanvas);
    if (!chain)
        return;
    SHORT locationWord = -1;
    chain->get_LocalTransformation(&locationWord);
    const bool atLocation = locationWord != -1;
    const ZKRMarkerLocalTransformationInfo* record = CurrentRecord(chain.Get());
    if (!record)
        return;

    // The marker matrix is replaced, but the location matrix is only added to further down, so the
    // caller should pass an info whose location is still the identity.
    info.marker = GetLocalTransformationMatrix(*record);
    Trelmar::Transformation2D* target = &info.marker;
    if (atLocation) {
        SHORT rotationWord = 0;
        chain->QueryTransformation4(&rotationWord);
        if (rotationWord == 0) {
            // Turn the marker back against the canvas's rotation.
            Trelmar::Transformation2D m;
            piCanvas->QueryTransformation132(&m);
            // The angle comes from the first column, where a positive uniform scale cancels out: a
            // 30 degree turn at scale 2 has m21 = 1 and m11 = 1.73, which gives -30 degrees here.
            info.location.Append(Trelmar::Transformation2D::Rotation(-std::atan2(m.m21, m.m11)));
        }
        // Added after the counter-rotation, so the marker turns about its own origin and the point
        // itself does not move.
        info.location.dx += point.x;
        info.location.dy += point.y;
        target = &info.location;
    } else if (point.x != 0.0 || point.y != 0.0) {
        info.marker.Append(Trelmar::Transformation2D::Translation(point.x, point.y));
    }
    // Acts last, after the shift to the point, so it moves the point too: an extra scale of 2 puts
    // a marker at (3, 4) on (6, 8).
    if (extra && !extra->IsIdentity())
        target->Append(*extra);
}

void ZKRMarkerTransformationHelper::ApplyMarkerTransformation(IZKRCanvas* piCanvas,
                                                              ZKRMarkerTransformationInfo& info) {
    if (!piCanvas) {
        ZOLT_REPORT("piCanvas");
        return;
    }
    const ComPtr<IZKRTransformationChain> chain = TakeChain(piCanvas);
    if (!chain)
        return;
    const ZKRMarkerLocalTransformationInfo* record = CurrentRecord(chain.Get());
    if (!record)
        return;

    const Trelmar::Transformation2D& location = info.location;
    if (!location.IsIdentity()) {
        piCanvas->MultiplyTransformation(&location, VARIANT_FALSE);
        piCanvas->MultiplyPageTransformation(&location, VARIANT_FALSE);
        // The chain receives the inverse of what the canvas was multiplied by, so this has to stay
        // paired with the two calls above.
        const Trelmar::Transformation2D inverse = location.Inverse();
        chain->ApplyTransformation9(&inverse);
    }
    const Trelmar::Transformation2D& marker = info.marker;
    if (!marker.IsIdentity()) {
        Trelmar::Transformation2D transformation;
        Trelmar::Transformation2D textTransformation;
        // Read after the location was applied, so a location that moves an untransformed canvas
        // also sends the marker matrix down the text branch.
        piCanvas->get_Transformation(&transformation);
        piCanvas->get_TextTransformation(&textTransformation);
        // The canvas's own transformation is used only when the option word is -1 and nothing else
        // is set on the canvas. BeginMarkerTransformation leaves the word at 0, so its records go
        // to the text branch unless the word is changed afterwards.
        if (record->optionWord == -1 && transformation.IsIdentity() &&
            textTransformation.IsIdentity()) {
            piCanvas->MultiplyTransformation(&marker, VARIANT_FALSE);
            piCanvas->MultiplyPageTransformation(&marker, VARIANT_FALSE);
            const Trelmar::Transformation2D inverse = marker.Inverse();
            chain->ApplyTransformation9(&inverse);
        } else {
            piCanvas->MultiplyTextTransformation(&marker, VARIANT_FALSE);
            piCanvas->Multiply61(&marker, VARIANT_FALSE);
        }
    }
    // Reached even when both matrices are the identity, but not after one of the early returns.
    chain->Commit10();
}

}  // namespace ZKR
