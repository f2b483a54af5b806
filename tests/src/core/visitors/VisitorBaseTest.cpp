// The visitor base: the defaults every visitor inherits, its interface
// lookup, and the life of a visitor on its user's stack.
#include <gtest/gtest.h>

#include <functional>

#include "VisitorTestSupport.h"
#include "core/visitors/ZKRVisitorBaseImpl.h"

namespace zolt::test {
namespace {

// Counts the Enter calls the defaults make.
class CountingVisitor : public ZKR::ZKRVisitorBaseImpl {
public:
    // Checks what a visitor gets from its base: default visits that set two flags, the interface
    // lookup, a reference count that does not delete, and the module's object count. This counter
    // is raised by the Enter override below, so a test can read from it that a visit went through
    // Enter exactly once. The visitors live on the stack of the test, so a reference taken on one
    // has to be given back before its scope ends.
    int enters = 0;
    // Forwards to the base's visit without children, which is not among the interface calls in the
    // table below.
    HRESULT NoChildren(short* children, short* stop) {
        return DummyVisitNoChildren(children, stop);
    }

protected:
    void Enter() override { ++enters; }
};

using Visit = std::function<HRESULT(IZKRVisitor*, short*, short*)>;

class VisitorBaseTest : public ModuleTest {};

TEST_F(VisitorBaseTest, EveryDefaultVisitEntersOnceAndAsksForTheChildren) {
    // One entry per visit method, each passing a null object: the defaults have to answer without
    // looking at what is visited.
    const std::vector<Visit> visits = {
        [](IZKRVisitor* v, short* c, short* s) { return v->VisitPattern(nullptr, c, s); },
        [](IZKRVisitor* v, short* c, short* s) { return v->VisitPaintingOp(nullptr, c, s); },
        [](IZKRVisitor* v, short* c, short* s) { return v->VisitPaintSymbol(nullptr, c, s); },
        [](IZKRVisitor* v, short* c, short* s) { return v->VisitMarkerSymbol(nullptr, c, s); },
        [](IZKRVisitor* v, short* c, short* s) { return v->VisitMarkerGraphics(nullptr, c, s); },
        [](IZKRVisitor* v, short* c, short* s) {
            return v->VisitTextMarkerGraphics(nullptr, c, s);
        },
        [](IZKRVisitor* v, short* c, short* s) { return v->VisitMarker(nullptr, c, s); },
        [](IZKRVisitor* v, short* c, short* s) { return v->VisitGeometricEffect(nullptr, c, s); },
        [](IZKRVisitor* v, short* c, short* s) { return v->VisitMarkerPlacement(nullptr, c, s); },
        [](IZKRVisitor* v, short* c, short* s) { return v->VisitFormattedText(nullptr, c, s); },
        [](IZKRVisitor* v, short* c, short* s) { return v->VisitTextPainter(nullptr, c, s); },
        [](IZKRVisitor* v, short* c, short* s) { return v->Default(nullptr, c, s); },
    };
    CountingVisitor visitor;
    for (size_t i = 0; i < visits.size(); ++i) {
        SCOPED_TRACE(i);
        // Both flags start at the opposite of the expected value, so a visit that wrote nothing
        // would fail.
        short children = VARIANT_FALSE;
        short stop = VARIANT_TRUE;
        EXPECT_EQ(visits[i](visitor.AsVisitor(), &children, &stop), S_OK);
        EXPECT_EQ(children, VARIANT_TRUE);
        EXPECT_EQ(stop, VARIANT_FALSE);
        // One visitor serves all rounds, so the count runs on: 1 after the first visit, 12 after
        // the last.
        EXPECT_EQ(visitor.enters, int(i) + 1);
    }
    EXPECT_EQ(visitor.AsVisitor()->Leave(), S_OK);
}

TEST_F(VisitorBaseTest, TheDummyVisitEntersAndAsksForNoChildren) {
    CountingVisitor visitor;
    // Both start true, so the false values afterwards were written by the visit.
    short children = VARIANT_TRUE;
    short stop = VARIANT_TRUE;
    EXPECT_EQ(visitor.NoChildren(&children, &stop), S_OK);
    EXPECT_EQ(children, VARIANT_FALSE);
    EXPECT_EQ(stop, VARIANT_FALSE);
    EXPECT_EQ(visitor.enters, 1);
}

TEST_F(VisitorBaseTest, TheVisitorAnswersItsVisitorMarshallerAndIdentityOnly) {
    CountingVisitor visitor;
    ComPtr<IZKRVisitor> asVisitor;
    ComPtr<IMarshal> marshal;
    ComPtr<IUnknown> identity;
    ComPtr<IUnknown> identityFromMarshal;
    EXPECT_EQ(visitor.QueryInterface(iid_of<IZKRVisitor>(), asVisitor.PutVoid()), S_OK);
    EXPECT_EQ(asVisitor.Get(), visitor.AsVisitor());
    EXPECT_EQ(visitor.QueryInterface(iid_of<IMarshal>(), marshal.PutVoid()), S_OK);
    // COM identity: whichever interface of an object is asked for IUnknown, the pointer must be
    // the same. The two results are therefore compared with each other.
    EXPECT_EQ(asVisitor->QueryInterface(iid_of<IUnknown>(), identity.PutVoid()), S_OK);
    EXPECT_EQ(marshal->QueryInterface(iid_of<IUnknown>(), identityFromMarshal.PutVoid()), S_OK);
    EXPECT_EQ(identity.Get(), identityFromMarshal.Get());

    // Starts non-null, so the check for null below proves that a refused lookup clears its output.
    void* none = &visitor;
    EXPECT_EQ(visitor.QueryInterface(iid_of<ISupportErrorInfo>(), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(visitor.QueryInterface(iid_of<IZKRVisitable>(), &none), E_NOINTERFACE);
}

TEST_F(VisitorBaseTest, AReleaseToZeroIsReportedAndFreesNothing) {
    // Has to be declared before the Release below, which takes the count from 1 to 0 and so causes
    // the report.
    ExpectReport("0");
    CountingVisitor visitor;
    EXPECT_EQ(visitor.AsVisitor()->Release(), 0u);
    // Still alive: the count comes back and the visitor works on.
    EXPECT_EQ(visitor.AsVisitor()->AddRef(), 1u);
    short children = VARIANT_FALSE, stop = VARIANT_FALSE;
    EXPECT_EQ(visitor.AsVisitor()->VisitPattern(nullptr, &children, &stop), S_OK);
}

TEST_F(VisitorBaseTest, VisitorsCountAsModuleObjectsWhileTheyLive) {
    // Only the difference is checked, since other module objects may already be alive.
    const LONG before = ModuleObjectCount();
    {
        // The inner scope destroys the visitor before the count is read again.
        CountingVisitor visitor;
        EXPECT_EQ(ModuleObjectCount(), before + 1);
    }
    EXPECT_EQ(ModuleObjectCount(), before);
}

TEST_F(VisitorBaseTest, AVisitorDestroyedWhileStillReferencedIsReportedInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is made in debug builds";
#else
    {
        // Balanced: no report (the fixture fails on an undeclared one).
        CountingVisitor visitor;
        // Takes the count from 1 to 2 and the Release brings it back, so the destructor finds the
        // 1 it expects.
        visitor.AsVisitor()->AddRef();
        visitor.AsVisitor()->Release();
    }
    // Declared ahead of the inner scope, because the report comes from the destructor at its
    // closing brace. The count is 2 at that point: the visitor's own reference and the one not
    // given back.
    ExpectReport("count == 1");
    {
        CountingVisitor visitor;
        // A visited object that kept the visitor: the reference would outlive it.
        visitor.AsVisitor()->AddRef();
    }
#endif
}

}  // namespace
}  // namespace zolt::test
