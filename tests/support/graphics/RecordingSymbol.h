// The graphics tests' symbol: logs every operation it answers into the
// shared log ("S.DrawZKRGeometry(path {0 0 4 4}, 2)") and answers what the
// test scripts: the inflate pair (1, 0 unless set), the bounds it adds to
// the caller's rectangle, the hit and intersection answers and the snap
// result. Any operation can be made to fail (Fail); Duplicate makes an
// equal symbol labelled with a prime. IZKRSymbol only, no marker interface.
// Persistent and creatable by CLSID_RecordingSymbol (the label's block,
// GraphicDouble.h; scripted answers are not saved).
#pragma once

#include "base/Implements.h"
#include "core/collections/ZKRCollectionItem.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/IZKRSymbol.h"
#include "support/graphics/GraphicDouble.h"
#include "support/graphics/TestGraphicClasses.h"

namespace ZKRTest {

class RecordingSymbol final
    : public zolt::Implements<RecordingSymbol, ZKRClone, ZKR::ZKRFTMarshaller, IZKRSymbol,
                              ZKR::ZKRCollectionItem>,
      public GraphicDouble {
public:
    ZOLT_CLASS_IDENTITY(RecordingSymbol)

    static ComPtr<RecordingSymbol> Create(std::string name = "S",
                                          std::shared_ptr<GraphicLog> log = nullptr);

    double inflateFactor = 1.0;
    double inflateValue = 0.0;
    Trelmar::DRect bounds;      // added to the caller's rectangle; empty: nothing
    bool hit = false;           // HitTest's answer
    Trelmar::DRect hitArea;     // non-empty: HitTest also hits at a point inside it
    bool intersects = false;    // IsIntersecting's answer
    HRESULT snapResult = S_OK;  // VisualSnap's answer
    bool visible = true;

    HRESULT SetupCanvas(IZKRCanvas* canvas) override;
    HRESULT QueryModifiedGSFlags(LONG* flags) override;
    HRESULT ApplyColor(IZKRColor*) override { return E_NOTIMPL; }
    HRESULT QueryColor(IZKRColor**) override { return E_NOTIMPL; }
    HRESULT HasClipping(SHORT* clipping) override;
    HRESULT putref_GeometricEffect(IZKRGeometricEffect*) override { return E_NOTIMPL; }
    HRESULT get_GeometricEffect(IZKRGeometricEffect**) override { return E_NOTIMPL; }
    HRESULT put_Enabled(SHORT) override { return E_NOTIMPL; }
    HRESULT get_Enabled(SHORT*) override { return E_NOTIMPL; }
    HRESULT get_LayerCount(LONG*) override { return E_NOTIMPL; }
    HRESULT QueryInflateCoefs(double* factor, double* value) override;
    HRESULT IsVisible(SHORT* pbVisible) override;
    HRESULT Draw(IZKRCanvas*, IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT DrawGeometry(IZKRCanvas*, IGeometry*, LONG) override { return E_NOTIMPL; }
    HRESULT DrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG layer) override;
    HRESULT DrawZKRPath(IZKRCanvas*, IZKRPath*, LONG) override { return E_NOTIMPL; }
    HRESULT DrawZKRMultiPath(IZKRCanvas*, IZKRMultiPath*, LONG) override { return E_NOTIMPL; }
    HRESULT DrawZKRMultiPoint(IZKRCanvas*, IZKRMultiPoint*, LONG) override { return E_NOTIMPL; }
    HRESULT Scale(double) override { return E_NOTIMPL; }
    HRESULT Duplicate(IZKRSymbol** copy) override;
    HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                    IUnknown* geometry, LONG layer, SHORT* result) override;
    HRESULT QueryBounds(IZKRCanvas* canvas, IUnknown* geometry, zoltZKRBoundsType type, LONG layer,
                        Trelmar::DRect* rect) override;
    HRESULT QueryOutline(IZKRMultiPath*, IZKRCanvas*, IUnknown*,
                         Trelmar::Transformation2D*) override {
        return E_NOTIMPL;
    }
    HRESULT IsIntersecting(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                           IUnknown* geometry, LONG layer, SHORT option, SHORT* result) override;
    HRESULT VisualSnap(IZKRSnapSystem2D* snapSystem, IUnknown* geometry, LONG layer) override;

    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

    explicit RecordingSymbol(std::string label) : GraphicDouble(std::move(label)) {}
};

}  // namespace ZKRTest
