// The paint symbol as an object: its interfaces and op collection, the
// inflate pair, scaling (the effect once), flags, Duplicate, visiting and
// its stream block.
#include <cmath>
#include <cstring>
#include <limits>

#include "PaintSymbolTestSupport.h"
#include "engine/Results.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "engine/persist/MemoryStream.h"
#include "painting/ops/ZKRPaintSymbol.h"
#include "qoncore/Stream.h"

namespace ZKRTest {
namespace {

// Writes what it is shown ("paint symbol", "op F", "leave"), asks for the
// children unless told not to, and stops at the op named in `stopAt`.
class WalkRecorder : public ComObject<WalkRecorder, IZKRVisitor> {
public:
    // One entry per call in the order received, so the tests can compare the nesting of visits and
    // leaves as a plain list.
    std::vector<std::string> seen;
    bool descend = true;
    // Compared by address and not owned. It must be the same IZKRPaintingOp pointer the walk
    // passes in, and null matches no op.
    IZKRPaintingOp* stopAt = nullptr;

    // The symbol itself does not ask for a stop, so a stop seen by a test must have come from an
    // op.
    HRESULT VisitPaintSymbol(IZKRBasicPaintSymbol*, short* c, short* s) override {
        seen.push_back("paint symbol");
        return Answer(c, s, false);
    }
    HRESULT VisitPaintingOp(IZKRPaintingOp* op, short* c, short* s) override {
        seen.push_back("op");
        return Answer(c, s, op == stopAt);
    }
    HRESULT Leave() override {
        seen.push_back("leave");
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(VisitPattern, IZKRPattern*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitMarkerSymbol, IZKRBasicMarkerSymbol*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitMarkerGraphics, IZKRMarkerGraphics*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitTextMarkerGraphics, IZKRTextMarkerGraphics*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitMarker, IZKRMarker*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitGeometricEffect, IZKRGeometricEffect*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitMarkerPlacement, IZKRMarkerPlacement*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitFormattedText, IZKRFormattedText*, short*, short*)
    ZOLT_TEST_NOTIMPL(VisitTextPainter, IZKRTextPainter*, short*, short*)
    ZOLT_TEST_NOTIMPL(Default, IUnknown*, short*, short*)

private:
    // Writes both answers on every visit, so the caller does not read a leftover value. The shorts
    // hold VARIANT_TRUE (-1) or VARIANT_FALSE (0).
    HRESULT Answer(short* children, short* stop, bool stopHere) {
        *children = descend ? VARIANT_TRUE : VARIANT_FALSE;
        *stop = stopHere ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
};

// Marks an op as hit and hands the same op back, so that it can be written inline in an Add list.
ComPtr<TestPaintOp> Hitting(ComPtr<TestPaintOp> op) {
    op->hit = VARIANT_TRUE;
    return op;
}

// Reads a whole stream: seeking to the end yields the size, then the position goes back to the
// start for the read. It is rewound once more, so the stream can still be loaded afterwards.
std::vector<uint8_t> BytesOf(IStream* stream) {
    ULARGE_INTEGER end{};
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_END, &end);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<uint8_t> bytes(end.QuadPart);
    ULONG read = 0;
    stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    return bytes;
}

class PaintSymbolObjectTest : public PaintSymbolTest {
protected:
    // Saves only the object's own block, without a class identifier in front. TRUE asks Save to
    // clear the dirty flag, which the dirty test relies on. The stream comes back rewound, ready
    // to load or compare.
    ComPtr<IStream> Saved(IUnknown* object) {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        EXPECT_EQ(QueryAs<IPersistStream>(object)->Save(stream.Get(), TRUE), S_OK);
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        return stream;
    }
    ComPtr<IStream> Bytes(const std::vector<uint8_t>& bytes) {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
        return stream;
    }
    // Loads a hand-made block straight into the fixture's symbol and returns the raw result, so
    // that tests can expect a refusal.
    HRESULT Load(const std::vector<uint8_t>& bytes) {
        return QueryAs<IPersistStream>(symbol.Get())->Load(Bytes(bytes).Get());
    }
};

// --- interfaces and the op collection ---

TEST_F(PaintSymbolObjectTest, AnswersItsInterfacesThroughOneSymbolSubObject) {
    ComPtr<IZKRSymbol> asSymbol = QueryAs<IZKRSymbol>(symbol.Get());
    ComPtr<IZKRBasicPaintSymbol> asBasic = QueryAs<IZKRBasicPaintSymbol>(symbol.Get());
    ASSERT_TRUE(asSymbol && asBasic);
    // The plain upcast and QueryInterface must give the same address. Two separate sub-objects
    // would make the same symbol look like different ones to code that compares pointers.
    EXPECT_EQ(static_cast<IZKRSymbol*>(symbol.Get()), asSymbol.Get());
    EXPECT_EQ(static_cast<IZKRBasicPaintSymbol*>(symbol.Get()), asBasic.Get());
    for (const IID& iid : {iid_of<IZKRTextDraw>(), iid_of<IZKRVisitable>(), iid_of<IMarshal>(),
                           iid_of<IClone>(), iid_of<IPersistStream>(), iid_of<IPersist>()}) {
        ComPtr<IUnknown> answer;
        EXPECT_EQ(symbol->QueryInterface(iid, answer.PutVoid()), S_OK) << zolt::FormatGuid(iid);
    }
}

TEST_F(PaintSymbolObjectTest, TheOpCollectionIsTheSymbolsOwnAndKeepsItAlive) {
    ComPtr<IZKRPaintingOpCollection> again;
    ASSERT_EQ(symbol->get_PaintingOpCollection(again.Put()), S_OK);
    // A second request gives the pointer the fixture already holds, so ops added through either
    // one end up in the same list.
    EXPECT_EQ(again.Get(), ops.Get());
    Add({TestPaintOp::Fill("F")});
    LONG count = 0;
    EXPECT_EQ(symbol->get_LayerCount(&count), S_OK);
    EXPECT_EQ(count, 1);

    // Released through the collection: the symbol lives as long as it is held.
    const LONG alive = zolt::ModuleObjectCount();
    // Drops the test's own reference to the symbol while the collection is still held. The module
    // count must stay the same: an op list that outlived its symbol would show up as a lower
    // count.
    symbol = nullptr;
    EXPECT_EQ(zolt::ModuleObjectCount(), alive);
    EXPECT_EQ(again->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);

    ExpectReport("ppiOps");
    // The fixture's symbol pointer is null by now, so the check for a null argument needs a new
    // symbol.
    ComPtr<IZKRPaintSymbol> other;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, other.Put()), S_OK);
    EXPECT_EQ(other->get_PaintingOpCollection(nullptr), E_POINTER);
}

TEST_F(PaintSymbolObjectTest, SupportsEveryGeometryButMultiPoints) {
    // The cast reaches the implementation class, on which the geometry check is called directly.
    // The pointer is borrowed and stays valid only while the fixture holds the symbol.
    ZKR::ZKRPaintSymbol* impl = static_cast<ZKR::ZKRPaintSymbol*>(symbol.Get());
    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    SHORT supported = 0;
    EXPECT_EQ(impl->SupportsGeometry(square.Get(), &supported), S_OK);
    EXPECT_EQ(supported, VARIANT_TRUE);
    // The flag pointer may be null, since the result code alone carries the answer: S_OK for
    // supported and S_FALSE for not.
    EXPECT_EQ(impl->SupportsGeometry(area.Get(), nullptr), S_OK);
    EXPECT_EQ(impl->SupportsGeometry(points.Get(), &supported), S_FALSE);
    EXPECT_EQ(supported, VARIANT_FALSE);
    // An object that is no geometry at all gets the same quiet S_FALSE, and so does null below.
    // Neither is treated as an error.
    EXPECT_EQ(impl->SupportsGeometry(static_cast<IZKRCanvas*>(canvas.Get()), &supported), S_FALSE);
    EXPECT_EQ(impl->SupportsGeometry(nullptr, &supported), S_FALSE);
}

TEST_F(PaintSymbolObjectTest, APathIsHitTestedThroughTheEffectWhenAsked) {
    ZKR::ZKRPaintSymbol* impl = static_cast<ZKR::ZKRPaintSymbol*>(symbol.Get());
    Add({Hitting(TestPaintOp::Stroke("S"))});
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    // The offset moves the square from 0..10 to 100..110 in x, so the op's log shows which of the
    // two outlines it was given.
    effect->SetOffset(100, 0);
    ASSERT_EQ(symbol->putref_GeometricEffect(effect.Get()), S_OK);
    Trelmar::DPoint point{5, 5};
    SHORT result = 0;
    // With the flag off the effect must not run, and the op tests the square as it stands.
    EXPECT_EQ(impl->HitTestPathWithEffect(&point, 1.0, canvas.Get(), square.Get(), -1,
                                          VARIANT_FALSE, &result),
              S_OK);
    EXPECT_TRUE(effect->ApplyCalls().empty());
    EXPECT_EQ(impl->HitTestPathWithEffect(&point, 1.0, canvas.Get(), square.Get(), -1, VARIANT_TRUE,
                                          &result),
              S_OK);
    EXPECT_EQ(effect->ApplyCalls().size(), 1u);
    EXPECT_THAT(
        canvas->CallsOf({"S.HitTestPath"}),
        ElementsAre("S.HitTestPath(path {0 0 10 10})", "S.HitTestPath(path {100 0 110 10})"));

    // Points are never hit: a paint symbol paints no markers.
    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    // Takes the effect away first, so that the answer for points depends on the symbol alone.
    ASSERT_EQ(symbol->putref_GeometricEffect(nullptr), S_OK);
    const Trelmar::DPoint at{5, 5};
    points->Query26(&at, 1);
    // The op would report a hit for whatever it is given, so a false result shows that it does not
    // decide for points.
    EXPECT_EQ(symbol->HitTest(&point, 1.0, canvas.Get(), points.Get(), -1, &result), S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
}

// --- inflate pair, scaling, flags ---

TEST_F(PaintSymbolObjectTest, TheInflatePairIsTheLargestOfEachFoldedWithTheEffect) {
    // Factor and value are maximised separately: 1.5 comes from F and 3.0 from S, so the pair need
    // not belong to one op. The empty slot adds nothing.
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S"), TestPaintOp::Stroke("N")});
    AddEmptySlot();
    doubles[0]->factor = 1.5;
    doubles[0]->value = 1.0;
    doubles[1]->factor = 1.2;
    doubles[1]->value = 3.0;
    // Comparisons with NaN are false, so an op that answers NaN must not displace a number already
    // found, nor turn the result into NaN.
    doubles[2]->factor = std::numeric_limits<double>::quiet_NaN();
    doubles[2]->value = std::numeric_limits<double>::quiet_NaN();
    double factor = 0, value = 0;
    EXPECT_EQ(symbol->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.5);
    EXPECT_EQ(value, 3.0);

    // A failing op's answer is taken all the same; a failure does not decide.
    doubles[2]->failures["QueryInflateCoefs"] = E_FAIL;
    // N now fails but still writes 4.0, which becomes the largest value, while its factor is still
    // NaN and leaves 1.5 in place.
    doubles[2]->value = 4.0;
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    // The effect's factor multiplies both numbers and its value is added to the second: 1.5 * 2.0
    // = 3.0, and 4.0 * 2.0 + 0.5 = 8.5.
    effect->SetInflateCoefs(2.0, 0.5);
    ASSERT_EQ(symbol->putref_GeometricEffect(effect.Get()), S_OK);
    EXPECT_EQ(TextDraw()->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 3.0);
    EXPECT_EQ(value, 2.0 * 4.0 + 0.5);

    ASSERT_EQ(symbol->put_Enabled(VARIANT_FALSE), S_OK);
    // A disabled symbol gives the neutral pair, factor 1 and value 0. The effect is left out as
    // well, or the factor would be 2.0.
    EXPECT_EQ(symbol->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 0.0);
}

TEST_F(PaintSymbolObjectTest, ScalingScalesTheEffectOnceAndEveryOp) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")});
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    ASSERT_EQ(symbol->putref_GeometricEffect(effect.Get()), S_OK);
    EXPECT_EQ(symbol->Scale(3.0), S_OK);
    // Exactly one entry is expected. A second scaling of the effect within the same call would add
    // another 3.0 here.
    EXPECT_THAT(effect->ScaleCalls(), ElementsAre(3.0));
    EXPECT_EQ(TextDraw()->Scale(0.5), S_OK);
    EXPECT_THAT(effect->ScaleCalls(), ElementsAre(3.0, 0.5));
    // The text entry scales the same ops as the symbol entry, so the two calls multiply up: 3.0 *
    // 0.5 = 1.5.
    EXPECT_EQ(doubles[0]->scale, 1.5);
    EXPECT_EQ(doubles[1]->scale, 1.5);
}

TEST_F(PaintSymbolObjectTest, FlagsClippingAndVisibilityComeFromTheOps) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")});
    AddEmptySlot();
    // The masks of the ops are joined bit by bit, 0x20 with 0x2 giving 0x22. The mask starts at -1
    // to show that it is overwritten and not merely added to.
    doubles[0]->gsFlags = 0x20;
    doubles[1]->gsFlags = 0x2;
    LONG mask = -1;
    EXPECT_EQ(symbol->QueryModifiedGSFlags(&mask), S_OK);
    EXPECT_EQ(mask, 0x22);
    // Here an op's failure is passed on to the caller, unlike in the inflate pair, where it is
    // ignored.
    doubles[1]->failures["QueryModifiedGSFlags"] = E_ACCESSDENIED;
    EXPECT_EQ(TextDraw()->QueryModifiedGSFlags(&mask), E_ACCESSDENIED);

    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a flag left unwritten would be noticed.
    SHORT yes = 7;
    EXPECT_EQ(symbol->HasClipping(&yes), S_FALSE);
    EXPECT_EQ(yes, VARIANT_FALSE);
    // One clipping op is enough for the whole symbol to clip.
    doubles[1]->clips = true;
    EXPECT_EQ(symbol->IsVisible(&yes), S_OK);
    EXPECT_EQ(yes, VARIANT_TRUE);

    // A disabled symbol changes nothing and shows nothing; it still clips.
    ASSERT_EQ(symbol->put_Enabled(VARIANT_FALSE), S_OK);
    EXPECT_EQ(symbol->QueryModifiedGSFlags(&mask), S_OK);
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(symbol->IsVisible(nullptr), S_FALSE);
    // The clipping op set above still counts although the symbol is disabled, and the null flag
    // pointer shows that the result code is enough.
    EXPECT_EQ(TextDraw()->HasClipping(nullptr), S_OK);

    ASSERT_EQ(symbol->put_Enabled(VARIANT_TRUE), S_OK);
    // The symbol is enabled again, so being enabled is not sufficient: with both ops hidden it is
    // not visible.
    doubles[0]->visible = doubles[1]->visible = false;
    EXPECT_EQ(symbol->IsVisible(&yes), S_FALSE);
    // The mask is a required output. Null is reported and refused here, while the flag pointers
    // above may be null.
    ExpectReport("pGraphicStateMask");
    EXPECT_EQ(symbol->QueryModifiedGSFlags(nullptr), E_POINTER);
}

// --- Duplicate ---

TEST_F(PaintSymbolObjectTest, DuplicateCopiesEveryOpTheEffectAndTheEnabledFlag) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")});
    // The empty slot must survive as a slot. Dropping it would change the layer count and shift
    // the numbers of ops behind it.
    AddEmptySlot();
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(3, 4);
    ASSERT_EQ(symbol->putref_GeometricEffect(effect.Get()), S_OK);
    ASSERT_EQ(symbol->SetupCanvas(canvas.Get()), S_OK);
    ASSERT_EQ(symbol->put_Enabled(VARIANT_FALSE), S_OK);

    ComPtr<IZKRSymbol> copy;
    ASSERT_EQ(symbol->Duplicate(copy.Put()), S_OK);
    ComPtr<IZKRPaintSymbol> paintCopy = QueryAs<IZKRPaintSymbol>(copy.Get());
    ASSERT_TRUE(paintCopy);
    // With no flag pointer the result code tells the state: S_FALSE means that the copy is
    // disabled like its source.
    EXPECT_EQ(copy->get_Enabled(nullptr), S_FALSE);
    ComPtr<IZKRGeometricEffect> copiedEffect;
    ASSERT_EQ(copy->get_GeometricEffect(copiedEffect.Put()), S_OK);
    ASSERT_TRUE(copiedEffect);
    // A different address means the effect was copied, so later changes to one symbol's effect do
    // not reach the other.
    EXPECT_NE(copiedEffect.Get(), static_cast<IZKRGeometricEffect*>(effect.Get()));
    EXPECT_EQ(static_cast<ZKR::ReferenceGeometricEffect*>(copiedEffect.Get())->OffsetX(), 3);

    ComPtr<IZKRPaintingOpCollection> copiedOps;
    ASSERT_EQ(paintCopy->get_PaintingOpCollection(copiedOps.Put()), S_OK);
    LONG count = 0;
    copiedOps->get_Count(&count);
    ASSERT_EQ(count, 3);
    ComPtr<IZKRPaintingOp> first, empty;
    ASSERT_EQ(copiedOps->get_PaintingOp(0, first.Put()), S_OK);
    // The cast goes down through IZKRSimplePaintingOp, the interface through which the test op
    // derives from IZKRPaintingOp. The mark after F is how the double names its copy, which tells
    // it from the original.
    EXPECT_EQ(static_cast<TestPaintOp*>(static_cast<IZKRSimplePaintingOp*>(first.Get()))->name,
              "F'");
    // An empty slot is read successfully and gives a null op; it is not an error.
    ASSERT_EQ(copiedOps->get_PaintingOp(2, empty.Put()), S_OK);
    EXPECT_FALSE(empty);

    // The copy was never set up: it pairs its ops during the draw.
    ASSERT_EQ(copy->put_Enabled(VARIANT_TRUE), S_OK);
    auto* firstCopy = static_cast<TestPaintOp*>(static_cast<IZKRSimplePaintingOp*>(first.Get()));
    copiedEffect = nullptr;
    ASSERT_EQ(copy->putref_GeometricEffect(nullptr), S_OK);
    EXPECT_EQ(copy->DrawZKRPath(canvas.Get(), square.Get(), -1), S_OK);
    // The copied fill is asked and set up but has no paint line of its own, because the combined
    // call goes to the copied stroke.
    EXPECT_THAT(firstCopy->Lines(), ElementsAre("F'.CanBeBundled", "F'.SetupCanvas"));
}

TEST_F(PaintSymbolObjectTest, AFailingOpCopyFailsTheDuplicate) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")});
    // The second op refuses after the first could already be copied. The caller must get the op's
    // own error and no half-filled symbol.
    doubles[1]->failures["Duplicate"] = E_ACCESSDENIED;
    ComPtr<IZKRSymbol> copy;
    EXPECT_EQ(symbol->Duplicate(copy.Put()), E_ACCESSDENIED);
    EXPECT_FALSE(copy);
    ComPtr<IZKRTextDraw> textCopy;
    EXPECT_EQ(TextDraw()->DuplicateTextDraw(textCopy.Put()), E_ACCESSDENIED);
    EXPECT_FALSE(textCopy);

    doubles[1]->failures.clear();
    EXPECT_EQ(TextDraw()->DuplicateTextDraw(textCopy.Put()), S_OK);
    // The copy made through the text interface is a whole paint symbol, not just a text drawer.
    EXPECT_TRUE(QueryAs<IZKRPaintSymbol>(textCopy.Get()));
    // The two entries check their arguments separately, so each null is reported under its own
    // parameter name.
    ExpectReport("ppiSymbol");
    ExpectReport("ppCopy");
    EXPECT_EQ(symbol->Duplicate(nullptr), E_POINTER);
    EXPECT_EQ(TextDraw()->DuplicateTextDraw(nullptr), E_POINTER);
}

// --- visiting ---

TEST_F(PaintSymbolObjectTest, AVisitorWalksTheOpsInOrderUntilItStops) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S"), TestPaintOp::Stroke("T")});
    // The empty slot must leave no trace in the walk: three ops are expected, not four.
    AddEmptySlot();
    ComPtr<WalkRecorder> visitor = MakeComObject<WalkRecorder>();
    ComPtr<IZKRVisitable> visitable = QueryAs<IZKRVisitable>(symbol.Get());
    short stop = 5;
    EXPECT_EQ(visitable->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    EXPECT_THAT(visitor->seen,
                ElementsAre("paint symbol", "op", "leave", "op", "leave", "op", "leave", "leave"));

    visitor->seen.clear();
    // Converted through the op's own interface so that the address equals the one passed to
    // VisitPaintingOp.
    visitor->stopAt = static_cast<IZKRSimplePaintingOp*>(doubles[1].Get());
    EXPECT_EQ(visitable->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_TRUE);
    // T is no longer visited after the stop, but the op and the symbol are still left, so each
    // visit has its matching leave.
    EXPECT_THAT(visitor->seen, ElementsAre("paint symbol", "op", "leave", "op", "leave", "leave"));

    visitor->seen.clear();
    visitor->descend = false;
    EXPECT_EQ(visitable->Accept(visitor.Get(), &stop), S_OK);
    // Declining the children skips the ops only; the symbol itself is still left.
    EXPECT_THAT(visitor->seen, ElementsAre("paint symbol", "leave"));

    ExpectReport("pbStop");
    EXPECT_EQ(visitable->Accept(visitor.Get(), nullptr), E_POINTER);
}

// --- the stream block ---

TEST_F(PaintSymbolObjectTest, TheBlockIsVersionBaseBlockAndOpCollection) {
    AddOp(RealFill(Rgb(1, 2, 3)).Get());
    AddEmptySlot();
    // Enabled is the default, so switching it off gives the flag a stored value that differs from
    // a new symbol's.
    ASSERT_EQ(symbol->put_Enabled(VARIANT_FALSE), S_OK);
    const std::vector<uint8_t> bytes = BytesOf(Saved(symbol.Get()).Get());
    const std::vector<uint8_t> head = {
        1, 0,  // version
        2, 0,  // symbol base block: version, enabled, no effect
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 1, 0, 1, 0,  // op-collection block and collection versions
        2, 0, 0, 0,                    // two slots
    };
    // Makes sure there is more than one 16-byte identifier behind the head, so that reading the
    // GUID and stepping back 16 bytes from the end both stay inside the data.
    ASSERT_GT(bytes.size(), head.size() + 16);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    // The fill's class identifier leads its object; the empty slot is the
    // null object at the end.
    GUID stored{};
    // Copied out instead of read through a cast pointer, since bytes at this offset need not be
    // aligned for a GUID.
    std::memcpy(&stored, bytes.data() + head.size(), sizeof stored);
    EXPECT_EQ(stored, CLSID_ZKRSimpleFillOp);
    EXPECT_TRUE(std::all_of(bytes.end() - 16, bytes.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(PaintSymbolObjectTest, ARoundTripKeepsTheOpsTheEffectAndTheFlag) {
    // Real ops are used because they must write themselves and be created again from their class
    // identifiers on loading.
    AddOp(RealFill(Rgb(10, 20, 30)).Get());
    AddOp(RealStroke(Rgb(40, 50, 60), 2.5).Get());
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(7, 0);
    ASSERT_EQ(symbol->putref_GeometricEffect(effect.Get()), S_OK);

    // As an object: the class identifier, then the block.
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(Qon::SaveObject(stream.Get(), symbol.Get()), S_OK);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ComPtr<IZKRPaintSymbol> loaded;
    ASSERT_EQ(Qon::LoadObjectAs(stream.Get(), loaded.Put()), S_OK);
    ASSERT_TRUE(loaded);
    // Saving both symbols again and comparing the bytes covers everything the block stores,
    // including parts that have no check of their own here.
    EXPECT_EQ(BytesOf(Saved(loaded.Get()).Get()), BytesOf(Saved(symbol.Get()).Get()));
    double width = 0;
    EXPECT_EQ(loaded->QueryWidth(&width), S_OK);
    // The width is the one given to the stroke, so it shows that the second op came back with its
    // data and not only its class.
    EXPECT_EQ(width, 2.5);
    ComPtr<IZKRGeometricEffect> loadedEffect;
    ASSERT_EQ(loaded->get_GeometricEffect(loadedEffect.Put()), S_OK);
    ASSERT_TRUE(loadedEffect);
    EXPECT_EQ(static_cast<ZKR::ReferenceGeometricEffect*>(loadedEffect.Get())->OffsetX(), 7);
}

TEST_F(PaintSymbolObjectTest, NewerBlocksAreRefusedAndVersionZeroLoads) {
    std::vector<uint8_t> block = {0, 0, 2, 0, 1};
    // Sixteen zero bytes stand where the effect would be, a null object. The block is 21 bytes
    // long at this point.
    block.resize(block.size() + 16, 0);
    const std::vector<uint8_t> collection = {1, 0, 1, 0, 0, 0, 0, 0};
    block.insert(block.end(), collection.begin(), collection.end());
    // An op is in place before loading, so the count of 0 afterwards shows that a load replaces
    // the old ops and does not append to them.
    Add({TestPaintOp::Fill("F")});
    EXPECT_EQ(Load(block), S_OK);
    LONG count = -1;
    EXPECT_EQ(symbol->get_LayerCount(&count), S_OK);
    EXPECT_EQ(count, 0);

    std::vector<uint8_t> newer = block;
    newer[0] = 2;
    EXPECT_EQ(Load(newer), ZKR_E_STREAMVERSION);
    std::vector<uint8_t> newerCollection = block;
    // 2 bytes of version, 3 of base block and 16 of null effect lead to index 21, the first byte
    // of the collection part. Its version is checked separately from the symbol's.
    newerCollection[2 + 3 + 16] = 2;
    EXPECT_EQ(Load(newerCollection), ZKR_E_STREAMVERSION);
    // Four bytes end right before the enabled flag. Only failure is required, not a particular
    // code.
    std::vector<uint8_t> truncated(block.begin(), block.begin() + 4);
    EXPECT_TRUE(FAILED(Load(truncated)));
}

TEST_F(PaintSymbolObjectTest, ALoadDropsThePairSetUpForTheOldOps) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")});
    ASSERT_EQ(symbol->SetupCanvas(canvas.Get()), S_OK);
    ComPtr<IZKRPaintSymbol> other;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, other.Put()), S_OK);
    ComPtr<IZKRPaintingOpCollection> otherOps;
    ASSERT_EQ(other->get_PaintingOpCollection(otherOps.Put()), S_OK);
    // Stroke before fill is an order that cannot be bundled, so a combined paint after the load
    // could only come from the old pair.
    ASSERT_EQ(otherOps->Add(RealStroke(Rgb(1, 1, 1), 1).Get()), S_OK);
    ASSERT_EQ(otherOps->Add(RealFill(Rgb(2, 2, 2)).Get()), S_OK);
    ASSERT_EQ(QueryAs<IPersistStream>(symbol.Get())->Load(Saved(other.Get()).Get()), S_OK);
    canvas->ClearCalls();
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), -1), S_OK);
    // The old stroke logged nothing beyond its part in SetupCanvas: the draw did not reach it.
    EXPECT_THAT(doubles[1]->Lines(), ElementsAre("S.CanBeBundled", "S.SetupCanvas"));
    // The loaded ops paint singly in collection order, the stroke's outline first and the fill
    // second.
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}),
                ElementsAre("DrawPath(square, 2)", "DrawPath(square, 1)"));
}

TEST_F(PaintSymbolObjectTest, DirtyFollowsTheOps) {
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(symbol.Get());
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ComPtr<IZKRSimpleFillOp> fill = RealFill(Rgb(1, 2, 3));
    AddOp(fill.Get());
    EXPECT_EQ(persist->IsDirty(), S_OK);
    // Called for its effect on the flag; the returned stream is dropped.
    Saved(symbol.Get());
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ComPtr<IZKRPattern> pattern;
    ASSERT_EQ(fill->get_Pattern(pattern.Put()), S_OK);
    // The colour changes inside the fill's pattern, without a call on the symbol. IsDirty
    // therefore has to ask down through its ops, as a flag set only by the symbol's own setters
    // would miss this.
    ASSERT_EQ(QueryAs<IZKRSolidPattern>(pattern.Get())->SetColor(Rgb(9, 9, 9).Get()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    ULARGE_INTEGER size{};
    EXPECT_EQ(persist->GetSizeMax(&size), E_NOTIMPL);
}

}  // namespace
}  // namespace ZKRTest
