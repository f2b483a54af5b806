// The picture marker as an object: its interfaces and class factory, the
// picture set-up and its sizing in points, visibility and the natural frame,
// its IZKRSymbol answers, visiting, Duplicate and CopyTo, and the stream block.
#include <cmath>
#include <limits>

#include "PictureMarkerTestSupport.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "module/ModuleEntry.h"
#include "qoncore/Stream.h"
#include "support/visitors/FailingColor.h"
#include "support/visitors/TestObject.h"
#include "support/visitors/TestPaintingOps.h"

// The outer object's own interface.
struct IOuterPicture : IUnknown {};
// The interface has no methods, so only its identifier matters: the aggregation test asks an inner
// marker for it and gets an answer only if the query reaches the outer object.
ZOLT_DECLARE_IID(IOuterPicture, "7D2A41C9-5B0E-4F63-8E1A-3C9B6D0F2E57");

namespace ZKRTest {
namespace {

// Used as a picture resolution. NaN compares false with every number, so the sizing code must
// leave an axis alone for it just as it does for zero or a negative value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Records the walk as words: "marker", "effect", "leave".
class WalkRecorder : public ComObject<WalkRecorder, IZKRVisitor> {
public:
    explicit WalkRecorder(bool children = true, bool stopAtMarker = false)
        : m_children(children), m_stopAtMarker(stopAtMarker) {}
    std::vector<std::string> walk;
    // Borrowed, not counted: the tests only compare it with the marker's address.
    IZKRBasicMarkerSymbol* visited = nullptr;

    // Both flags are written on each visit without a null check, so the caller has to pass valid
    // pointers. The children and stop answers are independent, which lets a case ask for children
    // and a stop at once.
    HRESULT VisitMarkerSymbol(IZKRBasicMarkerSymbol* marker, short* children,
                              short* stop) override {
        walk.push_back("marker");
        visited = marker;
        *children = m_children ? VARIANT_TRUE : VARIANT_FALSE;
        *stop = m_stopAtMarker ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // The effect is a leaf here: it declines children and leaves the stop flag as the caller set
    // it. A Leave is still expected for it, as the walk of the "children wanted" case shows.
    HRESULT VisitGeometricEffect(IZKRGeometricEffect*, short* children, short*) override {
        walk.push_back("effect");
        *children = VARIANT_FALSE;
        return S_OK;
    }
    // Leave is not told what is being left, so the tests can check its balance only by the number
    // and position of the "leave" words.
    HRESULT Leave() override {
        walk.push_back("leave");
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(VisitPaintSymbol, IZKRBasicPaintSymbol*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitPaintingOp, IZKRPaintingOp*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitPattern, IZKRPattern*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitMarkerGraphics, IZKRMarkerGraphics*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitTextMarkerGraphics, IZKRTextMarkerGraphics*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitMarker, IZKRMarker*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitMarkerPlacement, IZKRMarkerPlacement*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitFormattedText, IZKRFormattedText*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitTextPainter, IZKRTextPainter*, short*, short*)
    ZOLT_TEST_NOTIMPL(Default, IUnknown*, short*, short*)

private:
    bool m_children;
    bool m_stopAtMarker;
};

// An outer object holding an aggregated marker.
class Aggregator : public ComObject<Aggregator, IOuterPicture> {
public:
    // Holds the inner object's own IUnknown, the pointer that CreateInstance returns when an outer
    // object is given. It is the reference that keeps the inner object alive.
    ComPtr<IUnknown> m_inner;
    // Hands a query on to the inner object's own IUnknown. A pointer to one of the inner's other
    // interfaces would not do, because its QueryInterface leads back to the outer object. Without
    // an inner object the query fails and ppv is not written.
    HRESULT QueryExtra(REFIID iid, void** ppv) {
        return m_inner ? m_inner->QueryInterface(iid, ppv) : E_NOINTERFACE;
    }
};

// Little-endian bytes of a block, field by field.
class Bytes {
public:
    // Copies the value's bytes as they lie in memory, so the result is little-endian only on a
    // little-endian machine, and T must be trivially copyable. The width of the field comes from
    // T: Put(1.5) adds eight bytes as a double, while a small integer needs its type spelled out,
    // as in Put<int16_t>(2), or it would add the four bytes of an int.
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

// Returns a copy of the image's first buffer, made while the buffer is still held, because data is
// only a plain pointer obtained from it. A null image or a refused buffer gives an empty vector.
std::vector<BYTE> PixelsOf(IZKRImage* image) {
    ComPtr<IZKRImageBuffer> buffer;
    if (!image || image->GetBuffer(0, buffer.Put()) != S_OK)
        return {};
    BYTE* data = nullptr;
    ULONGLONG size = 0;
    buffer->QueryData(&data, &size);
    return std::vector<BYTE>(data, data + size);
}

class PictureMarkerObjectTest : public PictureMarkerTest {
protected:
    // The temporary stream lives until the end of the full expression, so it outlasts the Load
    // call. The load's result is passed back untouched for the tests to judge.
    HRESULT LoadInto(ZKR::ZKRPictureMarkerSymbol* target, const std::vector<uint8_t>& bytes) {
        return static_cast<IPersistStream*>(target)->Load(StreamOn(bytes).Get());
    }
    // A marker without picture whose other fields all differ from the defaults.
    void SetUpForBlock(ZKR::ZKRPictureMarkerSymbol* m) {
        IZKRMarkerTransformation* t = m;
        m->put_Enabled(VARIANT_FALSE);
        t->put_OffsetX(1.5);
        t->put_OffsetY(-2.5);
        t->put_ShearX(0.25);
        t->put_Rotation(0.5);
        // Width and height differ from the default 10 by 10 and from each other, so fields stored
        // in the wrong order would show up in the block.
        t->put_Width(20.0);
        t->put_Height(30.0);
        Trelmar::DPoint anchor{0.5, -0.5};
        t->SetAnchorPoint(&anchor, zoltZKRUnitsAbsolute);
        // A new marker has filter 2, so 7 proves that the value was really stored and copied.
        m->put_TextureFilter(zoltZKRTextureFilter(7));
        m->put_ColorLock(VARIANT_TRUE);
        m->put_SaveCanvasState(VARIANT_TRUE);
    }
    // Its block, written by hand.
    static Bytes ExpectedBlock() {
        // Built without the marker's own Save, so an error shared by Save and Load cannot hide.
        // The parts add up to 157 bytes: 2 for the version, 19 for the base, 2 + 43 for the
        // transformation versions and values, 1 for the missing frame, 36 for size and anchor, 48
        // for the three objects and 6 for the filter and the two flags.
        Bytes b;
        b.Put<int16_t>(2);                            // version
        b.Put<int16_t>(2).Put<uint8_t>(0).Zeros(16);  // base: disabled, no effect
        b.Put<int16_t>(3);                            // marker transformation
        // The doubles are offset x and y, shear x, a 0.0 that SetUpForBlock has no setter call
        // for, and the rotation.
        b.Put<int16_t>(3).Put(1.5).Put(-2.5).Put(0.25).Put(0.0).Put(0.5).Put<uint8_t>(1);
        b.Put<uint8_t>(0);  // no frame
        // Width, height, the anchor's x and y, then the anchor's units in four bytes, where
        // zoltZKRUnitsAbsolute is stored as 1.
        b.Put(20.0).Put(30.0).Put(0.5).Put(-0.5).Put<uint32_t>(1);
        b.Zeros(16).Zeros(16).Zeros(16);  // no image, colour map or tint
        // The order of this tail matters to other tests: the last byte is the canvas state flag
        // that version one lacks, the colour lock stands before it, and the four filter bytes
        // start at offset 151.
        b.Put<uint32_t>(7).Put<uint8_t>(1).Put<uint8_t>(1);
        return b;
    }
};

TEST_F(PictureMarkerObjectTest, TheMarkerInterfacesAreOneAndTheOthersComeFromTheirParts) {
    ComPtr<IZKRSymbol> symbol = QueryAs<IZKRSymbol>(Marker());
    ComPtr<IZKRBasicMarkerSymbol> basic = QueryAs<IZKRBasicMarkerSymbol>(Marker());
    ComPtr<IZKRPictureMarkerSymbol> picture = QueryAs<IZKRPictureMarkerSymbol>(symbol.Get());
    ASSERT_TRUE(symbol && basic && picture);
    // The casts to void* compare raw addresses. Comparing typed pointers would convert one to the
    // other's type first and could hide an offset between the two interfaces.
    EXPECT_EQ(static_cast<void*>(symbol.Get()), static_cast<void*>(Marker()));
    EXPECT_EQ(static_cast<void*>(basic.Get()), static_cast<void*>(Marker()));
    EXPECT_EQ(picture.Get(), Marker());
    for (bool answered :
         {bool(QueryAs<IZKRMarkerTransformation>(Marker())), bool(QueryAs<IMarshal>(Marker())),
          bool(QueryAs<IZKRCollectionItemInternal>(Marker())),
          bool(QueryAs<IZKRVisitable>(Marker())), bool(QueryAs<IZKRColorLock>(Marker())),
          bool(QueryAs<IPersistStream>(Marker())), bool(QueryAs<IClone>(Marker()))})
        EXPECT_TRUE(answered);
}

TEST_F(PictureMarkerObjectTest, RecordThirtyTwoMakesMarkersAlsoAsAggregates) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRPictureMarkerSymbol, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRPictureMarkerSymbol> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRPictureMarkerSymbol>(), made.PutVoid()),
              S_OK);
    CLSID clsid{};
    QueryAs<IPersistStream>(made.Get())->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_ZKRPictureMarkerSymbol);
    zoltZKRTextureFilter filter{};
    EXPECT_EQ(made->get_TextureFilter(&filter), S_OK);
    EXPECT_EQ(static_cast<uint32_t>(filter), 2u);

    ComPtr<Aggregator> outer = MakeComObject<Aggregator>();
    // COM lets an aggregated object be created only with a request for IUnknown; any other
    // interface would already delegate to the outer object and leave nobody holding the inner one.
    ASSERT_EQ(
        factory->CreateInstance(outer->GetUnknown(), iid_of<IUnknown>(), outer->m_inner.PutVoid()),
        S_OK);
    ComPtr<IZKRPictureMarkerSymbol> inner = QueryAs<IZKRPictureMarkerSymbol>(outer->m_inner.Get());
    ASSERT_TRUE(inner);
    // COM identity: asked through any of its other interfaces, an aggregated marker must name the
    // outer object's IUnknown as its own.
    EXPECT_EQ(QueryAs<IUnknown>(inner.Get()).Get(), outer->GetUnknown());
    EXPECT_TRUE(QueryAs<IOuterPicture>(inner.Get()));
    // The order matters. This reference is counted on the outer object and does not keep the inner
    // one alive, so it has to go before m_inner, whose release may destroy the object it points
    // into.
    inner = nullptr;
    outer->m_inner = nullptr;
}

// Each axis is pixels * 72 / resolution. For the 300 x 150 picture, 300 * 72 / 300 = 72 and 300 *
// 72 / 150 = 144 points wide; at 600 x 300 per inch both axes come to 36.
TEST_F(PictureMarkerObjectTest, SetupPictureSizesTheMarkerInPoints) {
    struct Case {
        const char* name;
        double rx, ry;
        short sizeFromPicture;
        double width, height;
    } cases[] = {
        {"300 x 150 pixels at 300 x 150 per inch", 300, 150, VARIANT_TRUE, 72, 72},
        {"at 150 x 150 per inch", 150, 150, VARIANT_TRUE, 144, 72},
        {"any non-zero option sizes", 600, 300, 2, 36, 36},
        {"not sized from the picture", 300, 150, VARIANT_FALSE, 10, 10},
        // A resolution that cannot be divided by leaves that axis alone.
        {"no x resolution", 0, 150, VARIANT_TRUE, 10, 72},
        {"a negative y resolution", 150, -150, VARIANT_TRUE, 144, 10},
        {"NaN resolutions", kNaN, kNaN, VARIANT_TRUE, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new marker for each case, so that an axis left alone shows the default of 10 and not
        // the size from the case before.
        marker = Fresh();
        ComPtr<ZKR::EngineImage> picture = PictureOf(300, 150, c.rx, c.ry);
        EXPECT_EQ(Marker()->SetupPicture(picture.Get(), nullptr, nullptr, c.sizeFromPicture), S_OK);
        EXPECT_EQ(Width(), c.width);
        EXPECT_EQ(Height(), c.height);
    }
}

TEST_F(PictureMarkerObjectTest, SetupPictureStoresWhatItIsGivenAndNullAsNone) {
    SetUpPicture();
    ComPtr<IZKRImage> gotImage;
    ComPtr<IZKRColorMap> gotMap;
    ComPtr<IZKRColor> gotTint;
    EXPECT_EQ(Marker()->get_Image(gotImage.Put()), S_OK);
    EXPECT_EQ(Marker()->get_ColorMap(gotMap.Put()), S_OK);
    EXPECT_EQ(Marker()->get_ColorTint(gotTint.Put()), S_OK);
    EXPECT_EQ(gotImage.Get(), static_cast<IZKRImage*>(image.Get()));
    EXPECT_EQ(gotMap.Get(), static_cast<IZKRColorMap*>(map.Get()));
    EXPECT_EQ(gotTint.Get(), tint.Get());

    // Asks for sizing without an image: there is nothing to measure, so the 72 points from the
    // earlier picture must stay.
    EXPECT_EQ(Marker()->SetupPicture(nullptr, nullptr, nullptr, VARIANT_TRUE), S_OK);
    EXPECT_EQ(Marker()->get_Image(gotImage.Put()), S_OK);
    EXPECT_EQ(Marker()->get_ColorMap(gotMap.Put()), S_OK);
    EXPECT_EQ(Marker()->get_ColorTint(gotTint.Put()), S_OK);
    EXPECT_FALSE(gotImage || gotMap || gotTint);
    EXPECT_EQ(Width(), 72.0);

    for (const char* name : {"ppiImage", "ppiColorMap", "ppiColorTint", "pFilter"})
        ExpectReport(name);
    EXPECT_EQ(Marker()->get_Image(nullptr), E_POINTER);
    EXPECT_EQ(Marker()->get_ColorMap(nullptr), E_POINTER);
    EXPECT_EQ(Marker()->get_ColorTint(nullptr), E_POINTER);
    EXPECT_EQ(Marker()->get_TextureFilter(nullptr), E_POINTER);
}

TEST_F(PictureMarkerObjectTest, AnEmptyImageIsStoredWithoutSizingAndShowsNothing) {
    // An image object without pixels is not the same as null: it is stored and handed back, yet it
    // neither sizes the marker nor makes it visible.
    ComPtr<ZKR::EngineImage> empty = ZKR::EngineImage::Create();
    EXPECT_EQ(Marker()->SetupPicture(empty.Get(), nullptr, nullptr, VARIANT_TRUE), S_OK);
    ComPtr<IZKRImage> got;
    Marker()->get_Image(got.Put());
    EXPECT_EQ(got.Get(), static_cast<IZKRImage*>(empty.Get()));
    EXPECT_EQ(Width(), 10.0);
    EXPECT_EQ(Height(), 10.0);
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the check below fails if the flag
    // is never written. The other tests preset their flags in the same way.
    SHORT visible = 7;
    EXPECT_EQ(marker->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
}

TEST_F(PictureMarkerObjectTest, OnlyADifferentSizeMarksTheTransformationChanged) {
    SetUpPicture();  // 72 x 72
    EXPECT_TRUE(marker->IsChanged());
    // The flag stays set until it is cleared, so each step has to start from a clean state to show
    // its own effect.
    Marker()->ClearDirty();
    // Sets the picture again with the same resulting size. The flag stays clear, so it follows the
    // size and not the act of assigning a picture.
    SetUpPicture();
    EXPECT_FALSE(marker->IsChanged());
    // Only the width differs: 300 pixels at 150 per inch.
    ComPtr<ZKR::EngineImage> wider = PictureOf(300, 150, 150.0, 150.0);
    EXPECT_EQ(Marker()->SetupPicture(wider.Get(), nullptr, nullptr, VARIANT_TRUE), S_OK);
    EXPECT_TRUE(marker->IsChanged());
    Marker()->ClearDirty();
    // 300 pixels at 150 per inch make 144 points both ways. The width is already 144 from the
    // wider picture, so only the height changes, from 72.
    ComPtr<ZKR::EngineImage> taller = PictureOf(300, 300, 150.0, 150.0);
    EXPECT_EQ(Marker()->SetupPicture(taller.Get(), nullptr, nullptr, VARIANT_TRUE), S_OK);
    EXPECT_TRUE(marker->IsChanged());
    EXPECT_EQ(Height(), 144.0);
}

TEST_F(PictureMarkerObjectTest, VisibleWithAnEnabledNonEmptyImageOfNonZeroSize) {
    struct Case {
        const char* name;
        bool picture;
        bool emptyPicture;
        SHORT enabled;
        double width, height;
        bool visible;
    } cases[] = {
        {"a picture", true, false, VARIANT_TRUE, 10, 10, true},
        {"any non-zero enabled value", true, false, 3, 10, 10, true},
        {"disabled", true, false, VARIANT_FALSE, 10, 10, false},
        {"no picture", false, false, VARIANT_TRUE, 10, 10, false},
        {"an empty picture", true, true, VARIANT_TRUE, 10, 10, false},
        {"no width", true, false, VARIANT_TRUE, 0, 10, false},
        {"no height", true, false, VARIANT_TRUE, 10, 0, false},
        {"a negative size", true, false, VARIANT_TRUE, -4, -4, true},
    };
    // The marker is shared by all cases, so each one sets the picture, the enabled flag and both
    // sizes anew.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<ZKR::EngineImage> picture =
            c.emptyPicture ? ZKR::EngineImage::Create() : PictureOf(4, 4);
        Marker()->SetupPicture(c.picture ? picture.Get() : nullptr, nullptr, nullptr,
                               VARIANT_FALSE);
        marker->put_Enabled(c.enabled);
        Transformation()->put_Width(c.width);
        Transformation()->put_Height(c.height);
        SHORT visible = 7;
        EXPECT_EQ(marker->IsVisible(&visible), c.visible ? S_OK : S_FALSE);
        EXPECT_EQ(visible, c.visible ? VARIANT_TRUE : VARIANT_FALSE);
        // The flag is optional: with a null pointer the answer still comes back as S_OK or
        // S_FALSE.
        EXPECT_EQ(marker->IsVisible(nullptr), c.visible ? S_OK : S_FALSE);
    }
}

TEST_F(PictureMarkerObjectTest, TheNaturalFrameIsThePixelRectangle) {
    // Starts out non-empty, so the check below proves that a marker without picture empties the
    // rectangle as well as answering S_FALSE.
    Trelmar::DRect frame(1, 2, 3, 4);
    EXPECT_EQ(Transformation()->QueryFrame(&frame), S_FALSE);
    EXPECT_TRUE(frame.IsEmpty());
    SetUpPicture();
    EXPECT_EQ(Transformation()->QueryFrame(&frame), S_OK);
    // The frame is in pixels, 300 x 150, although the same picture makes the marker 72 x 72
    // points.
    EXPECT_EQ(frame, Trelmar::DRect(0, 0, 300, 150));
    // An assigned frame takes its place.
    Trelmar::DRect own(10, 10, 20, 30);
    EXPECT_EQ(Transformation()->AssignFrame(&own, VARIANT_FALSE), S_OK);
    EXPECT_EQ(Transformation()->QueryFrame(&frame), S_OK);
    EXPECT_EQ(frame, own);
    // The internal query ignores the assigned frame and still gives the picture's pixel rectangle.
    EXPECT_EQ(marker->InternalQueryFrame(&frame), S_OK);
    EXPECT_EQ(frame, Trelmar::DRect(0, 0, 300, 150));
}

TEST_F(PictureMarkerObjectTest, TheSymbolAnswersOfAPicture) {
    SetUpPicture();
    LONG value = -1;
    EXPECT_EQ(marker->QueryModifiedGSFlags(&value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(marker->get_LayerCount(&value), S_OK);
    EXPECT_EQ(value, 1);
    SHORT clipping = 7;
    EXPECT_EQ(marker->HasClipping(&clipping), S_FALSE);
    EXPECT_EQ(clipping, VARIANT_FALSE);
    EXPECT_EQ(marker->HasClipping(nullptr), S_FALSE);
    EXPECT_EQ(marker->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    EXPECT_EQ(Marker()->ApplyMarkerOptions(zoltZKRMarkerOptsPage), S_OK);

    // The filter is stored as it comes.
    EXPECT_EQ(Marker()->put_TextureFilter(zoltZKRTextureFilter(0xFFFFFFF0u)), S_OK);
    zoltZKRTextureFilter filter{};
    EXPECT_EQ(Marker()->get_TextureFilter(&filter), S_OK);
    EXPECT_EQ(static_cast<uint32_t>(filter), 0xFFFFFFF0u);

    ExpectReport("pNum");
    ExpectReport("pGraphicStateMask");
    EXPECT_EQ(marker->get_LayerCount(nullptr), E_POINTER);
    EXPECT_EQ(marker->QueryModifiedGSFlags(nullptr), E_POINTER);
}

TEST_F(PictureMarkerObjectTest, ScalingScalesSizeOffsetsAndAnAbsoluteAnchor) {
    SetUpPicture();  // 72 x 72
    Transformation()->put_OffsetX(1.0);
    Transformation()->put_OffsetY(-2.0);
    Trelmar::DPoint anchor{3.0, 4.0};
    Transformation()->SetAnchorPoint(&anchor, zoltZKRUnitsAbsolute);
    // Halving turns 72 into 36, the offsets 1 and -2 into 0.5 and -1, and the anchor (3, 4) into
    // (1.5, 2). These values are exact in binary, so plain equality is enough.
    EXPECT_EQ(marker->Scale(0.5), S_OK);
    EXPECT_EQ(Width(), 36.0);
    EXPECT_EQ(Height(), 36.0);
    double x = 0, y = 0;
    Transformation()->get_OffsetX(&x);
    Transformation()->get_OffsetY(&y);
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(y, -1.0);
    zoltZKRUnits units{};
    Transformation()->GetAnchorPoint(&anchor, &units);
    EXPECT_EQ(anchor.x, 1.5);
    EXPECT_EQ(anchor.y, 2.0);
}

// With children wanted, the first "leave" closes the effect and the second the marker. A stop at
// the marker wins over its wish for children: the effect is skipped, but the marker is still left
// once.
TEST_F(PictureMarkerObjectTest, AVisitorSeesTheMarkerThenItsEffectButNeverThePicture) {
    SetUpPicture();
    ComPtr<zolt::test::TestGeometricEffect> effect = zolt::test::TestGeometricEffect::Make();
    marker->putref_GeometricEffect(effect.Get());
    struct Case {
        const char* name;
        bool children;
        bool stop;
        std::vector<std::string> walk;
    } cases[] = {
        {"children wanted", true, false, {"marker", "effect", "leave", "leave"}},
        {"no children", false, false, {"marker", "leave"}},
        {"stopped at the marker", true, true, {"marker", "leave"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<WalkRecorder> visitor = MakeComObject<WalkRecorder>(c.children, c.stop);
        short stop = 7;
        EXPECT_EQ(QueryAs<IZKRVisitable>(Marker())->Accept(visitor.Get(), &stop), S_OK);
        EXPECT_EQ(visitor->walk, c.walk);
        EXPECT_EQ(visitor->visited, static_cast<IZKRBasicMarkerSymbol*>(Marker()));
        EXPECT_EQ(stop, c.stop ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // A null stop flag is reported and refused, not written.
    ComPtr<WalkRecorder> visitor = MakeComObject<WalkRecorder>();
    ExpectReport("pbStop");
    EXPECT_EQ(QueryAs<IZKRVisitable>(Marker())->Accept(visitor.Get(), nullptr), E_POINTER);
    EXPECT_THAT(visitor->walk, IsEmpty());
}

TEST_F(PictureMarkerObjectTest, DuplicateClonesThePictureAndLeavesTheTransientStateBehind) {
    // SetUpPicture comes second and sizes the marker to 72 x 72, replacing the 20 x 30 set here;
    // the offsets, filter and flags remain.
    SetUpForBlock(marker.Get());
    SetUpPicture();
    // Set along with the collection flag on the next line so that finding both false in the copy
    // shows they were left behind, not that they were never set.
    Marker()->put_MarkerAsFill(1);
    QueryAs<IZKRCollectionItemInternal>(Marker())->put_IsInCollection(VARIANT_TRUE);
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    marker->putref_GeometricEffect(effect.Get());

    ComPtr<IZKRSymbol> copySymbol;
    ASSERT_EQ(marker->Duplicate(copySymbol.Put()), S_OK);
    ComPtr<IZKRPictureMarkerSymbol> copy = QueryAs<IZKRPictureMarkerSymbol>(copySymbol.Get());
    ASSERT_TRUE(copy);
    ComPtr<IZKRImage> copyImage;
    ComPtr<IZKRColorMap> copyMap;
    ComPtr<IZKRColor> copyTint;
    ComPtr<IZKRGeometricEffect> copyEffect;
    copy->get_Image(copyImage.Put());
    copy->get_ColorMap(copyMap.Put());
    copy->get_ColorTint(copyTint.Put());
    copy->get_GeometricEffect(copyEffect.Put());
    ASSERT_TRUE(copyImage && copyMap && copyTint && copyEffect);
    // Different addresses show that the objects were cloned and not shared; the pixel comparison
    // then shows that the clone has the same content.
    EXPECT_NE(copyImage.Get(), static_cast<IZKRImage*>(image.Get()));
    EXPECT_NE(copyMap.Get(), static_cast<IZKRColorMap*>(map.Get()));
    EXPECT_NE(copyTint.Get(), tint.Get());
    EXPECT_NE(copyEffect.Get(), static_cast<IZKRGeometricEffect*>(effect.Get()));
    EXPECT_EQ(PixelsOf(copyImage.Get()), PixelsOf(image.Get()));
    SHORT flag = 7;
    EXPECT_EQ(copy->get_MarkerAsFill(&flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    QueryAs<IZKRCollectionItemInternal>(copy.Get())->get_IsInCollection(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    // Every persisted field is the same, the cloned objects included.
    EXPECT_EQ(Saved(QueryAs<IPersistStream>(copy.Get()).Get()), Saved(Persist()));
    // The copy is independent.
    QueryAs<IZKRMarkerTransformation>(copy.Get())->put_OffsetX(99);
    // The copy's offset has just been set to 99, so 1.5 here means that the two markers share no
    // transformation state.
    double x = 0;
    Transformation()->get_OffsetX(&x);
    EXPECT_EQ(x, 1.5);
    ExpectReport("ppiSymbol");
    EXPECT_EQ(marker->Duplicate(nullptr), E_POINTER);
}

TEST_F(PictureMarkerObjectTest, ACloneFailureEndsDuplicateAndCopyToWithItsCode) {
    ComPtr<zolt::test::FailingColor> failing =
        zolt::test::FailingColor::Make(HRESULT(E_OUTOFMEMORY));
    // The image and colour map can be cloned and only the tint fails, so the error arises after
    // part of the copying has been done.
    ASSERT_EQ(Marker()->SetupPicture(image.Get(), map.Get(), failing.Get(), VARIANT_TRUE), S_OK);
    marker->put_ColorLock(VARIANT_TRUE);
    ComPtr<IZKRSymbol> copy;
    EXPECT_EQ(marker->Duplicate(copy.Put()), E_OUTOFMEMORY);
    EXPECT_FALSE(copy);
    // CopyTo stops there: the flags after the objects are not copied.
    ComPtr<ZKR::ZKRPictureMarkerSymbol> target = Fresh();
    EXPECT_EQ(marker->CopyTo(target.Get()), E_OUTOFMEMORY);
    // The source's colour lock is on, so S_FALSE from the target shows that the copy ended before
    // reaching it.
    EXPECT_EQ(target->get_ColorLock(nullptr), S_FALSE);
}

TEST_F(PictureMarkerObjectTest, TheBlockHasEveryFieldInOrder) {
    SetUpForBlock(marker.Get());
    EXPECT_EQ(Saved(Persist()), ExpectedBlock().data);
}

TEST_F(PictureMarkerObjectTest, ARoundTripKeepsThePictureColourMapAndTint) {
    SetUpForBlock(marker.Get());
    SetUpPicture();
    const std::vector<uint8_t> bytes = Saved(Persist());
    ComPtr<ZKR::ZKRPictureMarkerSymbol> loaded = Fresh();
    ASSERT_EQ(LoadInto(loaded.Get(), bytes), S_OK);
    // Saving the loaded marker again compares every persisted field at once; the reads below then
    // check the restored objects themselves.
    EXPECT_EQ(Saved(static_cast<IPersistStream*>(loaded.Get())), bytes);
    ComPtr<IZKRImage> gotImage;
    loaded->get_Image(gotImage.Put());
    ASSERT_TRUE(gotImage);
    double w = 0, h = 0, rx = 0, ry = 0;
    gotImage->QuerySize(&w, &h);
    gotImage->QueryResolution(&rx, &ry);
    EXPECT_EQ(std::vector<double>({w, h, rx, ry}), std::vector<double>({300, 150, 300, 150}));
    EXPECT_EQ(PixelsOf(gotImage.Get()), PixelsOf(image.Get()));
    ComPtr<IZKRColorMap> gotMap;
    loaded->get_ColorMap(gotMap.Put());
    EXPECT_TRUE(gotMap);
    ComPtr<IZKRColor> gotTint;
    loaded->get_ColorTint(gotTint.Put());
    VARIANT_BOOL same = VARIANT_FALSE;
    ASSERT_TRUE(gotTint);
    // The loaded tint is a new object, so it is compared by value and not by address.
    EXPECT_EQ(gotTint->IsEqual(tint.Get(), nullptr, &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    EXPECT_EQ(loaded->get_SaveCanvasState(nullptr), S_OK);
    EXPECT_EQ(loaded->get_ColorLock(nullptr), S_OK);
    EXPECT_EQ(loaded->TextureFilter(), 7u);
    EXPECT_EQ(loaded->IsVisible(nullptr), S_FALSE);  // saved disabled
}

TEST_F(PictureMarkerObjectTest, LoadReplacesThePictureAndAMissingOneLoadsAsNone) {
    const std::vector<uint8_t> bare = ExpectedBlock().data;
    SetUpPicture();
    // The marker holds a picture, colour map and tint when the block without them is loaded, so
    // Load must clear the old objects and not just skip the missing ones.
    ASSERT_EQ(LoadInto(marker.Get(), bare), S_OK);
    ComPtr<IZKRImage> gotImage;
    ComPtr<IZKRColorMap> gotMap;
    ComPtr<IZKRColor> gotTint;
    marker->get_Image(gotImage.Put());
    marker->get_ColorMap(gotMap.Put());
    marker->get_ColorTint(gotTint.Put());
    EXPECT_FALSE(gotImage || gotMap || gotTint);
}

TEST_F(PictureMarkerObjectTest, VersionOneLoadsWithoutSavingStateAndVersionThreeIsRefused) {
    std::vector<uint8_t> v1 = ExpectedBlock().data;
    // Changes the low byte of the leading 16-bit version; the high byte is already zero.
    v1[0] = 1;
    v1.pop_back();
    ComPtr<ZKR::ZKRPictureMarkerSymbol> loaded = Fresh();
    // Switched on beforehand, so the S_FALSE below shows that a version one load resets the flag
    // instead of leaving the old value.
    loaded->put_SaveCanvasState(VARIANT_TRUE);
    ASSERT_EQ(LoadInto(loaded.Get(), v1), S_OK);
    EXPECT_EQ(loaded->get_SaveCanvasState(nullptr), S_FALSE);
    EXPECT_EQ(loaded->get_ColorLock(nullptr), S_OK);
    std::vector<uint8_t> v3 = ExpectedBlock().data;
    v3[0] = 3;
    EXPECT_EQ(LoadInto(loaded.Get(), v3), ZKR_E_STREAMVERSION);
}

TEST_F(PictureMarkerObjectTest, EveryTruncationFailsTheLoad) {
    const std::vector<uint8_t> full = ExpectedBlock().data;
    // Tries each length from 0 to 156 bytes, one short of the whole block, with a new marker each
    // time so that no partly loaded state carries over.
    for (size_t size = 0; size < full.size(); ++size) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> part(full.begin(), full.begin() + size);
        EXPECT_TRUE(FAILED(LoadInto(Fresh().Get(), part)));
    }
    // The filter needs all four bytes.
    const std::vector<uint8_t> shortFilter(full.begin(), full.end() - 3);
    // 157 - 3 = 154 bytes leaves three of the filter's four, since it starts at offset 151. This
    // cut is checked for its exact code, where the loop accepts any failure.
    EXPECT_EQ(LoadInto(Fresh().Get(), shortFilter), E_FAIL);
}

}  // namespace
}  // namespace ZKRTest
