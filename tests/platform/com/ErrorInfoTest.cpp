/*
 * Checks error objects and the per-thread slot that carries them from a failing call to its
 * caller. MakeError fills an object through its creation interface and hands it back through its
 * reading interface. The tests then read the fields back, move objects through SetErrorInfo and
 * GetErrorInfo on two threads, and try bad arguments.
 */
#include <gtest/gtest.h>

#include <thread>

#include "com/ComPtr.h"
#include "com/OleAuto.h"

namespace {

constexpr GUID kInterface = MakeGuid("{9F9650F1-5F49-4041-BA0F-D10BAFF1D7BC}");

// Both interfaces belong to one object, and the returned reference keeps it alive after create is
// released. The casts are needed because the setters take non-const text. No help file is set, so
// a test can see what an unset field gives.
ComPtr<IErrorInfo> MakeError(const char16_t* description) {
    ComPtr<ICreateErrorInfo> create;
    EXPECT_EQ(CreateErrorInfo(create.Put()), S_OK);
    create->SetGUID(kInterface);
    create->SetSource(const_cast<LPOLESTR>(u"zoltOstrivel.ZKRSimpleFillOp"));
    create->SetDescription(const_cast<LPOLESTR>(description));
    create->SetHelpContext(7);
    return create.As<IErrorInfo>();
}

TEST(ErrorInfo, ObjectKeepsWhatWasSet) {
    ComPtr<IErrorInfo> error = MakeError(u"broken");
    ASSERT_TRUE(error);
    GUID guid{};
    DWORD context = 0;
    zolt::Bstr source;
    zolt::Bstr description;
    zolt::Bstr helpFile;
    EXPECT_EQ(error->GetGUID(&guid), S_OK);
    EXPECT_EQ(error->GetSource(source.Put()), S_OK);
    EXPECT_EQ(error->GetDescription(description.Put()), S_OK);
    EXPECT_EQ(error->GetHelpFile(helpFile.Put()), S_OK);
    EXPECT_EQ(error->GetHelpContext(&context), S_OK);
    EXPECT_EQ(guid, kInterface);
    EXPECT_EQ(source.View(), u"zoltOstrivel.ZKRSimpleFillOp");
    EXPECT_EQ(description.View(), u"broken");
    // An unset text field reads as success with a null string.
    EXPECT_FALSE(helpFile);
    EXPECT_EQ(context, 7u);
    EXPECT_EQ(error->GetDescription(nullptr), E_POINTER);
    EXPECT_EQ(error->GetGUID(nullptr), E_POINTER);
}

TEST(ErrorInfo, SlotIsPerThreadAndEmptiedByGet) {
    ComPtr<IErrorInfo> error = MakeError(u"main thread");
    ASSERT_EQ(SetErrorInfo(0, error.Get()), S_OK);

    // The main thread's slot is full at this point, yet the new thread must find its own empty.
    std::thread other([] {
        ComPtr<IErrorInfo> seen;
        EXPECT_EQ(GetErrorInfo(0, seen.Put()), S_FALSE);
        EXPECT_FALSE(seen);
        ComPtr<IErrorInfo> own = MakeError(u"other thread");
        // Left in the slot: the thread's end releases it.
        EXPECT_EQ(SetErrorInfo(0, own.Get()), S_OK);
    });
    // Joining first means the other thread has set and released its own error before the main slot
    // is read.
    other.join();

    ComPtr<IErrorInfo> got;
    ASSERT_EQ(GetErrorInfo(0, got.Put()), S_OK);
    EXPECT_EQ(got.Get(), error.Get());
    // The first get emptied the slot, so the second finds nothing and also clears the pointer that
    // got still held.
    EXPECT_EQ(GetErrorInfo(0, got.Put()), S_FALSE);
    EXPECT_FALSE(got);

    ASSERT_EQ(SetErrorInfo(0, error.Get()), S_OK);
    // Setting null discards the waiting error.
    ASSERT_EQ(SetErrorInfo(0, nullptr), S_OK);
    EXPECT_EQ(GetErrorInfo(0, got.Put()), S_FALSE);
}

TEST(ErrorInfo, RejectsBadArguments) {
    EXPECT_EQ(CreateErrorInfo(nullptr), E_POINTER);
    EXPECT_EQ(GetErrorInfo(0, nullptr), E_POINTER);
    ComPtr<IErrorInfo> got;
    // The first argument is reserved and must be zero.
    EXPECT_EQ(GetErrorInfo(1, got.Put()), E_INVALIDARG);
    EXPECT_EQ(SetErrorInfo(1, nullptr), E_INVALIDARG);
}

}  // namespace
