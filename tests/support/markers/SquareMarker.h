// The marker of the painting tests: a square of half side h centred on its
// insertion point. Drawn at (x, y) under a transformation T it is the square
// (x - h, y - h, x + h, y + h) with every corner mapped by T, painted as one
// path (IZKRCanvas::DrawPath, op 1); on the reference canvas it logs to
// (LogTo) the path is named "square {bounds}", so the record shows where it
// went. Every other query answers for the same mapped square:
//   HitTestMarker        the point inside it, or within the tolerance of its
//                        outline (Euclidean distance);
//   IntersectTestMarker  the square as a geometry wrapper
//                        (ZKR::ConvertToFiguronWrapper): option 0 sets the
//                        result word when it meets the test geometry, a
//                        non-zero option clears it when the test geometry
//                        does not contain it; S_OK when the word is then
//                        non-zero, else S_FALSE;
//   QueryMarkerOutline   appends it to the outline;
//   QueryMarkerBounds    its bounding box;
//   QueryBoundsEstimateEx (estimates 0 and 1) the box (-h, -h, h, h) with the
//                        given transformation (or the identity) as its frame.
// IZKRSymbol: enabled, visible, clipping and graphic-state flags as set;
// inflate coefficients (1, h) unless set; Scale multiplies h; Duplicate makes
// an equal square; DrawZKRMultiPoint draws one square per point, in order.
//
// It logs every operation it answers as "<name>.<operation>(arguments)"
// (DoubleLog), and any operation can be made to answer a code instead of
// doing its work (Fail). It is a collection item, and persistent and
// creatable by CLSID_SquareMarker, so painting ops load, clone and duplicate
// it. The name is the test's label: it is copied by Duplicate but neither
// saved nor compared.
//
// Stream block: i16 version 1; f64 half side; i16 enabled, visible,
// clipping; i32 graphic-state flags; i16 inflate set; f64 inflate factor,
// inflate value.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/Implements.h"
#include "core/collections/ZKRCollectionItem.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "support/markers/MarkerSlots.h"
#include "support/markers/TestMarkerClasses.h"
#include "support/painting/DoubleLog.h"

namespace ZKRTest {

class SquareMarker final : public zolt::Implements<SquareMarker, ZKRClone, ZKR::ZKRFTMarshaller,
                                                   MarkerSlots, ZKR::ZKRCollectionItem>,
                           public DoubleLog {
public:
    ZOLT_CLASS_IDENTITY(SquareMarker)

    // Null when memory runs out.
    static ComPtr<SquareMarker> Create(double halfSide = 1.0, std::string name = "Square");

    // --- what the marker answers (each marks it dirty) ---
    void SetHalfSide(double halfSide);
    double HalfSide() const { return m_halfSide; }
    void SetEnabled(bool enabled);
    void SetVisible(bool visible);
    void SetHasClipping(bool clipping);
    void SetModifiedGSFlags(LONG flags);
    // QueryInflateCoefs answers this pair instead of (1, h).
    void SetInflateCoefs(double factor, double value);
    // The operation (by name: "DrawMarker", "get_Enabled", ...) answers
    // `code`, logged, without doing its work.
    void Fail(const std::string& operation, HRESULT code) { m_failures[operation] = code; }
    void ClearFailures() { m_failures.clear(); }

    // --- what tests read ---
    const std::string& Name() const { return m_name; }
    // The last value put_MarkerAsFill was given (0 at first).
    SHORT MarkerAsFill() const { return m_markerAsFill; }
    IZKRBasicMarkerSymbol* Marker() { return this; }

    // IZKRSymbol
    HRESULT SetupCanvas(IZKRCanvas* canvas) override;
    HRESULT QueryModifiedGSFlags(LONG* flags) override;
    HRESULT HasClipping(SHORT* clipping) override;
    HRESULT put_Enabled(SHORT enabled) override;
    // The pointer may be null.
    HRESULT get_Enabled(SHORT* enabled) override;
    HRESULT QueryInflateCoefs(double* factor, double* value) override;
    HRESULT IsVisible(SHORT* visible) override;
    HRESULT DrawZKRMultiPoint(IZKRCanvas* canvas, IZKRMultiPoint* multiPoint, LONG flags) override;
    HRESULT Scale(double factor) override;
    HRESULT Duplicate(IZKRSymbol** copy) override;

    // IZKRBasicMarkerSymbol
    HRESULT DrawMarker(IZKRCanvas* canvas, double x, double y,
                       const Trelmar::Transformation2D* transform, LONG layer) override;
    HRESULT HitTestMarker(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                          Trelmar::DPoint* at, Trelmar::Transformation2D* transform, LONG layer,
                          SHORT* pbHit) override;
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                  const Trelmar::Transformation2D* transform, Trelmar::DRect* rect,
                                  Trelmar::Transformation2D* resultTransform) override;
    HRESULT QueryMarkerBounds(IZKRCanvas* canvas, Trelmar::DPoint* at, zoltZKRBoundsType type,
                              Trelmar::Transformation2D* transform, LONG layer,
                              Trelmar::DRect* rect) override;
    HRESULT QueryMarkerOutline(IZKRMultiPath* outline, IZKRCanvas* canvas,
                               Trelmar::Transformation2D* transform) override;
    HRESULT IntersectTestMarker(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                Trelmar::DPoint* at, Trelmar::Transformation2D* transform,
                                LONG layer, SHORT option, SHORT* pbResult) override;
    HRESULT ClearDirty() override;
    HRESULT put_MarkerAsFill(SHORT value) override;
    HRESULT get_MarkerAsFill(SHORT* value) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

    SquareMarker(double halfSide, std::string name)
        : m_halfSide(halfSide), m_name(std::move(name)) {}

private:
    // Logs "<name>.<operation>(args)" and gives the scripted code, if any.
    std::optional<HRESULT> Called(const char* operation, const std::string& args = "");
    // The square centred on `at`, mapped by the transformation (null: identity).
    HRESULT MakeSquare(const Trelmar::DPoint& at, const Trelmar::Transformation2D* transform,
                       ComPtr<IZKRPath>* square) const;
    // Makes the square and paints it (op 1), named on the logged canvas.
    HRESULT DrawSquare(IZKRCanvas* canvas, const Trelmar::DPoint& at,
                       const Trelmar::Transformation2D* transform);

    double m_halfSide;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_clipping = false;
    LONG m_gsFlags = 0;
    bool m_inflateSet = false;
    double m_inflateFactor = 1.0;
    double m_inflateValue = 0.0;
    SHORT m_markerAsFill = 0;
    std::string m_name;
    std::map<std::string, HRESULT> m_failures;
};

}  // namespace ZKRTest
