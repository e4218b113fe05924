// Shared pieces of the core tests: a reporter that records what the user would see, and files in a
// fresh folder per test.
#pragma once

#include "core/report.h"
#include "core/state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace dotforge::testing {

class RecordingReporter final : public Reporter {
public:
    void ErrorBox(Message message) override { events.push_back("error: " + std::string(MessageText(message))); }
    void InfoBox(Message message) override { events.push_back("info: " + std::string(MessageText(message))); }
    void Beep() override { events.push_back("beep"); }
    std::vector<std::string> events;
};

inline std::vector<std::string> Success() {
    return {"beep", "info: 檔案轉換成功!!"};
}
inline std::vector<std::string> Error(Message message) {
    return {"error: " + std::string(MessageText(message))};
}

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A fresh, empty folder for each test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        // The process id keeps runs apart that share the machine: two checkouts testing at once, or the same
        // case registered twice (the CLI's cases also run under valgrind) in one parallel ctest run.
        dir = std::filesystem::temp_directory_path() / ("dotforge-test-" + name + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SourceFileName.clear();
        TargetFileName.clear();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
};

} // namespace dotforge::testing
