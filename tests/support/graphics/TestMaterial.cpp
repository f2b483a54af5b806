/*
 * Brackets canvas work the way a material does, with SetupCanvas opening the state and ResetCanvas
 * closing it. The cookie travels through the caller and is not kept in the object, so each
 * successful setup has to be matched by a reset with the same cookie. Both log through Called
 * before they touch the canvas.
 */
#include "support/graphics/TestMaterial.h"

#include <new>

#include "engine/canvas/IZKRCanvas.h"
#include "qoncore/Assert.h"

namespace ZKRTest {

ComPtr<TestMaterial> TestMaterial::Create(std::string name, std::shared_ptr<GraphicLog> log) {
    RegisterTestGraphicClasses();
    ComPtr<TestMaterial> material =
        ComPtr<TestMaterial>::Attach(new (std::nothrow) TestMaterial(std::move(name)));
    if (material)
        material->log = std::move(log);
    return material;
}

HRESULT TestMaterial::SetupCanvas(IZKRCanvas* canvas, LONG* cookie) {
    ZOLT_CHECK_POINTER(canvas);
    ZOLT_CHECK_POINTER(cookie);
    *cookie = -1;
    // The cookie already holds -1 here, so a scripted failure leaves the caller with that value
    // and the canvas unchanged.
    if (const auto failure = Called("SetupCanvas"))
        return *failure;
    return canvas->SetMaterial(nullptr, 0, cookie);
}

HRESULT TestMaterial::ResetCanvas(IZKRCanvas* canvas, LONG cookie) {
    ZOLT_CHECK_POINTER(canvas);
    // A scripted failure returns before RestoreState, so the bracket stays open on the canvas.
    if (const auto failure = Called("ResetCanvas", std::to_string(cookie)))
        return *failure;
    return canvas->RestoreState(cookie);
}

HRESULT TestMaterial::Duplicate(IZKRMaterial** copy) {
    ZOLT_CHECK_POINTER(copy);
    *copy = nullptr;
    if (const auto failure = Called("Duplicate"))
        return *failure;
    // The twin shares the log, so its brackets show up among the original's.
    ComPtr<TestMaterial> twin = Create(name, log);
    if (!twin)
        return E_OUTOFMEMORY;
    CopyDoubleTo(*twin);
    *copy = twin.Detach();
    return S_OK;
}

HRESULT TestMaterial::GetClassID(CLSID* clsid) {
    ZOLT_CHECK_POINTER(clsid);
    *clsid = CLSID_TestMaterial;
    return S_OK;
}

HRESULT TestMaterial::Load(IStream* stream) {
    ZOLT_CHECK_POINTER(stream);
    return LoadLabel(stream);
}

HRESULT TestMaterial::Save(IStream* stream, BOOL clearDirty) {
    ZOLT_CHECK_POINTER(stream);
    return SaveCompleted(SaveLabel(stream), clearDirty);
}

}  // namespace ZKRTest
