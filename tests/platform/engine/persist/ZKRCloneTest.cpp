/*
 * Exercises how a test node clones, assigns, compares and saves itself, purely through the COM
 * interfaces it answers. Each test builds nodes with MakeTestNode or MakeComObject, reaches IClone
 * or IPersistStream through the small query helpers, and checks both the HRESULT and what the out
 * parameter holds afterwards. The dirty flag is the state that links the tests' steps: setters and
 * Assign set it, and a successful clearing save resets it, so the order of the calls matters. Null
 * arguments are checked under an AssertCapture, which collects the assertion they raise.
 */
#include <gtest/gtest.h>

#include "engine/persist/MemoryStream.h"
#include "platform/engine/persist/TestNode.h"
#include "qoncore/Assert.h"

namespace {

using zolt_test::ITestNode;
using zolt_test::MakeTestNode;

// The result of get_Value is dropped, so a getter that fails without writing reads as 0; the tests
// therefore compare against values other than 0.
LONG ValueOf(ITestNode* node) {
    LONG value = 0;
    node->get_Value(&value);
    return value;
}

ComPtr<IPersistStream> Persist(ITestNode* node) {
    return QueryAs<IPersistStream>(node);
}
ComPtr<IClone> Clonable(ITestNode* node) {
    return QueryAs<IClone>(node);
}

class ZKRCloneTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so this member lives exactly around one test body.
    zolt_test::ScopedTestNodeClasses m_classes;
};

TEST_F(ZKRCloneTest, AnswersThePersistenceInterfacesWithOneIdentity) {
    ComPtr<ITestNode> node = MakeTestNode(1);
    // COM requires that asking one object for IUnknown gives the same pointer each time, so this
    // pointer serves as the identity that the answers below are compared with.
    const ComPtr<IUnknown> identity = QueryAs<IUnknown>(node.Get());
    for (const IID& iid :
         {iid_of<IClone>(), iid_of<IPersistStream>(), iid_of<IPersist>(), iid_of<IMarshal>()}) {
        SCOPED_TRACE(zolt::FormatGuid(iid));
        ComPtr<IUnknown> answer;
        ASSERT_EQ(node->QueryInterface(iid, answer.PutVoid()), S_OK);
        EXPECT_EQ(QueryAs<IUnknown>(answer.Get()), identity);
    }
    // IPersist and IPersistStream are one sub-object.
    ComPtr<IPersist> persist = QueryAs<IPersist>(node.Get());
    // The two pointers have different static types, so they are compared as raw addresses. The
    // temporary from Persist lives until the end of the statement, and node keeps the object alive
    // in any case.
    EXPECT_EQ(static_cast<void*>(persist.Get()), static_cast<void*>(Persist(node.Get()).Get()));
}

TEST_F(ZKRCloneTest, DirtyFlagFollowsSettersAndClearingSaves) {
    // No setter has run on this node yet, which is what lets the first check expect S_FALSE, the
    // answer for clean. S_OK means dirty.
    ComPtr<ITestNode> node = MakeComObject<zolt_test::TestNode>(zolt_test::CLSID_TestNode);
    ComPtr<IPersistStream> persist = Persist(node.Get());
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    node->put_Value(3);
    EXPECT_EQ(persist->IsDirty(), S_OK);

    // The rows run in this order on one node and share its flag. The first two must leave it set,
    // so that the third still has something to clear.
    const struct {
        bool fail;
        BOOL clearDirty;
        HRESULT saveResult;
        HRESULT dirtyAfter;
    } cases[] = {
        {false, FALSE, S_OK, S_OK},    // a save that keeps the flag
        {true, TRUE, E_FAIL, S_OK},    // a failed save clears nothing
        {false, TRUE, S_OK, S_FALSE},  // a clearing save
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fail << c.clearDirty);
        ComPtr<IStream> stream;
        ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        // Set on every row, so the last row also switches the failure of the row before it off
        // again.
        node->FailSaves(c.fail);
        EXPECT_EQ(persist->Save(stream.Get(), c.clearDirty), c.saveResult);
        EXPECT_EQ(persist->IsDirty(), c.dirtyAfter);
    }
}

TEST_F(ZKRCloneTest, SizeMaxIsNotKnown) {
    ComPtr<IPersistStream> persist = Persist(MakeTestNode(1).Get());
    ULARGE_INTEGER size{};
    // The size starts at 123 so that the 0 expected below can only come from GetSizeMax, which
    // writes it even though it answers E_NOTIMPL.
    size.QuadPart = 123;
    EXPECT_EQ(persist->GetSizeMax(&size), E_NOTIMPL);
    EXPECT_EQ(size.QuadPart, 0u);
    // The capture must exist before the null call, since it has to collect the assertion which
    // that call raises.
    zolt::AssertCapture capture;
    EXPECT_EQ(persist->GetSizeMax(nullptr), E_POINTER);
    EXPECT_TRUE(capture.Reported("size"));
}

TEST_F(ZKRCloneTest, CloneIsADeepEqualCopyAndLeavesTheDirtyFlag) {
    ComPtr<ITestNode> original = MakeTestNode(5);
    original->put_Name(zolt::Bstr(u"five").Get());
    ComPtr<ITestNode> child = MakeTestNode(6);
    original->putref_Child(child.Get());

    ComPtr<IClone> copy;
    ASSERT_EQ(Clonable(original.Get())->Clone(copy.Put()), S_OK);
    ComPtr<ITestNode> copyNode = copy.As<ITestNode>();
    ASSERT_TRUE(copyNode);
    EXPECT_EQ(ValueOf(copyNode.Get()), 5);
    ComPtr<IUnknown> copiedChild;
    copyNode->get_Child(copiedChild.Put());
    ASSERT_TRUE(copiedChild);
    // The child must be another object with the same value 6. A shallow copy would hand out the
    // original child here.
    EXPECT_FALSE(IsSameObject(copiedChild.Get(), child.Get()));
    EXPECT_EQ(ValueOf(copiedChild.As<ITestNode>().Get()), 6);

    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(copy->IsEqual(Clonable(original.Get()).Get(), &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // flag still holds VARIANT_TRUE from IsEqual, so the VARIANT_FALSE below shows that
    // IsIdentical wrote it.
    EXPECT_EQ(copy->IsIdentical(Clonable(original.Get()).Get(), &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    // Neither cloning nor comparing may clear the flag that the setters above have set.
    EXPECT_EQ(Persist(original.Get())->IsDirty(), S_OK);
}

TEST_F(ZKRCloneTest, CloneFailuresHandOutNothing) {
    const struct {
        const char* name;
        ComPtr<ITestNode> node;
        HRESULT expected;
    } cases[] = {
        {"class not registered", MakeTestNode(1, zolt_test::CLSID_UnregisteredTestNode),
         REGDB_E_CLASSNOTREG},
        {"copy cannot load", MakeTestNode(1, zolt_test::CLSID_BrokenTestNode), E_FAIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // out starts as a non-null pointer, so finding nullptr afterwards proves that a failing
        // Clone clears it. The pointer is only borrowed; c.node keeps the object alive.
        IClone* out = Clonable(c.node.Get()).Get();
        EXPECT_EQ(Clonable(c.node.Get())->Clone(&out), c.expected);
        EXPECT_EQ(out, nullptr);
    }
    zolt::AssertCapture capture;
    EXPECT_EQ(Clonable(MakeTestNode(1).Get())->Clone(nullptr), E_POINTER);
    EXPECT_TRUE(capture.Reported("clone"));
}

TEST_F(ZKRCloneTest, AssignCopiesFromTheSameClassOnly) {
    ComPtr<ITestNode> target = MakeTestNode(1);
    ComPtr<ITestNode> source = MakeTestNode(2);
    source->put_Name(zolt::Bstr(u"two").Get());
    ComPtr<IStream> saved;
    ASSERT_EQ(ZKR::CreateMemoryStream(saved.Put()), S_OK);
    // The clearing save makes the target clean, so the dirty flag seen after Assign is due to
    // Assign and not to the node's creation.
    ASSERT_EQ(Persist(target.Get())->Save(saved.Get(), TRUE), S_OK);
    ASSERT_EQ(Persist(target.Get())->IsDirty(), S_FALSE);

    EXPECT_EQ(Clonable(target.Get())->Assign(Clonable(source.Get()).Get()), S_OK);
    EXPECT_EQ(ValueOf(target.Get()), 2);
    zolt::Bstr name;
    target->get_Name(name.Put());
    EXPECT_EQ(name.View(), u"two");
    EXPECT_EQ(Persist(target.Get())->IsDirty(), S_OK);
    // Assigning an object to itself succeeds and keeps its content: the value stays 2.
    EXPECT_EQ(Clonable(target.Get())->Assign(Clonable(target.Get()).Get()), S_OK);
    EXPECT_EQ(ValueOf(target.Get()), 2);

    zolt::AssertCapture capture;
    ComPtr<ITestNode> other = MakeTestNode(9, zolt_test::CLSID_OtherTestNode);
    EXPECT_EQ(Clonable(target.Get())->Assign(Clonable(other.Get()).Get()), E_INVALIDARG);
    EXPECT_EQ(ValueOf(target.Get()), 2);
    // The count has to be checked before the null call below, which adds a report of its own.
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(Clonable(target.Get())->Assign(nullptr), E_POINTER);
    EXPECT_TRUE(capture.Reported("source"));
}

TEST_F(ZKRCloneTest, FailedAssignRestoresTheFormerContent) {
    ComPtr<ITestNode> target = MakeTestNode(1);
    target->put_Name(zolt::Bstr(u"one").Get());
    // The source's nested object cannot be loaded: the target's load fails
    // after it has already taken the new value.
    ComPtr<ITestNode> source = MakeTestNode(2);
    source->putref_Child(MakeTestNode(3, zolt_test::CLSID_BrokenTestNode).Get());
    // The target goes from 1 towards 2, fails on the nested node and must come back to 1 and
    // "one", while the caller still gets the load's E_FAIL.
    EXPECT_EQ(Clonable(target.Get())->Assign(Clonable(source.Get()).Get()), E_FAIL);
    EXPECT_EQ(ValueOf(target.Get()), 1);
    zolt::Bstr name;
    target->get_Name(name.Put());
    EXPECT_EQ(name.View(), u"one");
}

TEST_F(ZKRCloneTest, IsEqualComparesClassAndSavedBytes) {
    ComPtr<ITestNode> node = MakeTestNode(4);
    // The last row has the same value 4 as the node and differs only in class, so it fails if just
    // the content is compared.
    const struct {
        const char* name;
        ComPtr<ITestNode> other;
        VARIANT_BOOL expected;
    } cases[] = {
        {"same content", MakeTestNode(4), VARIANT_TRUE},
        {"itself", node, VARIANT_TRUE},
        {"other value", MakeTestNode(5), VARIANT_FALSE},
        {"other class, same content", MakeTestNode(4, zolt_test::CLSID_OtherTestNode),
         VARIANT_FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so either expected value proves
        // that IsEqual wrote its answer.
        VARIANT_BOOL equal = 7;
        EXPECT_EQ(Clonable(node.Get())->IsEqual(Clonable(c.other.Get()).Get(), &equal), S_OK);
        EXPECT_EQ(equal, c.expected);
    }
    // Starting from VARIANT_TRUE shows that a null argument still resets the answer to
    // VARIANT_FALSE besides returning E_POINTER.
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(Clonable(node.Get())->IsEqual(nullptr, &equal), E_POINTER);
    EXPECT_EQ(equal, VARIANT_FALSE);
    EXPECT_EQ(Clonable(node.Get())->IsEqual(Clonable(node.Get()).Get(), nullptr), E_POINTER);
}

TEST_F(ZKRCloneTest, IsIdenticalIsComIdentity) {
    ComPtr<ITestNode> node = MakeTestNode(4);
    VARIANT_BOOL identical = VARIANT_FALSE;
    EXPECT_EQ(Clonable(node.Get())->IsIdentical(Clonable(node.Get()).Get(), &identical), S_OK);
    EXPECT_EQ(identical, VARIANT_TRUE);
    // This node also holds 4 and would count as equal, but it is another object. identical is
    // still VARIANT_TRUE from the call before, so the answer must be written anew.
    EXPECT_EQ(Clonable(node.Get())->IsIdentical(Clonable(MakeTestNode(4).Get()).Get(), &identical),
              S_OK);
    EXPECT_EQ(identical, VARIANT_FALSE);
    EXPECT_EQ(Clonable(node.Get())->IsIdentical(nullptr, &identical), E_POINTER);
    EXPECT_EQ(Clonable(node.Get())->IsIdentical(Clonable(node.Get()).Get(), nullptr), E_POINTER);
}

}  // namespace
