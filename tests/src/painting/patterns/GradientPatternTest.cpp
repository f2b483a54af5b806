// The gradient pattern as an object: its defaults and interfaces, the
// checks of its setters, scaling, copying, visiting and its stream block.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "GradientTestSupport.h"
#include "com/Instance.h"
#include "core/nesting/NestingGuard.h"
#include "core/visitors/ZKRVisitorApplyPattern.h"
#include "core/visitors/ZKRVisitorQueryPattern.h"
#include "engine/Results.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/persist/MemoryStream.h"
#include "module/ModuleEntry.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

using ZKR::ZKRGradientPattern;

// A failed creation only records an expectation, so the caller can get a null colour and the test
// still runs on.
ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(r, g, b, 255, color.Put()), S_OK);
    return color;
}

// Both objects have to offer IClone. The answer starts as VARIANT_FALSE, so a call that fails
// without writing it counts as unequal.
bool Equal(IUnknown* a, IUnknown* b) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(QueryAs<IClone>(a)->IsEqual(QueryAs<IClone>(b).Get(), &equal), S_OK);
    return equal == VARIANT_TRUE;
}

// Gathers the simple properties into one value, so that one comparison checks them all. The
// doubles are compared exactly, and the ramp is not part of it: tests look at that separately
// through RampOf. Brace initialisers follow the field order, with the units before the intervals.
struct Properties {
    zoltZKRGradientType type;
    double rotation;
    double size;
    zoltZKRUnits units;
    int intervals;
    bool operator==(const Properties&) const = default;
};

// Size and units come from one getter, the other three properties from one getter each. A failing
// getter is recorded and leaves its field at zero.
Properties Read(IZKRGradientPattern* pattern) {
    Properties p{};
    EXPECT_EQ(pattern->get_GradientType(&p.type), S_OK);
    EXPECT_EQ(pattern->get_Rotation(&p.rotation), S_OK);
    EXPECT_EQ(pattern->GetGradientSize(&p.size, &p.units), S_OK);
    EXPECT_EQ(pattern->get_IntervalCount(&p.intervals), S_OK);
    return p;
}

class GradientPatternTest : public ModuleTest {
protected:
    // Creates through the class id and hands out the interface. Tests that need the texture flag,
    // the colour array or the transformation use NewGradient instead.
    ComPtr<IZKRGradientPattern> Create() {
        ComPtr<IZKRGradientPattern> pattern;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRGradientPattern, pattern.Put()), S_OK);
        return pattern;
    }
    // A fixed ramp of red and blue.
    ComPtr<IZKRColorRamp> Ramp() {
        ComPtr<IZKRColorArray> colors;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRColorArray, colors.Put()), S_OK);
        EXPECT_EQ(colors->AppendColor(Rgb(255, 0, 0).Get()), S_OK);
        EXPECT_EQ(colors->AppendColor(Rgb(0, 0, 255).Get()), S_OK);
        ComPtr<IZKRFixedColorRamp> ramp;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRFixedColorRamp, ramp.Put()), S_OK);
        EXPECT_EQ(ramp->putref_Colors(colors.Get()), S_OK);
        return ComPtr<IZKRColorRamp>(ramp);
    }
    // Type 3, rotation 0.5, absolute size 2.5, 7 intervals, with a ramp.
    ComPtr<IZKRGradientPattern> Rich() {
        // Every value set here differs from that of a new pattern (linear, 0.0, 0.75 relative, 0
        // intervals, no ramp), so a property lost in a copy or a load shows up.
        auto pattern = Create();
        EXPECT_EQ(pattern->put_GradientType(zoltZKRGradientBuffered), S_OK);
        EXPECT_EQ(pattern->put_Rotation(0.5), S_OK);
        // 2.5 is accepted only because the units are absolute; as a relative size it would lie
        // above the limit of 1.
        EXPECT_EQ(pattern->SetGradientSize(2.5, zoltZKRUnitsAbsolute), S_OK);
        EXPECT_EQ(pattern->put_IntervalCount(7), S_OK);
        // The temporary ramp pointer is released at the end of this statement; from then on the
        // pattern's own reference keeps the ramp alive.
        EXPECT_EQ(pattern->putref_ColorRamp(Ramp().Get()), S_OK);
        return pattern;
    }
    static ComPtr<IZKRColorRamp> RampOf(IZKRGradientPattern* pattern) {
        ComPtr<IZKRColorRamp> ramp;
        EXPECT_EQ(pattern->get_ColorRamp(ramp.Put()), S_OK);
        return ramp;
    }
    // IsDirty answers S_OK for changed and S_FALSE for unchanged. Both are success codes, so the
    // comparison has to be with S_OK and not with SUCCEEDED.
    static bool Dirty(IUnknown* object) {
        return QueryAs<IPersistStream>(object)->IsDirty() == S_OK;
    }
    // Saves with the clear-dirty argument TRUE, so the object counts as unchanged afterwards. A
    // test that needs the dirty flag must look at it before calling this.
    static ComPtr<IStream> Saved(IUnknown* object) {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        EXPECT_EQ(QueryAs<IPersistStream>(object)->Save(stream.Get(), TRUE), S_OK);
        // Save leaves the stream position behind the last byte. Without the move back to the
        // start, a following Load or BytesOf would find nothing to read.
        LARGE_INTEGER start{};
        EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
        return stream;
    }
    // Reads up to 4096 bytes in a single call, which is ample for a block without a ramp; a longer
    // stream would be cut there. Asking for more than the stream holds may answer S_FALSE, hence
    // SUCCEEDED.
    static std::vector<uint8_t> BytesOf(IStream* stream) {
        std::vector<uint8_t> bytes(4096);
        ULONG read = 0;
        EXPECT_TRUE(SUCCEEDED(stream->Read(bytes.data(), ULONG(bytes.size()), &read)));
        // Cutting the buffer to the count read makes a comparison with Block check the length as
        // well as the content.
        bytes.resize(read);
        return bytes;
    }
    static ComPtr<IStream> Bytes(const std::vector<uint8_t>& bytes) {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
        return stream;
    }
    // Hands the result back instead of expecting S_OK, because some tests feed it blocks that must
    // be refused.
    static HRESULT Load(IUnknown* object, const std::vector<uint8_t>& bytes) {
        return QueryAs<IPersistStream>(object)->Load(Bytes(bytes).Get());
    }
};

// A block by hand: version, type, rotation, size, intervals, units, no ramp.
std::vector<uint8_t> Block(int16_t version, uint32_t type, double rotation, double size,
                           int32_t intervals, uint32_t units) {
    std::vector<uint8_t> bytes;
    // Appends the raw bytes of each field one after the other, so there is no padding behind the
    // two-byte version as there would be in a struct. The fields take 2 + 4 + 8 + 8 + 4 + 4 = 30
    // bytes, and the ramp's class id brings the block to 46.
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    put(&version, 2);
    put(&type, 4);
    put(&rotation, 8);
    put(&size, 8);
    put(&intervals, 4);
    put(&units, 4);
    bytes.resize(bytes.size() + 16, 0);  // GUID_NULL: no ramp
    return bytes;
}

TEST_F(GradientPatternTest, ANewPatternIsAnInvisibleLinearGradientWithoutRamp) {
    const auto pattern = Create();
    EXPECT_EQ(Read(pattern.Get()),
              (Properties{zoltZKRGradientLinear, 0.0, 0.75, zoltZKRUnitsRelative, 0}));
    EXPECT_FALSE(RampOf(pattern.Get()));
    zoltZKRPatternType type = zoltZKRPatternType(0);
    EXPECT_EQ(pattern->get_Type(&type), S_OK);
    EXPECT_EQ(type, 0x8300001);
    // The variable starts at the opposite value, so the check below fails unless IsVisible really
    // writes it.
    short visible = VARIANT_TRUE;
    // S_FALSE is a success code: a caller that tests only with SUCCEEDED would take this pattern
    // for a visible one.
    EXPECT_EQ(pattern->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
    // The out pointer is optional here, unlike in the getters of
    // NullPointersAreReportedAndRefused, since the result code already carries the answer.
    EXPECT_EQ(pattern->IsVisible(nullptr), S_FALSE);
    EXPECT_FALSE(Dirty(pattern.Get()));

    const auto direct = NewGradient();
    // The texture flag and the persistence flag are separate: a new pattern needs its texture
    // built, yet has nothing to save.
    EXPECT_TRUE(direct->TextureDirty());
    EXPECT_TRUE(direct->AllOpaque());
    EXPECT_FALSE(direct->ColorArray());
    EXPECT_TRUE(direct->Transformation().IsIdentity());
}

TEST_F(GradientPatternTest, ARampMakesThePatternVisible) {
    const auto pattern = Create();
    ASSERT_EQ(pattern->putref_ColorRamp(Ramp().Get()), S_OK);
    short visible = VARIANT_FALSE;
    EXPECT_EQ(pattern->IsVisible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
    // Setting a ramp counts as a change to be saved.
    EXPECT_TRUE(Dirty(pattern.Get()));
}

TEST_F(GradientPatternTest, ThePatternAnswersItsInterfacesAndItsClassRecord) {
    const auto pattern = Create();
    IZKRGradientPattern* main = pattern.Get();
    // The queried pointer must be the very base of the gradient interface. A second base of the
    // same type in the object would give another address.
    EXPECT_EQ(QueryAs<IZKRCustomPattern>(main).Get(), static_cast<IZKRCustomPattern*>(main));
    EXPECT_EQ(QueryAs<IZKRPattern>(main).Get(), static_cast<IZKRPattern*>(main));
    EXPECT_TRUE(QueryAs<IZKRVisitable>(main));
    EXPECT_TRUE(QueryAs<IMarshal>(main));
    EXPECT_TRUE(QueryAs<IClone>(main));
    EXPECT_TRUE(QueryAs<IPersist>(main));
    // A query for an interface of another pattern kind has to come back empty.
    EXPECT_FALSE(QueryAs<IZKRSolidPattern>(main));
    CLSID clsid{};
    EXPECT_EQ(QueryAs<IPersistStream>(main)->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRGradientPattern);

    // Takes the module's own route: the class object for the id first, then an instance from its
    // factory, with a null outer object because nothing is aggregated.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRGradientPattern, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRGradientPattern> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRGradientPattern>(), made.PutVoid()),
              S_OK);
    EXPECT_TRUE(made);
}

TEST_F(GradientPatternTest, GradientSizesAreCheckedAgainstTheirUnits) {
    struct Case {
        double size;
        zoltZKRUnits units;
        bool stored;
    };
    // The same 1.5 is refused as a relative size and stored as an absolute one, while -0.1 is
    // refused in both units. The relative range includes both of its ends, 0.0 and 1.0.
    const Case cases[] = {
        {1.5, zoltZKRUnitsRelative, false},  {-0.1, zoltZKRUnitsAbsolute, false},
        {-0.1, zoltZKRUnitsRelative, false}, {1.5, zoltZKRUnitsAbsolute, true},
        {1.0, zoltZKRUnitsRelative, true},   {0.0, zoltZKRUnitsRelative, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.units);
        const auto pattern = Create();
        if (!c.stored)
            ExpectReport("0");
        EXPECT_EQ(pattern->SetGradientSize(c.size, c.units), c.stored ? S_OK : E_INVALIDARG);
        // Neither -1 nor units 9 is an expected result, so the getter has to overwrite both.
        double size = -1;
        zoltZKRUnits units = zoltZKRUnits(9);
        ASSERT_EQ(pattern->GetGradientSize(&size, &units), S_OK);
        // A refused call changes neither value: after -0.1 absolute the pattern still has 0.75 and
        // relative units, so the check comes before either is stored.
        EXPECT_EQ(size, c.stored ? c.size : 0.75);
        EXPECT_EQ(units, c.stored ? c.units : zoltZKRUnitsRelative);
        // A refused size must not mark the pattern as changed either.
        EXPECT_EQ(Dirty(pattern.Get()), c.stored);
    }
}

TEST_F(GradientPatternTest, GradientTypesAboveSixAreRefusedWithoutAReport) {
    const auto pattern = NewGradient();
    // 7 is the first value above the range, and -1 makes sure that the check also catches values
    // below it.
    for (const auto type : {zoltZKRGradientType(7), zoltZKRGradientType(-1)}) {
        EXPECT_EQ(pattern->put_GradientType(type), E_INVALIDARG);
    }
    zoltZKRGradientType type{};
    ASSERT_EQ(pattern->get_GradientType(&type), S_OK);
    EXPECT_EQ(type, zoltZKRGradientLinear);
    EXPECT_FALSE(Dirty(static_cast<IZKRGradientPattern*>(pattern.Get())));

    // Setting the current type again leaves the texture alone.
    pattern->SetTextureDirty(false);
    EXPECT_EQ(pattern->put_GradientType(zoltZKRGradientLinear), S_OK);
    // A new pattern starts with the flag set, so it had to be cleared first; otherwise this could
    // not tell whether the setter touched it.
    EXPECT_FALSE(pattern->TextureDirty());
    EXPECT_EQ(pattern->put_GradientType(zoltZKRGradientCircularBands), S_OK);
    EXPECT_TRUE(pattern->TextureDirty());
}

TEST_F(GradientPatternTest, OnlyTheBufferedBandsChangeThePenToo) {
    const auto pattern = Create();
    // One pattern goes through all seven types, so the flags must follow the current type and keep
    // nothing of the previous one.
    for (int type = 0; type <= 6; ++type) {
        SCOPED_TRACE(type);
        ASSERT_EQ(pattern->put_GradientType(zoltZKRGradientType(type)), S_OK);
        LONG flags = 0;
        ASSERT_EQ(pattern->QueryModifiedGSFlags(&flags), S_OK);
        // Type 3 is the buffered gradient. Its mask 3 is the 1 of the other types with the bit of
        // value 2 added.
        EXPECT_EQ(flags, type == 3 ? 3 : 1);
    }
}

TEST_F(GradientPatternTest, ScaleDoublesOnlyAnAbsoluteSizeOfTheBufferedBands) {
    struct Case {
        zoltZKRGradientType type;
        zoltZKRUnits units;
        double expected;
    };
    const Case cases[] = {
        {zoltZKRGradientBuffered, zoltZKRUnitsAbsolute, 1.2},
        {zoltZKRGradientBuffered, zoltZKRUnitsRelative, 0.6},
        {zoltZKRGradientLinear, zoltZKRUnitsAbsolute, 0.6},
        {zoltZKRGradientCircularBands, zoltZKRUnitsAbsolute, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.units);
        const auto pattern = Create();
        ASSERT_EQ(pattern->put_GradientType(c.type), S_OK);
        // 0.6 is valid in both units, so every row can start from the same size.
        ASSERT_EQ(pattern->SetGradientSize(0.6, c.units), S_OK);
        // Scale succeeds even where it has nothing to change. Only the first row grows, from 0.6
        // to 0.6 * 2.0 = 1.2.
        EXPECT_EQ(pattern->Scale(2.0), S_OK);
        double size = 0;
        zoltZKRUnits units{};
        ASSERT_EQ(pattern->GetGradientSize(&size, &units), S_OK);
        EXPECT_DOUBLE_EQ(size, c.expected);
    }
}

TEST_F(GradientPatternTest, RotationAndIntervalsAreStoredAsGiven) {
    const auto pattern = Create();
    // The rotation is not wrapped into a range. -7.25 has an exact binary form, and it is compared
    // exactly below.
    ASSERT_EQ(pattern->put_Rotation(-7.25), S_OK);
    ASSERT_EQ(pattern->put_IntervalCount(-3), S_OK);  // no range check
    const Properties p = Read(pattern.Get());
    EXPECT_EQ(p.rotation, -7.25);
    EXPECT_EQ(p.intervals, -3);
}

TEST_F(GradientPatternTest, TheRampIsHeldItselfAndSettingItAgainChangesNoReference) {
    const auto pattern = Create();
    const auto ramp = Ramp();
    ASSERT_EQ(pattern->putref_ColorRamp(ramp.Get()), S_OK);
    // The getter returns the same object that was set, not a copy, so a later change to the ramp
    // reaches the pattern.
    EXPECT_EQ(RampOf(pattern.Get()).Get(), ramp.Get());
    // Release returns the count that is left, so an AddRef and Release pair reads the count
    // without changing it. The number includes this test's reference and the pattern's.
    ramp->AddRef();
    const ULONG held = ramp->Release();

    // Setting the ramp that is already held must not add a reference, which would leak, nor drop
    // one, which could free the ramp while it is in use.
    ASSERT_EQ(pattern->putref_ColorRamp(ramp.Get()), S_OK);
    ramp->AddRef();
    EXPECT_EQ(ramp->Release(), held);

    // Null is a valid argument: it removes the ramp and gives back exactly the one reference the
    // pattern held.
    ASSERT_EQ(pattern->putref_ColorRamp(nullptr), S_OK);
    ramp->AddRef();
    EXPECT_EQ(ramp->Release(), held - 1);
    EXPECT_FALSE(RampOf(pattern.Get()));
}

TEST_F(GradientPatternTest, SetTransformationIsKeptButNeitherCopiedNorStored) {
    const auto pattern = NewGradient();
    ASSERT_EQ(pattern->putref_ColorRamp(Ramp().Get()), S_OK);
    const Trelmar::Transformation2D shear(1, 0.5, 3, 0, 2, -4);
    ASSERT_EQ(pattern->SetTransformation(&shear), S_OK);
    // m12 is the second constructor argument and dy the sixth, so the two checks sample both the
    // linear part and the translation.
    EXPECT_EQ(pattern->Transformation().m12, 0.5);
    EXPECT_EQ(pattern->Transformation().dy, -4);

    ComPtr<IZKRPattern> copy;
    ASSERT_EQ(pattern->Duplicate(copy.Put()), S_OK);
    // The cast down to the class is valid only because Duplicate of a gradient makes a gradient of
    // this same class; the interface itself does not show the transformation.
    EXPECT_TRUE(static_cast<ZKRGradientPattern*>(QueryAs<IZKRGradientPattern>(copy.Get()).Get())
                    ->Transformation()
                    .IsIdentity());

    const auto loaded = NewGradient();
    const auto stream = Saved(static_cast<IZKRGradientPattern*>(pattern.Get()));
    ASSERT_EQ(QueryAs<IPersistStream>(static_cast<IZKRGradientPattern*>(loaded.Get()))
                  ->Load(stream.Get()),
              S_OK);
    EXPECT_TRUE(loaded->Transformation().IsIdentity());
}

// --- copies ---

TEST_F(GradientPatternTest, DuplicateCopiesThePropertiesAndTheRampDeeply) {
    const auto source = Rich();
    ComPtr<IZKRPattern> copy;
    ASSERT_EQ(source->Duplicate(copy.Put()), S_OK);
    const auto gradient = QueryAs<IZKRGradientPattern>(copy.Get());
    ASSERT_TRUE(gradient);
    EXPECT_NE(gradient.Get(), source.Get());
    EXPECT_EQ(Read(gradient.Get()), Read(source.Get()));
    const auto ramp = RampOf(gradient.Get());
    ASSERT_TRUE(ramp);
    // A different ramp object that still compares equal is what makes the copy deep: changing one
    // pattern's ramp cannot alter the other's.
    EXPECT_NE(ramp.Get(), RampOf(source.Get()).Get());
    EXPECT_TRUE(Equal(ramp.Get(), RampOf(source.Get()).Get()));
    EXPECT_TRUE(Equal(gradient.Get(), source.Get()));
    auto* direct = static_cast<ZKRGradientPattern*>(gradient.Get());
    // Derived state is not carried over. The copy starts like a new pattern, with the texture
    // still to be built and no colour array.
    EXPECT_TRUE(direct->TextureDirty());
    EXPECT_FALSE(direct->ColorArray());
}

TEST_F(GradientPatternTest, APatternWithoutRampDuplicatesToOneWithoutRamp) {
    const auto source = Create();
    // 4 differs from the initial 0, so the copy shows that the properties are carried over even
    // when there is no ramp to clone.
    ASSERT_EQ(source->put_IntervalCount(4), S_OK);
    ComPtr<IZKRPattern> copy;
    ASSERT_EQ(source->Duplicate(copy.Put()), S_OK);
    const auto gradient = QueryAs<IZKRGradientPattern>(copy.Get());
    ASSERT_TRUE(gradient);
    EXPECT_FALSE(RampOf(gradient.Get()));
    EXPECT_EQ(Read(gradient.Get()).intervals, 4);

    // The same pattern clones too.
    ComPtr<IClone> clone;
    ASSERT_EQ(QueryAs<IClone>(source.Get())->Clone(clone.Put()), S_OK);
    EXPECT_TRUE(Equal(clone.Get(), source.Get()));
}

TEST_F(GradientPatternTest, ARampThatCannotBeCopiedFailsTheDuplicate) {
    struct Case {
        const char* name;
        ComPtr<IZKRColorRamp> ramp;
        HRESULT expected;
    };
    // RecordingRamp does not offer IClone, which Duplicate turns into E_FAIL. CloneFailingRamp
    // offers it, and the error of its Clone comes through unchanged.
    const Case cases[] = {
        {"noClone", ComPtr<IZKRColorRamp>(MakeComObject<RecordingRamp>().Get()), E_FAIL},
        {"failingClone", ComPtr<IZKRColorRamp>(MakeComObject<CloneFailingRamp>().Get()),
         E_OUTOFMEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = Create();
        ASSERT_EQ(source->putref_ColorRamp(c.ramp.Get()), S_OK);
        // A non-null start value that is never used as a pattern: it lets the check below prove
        // that a failing Duplicate clears the out pointer. Being a raw pointer, it holds no
        // reference.
        IZKRPattern* copy = reinterpret_cast<IZKRPattern*>(source.Get());
        EXPECT_EQ(source->Duplicate(&copy), c.expected);
        EXPECT_EQ(copy, nullptr);
    }
}

TEST_F(GradientPatternTest, AFillHoldingANewGradientDuplicates) {
    ComPtr<IZKRSimpleFillOp> fill;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    // The pattern has no ramp, so copying the fill relies on such a pattern being copyable.
    ASSERT_EQ(fill->putref_Pattern(Create().Get()), S_OK);
    ComPtr<IZKRPaintingOp> copy;
    ASSERT_EQ(fill->Duplicate(copy.Put()), S_OK);
    ComPtr<IZKRPattern> pattern;
    ASSERT_EQ(QueryAs<IZKRSimpleFillOp>(copy.Get())->get_Pattern(pattern.Put()), S_OK);
    EXPECT_TRUE(QueryAs<IZKRGradientPattern>(pattern.Get()));
}

TEST_F(GradientPatternTest, CopiesAndSavesBeyondTheNestingBoundAreRefused) {
    const auto pattern = Rich();
    std::vector<std::unique_ptr<ZKR::NestingGuard>> levels;
    // Each living guard adds one level, so the loop stops exactly at the bound and the next level,
    // inside Duplicate or Save, is one too many. The vector keeps the guards alive until the test
    // ends.
    while (ZKR::NestingGuard::Depth() < ZKR::kMaxNestingDepth)
        levels.push_back(std::make_unique<ZKR::NestingGuard>());
    // One report until the outermost guard ends, however many refusals.
    ExpectReport("nesting depth");
    ComPtr<IZKRPattern> copy;
    EXPECT_EQ(pattern->Duplicate(copy.Put()), E_FAIL);
    EXPECT_FALSE(copy);
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    EXPECT_EQ(QueryAs<IPersistStream>(pattern.Get())->Save(stream.Get(), TRUE), E_FAIL);
    // The save was asked to clear the dirty flag, but a failed one must not, or the change would
    // be taken for stored.
    EXPECT_TRUE(Dirty(pattern.Get()));
}

// --- visiting ---

class LoggingVisitor : public ZKR::ZKRVisitorApplyPattern {
public:
    // The colour is null, which does no harm here because a gradient never receives it.
    LoggingVisitor() : ZKRVisitorApplyPattern(nullptr, ZKR::c_ApplyToAll) {}
    // Notes the call and then runs the real visitor, so the test sees the order of calls without
    // changing what the visitor does.
    HRESULT VisitPattern(IZKRPattern* pattern, short* pbVisitChildren, short* pbStop) override {
        visited = pattern;
        log.push_back("VisitPattern");
        return ZKRVisitorApplyPattern::VisitPattern(pattern, pbVisitChildren, pbStop);
    }
    HRESULT Leave() override {
        log.push_back("Leave");
        return ZKRVisitorApplyPattern::Leave();
    }
    // A plain pointer without a reference, meant only for comparing addresses while the test holds
    // the pattern.
    IZKRPattern* visited = nullptr;
    std::vector<std::string> log;
};

TEST_F(GradientPatternTest, AcceptVisitsThePatternOnlyAndLeaves) {
    const auto pattern = Rich();
    const auto ramp = RampOf(pattern.Get());
    LoggingVisitor visitor;
    // Starts as VARIANT_TRUE, so Accept has to reset it for the check below to hold.
    short stop = VARIANT_TRUE;

    EXPECT_EQ(QueryAs<IZKRVisitable>(pattern.Get())->Accept(visitor.AsVisitor(), &stop), S_OK);

    EXPECT_EQ(stop, VARIANT_FALSE);
    EXPECT_EQ(visitor.visited, static_cast<IZKRPattern*>(pattern.Get()));
    // There is no second visit for the ramp, and Leave follows the one visit.
    EXPECT_THAT(visitor.log, testing::ElementsAre("VisitPattern", "Leave"));
    EXPECT_EQ(visitor.SavedApplyTypes(), 0u);
    // The colour is not applied to a gradient: its ramp stays.
    EXPECT_EQ(RampOf(pattern.Get()).Get(), ramp.Get());
}

TEST_F(GradientPatternTest, ThePatternVisitorsWalkAFillWithAGradient) {
    const auto pattern = Rich();
    const auto ramp = RampOf(pattern.Get());
    ComPtr<IZKRSimpleFillOp> fill;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    ASSERT_EQ(fill->putref_Pattern(pattern.Get()), S_OK);
    short stop = VARIANT_FALSE;

    // This visitor carries a real colour, so the gradient stays because of its kind and not for
    // want of something to apply.
    ZKR::ZKRVisitorApplyPattern apply(Rgb(255, 0, 0).Get(), ZKR::c_ApplyToAll);
    EXPECT_EQ(QueryAs<IZKRVisitable>(fill.Get())->Accept(apply.AsVisitor(), &stop), S_OK);
    EXPECT_EQ(apply.SavedApplyTypes(), 0u);
    ComPtr<IZKRPattern> held;
    ASSERT_EQ(fill->get_Pattern(held.Put()), S_OK);
    // The fill could also have been given a new pattern in place of the gradient, so the held
    // object is checked as well as its ramp.
    EXPECT_EQ(held.Get(), static_cast<IZKRPattern*>(pattern.Get()));
    EXPECT_EQ(RampOf(pattern.Get()).Get(), ramp.Get());

    ZKR::ZKRVisitorQueryPattern query(ZKR::c_ApplyToAll);
    EXPECT_EQ(QueryAs<IZKRVisitable>(fill.Get())->Accept(query.AsVisitor(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    // A gradient has no single colour to report, so the query ends empty and does not ask the walk
    // to stop.
    EXPECT_FALSE(query.Color());
    EXPECT_EQ(query.SavedApplyTypes(), 0u);
}

// --- the stream block ---

TEST_F(GradientPatternTest, ASavedPatternLoadsBackIntoANewObject) {
    const auto source = Rich();
    const auto stream = Saved(source.Get());
    // A successful save with the clear argument TRUE resets the flag, in contrast to the refused
    // save in the nesting test.
    EXPECT_FALSE(Dirty(source.Get()));

    const auto target = NewGradient();
    // Cleared beforehand, because a new object has the flag set already and the check after the
    // load would prove nothing.
    target->SetTextureDirty(false);
    IZKRGradientPattern* loaded = target.Get();
    ASSERT_EQ(QueryAs<IPersistStream>(loaded)->Load(stream.Get()), S_OK);

    EXPECT_EQ(Read(loaded),
              (Properties{zoltZKRGradientBuffered, 0.5, 2.5, zoltZKRUnitsAbsolute, 7}));
    EXPECT_TRUE(Equal(RampOf(loaded).Get(), RampOf(source.Get()).Get()));
    EXPECT_TRUE(target->Transformation().IsIdentity());
    EXPECT_TRUE(target->TextureDirty());
    // Load changes every property, yet the object then matches its stream and so counts as
    // unchanged.
    EXPECT_FALSE(Dirty(loaded));
}

TEST_F(GradientPatternTest, TheBlockIsTheVersionThenTheFieldsInOrder) {
    const auto pattern = Create();
    ASSERT_EQ(pattern->put_GradientType(zoltZKRGradientCircularBands), S_OK);
    ASSERT_EQ(pattern->put_Rotation(1.5), S_OK);
    ASSERT_EQ(pattern->SetGradientSize(3.0, zoltZKRUnitsAbsolute), S_OK);
    ASSERT_EQ(pattern->put_IntervalCount(9), S_OK);

    // Version 2, then type 2 for the circular bands, and units 1 for absolute at the end. The
    // units follow the intervals, although size and units are set together.
    EXPECT_EQ(BytesOf(Saved(pattern.Get()).Get()), Block(2, 2, 1.5, 3.0, 9, 1));
}

TEST_F(GradientPatternTest, VersionOneReadsAlikeAndStoredValuesAreTakenUnchecked) {
    const auto pattern = Create();
    // The pattern gets a ramp first, so that the null check after the load shows that a block
    // without a ramp removes the old one.
    ASSERT_EQ(pattern->putref_ColorRamp(Ramp().Get()), S_OK);
    // Type 12 and size -5.0 would be refused by the setters. Load takes them as they are, so code
    // that uses these fields cannot rely on the setters' ranges.
    ASSERT_EQ(Load(pattern.Get(), Block(1, 12, -2.0, -5.0, -1, 7)), S_OK);
    EXPECT_EQ(Read(pattern.Get()),
              (Properties{zoltZKRGradientType(12), -2.0, -5.0, zoltZKRUnits(7), -1}));
    EXPECT_FALSE(RampOf(pattern.Get()));
    // What loaded saves back unchanged, in the current version.
    EXPECT_EQ(BytesOf(Saved(pattern.Get()).Get()), Block(2, 12, -2.0, -5.0, -1, 7));
}

TEST_F(GradientPatternTest, ANewerVersionIsRefusedAndDropsOnlyTheColourArray) {
    auto ramp = MakeComObject<RecordingRamp>();
    const auto pattern = NewGradient();
    ASSERT_EQ(pattern->put_GradientType(zoltZKRGradientLinearBands), S_OK);
    ASSERT_EQ(pattern->putref_ColorRamp(ramp.Get()), S_OK);
    const auto canvas = ZKR::ReferenceCanvas::Create();
    // Fills the colour array from the ramp; without this the array would be empty from the start
    // and the check after the load would mean nothing.
    ASSERT_EQ(pattern->EnsureColorArray(canvas.Get()), S_OK);
    pattern->SetTextureDirty(false);
    IZKRGradientPattern* main = pattern.Get();
    const Properties before = Read(main);

    // The version is checked before any field is stored. The block's rotation, size and interval
    // count, all 1, differ from the pattern's 0.0, 0.75 and 0, so a field read too early would
    // show.
    EXPECT_EQ(Load(main, Block(3, 5, 1, 1, 1, 1)), ZKR_E_STREAMVERSION);

    EXPECT_FALSE(pattern->ColorArray());
    EXPECT_FALSE(pattern->TextureDirty());
    EXPECT_EQ(Read(main), before);
    EXPECT_EQ(RampOf(main).Get(), static_cast<IZKRColorRamp*>(ramp.Get()));
}

TEST_F(GradientPatternTest, ATruncatedBlockFailsAtTheFirstShortField) {
    const std::vector<uint8_t> full = Block(2, 1, 0.25, 0.5, 6, 1);
    struct Case {
        const char* name;
        size_t size;
        Properties after;  // fields read before the failure keep their new values
    };
    const Properties initial{zoltZKRGradientLinear, 0.0, 0.75, zoltZKRUnitsRelative, 0};
    // Each size ends inside the field it names: 5 bytes hold the version and three of the type's
    // four. At 28 bytes the intervals are complete but the units are not, so the new size 0.5
    // stands beside the old relative units. At 38 bytes only half of the ramp's id is there.
    const Case cases[] = {
        {"type", 2 + 3, initial},
        {"rotation",
         2 + 4 + 5,
         {zoltZKRGradientRectangularBands, 0.0, 0.75, zoltZKRUnitsRelative, 0}},
        {"units",
         2 + 4 + 8 + 8 + 4 + 2,
         {zoltZKRGradientRectangularBands, 0.25, 0.5, zoltZKRUnitsRelative, 6}},
        {"ramp",
         2 + 4 + 8 + 8 + 4 + 4 + 8,
         {zoltZKRGradientRectangularBands, 0.25, 0.5, zoltZKRUnitsAbsolute, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pattern = Create();
        const std::vector<uint8_t> cut(full.begin(), full.begin() + ptrdiff_t(c.size));
        EXPECT_EQ(Load(pattern.Get(), cut), E_FAIL);
        // There is no rollback: a failed load can leave a mixture of old and new values in the
        // pattern.
        EXPECT_EQ(Read(pattern.Get()), c.after);
    }
}

// --- argument checks ---

TEST_F(GradientPatternTest, NullPointersAreReportedAndRefused) {
    const auto pattern = Create();
    const auto canvas = ZKR::ReferenceCanvas::Create();
    LoggingVisitor visitor;
    double value = 0;
    zoltZKRUnits units{};
    // Pairs the text expected in the report with the call that causes it. The call is wrapped in a
    // function so that it runs only after its report has been announced.
    struct Case {
        const char* check;
        std::function<HRESULT()> call;
    };
    // The lambdas capture the locals by reference, so these must outlive the loop below.
    // GetGradientSize tests both pointers in one condition, which is why its two rows expect the
    // same text.
    const std::vector<Case> cases = {
        {"pType", [&] { return pattern->get_Type(nullptr); }},
        {"pGraphicStateMask", [&] { return pattern->QueryModifiedGSFlags(nullptr); }},
        {"ppiCopy", [&] { return pattern->Duplicate(nullptr); }},
        {"pType", [&] { return pattern->get_GradientType(nullptr); }},
        {"pAngle", [&] { return pattern->get_Rotation(nullptr); }},
        {"pIntervals", [&] { return pattern->get_IntervalCount(nullptr); }},
        {"ppiColorRamp", [&] { return pattern->get_ColorRamp(nullptr); }},
        {"pValue && pUnits", [&] { return pattern->GetGradientSize(nullptr, &units); }},
        {"pValue && pUnits", [&] { return pattern->GetGradientSize(&value, nullptr); }},
        {"piCanvas",
         [&] {
             VARIANT_BOOL required = VARIANT_FALSE;
             return pattern->QueryClippingRequired(nullptr, zoltZKRPaintingOpFill, &required);
         }},
        {"transformation", [&] { return pattern->SetTransformation(nullptr); }},
        {"pbStop",
         [&] {
             return QueryAs<IZKRVisitable>(pattern.Get())->Accept(visitor.AsVisitor(), nullptr);
         }},
        {"piVisitor",
         [&] {
             short stop = VARIANT_FALSE;
             return QueryAs<IZKRVisitable>(pattern.Get())->Accept(nullptr, &stop);
         }},
        {"pClassID", [&] { return QueryAs<IPersistStream>(pattern.Get())->GetClassID(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        ExpectReport(c.check);
        EXPECT_EQ(c.call(), E_POINTER);
    }
    // The null stop pointer is refused before the visitor is called, so not even VisitPattern is
    // logged.
    EXPECT_TRUE(visitor.log.empty());
}

}  // namespace
}  // namespace zolt::test
