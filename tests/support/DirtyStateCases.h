// The dirty state a persistent object's setters leave, checked case by case
// on a fresh object each: storing the value already held leaves it clean, a
// change of a saved value makes IsDirty S_OK, a save that keeps the flag
// keeps it, a clearing save clears it. Calls that change nothing a save
// writes leave the object clean.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "com/ComPtr.h"
#include "engine/persist/MemoryStream.h"

namespace ZKRTest {

template <class Itf>
struct DirtyCase {
    using Call = std::function<HRESULT(Itf*)>;
    DirtyCase(const char* caseName, Call changeCall, Call keepCall = Call())
        : name(caseName), change(std::move(changeCall)), keep(std::move(keepCall)) {}

    const char* name;
    // Changes a saved value.
    Call change;
    // Stores a value the new object already holds; may be empty.
    Call keep;
};

// `make` gives a new object, clean as it comes.
template <class Itf>
void ExpectChangesMarkDirty(const std::function<ComPtr<Itf>()>& make,
                            const std::vector<DirtyCase<Itf>>& cases) {
    for (const DirtyCase<Itf>& c : cases) {
        SCOPED_TRACE(c.name);
        const ComPtr<Itf> object = make();
        const ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(object.Get());
        ASSERT_TRUE(persist);
        ASSERT_EQ(persist->IsDirty(), S_FALSE) << "a new object";
        if (c.keep) {
            ASSERT_TRUE(SUCCEEDED(c.keep(object.Get())));
            EXPECT_EQ(persist->IsDirty(), S_FALSE) << "the value already held";
        }
        ASSERT_TRUE(SUCCEEDED(c.change(object.Get())));
        EXPECT_EQ(persist->IsDirty(), S_OK) << "a change";

        ComPtr<IStream> stream;
        ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        ASSERT_EQ(persist->Save(stream.Get(), FALSE), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_OK) << "a save that keeps the flag";
        ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_FALSE) << "a clearing save";
    }
}

// Each call, made on a new object, leaves it clean.
template <class Itf>
void ExpectCallsLeaveClean(const std::function<ComPtr<Itf>()>& make,
                           const std::vector<DirtyCase<Itf>>& cases) {
    for (const DirtyCase<Itf>& c : cases) {
        SCOPED_TRACE(c.name);
        const ComPtr<Itf> object = make();
        const ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(object.Get());
        ASSERT_TRUE(persist);
        c.change(object.Get());
        EXPECT_EQ(persist->IsDirty(), S_FALSE);
    }
}

}  // namespace ZKRTest
