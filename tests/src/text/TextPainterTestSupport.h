// What the text painter's tests share: a fresh painter, its interfaces,
// stream bytes, and small doubles of the engine's text objects.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "com/ComObject.h"
#include "engine/persist/MemoryStream.h"
#include "engine/text/ReferenceFormattedText.h"
#include "ostrivel/IZKRTextDraw.h"
#include "support/ModuleTest.h"
#include "text/ZKRTextPainter.h"

namespace ZKRTest {

// Little-endian bytes of a block, field by field.
class Bytes {
public:
    // Copies the value's bytes as they lie in memory, with nothing added between fields, so the
    // type of the argument decides the width: an int16_t of 2 adds the two bytes 02 00, while a
    // bare 2 is an int and adds four.
    template <class T>
    Bytes& Put(T value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        data.insert(data.end(), p, p + sizeof value);
        return *this;
    }
    // Adds the bytes as they are, with no length in front; a format that needs a count must have
    // it Put first.
    Bytes& Append(const std::vector<uint8_t>& bytes) {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    std::vector<uint8_t> data;
};

// A seek of zero from the end reports the stream's size in end. The second seek goes back to the
// start because Read begins at the current position and would otherwise find nothing. Afterwards
// the position is at the end, so a caller that wants to load from the same stream must rewind it.
inline std::vector<uint8_t> BytesOf(IStream* stream) {
    ULARGE_INTEGER end{};
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_END, &end);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<uint8_t> bytes(end.QuadPart);
    ULONG read = 0;
    stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    return bytes;
}

inline ComPtr<IStream> StreamOn(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put());
    return stream;
}

// A text draw with chosen graphic-state flags and clipping answer.
class FlagTextDraw : public ComObject<FlagTextDraw, IZKRTextDraw> {
public:
    HRESULT SetupCanvas(IZKRCanvas*) override { return S_OK; }
    HRESULT DrawText(IZKRCanvas*) override { return S_OK; }
    HRESULT QueryModifiedGSFlags(LONG* f) override {
        *f = flags;
        return S_OK;
    }
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        *factor = 1.0;
        *value = 0.0;
        return S_OK;
    }
    // The twin is a separate object that starts with the same two fields, so changing flags or
    // clips on either one later does not reach the other.
    HRESULT DuplicateTextDraw(IZKRTextDraw** copy) override {
        auto twin = MakeComObject<FlagTextDraw>();
        twin->flags = flags;
        twin->clips = clips;
        return ComPtr<IZKRTextDraw>(twin.Get()).CopyTo(copy);
    }
    HRESULT Scale(double) override { return S_OK; }
    // The answer is given twice, as -1 with S_OK or as 0 with S_FALSE. Both codes pass SUCCEEDED,
    // so a caller that goes by the result must compare it with S_OK.
    HRESULT HasClipping(SHORT* clipping) override {
        *clipping = clips ? SHORT(-1) : SHORT(0);
        return clips ? S_OK : S_FALSE;
    }
    HRESULT ApplyColor(IZKRColor*) override { return S_OK; }
    // Succeeds with a null colour, so callers have to test the pointer and not only the result.
    HRESULT QueryColor(IZKRColor** color) override {
        *color = nullptr;
        return S_OK;
    }

    LONG flags = 0;
    bool clips = false;
};

class TextPainterTest : public zolt::test::ModuleTest {
protected:
    // Attach adopts the pointer from new without adding a reference, so the returned pointer is
    // the painter's one owner.
    static ComPtr<ZKR::ZKRTextPainter> Fresh() {
        return ComPtr<ZKR::ZKRTextPainter>::Attach(new ZKR::ZKRTextPainter());
    }
    static IZKRTextPainter* Itf(ZKR::ZKRTextPainter* p) { return static_cast<IZKRTextPainter*>(p); }
    static IZKRAreaTextPainter* Area(ZKR::ZKRTextPainter* p) {
        return static_cast<IZKRAreaTextPainter*>(p);
    }
    static IZKRMarkerTransformation* Marker(ZKR::ZKRTextPainter* p) {
        return static_cast<IZKRMarkerTransformation*>(p);
    }
    // The cast goes through ZKRPersistStreamBase first, which fixes the base whose IPersistStream
    // is handed out.
    static IPersistStream* Persist(ZKR::ZKRTextPainter* p) {
        return static_cast<IPersistStream*>(static_cast<ZKRPersistStreamBase*>(p));
    }

    // A failed ASSERT leaves only this helper, and the calling test runs on. The flag reaches
    // put_Text as -1 for plain text and 0 for text that may hold tags.
    static void SetText(ZKR::ZKRTextPainter* p, const std::u16string& text, bool plain = false) {
        zolt::Bstr value(text);
        ASSERT_EQ(p->put_Text(value.Get(), plain ? -1 : 0), S_OK);
    }
    static std::u16string TextOf(ZKR::ZKRTextPainter* p) {
        zolt::Bstr value;
        EXPECT_EQ(p->get_Text(value.Put()), S_OK);
        return std::u16string(value.View());
    }
    static std::u16string TextOf(IZKRFormattedText* text) {
        zolt::Bstr value;
        text->get_Text(value.Put());
        return std::u16string(value.View());
    }

    // A plain formatted text of `text` whose one run draws with `draw`.
    static ComPtr<IZKRFormattedText> FormattedText(const std::u16string& text,
                                                   IZKRTextDraw* draw = nullptr) {
        ComPtr<ZKR::ReferenceFormattedText> made = ZKR::ReferenceFormattedText::Create();
        zolt::Bstr value(text);
        EXPECT_EQ(made->SetPlainText(value.Get(), nullptr, nullptr, draw), S_OK);
        // The interface pointer needs a reference of its own, as made gives up its reference on
        // return.
        return ComPtr<IZKRFormattedText>(made.Get());
    }

    // TRUE asks the painter to clear its dirty flag, so a test about that flag has to read it
    // before calling this.
    std::vector<uint8_t> Saved(ZKR::ZKRTextPainter* p) {
        ComPtr<IStream> stream;
        ZKR::CreateMemoryStream(stream.Put());
        EXPECT_EQ(Persist(p)->Save(stream.Get(), TRUE), S_OK);
        return BytesOf(stream.Get());
    }
    // Hands the result back unchecked so that tests can expect failures too. The temporary stream
    // lives until the end of the full expression, which covers the whole Load call.
    HRESULT LoadInto(ZKR::ZKRTextPainter* p, const std::vector<uint8_t>& bytes) {
        return Persist(p)->Load(StreamOn(bytes).Get());
    }
};

}  // namespace ZKRTest
