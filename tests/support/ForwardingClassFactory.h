// The base of test doubles of the engine class factory: every operation
// goes to the factory that was in effect when the double was made, so a
// double overrides only what its test changes, and a new factory operation
// is forwarded here once for every double.
//
//   class FailingFonts : public zolt::test::ForwardingClassFactory<FailingFonts> {
//       HRESULT CreateFont(IZKRFont**) override { return E_OUTOFMEMORY; }
//   };
#pragma once

#include "com/ComObject.h"
#include "engine/ClassFactory.h"

namespace zolt::test {

template <class Derived>
class ForwardingClassFactory : public ComObject<Derived, IZKRClassFactory> {
public:
    HRESULT CreateColorOfKind(zoltZKRColorSpaceType kind, IZKRColor** color) override {
        return m_engine->CreateColorOfKind(kind, color);
    }
    HRESULT CreateObject4(IZKRObject4** color) override { return m_engine->CreateObject4(color); }
    HRESULT CreateImageLoader(IZKRImage** image) override {
        return m_engine->CreateImageLoader(image);
    }
    HRESULT CreateColor6(IZKRColor** color) override { return m_engine->CreateColor6(color); }
    HRESULT CreateColor7(IZKRColor** color) override { return m_engine->CreateColor7(color); }
    HRESULT CreateFont(IZKRFont** font) override { return m_engine->CreateFont(font); }
    HRESULT CreateParagraphFormat(IZKRParagraphFormat** format) override {
        return m_engine->CreateParagraphFormat(format);
    }
    HRESULT CreateTextFormatting(IZKRTextFormatting** formatting) override {
        return m_engine->CreateTextFormatting(formatting);
    }
    HRESULT Reserved11() override { return m_engine->Reserved11(); }
    HRESULT Reserved12() override { return m_engine->Reserved12(); }
    HRESULT Reserved13() override { return m_engine->Reserved13(); }
    HRESULT CreateFormattedText(IZKRFormattedText** text) override {
        return m_engine->CreateFormattedText(text);
    }
    HRESULT Reserved15() override { return m_engine->Reserved15(); }
    HRESULT Reserved16() override { return m_engine->Reserved16(); }
    HRESULT CreateObject17(IZKREngine** engine) override {
        return m_engine->CreateObject17(engine);
    }

    // The factory the double forwards to.
    IZKRClassFactory* Engine() const { return m_engine.Get(); }

protected:
    ForwardingClassFactory() { ZKR::GetZKRClassFactory(m_engine.Put()); }
    ~ForwardingClassFactory() override = default;

private:
    ComPtr<IZKRClassFactory> m_engine;
};

}  // namespace zolt::test
