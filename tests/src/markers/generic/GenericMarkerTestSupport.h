// The generic marker tests' support: a recording marker content whose frame,
// bounds and outline a test sets, the fixture with a generic marker holding
// it, and stream helpers.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../MarkerTestSupport.h"
#include "com/ComObject.h"
#include "engine/persist/MemoryStream.h"
#include "markers/ZKRMarkerSymbol.h"

namespace ZKRTest {

// Prints the matrix by rows, offsets last, and "-" for a null pointer. Tests build expected log
// entries with the same function or spell them out, so changing the format breaks both. The %g
// form keeps six significant digits, so smaller differences do not show.
inline std::string Text(const Trelmar::Transformation2D* t) {
    if (t == nullptr)
        return "-";
    char text[160];
    std::snprintf(text, sizeof text, "[%g %g %g; %g %g %g]", t->m11, t->m12, t->dx, t->m21, t->m22,
                  t->dy);
    return text;
}

// A marker content that logs "<operation>(<arguments>)" and answers what a
// test sets. Its drawing shows on the canvas record as one DrawSimpleMarker
// at the origin of size 1.
class ContentDouble : public ComObject<ContentDouble, IZKRMarker> {
public:
    // Calls in order of arrival. IsVisible, QueryFrame, HasClipping, get_Count and
    // get_MarkerAsFill leave no entry, so tests can match the whole log without listing them.
    std::vector<std::string> log;
    bool visible = true;
    // Twice as wide as high, so fitting it to a square marker needs different factors on the two
    // axes. Frame, bounds and estimate are separate fields, letting a test change one alone.
    Trelmar::DRect frame{0, 0, 20, 10};
    Trelmar::DRect bounds{0, 0, 20, 10};
    Trelmar::DRect estimate{0, 0, 20, 10};
    // Paths QueryOutline appends, mapped by the transformation it gets.
    std::vector<Trelmar::DRect> outline;
    LONG count = 2;
    // Keyed by the operation's bare name, without arguments: an entry under "Duplicate" makes that
    // call return the given status.
    std::map<std::string, HRESULT> failures;

    HRESULT SetupCanvas(IZKRCanvas*) override { return Called("SetupCanvas"); }
    // The marker is drawn before the status is looked up, so it reaches the canvas even when a
    // failure is set. A set 0x2 bit in the canvas modes adds the halo suffix, as in "Draw(-, 1,
    // halo)".
    HRESULT Draw(IZKRCanvas* canvas, const Trelmar::Transformation2D* t, LONG layer) override {
        LONG modes = 0;
        canvas->get_Modes(&modes);
        const Trelmar::DPoint origin{0, 0};
        canvas->DrawSimpleMarker(&origin, 0, 1.0, nullptr, 0.0, nullptr);
        return Called("Draw(" + Text(t) + ", " + std::to_string(layer) +
                      ((modes & 0x2) != 0 ? ", halo)" : ")"));
    }
    // The flag pointer may be null; the status alone then carries the answer. S_FALSE is a success
    // code, so callers must compare it and not test for failure.
    HRESULT IsVisible(SHORT* pb) override {
        if (pb != nullptr)
            *pb = visible ? VARIANT_TRUE : VARIANT_FALSE;
        return visible ? S_OK : S_FALSE;
    }
    HRESULT QueryModifiedGSFlags(LONG* mask) override {
        *mask = 3;
        return Called("QueryModifiedGSFlags");
    }
    HRESULT AssignFrame(const Trelmar::DRect* f) override {
        frame = *f;
        return Called("AssignFrame");
    }
    // Only records the call; the frame keeps its present value.
    HRESULT ResetFrame() override { return Called("ResetFrame"); }
    HRESULT QueryFrame(Trelmar::DRect* f) override {
        *f = frame;
        // An empty frame is still copied out, with S_FALSE to tell it apart.
        return frame.IsEmpty() ? S_FALSE : S_OK;
    }
    HRESULT HasClipping(SHORT* pb) override {
        *pb = VARIANT_TRUE;
        return S_OK;
    }
    // The twin takes over the frame only; its log, bounds, outline and failures start at their
    // defaults. On a set failure the output pointer is not touched. Detach hands the twin's
    // reference to the caller, who must release it.
    HRESULT Duplicate(IZKRMarker** copy) override {
        const HRESULT hr = Called("Duplicate");
        if (FAILED(hr))
            return hr;
        ComPtr<ContentDouble> twin = MakeComObject<ContentDouble>();
        twin->frame = frame;
        *copy = twin.Detach();
        return S_OK;
    }
    HRESULT get_Count(LONG* c) override {
        *c = count;
        return S_OK;
    }
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate kind, const Trelmar::Transformation2D* t,
                                  Trelmar::DRect* rect) override {
        *rect = t ? t->ApplyToRect(estimate) : estimate;
        return Called("QueryBoundsEstimateEx(" + std::to_string(kind) + ", " + Text(t) + ")");
    }
    HRESULT QueryBounds(IZKRCanvas*, zoltZKRBoundsType type, const Trelmar::Transformation2D* t,
                        LONG layer, Trelmar::DRect* rect) override {
        // The union means that whatever the rectangle already held stays part of the answer, so a
        // caller wanting these bounds alone has to start from an empty one.
        rect->Union(t ? t->ApplyToRect(bounds) : bounds);
        return Called("QueryBounds(" + std::to_string(type) + ", " + Text(t) + ", " +
                      std::to_string(layer) + ")");
    }
    HRESULT QueryOutline(IZKRMultiPath* target, IZKRCanvas*,
                         const Trelmar::Transformation2D* t) override {
        // The paths go in at -1, the end, keeping the order of the list. Paths already in the
        // target stay there.
        for (const Trelmar::DRect& r : outline) {
            ComPtr<IZKRPath> path = MakeRectPath(r);
            if (t)
                path->Transform(t);
            target->InsertPath(-1, path.Get());
        }
        return Called("QueryOutline(" + Text(t) + ")");
    }
    HRESULT HitTest(Trelmar::DPoint* p, double tolerance, IZKRCanvas*,
                    const Trelmar::Transformation2D* t, LONG layer, SHORT* pbHit) override {
        *pbHit = VARIANT_TRUE;
        char text[120];
        // The casts to int match %d whatever the width of LONG. A call without a transformation
        // reads like "HitTest(7 5, 0.5, -, 2)".
        std::snprintf(text, sizeof text, "HitTest(%g %g, %g, %s, %d)", p->x, p->y, tolerance,
                      Text(t).c_str(), int(layer));
        return Called(text);
    }
    // Reports an intersection for any figure; the tolerance, transformation, layer and option are
    // logged, so a test can check what was passed on.
    HRESULT IntersectTest(IFiguronWrapper*, double tolerance, IZKRCanvas*,
                          const Trelmar::Transformation2D* t, LONG layer, SHORT option,
                          SHORT* pbResult) override {
        *pbResult = VARIANT_TRUE;
        char text[120];
        std::snprintf(text, sizeof text, "IntersectTest(%g, %s, %d, %d)", tolerance,
                      Text(t).c_str(), int(layer), int(option));
        return Called(text);
    }
    HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts options) override {
        return Called("ApplyMarkerOptions(" + std::to_string(options) + ")");
    }
    HRESULT put_MarkerAsFill(SHORT value) override {
        return Called("put_MarkerAsFill(" + std::to_string(value) + ")");
    }
    HRESULT get_MarkerAsFill(SHORT*) override { return E_NOTIMPL; }

private:
    // Logs first and looks up the failure afterwards, so refused calls are recorded too. The name
    // is the text before the bracket and must match in full: "QueryBounds(0, -, 1)" finds
    // "QueryBounds", while a failure under that key does not affect QueryBoundsEstimateEx.
    HRESULT Called(const std::string& operation) {
        log.push_back(operation);
        const auto name = operation.substr(0, operation.find('('));
        const auto failure = failures.find(name);
        return failure != failures.end() ? failure->second : S_OK;
    }
};

// Little-endian bytes of a block, field by field.
class Bytes {
public:
    // Copies the value's bytes as they lie in memory, so the argument's type fixes the field
    // width: a 32-bit 1 gives 01 00 00 00 on a little-endian machine. Pass single fields of exact
    // width, since a whole struct would bring its padding along.
    template <class T>
    Bytes& Put(T value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        data.insert(data.end(), p, p + sizeof value);
        return *this;
    }
    Bytes& Zeros(size_t count) {
        data.insert(data.end(), count, 0);
        return *this;
    }
    std::vector<uint8_t> data;
};

// Seeks to the end to learn the size, then rewinds and reads everything. The stream's earlier
// position is lost, and it is left after the bytes read.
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

class GenericMarkerTest : public MarkerTest {
protected:
    // The base set-up runs first because the canvas is used here. Attach adopts the pointer from
    // new without adding a reference of its own.
    void SetUp() override {
        MarkerTest::SetUp();
        generic = ComPtr<ZKR::ZKRMarkerSymbol>::Attach(new ZKR::ZKRMarkerSymbol());
        content = MakeComObject<ContentDouble>();
        Generic()->putref_Marker(content.Get());
        halo = Rgb(0, 200, 0);
        canvas->Name(halo.Get(), "halo");
    }
    // All three references are dropped before the base fixture is torn down, the marker first
    // because it was given the content.
    void TearDown() override {
        generic = nullptr;
        content = nullptr;
        halo = nullptr;
        MarkerTest::TearDown();
    }
    // The class implements several interfaces, so the cast picks the one whose methods are meant.
    // The pointer is borrowed and must not be released or kept beyond TearDown.
    IZKRMarkerSymbol* Generic() { return static_cast<IZKRMarkerSymbol*>(generic.Get()); }
    IZKRMarkerTransformation* GenericTransformation() {
        return static_cast<IZKRMarkerTransformation*>(generic.Get());
    }
    // Sets size and colour together, since a halo needs both to show.
    void SetHalo(double size) {
        Generic()->put_HaloSize(size);
        Generic()->putref_HaloColor(halo.Get());
    }

    ComPtr<ZKR::ZKRMarkerSymbol> generic;
    ComPtr<ContentDouble> content;
    ComPtr<IZKRColor> halo;
};

}  // namespace ZKRTest
