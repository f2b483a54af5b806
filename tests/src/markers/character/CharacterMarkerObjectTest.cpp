// The character marker as an object: its class record and construction,
// the glyph properties, visibility, a marker that lost its glyph text,
// Duplicate, Scale and visiting.
#include <cmath>

#include "CharacterMarkerTestSupport.h"
#include "engine/persist/MemoryStream.h"
#include "module/ModuleEntry.h"
#include "ostrivel/IZKRVisitor.h"
#include "qoncore/BString.h"
#include "support/ForwardingClassFactory.h"
#include "support/painting/RecordingVisitor.h"

// The outer object's own interface.
struct IOuterCharacterMarker : IUnknown {};
// The interface adds no methods to IUnknown. It exists so that the aggregation test can ask for
// something that the marker itself does not implement.
ZOLT_DECLARE_IID(IOuterCharacterMarker, "5B0E8C2D-71A4-4F36-9E2B-0D8A6C4F1E73");

namespace ZKRTest {
namespace {

using ::testing::StartsWith;

// A controlling outer object for COM aggregation. It implements its own interface and hands other
// requests to the marker it wraps, so the two behave as one object with one identity.
class Aggregator : public ComObject<Aggregator, IOuterCharacterMarker> {
public:
    // The marker's own IUnknown, received from CreateInstance. This pointer keeps the inner object
    // alive; other interfaces of the inner one count their references on the outer object.
    ComPtr<IUnknown> m_inner;
    // Passes a request on to the inner marker. While the marker is still being created m_inner is
    // null, so a query in that phase gets E_NOINTERFACE.
    HRESULT QueryExtra(REFIID iid, void** ppv) {
        return m_inner ? m_inner->QueryInterface(iid, ppv) : E_NOINTERFACE;
    }
};

// An engine class factory whose engine object cannot be made.
class NoEngineFactory : public zolt::test::ForwardingClassFactory<NoEngineFactory> {
public:
    // The test expects this exact code to come back from both CreateInstance and Duplicate, so
    // neither may replace it with a general failure.
    HRESULT CreateObject17(IZKREngine**) override { return E_OUTOFMEMORY; }
};

// Installs a class factory double for one scope.
class FactoryScope {
public:
    // The factory in force until now is handed out into m_previous, which is what the destructor
    // needs to undo the exchange.
    explicit FactoryScope(IZKRClassFactory* replacement) {
        ZKR::ReplaceZKRClassFactory(replacement, m_previous.Put());
    }
    // Restoring in the destructor also covers an ASSERT that leaves the block early. Otherwise the
    // failing factory would stay installed for the tests that follow.
    ~FactoryScope() { ZKR::ReplaceZKRClassFactory(m_previous.Get()); }

private:
    // Keeps a reference to the replaced factory while the double is in force.
    ComPtr<IZKRClassFactory> m_previous;
};

// Copies the text out of its BSTR. COM lets a null BSTR stand for the empty string, and a
// std::u16string must not be built from a null pointer, hence the fallback to an empty literal.
std::u16string TextOf(IZKRFormattedText* text) {
    Qon::BString s;
    text->get_Text(s.Put());
    return std::u16string(s.Get() ? s.Get() : u"", s.Length());
}

// Adds a way to bring the marker into the state where GlyphText() is null, by way of a load that
// breaks off inside the text object.
class CharacterObjectTest : public CharacterMarkerTest {
protected:
    // A marker whose glyph text was lost by a failed load.
    void LoseGlyphText() {
        // An ASSERT in this helper returns from the helper alone, and the calling test goes on
        // with its next line.
        ComPtr<IStream> stream;
        ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        ComPtr<IZKRCharacterMarkerSymbol> plain;
        // A separate default marker supplies the bytes, so the marker under test keeps its own
        // state up to the moment of the load.
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRCharacterMarkerSymbol, plain.Put()), S_OK);
        ASSERT_EQ(QueryAs<IPersistStream>(plain.Get())->Save(stream.Get(), FALSE), S_OK);
        // Cut the block inside the glyph text object, whose block is followed
        // by six bytes of the marker's own.
        STATSTG stat{};
        stream->Stat(&stat, 0);
        ULARGE_INTEGER size{};
        // The marker's tail is colour lock (1 byte), options (4) and SaveCanvasState (1), six
        // bytes in all. Cutting 1 + 4 + 1 + 1 = 7 therefore takes one byte from the glyph text's
        // block too. With a cut of six or less the text itself would still be complete.
        size.QuadPart = stat.cbSize.QuadPart - 7;
        stream->SetSize(size);
        LARGE_INTEGER zero{};
        // Saving left the stream position behind the written bytes. Without the rewind the load
        // would fail at the version field, before it reached the glyph text.
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        EXPECT_TRUE(FAILED(QueryAs<IPersistStream>(marker.Get())->Load(stream.Get())));
        // The failed load has dropped the old text as well: the marker does not fall back to the
        // glyph it had before.
        ASSERT_EQ(impl->GlyphText(), nullptr);
    }
};

TEST_F(CharacterObjectTest, RecordThirtySixMakesMarkersAlsoAsAggregates) {
    ComPtr<IClassFactory> factory;
    // The factory comes from the module's class table rather than from a direct constructor call,
    // so the class record itself is under test.
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRCharacterMarkerSymbol, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRCharacterMarkerSymbol> made;
    // A null outer object asks for a marker that stands alone, and then an interface other than
    // IUnknown may be requested at once.
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRCharacterMarkerSymbol>(), made.PutVoid()),
              S_OK);
    CLSID clsid{};
    EXPECT_EQ(QueryAs<IPersistStream>(made.Get())->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRCharacterMarkerSymbol);
    // The temporary pointers are released as soon as they have been turned into bool, so no
    // reference is left over from the queries.
    for (const bool answered :
         {bool(QueryAs<IZKRBasicMarkerSymbol>(made.Get())), bool(QueryAs<IZKRSymbol>(made.Get())),
          bool(QueryAs<IZKRColorLock>(made.Get())), bool(QueryAs<IZKRVisitable>(made.Get())),
          bool(QueryAs<IClone>(made.Get())), bool(QueryAs<IZKRMarkerTransformation>(made.Get())),
          bool(QueryAs<IMarshal>(made.Get()))})
        EXPECT_TRUE(answered);

    // The second half makes the marker as the inner part of an aggregate.
    ComPtr<Aggregator> outer = MakeComObject<Aggregator>();
    // COM requires that an aggregated object is first asked for IUnknown. That pointer is the
    // inner object's own, which does not delegate to the outer one.
    ASSERT_EQ(
        factory->CreateInstance(outer->GetUnknown(), iid_of<IUnknown>(), outer->m_inner.PutVoid()),
        S_OK);
    // From the inner IUnknown the query reaches the marker's interface, whose QueryInterface and
    // reference count belong to the outer object.
    ComPtr<IZKRCharacterMarkerSymbol> inner =
        QueryAs<IZKRCharacterMarkerSymbol>(outer->m_inner.Get());
    ASSERT_TRUE(inner);
    // COM identity: asking for IUnknown through an interface of the aggregate must give the outer
    // object's pointer, not the inner one's.
    EXPECT_EQ(QueryAs<IUnknown>(inner.Get()).Get(), outer->GetUnknown());
    // The marker does not know this interface, so a positive answer shows that the query went to
    // the outer object.
    EXPECT_TRUE(QueryAs<IOuterCharacterMarker>(inner.Get()));
    // The delegating pointer goes first, while the object behind it still exists. Releasing
    // m_inner afterwards lets the marker itself go.
    inner = nullptr;
    outer->m_inner = nullptr;
}

TEST_F(CharacterObjectTest, CreationAndDuplicateFailWhenTheEngineObjectCannotBeMade) {
    // The class factory is fetched and the marker is set up before the double is installed, so the
    // failure can come only from the two calls under test.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRCharacterMarkerSymbol, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    MakeA();
    ComPtr<NoEngineFactory> failing = MakeComObject<NoEngineFactory>();
    {
        // From here to the end of the block engine objects are requested from the failing factory.
        FactoryScope scope(failing.Get());
        ComPtr<IZKRCharacterMarkerSymbol> made;
        EXPECT_EQ(
            factory->CreateInstance(nullptr, iid_of<IZKRCharacterMarkerSymbol>(), made.PutVoid()),
            E_OUTOFMEMORY);
        // The output stays null on failure, so a caller has nothing to release.
        EXPECT_FALSE(made);
        ComPtr<IZKRSymbol> copy;
        // Duplicating needs an engine object for the copy, just as creation does, and passes the
        // same failure on.
        EXPECT_EQ(marker->Duplicate(copy.Put()), E_OUTOFMEMORY);
        EXPECT_FALSE(copy);
    }
}

TEST_F(CharacterObjectTest, ANewMarkerHoldsOneSpaceAndIsInvisibleUntilItHasAPaintSymbol) {
    // The following checks rely on the glyph text being there from construction, before a
    // character has been set.
    ASSERT_TRUE(impl->GlyphText());
    EXPECT_EQ(TextOf(impl->GlyphText()), u" ");
    LONG layers = 0;
    EXPECT_EQ(marker->get_LayerCount(&layers), S_OK);
    EXPECT_EQ(layers, 1);
    // Starts from a value that differs from the expected 0, so a getter that writes nothing would
    // be noticed.
    zoltZKRMarkerOpts options = zoltZKRMarkerOpts(7);
    EXPECT_EQ(marker->get_MarkerOptions(&options), S_OK);
    EXPECT_EQ(options, zoltZKRMarkerOpts(0));
    SHORT visible = VARIANT_TRUE;
    // Visibility is answered twice, by the return code and by the flag: S_FALSE goes with
    // VARIANT_FALSE and S_OK with VARIANT_TRUE.
    EXPECT_EQ(marker->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
    // The text option object: the baseline (0, 0)-(1, 0) in the straight form.
    IZKRPath* option = impl->TextOption();
    // The pointer is borrowed from the marker and is not released here.
    ASSERT_TRUE(option);
    Trelmar::DPoint points[2];
    LONG flags[2] = {};
    ASSERT_EQ(option->QueryPoints(points, flags, 2), S_OK);
    EXPECT_EQ(points[0], Trelmar::DPoint(0, 0));
    EXPECT_EQ(points[1], Trelmar::DPoint(1, 0));
    LONG kind = 0;
    EXPECT_EQ(option->get_Kind48(&kind), S_OK);
    // Kind 1 is the straight form, which fits the two end points checked above.
    EXPECT_EQ(kind, 1);
    // A 10-point run font.
    ComPtr<IZKRFont> font;
    LONG start = -1;
    // Asks for the run at character 0, the single space.
    ASSERT_EQ(impl->GlyphText()->QueryRun17(0, &start, font.Put()), S_OK);
    double size = 0;
    font->get_Size(&size);
    EXPECT_EQ(size, 10.0);

    // Once the marker has its paint symbol it is visible. Disabling it afterwards hides it again
    // although the symbol is still there.
    MakeA();
    EXPECT_EQ(marker->IsVisible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
    marker->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(marker->IsVisible(&visible), S_FALSE);
}

TEST_F(CharacterObjectTest, TheCharacterCodeIsOneUnitEvenOfASurrogatePair) {
    struct Case {
        uint16_t unit;
        LONG code;
    } cases[] = {{u'A', 65}, {0xD83D, 0xD83D}, {0xDE00, 0xDE00}, {0xFFFF, 0xFFFF}};
    // The setter takes a signed short and the getter gives a LONG, so the unit has to be widened
    // without its sign: 0xFFFF goes in as -1 and must come back as 65535. The halves of a
    // surrogate pair are stored as they are, without a search for their partner.
    for (const Case& c : cases) {
        EXPECT_EQ(marker->put_CharacterCode(short(c.unit)), S_OK);
        EXPECT_EQ(TextOf(impl->GlyphText()), std::u16string(1, char16_t(c.unit)));
        LONG code = -1;
        EXPECT_EQ(marker->get_CharacterCode(&code), S_OK);
        EXPECT_EQ(code, c.code);
    }
    // Announces the check that the next call will report as failed, so it has to stand before that
    // call.
    ExpectReport("code");
    EXPECT_EQ(marker->get_CharacterCode(nullptr), E_POINTER);
}

TEST_F(CharacterObjectTest, FontPropertiesGoToTheRunFont) {
    Qon::BString family(u"Zolt Variable");
    EXPECT_EQ(marker->put_FamilyName(family.Get()), S_OK);
    Qon::BString style(u"Bold");
    EXPECT_EQ(marker->put_StyleName(style.Get()), S_OK);
    EXPECT_EQ(marker->put_FontType(zoltZKRFontType(2)), S_OK);
    // The same string receives both names one after the other, so the second read has to replace
    // the first value.
    Qon::BString got;
    EXPECT_EQ(marker->get_FamilyName(got.Put()), S_OK);
    EXPECT_EQ(std::u16string_view(got.Get(), got.Length()), u"Zolt Variable");
    EXPECT_EQ(marker->get_StyleName(got.Put()), S_OK);
    EXPECT_EQ(std::u16string_view(got.Get(), got.Length()), u"Bold");
    zoltZKRFontType type = zoltZKRFontType(0);
    EXPECT_EQ(marker->get_FontType(&type), S_OK);
    EXPECT_EQ(type, zoltZKRFontType(2));

    // Two axes: a count one too large is refused and changes nothing.
    double values[3] = {700, 90, 1};
    // The count of 2 matches the font's axes; the third element of the array is not part of the
    // call.
    EXPECT_EQ(marker->SetVariableFontCoordValues(2, values), S_OK);
    double three[3] = {1, 2, 3};
    // The count is checked before values are stored. The read below still finds 700 and 90, not 1
    // and 2.
    EXPECT_EQ(marker->SetVariableFontCoordValues(3, three), E_FAIL);
    EXPECT_EQ(marker->GetVariableFontCoordValues(3, three), E_FAIL);
    double read[2] = {};
    EXPECT_EQ(marker->GetVariableFontCoordValues(2, read), S_OK);
    EXPECT_EQ(read[0], 700);
    EXPECT_EQ(read[1], 90);

    // Nine reports for the nine calls below, in the same order. The repeated names belong to the
    // getter and the setter of one property.
    for (const char* check : {"familyName", "styleName", "fontType", "variationValues",
                              "variationValues", "pOpts", "pNum", "symbol", "symbol"})
        ExpectReport(check);
    EXPECT_EQ(marker->get_FamilyName(nullptr), E_POINTER);
    EXPECT_EQ(marker->get_StyleName(nullptr), E_POINTER);
    EXPECT_EQ(marker->get_FontType(nullptr), E_POINTER);
    EXPECT_EQ(marker->GetVariableFontCoordValues(2, nullptr), E_POINTER);
    EXPECT_EQ(marker->SetVariableFontCoordValues(2, nullptr), E_POINTER);
    EXPECT_EQ(marker->get_MarkerOptions(nullptr), E_POINTER);
    EXPECT_EQ(marker->get_LayerCount(nullptr), E_POINTER);
    EXPECT_EQ(marker->get_Symbol(nullptr), E_POINTER);
    // Null is refused here, so this setter cannot be used to take a paint symbol away.
    EXPECT_EQ(marker->putref_Symbol(nullptr), E_POINTER);
}

TEST_F(CharacterObjectTest, ThePaintSymbolIsTheTextDrawAtTheFirstPosition) {
    ComPtr<IZKRPaintSymbol> got;
    // A missing paint symbol is no error: the call succeeds and gives null.
    EXPECT_EQ(marker->get_Symbol(got.Put()), S_OK);
    EXPECT_FALSE(got);
    EXPECT_EQ(marker->putref_Symbol(paint.Get()), S_OK);
    EXPECT_EQ(marker->get_Symbol(got.Put()), S_OK);
    EXPECT_EQ(got.Get(), paint.Get());
    LONG start = -1;
    ComPtr<IZKRTextDraw> draw;
    // The marker has no paint symbol field to compare with; the setter has put the symbol into the
    // text as the draw that starts at position 0.
    ASSERT_EQ(impl->GlyphText()->get_TextDraw(0, &start, draw.Put()), S_OK);
    EXPECT_EQ(start, 0);
    // The draw is held under another interface of the same object, so it is queried back before
    // the pointers are compared.
    EXPECT_EQ(QueryAs<IZKRPaintSymbol>(draw.Get()).Get(), paint.Get());
}

TEST_F(CharacterObjectTest, MarkerOptionsAreStoredByEitherSetter) {
    // Both setters write the same value, and the later call replaces the earlier one: 2 first,
    // then 1.
    EXPECT_EQ(marker->put_MarkerOptions(zoltZKRMarkerOpts(2)), S_OK);
    zoltZKRMarkerOpts options = zoltZKRMarkerOpts(0);
    marker->get_MarkerOptions(&options);
    EXPECT_EQ(options, zoltZKRMarkerOpts(2));
    EXPECT_EQ(marker->ApplyMarkerOptions(zoltZKRMarkerOpts(1)), S_OK);
    marker->get_MarkerOptions(&options);
    EXPECT_EQ(options, zoltZKRMarkerOpts(1));
}

TEST_F(CharacterObjectTest, AMarkerWithoutGlyphTextRefusesTheGlyphAccessorsAndDrawsNothing) {
    // The marker is complete and visible before the loss, so the refusals below come from the
    // missing text and not from an unfinished setup.
    MakeA();
    LoseGlyphText();
    Qon::BString name(u"X");
    zoltZKRFontType type{};
    double values[2] = {};
    // The getter sets its output to 0 before it looks for the text, so the 5 is gone although the
    // call fails.
    LONG code = 5;
    ComPtr<IZKRPaintSymbol> symbol;
    EXPECT_EQ(marker->get_FamilyName(name.Put()), E_FAIL);
    EXPECT_EQ(marker->put_FamilyName(name.Get()), E_FAIL);
    EXPECT_EQ(marker->get_StyleName(name.Put()), E_FAIL);
    EXPECT_EQ(marker->put_FontType(type), E_FAIL);
    EXPECT_EQ(marker->get_FontType(&type), E_FAIL);
    EXPECT_EQ(marker->put_StyleName(name.Get()), E_FAIL);
    EXPECT_EQ(marker->GetVariableFontCoordValues(2, values), E_FAIL);
    EXPECT_EQ(marker->SetVariableFontCoordValues(2, values), E_FAIL);
    EXPECT_EQ(marker->get_CharacterCode(&code), E_FAIL);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(marker->put_CharacterCode(short(u'B')), E_FAIL);
    EXPECT_EQ(marker->get_Symbol(symbol.Put()), E_FAIL);
    EXPECT_EQ(marker->putref_Symbol(paint.Get()), E_FAIL);

    SHORT flag = VARIANT_TRUE;
    // Without text there is no paint symbol to be found, and the marker counts as invisible.
    EXPECT_EQ(marker->IsVisible(&flag), S_FALSE);
    EXPECT_EQ(marker->HasClipping(&flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    // Empties the log, so the check below sees just the two draw calls.
    canvas->ClearCalls();
    // Drawing an incomplete marker is a quiet success, for one point and for a row of three alike.
    // The accessors above fail instead.
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 0, 0, nullptr, 0), S_OK);
    EXPECT_EQ(impl->DrawZKRMultiPointImpl(canvas.Get(), MakeRow(3).Get(), 0), S_OK);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    double factor = 0;
    double value = 1;
    // The coefficients are also answered without error; the starting value 1 has to become 0.
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(value, 0.0);
    Trelmar::DRect box;
    double lo = 0;
    double hi = 0;
    // The glyph box cannot be worked out without a text, and here that is an error.
    EXPECT_EQ(impl->UpdateBBox(&box, lo, hi), E_FAIL);
    ComPtr<IZKRSymbol> copy;
    // A marker without text can still be duplicated, and the copy has none either.
    EXPECT_EQ(marker->Duplicate(copy.Put()), S_OK);
    EXPECT_EQ(static_cast<ZKR::ZKRCharacterMarkerSymbol*>(
                  static_cast<IZKRCharacterMarkerSymbol*>(copy.Get()))
                  ->GlyphText(),
              nullptr);
}

TEST_F(CharacterObjectTest, DuplicateCopiesEverythingButMarkerAsFillAndPaintsWithItsOwnCopy) {
    MakeA();
    // Values that differ from a new marker's, so a field that was not copied would show.
    // MarkerAsFill is set for the opposite reason: it must not arrive in the copy.
    marker->put_MarkerAsFill(5);
    marker->put_MarkerOptions(zoltZKRMarkerOpts(2));
    QueryAs<IZKRColorLock>(marker.Get())->put_ColorLock(VARIANT_TRUE);
    marker->put_SaveCanvasState(VARIANT_TRUE);
    Transformation()->put_OffsetX(3);
    Transformation()->put_Width(20);
    Transformation()->put_Rotation(0.5);

    ComPtr<IZKRSymbol> copied;
    ASSERT_EQ(marker->Duplicate(copied.Put()), S_OK);
    ComPtr<IZKRCharacterMarkerSymbol> copy = QueryAs<IZKRCharacterMarkerSymbol>(copied.Get());
    ASSERT_TRUE(copy);
    // No reference is taken by the cast; the pointer is good for as long as copy holds the marker.
    auto* copyImpl = static_cast<ZKR::ZKRCharacterMarkerSymbol*>(copy.Get());
    // This getter and the two flag getters below accept a null output and answer through the
    // return code: S_FALSE for not set, S_OK for set.
    EXPECT_EQ(copy->get_MarkerAsFill(nullptr), S_FALSE);
    zoltZKRMarkerOpts options{};
    copy->get_MarkerOptions(&options);
    EXPECT_EQ(options, zoltZKRMarkerOpts(2));
    EXPECT_EQ(QueryAs<IZKRColorLock>(copy.Get())->get_ColorLock(nullptr), S_OK);
    EXPECT_EQ(copy->get_SaveCanvasState(nullptr), S_OK);
    auto* t = static_cast<IZKRMarkerTransformation*>(copyImpl);
    double v = 0;
    t->get_OffsetX(&v);
    EXPECT_EQ(v, 3);
    t->get_Width(&v);
    EXPECT_EQ(v, 20);
    t->get_Rotation(&v);
    EXPECT_EQ(v, 0.5);

    // Its own glyph text, its own text option object, and the paint symbol
    // the text's duplicate carries.
    EXPECT_NE(copyImpl->GlyphText(), impl->GlyphText());
    EXPECT_NE(copyImpl->TextOption(), impl->TextOption());
    EXPECT_EQ(TextOf(copyImpl->GlyphText()), u"A");
    ComPtr<IZKRPaintSymbol> symbol;
    EXPECT_EQ(copy->get_Symbol(symbol.Put()), S_OK);
    ASSERT_TRUE(symbol);
    // Duplicating the text duplicates the paint symbol in it, so the copy does not share the
    // fixture's symbol.
    EXPECT_NE(symbol.Get(), paint.Get());
    EXPECT_EQ(copy->IsVisible(nullptr), S_OK);
    // The measured glyph box is not carried over; the copy works it out when it is next needed.
    EXPECT_TRUE(copyImpl->IsGlyphBoxStale());

    ExpectReport("ppiSymbol");
    EXPECT_EQ(marker->Duplicate(nullptr), E_POINTER);
}

TEST_F(CharacterObjectTest, ScaleDoublesOffsetsAndTheTextScaleNotTheSize) {
    MakeA();
    // Two different offsets, one of them negative, so a mixed-up axis or a lost sign would be
    // seen.
    Transformation()->put_OffsetX(1);
    Transformation()->put_OffsetY(-2);
    Trelmar::DRect box;
    double lo = 0;
    double hi = 0;
    // Brings the glyph box up to date first. Only then does the stale flag below show that Scale
    // has set it.
    ASSERT_EQ(impl->UpdateBBox(&box, lo, hi), S_OK);
    EXPECT_EQ(marker->Scale(2.0), S_OK);
    // The glyph is laid out again at its new size.
    EXPECT_TRUE(impl->IsGlyphBoxStale());
    ASSERT_EQ(impl->UpdateBBox(&box, lo, hi), S_OK);
    EXPECT_EQ(box, Trelmar::DRect(2, -16, 8, 4));
    EXPECT_EQ(hi, 12);
    double v = 0;
    Transformation()->get_OffsetX(&v);
    EXPECT_EQ(v, 2);
    Transformation()->get_OffsetY(&v);
    EXPECT_EQ(v, -4);
    // Width and height stay at 10. The doubling sits in the text's own scale, checked below, so
    // changing the frame as well would enlarge the glyph twice.
    Transformation()->get_Width(&v);
    EXPECT_EQ(v, 10);
    Transformation()->get_Height(&v);
    EXPECT_EQ(v, 10);
    // The text scale is read from the reference engine's text class, hence the cast from the
    // interface.
    auto* text = static_cast<ZKR::ReferenceFormattedText*>(impl->GlyphText());
    EXPECT_EQ(text->ScaleX(), 2.0);
    EXPECT_EQ(text->ScaleY(), 2.0);
}

TEST_F(CharacterObjectTest, AcceptWalksEffectGlyphTextAndItsTextDraws) {
    MakeA();
    ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    short stop = VARIANT_TRUE;
    EXPECT_EQ(QueryAs<IZKRVisitable>(marker.Get())->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    // The nesting is marker, text, paint symbol, op. Four objects are entered and four are left
    // again, the innermost first.
    EXPECT_THAT(visitor->seen, ElementsAre("marker symbol", "text", "paint symbol", "op", "leave",
                                           "leave", "leave", "leave"));

    // The same visitor is used again, so its record of the first walk is emptied.
    visitor->seen.clear();
    visitor->stopAt = "text";
    EXPECT_EQ(QueryAs<IZKRVisitable>(marker.Get())->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_TRUE);
    // The walk ends before the paint symbol, but the two objects already entered are still left,
    // so enter and leave stay balanced after a stop.
    EXPECT_THAT(visitor->seen, ElementsAre("marker symbol", "text", "leave", "leave"));

    ExpectReport("pbStop");
    EXPECT_EQ(QueryAs<IZKRVisitable>(marker.Get())->Accept(visitor.Get(), nullptr), E_POINTER);
}

TEST_F(CharacterObjectTest, SymbolAnswersOfTheClass) {
    MakeA();
    EXPECT_EQ(marker->SetupCanvas(canvas.Get()), S_OK);
    // Starts at -1, all bits set, so the 0 must have been written by the call.
    LONG mask = -1;
    EXPECT_EQ(marker->QueryModifiedGSFlags(&mask), S_OK);
    EXPECT_EQ(mask, 0);
    SHORT clipping = VARIANT_TRUE;
    EXPECT_EQ(marker->HasClipping(&clipping), S_FALSE);
    EXPECT_EQ(clipping, VARIANT_FALSE);
    ExpectReport("pGraphicStateMask");
    EXPECT_EQ(marker->QueryModifiedGSFlags(nullptr), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
