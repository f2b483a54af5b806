// The marker graphics tests' support: a recording marker graphics double,
// a symbol that draws a marker content (to build loops through the API),
// real symbols and elements, and stream helpers.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../MarkerTestSupport.h"
#include "com/ComObject.h"
#include "com/Instance.h"
#include "core/nesting/NestingGuard.h"
#include "engine/persist/MemoryStream.h"
#include "markers/ZKRMarkerGraphicsCollection.h"
#include "markers/ZKRSymbolMarkerGraphics.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "qoncore/Stream.h"

namespace ZKRTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A marker graphics element that logs "<name>.<operation>" into a shared log
// and answers what a test sets.
class RecordingGraphics : public ComObject<RecordingGraphics, IZKRMarkerGraphics,
                                           IZKRCollectionItemInternal, IZKRVisitable> {
public:
    // The pointer is borrowed, not owned, so the vector must outlive the element. Several elements
    // can share one vector, which makes the order of calls across elements visible. Left null, the
    // element logs nothing but still answers.
    std::vector<std::string>* log = nullptr;
    std::string name = "G";
    bool visible = true;
    bool clipping = false;
    bool hit = false;
    LONG mask = 0;
    // Written by IntersectTest into the caller's flag.
    SHORT intersects = VARIANT_TRUE;
    Trelmar::DRect frame;
    Trelmar::DRect bounds;
    // Operations that answer a code instead of their work.
    std::map<std::string, HRESULT> failures;

    HRESULT SetupCanvas(IZKRCanvas*) override { return Called("SetupCanvas"); }
    // The log tells a call with a transformation from one without, and so do the keys of failures:
    // a code stored under "Draw" has no effect on a call logged as "Draw(T)".
    HRESULT Draw(IZKRCanvas*, const Trelmar::Transformation2D* transform) override {
        return Called(transform != nullptr ? "Draw(T)" : "Draw");
    }
    // The flag may be null here, and the code alone then carries the answer. The other queries
    // that answer through a pointer, apart from get_IsInCollection, write to it unchecked.
    HRESULT IsVisible(SHORT* pbVisible) override {
        if (pbVisible != nullptr)
            *pbVisible = visible ? VARIANT_TRUE : VARIANT_FALSE;
        return Called("IsVisible", visible ? S_OK : S_FALSE);
    }
    // The rectangle is written before the failure lookup, so a query made to fail still hands its
    // value out. A test must therefore judge a failure by the code, not by an untouched rectangle.
    HRESULT QueryFrame(Trelmar::DRect* rect) override {
        *rect = frame;
        return Called("QueryFrame");
    }
    HRESULT QueryModifiedGSFlags(LONG* m) override {
        *m = mask;
        return Called("QueryModifiedGSFlags");
    }
    HRESULT HasClipping(SHORT* pb) override {
        *pb = clipping ? VARIANT_TRUE : VARIANT_FALSE;
        return Called("HasClipping", clipping ? S_OK : S_FALSE);
    }
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate, const Trelmar::Transformation2D*,
                                  Trelmar::DRect* rect) override {
        *rect = bounds;
        return Called("QueryBoundsEstimateEx");
    }
    HRESULT QueryBounds(IZKRCanvas*, zoltZKRBoundsType, const Trelmar::Transformation2D*,
                        Trelmar::DRect* rect) override {
        *rect = bounds;
        return Called("QueryBounds");
    }
    HRESULT QueryOutline(IZKRMultiPath*, IZKRCanvas*, const Trelmar::Transformation2D*) override {
        return Called("QueryOutline");
    }
    HRESULT HitTest(Trelmar::DPoint*, double, IZKRCanvas*, const Trelmar::Transformation2D*,
                    SHORT* pbHit) override {
        *pbHit = hit ? VARIANT_TRUE : VARIANT_FALSE;
        return Called("HitTest", hit ? S_OK : S_FALSE);
    }
    // The flag receives the raw value of intersects, while the code only tells zero from nonzero:
    // VARIANT_FALSE gives S_FALSE, anything else S_OK.
    HRESULT IntersectTest(IFiguronWrapper*, double, IZKRCanvas*, const Trelmar::Transformation2D*,
                          SHORT, SHORT* pbResult) override {
        *pbResult = intersects;
        return Called("IntersectTest", intersects ? S_OK : S_FALSE);
    }
    HRESULT putref_Geometry(IZKRGeometry*) override { return E_NOTIMPL; }
    HRESULT AssignGeometry(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Geometry(IZKRGeometry**) override { return E_NOTIMPL; }
    // On a failure code the caller's pointer is left as it was, so a collection that clears its
    // own result must do so itself. On success the caller owns the one reference that Detach gives
    // up.
    HRESULT Duplicate(IZKRMarkerGraphics** copy) override {
        const HRESULT hr = Called("Duplicate");
        if (FAILED(hr))
            return hr;
        // The twin takes over only the log and the name, marked with an apostrophe: "A" yields
        // "A'". Visibility, rectangles, mask and failures start from their defaults, so a failure
        // set on the original does not carry over.
        ComPtr<RecordingGraphics> twin = MakeComObject<RecordingGraphics>();
        twin->log = log;
        twin->name = name + "'";
        *copy = twin.Detach();
        return S_OK;
    }
    // The numeric value becomes part of the operation text, so a failure has to be keyed with it,
    // for example "ApplyMarkerOptions(2)".
    HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts options) override {
        return Called("ApplyMarkerOptions(" + std::to_string(options) + ")");
    }
    HRESULT put_MarkerAsFill(SHORT value) override {
        return Called("put_MarkerAsFill(" + std::to_string(value) + ")");
    }
    HRESULT get_MarkerAsFill(SHORT*) override { return E_NOTIMPL; }
    HRESULT putref_Content(IUnknown*) override { return E_NOTIMPL; }

    HRESULT get_IsInCollection(VARIANT_BOOL* pbIn) override {
        if (pbIn != nullptr)
            *pbIn = inCollection ? VARIANT_TRUE : VARIANT_FALSE;
        return inCollection ? S_OK : S_FALSE;
    }
    // Any nonzero value counts as being in a collection, not just VARIANT_TRUE.
    HRESULT put_IsInCollection(VARIANT_BOOL in) override {
        inCollection = in != VARIANT_FALSE;
        return S_OK;
    }

    // An element is a leaf: what the visitor writes to children is dropped because there is
    // nothing below to walk. Leave follows the visit even when the visitor asks to stop, which
    // keeps visits and leaves paired.
    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        *pbStop = VARIANT_FALSE;
        short children = VARIANT_TRUE;
        visitor->VisitMarkerGraphics(this, &children, pbStop);
        visitor->Leave();
        return S_OK;
    }

    bool inCollection = false;

private:
    // Logs first and looks up the failure afterwards, so a call that is made to fail still shows
    // in the log. A stored code replaces the usual answer, S_FALSE included; with no entry the
    // given answer stands.
    HRESULT Called(const std::string& operation, HRESULT answer = S_OK) {
        if (log != nullptr)
            log->push_back(name + "." + operation);
        const auto failure = failures.find(operation);
        return failure != failures.end() ? failure->second : answer;
    }
};

// The class identity that LoopSymbol answers in GetClassID.
ZOLT_DEFINE_GUID(CLSID_LoopSymbol, "8E0C55A1-3C41-4F7B-9E51-2B6B0E7C1D42");

// A symbol whose drawing and queries hand the call to a marker content: a
// graphics of the content that holds this symbol is a loop through the API.
class LoopSymbol : public ComObject<LoopSymbol, IZKRSymbol, IPersistStream, IZKRVisitable> {
public:
    // This is a strong reference. Once the content holds a graphics with this symbol, the objects
    // keep each other alive until a test sets it to null. The forwarding methods use it unchecked,
    // so it must be set before the first call.
    ComPtr<IZKRMarker> content;
    // Counts entries into DrawZKRGeometry before the call is handed on, so a draw that fails
    // further down is counted too.
    int draws = 0;

    HRESULT SetupCanvas(IZKRCanvas* canvas) override { return content->SetupCanvas(canvas); }
    HRESULT QueryModifiedGSFlags(LONG* flags) override {
        return content->QueryModifiedGSFlags(flags);
    }
    HRESULT ApplyColor(IZKRColor*) override { return E_NOTIMPL; }
    HRESULT QueryColor(IZKRColor**) override { return E_NOTIMPL; }
    HRESULT HasClipping(SHORT* clipping) override { return content->HasClipping(clipping); }
    HRESULT putref_GeometricEffect(IZKRGeometricEffect*) override { return E_NOTIMPL; }
    HRESULT get_GeometricEffect(IZKRGeometricEffect**) override { return E_NOTIMPL; }
    HRESULT put_Enabled(SHORT) override { return E_NOTIMPL; }
    HRESULT get_Enabled(SHORT*) override { return S_OK; }
    HRESULT get_LayerCount(LONG*) override { return E_NOTIMPL; }
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        *factor = 1.0;
        *value = 0.0;
        return S_OK;
    }
    HRESULT IsVisible(SHORT* visible) override { return content->IsVisible(visible); }
    HRESULT Draw(IZKRCanvas*, IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT DrawGeometry(IZKRCanvas*, IGeometry*, LONG) override { return E_NOTIMPL; }
    // Of the drawing methods only this one leads back into the content. It drops the geometry and
    // the layer it was given and asks for all elements (-1) without a transformation.
    HRESULT DrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry*, LONG) override {
        ++draws;
        return content->Draw(canvas, nullptr, -1);
    }
    HRESULT DrawZKRPath(IZKRCanvas*, IZKRPath*, LONG) override { return E_NOTIMPL; }
    HRESULT DrawZKRMultiPath(IZKRCanvas*, IZKRMultiPath*, LONG) override { return E_NOTIMPL; }
    HRESULT DrawZKRMultiPoint(IZKRCanvas*, IZKRMultiPoint*, LONG) override { return E_NOTIMPL; }
    HRESULT Scale(double) override { return E_NOTIMPL; }
    // The content is copied before the twin is made. In a loop the recursion therefore runs
    // through this call, and the failure from the deepest level returns upwards without any twin
    // having been created or the caller's pointer written.
    HRESULT Duplicate(IZKRSymbol** copy) override {
        ComPtr<IZKRMarker> inner;
        const HRESULT hr = content->Duplicate(inner.Put());
        if (FAILED(hr))
            return hr;
        ComPtr<LoopSymbol> twin = MakeComObject<LoopSymbol>();
        twin->content = inner;
        *copy = twin.Detach();
        return S_OK;
    }
    HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas, IUnknown*, LONG,
                    SHORT* result) override {
        return content->HitTest(point, tolerance, canvas, nullptr, -1, result);
    }
    HRESULT QueryBounds(IZKRCanvas* canvas, IUnknown*, zoltZKRBoundsType type, LONG,
                        Trelmar::DRect* bounds) override {
        return content->QueryBounds(canvas, type, nullptr, -1, bounds);
    }
    // Unlike drawing, hit testing and bounds, the outline passes the caller's transformation on to
    // the content.
    HRESULT QueryOutline(IZKRMultiPath* outline, IZKRCanvas* canvas, IUnknown*,
                         Trelmar::Transformation2D* transform) override {
        return content->QueryOutline(outline, canvas, transform);
    }
    HRESULT IsIntersecting(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas, IUnknown*,
                           LONG, SHORT option, SHORT* result) override {
        return content->IntersectTest(test, tolerance, canvas, nullptr, -1, option, result);
    }
    HRESULT VisualSnap(IZKRSnapSystem2D*, IUnknown*, LONG) override { return E_NOTIMPL; }

    HRESULT GetClassID(CLSID* clsid) override {
        *clsid = CLSID_LoopSymbol;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    // Writes the content as an object of its own, so saving a loop recurses through here. Load is
    // not implemented, so the symbol can be written but not read back.
    HRESULT Save(IStream* stream, BOOL clearDirty) override {
        return Qon::SaveObject(stream, content.Get(), clearDirty);
    }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

    // The same stop flag is handed to the content's walk, so a stop raised at any depth shows at
    // every level above it. The content's result code is dropped; only the flag counts.
    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override {
        *pbStop = VARIANT_FALSE;
        short children = VARIANT_TRUE;
        visitor->Default(static_cast<IZKRSymbol*>(this), &children, pbStop);
        // The visitor can hold the walk back in two ways: by clearing children, which skips just
        // the content, or by setting the stop flag. Leave lies outside the condition, so the visit
        // is closed in either case.
        if (children && !*pbStop)
            QueryAs<IZKRVisitable>(content.Get())->Accept(visitor, pbStop);
        visitor->Leave();
        return S_OK;
    }
};

// Attach adopts the reference the new object starts with; taking a further one would leave the
// object alive after its last user.
inline ComPtr<ZKR::ZKRMarkerGraphicsCollection> NewCollection() {
    return ComPtr<ZKR::ZKRMarkerGraphicsCollection>::Attach(new ZKR::ZKRMarkerGraphicsCollection());
}

// A null symbol and a null geometry are both accepted by the setters and have to answer S_OK. The
// checks are EXPECT, not ASSERT, since a fatal assertion returns without a value and does not
// compile in a function that returns one.
inline ComPtr<ZKR::ZKRSymbolMarkerGraphics> NewGraphics(IUnknown* symbol = nullptr,
                                                        IZKRGeometry* geometry = nullptr) {
    ComPtr<ZKR::ZKRSymbolMarkerGraphics> graphics =
        ComPtr<ZKR::ZKRSymbolMarkerGraphics>::Attach(new ZKR::ZKRSymbolMarkerGraphics());
    EXPECT_EQ(graphics->putref_Content(symbol), S_OK);
    EXPECT_EQ(graphics->putref_Geometry(geometry), S_OK);
    return graphics;
}

// A paint symbol of one real fill with a solid colour.
inline ComPtr<IZKRPaintSymbol> FillSymbol(IZKRColor* color) {
    ComPtr<IZKRPaintSymbol> symbol;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
    ComPtr<IZKRSolidPattern> solid;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
    EXPECT_EQ(solid->SetColor(color), S_OK);
    ComPtr<IZKRSimpleFillOp> fill;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    EXPECT_EQ(fill->putref_Pattern(solid.Get()), S_OK);
    ComPtr<IZKRPaintingOpCollection> ops;
    // The fill goes in through the collection that the symbol hands out, and only the symbol is
    // returned. The helper thus relies on that collection being the symbol's own and not a copy.
    EXPECT_EQ(symbol->get_PaintingOpCollection(ops.Put()), S_OK);
    EXPECT_EQ(ops->Add(fill.Get()), S_OK);
    return symbol;
}

// Reads the whole stream whatever its current position, and leaves the position at the end. Code
// that goes on to read the same stream has to rewind it first.
inline std::vector<uint8_t> BytesOf(IStream* stream) {
    // STATFLAG_NONAME leaves the name out, which would otherwise be allocated and have to be freed
    // here.
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    LARGE_INTEGER start{};
    EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    std::vector<uint8_t> bytes(size_t(stat.cbSize.QuadPart));
    ULONG read = 0;
    EXPECT_EQ(stream->Read(bytes.data(), ULONG(bytes.size()), &read), S_OK);
    return bytes;
}

// The way back from BytesOf: a test can change saved bytes, or build them with AppendRaw, and read
// them as a stream.
inline ComPtr<IStream> StreamOn(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
    return stream;
}

// Reading and writing share one position, so a stream just written has to be rewound before it is
// loaded.
inline void Rewind(IStream* stream) {
    LARGE_INTEGER start{};
    EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
}

// Appends the value's bytes as they lie in memory, in the machine's byte order, so T must be
// trivially copyable. The width follows from the argument's type: uint16_t(0x0102) adds 02 01 on a
// little-endian machine, while a plain 1 adds the four bytes of an int.
template <class T>
void AppendRaw(std::vector<uint8_t>& bytes, T value) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

}  // namespace ZKRTest
