/*
 * Checks how a node's IMarshal passes the node through a stream and how long the marshalled data
 * keeps it alive. A marshal is written, the stream is rewound, and the data is then unmarshalled
 * or released, often through a different node than the one that wrote it. TestNode::s_live counts
 * the living nodes, so each lifetime check compares it with the count taken at the start of the
 * test. Normal data is used up by one unmarshal, while table data lasts until ReleaseMarshalData.
 */
#include <gtest/gtest.h>

#include "engine/persist/MemoryStream.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "platform/engine/persist/TestNode.h"
#include "qoncore/Stream.h"

namespace {

using zolt_test::ITestNode;
using zolt_test::MakeTestNode;
using zolt_test::TestNode;

LONG ValueOf(ITestNode* node) {
    LONG value = 0;
    node->get_Value(&value);
    return value;
}

// Reading and writing share one stream position, so the stream has to be put back to its start
// before data just written or read can be read again.
void Rewind(IStream* stream) {
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

// Marshals a new node into `stream` and drops the caller's reference: only
// the marshal keeps it alive.
ComPtr<IMarshal> MarshalNewNode(IStream* stream, DWORD flags) {
    ComPtr<ITestNode> node = MakeTestNode(42);
    // The returned interface still holds a reference to the node. The caller has to drop it as
    // well before the marshal data alone keeps the node alive.
    ComPtr<IMarshal> marshal = QueryAs<IMarshal>(node.Get());
    EXPECT_EQ(marshal->MarshalInterface(stream, iid_of<ITestNode>(), node.Get(), 0, nullptr, flags),
              S_OK);
    Rewind(stream);
    return marshal;
}

TEST(ZKRFTMarshaller, NormalMarshalHandsTheObjectOverOnce) {
    // Checks are made relative to this count, so nodes already alive before the test do not
    // disturb them.
    const int liveBefore = TestNode::s_live;
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    {
        ComPtr<ITestNode> node = MakeTestNode(42);
        ComPtr<IMarshal> marshal = QueryAs<IMarshal>(node.Get());
        ASSERT_TRUE(marshal);
        DWORD size = 0;
        EXPECT_EQ(marshal->GetMarshalSizeMax(iid_of<ITestNode>(), node.Get(), 0, nullptr, 0, &size),
                  S_OK);
        ASSERT_EQ(marshal->MarshalInterface(stream.Get(), iid_of<ITestNode>(), node.Get(), 0,
                                            nullptr, ZKR::MSHLFLAGS_NORMAL),
                  S_OK);
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        // GetMarshalSizeMax needs to give only an upper bound, but here it is held to the exact
        // number of bytes written.
        EXPECT_EQ(stat.cbSize.QuadPart, size);
        Rewind(stream.Get());

        ComPtr<ITestNode> unmarshalled;
        ASSERT_EQ(
            marshal->UnmarshalInterface(stream.Get(), iid_of<ITestNode>(), unmarshalled.PutVoid()),
            S_OK);
        // Unmarshalling gives back the very same object, not a copy of it.
        EXPECT_EQ(unmarshalled, node);

        // Consumed: the same data names nothing any more.
        Rewind(stream.Get());
        // A non-null start value shows that the failing call sets the out pointer to null.
        void* again = this;
        EXPECT_EQ(marshal->UnmarshalInterface(stream.Get(), iid_of<ITestNode>(), &again), E_FAIL);
        EXPECT_EQ(again, nullptr);
    }
    // The block has released its own references, so a count above liveBefore would mean that the
    // consumed data still holds the node.
    EXPECT_EQ(TestNode::s_live, liveBefore);
}

TEST(ZKRFTMarshaller, MarshalDataKeepsTheObjectAliveUntilConsumedOrReleased) {
    const int liveBefore = TestNode::s_live;
    ComPtr<IStream> normal;
    ZKR::CreateMemoryStream(normal.Put());
    ComPtr<IMarshal> marshaller = MarshalNewNode(normal.Get(), ZKR::MSHLFLAGS_NORMAL);
    marshaller = nullptr;
    EXPECT_EQ(TestNode::s_live, liveBefore + 1);
    {
        // The reader is an unrelated node with value 0, so the 42 read below must come from the
        // marshalled node. The data is also asked for IClone, although it was marshalled as
        // ITestNode.
        ComPtr<IMarshal> reader = QueryAs<IMarshal>(MakeTestNode(0).Get());
        ComPtr<IClone> clone;
        ASSERT_EQ(reader->UnmarshalInterface(normal.Get(), iid_of<IClone>(), clone.PutVoid()),
                  S_OK);
        EXPECT_EQ(ValueOf(clone.As<ITestNode>().Get()), 42);
    }
    // The unmarshal took over the data's hold on the node, so the count falls back once clone and
    // reader are gone.
    EXPECT_EQ(TestNode::s_live, liveBefore);

    // Table marshals serve every unmarshal until their data is released.
    ComPtr<IStream> table;
    ZKR::CreateMemoryStream(table.Put());
    ComPtr<IMarshal> marshal = MarshalNewNode(table.Get(), ZKR::MSHLFLAGS_TABLESTRONG);
    for (int i = 0; i < 2; ++i) {
        ComPtr<ITestNode> node;
        EXPECT_EQ(marshal->UnmarshalInterface(table.Get(), iid_of<ITestNode>(), node.PutVoid()),
                  S_OK);
        // Rewinding after each round serves the next unmarshal and, after the last one, the
        // ReleaseMarshalData below.
        Rewind(table.Get());
    }
    marshal = nullptr;
    EXPECT_EQ(TestNode::s_live, liveBefore + 1);
    ComPtr<IMarshal> releaser = QueryAs<IMarshal>(MakeTestNode(0).Get());
    EXPECT_EQ(releaser->ReleaseMarshalData(table.Get()), S_OK);
    // The releaser is a living node itself and has to go before the count is compared.
    releaser = nullptr;
    EXPECT_EQ(TestNode::s_live, liveBefore);
}

TEST(ZKRFTMarshaller, RefusesDataItDidNotWrite) {
    ComPtr<IMarshal> marshal = QueryAs<IMarshal>(MakeTestNode(0).Get());
    // Each row spoils one part of the data, which is a 32-bit marker followed by a 64-bit token.
    // The truncated row has just a 16-bit value where the token belongs.
    const struct {
        const char* name;
        uint32_t marker;
        uint64_t token;
        bool truncated;
    } cases[] = {
        {"foreign marker", 0x12345678u, 1, false},
        {"token never issued", 0x4D54465Au, 0xFFFFFFFFFFFFull, false},
        {"truncated token", 0x4D54465Au, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IStream> stream;
        ZKR::CreateMemoryStream(stream.Put());
        Qon::QonStreamWrite(stream.Get(), c.marker);
        if (c.truncated)
            Qon::QonStreamWrite(stream.Get(), uint16_t(1));
        else
            Qon::QonStreamWrite(stream.Get(), c.token);
        Rewind(stream.Get());
        void* out = this;
        EXPECT_EQ(marshal->UnmarshalInterface(stream.Get(), iid_of<IUnknown>(), &out), E_FAIL);
        EXPECT_EQ(out, nullptr);
        // The failed unmarshal may have moved the position, so the release has to start from the
        // beginning again.
        Rewind(stream.Get());
        EXPECT_EQ(marshal->ReleaseMarshalData(stream.Get()), E_FAIL);
    }
}

}  // namespace
