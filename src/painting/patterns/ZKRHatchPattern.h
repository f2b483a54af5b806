// The hatch pattern: fills a rectangle with parallel straight lines, each
// drawn by the stroke ops of an embedded collection. The lines live in a
// hatch space (x along the lines, y counting lines) that the rotation, the
// separation and the offsets map to map space; line k lies at hatch y =
// k + phase, the phase being taken from the page's origin, so the lines
// keep their place on the page whatever rectangle a fill asks for.
//
// Fills and strokes clip the canvas to their own shape first (HasClipping
// is always true) and hand the pattern that shape's bounding rectangle.
//
// FillRect, Duplicate, Save, Accept and the two queries that ask the strokes
// enter the shared nesting bound, so a stroke whose pattern is the hatch
// itself ends instead of recursing.
//
// Stream block: i16 version 1, the op-collection block of the strokes,
// f64 rotation, f64 separation, f64 offset x, f64 offset y.
#pragma once

#include <cstdint>

#include "base/Implements.h"
#include "core/collections/ZKRSimplePaintingOpCollection.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRVisitor.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

class ZKRHatchPattern : public zolt::Implements<ZKRHatchPattern, ZKRClone, ZKRFTMarshaller,
                                                IZKRHatchPattern, IZKRVisitable> {
public:
    ZOLT_CLASS_IDENTITY(ZKRHatchPattern)

    // The most lines one FillRect draws: a larger count comes from a
    // separation far below the rectangle's size (a stream may carry one) and
    // is refused rather than drawn for minutes.
    static constexpr int64_t c_MaxLineCount = 1000000;

    explicit ZKRHatchPattern(IUnknown* outer = nullptr);
    ~ZKRHatchPattern() override;

    // IZKRPattern
    HRESULT get_Type(zoltZKRPatternType* pType) override;
    // The OR of the strokes' flags.
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    // Visible when one stroke is; the pointer may be null.
    HRESULT IsVisible(short* pbVisible) override;
    // The strokes keep their sizes: the hatch is scaled through its visitors.
    HRESULT Scale(double factor) override;
    HRESULT Duplicate(IZKRPattern** ppiCopy) override;

    // IZKRRectPattern. The geometry is not used.
    HRESULT FillRect(IZKRCanvas* piCanvas, Trelmar::DRect* pRectInPageUnits,
                     IZKRGeometry* geometry) override;
    HRESULT HasClipping(short* pbClipping) override;

    // IZKRHatchPattern
    HRESULT get_StrokeCollection(IZKRSimplePaintingOpCollection** ppiStrokes) override;
    // Refuses a separation that is not above 0 (NaN included).
    HRESULT put_Separation(double separation) override;
    HRESULT get_Separation(double* pSeparation) override;
    HRESULT put_Rotation(double radians) override;
    HRESULT get_Rotation(double* pRad) override;
    HRESULT put_OffsetX(double offset) override;
    HRESULT get_OffsetX(double* pOffset) override;
    HRESULT put_OffsetY(double offset) override;
    HRESULT get_OffsetY(double* pOffset) override;

    // IZKRVisitable: the pattern, then its strokes in order.
    HRESULT Accept(IZKRVisitor* piVisitor, short* pbStop) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

private:
    // The matrix from hatch space to map space without the offsets: the
    // separation across the lines, then the rotation less the canvas's
    // display-aligned rotation.
    Trelmar::Transformation2D HatchMatrix(double displayRotation) const;
    // The largest inflate pair of the strokes for straight lines.
    void StrokeInflation(double* factor, double* value) const;
    bool HasStrokes() const;
    // FillRect after the push of the graphic state.
    HRESULT FillPushed(IZKRCanvas* canvas, const Trelmar::DRect& rect, Trelmar::DRect* callerRect);

    ZKRSimplePaintingOpCollection m_strokes;
    double m_Rotation = 0.0;
    double m_Separation = 10.0;
    double m_OffsetX = 0.0;
    double m_OffsetY = 0.0;
};

}  // namespace ZKR
