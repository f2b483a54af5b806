// The gradient pattern: a custom pattern that paints a gradient of colours
// taken from a colour ramp across the extent of the geometry it fills or
// strokes. Types 0 to 3 paint a fixed number of bands, each in one colour of
// the interval colour array the ramp generates with that many colours;
// types 4 to 6 stretch a texture brush rendered from the ramp.
//
// Two caches follow the properties: the interval colour array (dropped by
// the setters of the type, the interval count and the ramp, and by Load;
// rebuilt by the next discrete painting with that canvas's colour settings)
// and the continuous types' texture brush (rebuilt by the next continuous
// painting while the dirty flag is set). Setters never rebuild a cache.
// Changes of the ramp's own content after it was set are not noticed.
//
// The plain fields and the colour array have no lock: setters, loads and
// paintings of one object must not overlap.
#pragma once

#include "base/Implements.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/canvas/IZKRTextureBrush.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/ColorRamps.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRVisitor.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

class ZKRGradientPattern : public zolt::Implements<ZKRGradientPattern, ZKRClone, ZKRFTMarshaller,
                                                   IZKRGradientPattern, IZKRVisitable> {
public:
    ZOLT_CLASS_IDENTITY(ZKRGradientPattern)

    explicit ZKRGradientPattern(IUnknown* outer = nullptr) : Implements(outer) {}

    // The colour settings a canvas hands to colour generation.
    struct ColorSettings {
        zoltZKRColorRenderingIntent intent = zoltZKRColorIntentRelativeColorimetric;
        bool conversionFlag = true;
        zoltZKRColorConversionRule rule = zoltZKRColorRuleDefault;
        zoltZKRColorTransformQuality quality = zoltZKRColorQualityNormal;
    };
    // What the canvas and its device settings report; a value the canvas
    // does not answer keeps its preset.
    static ColorSettings CollectColorSettings(IZKRCanvas* canvas, IZKRDeviceSettings* settings);

    // What the type-3 routes may rely on.
    struct CanvasCapabilities {
        bool fwmOffered = false;     // the canvas answers IZKRCanvasFWM
        bool overpaintSafe = false;  // narrower bands may be painted over wider ones
    };
    // Types above 3 ask nothing and get both false. Otherwise the interval
    // colour array is made first (its result does not matter here).
    CanvasCapabilities QueryCanvasCapabilities(IZKRCanvas* canvas);

    // Makes the interval colour array when none is held, with the canvas's
    // colour settings. A canvas without device settings gets none (S_OK, the
    // array stays missing). A failure is returned and nothing is stored.
    HRESULT EnsureColorArray(IZKRCanvas* canvas);

    // --- state the painting routines and tests read ---
    IZKRColorArray* ColorArray() const { return m_ipColorArray.Get(); }
    bool AllOpaque() const { return m_bAllOpaque; }
    // The texture brush must be rebuilt before its next use.
    bool TextureDirty() const { return m_bTextureDirty; }
    // The continuous painting clears the flag once it has rebuilt the brush.
    void SetTextureDirty(bool dirty) { m_bTextureDirty = dirty; }
    const Trelmar::Transformation2D& Transformation() const { return m_Transformation; }

    // IZKRPattern
    HRESULT get_Type(zoltZKRPatternType* pType) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    // Visible exactly when a ramp is set; the pointer may be null.
    HRESULT IsVisible(short* pbVisible) override;
    // Only the size of type 3 in absolute units scales.
    HRESULT Scale(double factor) override;
    // A deep copy of the properties and the ramp (through IClone); the
    // transformation and the caches start afresh.
    HRESULT Duplicate(IZKRPattern** ppiCopy) override;

    // IZKRCustomPattern: the painting entries.
    HRESULT FillPath(IZKRCanvas* piCanvas, IZKRPath* piPath) override;
    HRESULT FillMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) override;
    HRESULT StrokePath(IZKRCanvas* piCanvas, IZKRPath* piPath) override;
    HRESULT StrokeMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) override;
    // The answer may be null.
    HRESULT QueryClippingRequired(IZKRCanvas* piCanvas, zoltZKRPaintingOp op,
                                  VARIANT_BOOL* pbRequired) override;
    // Used by type 3 only; neither persisted nor copied.
    HRESULT SetTransformation(const Trelmar::Transformation2D* transformation) override;

    // IZKRGradientPattern
    HRESULT put_GradientType(zoltZKRGradientType type) override;
    HRESULT get_GradientType(zoltZKRGradientType* pType) override;
    HRESULT put_Rotation(double radians) override;
    HRESULT get_Rotation(double* pAngle) override;
    HRESULT put_IntervalCount(int intervals) override;
    HRESULT get_IntervalCount(int* pIntervals) override;
    HRESULT putref_ColorRamp(IZKRColorRamp* ramp) override;
    HRESULT get_ColorRamp(IZKRColorRamp** ppiColorRamp) override;
    HRESULT SetGradientSize(double size, zoltZKRUnits units) override;
    HRESULT GetGradientSize(double* pValue, zoltZKRUnits* pUnits) override;

    // IZKRVisitable: the ramp is not visited.
    HRESULT Accept(IZKRVisitor* piVisitor, short* pbStop) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

private:
    // The painting routes (ZKRGradientPatternDraw.cpp).
    HRESULT FillGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry, double margin);
    HRESULT StrokeGeometry(IZKRCanvas* canvas, IZKRPath* path, IZKRMultiPath* multiPath);
    HRESULT FillPushed(IZKRCanvas* canvas, IZKRGeometry* geometry, double margin);
    HRESULT PaintBands(IZKRCanvas* canvas, const Trelmar::DRect& extent);
    HRESULT PaintOutlineBands(IZKRCanvas* canvas, IZKRGeometry* geometry,
                              const Trelmar::DRect& extent);
    // Type 3 where neither overpainting nor an FWM bracket keeps the bands
    // apart: rings between successive buffers of the path, each filled in
    // a clip that keeps out the ring inside it. `bounds` sizes the bands.
    HRESULT PaintBufferedBands(IZKRCanvas* canvas, IZKRPath* path, const Trelmar::DRect& bounds);
    HRESULT DrawContinuous(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltZKRPaintOp op);
    // The cached texture brush, rebuilt when dirty; S_FALSE (no brush)
    // without device settings.
    HRESULT QueryBrush(IZKRCanvas* canvas, IZKRTextureBrush** brush);
    // Colour i of the interval colour array.
    HRESULT BandColor(int index, IZKRColor** color) const;
    // The discrete routes paint 1 to c_MaxColorCount bands.
    bool IntervalCountPaintable() const;

    // Read and replaced only under the gradient brush lock.
    ComPtr<IZKRTextureBrush> m_ipTextureBrush;
    ComPtr<IZKRColorRamp> m_ipColorRamp;
    ComPtr<IZKRColorArray> m_ipColorArray;
    zoltZKRGradientType m_GradientType = zoltZKRGradientLinear;
    zoltZKRUnits m_SizeUnits = zoltZKRUnitsRelative;
    double m_Rotation = 0.0;
    double m_Size = 0.75;
    int32_t m_IntervalCount = 0;
    bool m_bTextureDirty = true;
    bool m_bAllOpaque = true;
    Trelmar::Transformation2D m_Transformation;
};

}  // namespace ZKR
