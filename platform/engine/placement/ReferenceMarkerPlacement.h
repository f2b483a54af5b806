// The reference marker placement strategy: a real strategy for tests and the
// example host. Along lines it walks every figure (every path of a
// multipath) and reports a position every step from the figure's start, as
// translate(point) * rotate(direction of the segment the point lies on); a
// point on a vertex takes the segment that starts there, the figure's end
// its last segment. For areas it reports the points (i * step, j * step) that
// lie within the geometry's bounds, row by row from the lowest y, as
// translations. Positions go to the callback in batches (PlaceMarkers), each
// batch followed by Skip (skip count) when that is set, and the walk ends
// with EndPlacement (TRUE), also after a stop flag; a failing callback call
// ends the walk at once and is the placement's result. The rotation, value
// and rectangle of interest are recorded, not used. Tests read back every
// placement call and can make any operation fail.
//
// Creatable (CLSID_ReferenceMarkerPlacement), persistent and clonable, so
// painting ops save, load and duplicate it.
//
// Stream block: i16 version 1; i32 paint op; i32 clipping; i16 flatten
// curves; f64 inflate scale, inflate addend; i32 rotation mode; i16 allow
// marker-as-fill; f64 step; i32 batch size; i32 skip count.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/persist/PersistentComObject.h"
#include "ostrivel/IZKRMarkerPlacement.h"

ZOLT_DEFINE_GUID(CLSID_ReferenceMarkerPlacement, "F9E90B15-1BA2-454A-9F3F-34B3D7126E76");

namespace ZKR {

// One PlaceOnPath or PlaceOnMultiPath as the placement received it.
struct MarkerPlacementCall {
    bool multiPath = false;
    Trelmar::DRect geometryBounds;                 // of the geometry as given
    std::optional<Trelmar::DRect> rectOfInterest;  // none when null was passed
    double rotation = 0.0;
    double value = 0.0;  // 0 for a multipath, which is given none
};

class ReferenceMarkerPlacement final
    : public PersistentComObject<ReferenceMarkerPlacement, IZKRMarkerPlacement> {
public:
    struct Settings {
        zoltZKRPaintOp paintOp = zoltZKRPaintOpStroke;  // 1 fills areas, else along lines
        zoltZKRMarkerPlacementClipping clipping = zoltZKRMarkerPlacementClippingNone;
        bool flattenCurves = false;
        double inflateScale = 1.0;  // a marker extent m reaches m * scale + addend
        double inflateAddend = 0.0;
        LONG rotationMode = 0;
        bool allowMarkerAsFill = false;
        double step = 10.0;
        LONG batchSize = 16;  // positions per PlaceMarkers
        LONG skipCount = 0;   // 0: no Skip
    };

    // Null when memory runs out.
    static ComPtr<ReferenceMarkerPlacement> Create();

    // --- settings (each marks the placement dirty) ---
    void SetPaintOp(zoltZKRPaintOp paintOp);
    void SetClipping(zoltZKRMarkerPlacementClipping clipping);
    void SetFlattenCurves(bool flatten);
    void SetInflateCoefs(double scale, double addend);
    void SetRotationMode(LONG mode);
    void SetAllowMarkerAsFill(bool allow);
    // A step or batch size of 0 or less, or not finite, would never end a
    // walk: E_INVALIDARG, nothing changed.
    HRESULT SetStep(double step);
    HRESULT SetBatchSize(LONG size);
    void SetSkipCount(LONG count);
    const Settings& GetSettings() const { return m_settings; }

    // --- scripted answers ---
    // The operation (by name: "PlaceOnPath", "get_PaintOp", "Duplicate", ...)
    // answers `code` without doing its work; placements are still recorded.
    void ScriptFailure(const std::string& operation, HRESULT code);
    void ClearScripts() { m_failures.clear(); }

    // --- what tests read ---
    const std::vector<MarkerPlacementCall>& PlacementCalls() const { return m_placementCalls; }
    const std::vector<double>& ScaleCalls() const { return m_scaleCalls; }

    // IZKRMarkerPlacement
    HRESULT get_PaintOp(zoltZKRPaintOp* pPaintOp) override;
    HRESULT get_Clipping(zoltZKRMarkerPlacementClipping* pClipping) override;
    HRESULT PlaceOnPath(IZKRPath* path, Trelmar::DRect* rectOfInterest, double rotation,
                        double value, IZKRMarkerPlacementCallback* callback) override;
    HRESULT PlaceOnMultiPath(IZKRMultiPath* multiPath, Trelmar::DRect* rectOfInterest,
                             double rotation, IZKRMarkerPlacementCallback* callback) override;
    HRESULT get_FlattenCurves(short* pbFlatten) override;
    HRESULT QueryInflateCoefs(double* scale, double* addend) override;
    // A copy with the same settings; scripts and records are not copied.
    HRESULT Duplicate(IZKRMarkerPlacement** ppiCopy) override;
    // Multiplies the step; a factor that leaves no usable step is refused
    // with E_INVALIDARG.
    HRESULT Scale(double factor) override;
    HRESULT get_RotationMode(LONG* pMode) override;
    HRESULT get_AllowMarkerAsFill(short* pbAllow) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    // A block whose step or batch size would never end a walk: E_FAIL,
    // nothing changed.
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    std::optional<HRESULT> Scripted(const char* operation) const;
    HRESULT Place(IZKRGeometry* geometry, bool multiPath, Trelmar::DRect* rectOfInterest,
                  double rotation, double value, IZKRMarkerPlacementCallback* callback);

    Settings m_settings;
    std::map<std::string, HRESULT> m_failures;
    std::vector<MarkerPlacementCall> m_placementCalls;
    std::vector<double> m_scaleCalls;
};

}  // namespace ZKR
