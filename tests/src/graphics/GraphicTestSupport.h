// The graphic tests' support: the fixture, real geometries (engine and
// host), an engine geometry that refuses to be cloned, an engine class
// factory that counts (or fails) the engines it hands out, and stream
// helpers.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "com/ComObject.h"
#include "com/Instance.h"
#include "engine/ClassFactory.h"
#include "engine/Results.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "engine/persist/MemoryStream.h"
#include "graphics/ZKRGraphic.h"
#include "host/HostEnvelope.h"
#include "host/HostMultiPart.h"
#include "ostrivel/ClassIds.h"
#include "qoncore/Stream.h"
#include "support/ForwardingClassFactory.h"
#include "support/ModuleTest.h"
#include "support/graphics/RecordingSymbol.h"
#include "support/graphics/TestMaterial.h"
#include "support/graphics/TestTextPainter.h"

namespace ZKRTest {

// Attach takes over the reference the new object starts with, so the returned pointer is its sole
// owner and the graphic goes away with it.
inline ComPtr<ZKR::ZKRGraphic> NewGraphic() {
    return ComPtr<ZKR::ZKRGraphic>::Attach(new ZKR::ZKRGraphic());
}

inline ComPtr<IZKRPath> RectPath(const Trelmar::DRect& r) {
    ComPtr<IZKRPath> path;
    // The helpers here that return a value use EXPECT rather than ASSERT, because a fatal ASSERT
    // compiles only in a function returning void.
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    path->Query74(&r);
    return path;
}

// The points go in one call at a time, in list order; an empty list gives a multipoint with
// nothing added.
inline ComPtr<IZKRMultiPoint> Points(std::initializer_list<Trelmar::DPoint> points) {
    ComPtr<IZKRMultiPoint> multi;
    EXPECT_EQ(zolt::engine::CreateMultiPoint(nullptr, multi.Put()), S_OK);
    for (const Trelmar::DPoint& p : points)
        multi->Query26(&p, 1);
    return multi;
}

// One ring of four corners, with the first not repeated at the end: HostSquare(10, 20, 5) gives
// (10,20), (15,20), (15,25), (10,25).
inline ComPtr<IGeometry> HostSquare(double x0, double y0, double side) {
    return QueryAs<IGeometry>(
        ZKR::HostPolygon::Create(
            {{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}})
            .Get());
}

inline ComPtr<IGeometry> HostBox(const Trelmar::DRect& r) {
    return QueryAs<IGeometry>(ZKR::HostEnvelope::Create(r).Get());
}

// A null geometry gives a default-constructed rectangle instead of a crash, so a test can pass on
// whatever it was handed.
inline Trelmar::DRect BoundsOf(IZKRGeometry* geometry) {
    Trelmar::DRect bounds;
    if (geometry != nullptr)
        geometry->QueryBounds(&bounds);
    return bounds;
}

inline ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRColor> color;
    // Alpha is fixed at 255, so these colours are fully opaque.
    EXPECT_EQ(ZKR::CreateRGBColor8(r, g, b, 255, color.Put()), S_OK);
    return color;
}

// The colour's ARGB bytes.
inline std::vector<BYTE> Argb(IZKRColor* color) {
    // The buffer is sized and zeroed before the call because Query8 gets a bare pointer; a null
    // colour therefore yields four zeros.
    std::vector<BYTE> argb(4, 0);
    if (color != nullptr)
        color->Query8(argb.data());
    return argb;
}

// What one entry of the graphic holds, read back through GetPrimitive.
struct Entry {
    // The pointers hold their own references, so an entry stays usable after the graphic has
    // changed or been released.
    ComPtr<IZKRGeometry> geometry;
    zoltGeometryType geometryType = zoltGeometryNull;
    ComPtr<IZKRSymbol> symbol;
    ComPtr<IZKRTextPainter> painter;
    ComPtr<IZKRGeometry> textGeometry;
    zoltGeometryType textGeometryType = zoltGeometryNull;
    LONG layer = 0;
};

inline Entry EntryAt(IZKRGraphic* graphic, LONG index) {
    Entry e;
    EXPECT_EQ(
        graphic->GetPrimitive(index, e.geometry.Put(), &e.geometryType, e.symbol.Put(),
                              e.painter.Put(), e.textGeometry.Put(), &e.textGeometryType, &e.layer),
        S_OK);
    return e;
}

inline LONG CountOf(IZKRGraphic* graphic) {
    // Starting at -1 keeps a call that failed without writing a count from passing for an empty
    // graphic.
    LONG count = -1;
    EXPECT_EQ(graphic->GetPrimitiveCount(&count), S_OK);
    return count;
}

// An engine path whose Clone answers a code (any other call goes to a real
// path of the given bounds).
class UncloneableGeometry final : public ComObject<UncloneableGeometry, IZKRGeometry> {
public:
    // The code is returned as given, so a success code can be used too: Clone then reports success
    // but still hands out null.
    explicit UncloneableGeometry(HRESULT code) : m_code(code) {}
    HRESULT get_Engine(IZKREngine** engine) override {
        *engine = nullptr;
        return E_NOTIMPL;
    }
    // S_FALSE carries the answer in the return value alone; the flag is never written.
    HRESULT IsEmpty(VARIANT_BOOL*) override { return S_FALSE; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    // Reports itself as a path, so code that chooses by type takes its path branch.
    HRESULT get_GeometryType(LONG* type) override {
        *type = zoltZKRGeometryTypePath;
        return S_OK;
    }
    // There is no shape behind this object: the bounds are empty, and the other three bounds
    // queries end up here, ignoring any transformation.
    HRESULT QueryBounds(Trelmar::DRect* bounds) override {
        bounds->SetEmpty();
        return S_OK;
    }
    HRESULT QueryTransformedBounds(const Trelmar::Transformation2D*,
                                   Trelmar::DRect* bounds) override {
        return QueryBounds(bounds);
    }
    HRESULT Transform(const Trelmar::Transformation2D*) override { return S_OK; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT QueryBounds13(Trelmar::DRect* bounds) override { return QueryBounds(bounds); }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT QueryBounds15(const Trelmar::Transformation2D*, Trelmar::DRect* bounds) override {
        return QueryBounds(bounds);
    }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Query17(LONG, Trelmar::DPoint*, double*) override { return E_NOTIMPL; }
    // The out pointer is cleared first, so the caller never keeps a stale value next to the code.
    HRESULT Clone(IZKRGeometry** clone) override {
        *clone = nullptr;
        return m_code;
    }

private:
    HRESULT m_code;
};

// The engine class factory, installed for the life of the object, counting
// the engines it is asked for; `engineResult` makes the request fail.
class CountingEngineFactory final
    : public zolt::test::ForwardingClassFactory<CountingEngineFactory> {
public:
    HRESULT engineResult = S_OK;
    int engineRequests = 0;

    CountingEngineFactory() { ZKR::ReplaceZKRClassFactory(this); }
    // Puts back the factory that requests are forwarded to; engines asked for afterwards bypass
    // this object and are no longer counted.
    void Uninstall() { ZKR::ReplaceZKRClassFactory(Engine()); }

    // The count rises before the result is checked, so refused requests count too: with
    // engineResult at E_OUTOFMEMORY, two requests leave engineRequests at 2 and both callers with
    // null. A test may change engineResult between requests.
    HRESULT CreateObject17(IZKREngine** out) override {
        ++engineRequests;
        if (FAILED(engineResult)) {
            *out = nullptr;
            return engineResult;
        }
        return Engine()->CreateObject17(out);
    }
};

class GraphicTest : public zolt::test::ModuleTest {
protected:
    // The base set-up runs first, and the log is made before the symbol and painter because both
    // are handed that same log.
    void SetUp() override {
        ModuleTest::SetUp();
        RegisterTestGraphicClasses();
        graphic = NewGraphic();
        log = GraphicLog::Make();
        symbol = RecordingSymbol::Create("S", log);
        painter = TestTextPainter::Create("P", log);
    }
    // The COM objects are released before the base tear-down, so the fixture's own references do
    // not outlive what the base set up.
    void TearDown() override {
        graphic = nullptr;
        symbol = nullptr;
        painter = nullptr;
        ModuleTest::TearDown();
    }
    // These three accessors lend plain pointers without adding a reference; they are null once
    // TearDown has run.
    IZKRGraphic* G() { return graphic.Get(); }
    IZKRSymbol* Sym() { return symbol.Get(); }
    IZKRTextPainter* Painter() { return painter.Get(); }

    ComPtr<ZKR::ZKRGraphic> graphic;
    std::shared_ptr<GraphicLog> log;
    ComPtr<RecordingSymbol> symbol;
    ComPtr<TestTextPainter> painter;
};

// Reads the whole stream from its start, wherever the position was, and moves that position.
// STATFLAG_NONAME spares the caller a name string to free.
inline std::vector<uint8_t> BytesOf(IStream* stream) {
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    LARGE_INTEGER start{};
    EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    std::vector<uint8_t> bytes(size_t(stat.cbSize.QuadPart));
    ULONG read = 0;
    // An empty stream skips the read, as the vector then has no buffer to offer.
    if (!bytes.empty()) {
        EXPECT_EQ(stream->Read(bytes.data(), ULONG(bytes.size()), &read), S_OK);
    }
    return bytes;
}

inline ComPtr<IStream> NewStream() {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    return stream;
}

inline ComPtr<IStream> StreamOn(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
    return stream;
}

// The bytes Qon::SaveObject writes for one object.
inline std::vector<uint8_t> ObjectBytes(IUnknown* object) {
    // A fresh stream for each call means the result holds this object's bytes and nothing written
    // earlier.
    ComPtr<IStream> stream = NewStream();
    EXPECT_EQ(Qon::SaveObject(stream.Get(), object, TRUE), S_OK);
    return BytesOf(stream.Get());
}

// Copies the value's memory as it stands, so T sets the width and the machine the byte order: on
// Windows, LONG 1 appends 01 00 00 00. T must be trivially copyable, and a literal may need a cast
// to get the intended width.
template <class T>
void Append(std::vector<uint8_t>& bytes, T value) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// The two vectors must be different objects, since insert may not take a range from the vector it
// grows.
inline void AppendBytes(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// Appends sixteen zero bytes in the place of an object when a test builds stream contents by hand.
inline void AppendNullObject(std::vector<uint8_t>& bytes) {
    bytes.insert(bytes.end(), 16, 0);
}

}  // namespace ZKRTest
