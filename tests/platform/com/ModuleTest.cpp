/*
 * Checks the Windows-style module functions on shared objects: finding the module that holds an
 * address, naming its file and releasing it. The tests use the platform library and the test
 * program itself as known modules. The helpers fetch the expected and actual paths as UTF-16 so
 * that they can be compared directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "com/Module.h"
#include "com/OleAuto.h"

namespace {

// A failed call returns 0, which gives an empty string.
std::u16string FileName(HMODULE module) {
    char16_t buffer[4096];
    const DWORD n = GetModuleFileNameW(module, buffer, 4096);
    return std::u16string(buffer, n);
}

// readlink adds no terminator, so the text is built from the returned length; an error returns -1
// and gives an empty string.
std::u16string Executable() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    return std::u16string(buffer, buffer + (n > 0 ? n : 0));
}

// Exists only for its address, which lies in the test program and not in the platform library.
void LocalFunction() {}

TEST(Module, NamesTheSharedObjectThatHoldsAnAddress) {
    HMODULE platform = zolt::ModuleFromAddress(reinterpret_cast<const void*>(&SysAllocString));
    ASSERT_NE(platform, nullptr);
    const std::u16string path = FileName(platform);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), u'/');
    const std::u16string suffix = u"/libzoltplatform.so";
    ASSERT_GE(path.size(), suffix.size());
    EXPECT_EQ(path.substr(path.size() - suffix.size()), suffix);
    // Two addresses in the same module give the same handle.
    EXPECT_EQ(zolt::ModuleFromAddress(reinterpret_cast<const void*>(&SysFreeString)), platform);
    EXPECT_EQ(DisableThreadLibraryCalls(platform), TRUE);
    EXPECT_EQ(FreeLibrary(platform), TRUE);
}

TEST(Module, ExecutableAndNullHandle) {
    HMODULE program = zolt::ModuleFromAddress(reinterpret_cast<const void*>(&LocalFunction));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(FileName(program), Executable());
    // A null handle stands for the running program.
    EXPECT_EQ(FileName(nullptr), Executable());
}

TEST(Module, PathLongerThanTheBufferFails) {
    HMODULE platform = zolt::ModuleFromAddress(reinterpret_cast<const void*>(&SysAllocString));
    const std::u16string path = FileName(platform);
    ASSERT_FALSE(path.empty());
    // One unit longer than the path, so the same buffer serves both the failing and the exact-fit
    // call.
    std::u16string buffer(path.size() + 1, u'#');
    // Room for the characters but not the terminator.
    EXPECT_EQ(GetModuleFileNameW(platform, buffer.data(), static_cast<DWORD>(path.size())), 0u);
    // On failure the text is made empty, but the rest of the buffer is untouched: the last path
    // position still holds its filler.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[path.size() - 1], u'#');
    // With one more unit the path fits. The returned length leaves out the terminator.
    EXPECT_EQ(GetModuleFileNameW(platform, buffer.data(), static_cast<DWORD>(path.size() + 1)),
              path.size());
    EXPECT_EQ(buffer.substr(0, path.size()), path);
    EXPECT_EQ(buffer[path.size()], 0);
}

TEST(Module, RefusesBadHandlesAndBuffers) {
    char16_t buffer[MAX_PATH];
    EXPECT_EQ(zolt::ModuleFromAddress(nullptr), nullptr);
    // The null handle is valid for this call, so these two failures come from the missing buffer
    // and the zero size.
    EXPECT_EQ(GetModuleFileNameW(nullptr, nullptr, MAX_PATH), 0u);
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 0), 0u);
    // An address inside a module that is not its start names no module.
    auto* inside = reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(&SysAllocString));
    EXPECT_EQ(GetModuleFileNameW(inside, buffer, MAX_PATH), 0u);
    EXPECT_EQ(FreeLibrary(inside), FALSE);
    EXPECT_EQ(FreeLibrary(nullptr), FALSE);
    // An address where no module starts must be refused without being read.
    EXPECT_EQ(FreeLibrary(reinterpret_cast<HMODULE>(uintptr_t{0x10})), FALSE);
}

}  // namespace
