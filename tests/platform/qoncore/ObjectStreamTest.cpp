/*
 * Saves objects to memory streams and loads them back, with test nodes that can each hold a child
 * of the same kind. An object is stored as its class identifier followed by its own data, and the
 * child is stored the same way at the end of that data, so a chain of nodes recurses in both
 * directions. Some streams are written by hand in that layout to reach cases a normal save would
 * not produce. A stream has one position for reading and writing, so it must be rewound between a
 * save and a load.
 */
#include <gtest/gtest.h>

#include "engine/persist/MemoryStream.h"
#include "platform/engine/persist/TestNode.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace {

using zolt_test::ITestNode;
using zolt_test::MakeTestNode;

class ObjectStream : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ZKR::CreateMemoryStream(m_stream.Put()), S_OK); }

    void Rewind() {
        LARGE_INTEGER start{};
        ASSERT_EQ(m_stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    }
    // Seeking by zero from the current place reports the position without moving it.
    uint64_t Position() {
        LARGE_INTEGER zero{};
        ULARGE_INTEGER position{};
        m_stream->Seek(zero, STREAM_SEEK_CUR, &position);
        return position.QuadPart;
    }
    // STATFLAG_NONAME leaves the name out of the result, so there is no string for the caller to
    // free.
    uint64_t Size() {
        STATSTG stat{};
        m_stream->Stat(&stat, STATFLAG_NONAME);
        return stat.cbSize.QuadPart;
    }

    zolt_test::ScopedTestNodeClasses m_classes;
    ComPtr<IStream> m_stream;
};

// A chain of `depth` nodes, each the child of the one before; values count up from 0.
ComPtr<ITestNode> Chain(int depth) {
    ComPtr<ITestNode> head;
    // Built from the innermost node outwards, since a node needs its child ready. Chain(3) makes
    // 2, then 1 holding 2, then 0 holding 1, and returns 0; Chain(0) returns null.
    for (int i = depth - 1; i >= 0; --i) {
        ComPtr<ITestNode> node = MakeTestNode(i);
        node->putref_Child(head.Get());
        head = node;
    }
    return head;
}

int ChainLength(ComPtr<ITestNode> node) {
    int length = 0;
    while (node) {
        ++length;
        ComPtr<IUnknown> child;
        node->get_Child(child.Put());
        // A null child gives a null node, which ends the walk.
        node = child.As<ITestNode>();
    }
    return length;
}

TEST_F(ObjectStream, RoundTripsAnObjectWithItsNestedObject) {
    ComPtr<ITestNode> parent = MakeTestNode(7);
    parent->put_Name(zolt::Bstr(u"seven").Get());
    parent->putref_Child(MakeTestNode(8).Get());
    ASSERT_EQ(Qon::SaveObject(m_stream.Get(), parent.Get()), S_OK);
    // Saving through the framework clears the dirty flag.
    EXPECT_EQ(parent.As<IPersistStream>()->IsDirty(), S_FALSE);

    Rewind();
    GUID leading{};
    // This read consumes the class identifier, which LoadObjectAs needs as well, hence the second
    // rewind below.
    ASSERT_EQ(Qon::QonStreamRead(m_stream.Get(), &leading), S_OK);
    EXPECT_EQ(leading, zolt_test::CLSID_TestNode);

    Rewind();
    ComPtr<ITestNode> loaded;
    ASSERT_EQ(Qon::LoadObjectAs(m_stream.Get(), loaded.Put()), S_OK);
    // The load must use up exactly what the save wrote; otherwise whatever follows in the same
    // stream would be read from the wrong place.
    EXPECT_EQ(Position(), Size());
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(IsSameObject(loaded.Get(), parent.Get()));
    LONG value = 0;
    loaded->get_Value(&value);
    EXPECT_EQ(value, 7);
    zolt::Bstr name;
    loaded->get_Name(name.Put());
    EXPECT_EQ(name.View(), u"seven");
    ComPtr<IUnknown> child;
    loaded->get_Child(child.Put());
    ComPtr<ITestNode> childNode = child.As<ITestNode>();
    ASSERT_TRUE(childNode);
    childNode->get_Value(&value);
    EXPECT_EQ(value, 8);
    EXPECT_EQ(ChainLength(loaded), 2);
}

TEST_F(ObjectStream, NullObjectIsTheNullClassIdentifier) {
    ASSERT_EQ(Qon::SaveObject(m_stream.Get(), nullptr), S_OK);
    EXPECT_EQ(Size(), 16u);
    Rewind();
    // Starts as a real identifier, so GUID_NULL afterwards can only have come from the stream.
    GUID written = zolt_test::CLSID_TestNode;
    Qon::QonStreamRead(m_stream.Get(), &written);
    EXPECT_EQ(written, GUID_NULL);

    Rewind();
    // A non-null starting value shows that LoadObject itself clears the result, even though it
    // succeeds with no object.
    void* out = this;
    EXPECT_EQ(Qon::LoadObject(m_stream.Get(), iid_of<ITestNode>(), &out), S_OK);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ObjectStream, LoadFailuresLeaveNoObject) {
    const struct {
        const char* name;
        GUID clsid;
        IID iid;
        bool truncated;
        HRESULT expected;
    } cases[] = {
        {"unknown class", zolt_test::CLSID_UnregisteredTestNode, iid_of<IUnknown>(), false,
         REGDB_E_CLASSNOTREG},
        {"interface not offered", zolt_test::CLSID_TestNode, iid_of<IClassFactory>(), false,
         E_NOINTERFACE},
        {"block fails to load", zolt_test::CLSID_BrokenTestNode, iid_of<IUnknown>(), false, E_FAIL},
        {"truncated class identifier", zolt_test::CLSID_TestNode, iid_of<IUnknown>(), true, E_FAIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IStream> stream;
        ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        // Writes one node by hand, in the order a load reads it: class identifier, int16 1, the
        // value 5, a null name and a null child. Apart from the truncated case, the data is the
        // same and only the class or the requested interface differs.
        Qon::QonStreamWrite(stream.Get(), c.clsid);
        Qon::QonStreamWrite(stream.Get(), int16_t(1));
        Qon::QonStreamWrite(stream.Get(), int32_t(5));
        Qon::QonStreamWriteBstr(stream.Get(), nullptr);
        Qon::SaveObject(stream.Get(), nullptr);
        if (c.truncated) {
            ULARGE_INTEGER size{};
            // Ten bytes cut the 16-byte class identifier short, so the load fails before it knows
            // which class to create.
            size.QuadPart = 10;
            stream->SetSize(size);
        }
        LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        void* out = this;
        EXPECT_EQ(Qon::LoadObject(stream.Get(), c.iid, &out), c.expected);
        EXPECT_EQ(out, nullptr);
    }
}

TEST_F(ObjectStream, RefusesNullArgumentsAndObjectsThatDoNotPersist) {
    zolt::AssertCapture capture;
    EXPECT_EQ(Qon::LoadObject(m_stream.Get(), iid_of<IUnknown>(), nullptr), E_POINTER);
    EXPECT_TRUE(capture.Reported("ppv"));
    void* out = this;
    EXPECT_EQ(Qon::LoadObject(nullptr, iid_of<IUnknown>(), &out), E_POINTER);
    // The result is cleared even when the stream argument is what was refused.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Qon::SaveObject(nullptr, nullptr), E_POINTER);

    capture.Clear();
    // A memory stream is a COM object that cannot itself be persisted, which makes it a handy
    // object to refuse.
    ComPtr<IStream> notPersistent;
    ZKR::CreateMemoryStream(notPersistent.Put());
    EXPECT_EQ(Qon::SaveObject(m_stream.Get(), notPersistent.Get()), E_NOINTERFACE);
    EXPECT_EQ(capture.Count(), 1u);
    // Nothing was written, not even a class identifier, so a refused object leaves no
    // half-finished record in the stream.
    EXPECT_EQ(Size(), 0u);
}

// A stream holding a chain of `depth` nodes. Saves stop at 64 nested
// objects, so the levels above 64 are written by hand (value 0, no name).
HRESULT SaveChain(IStream* stream, int depth) {
    // Depth 65 runs this loop once and depth 64 not at all. The child comes last in a node's data,
    // so a node written without one is completed by whatever is saved next: here another such node
    // or the 64-node chain.
    for (int level = 64; level < depth; ++level) {
        HRESULT hr = Qon::QonStreamWrite(stream, zolt_test::CLSID_TestNode);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, int16_t(1));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, int32_t(0));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWriteBstr(stream, nullptr);
        if (FAILED(hr))
            return hr;
    }
    return Qon::SaveObject(stream, Chain(depth < 64 ? depth : 64).Get());
}

// At most 64 objects nested inside one another load on one thread; the 65th
// is refused with a report, and the limit holds afresh for the next load.
TEST_F(ObjectStream, NestingIsBoundedAt64Objects) {
    // The closing 64 shows that the failed load gave back every level it had counted; a leftover
    // level would make it fail.
    const struct {
        int depth;
        HRESULT expected;
    } cases[] = {{64, S_OK}, {65, E_FAIL}, {64, S_OK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        ComPtr<IStream> stream;
        ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        ASSERT_EQ(SaveChain(stream.Get(), c.depth), S_OK);
        LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);

        zolt::AssertCapture capture;
        ComPtr<ITestNode> loaded;
        EXPECT_EQ(Qon::LoadObjectAs(stream.Get(), loaded.Put()), c.expected);
        if (SUCCEEDED(c.expected)) {
            EXPECT_EQ(ChainLength(loaded), c.depth);
            EXPECT_EQ(capture.Count(), 0u);
        } else {
            EXPECT_FALSE(loaded);
            // One report for the whole load: the enclosing objects pass the failure on without
            // reporting it again.
            EXPECT_EQ(capture.Count(), 1u);
        }
    }
}

// Saves have the same bound, so that whatever saves also loads: the 65th
// nested object is refused with "nesting depth" and writes nothing of its
// own, and the bound holds afresh for the next save.
TEST_F(ObjectStream, SavesAreBoundedAt64ObjectsLikeLoads) {
    const struct {
        int depth;
        HRESULT expected;
    } cases[] = {{64, S_OK}, {65, E_FAIL}, {64, S_OK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        ComPtr<IStream> stream;
        ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        zolt::AssertCapture capture;
        EXPECT_EQ(Qon::SaveObject(stream.Get(), Chain(c.depth).Get()), c.expected);
        EXPECT_EQ(capture.Count(), SUCCEEDED(c.expected) ? 0u : 1u);
        EXPECT_EQ(capture.Reported("nesting depth"), FAILED(c.expected));
        // The expected sizes are 64 * 26 + 16 = 1680 bytes for depth 64 and 1664 for depth 65. In
        // the latter the 64 outer nodes have already written their data when the innermost is
        // refused, so a failed save does leave bytes behind.
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        // Each node writes 16 + 2 + 4 + 4 bytes before its child; the
        // innermost of 64 adds the null child's 16.
        EXPECT_EQ(stat.cbSize.QuadPart, 64u * 26u + (SUCCEEDED(c.expected) ? 16u : 0u));
    }
}

}  // namespace
