// The reference background (CLSID_ReferenceBackground): a real background
// for tests and the example host, persistent and clonable.
//
// Its shape is the rectangle a request is given grown by the margins (left
// and right in x, bottom and top in y), its four corners mapped by the
// transformation and then, when one is given, by the area transformation.
// With an empty rectangle (the standalone road) the shape is the bounds of
// the geometry last given to SetTextGeometry grown by the margins, as they
// are. Without either there is no shape: nothing is drawn, nothing hit or
// met, the bounds are empty and QueryTextObject fails with E_FAIL.
//
// Draw fills the shape (DrawPath, paint op 1, with the canvas's current
// brush), then draws each highlight pair (the symbol's SetupCanvas, then its
// Draw of the shape with layer -1; their results are not consulted).
// HitTest: the point inside the shape or within the tolerance of its
// outline. IsIntersecting: the shape as a geometry wrapper, option 0 asks
// whether the test geometry meets it, other options whether it contains it.
// QueryBounds: the shape's bounds; QueryOutline appends the shape;
// QueryTextObject: the standalone shape's bounds, their centre, angle 0.
//
// Every call on IZKRBackground is recorded, one line each, in the form of
// the reference canvas's record ("Draw(painter, null, {0 0 10 5},
// [1 0 0; 0 1 0], null)"), and FailCall makes a chosen call fail with a
// given code and no effect.
//
// Stream block: i16 version 1; f64 left, top, right, bottom margin (not
// finite: refused, E_FAIL); i32 kind; i16 standalone flag. The highlights,
// the text geometry and the record are not persisted.
#pragma once

#include <string>
#include <vector>

#include "engine/background/IZKRBackground.h"
#include "engine/canvas/CanvasCallRecord.h"
#include "engine/persist/PersistentComObject.h"
#include "ostrivel/IZKRPaintSymbol.h"

ZOLT_DEFINE_GUID(CLSID_ReferenceBackground, "3D6A9E41-0C27-4B85-A1F3-6E28D4B07C19");

namespace ZKR {

class ReferenceBackground final : public PersistentComObject<ReferenceBackground, IZKRBackground> {
public:
    // Null when memory runs out.
    static ComPtr<ReferenceBackground> Create();

    // --- what the background is ---
    // Margins that are not finite are refused (false), the old ones stay.
    bool SetMargins(double left, double top, double right, double bottom);
    void SetKind(LONG kind);
    void SetHandlesText(bool handlesText);

    // --- what tests read and script ---
    const std::vector<std::string>& Calls() const { return m_record.Lines(); }
    std::vector<std::string> CallsOf(const std::vector<std::string>& names) const {
        return m_record.LinesOf(names);
    }
    void ClearCalls() { m_record.Clear(); }
    // Names an object (a painter, an owner) in the record.
    void Name(IUnknown* object, std::string name) { m_record.Name(object, std::move(name)); }
    // The `nth` call of `name` from now (and `times` - 1 after it) fails
    // with `code` and has no effect.
    void FailCall(std::string name, int nth, HRESULT code, int times = 1) {
        m_record.FailCall(std::move(name), nth, code, times);
    }
    size_t HighlightCount() const { return m_highlights.size(); }
    // The shape of the i-th pair handed over (the object itself); null past
    // the end.
    IZKRPath* HighlightShape(size_t i) const {
        return i < m_highlights.size() ? m_highlights[i].shape.Get() : nullptr;
    }

    // IZKRBackground
    HRESULT Draw(IZKRCanvas* canvas, IZKRTextPainter* painter, IUnknown* owner,
                 const Trelmar::DRect* bounds, const Trelmar::Transformation2D* transform,
                 const Trelmar::Transformation2D* areaTransform) override;
    HRESULT HitTest(const Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                    IZKRTextPainter* painter, IUnknown* owner, const Trelmar::DRect* bounds,
                    const Trelmar::Transformation2D* transform,
                    const Trelmar::Transformation2D* areaTransform, VARIANT_BOOL* hit) override;
    HRESULT IsIntersecting(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                           IZKRTextPainter* painter, IUnknown* owner, const Trelmar::DRect* bounds,
                           const Trelmar::Transformation2D* transform,
                           const Trelmar::Transformation2D* areaTransform, VARIANT_BOOL option,
                           VARIANT_BOOL* result) override;
    HRESULT QueryBounds(IZKRCanvas* canvas, IZKRTextPainter* painter, IUnknown* owner,
                        const Trelmar::DRect* bounds, const Trelmar::Transformation2D* transform,
                        const Trelmar::Transformation2D* areaTransform,
                        zoltZKRBoundsType boundsType, Trelmar::DRect* result) override;
    HRESULT QueryOutline(IZKRCanvas* canvas, IZKRTextPainter* painter, IUnknown* owner,
                         const Trelmar::DRect* bounds, const Trelmar::Transformation2D* transform,
                         const Trelmar::Transformation2D* areaTransform, LONG reserved,
                         IZKRMultiPath* outline) override;
    HRESULT QueryMargins(double* left, double* top, double* right, double* bottom) override;
    HRESULT SetHighlights(IZKRPaintSymbol** symbols, IZKRPath** shapes, LONG count) override;
    HRESULT Clone(IZKRBackground** clone) override;
    using ZKRClone::Clone;
    HRESULT get_HandlesText(VARIANT_BOOL* handlesText) override;
    HRESULT get_Kind12(LONG* kind) override;
    HRESULT SetTextGeometry(IZKRGeometry* geometry, LONG geometryType) override;
    HRESULT QueryTextObject(IZKRCanvas* canvas, IZKRTextPainter* painter, Trelmar::DRect* bounds,
                            Trelmar::DPoint* anchor, double* angle) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

private:
    struct Highlight {
        ComPtr<IZKRPaintSymbol> symbol;
        ComPtr<IZKRPath> shape;
    };

    // The shape for a request; S_FALSE with a null path when there is none.
    HRESULT MakeShape(IZKRCanvas* canvas, const Trelmar::DRect* bounds,
                      const Trelmar::Transformation2D* transform,
                      const Trelmar::Transformation2D* areaTransform, ComPtr<IZKRPath>* shape);
    std::string Who(IZKRTextPainter* painter, IUnknown* owner) const;

    double m_left = 0.0;
    double m_top = 0.0;
    double m_right = 0.0;
    double m_bottom = 0.0;
    LONG m_kind = 1;
    bool m_handlesText = false;

    std::vector<Highlight> m_highlights;
    ComPtr<IZKRGeometry> m_textGeometry;
    CanvasCallRecord m_record;
};

}  // namespace ZKR
