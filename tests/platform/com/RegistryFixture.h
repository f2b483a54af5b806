// Gives each test an empty registry kept in memory only, and a private file
// for the tests that persist it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "com/Registry.h"

class RegistryFixture : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("ZOLT_REGISTRY");
        zolt::registry::ResetForTests();
    }
    void TearDown() override {
        unsetenv("ZOLT_REGISTRY");
        zolt::registry::ResetForTests();
        if (!m_file.empty()) {
            std::error_code ignored;
            std::filesystem::remove(m_file, ignored);
        }
    }

    // A file name of this test alone; the registry reads it from now on.
    std::string UseFile() {
        const char* dir = std::getenv("ZOLT_TEST_DIR");
        std::filesystem::path base =
            dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(base);
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_file = (base / (std::string(info->test_suite_name()) + "." + info->name() + "." +
                          std::to_string(::getpid()) + ".reg"))
                     .string();
        std::filesystem::remove(m_file);
        setenv("ZOLT_REGISTRY", m_file.c_str(), 1);
        zolt::registry::ResetForTests();
        return m_file;
    }

    // Drops the tree so that the next call reads the file again.
    static void Reload() { zolt::registry::ResetForTests(); }

    static std::vector<char> ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>());
    }
    static void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::string m_file;
};
