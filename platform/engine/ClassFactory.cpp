/*
 * Hands out one process-wide class factory, whose creation calls forward to the creators of
 * colours, text objects, images, the engine and XML documents. GetZKRClassFactory returns the
 * installed override when there is one, otherwise the built-in factory, which is made on first
 * use. ReplaceZKRClassFactory installs or removes that override. Both hold the same mutex, so a
 * caller gets either the old factory or the new one, with a reference it must release.
 */
#include "engine/ClassFactory.h"

#include <mutex>

#include "com/ComObject.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "engine/raster/EngineImage.h"
#include "engine/text/TextCreation.h"
#include "xmldom/XMLDOM.h"

namespace ZKR {

namespace {

class EngineClassFactory
    : public ComObject<EngineClassFactory, IZKRClassFactory, IZKRClassFactoryUnk> {
public:
    HRESULT CreateColorOfKind(zoltZKRColorSpaceType kind, IZKRColor** color) override {
        return CreateColorOfModel(kind, color);
    }
    HRESULT CreateColor6(IZKRColor** color) override {
        return CreateColorOfModel(zoltZKRColorSpaceHSV, color);
    }
    HRESULT CreateColor7(IZKRColor** color) override {
        return CreateColorOfModel(zoltZKRColorSpaceHLS, color);
    }

    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT CreateXMLDocument4(IXMLDOMDocument** document) override {
        return zolt::xml::CreateXMLDOMDocument(document);
    }
    HRESULT CreateImageLoader(IZKRImage** image) override { return CreateEngineImage(image); }
    HRESULT CreateFont(IZKRFont** font) override { return ZKR::CreateFont(font); }
    HRESULT CreateParagraphFormat(IZKRParagraphFormat** format) override {
        return ZKR::CreateParagraphFormat(format);
    }
    HRESULT CreateTextFormatting(IZKRTextFormatting** formatting) override {
        return ZKR::CreateTextFormatting(formatting);
    }
    HRESULT CreateFormattedText(IZKRFormattedText** text) override {
        return ZKR::CreateFormattedText(text);
    }
    HRESULT CreateObject4(IZKRObject4** color) override { return CreatePointColor(color); }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    // Repeated calls hand out the process's engine, not a fresh one; the reference added here
    // belongs to the caller.
    HRESULT CreateObject17(IZKREngine** engine) override {
        if (!engine)
            return E_POINTER;
        *engine = zolt::engine::ProcessEngine();
        if (!*engine)
            return E_OUTOFMEMORY;
        (*engine)->AddRef();
        return S_OK;
    }
};

IZKRClassFactory* EngineFactory() {
    // Lives as long as the process.
    static IZKRClassFactory* const factory = [] {
        // Detach gives up the ComPtr's reference so the object outlives this scope. The static is
        // initialised once, so a failed creation is kept as well and later calls return null
        // again.
        EngineClassFactory* made = MakeComObject<EngineClassFactory>().Detach();
        if (made)
            made->KeepForProcess();
        return made;
    }();
    return factory;
}

std::mutex g_overrideMutex;
// Null while the built-in factory is in use; read and written under g_overrideMutex.
ComPtr<IZKRClassFactory> g_override;

}  // namespace

HRESULT GetZKRClassFactory(IZKRClassFactory** factory) {
    if (!factory)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    if (g_override)
        return g_override.CopyTo(factory);
    *factory = EngineFactory();
    if (!*factory)
        return E_OUTOFMEMORY;
    (*factory)->AddRef();
    return S_OK;
}

void ReplaceZKRClassFactory(IZKRClassFactory* replacement, IZKRClassFactory** previous) {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    // The old factory gets its reference before g_override changes, because that assignment may
    // drop the last one.
    if (previous) {
        *previous = g_override ? g_override.Get() : EngineFactory();
        if (*previous)
            (*previous)->AddRef();
    }
    // The built-in factory is stored as null, so passing back an earlier `previous` returns to
    // having no override.
    g_override = replacement == EngineFactory() ? nullptr : replacement;
}

}  // namespace ZKR
