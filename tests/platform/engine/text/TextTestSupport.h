// Shared pieces of the engine text tests: a persistent text draw that
// counts its duplicates, saved blocks as bytes, and string helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "com/ClassProvider.h"
#include "com/OleAuto.h"
#include "engine/persist/MemoryStream.h"
#include "engine/persist/PersistentComObject.h"
#include "engine/text/IZKRFont.h"
#include "ostrivel/IZKRTextDraw.h"
#include "qoncore/Stream.h"

namespace zolt_text_test {

// GetClassID reports this identifier and c_TestClasses maps it to a creator; the two must agree,
// or a saved draw could not be created again on load.
ZOLT_DEFINE_GUID(CLSID_TestTextDraw, "0B5E7F3A-2C41-4E8D-9A06-7D1F2B3C4E5A");

// A text draw with one persisted value; DuplicateTextDraw copies it and
// counts on the source. Its graphic-state flags, clipping and inflate value
// are set by the test.
class TestTextDraw final : public ZKR::PersistentComObject<TestTextDraw, IZKRTextDraw> {
public:
    // The only field that Save writes, Load reads and DuplicateTextDraw copies; in a copy or a
    // loaded draw the other fields start from their defaults.
    double value = 0.0;
    int duplicates = 0;
    // A failure code set here makes DuplicateTextDraw return it without creating a copy, so tests
    // can follow the error path of a caller.
    HRESULT duplicateResult = S_OK;
    LONG flags = 0;
    bool clips = false;
    double inflate = 0.0;

    HRESULT SetupCanvas(IZKRCanvas*) override { return S_OK; }
    HRESULT DrawText(IZKRCanvas*) override { return S_OK; }
    HRESULT QueryModifiedGSFlags(LONG* f) override {
        *f = flags;
        return S_OK;
    }
    HRESULT QueryInflateCoefs(double* factor, double* v) override {
        *factor = 1.0;
        *v = inflate;
        return S_OK;
    }
    // The count rises before the failure check, so refused attempts are counted too. On failure
    // *copy is not written.
    HRESULT DuplicateTextDraw(IZKRTextDraw** copy) override {
        ++duplicates;
        if (FAILED(duplicateResult))
            return duplicateResult;
        // The ComPtr owns the new draw until Detach passes that reference to the caller, who must
        // release it. The copy's own count of duplicates starts at 0.
        ComPtr<TestTextDraw> draw = MakeComObject<TestTextDraw>();
        draw->value = value;
        *copy = draw.Detach();
        return S_OK;
    }
    HRESULT Scale(double) override { return S_OK; }
    // The answer is given twice: as -1 or 0, the COM boolean values, and as S_OK or S_FALSE.
    // S_FALSE is a success code, so SUCCEEDED holds either way and a caller must look at the value
    // or compare with S_OK.
    HRESULT HasClipping(SHORT* clipping) override {
        *clipping = clips ? -1 : 0;
        return clips ? S_OK : S_FALSE;
    }
    HRESULT ApplyColor(IZKRColor*) override { return S_OK; }
    // ApplyColor keeps nothing, so there is no colour to report: the call succeeds with a null
    // pointer.
    HRESULT QueryColor(IZKRColor** color) override {
        *color = nullptr;
        return S_OK;
    }

    HRESULT GetClassID(CLSID* clsid) override {
        *clsid = CLSID_TestTextDraw;
        return S_OK;
    }
    // The order and types must mirror Save: an int16_t version, then the double. The version has
    // to be read even though it selects nothing here, because the value follows it in the stream.
    HRESULT Load(IStream* stream) override {
        int16_t version = 0;
        HRESULT hr = Qon::QonStreamReadExact(stream, &version);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &value);
        return hr;
    }
    HRESULT Save(IStream* stream, BOOL clearDirty) override {
        // The type is spelled out because a plain 1 would be deduced as int, while Load reads an
        // int16_t.
        HRESULT hr = Qon::QonStreamWrite(stream, int16_t{1});
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, value);
        return SaveCompleted(hr, clearDirty);
    }
};

// Namespace-scope constexpr storage lets the array serve as the template argument of
// ClassObjectFrom, and inline gives all including test files one shared table.
inline constexpr zolt::PlatformClass c_TestClasses[] = {
    {&CLSID_TestTextDraw, &zolt::CreatePlatformObject<TestTextDraw>},
};

// Makes the test draw creatable by class identifier for the whole program.
inline void RegisterTestTextDraw() {
    // A static local in an inline function is initialised once per program, so each test may call
    // this freely and only the first call registers.
    static const HRESULT registered =
        zolt::RegisterClassProvider(&zolt::ClassObjectFrom<c_TestClasses>);
    (void)registered;
}

// What Qon::SaveObject writes for `object`: class identifier and block.
inline std::vector<uint8_t> SavedBytes(IUnknown* object) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    EXPECT_EQ(Qon::SaveObject(stream.Get(), object), S_OK);
    ULARGE_INTEGER end{};
    // Seeking by zero from the current position reports how many bytes the save wrote. The rewind
    // after it is needed because Read starts at the current position, which is still the end.
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &end);
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    std::vector<uint8_t> bytes(end.QuadPart);
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    EXPECT_EQ(read, bytes.size());
    return bytes;
}

// Qon::LoadObject of `bytes`; the result code, and the object in `out`.
template <class T>
HRESULT LoadBytes(const std::vector<uint8_t>& bytes, ComPtr<T>* out) {
    ComPtr<IStream> stream;
    HRESULT hr = ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put());
    if (FAILED(hr))
        return hr;
    // Bytes naming the test draw's class need RegisterTestTextDraw to have run first, so that the
    // identifier can be resolved.
    return Qon::LoadObjectAs(stream.Get(), out->Put());
}

// Loads `bytes` (an object's own block, no class identifier) into `object`.
inline HRESULT LoadBlock(IPersistStream* object, const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    HRESULT hr = ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put());
    if (FAILED(hr))
        return hr;
    return object->Load(stream.Get());
}

// The text is copied into the result because the Bstr is destroyed on return, which would leave a
// plain view dangling.
inline std::u16string FontName(IZKRFont* font) {
    zolt::Bstr name;
    font->get_Name(name.Put());
    return std::u16string(name.View());
}

inline std::u16string FontStyle(IZKRFont* font) {
    zolt::Bstr style;
    font->get_Style(style.Put());
    return std::u16string(style.View());
}

inline LONG StyleWord(IZKRFont* font) {
    // The start value of -1 comes back when Query25 writes nothing, which keeps that apart from a
    // style word of 0.
    LONG word = -1;
    font->Query25(&word);
    return word;
}

inline double Size(IZKRFont* font) {
    double size = -1.0;
    font->get_Size(&size);
    return size;
}

inline std::vector<double> Coordinates(IZKRFont* font) {
    LONG axes = 0;
    font->get_AxisCount(&axes);
    // Filling with -1.0 makes a coordinate that was never written stand out. A font without axes
    // gives an empty vector, yet GetCoordinates is still called with 0 and must return S_OK.
    std::vector<double> values(static_cast<size_t>(axes), -1.0);
    EXPECT_EQ(font->GetCoordinates(axes, values.data()), S_OK);
    return values;
}

// Whether a string came back is the result; a given `name` is overwritten in both cases.
inline bool HasNamedInstance(IZKRFont* font, std::u16string* name = nullptr) {
    zolt::Bstr instance;
    font->get_NamedInstance(instance.Put());
    if (name)
        *name = std::u16string(instance.View());
    return static_cast<bool>(instance);
}

}  // namespace zolt_text_test
