// The graphics tests' material: SetupCanvas opens a SetMaterial bracket on
// the canvas (no texture) and hands out its cookie, ResetCanvas closes it
// with RestoreState; both are logged ("M.SetupCanvas", "M.ResetCanvas(3)").
// Any operation can be made to fail (Fail: "SetupCanvas" answers the code
// and opens nothing); Duplicate makes an equal material labelled with a
// prime. Persistent and creatable by CLSID_TestMaterial.
#pragma once

#include "base/Implements.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/IZKRMaterial.h"
#include "support/graphics/GraphicDouble.h"
#include "support/graphics/TestGraphicClasses.h"

namespace ZKRTest {

class TestMaterial final
    : public zolt::Implements<TestMaterial, ZKRClone, ZKR::ZKRFTMarshaller, IZKRMaterial>,
      public GraphicDouble {
public:
    ZOLT_CLASS_IDENTITY(TestMaterial)

    static ComPtr<TestMaterial> Create(std::string name = "M",
                                       std::shared_ptr<GraphicLog> log = nullptr);

    HRESULT put_Type(zoltZKRMaterialType) override { return E_NOTIMPL; }
    HRESULT get_Type(zoltZKRMaterialType*) override { return E_NOTIMPL; }
    HRESULT putref_Pattern(IZKRBrushPattern*) override { return E_NOTIMPL; }
    HRESULT get_Pattern(IZKRBrushPattern**) override { return E_NOTIMPL; }
    HRESULT put_ImageFlag(short) override { return E_NOTIMPL; }
    HRESULT get_ImageFlag(short*) override { return E_NOTIMPL; }
    HRESULT SetupCanvas(IZKRCanvas* canvas, LONG* cookie) override;
    HRESULT ResetCanvas(IZKRCanvas* canvas, LONG cookie) override;
    HRESULT Duplicate(IZKRMaterial** copy) override;

    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

    explicit TestMaterial(std::string label) : GraphicDouble(std::move(label)) {}
};

}  // namespace ZKRTest
