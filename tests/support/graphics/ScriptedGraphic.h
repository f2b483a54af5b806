// A graphic double for what hands calls on to graphics (collections): logs
// every forwarded operation into the shared log ("A.Draw", "A.DrawEx(7)")
// and answers what the test scripts: the bounds, the text-fit value, the
// hit and intersection answers and the snap result. Any operation can be
// made to fail (Fail, by name); Duplicate makes an equal double labelled
// with a prime. Draw saves and restores the canvas state around its work
// and, when `inner` is set, draws that graphic inside the bracket, so a
// test can nest graphics through it. VisualSnap hands the snap system to
// `snapSymbol` on `snapGeometry` when they are set. Not persistent.
#pragma once

#include <optional>

#include "base/Implements.h"
#include "com/Guid.h"
#include "core/collections/ZKRCollectionItem.h"
#include "ostrivel/IZKRGraphic.h"
#include "support/graphics/GraphicDouble.h"
#include "support/graphics/GraphicNotImplemented.h"

namespace ZKRTest {

// Its identity only: the double is not creatable.
ZOLT_DEFINE_GUID(CLSID_ScriptedGraphic, "B3C1E2A0-5D4F-4E61-9A7B-2C8D0E1F3A04");

class ScriptedGraphic final
    : public zolt::Implements<ScriptedGraphic, zolt::test::GraphicNotImplemented,
                              ZKR::ZKRCollectionItem>,
      public GraphicDouble {
public:
    ZOLT_CLASS_IDENTITY(ScriptedGraphic)

    static ComPtr<ScriptedGraphic> Create(std::string name, std::shared_ptr<GraphicLog> log);

    Trelmar::DRect bounds;                       // both bounds queries; empty unless set
    double textValue = 0.0;                      // QueryTextBounds
    bool hit = false;                            // HitTest
    std::optional<SHORT> intersects;             // written by IsIntersecting; unset: left alone
    HRESULT snapResult = S_FALSE;                // VisualSnap, like a graphic after snapping
    ComPtr<IZKRGraphic> inner;                   // drawn inside Draw's bracket
    IZKRSnapSystem2D* lastSnapSystem = nullptr;  // what VisualSnap was handed
    ComPtr<IZKRSymbol> snapSymbol;
    ComPtr<IUnknown> snapGeometry;

    HRESULT RemoveAllPrimitives() override;
    HRESULT Draw(IZKRCanvas* canvas) override;
    HRESULT DrawEx(IZKRCanvas* canvas, LONG maxCachedImageSize) override;
    HRESULT Duplicate(IZKRGraphic** copy) override;
    HRESULT ReleaseGeometries() override;
    HRESULT TransformGeometries(const Trelmar::Transformation2D* transform) override;
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                  Trelmar::Transformation2D* transform,
                                  Trelmar::DRect* rect) override;
    HRESULT QueryBounds(IZKRCanvas* canvas, zoltZKRBoundsType boundsType,
                        Trelmar::DRect* rect) override;
    HRESULT QueryTextBounds(IZKRCanvas* canvas, double* value) override;
    HRESULT ExpandZRange(double* zMin, double* zMax) override;
    HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                    SHORT* pbYesNo) override;
    HRESULT IsIntersecting(IFiguronWrapper* test, IZKRCanvas* canvas, SHORT option,
                           SHORT* pbYesNo) override;
    HRESULT VisualSnap(IZKRSnapSystem2D* snapSystem) override;

    explicit ScriptedGraphic(std::string label) : GraphicDouble(std::move(label)) {}
};

}  // namespace ZKRTest
