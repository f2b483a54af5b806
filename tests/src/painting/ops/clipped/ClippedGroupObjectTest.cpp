// The clipped group as an object: its class record, interfaces and
// defaults, persistence, copies, visiting, the nesting bound, and its place
// in a paint symbol's op walk.
#include "ClippedGroupTestSupport.h"
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/persist/MemoryStream.h"
#include "module/ModuleEntry.h"
#include "qoncore/Stream.h"
#include "support/painting/RecordingVisitor.h"
#include "support/visitors/TestSymbols.h"

namespace ZKRTest {
namespace {

// A stream has one position for reading and writing, so after a save it stands at the end and a
// load would find nothing. The null last argument says that the new position is not wanted.
void Rewind(IStream* stream) {
    LARGE_INTEGER start{};
    EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
}

// Tests use this to hand a load a block written by hand, including one that breaks off in the
// middle of a field.
ComPtr<IStream> StreamOn(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
    return stream;
}

// At most 4096 bytes are fetched, and the vector is then cut to the number really read. The stream
// is rewound before and after, so its position on entry does not matter and it can be read again.
// A longer block would be compared only by its first 4096 bytes.
std::vector<uint8_t> BytesOf(IStream* stream) {
    std::vector<uint8_t> bytes(4096);
    Rewind(stream);
    ULONG read = 0;
    stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    bytes.resize(read);
    Rewind(stream);
    return bytes;
}

LONG CountOf(IZKRCollection* collection) {
    // The count starts at -1, so a call that fails or leaves it unwritten cannot pass for an empty
    // collection.
    LONG count = -1;
    EXPECT_EQ(collection->get_Count(&count), S_OK);
    return count;
}

// The group is made through the module's class factory instead of the CreateInstanceAs helper, so
// the class record itself is tested. The factory is asked for the general op interface, and the
// other interfaces are then queried from that pointer.
TEST_F(ClippedGroupTest, ClassRecord23MakesTheGroup) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRClippedPaintingOpGroup, iid_of<IClassFactory>(),
                                         reinterpret_cast<void**>(factory.Put())),
              S_OK);
    ComPtr<IZKRPaintingOp> op;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRPaintingOp>(),
                                      reinterpret_cast<void**>(op.Put())),
              S_OK);
    for (const IID& iid : {iid_of<IZKRClippedPaintingOpGroup>(), iid_of<IMarshal>(),
                           iid_of<IZKRCollectionItemInternal>(), iid_of<IZKRVisitable>(),
                           iid_of<IPersistStream>(), iid_of<IPersist>(), iid_of<IClone>()}) {
        ComPtr<IUnknown> itf;
        EXPECT_EQ(op->QueryInterface(iid, reinterpret_cast<void**>(itf.Put())), S_OK);
    }
    // It is no simple op: a hatch or another group cannot hold it.
    EXPECT_FALSE(QueryAs<IZKRSimplePaintingOp>(op.Get()));
}

TEST_F(ClippedGroupTest, DefaultsAndProperties) {
    // Here and below, each out value starts as something other than the expected default, so a
    // getter that returns S_OK without writing fails the test.
    zoltZKRPaintingOp type = zoltZKRPaintingOpFill;
    EXPECT_EQ(group->get_Type(&type), S_OK);
    EXPECT_EQ(type, zoltZKRPaintingOpComposite);
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(group->get_Enabled(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // The answer lies in the return code, so a null out pointer is allowed. It is S_OK although no
    // clipping symbol is set, and the tests that nest a group in a paint symbol build on that.
    EXPECT_EQ(group->HasClipping(nullptr), S_OK);
    zoltZKRSymbolClippingType clipping = zoltZKRSymbolClippingOutside;
    EXPECT_EQ(group->get_ClippingType(&clipping), S_OK);
    EXPECT_EQ(clipping, zoltZKRSymbolClippingInside);
    ComPtr<IZKRBasicPaintSymbol> symbol;
    EXPECT_EQ(group->get_ClippingSymbol(symbol.Put()), S_OK);
    EXPECT_FALSE(symbol);
    EXPECT_EQ(CountOf(ops.Get()), 0);
    // This call also accepts null. S_FALSE is right for a new group, which has neither a symbol
    // nor an op.
    EXPECT_EQ(group->IsVisible(nullptr), S_FALSE);

    Type(42);  // kept as it is
    EXPECT_EQ(group->get_ClippingType(&clipping), S_OK);
    EXPECT_EQ(ULONG(clipping), 42u);
    // The flag is normalized and not stored raw: 2 goes in and VARIANT_TRUE, which is -1, comes
    // out.
    ASSERT_EQ(group->put_Enabled(2), S_OK);
    EXPECT_EQ(group->get_Enabled(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    ASSERT_EQ(group->put_Enabled(VARIANT_FALSE), S_OK);
    // A disabled group answers S_FALSE and not S_OK, so callers can read the flag from the return
    // code alone.
    EXPECT_EQ(group->get_Enabled(&flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);

    // The collection's references are references on the group: it lives
    // on through the collection alone.
    ComPtr<IZKRSimplePaintingOpCollection> collection = ops;
    // The local collection pointer is taken before these two are dropped. From here on it is the
    // only reference the test holds.
    ops = nullptr;
    group = nullptr;
    // Adding an op uses the state behind the collection after the group pointer is gone. If the
    // collection's references did not count for the group, this would touch released memory.
    EXPECT_EQ(collection->Add(RealFill().Get()), S_OK);
    EXPECT_EQ(CountOf(collection.Get()), 1);
    collection = nullptr;
}

TEST_F(ClippedGroupTest, NullArgumentsAreReportedByName) {
    // The texts stand in the order of the calls below, one for each call. "pType" appears twice
    // because get_Type and get_ClippingType use the same argument name.
    const char* texts[] = {"pType",
                           "ppiEffect",
                           "pGraphicStateMask",
                           "ppiCollection",
                           "ppiClippingSymbol",
                           "pType",
                           "pValue",
                           "factor",
                           "piCanvas && piPath",
                           "pTestPoint",
                           "pRect",
                           "piOutlinePath",
                           "piTestPath",
                           "ppiCopy",
                           "pbStop"};
    for (const char* text : texts)
        ExpectReport(text);
    double value = 0.0;
    EXPECT_EQ(group->get_Type(nullptr), E_POINTER);
    EXPECT_EQ(group->get_GeometricEffect(nullptr), E_POINTER);
    EXPECT_EQ(group->QueryModifiedGSFlags(nullptr), E_POINTER);
    EXPECT_EQ(group->get_Collection(nullptr), E_POINTER);
    EXPECT_EQ(group->get_ClippingSymbol(nullptr), E_POINTER);
    EXPECT_EQ(group->get_ClippingType(nullptr), E_POINTER);
    // The two calls swap the null, so each out pointer is shown to be checked by itself and
    // reported under its own name.
    EXPECT_EQ(group->QueryInflateCoefs(0.0, &value, nullptr), E_POINTER);
    EXPECT_EQ(group->QueryInflateCoefs(0.0, nullptr, &value), E_POINTER);
    // Canvas and path share one check and therefore one report text, so the report does not say
    // which of them was null. Here it is the path.
    EXPECT_EQ(group->PaintPath(canvas.Get(), nullptr, nullptr, 0.0), E_POINTER);
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(group->HitTestPath(nullptr, 0.0, canvas.Get(), square.Get(), &result), E_POINTER);
    EXPECT_EQ(group->QueryPathBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), nullptr),
              E_POINTER);
    EXPECT_EQ(group->QueryOutline(nullptr, canvas.Get(), square.Get(), nullptr), E_POINTER);
    EXPECT_EQ(group->IntersectTestPath(nullptr, 0.0, canvas.Get(), square.Get(), 0, &result),
              E_POINTER);
    EXPECT_EQ(group->Duplicate(nullptr), E_POINTER);
    // The visitor is a real object, which leaves the stop flag as the only null argument of the
    // Accept call.
    const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    EXPECT_EQ(QueryAs<IZKRVisitable>(group.Get())->Accept(visitor.Get(), nullptr), E_POINTER);
}

// These helpers speak to IPersistStream directly, so a test sees the group's own block without the
// class information that a framework save needs to recreate the object.
class ClippedGroupPersistTest : public ClippedGroupTest {
protected:
    // The stream comes back rewound, so it can be passed to LoadInto or BytesOf at once.
    ComPtr<IStream> Saved() {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        EXPECT_EQ(QueryAs<IPersistStream>(group.Get())->Save(stream.Get(), TRUE), S_OK);
        Rewind(stream.Get());
        return stream;
    }
    // The block is loaded into an object that already exists, which shows what a load overwrites
    // and what it leaves alone.
    HRESULT LoadInto(IZKRClippedPaintingOpGroup* target, IStream* stream) {
        return QueryAs<IPersistStream>(target)->Load(stream);
    }
};

TEST_F(ClippedGroupPersistTest, TheDefaultBlockIsVersionEnabledTypeOpsAndNoSymbol) {
    // The default block is 31 bytes long: 2 + 1 + 4 + 8 + 16. The comparison is exact, so any
    // change to the order or width of a field shows up here, and streams written earlier would no
    // longer load.
    const std::vector<uint8_t> expected = {
        1, 0,                                            // version
        1,                                               // enabled
        0, 0, 0, 0,                                      // clipping type
        1, 0, 1, 0, 0, 0, 0, 0,                          // op-collection block: two versions, no op
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // no symbol
    };
    EXPECT_EQ(BytesOf(Saved().Get()), expected);
}

TEST_F(ClippedGroupPersistTest, ALoadedGroupKeepsAllButItsEffect) {
    Clip(ClipSymbol().Get());
    Add(RealFill().Get());
    Add(RealStroke(3.0).Get());
    // The type and the enabled flag are moved off their defaults before the save. A load that
    // skipped them would leave the target's defaults in place and be noticed.
    Type(1);
    ASSERT_EQ(group->put_Enabled(VARIANT_FALSE), S_OK);
    ASSERT_EQ(group->putref_GeometricEffect(ZKR::ReferenceGeometricEffect::Create().Get()), S_OK);
    const ComPtr<IStream> stream = Saved();

    ComPtr<IZKRClippedPaintingOpGroup> loaded;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRClippedPaintingOpGroup, loaded.Put()), S_OK);
    // The target gets an effect of its own before the load. Otherwise an effect left alone could
    // not be told from one that was cleared.
    ASSERT_EQ(loaded->putref_GeometricEffect(ZKR::ReferenceGeometricEffect::Create().Get()), S_OK);
    ASSERT_EQ(LoadInto(loaded.Get(), stream.Get()), S_OK);

    EXPECT_EQ(loaded->get_Enabled(nullptr), S_FALSE);
    zoltZKRSymbolClippingType type = zoltZKRSymbolClippingInside;
    EXPECT_EQ(loaded->get_ClippingType(&type), S_OK);
    EXPECT_EQ(type, zoltZKRSymbolClippingOutside);
    ComPtr<IZKRSimplePaintingOpCollection> loadedOps;
    ASSERT_EQ(loaded->get_Collection(loadedOps.Put()), S_OK);
    // The count is asserted so that the two element reads below are known to be in range.
    ASSERT_EQ(CountOf(loadedOps.Get()), 2);
    ComPtr<IUnknown> first, second;
    ASSERT_EQ(loadedOps->get_ElementInternal(0, first.Put()), S_OK);
    ASSERT_EQ(loadedOps->get_ElementInternal(1, second.Put()), S_OK);
    EXPECT_TRUE(QueryAs<IZKRSimpleFillOp>(first.Get()));
    // The second element must be the stroke, so the order of the ops survives, and its width of
    // 3.0 shows that each op's own properties are stored as well.
    const ComPtr<IZKRSimpleStrokeOp> stroke = QueryAs<IZKRSimpleStrokeOp>(second.Get());
    ASSERT_TRUE(stroke);
    double width = 0.0;
    EXPECT_EQ(stroke->get_Width(&width), S_OK);
    EXPECT_EQ(width, 3.0);
    ComPtr<IZKRBasicPaintSymbol> symbol;
    ASSERT_EQ(loaded->get_ClippingSymbol(symbol.Put()), S_OK);
    EXPECT_TRUE(QueryAs<IZKRPaintSymbol>(symbol.Get()));
    // The effect is neither written nor read: the one the group held is gone.
    ComPtr<IZKRGeometricEffect> effect;
    EXPECT_EQ(loaded->get_GeometricEffect(effect.Put()), S_OK);
    EXPECT_TRUE(effect);  // Load leaves it alone

    // Read back through the framework, as a fresh object: no effect.
    ComPtr<IStream> objectStream;
    ASSERT_EQ(ZKR::CreateMemoryStream(objectStream.Put()), S_OK);
    // The framework save lets the reader create the object itself. No earlier target can lend it
    // an effect, so an empty effect here proves that none was written.
    ASSERT_EQ(Qon::SaveObject(objectStream.Get(), group.Get()), S_OK);
    Rewind(objectStream.Get());
    ComPtr<IZKRClippedPaintingOpGroup> fresh;
    ASSERT_EQ(Qon::LoadObjectAs<IZKRClippedPaintingOpGroup>(objectStream.Get(), fresh.Put()), S_OK);
    ASSERT_TRUE(fresh);
    ComPtr<IZKRGeometricEffect> none;
    EXPECT_EQ(fresh->get_GeometricEffect(none.Put()), S_OK);
    EXPECT_FALSE(none);
}

TEST_F(ClippedGroupPersistTest, NewerVersionsAndShortClippingTypesAreRefused) {
    // The bytes after the version form a valid enabled flag and clipping type, so the refusal can
    // come only from the version being 2. It has its own error code, unlike a stream that ends
    // early.
    EXPECT_EQ(LoadInto(group.Get(), StreamOn({2, 0, 1, 0, 0, 0, 0}).Get()), ZKR_E_STREAMVERSION);
    // Three bytes of the clipping type, then the stream ends.
    EXPECT_EQ(LoadInto(group.Get(), StreamOn({1, 0, 1, 1, 0, 0}).Get()), E_FAIL);
    // Truncated before the enabled byte.
    EXPECT_EQ(LoadInto(group.Get(), StreamOn({1, 0}).Get()), E_FAIL);
}

TEST_F(ClippedGroupTest, DuplicateCopiesDeeplyWithoutTheEffect) {
    const ComPtr<IZKRPaintSymbol> symbol = ClipSymbol();
    Clip(symbol.Get());
    const ComPtr<IZKRSimpleFillOp> fill = RealFill();
    Add(fill.Get());
    Type(1);
    ASSERT_EQ(group->put_Enabled(VARIANT_FALSE), S_OK);
    // The source really holds an effect, so its absence from the copy at the end means something.
    ASSERT_EQ(group->putref_GeometricEffect(ZKR::ReferenceGeometricEffect::Create().Get()), S_OK);
    ComPtr<IZKRPaintingOp> copyOp;
    ASSERT_EQ(group->Duplicate(copyOp.Put()), S_OK);
    const ComPtr<IZKRClippedPaintingOpGroup> copy =
        QueryAs<IZKRClippedPaintingOpGroup>(copyOp.Get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_Enabled(nullptr), S_FALSE);
    zoltZKRSymbolClippingType type = zoltZKRSymbolClippingInside;
    EXPECT_EQ(copy->get_ClippingType(&type), S_OK);
    EXPECT_EQ(type, zoltZKRSymbolClippingOutside);
    ComPtr<IZKRBasicPaintSymbol> copiedSymbol;
    ASSERT_EQ(copy->get_ClippingSymbol(copiedSymbol.Put()), S_OK);
    ASSERT_TRUE(copiedSymbol);
    // The pointers are compared as the same interface type. Different pointers show that the
    // symbol was copied and not shared, so a later change to one group's symbol does not reach the
    // other.
    EXPECT_NE(copiedSymbol.Get(), static_cast<IZKRBasicPaintSymbol*>(symbol.Get()));
    ComPtr<IZKRSimplePaintingOpCollection> copiedOps;
    ASSERT_EQ(copy->get_Collection(copiedOps.Put()), S_OK);
    ASSERT_EQ(CountOf(copiedOps.Get()), 1);
    ComPtr<IUnknown> copiedFill;
    ASSERT_EQ(copiedOps->get_ElementInternal(0, copiedFill.Put()), S_OK);
    // The same holds one level down: the collection is new, and so is the op inside it.
    EXPECT_NE(copiedFill.Get(), static_cast<IUnknown*>(fill.Get()));
    ComPtr<IZKRGeometricEffect> effect;
    EXPECT_EQ(copy->get_GeometricEffect(effect.Put()), S_OK);
    EXPECT_FALSE(effect);
}

TEST_F(ClippedGroupTest, FailingCopiesOfTheOpsAreReturned) {
    Clip(ClipSymbol().Get());
    const ComPtr<TestPaintOp> op = TestPaintOp::Fill("A");
    op->failures["Duplicate"] = E_ABORT;
    Add(op);
    // The out pointer starts as a non-null dummy that is never dereferenced, so the test can see
    // it being set to null on failure. A raw pointer is used because a ComPtr would try to release
    // the dummy.
    IZKRPaintingOp* copy = reinterpret_cast<IZKRPaintingOp*>(1);
    EXPECT_EQ(group->Duplicate(&copy), E_ABORT);
    EXPECT_EQ(copy, nullptr);
}

TEST_F(ClippedGroupTest, AcceptWalksTheOpsButNotTheClippingSymbol) {
    Clip(ClipSymbol().Get());
    Add(TestPaintOp::Fill("A"));
    Add(TestPaintOp::Stroke("B"));
    const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    short stop = VARIANT_TRUE;
    ASSERT_EQ(QueryAs<IZKRVisitable>(group.Get())->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    // The first "op" and the last "leave" belong to the group itself, and the two pairs between
    // them to A and B. The clipping symbol would add further entries if it were visited.
    EXPECT_THAT(visitor->seen, ElementsAre("op", "op", "leave", "op", "leave", "leave"));
}

TEST_F(ClippedGroupTest, ScaleReachesTheOps) {
    Clip(ClipSymbol().Get());
    const ComPtr<TestPaintOp> op = TestPaintOp::Stroke("A");
    Add(op);
    ASSERT_EQ(group->Scale(2.5), S_OK);
    // The group has no size of its own to check here, so the test op records the factor it was
    // given: 2.5 must arrive unchanged.
    EXPECT_EQ(op->scale, 2.5);
}

// A paint symbol holding the group as one of its ops: the group clips, so
// the symbol does, and the group is invisible; copies and saves still run
// round the cycle.
class ClippedGroupCycleTest : public ClippedGroupTest {
protected:
    void SetUp() override {
        // The base runs first because the group, the canvas and the helpers used below come from
        // it.
        ClippedGroupTest::SetUp();
        Add(RealFill().Get());
        symbol = ClipSymbol();
        ComPtr<IZKRPaintingOpCollection> symbolOps;
        ASSERT_EQ(symbol->get_PaintingOpCollection(symbolOps.Put()), S_OK);
        ASSERT_EQ(symbolOps->Add(group.Get()), S_OK);
        // This closes the ring. The symbol already holds the group through its op collection, and
        // now the group holds the symbol, so reference counting alone can no longer free either.
        Clip(symbol.Get());
        canvas->ClearCalls();
    }
    void TearDown() override {
        // The cycle is broken so that both are released.
        group->putref_ClippingSymbol(nullptr);
        symbol = nullptr;
        // The base is torn down last, since the lines above still need its group.
        ClippedGroupTest::TearDown();
    }
    ComPtr<IZKRPaintSymbol> symbol;
};

TEST_F(ClippedGroupCycleTest, DuplicateAndSaveEndAtTheBoundAndTheDrawShowsNothing) {
    // Two reports are expected, one from Duplicate and one from Save. The draw adds none: the
    // symbol is found to clip by itself, so the group counts as invisible and the ring is not
    // followed.
    ExpectReport("nesting depth");
    ExpectReport("nesting depth");
    // The dummy value shows that a copy given up deep in the ring still sets the caller's pointer
    // to null.
    IZKRPaintingOp* copy = reinterpret_cast<IZKRPaintingOp*>(1);
    EXPECT_EQ(group->Duplicate(&copy), E_FAIL);
    EXPECT_EQ(copy, nullptr);
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    EXPECT_EQ(QueryAs<IPersistStream>(group.Get())->Save(stream.Get(), TRUE), E_FAIL);
    EXPECT_EQ(Paint(), S_OK);
    EXPECT_THAT(canvas->CallsOf({"BeginClip", "BeginGroup", "DrawPath"}), IsEmpty());
    // Every level must give its depth back while the failure travels up. A count left above zero
    // would make later, harmless calls reach the bound too early.
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
}

// A clipping symbol that draws by painting a group, never clipping by
// itself: holding the group, it leads each draw back into it.
class LoopSymbol
    : public zolt::test::TestObject<LoopSymbol, zolt::test::SymbolPart<IZKRBasicPaintSymbol>> {
public:
    // This is an owning reference. Once the symbol is set as the group's clipping symbol the two
    // keep each other alive, so a test has to clear it before it ends.
    ComPtr<IZKRPaintingOp> op;

    // This answer and the one from HasClipping let the group pass its visibility test. Without
    // them the draw would stop at the first level and the bound would never be reached.
    HRESULT IsVisible(SHORT* visible) override {
        *visible = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT HasClipping(SHORT* clipping) override {
        *clipping = VARIANT_FALSE;
        return S_FALSE;
    }
    HRESULT SetupCanvas(IZKRCanvas*) override { return S_OK; }
    // The same canvas and path are handed on, so every level repeats the work of the one above it.
    // The group's error is returned as it is, which lets the failure climb back through all
    // levels.
    HRESULT DrawZKRPath(IZKRCanvas* canvas, IZKRPath* path, LONG) override {
        return op->PaintPath(canvas, path, nullptr, 0.0);
    }
    ZOLT_TEST_NOTIMPL(ApplyPattern, IZKRColor*)
    ZOLT_TEST_NOTIMPL(QueryPattern, IZKRColor**)
    ZOLT_TEST_NOTIMPL(ApplyWidth, double)
    ZOLT_TEST_NOTIMPL(QueryWidth, double*)
    ZOLT_TEST_NOTIMPL(ApplyFillSize, double)
    ZOLT_TEST_NOTIMPL(QueryFillSize, double*)
    ZOLT_TEST_NOTIMPL(ApplyFillRotation, double)
};

TEST_F(ClippedGroupTest, ADrawLeadingBackEndsAtTheBoundWithTheCanvasTidy) {
    ExpectReport("nesting depth");
    Add(RealFill().Get());
    const ComPtr<LoopSymbol> loop = MakeComObject<LoopSymbol>();
    // The loop is complete only after the Clip call below: the group draws the symbol to make its
    // clip, and the symbol paints the group.
    loop->op = group;
    Clip(loop.Get());
    canvas->ClearCalls();
    EXPECT_EQ(Paint(), E_FAIL);
    // Every level opened its clip and closed it again; none painted its
    // fill. The deepest level is refused in its visibility test, one level
    // below its draw.
    EXPECT_EQ(canvas->CallsOf({"BeginClip"}).size(), size_t(ZKR::kMaxNestingDepth - 1));
    // The symbol is drawn before the group's own ops, and its failure ends each level, so no level
    // gets as far as its fill.
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}), IsEmpty());
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    // Clearing the pointer breaks the ring of references. Otherwise the group and the symbol would
    // both outlive the test.
    loop->op = nullptr;
}

TEST_F(ClippedGroupTest, APaintSymbolDrawsTheGroupThroughItsOpWalk) {
    Clip(ClipSymbol().Get());
    Add(RealStroke(1.0).Get());
    ComPtr<IZKRPaintSymbol> symbol;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
    ComPtr<IZKRPaintingOpCollection> symbolOps;
    ASSERT_EQ(symbol->get_PaintingOpCollection(symbolOps.Put()), S_OK);
    // A fill directly before the group: the composite never pairs with it.
    ASSERT_EQ(symbolOps->Add(RealFill().Get()), S_OK);
    ASSERT_EQ(symbolOps->Add(group.Get()), S_OK);
    canvas->ClearCalls();
    ASSERT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), -1), S_OK);
    // The symbol's fill paints alone with operation 1, then the group makes its clip and its
    // stroke paints with 2. A wrong pairing of the two would show as a draw with operation 3 or as
    // a missing first draw.
    EXPECT_THAT(canvas->CallsOf({"BeginClip", "BeginGroup", "DrawPath"}),
                ElementsAre("DrawPath(square, 1)", "BeginClip(3)", "BeginGroup(0)",
                            "DrawPath(path, 1)", "DrawPath(square, 2)"));
    symbolOps = nullptr;
    symbol = nullptr;
}

}  // namespace
}  // namespace ZKRTest
