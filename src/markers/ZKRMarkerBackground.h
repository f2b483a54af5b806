// The background of a marker: a second marker symbol drawn behind the
// owner's own content and fitted to the owner's current size. It is a base
// of its owner, not an object of its own: its IUnknown is the owner's, it
// has no class identifier and no stream block (the owner persists its
// fields in its own block).
#pragma once

#include "com/ComPtr.h"
#include "core/request/PaintOpRequestArgs.h"
#include "core/transform/ZKRMarkerTransformationBase.h"
#include "ostrivel/IZKRMarkerBackground.h"
#include "trelmar/DPoint.h"
#include "trelmar/Transformation2D.h"

struct IZKRCanvas;

namespace ZKR {

class ZKRMarkerBackground : public IZKRMarkerBackground {
public:
    using ZoltInterfaces = TypeList<IZKRMarkerBackground>;

    // `owner` is the owner's marker transformation: its width, height and
    // frame. It is not counted (the owner holds this object).
    explicit ZKRMarkerBackground(ZKRMarkerTransformationBase* owner);
    ZKRMarkerBackground(const ZKRMarkerBackground&) = delete;
    ZKRMarkerBackground& operator=(const ZKRMarkerBackground&) = delete;

    // IZKRMarkerBackground
    HRESULT putref_BackgroundMarker(IZKRBasicMarkerSymbol* marker) override;
    HRESULT get_BackgroundMarker(IZKRBasicMarkerSymbol** ppiMarker) override;
    HRESULT put_ScaleType(zoltZKRMarkerBackgroundScale type) override;
    HRESULT get_ScaleType(zoltZKRMarkerBackgroundScale* pValue) override;

    virtual ~ZKRMarkerBackground();

    // Whether a background marker is set and says it is visible; the owner
    // asks before every background request.
    bool IsVisible();
    // The matrix from the background marker's own coordinates to the
    // owner's local coordinates: the fit of the scale type, then the owner's
    // frameless local matrix (anchor, shear, rotation, offsets). The canvas
    // (null allowed) supplies the engine a frame stretch measures with.
    HRESULT GetTransform(IZKRCanvas* canvas, Trelmar::Transformation2D& transform);
    // One request on the background placed at `point` (the owner's device
    // point), under `transform` (null: none) after the fit. The background
    // marker is always asked for all its layers; `layer` is not used.
    HRESULT Do(IZKRCanvas* canvas, const Trelmar::DPoint& point,
               const Trelmar::Transformation2D* transform, long layer, PaintOpRequestArgs& request);

protected:
    // For an owner that lists the background among the bases of the class
    // that is also its transformation base: the owner sets m_pMT in its
    // constructor.
    ZKRMarkerBackground() noexcept : m_pMT(nullptr) {}

    // The fit of the scale type alone, before the owner's local matrix.
    HRESULT GetFit(IZKRCanvas* canvas, Trelmar::Transformation2D& fit);
    HRESULT GetFrameStretch(IZKRCanvas* canvas, double width, double height,
                            Trelmar::Transformation2D& fit);

    // The owner's size when the background marker was last set (or as the
    // owner's stream restored it).
    double m_dReferenceWidth = 10.0;
    double m_dReferenceHeight = 10.0;
    ZKRMarkerTransformationBase* m_pMT;
    ComPtr<IZKRBasicMarkerSymbol> m_ipBackgroundMarker;
    zoltZKRMarkerBackgroundScale m_eScaleType = zoltZKRMarkerBackgroundScaleNone;
};

}  // namespace ZKR
