// The solid pattern: its constant answers, the colour it owns, copies,
// visiting, its stream block and the checks on its arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "com/Instance.h"
#include "core/visitors/ZKRVisitorQueryPattern.h"
#include "engine/Results.h"
#include "engine/color/ColorCreation.h"
#include "engine/persist/MemoryStream.h"
#include "ostrivel/ClassIds.h"
#include "painting/patterns/ZKRSolidPattern.h"
#include "support/ModuleTest.h"
#include "support/visitors/FailingColor.h"

namespace zolt::test {
namespace {

// Alpha is fixed at 255, and the copy test relies on that when it looks for 255 after changing the
// source colour's alpha. Failures use EXPECT because gtest's ASSERT macros need a void function.
ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(r, g, b, 255, color.Put()), S_OK);
    return color;
}

// Compares the four bytes of Query8, alpha included, so two distinct objects with the same values
// count as equal. Both pointers are dereferenced unchecked, so callers make sure a colour is there
// first.
bool SameColor(IZKRColor* a, IZKRColor* b) {
    BYTE x[4] = {}, y[4] = {};
    EXPECT_EQ(a->Query8(x), S_OK);
    EXPECT_EQ(b->Query8(y), S_OK);
    return std::memcmp(x, y, 4) == 0;
}

class SolidPatternTest : public ModuleTest {
protected:
    ComPtr<IZKRSolidPattern> NewPattern() {
        ComPtr<IZKRSolidPattern> pattern;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, pattern.Put()), S_OK);
        return pattern;
    }
    // Gives a null pointer for a pattern without a colour: GetColor still answers S_OK then, so
    // callers test the pointer and not the result.
    ComPtr<IZKRColor> ColorOf(IZKRSolidPattern* pattern) {
        ComPtr<IZKRColor> color;
        EXPECT_EQ(pattern->GetColor(color.Put()), S_OK);
        return color;
    }
    // IsDirty answers S_OK for changed and S_FALSE for unchanged. Both are success codes, so the
    // comparison must be with S_OK itself; SUCCEEDED would hold for either.
    bool Dirty(IZKRSolidPattern* pattern) {
        return QueryAs<IPersistStream>(pattern)->IsDirty() == S_OK;
    }
    // Saving changes the pattern too: with the default TRUE it clears the dirty flag, and some
    // tests call this for that effect alone and drop the stream.
    ComPtr<IStream> Saved(IZKRSolidPattern* pattern, BOOL clearDirty = TRUE) {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        EXPECT_EQ(QueryAs<IPersistStream>(pattern)->Save(stream.Get(), clearDirty), S_OK);
        // Save leaves the position at the end of the block. Without going back to the start, a
        // following Load or Read would find no bytes.
        LARGE_INTEGER start{};
        EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
        return stream;
    }
    ComPtr<IStream> Bytes(const std::vector<uint8_t>& bytes) {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
        return stream;
    }

    // gtest builds a new fixture for each test, so a test may alter this colour, as the copy test
    // does, without affecting the others.
    ComPtr<IZKRColor> m_red = Rgb(255, 0, 0);
};

TEST_F(SolidPatternTest, ANewPatternIsVisibleSolidAndHasNoColour) {
    const auto pattern = NewPattern();
    // The three variables start at values other than the expected ones, so a call that answered
    // S_OK without writing its result would be caught.
    zoltZKRPatternType type = zoltZKRPatternType(0);
    LONG flags = -1;
    short visible = VARIANT_FALSE;
    EXPECT_EQ(pattern->get_Type(&type), S_OK);
    EXPECT_EQ(type, 0x1300000);
    EXPECT_EQ(pattern->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(pattern->IsVisible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
    // The out pointer is optional here, unlike those of get_Type and QueryModifiedGSFlags, which
    // answer E_POINTER for null.
    EXPECT_EQ(pattern->IsVisible(nullptr), S_OK);
    EXPECT_FALSE(ColorOf(pattern.Get()));
    EXPECT_EQ(pattern->Scale(3.0), S_OK);
    EXPECT_FALSE(Dirty(pattern.Get()));
}

TEST_F(SolidPatternTest, ThePatternAnswersItsInterfaces) {
    const auto pattern = NewPattern();
    EXPECT_TRUE(QueryAs<IZKRPattern>(pattern.Get()));
    EXPECT_TRUE(QueryAs<IZKRVisitable>(pattern.Get()));
    EXPECT_TRUE(QueryAs<IMarshal>(pattern.Get()));
    EXPECT_TRUE(QueryAs<IClone>(pattern.Get()));
    EXPECT_TRUE(QueryAs<IPersistStream>(pattern.Get()));
    EXPECT_TRUE(QueryAs<IPersist>(pattern.Get()));
    // The queried pointer must equal the plain upcast, so both routes to IZKRPattern lead to the
    // same interface of the object.
    EXPECT_EQ(QueryAs<IZKRPattern>(pattern.Get()).Get(), static_cast<IZKRPattern*>(pattern.Get()));
    CLSID clsid{};
    EXPECT_EQ(QueryAs<IPersistStream>(pattern.Get())->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRSolidPattern);
}

TEST_F(SolidPatternTest, SetColorStoresACopyThatTheCallerCannotChange) {
    const auto pattern = NewPattern();
    ASSERT_EQ(pattern->SetColor(m_red.Get()), S_OK);
    EXPECT_TRUE(Dirty(pattern.Get()));

    const ComPtr<IZKRColor> held = ColorOf(pattern.Get());
    ASSERT_TRUE(held);
    EXPECT_NE(held.Get(), m_red.Get());
    EXPECT_TRUE(SameColor(held.Get(), m_red.Get()));
    // GetColor hands out the held object itself.
    EXPECT_EQ(ColorOf(pattern.Get()).Get(), held.Get());

    // The change is made to the caller's colour after it was handed over. The held copy must still
    // report 255 in byte 0, the alpha byte.
    ASSERT_EQ(m_red->put_Alpha(0), S_OK);
    BYTE argb[4] = {};
    ASSERT_EQ(held->Query8(argb), S_OK);
    EXPECT_EQ(argb[0], 255);
}

TEST_F(SolidPatternTest, ANullColourClearsWithoutMarkingDirty) {
    const auto pattern = NewPattern();
    ASSERT_EQ(pattern->SetColor(m_red.Get()), S_OK);
    // SetColor has just marked the pattern dirty; without this save the last check could not show
    // whether the null colour sets the flag.
    Saved(pattern.Get());  // clears the dirty flag
    ASSERT_FALSE(Dirty(pattern.Get()));

    EXPECT_EQ(pattern->SetColor(nullptr), S_OK);
    EXPECT_FALSE(ColorOf(pattern.Get()));
    EXPECT_FALSE(Dirty(pattern.Get()));
}

TEST_F(SolidPatternTest, AFailingCopyIsReturnedAndLeavesNoColour) {
    const auto pattern = NewPattern();
    ASSERT_EQ(pattern->SetColor(m_red.Get()), S_OK);
    Saved(pattern.Get());

    // The copy's error comes back unchanged and the earlier red is gone, not restored. A failed
    // Load differs: it keeps the colour.
    EXPECT_EQ(pattern->SetColor(FailingColor::Make(E_OUTOFMEMORY).Get()), E_OUTOFMEMORY);
    EXPECT_FALSE(ColorOf(pattern.Get()));
    EXPECT_FALSE(Dirty(pattern.Get()));
}

TEST_F(SolidPatternTest, DuplicateCopiesTheColourIntoANewObject) {
    // A pattern without a colour must duplicate successfully into another without one.
    const auto bare = NewPattern();
    ComPtr<IZKRPattern> bareCopy;
    ASSERT_EQ(bare->Duplicate(bareCopy.Put()), S_OK);
    const auto bareSolid = QueryAs<IZKRSolidPattern>(bareCopy.Get());
    ASSERT_TRUE(bareSolid);
    EXPECT_FALSE(ColorOf(bareSolid.Get()));

    const auto coloured = NewPattern();
    ASSERT_EQ(coloured->SetColor(m_red.Get()), S_OK);
    ComPtr<IZKRPattern> copy;
    ASSERT_EQ(coloured->Duplicate(copy.Put()), S_OK);
    const auto copySolid = QueryAs<IZKRSolidPattern>(copy.Get());
    ASSERT_TRUE(copySolid);
    EXPECT_NE(copySolid.Get(), coloured.Get());
    const auto original = ColorOf(coloured.Get());
    const auto copied = ColorOf(copySolid.Get());
    EXPECT_NE(copied.Get(), original.Get());
    EXPECT_TRUE(SameColor(copied.Get(), original.Get()));
}

TEST_F(SolidPatternTest, CloneMakesAnEqualIndependentPattern) {
    const auto pattern = NewPattern();
    ASSERT_EQ(pattern->SetColor(m_red.Get()), S_OK);
    ComPtr<IClone> clone;
    ASSERT_EQ(QueryAs<IClone>(pattern.Get())->Clone(clone.Put()), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(clone->IsEqual(QueryAs<IClone>(pattern.Get()).Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);

    // Recolouring the clone must break the equality. If Clone had returned the same object, both
    // sides would have turned blue and still compared equal.
    ASSERT_EQ(QueryAs<IZKRSolidPattern>(clone.Get())->SetColor(Rgb(0, 0, 255).Get()), S_OK);
    EXPECT_EQ(clone->IsEqual(QueryAs<IClone>(pattern.Get()).Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);
}

TEST_F(SolidPatternTest, AcceptVisitsThePatternWithoutChildrenAndLeaves) {
    const auto pattern = NewPattern();
    ASSERT_EQ(pattern->SetColor(m_red.Get()), S_OK);
    ZKR::ZKRVisitorQueryPattern visitor(ZKR::c_ApplyToAll);
    short stop = VARIANT_FALSE;

    EXPECT_EQ(QueryAs<IZKRVisitable>(pattern.Get())->Accept(visitor.AsVisitor(), &stop), S_OK);

    EXPECT_EQ(stop, VARIANT_TRUE);
    // Pointer equality: the visitor receives the held colour object, not a copy of it.
    EXPECT_EQ(visitor.Color().Get(), ColorOf(pattern.Get()).Get());
    EXPECT_EQ(visitor.SavedApplyTypes(), 0u);
}

TEST_F(SolidPatternTest, TheStreamBlockRoundTripsWithAndWithoutColour) {
    for (const bool coloured : {true, false}) {
        SCOPED_TRACE(coloured);
        const auto source = NewPattern();
        if (coloured) {
            ASSERT_EQ(source->SetColor(m_red.Get()), S_OK);
        }
        const auto stream = Saved(source.Get());
        EXPECT_FALSE(Dirty(source.Get()));

        const auto target = NewPattern();
        // The target starts green and dirty, so the round without colour proves that Load removes
        // an existing colour, and the last check that Load resets the flag.
        ASSERT_EQ(target->SetColor(Rgb(0, 255, 0).Get()), S_OK);
        ASSERT_EQ(QueryAs<IPersistStream>(target.Get())->Load(stream.Get()), S_OK);

        const auto loaded = ColorOf(target.Get());
        EXPECT_EQ(bool(loaded), coloured);
        if (loaded) {
            EXPECT_TRUE(SameColor(loaded.Get(), m_red.Get()));
        }
        EXPECT_FALSE(Dirty(target.Get()));
    }
}

TEST_F(SolidPatternTest, TheBlockIsTheVersionThenTheColourObject) {
    const auto pattern = NewPattern();
    const auto stream = Saved(pattern.Get());
    uint8_t bytes[32] = {};
    ULONG read = 0;
    // S_FALSE marks a short read: 32 bytes are asked for and 18 exist, 2 for the version and 16
    // for a GUID.
    ASSERT_EQ(stream->Read(bytes, sizeof(bytes), &read), S_FALSE);
    ASSERT_EQ(read, 2u + 16u);
    // The version is 16 bits with the low byte first, so 1 is stored as 1, 0.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
    GUID none{};
    // A missing colour is stored as a null GUID in place of an object. It starts at offset 2, so
    // it is copied out, not read through a cast pointer.
    std::memcpy(&none, bytes + 2, sizeof(none));
    EXPECT_EQ(none, GUID_NULL);
}

TEST_F(SolidPatternTest, ASaveWithoutClearingKeepsTheDirtyFlag) {
    const auto pattern = NewPattern();
    ASSERT_EQ(pattern->SetColor(m_red.Get()), S_OK);
    Saved(pattern.Get(), FALSE);
    EXPECT_TRUE(Dirty(pattern.Get()));
}

TEST_F(SolidPatternTest, ANewerVersionIsRefusedAndThePatternKeptAsItWas) {
    const auto pattern = NewPattern();
    ASSERT_EQ(pattern->SetColor(m_red.Get()), S_OK);
    const auto before = ColorOf(pattern.Get());
    std::vector<uint8_t> block(2 + 16, 0);
    // Version 2 is one above what Save writes. The remaining zeros are a valid missing colour, so
    // only the version can cause the refusal.
    block[0] = 2;

    EXPECT_EQ(QueryAs<IPersistStream>(pattern.Get())->Load(Bytes(block).Get()),
              ZKR_E_STREAMVERSION);

    // The same pointer shows that the held object was never replaced, not even by an equal one.
    EXPECT_EQ(ColorOf(pattern.Get()).Get(), before.Get());
}

TEST_F(SolidPatternTest, VersionZeroReadsTheSameLayout) {
    const auto pattern = NewPattern();
    ASSERT_EQ(pattern->SetColor(m_red.Get()), S_OK);
    // The load succeeds and its missing colour replaces the red one set before.
    std::vector<uint8_t> block(2 + 16, 0);  // version 0, no colour
    EXPECT_EQ(QueryAs<IPersistStream>(pattern.Get())->Load(Bytes(block).Get()), S_OK);
    EXPECT_FALSE(ColorOf(pattern.Get()));
}

TEST_F(SolidPatternTest, ATruncatedBlockFailsAndKeepsTheColour) {
    const auto pattern = NewPattern();
    ASSERT_EQ(pattern->SetColor(m_red.Get()), S_OK);
    const auto before = ColorOf(pattern.Get());
    // Size 1 ends inside the two-byte version; size 10 has a full version 1 but only 8 of the
    // GUID's 16 bytes. The second round also needs the first to have left the colour alone.
    for (const size_t size : {size_t(1), size_t(2 + 8)}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> block(size, 0);
        block[0] = 1;
        EXPECT_TRUE(FAILED(QueryAs<IPersistStream>(pattern.Get())->Load(Bytes(block).Get())));
        EXPECT_EQ(ColorOf(pattern.Get()).Get(), before.Get());
    }
}

TEST_F(SolidPatternTest, NullOutPointersAreReportedAndRefused) {
    const auto pattern = NewPattern();
    ZKR::ZKRVisitorQueryPattern visitor(ZKR::c_ApplyToAll);
    struct Case {
        // The argument name expected in the report, also used to label a failing case.
        const char* check;
        std::function<HRESULT()> call;
    };
    // The lambdas capture pattern and visitor by reference, so they must run while both are in
    // scope, as the loop below does. IsVisible is absent because it accepts null.
    const std::vector<Case> cases = {
        {"pType", [&] { return pattern->get_Type(nullptr); }},
        {"pGraphicStateMask", [&] { return pattern->QueryModifiedGSFlags(nullptr); }},
        {"ppiCopy", [&] { return pattern->Duplicate(nullptr); }},
        {"ppiColor", [&] { return pattern->GetColor(nullptr); }},
        {"pbStop",
         [&] {
             return QueryAs<IZKRVisitable>(pattern.Get())->Accept(visitor.AsVisitor(), nullptr);
         }},
        {"piVisitor",
         [&] {
             short stop = VARIANT_TRUE;
             return QueryAs<IZKRVisitable>(pattern.Get())->Accept(nullptr, &stop);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        // The expected report is announced before the call that produces it.
        ExpectReport(c.check);
        EXPECT_EQ(c.call(), E_POINTER);
    }
}

}  // namespace
}  // namespace zolt::test
