// The symbol base's own entries: enabled flag, effect reference, inflate
// pair, scaling, effect cloning and the base part of Duplicate.
#include "SymbolTestSupport.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;

class SymbolEntriesTest : public SymbolTest {};

// Any non-zero value reads back as -1, so 1, 5 and -1 share one answer, while 0 reads as 0. The
// return code carries the same state as the value read.
TEST_F(SymbolEntriesTest, EnabledFlagReadsAsBooleanAndAnswersSFalseWhenOff) {
    struct Case {
        SHORT stored;
        SHORT read;
        HRESULT code;
    };
    for (const Case& c :
         {Case{1, -1, S_OK}, Case{5, -1, S_OK}, Case{-1, -1, S_OK}, Case{0, 0, S_FALSE}}) {
        EXPECT_EQ(Symbol()->put_Enabled(c.stored), S_OK);
        EXPECT_EQ(symbol->m_enabled, c.stored) << "the value is stored unchanged";
        // 7 is not an expected reading in any row, so a getter that left its argument alone would
        // fail the comparison below.
        SHORT read = 7;
        EXPECT_EQ(Symbol()->get_Enabled(&read), c.code);
        EXPECT_EQ(read, c.read);
        // A null argument is accepted here: the caller can learn the state from S_OK or S_FALSE
        // alone.
        EXPECT_EQ(Symbol()->get_Enabled(nullptr), c.code);
    }
}

TEST_F(SymbolEntriesTest, EffectReferenceIsHeldOnceAndReplacedSafely) {
    ComPtr<ZKR::ReferenceGeometricEffect> first = ZKR::ReferenceGeometricEffect::Create();
    ComPtr<ZKR::ReferenceGeometricEffect> second = ZKR::ReferenceGeometricEffect::Create();
    // AddRef returns the new count, so subtracting 1 gives the count before the call. The Release
    // that follows must stay paired with it, or later comparisons with `alone` drift by one.
    const ULONG alone = first->AddRef() - 1;
    first->Release();

    ASSERT_EQ(Symbol()->putref_GeometricEffect(first.Get()), S_OK);
    ASSERT_EQ(Symbol()->putref_GeometricEffect(first.Get()), S_OK);
    EXPECT_EQ(first->AddRef() - 1, alone + 1) << "setting the held effect again takes nothing";
    first->Release();

    ComPtr<IZKRGeometricEffect> read;
    ASSERT_EQ(Symbol()->get_GeometricEffect(read.Put()), S_OK);
    EXPECT_TRUE(IsSameObject(read.Get(), first.Get()));
    // The getter handed out its own reference to `first`. It has to be dropped here, otherwise the
    // count checked after the replacement would be one too high.
    read = nullptr;

    ASSERT_EQ(Symbol()->putref_GeometricEffect(second.Get()), S_OK);
    EXPECT_EQ(first->AddRef() - 1, alone) << "the old effect is released";
    first->Release();
    // Setting null detaches the effect. Reading then still succeeds and yields a null pointer, so
    // callers must test the pointer and not just the code.
    ASSERT_EQ(Symbol()->putref_GeometricEffect(nullptr), S_OK);
    ASSERT_EQ(Symbol()->get_GeometricEffect(read.Put()), S_OK);
    EXPECT_EQ(read.Get(), nullptr);

    ExpectReport("ppiEffect");
    EXPECT_EQ(Symbol()->get_GeometricEffect(nullptr), E_POINTER);
}

TEST_F(SymbolEntriesTest, InflatePairFoldsTheEffectsPairIn) {
    symbol->ownFactor = 2.0;
    symbol->ownValue = 3.0;
    double factor = 0.0;
    double value = 0.0;
    ASSERT_EQ(Symbol()->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 2.0);
    EXPECT_EQ(value, 3.0);

    // The symbol's own pair goes through the effect's: factor 2.0 * 1.5 = 3.0, and value 3.0 * 1.5
    // + 4.0 = 8.5. Folding in the other order would give 4.0 * 2.0 + 3.0 = 11.
    AttachEffect()->SetInflateCoefs(1.5, 4.0);
    ASSERT_EQ(Symbol()->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_DOUBLE_EQ(factor, 3.0);
    EXPECT_DOUBLE_EQ(value, 8.5);
}

TEST_F(SymbolEntriesTest, InflatePairFailuresAndDisabledSymbolsReportTheNeutralPair) {
    symbol->ownFactor = 2.0;
    symbol->ownValue = 3.0;
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    // Starting both at 9.0 shows that a failing query overwrites them with factor 1 and value 0,
    // the pair that changes nothing.
    double factor = 9.0;
    double value = 9.0;

    effect->ScriptQueryInflateCoefs(E_UNEXPECTED);
    EXPECT_EQ(Symbol()->QueryInflateCoefs(&factor, &value), E_UNEXPECTED);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 0.0);

    // The effect's scripted failure is removed first, so that E_FAIL can come from the symbol's
    // own hook alone.
    effect->ClearScripts();
    symbol->inflateResult = E_FAIL;
    factor = value = 9.0;
    EXPECT_EQ(Symbol()->QueryInflateCoefs(&factor, &value), E_FAIL);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 0.0);

    symbol->inflateResult = S_OK;
    Symbol()->put_Enabled(0);
    // Cleared after put_Enabled, so that an entry found below could come from the query and from
    // nothing earlier.
    symbol->calls.clear();
    factor = value = 9.0;
    EXPECT_EQ(Symbol()->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(symbol->calls.empty()) << "a disabled symbol asks nothing";

    ExpectReport("pValue");
    ExpectReport("factor");
    EXPECT_EQ(Symbol()->QueryInflateCoefs(&factor, nullptr), E_POINTER);
    EXPECT_EQ(Symbol()->QueryInflateCoefs(nullptr, &value), E_POINTER);
}

TEST_F(SymbolEntriesTest, ScaleScalesTheEffectFirstAndAnswersWithTheSymbols) {
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    effect->SetOffset(1.0, 2.0);
    // Just ScaleImpl fails, other hooks succeed. The effect must be scaled all the same: its y
    // offset goes from 2.0 to 2.0 * 3.0 = 6.0 although the call as a whole answers E_ACCESSDENIED.
    symbol->script = [](const HookCall& c, SHORT*) {
        return c.hook == "ScaleImpl" ? E_ACCESSDENIED : S_OK;
    };
    EXPECT_EQ(Symbol()->Scale(3.0), E_ACCESSDENIED);
    EXPECT_THAT(effect->ScaleCalls(), ElementsAre(3.0));
    EXPECT_EQ(effect->OffsetY(), 6.0);
    ASSERT_EQ(symbol->CallsOf("ScaleImpl").size(), 1u);
    // For ScaleImpl the recorded call keeps the scale factor in its tolerance field.
    EXPECT_EQ(symbol->CallsOf("ScaleImpl")[0].tolerance, 3.0);
}

TEST_F(SymbolEntriesTest, DuplicateCopiesTheEnabledValueAndAnIndependentEffect) {
    Symbol()->put_Enabled(5);
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    effect->SetOffset(4.0, 0.0);

    ComPtr<IZKRSymbol> copy;
    ASSERT_EQ(Symbol()->Duplicate(copy.Put()), S_OK);
    // The cast relies on Duplicate having made another TestSymbol. It is needed to read the raw 5,
    // since get_Enabled would show -1.
    TestSymbol* copied = static_cast<TestSymbol*>(copy.Get());
    EXPECT_EQ(copied->m_enabled, 5);
    ComPtr<IZKRGeometricEffect> copiedEffect;
    copy->get_GeometricEffect(copiedEffect.Put());
    ASSERT_TRUE(copiedEffect);
    EXPECT_FALSE(IsSameObject(copiedEffect.Get(), effect.Get()));
    double factor = 0.0;
    double value = 0.0;
    // The original's pair is changed after the copy was made. A shared effect would now answer 7.0
    // through the copy as well.
    effect->SetInflateCoefs(1.0, 7.0);
    copiedEffect->QueryInflateCoefs(&factor, &value);
    EXPECT_EQ(value, 0.0) << "changing the original leaves the copy alone";
}

// An effect that cannot be cloned.
class PlainEffect final : public ComObject<PlainEffect, IZKRGeometricEffect> {
public:
    // Every method refuses, and the class lists IZKRGeometricEffect as its one interface. Asking
    // it for anything used in cloning therefore ends in E_NOINTERFACE, the code both the direct
    // clone and Duplicate pass on.
    HRESULT Query3(LONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT Apply(IZKRGeometry*, const Trelmar::DRect*, ICancelTracker*, double, double,
                  IZKRGeometryEnumerator**) override {
        return E_NOTIMPL;
    }
    HRESULT QueryInflateCoefs(double*, double*) override { return E_NOTIMPL; }
    HRESULT Scale(double) override { return E_NOTIMPL; }
};

TEST_F(SymbolEntriesTest, CloneGeometricEffectCases) {
    ComPtr<IZKRGeometricEffect> copy;
    // Having nothing to clone counts as success with a null result.
    EXPECT_EQ(ZKR::CloneGeometricEffect(nullptr, copy.Put()), S_OK);
    EXPECT_EQ(copy.Get(), nullptr);

    ComPtr<IZKRGeometricEffect> plain = MakeComObject<PlainEffect>();
    EXPECT_EQ(ZKR::CloneGeometricEffect(plain, copy.Put()), E_NOINTERFACE);
    EXPECT_EQ(copy.Get(), nullptr);

    ComPtr<IZKRGeometricEffect> clonable = ZKR::ReferenceGeometricEffect::Create();
    EXPECT_EQ(ZKR::CloneGeometricEffect(clonable, copy.Put()), S_OK);
    EXPECT_TRUE(copy);
    EXPECT_FALSE(IsSameObject(copy.Get(), clonable.Get()));

    // A Duplicate whose effect cannot be cloned fails and leaves no copy.
    Symbol()->putref_GeometricEffect(plain.Get());
    ComPtr<IZKRSymbol> duplicate;
    EXPECT_EQ(Symbol()->Duplicate(duplicate.Put()), E_NOINTERFACE);
    EXPECT_EQ(duplicate.Get(), nullptr);
}

}  // namespace
}  // namespace ZKRTest
