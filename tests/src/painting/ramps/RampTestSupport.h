// Shared pieces of the colour-ramp tests: the module fixture, colours with
// exact 16-bit words, and test doubles for the engine's colours and class
// factory.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "com/ComObject.h"
#include "com/Instance.h"
#include "engine/ClassFactory.h"
#include "engine/color/ColorCreation.h"
#include "engine/color/ColorManagement.h"
#include "engine/color/ColorModel.h"
#include "engine/persist/MemoryStream.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/ColorRamps.h"
#include "support/ModuleTest.h"

namespace zolt::test {

// Creates an in-process object and asks for interface T in the same call. A failure is recorded
// with EXPECT, which lets the test run on, so a caller that must have the object has to test the
// pointer itself.
template <class T>
ComPtr<T> Create(REFCLSID clsid) {
    AttachModuleOnce();  // fixtures create their objects before SetUp
    ComPtr<T> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid_of<T>(), object.PutVoid()),
              S_OK);
    return object;
}

inline ComPtr<IZKRColorSpace> EngineSpace(zoltZKRColorSpaceType type) {
    return ZKR::ColorManagement::Engine().Space(type);
}

// The helpers that return a value check with EXPECT because gtest's ASSERT macros compile only in
// functions returning void. After a failure they still return, here with whatever
// CreateColorOfModel left in c.
inline ComPtr<IZKRColor> NewColor(zoltZKRColorSpaceType kind) {
    ComPtr<IZKRColor> c;
    EXPECT_EQ(ZKR::CreateColorOfModel(kind, c.Put()), S_OK);
    return c;
}

// An RGB colour with these exact words.
inline ComPtr<IZKRColor> RgbWords(uint16_t r, uint16_t g, uint16_t b, uint16_t a = 0xFFFF) {
    ComPtr<IZKRColor> c = NewColor(zoltZKRColorSpaceRGB);
    EXPECT_EQ(QueryAs<IZKRRGBColor>(c.Get())->put_Value(ZKR::ColorModel::PackValue({r, g, b}, a)),
              S_OK);
    return c;
}

inline ComPtr<IZKRColor> HsvColor(uint16_t h, uint16_t s, uint16_t v, uint16_t a = 0xFFFF) {
    ComPtr<IZKRColor> c = NewColor(zoltZKRColorSpaceHSV);
    EXPECT_EQ(QueryAs<IZKRHSVColor>(c.Get())->put_HSVA({h, s, v, a}), S_OK);
    return c;
}

// The words are encoded, not Lab units. By the decoding in LabsOf, L runs from 0 at word 0 to 100
// at word 65535, and an a or b of zero is word 32896, since 32896 / 257 - 128 = 0.
inline ComPtr<IZKRColor> LabWords(uint16_t L, uint16_t a, uint16_t b, uint16_t f = 0xFFFF) {
    ComPtr<IZKRColor> c = NewColor(zoltZKRColorSpaceLab);
    EXPECT_EQ(QueryAs<IZKRLabColor>(c.Get())->put_Lab(L, a, b, f), S_OK);
    return c;
}

inline zoltZKRColorSpaceType ModelOf(IZKRColor* color) {
    zoltZKRColorSpaceType t = zoltZKRColorSpaceType(0);
    EXPECT_EQ(color->get_ColorSpaceType(&t), S_OK);
    return t;
}

// The colour's own component words (16-bit models).
inline std::array<uint16_t, 4> WordsOf(IZKRColor* color) {
    // storage points at the colour's own words and is neither allocated nor freed here. They are
    // copied out before returning, so the result does not depend on the colour's lifetime.
    void* storage = nullptr;
    LONG size = 0, count = 0, format = 0;
    EXPECT_EQ(color->QueryComponents(&storage, &size, &count, &format), S_OK);
    EXPECT_EQ(format, c_ZKRColorFormat16);
    std::array<uint16_t, 4> w{};
    // Two limits apply: a colour with three components leaves w[3] at 0, and one with more than
    // four loses the rest instead of overrunning w.
    for (LONG i = 0; i < count && i < 4; ++i)
        w[size_t(i)] = static_cast<uint16_t*>(storage)[i];
    return w;
}

inline zoltHSVA HsvaOf(IZKRColor* color) {
    zoltHSVA v{};
    // A colour without the HSV interface, such as ForwardingColor, fails the check and yields a
    // zeroed value, so the test records a failure and does not crash.
    ComPtr<IZKRHSVColor> hsv = QueryAs<IZKRHSVColor>(color);
    EXPECT_TRUE(hsv);
    if (hsv) {
        EXPECT_EQ(hsv->get_HSVA(&v), S_OK);
    }
    return v;
}

inline std::array<int, 4> RgbaOf(IZKRColor* color) {
    BYTE argb[4] = {};
    EXPECT_EQ(color->Query8(argb), S_OK);
    // Query8 puts alpha first, and callers get it last: bytes {255, 10, 20, 30} become {10, 20,
    // 30, 255}.
    return {argb[1], argb[2], argb[3], argb[0]};
}

inline ComPtr<IStream> NewStream() {
    ComPtr<IStream> s;
    EXPECT_EQ(ZKR::CreateMemoryStream(s.Put()), S_OK);
    return s;
}

inline void Rewind(IStream* s) {
    LARGE_INTEGER zero{};
    ASSERT_EQ(s->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
}

inline std::vector<ComPtr<IZKRColor>> ColorsOf(IZKRColorArray* array) {
    std::vector<ComPtr<IZKRColor>> colors;
    int count = 0;
    EXPECT_EQ(array->get_Count(&count), S_OK);
    // A failed GetColorAt still adds its pointer, so the position in the vector stays the index in
    // the array.
    for (int i = 0; i < count; ++i) {
        ComPtr<IZKRColor> c;
        EXPECT_EQ(array->GetColorAt(i, c.Put()), S_OK);
        colors.push_back(c);
    }
    return colors;
}

// A colour that forwards to a real one, with knobs for the faults and
// shortcuts of engines other than ours. It offers IZKRColor only.
class ForwardingColor : public ComObject<ForwardingColor, IZKRColor> {
public:
    explicit ForwardingColor(IZKRColor* inner) : m_inner(inner) {}

    HRESULT cloneResult = S_OK;          // a failure makes Clone fail
    HRESULT convertToTypeResult = S_OK;  // a failure makes ConvertToType fail
    bool keepModelInSpaces = false;      // ConvertToColorSpace hands out a copy of this double
    LONG countOverride = -1;             // QueryComponents reports this count

    HRESULT get_ColorSpaceType(zoltZKRColorSpaceType* t) override {
        return m_inner->get_ColorSpaceType(t);
    }
    HRESULT putref_ColorSpace(IZKRColorSpace* s) override { return m_inner->putref_ColorSpace(s); }
    HRESULT get_ColorSpace(IZKRColorSpace** s) override { return m_inner->get_ColorSpace(s); }
    HRESULT Clone(IZKRColor** copy) override {
        if (FAILED(cloneResult))
            return cloneResult;
        ComPtr<IZKRColor> inner;
        const HRESULT hr = m_inner->Clone(inner.Put());
        if (FAILED(hr))
            return hr;
        // Three knobs travel to the copy so that code working on clones meets the same faults.
        // cloneResult does not, but it holds a success code at this point, so the copy's default
        // S_OK agrees with it.
        ComPtr<ForwardingColor> c = MakeComObject<ForwardingColor>(inner.Get());
        c->convertToTypeResult = convertToTypeResult;
        c->keepModelInSpaces = keepModelInSpaces;
        c->countOverride = countOverride;
        *copy = c.Detach();
        return S_OK;
    }
    HRESULT IsEqual(IZKRColor* o, IUnknown* canvas, VARIANT_BOOL* e) override {
        return m_inner->IsEqual(o, canvas, e);
    }
    HRESULT Query8(BYTE* argb) override { return m_inner->Query8(argb); }
    HRESULT get_Alpha(USHORT* a) override { return m_inner->get_Alpha(a); }
    HRESULT put_Alpha(USHORT a) override { return m_inner->put_Alpha(a); }
    HRESULT get_Kind(LONG* k) override { return m_inner->get_Kind(k); }
    // Routed through this class's ConvertToType, so convertToTypeResult governs both conversions.
    HRESULT ConvertToKind(LONG k, IZKRColor** c) override {
        return ConvertToType(zoltZKRColorSpaceType(k), c);
    }
    HRESULT QueryComponents(void** data, LONG* size, LONG* count, LONG* format) override {
        const HRESULT hr = m_inner->QueryComponents(data, size, count, format);
        // The override replaces the count of a successful call and leaves data, size and format as
        // the inner colour gave them. Since negative means off, 0 can be scripted too. WordsOf
        // indexes by count, so an override above the real count would send it past the inner
        // colour's words.
        if (SUCCEEDED(hr) && countOverride >= 0)
            *count = countOverride;
        return hr;
    }
    HRESULT Finish15() override { return m_inner->Finish15(); }
    HRESULT ConvertToType(zoltZKRColorSpaceType t, IZKRColor** c) override {
        if (FAILED(convertToTypeResult))
            return convertToTypeResult;
        return m_inner->ConvertToType(t, c);
    }
    HRESULT ConvertToColorSpace(IZKRColorSpace* target, zoltZKRColorRenderingIntent intent,
                                VARIANT_BOOL flag, zoltZKRColorConversionRule rule,
                                zoltZKRColorTransformQuality quality, IZKRColor** out) override {
        // The target is not looked at, so the result keeps its old model although the call
        // succeeds. Going through Clone also makes cloneResult apply here.
        if (keepModelInSpaces)
            return Clone(out);
        return m_inner->ConvertToColorSpace(target, intent, flag, rule, quality, out);
    }

private:
    ComPtr<IZKRColor> m_inner;
};

// The engine's class factory with switchable failures, installed for the
// life of the object.
class FaultyClassFactory : public ComObject<FaultyClassFactory, IZKRClassFactory> {
public:
    // A failure code in one of these is returned by the matching method before the engine is
    // asked; success codes let the call through.
    HRESULT colorOfKindResult = S_OK;
    HRESULT color6Result = S_OK;
    HRESULT color7Result = S_OK;

    // The engine's factory is fetched during construction, before ScopedClassFactory installs this
    // object, so forwarded calls go to the engine and not back here.
    FaultyClassFactory() { ZKR::GetZKRClassFactory(m_engine.Put()); }

    HRESULT CreateColorOfKind(zoltZKRColorSpaceType kind, IZKRColor** color) override {
        if (FAILED(colorOfKindResult))
            return colorOfKindResult;
        return m_engine->CreateColorOfKind(kind, color);
    }
    HRESULT CreateColor6(IZKRColor** color) override {
        if (FAILED(color6Result))
            return color6Result;
        return m_engine->CreateColor6(color);
    }
    HRESULT CreateColor7(IZKRColor** color) override {
        if (FAILED(color7Result))
            return color7Result;
        return m_engine->CreateColor7(color);
    }
    HRESULT CreateImageLoader(IZKRImage** image) override {
        return m_engine->CreateImageLoader(image);
    }
    HRESULT CreateFont(IZKRFont** font) override { return m_engine->CreateFont(font); }
    HRESULT CreateParagraphFormat(IZKRParagraphFormat** format) override {
        return m_engine->CreateParagraphFormat(format);
    }
    HRESULT CreateTextFormatting(IZKRTextFormatting** formatting) override {
        return m_engine->CreateTextFormatting(formatting);
    }
    HRESULT CreateObject17(IZKREngine** engine) override {
        return m_engine->CreateObject17(engine);
    }

private:
    ComPtr<IZKRClassFactory> m_engine;
};

// Installs the double on construction and takes it out in the destructor, which also runs when an
// ASSERT ends the test early. Scopes do not nest: the destructor passes nullptr, not the factory
// that was there before.
class ScopedClassFactory {
public:
    ScopedClassFactory() : m_factory(MakeComObject<FaultyClassFactory>()) {
        ZKR::ReplaceZKRClassFactory(m_factory.Get());
    }
    ~ScopedClassFactory() { ZKR::ReplaceZKRClassFactory(nullptr); }
    FaultyClassFactory* operator->() { return m_factory.Get(); }

private:
    ComPtr<FaultyClassFactory> m_factory;
};

}  // namespace zolt::test
