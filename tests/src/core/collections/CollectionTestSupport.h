// What the collection tests share: an owner object holding the embedded
// painting-op collections, and stream helpers.
#pragma once

#include <cstdint>
#include <vector>

#include "TestPaintingOp.h"
#include "com/ComObject.h"
#include "core/collections/ZKRPaintingOpCollection.h"
#include "core/collections/ZKRSimplePaintingOpCollection.h"
#include "engine/persist/MemoryStream.h"
#include "support/ModuleTest.h"

namespace ZKRTest {

// Stands in for a paint symbol or a hatch pattern: it owns its collections,
// which hand every reference to it.
class TestOwner : public ComObject<TestOwner, IUnknown> {
public:
    TestOwner() : ops(GetUnknown()), simpleOps(GetUnknown()) {}

    ZKR::ZKRPaintingOpCollection ops;
    ZKR::ZKRSimplePaintingOpCollection simpleOps;
};

// The object's reference count (one AddRef and Release round trip).
inline ULONG RefCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

inline ComPtr<IStream> NewStream() {
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStream(stream.Put());
    return stream;
}

inline ComPtr<IStream> StreamOn(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put());
    return stream;
}

inline void Rewind(IStream* stream) {
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
}

// Everything the stream holds; leaves it positioned at 0.
inline std::vector<uint8_t> StreamBytes(IStream* stream) {
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::vector<uint8_t> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    Rewind(stream);
    ULONG read = 0;
    if (!bytes.empty())
        stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    Rewind(stream);
    return bytes;
}

// Little-endian block bytes, field by field.
class Bytes {
public:
    template <class T>
    Bytes& Put(const T& value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), p, p + sizeof(T));
        return *this;
    }
    const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// The values of a collection's slots in order (-1 for an empty slot).
inline std::vector<LONG> Values(IZKRCollection* collection) {
    LONG count = 0;
    collection->get_Count(&count);
    std::vector<LONG> values;
    for (LONG i = 0; i < count; ++i)
        values.push_back(ValueAt(collection, i));
    return values;
}

// An owner with its collections, test ops and the module fixture's checks
// (no leaked reference, no undeclared report).
class CollectionTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        TestOpClasses::Register();
        owner = MakeComObject<TestOwner>();
        ASSERT_TRUE(owner);
    }
    void TearDown() override {
        owner = nullptr;
        ModuleTest::TearDown();
    }

    ZKR::ZKRPaintingOpCollection& Ops() { return owner->ops; }
    ZKR::ZKRSimplePaintingOpCollection& SimpleOps() { return owner->simpleOps; }
    static ComPtr<TestPaintingOp> NewOp(LONG value) { return TestPaintingOp::Make(value); }
    // Adds ops with these values (-1: an empty slot) and hands the ops back.
    std::vector<ComPtr<TestPaintingOp>> Fill(IZKRCollection* collection,
                                             const std::vector<LONG>& values) {
        std::vector<ComPtr<TestPaintingOp>> made;
        for (LONG value : values) {
            ComPtr<TestPaintingOp> op = value < 0 ? nullptr : NewOp(value);
            EXPECT_EQ(collection->Add(op ? op->Unk() : nullptr), S_OK);
            made.push_back(op);
        }
        return made;
    }

    ComPtr<TestOwner> owner;
};

}  // namespace ZKRTest
