// The simple marker as an object: its interfaces and class factory, its
// properties and measures, the one-size marker transformation, the colour
// hooks, visiting, Duplicate and the stream block.
#include <cstring>
#include <limits>

#include "MarkerTestSupport.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "engine/persist/MemoryStream.h"
#include "host/HostPoint.h"
#include "module/ModuleEntry.h"
#include "qoncore/Stream.h"
#include "support/visitors/TestObject.h"

// The outer object's own interface.
struct IOuterMark : IUnknown {};
ZOLT_DECLARE_IID(IOuterMark, "0C5E2B7A-4D1F-4B8E-9A63-2F7D1E8B5C40");

namespace ZKRTest {
namespace {

// As a stroke width this compares false with any number, which tells a test for "not above 0" from
// one for "0 or less".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Records the visits it is shown.
class VisitRecorder : public ComObject<VisitRecorder, IZKRVisitor> {
public:
    // Plain pointers without references: they are only compared, while the test keeps the marker
    // alive.
    std::vector<IZKRBasicMarkerSymbol*> markers;
    int leaves = 0;

    // Asks for the children and for a stop in the same answer. The marker has to call Leave once
    // all the same, which the visitor test counts.
    HRESULT VisitMarkerSymbol(IZKRBasicMarkerSymbol* marker, short* children,
                              short* stop) override {
        markers.push_back(marker);
        *children = VARIANT_TRUE;
        *stop = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT Leave() override {
        ++leaves;
        return S_OK;
    }
    // A simple marker is shown through VisitMarkerSymbol, so the remaining visits are stubs.
    ZOLT_TEST_NOTIMPL(VisitPaintSymbol, IZKRBasicPaintSymbol*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitPaintingOp, IZKRPaintingOp*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitPattern, IZKRPattern*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitMarkerGraphics, IZKRMarkerGraphics*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitTextMarkerGraphics, IZKRTextMarkerGraphics*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitMarker, IZKRMarker*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitGeometricEffect, IZKRGeometricEffect*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitMarkerPlacement, IZKRMarkerPlacement*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitFormattedText, IZKRFormattedText*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitTextPainter, IZKRTextPainter*, short*, short*)
    ZOLT_TEST_NOTIMPL(Default, IUnknown*, short*, short*)
};

// An outer object holding an aggregated marker: every identifier it does
// not know goes to the inner object.
class Aggregator : public ComObject<Aggregator, IOuterMark> {
public:
    // The inner object's own IUnknown, which does not delegate. It owns the aggregated marker and
    // has to be released before the outer object goes.
    ComPtr<IUnknown> m_inner;
    // Before the marker is created there is nothing to ask. Later the question must go to the
    // non-delegating IUnknown: a delegating one would pass it back to the outer object and the two
    // would call each other without end.
    HRESULT QueryExtra(REFIID iid, void** ppv) {
        return m_inner ? m_inner->QueryInterface(iid, ppv) : E_NOINTERFACE;
    }
};

// Little-endian bytes of a block, field by field.
class Bytes {
public:
    template <class T>
    Bytes& Put(T value) {
        // Copies the value as it lies in memory, so the bytes are little-endian on a little-endian
        // machine. The argument's type sets the length: Put(1.5) adds eight bytes, while a plain 2
        // would add four, which is why the short fields name their type.
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        data.insert(data.end(), p, p + sizeof value);
        return *this;
    }
    // Used where a missing colour or effect leaves a run of zeros in the block.
    Bytes& Zeros(size_t count) {
        data.insert(data.end(), count, 0);
        return *this;
    }
    std::vector<uint8_t> data;
};

std::vector<uint8_t> BytesOf(IStream* stream) {
    ULARGE_INTEGER end{};
    LARGE_INTEGER zero{};
    // The end position is the size. The rewind is needed because a Save leaves the stream
    // positioned behind its last byte.
    stream->Seek(zero, STREAM_SEEK_END, &end);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<uint8_t> bytes(end.QuadPart);
    ULONG read = 0;
    stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    return bytes;
}

ComPtr<IStream> StreamOn(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put());
    return stream;
}

bool SameColor(IZKRColor* a, IZKRColor* b) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    // A missing colour is equal to nothing, not even to another missing one, and a comparison that
    // fails counts as different. A true result therefore also proves that both colours exist.
    return a && b && SUCCEEDED(a->IsEqual(b, nullptr, &equal)) && equal != VARIANT_FALSE;
}

// Checks the stream block from two sides: SetUpForBlock gives a marker its values through the
// interfaces, and ExpectedBlock writes the same values out by hand. The two must change together,
// as must the tests that cut or patch the block at fixed places.
class SimpleMarkerObjectTest : public MarkerTest {
protected:
    std::vector<uint8_t> Saved(IPersistStream* persist) {
        ComPtr<IStream> stream;
        ZKR::CreateMemoryStream(stream.Put());
        EXPECT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
        return BytesOf(stream.Get());
    }
    HRESULT LoadInto(ZKR::ZKRSimpleMarkerSymbol* target, const std::vector<uint8_t>& bytes) {
        // The temporary stream lives until Load has returned and is positioned at the first byte.
        return static_cast<IPersistStream*>(target)->Load(StreamOn(bytes).Get());
    }
    static ComPtr<ZKR::ZKRSimpleMarkerSymbol> Fresh() {
        return ComPtr<ZKR::ZKRSimpleMarkerSymbol>::Attach(new ZKR::ZKRSimpleMarkerSymbol());
    }
    // The block of a marker without colours whose other fields all differ
    // from the defaults, saved with SaveCanvasState set.
    Bytes ExpectedBlock() {
        // The whole block has 149 bytes: 2 for the version, 19 for the base, 2 and 43 for the
        // transformation, 1 for the frame, 36 for sizes and anchor, 32 for the two colours and 14
        // for the marker's own fields.
        Bytes b;
        b.Put<int16_t>(2);                            // version
        b.Put<int16_t>(2).Put<uint8_t>(0).Zeros(16);  // base: disabled, no effect
        b.Put<int16_t>(3);                            // marker transformation
        // Offset 1.5 and -2.5, shear 0.25 and 0, rotation 0.5: 2 + 5 x 8 + 1 = 43 bytes.
        b.Put<int16_t>(3).Put(1.5).Put(-2.5).Put(0.25).Put(0.0).Put(0.5).Put<uint8_t>(1);
        b.Put<uint8_t>(0);  // no frame
        // The size is written twice, because put_Height(6) serves as width and height alike. The
        // anchor 0.5, -0.5 and its unit follow.
        b.Put(6.0).Put(6.0).Put(0.5).Put(-0.5).Put<uint32_t>(1);
        // Each missing colour takes 16 zero bytes.
        b.Zeros(16).Zeros(16);  // no colours
        // Stroke width, type, colour lock and, as the very last byte, SaveCanvasState. The version
        // 1 test relies on that place when it removes the last byte.
        b.Put(1.25).Put<uint32_t>(3).Put<uint8_t>(1).Put<uint8_t>(1);
        return b;
    }
    void SetUpForBlock(ZKR::ZKRSimpleMarkerSymbol* m) {
        // The offsets, shear, rotation, height and anchor are set through the transformation
        // interface, the rest on the marker itself.
        IZKRMarkerTransformation* t = m;
        m->put_Enabled(VARIANT_FALSE);
        t->put_OffsetX(1.5);
        t->put_OffsetY(-2.5);
        t->put_ShearX(0.25);
        t->put_Rotation(0.5);
        t->put_Height(6.0);
        Trelmar::DPoint anchor{0.5, -0.5};
        t->SetAnchorPoint(&anchor, zoltZKRUnitsAbsolute);
        // The fixture's marker starts with a fill colour and no stroke colour, so clearing the
        // fill is enough to leave it without colours.
        m->putref_Color(nullptr);
        m->put_StrokeWidth(1.25);
        m->put_Type(zoltZKRSimpleMarkerSymbolType(3));
        m->put_ColorLock(VARIANT_TRUE);
        m->put_SaveCanvasState(VARIANT_TRUE);
    }
};

TEST_F(SimpleMarkerObjectTest, TheMarkerInterfacesAreOneAndTheOthersComeFromTheirParts) {
    ComPtr<IZKRSymbol> symbol = QueryAs<IZKRSymbol>(Marker());
    ComPtr<IZKRBasicMarkerSymbol> basic = QueryAs<IZKRBasicMarkerSymbol>(Marker());
    ASSERT_TRUE(symbol && basic);
    // These interfaces derive from one another in a single line, so they must share one address.
    // The queries further down need only succeed, as those parts may lie elsewhere in the object.
    EXPECT_EQ(static_cast<void*>(symbol.Get()), static_cast<void*>(Marker()));
    EXPECT_EQ(static_cast<void*>(basic.Get()), static_cast<void*>(Marker()));
    EXPECT_TRUE(QueryAs<IZKRMarkerTransformation>(Marker()));
    EXPECT_TRUE(QueryAs<IMarshal>(Marker()));
    EXPECT_TRUE(QueryAs<IZKRCollectionItemInternal>(Marker()));
    EXPECT_TRUE(QueryAs<IZKRVisitable>(Marker()));
    EXPECT_TRUE(QueryAs<IZKRColorLock>(Marker()));
    EXPECT_TRUE(QueryAs<IPersistStream>(Marker()));
    EXPECT_TRUE(QueryAs<IPersist>(Marker()));
    EXPECT_TRUE(QueryAs<IClone>(Marker()));
}

TEST_F(SimpleMarkerObjectTest, TheClassFactoryMakesMarkersAlsoAsAggregates) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRSimpleMarkerSymbol, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRSimpleMarkerSymbol> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRSimpleMarkerSymbol>(), made.PutVoid()),
              S_OK);
    CLSID clsid{};
    QueryAs<IPersistStream>(made.Get())->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_ZKRSimpleMarkerSymbol);

    ComPtr<Aggregator> outer = MakeComObject<Aggregator>();
    ASSERT_EQ(
        factory->CreateInstance(outer->GetUnknown(), iid_of<IUnknown>(), outer->m_inner.PutVoid()),
        S_OK);
    ComPtr<IZKRSimpleMarkerSymbol> inner = QueryAs<IZKRSimpleMarkerSymbol>(outer->m_inner.Get());
    ASSERT_TRUE(inner);
    // The aggregate's interfaces answer for the outer object.
    EXPECT_EQ(QueryAs<IUnknown>(inner.Get()).Get(), outer->GetUnknown());
    EXPECT_TRUE(QueryAs<IOuterMark>(inner.Get()));
    // The order matters: this pointer leads into the object that m_inner keeps alive, so it has to
    // be released first.
    inner = nullptr;
    outer->m_inner = nullptr;
}

TEST_F(SimpleMarkerObjectTest, VisibilityAndModifiedFlagsFollowTheColoursAndTheStrokeWidth) {
    // The mask has 1 for a fill and 2 for a stroke, so both together give 3. A stroke of width 0
    // counts for nothing, while one of width NaN counts. The last row is disabled: it is
    // invisible, yet its mask stays 1, because the mask follows the colours and the width only.
    struct Case {
        bool fill;
        bool stroke;
        double width;
        SHORT enabled;
        bool visible;
        LONG mask;
    } cases[] = {
        {false, false, 1, VARIANT_TRUE, false, 0}, {true, false, 0, VARIANT_TRUE, true, 1},
        {false, true, 0, VARIANT_TRUE, false, 0},  {false, true, kNaN, VARIANT_TRUE, true, 2},
        {false, true, 1, VARIANT_TRUE, true, 2},   {true, true, 1, VARIANT_TRUE, true, 3},
        {true, false, 0, VARIANT_FALSE, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fill) * 10 + int(c.stroke));
        Marker()->putref_Color(c.fill ? fill.Get() : nullptr);
        Marker()->putref_StrokeColor(c.stroke ? stroke.Get() : nullptr);
        Marker()->put_StrokeWidth(c.width);
        marker->put_Enabled(c.enabled);
        // 7 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, which is 0, so a call that
        // forgets to write its answer is noticed.
        SHORT visible = 7;
        EXPECT_EQ(marker->IsVisible(&visible), c.visible ? S_OK : S_FALSE);
        EXPECT_EQ(visible, c.visible ? VARIANT_TRUE : VARIANT_FALSE);
        // No row expects -1, so an unwritten mask cannot pass.
        LONG mask = -1;
        EXPECT_EQ(marker->QueryModifiedGSFlags(&mask), S_OK);
        EXPECT_EQ(mask, c.mask);
    }
}

TEST_F(SimpleMarkerObjectTest, PropertiesAndTheirNullChecks) {
    ComPtr<IZKRColor> got;
    EXPECT_EQ(Marker()->get_Color(got.Put()), S_OK);
    // The getter hands out the very colour object that was set, not a copy.
    EXPECT_EQ(got.Get(), fill.Get());
    EXPECT_EQ(Marker()->get_StrokeColor(got.Put()), S_OK);
    EXPECT_EQ(got, nullptr);
    // The type is stored without a range check: a value outside the known types comes back
    // unchanged.
    EXPECT_EQ(Marker()->put_Type(zoltZKRSimpleMarkerSymbolType(-77)), S_OK);
    zoltZKRSimpleMarkerSymbolType type{};
    EXPECT_EQ(Marker()->get_Type(&type), S_OK);
    EXPECT_EQ(static_cast<LONG>(type), -77);
    LONG layers = 0;
    EXPECT_EQ(marker->get_LayerCount(&layers), S_OK);
    EXPECT_EQ(layers, 1);
    SHORT clipping = 7;
    // The answer is given twice, as S_FALSE and in the output value.
    EXPECT_EQ(marker->HasClipping(&clipping), S_FALSE);
    EXPECT_EQ(clipping, VARIANT_FALSE);
    EXPECT_EQ(marker->QueryClipping(&clipping), S_FALSE);
    EXPECT_EQ(marker->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(canvas->Calls(), IsEmpty());

    // One report for each null call below, in the same order. They have to be announced before the
    // calls that cause them.
    for (const char* name : {"color", "color", "value", "value", "pNum", "pGraphicStateMask"})
        ExpectReport(name);
    double width = 0;
    EXPECT_EQ(Marker()->get_Color(nullptr), E_POINTER);
    EXPECT_EQ(Marker()->get_StrokeColor(nullptr), E_POINTER);
    EXPECT_EQ(Marker()->get_StrokeWidth(nullptr), E_POINTER);
    EXPECT_EQ(Marker()->get_Type(nullptr), E_POINTER);
    EXPECT_EQ(marker->get_LayerCount(nullptr), E_POINTER);
    EXPECT_EQ(marker->QueryModifiedGSFlags(nullptr), E_POINTER);
    // A valid call after the refused ones succeeds and brings no report.
    EXPECT_EQ(Marker()->get_StrokeWidth(&width), S_OK);
}

TEST_F(SimpleMarkerObjectTest, TheMarkersOwnFlags) {
    // Any value but 0 counts as true and reads back as VARIANT_TRUE: 5 and 2 both become -1. The
    // getter's result repeats the value, S_OK for true and S_FALSE for false, so callers must not
    // take S_FALSE for a failure.
    struct Case {
        SHORT value;
        SHORT read;
        HRESULT answer;
    } cases[] = {{5, VARIANT_TRUE, S_OK}, {2, VARIANT_TRUE, S_OK}, {0, VARIANT_FALSE, S_FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SHORT read = 7;
        EXPECT_EQ(Marker()->put_MarkerAsFill(c.value), S_OK);
        EXPECT_EQ(Marker()->get_MarkerAsFill(&read), c.answer);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(Marker()->put_SaveCanvasState(c.value), S_OK);
        EXPECT_EQ(Marker()->get_SaveCanvasState(&read), c.answer);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(marker->put_ColorLock(c.value), S_OK);
        EXPECT_EQ(marker->get_ColorLock(&read), c.answer);
        EXPECT_EQ(read, c.read);
        // Each getter accepts a null pointer.
        EXPECT_EQ(Marker()->get_MarkerAsFill(nullptr), c.answer);
        EXPECT_EQ(Marker()->get_SaveCanvasState(nullptr), c.answer);
        EXPECT_EQ(marker->get_ColorLock(nullptr), c.answer);
    }
    EXPECT_EQ(Marker()->ApplyMarkerOptions(zoltZKRMarkerOptsPage), S_OK);
}

TEST_F(SimpleMarkerObjectTest, ClearDirtyClearsTheTransformationsChangedFlag) {
    // Any setter of the transformation would do; the offset is just a simple way to raise the
    // flag.
    Transformation()->put_OffsetX(4.0);
    EXPECT_TRUE(marker->IsChanged());
    EXPECT_EQ(Marker()->ClearDirty(), S_OK);
    EXPECT_FALSE(marker->IsChanged());
    // S_FALSE is how IPersistStream says that there is nothing to save.
    EXPECT_EQ(QueryAs<IPersistStream>(Marker())->IsDirty(), S_FALSE);
}

TEST_F(SimpleMarkerObjectTest, OneSizeServesAsWidthAndHeight) {
    // A negative size is kept with its sign, while measures use its magnitude: -4 gives a half
    // size of 2 and a frame from -2 to 2, not a reversed one.
    EXPECT_EQ(Transformation()->put_Height(-4), S_OK);
    double h = 0, w = 0;
    EXPECT_EQ(Transformation()->get_Height(&h), S_OK);
    EXPECT_EQ(Transformation()->get_Width(&w), S_OK);
    EXPECT_EQ(h, -4.0);
    EXPECT_EQ(w, -4.0);
    EXPECT_EQ(marker->HalfSize(), 2.0);
    Trelmar::DRect frame;
    EXPECT_EQ(Transformation()->QueryFrame(&frame), S_OK);
    EXPECT_EQ(frame, Trelmar::DRect(-2, -2, 2, 2));
    // The width follows the height only.
    EXPECT_EQ(Transformation()->put_Width(7), S_FALSE);
    EXPECT_EQ(Transformation()->get_Width(&w), S_OK);
    EXPECT_EQ(w, -4.0);
    Trelmar::DRect assigned(0, 0, 50, 50);
    // Assigning a frame is turned down the same way, even one of 50 x 50, so the frame queried
    // next is still the old one.
    EXPECT_EQ(Transformation()->AssignFrame(&assigned, VARIANT_TRUE), S_FALSE);
    EXPECT_EQ(Transformation()->QueryFrame(&frame), S_OK);
    EXPECT_EQ(frame, Trelmar::DRect(-2, -2, 2, 2));
    // Nothing to show: no frame.
    Marker()->putref_Color(nullptr);
    EXPECT_EQ(Transformation()->QueryFrame(&frame), S_FALSE);
    EXPECT_TRUE(frame.IsEmpty());
    // Both getters report the same parameter name, so the same report is announced twice.
    ExpectReport("pX");
    ExpectReport("pX");
    EXPECT_EQ(Transformation()->get_Width(nullptr), E_POINTER);
    EXPECT_EQ(Transformation()->get_Height(nullptr), E_POINTER);
}

TEST_F(SimpleMarkerObjectTest, TheCentreOffsetIsTheOffsetMinusTheTurnedAnchor) {
    // A relative anchor is multiplied by the height first, then turned, then taken from the
    // offset. Row one: (1, 0) x 2 = (2, 0), a quarter turn makes it (0, 2), and (3, 0) less that
    // is (3, -2). Row two is absolute, so the height is ignored: (0, 1) is taken off, leaving (3,
    // -1). In the last row a half turn makes (0, 2) into (0, -2), and (1, 1) less that is (1, 3).
    struct Case {
        Trelmar::DPoint offset;
        double rotation;
        Trelmar::DPoint anchor;
        zoltZKRUnits units;
        double height;
        Trelmar::DPoint expected;
    } cases[] = {
        {{3, 0}, M_PI / 2, {1, 0}, zoltZKRUnitsRelative, 2, {3, -2}},
        {{3, 0}, M_PI / 2, {1, 0}, zoltZKRUnitsAbsolute, 2, {3, -1}},
        {{0, 0}, 0, {0.5, 0.25}, zoltZKRUnitsRelative, 4, {-2, -1}},
        {{1, 1}, M_PI, {0, 2}, zoltZKRUnitsAbsolute, 9, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.x * 10 + c.expected.y);
        Transformation()->put_OffsetX(c.offset.x);
        Transformation()->put_OffsetY(c.offset.y);
        Transformation()->put_Rotation(c.rotation);
        // The row is const and SetAnchorPoint takes a pointer to a writable point, so it gets a
        // copy.
        Trelmar::DPoint anchor = c.anchor;
        Transformation()->SetAnchorPoint(&anchor, c.units);
        Transformation()->put_Height(c.height);
        const Trelmar::DPoint offset = marker->QueryCenterOffset();
        // The sine and cosine of multiples of M_PI are not exact in floating point, hence a
        // tolerance instead of equality.
        EXPECT_NEAR(offset.x, c.expected.x, 1e-12);
        EXPECT_NEAR(offset.y, c.expected.y, 1e-12);
    }
}

TEST_F(SimpleMarkerObjectTest, SupportsEveryGeometryButMultiPoints) {
    SHORT supported = 7;
    EXPECT_EQ(marker->SupportsGeometry(MakeMultiPoint({{1, 1}}).Get(), &supported), S_FALSE);
    EXPECT_EQ(supported, VARIANT_FALSE);
    EXPECT_EQ(marker->SupportsGeometry(MakePath({{0, 0}, {1, 1}}).Get(), &supported), S_OK);
    EXPECT_EQ(supported, VARIANT_TRUE);
    ComPtr<ZKR::HostPoint> host = ZKR::HostPoint::Create(1, 2);
    // The output may be null here; the result alone then carries the answer.
    EXPECT_EQ(marker->SupportsGeometry(static_cast<IGeometry*>(host.Get()), nullptr), S_OK);
    // A colour is no geometry at all. It is turned down like an unsupported geometry, without a
    // report.
    EXPECT_EQ(marker->SupportsGeometry(fill.Get(), &supported), S_FALSE);
    EXPECT_EQ(supported, VARIANT_FALSE);
    ExpectReport("piGeometry");
    // A null geometry is reported but still answered with S_FALSE rather than E_POINTER, and the
    // output is optional even so.
    EXPECT_EQ(marker->SupportsGeometry(nullptr, &supported), S_FALSE);
}

TEST_F(SimpleMarkerObjectTest, ApplyColorSetsTheFillEvenWhenLockedAndQueryColorReadsIt) {
    // The lock is not looked at by the marker's own ApplyColor. It matters to the walk tested
    // next.
    marker->put_ColorLock(VARIANT_TRUE);
    ComPtr<IZKRColor> other = Rgb(1, 2, 3);
    EXPECT_EQ(marker->ApplyColor(other.Get()), S_OK);
    ComPtr<IZKRColor> got;
    EXPECT_EQ(marker->QueryColor(got.Put()), S_OK);
    EXPECT_EQ(got.Get(), other.Get());
    // Null is a valid colour to apply and removes the fill; it is not treated as a missing
    // argument.
    EXPECT_EQ(marker->ApplyColor(nullptr), S_OK);
    EXPECT_EQ(marker->QueryColor(got.Put()), S_OK);
    EXPECT_EQ(got, nullptr);
    ExpectReport("ppiColor");
    EXPECT_EQ(marker->QueryColor(nullptr), E_POINTER);
}

TEST_F(SimpleMarkerObjectTest, TheMarkerBaseColourWalksSkipALockedMarker) {
    // The base's walk applies through the visitor, which respects the lock.
    ComPtr<IZKRColor> other = Rgb(1, 2, 3);
    marker->put_ColorLock(VARIANT_TRUE);
    // The qualified name calls the base's version directly, passing by the marker's own
    // ApplyColor. It returns S_OK even when the lock keeps the colour from being applied, so only
    // reading the colour back shows what happened.
    EXPECT_EQ(marker->ZKRMarkerSymbolHelper::ApplyColorImpl(marker->VisitableSelf(), other.Get()),
              S_OK);
    ComPtr<IZKRColor> got;
    Marker()->get_Color(got.Put());
    EXPECT_EQ(got.Get(), fill.Get());
    marker->put_ColorLock(VARIANT_FALSE);
    EXPECT_EQ(marker->ZKRMarkerSymbolHelper::ApplyColorImpl(marker->VisitableSelf(), other.Get()),
              S_OK);
    Marker()->get_Color(got.Put());
    EXPECT_EQ(got.Get(), other.Get());
    // The query walks the same way and finds the colour the unlocked walk has just set.
    EXPECT_EQ(marker->ZKRMarkerSymbolHelper::QueryColorImpl(marker->VisitableSelf(), got.Put()),
              S_OK);
    EXPECT_EQ(got.Get(), other.Get());
}

TEST_F(SimpleMarkerObjectTest, AVisitorSeesTheMarkerOnceAndLeaves) {
    ComPtr<VisitRecorder> visitor = MakeComObject<VisitRecorder>();
    short stop = 7;
    EXPECT_EQ(QueryAs<IZKRVisitable>(Marker())->Accept(visitor.Get(), &stop), S_OK);
    // Exactly one visit, with the marker's IZKRBasicMarkerSymbol pointer, so the addresses can be
    // compared directly.
    EXPECT_THAT(visitor->markers, ElementsAre(static_cast<IZKRBasicMarkerSymbol*>(Marker())));
    EXPECT_EQ(visitor->leaves, 1);
    ExpectReport("pbStop");
    EXPECT_EQ(QueryAs<IZKRVisitable>(Marker())->Accept(visitor.Get(), nullptr), E_POINTER);
}

TEST_F(SimpleMarkerObjectTest, DuplicateIsIndependentAndLeavesTheTransientStateBehind) {
    SetUpForBlock(marker.Get());
    // The colours come after SetUpForBlock, which clears the fill.
    Marker()->putref_Color(fill.Get());
    Marker()->putref_StrokeColor(stroke.Get());
    // This flag and the collection flag below are the transient state: both are set on the
    // original and have to read false on the copy.
    Marker()->put_MarkerAsFill(5);
    QueryAs<IZKRCollectionItemInternal>(Marker())->put_IsInCollection(VARIANT_TRUE);
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    marker->putref_GeometricEffect(effect.Get());

    ComPtr<IZKRSymbol> copySymbol;
    ASSERT_EQ(marker->Duplicate(copySymbol.Put()), S_OK);
    ComPtr<IZKRSimpleMarkerSymbol> copy = QueryAs<IZKRSimpleMarkerSymbol>(copySymbol.Get());
    ASSERT_TRUE(copy);
    ComPtr<IZKRColor> copyFill, copyStroke;
    copy->get_Color(copyFill.Put());
    copy->get_StrokeColor(copyStroke.Put());
    // A different address together with an equal value shows that the colours were duplicated and
    // not shared.
    EXPECT_NE(copyFill.Get(), fill.Get());
    EXPECT_NE(copyStroke.Get(), stroke.Get());
    EXPECT_TRUE(SameColor(copyFill.Get(), fill.Get()));
    EXPECT_TRUE(SameColor(copyStroke.Get(), stroke.Get()));
    ComPtr<IZKRGeometricEffect> copyEffect;
    copy->get_GeometricEffect(copyEffect.Put());
    EXPECT_TRUE(copyEffect);
    // The effect is duplicated as well, so changing it on one marker does not reach the other.
    EXPECT_NE(copyEffect.Get(), static_cast<IZKRGeometricEffect*>(effect.Get()));
    SHORT flag = 7;
    EXPECT_EQ(copy->get_MarkerAsFill(&flag), S_FALSE);
    QueryAs<IZKRCollectionItemInternal>(copy.Get())->get_IsInCollection(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    // Every persisted field is the same: the blocks agree once the
    // colours and effect are gone from both.
    marker->putref_GeometricEffect(nullptr);
    // All three must be taken from both markers before saving; what is left to compare is the
    // plain fields SetUpForBlock has set.
    copy->putref_GeometricEffect(nullptr);
    Marker()->putref_Color(nullptr);
    Marker()->putref_StrokeColor(nullptr);
    copy->putref_Color(nullptr);
    copy->putref_StrokeColor(nullptr);
    EXPECT_EQ(Saved(QueryAs<IPersistStream>(copy.Get()).Get()),
              Saved(QueryAs<IPersistStream>(Marker()).Get()));
    // Changing the copy leaves the original alone.
    QueryAs<IZKRMarkerTransformation>(copy.Get())->put_OffsetX(99);
    double x = 0;
    Transformation()->get_OffsetX(&x);
    EXPECT_EQ(x, 1.5);
    ExpectReport("ppiSymbol");
    EXPECT_EQ(marker->Duplicate(nullptr), E_POINTER);
}

TEST_F(SimpleMarkerObjectTest, TheBlockHasEveryFieldInOrder) {
    SetUpForBlock(marker.Get());
    // Compares the bytes themselves, so a changed order or width of a field is caught even if Save
    // and Load still agreed with each other.
    EXPECT_EQ(Saved(QueryAs<IPersistStream>(Marker()).Get()), ExpectedBlock().data);
}

TEST_F(SimpleMarkerObjectTest, ARoundTripKeepsEveryField) {
    SetUpForBlock(marker.Get());
    Marker()->putref_Color(fill.Get());
    Marker()->putref_StrokeColor(stroke.Get());
    const std::vector<uint8_t> bytes = Saved(QueryAs<IPersistStream>(Marker()).Get());
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> loaded = Fresh();
    ASSERT_EQ(LoadInto(loaded.Get(), bytes), S_OK);
    // Saving the loaded marker again gives the same bytes, which covers every stored field at
    // once, including those without a check of their own below.
    EXPECT_EQ(Saved(static_cast<IPersistStream*>(loaded.Get())), bytes);
    ComPtr<IZKRColor> got;
    loaded->get_Color(got.Put());
    EXPECT_TRUE(SameColor(got.Get(), fill.Get()));
    loaded->get_StrokeColor(got.Put());
    EXPECT_TRUE(SameColor(got.Get(), stroke.Get()));
    // Called with null, these getters answer by result alone: S_OK means the flag is set.
    EXPECT_EQ(loaded->get_SaveCanvasState(nullptr), S_OK);
    EXPECT_EQ(loaded->get_ColorLock(nullptr), S_OK);
}

TEST_F(SimpleMarkerObjectTest, VersionOneLoadsWithoutSavingStateAndVersionThreeIsRefused) {
    std::vector<uint8_t> v1 = ExpectedBlock().data;
    // The version is a 16-bit number with its low byte first, so changing byte 0 is enough to turn
    // 2 into 1.
    v1[0] = 1;
    // A version 1 block ends with the colour lock; the SaveCanvasState byte after it does not
    // exist there.
    v1.pop_back();
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> loaded = Fresh();
    // Set beforehand, so the S_FALSE below shows that loading version 1 clears the flag instead of
    // leaving it as it was.
    loaded->put_SaveCanvasState(VARIANT_TRUE);
    ASSERT_EQ(LoadInto(loaded.Get(), v1), S_OK);
    EXPECT_EQ(loaded->get_SaveCanvasState(nullptr), S_FALSE);
    EXPECT_EQ(loaded->get_ColorLock(nullptr), S_OK);
    std::vector<uint8_t> v3 = ExpectedBlock().data;
    // One above the version that Save writes; the rest of the block is complete, so only the
    // version can be the reason for the refusal.
    v3[0] = 3;
    EXPECT_EQ(LoadInto(loaded.Get(), v3), ZKR_E_STREAMVERSION);
}

TEST_F(SimpleMarkerObjectTest, EveryTruncationFailsTheLoad) {
    const std::vector<uint8_t> full = ExpectedBlock().data;
    // Tries every length from 0 to 148 of the 149 bytes; the full block is left out because it
    // loads.
    for (size_t size = 0; size < full.size(); ++size) {
        SCOPED_TRACE(size);
        // A new marker for each length, so nothing left by an earlier partial load can influence
        // the next one.
        ComPtr<ZKR::ZKRSimpleMarkerSymbol> loaded = Fresh();
        const std::vector<uint8_t> part(full.begin(), full.begin() + size);
        EXPECT_TRUE(FAILED(LoadInto(loaded.Get(), part)));
    }
    // The type needs all four bytes.
    const size_t typeEnd = full.size() - 2;
    const std::vector<uint8_t> shortType(full.begin(), full.begin() + typeEnd - 1);
    // Here the exact error is fixed, whereas the loop accepts any failure code.
    EXPECT_EQ(LoadInto(Fresh().Get(), shortType), E_FAIL);
}

}  // namespace
}  // namespace ZKRTest
