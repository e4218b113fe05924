// Shared pieces of the core and CLI tests: the two stores a conversion works in, files in a fresh folder per
// test, a child process without root, and a small file system to fill up on purpose.
#pragma once

#include "core/convert.h"
#include "core/outcome.h"
#include "core/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>
#ifdef _WIN32
#include <process.h>
#else
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dotforge {

// Outcomes by name in the tests' failure messages.
inline void PrintTo(Outcome outcome, std::ostream* os) {
    constexpr const char* kNames[] = {"Converted", "NotEightBit", "TooLarge", "TargetOpenFailed", "TargetWriteFailed"};
    const auto at = static_cast<std::size_t>(outcome);
    *os << (at < std::size(kNames) ? kNames[at] : "Outcome(" + std::to_string(at) + ")");
}

} // namespace dotforge

namespace dotforge::testing {

// The indices of a picture, held exactly, so that the sanitizer stops a layout that reads past them.
struct Indices {
    Indices(std::int32_t width, std::int32_t height, const std::function<std::uint8_t(int x, int y)>& pixel)
        : width(width), height(height), bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                bytes[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    pixel(x, y);
            }
        }
    }
    Picture Of() const { return {width, height, bytes, {}}; }

    std::int32_t width, height;
    std::vector<std::uint8_t> bytes;
};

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

// The names in a folder, sorted: what a conversion left behind there, temporary files included.
inline std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The picture and module stores of one conversion, on the heap: together they are 125 KiB.
class Stores {
public:
    Stores() : stores_(std::make_unique<Pair>()) {}
    Workspace Work() { return {stores_->pixels, stores_->data}; }
    std::array<std::uint8_t, kBufferSize>& Pixels() { return stores_->pixels; }
    std::array<std::uint8_t, kBufferSize>& Data() { return stores_->data; }

private:
    struct Pair {
        std::array<std::uint8_t, kBufferSize> pixels{};
        std::array<std::uint8_t, kBufferSize> data{};
    };
    std::unique_ptr<Pair> stores_;
};

// Root reads and writes through file permissions, and CI runs as root: run the work in a child process that
// has given up root. Empty when this machine does not let it give root up, and on Windows, where no process
// gives up its user.
inline std::optional<bool> WithoutPrivileges(const std::function<bool()>& work) {
#ifdef _WIN32
    (void)work;
    return std::nullopt;
#else
    const pid_t child = fork();
    if (child < 0) {
        return std::nullopt;
    }
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0 || geteuid() == 0)) {
            _exit(3);
        }
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 3) {
        return std::nullopt;
    }
    return WEXITSTATUS(status) == 0;
#endif
}

// The process's own number, which keeps apart the folders of tests that run at once.
inline long ProcessNumber() {
#ifdef _WIN32
    return _getpid();
#else
    return getpid();
#endif
}

// Whether this build's tests can make symbolic links: libstdc++ for Windows makes none (create_symlink fails
// there), so the cases that need one skip that part.
#ifdef _WIN32
inline constexpr bool kSymbolicLinks = false;
#else
inline constexpr bool kSymbolicLinks = true;
#endif
inline constexpr const char* kNoSymbolicLinks = "symbolic links cannot be made by this build's tests (Windows)";

// A name in a folder as one string of UTF-8, as the CLI takes it. On Windows the folder's separator is a
// backslash, and the name's bytes are kept as they are (a path made of a std::string reads it in the ANSI code
// page there, not in UTF-8).
inline std::string PathIn(const std::filesystem::path& folder, const std::string& name) {
#ifdef _WIN32
    return folder.string() + "\\" + name;
#else
    return (folder / name).string();
#endif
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
        // The process id keeps separate the runs that share the machine: two checkouts testing at once, or the same
        // case registered twice (the CLI's cases also run under valgrind) in one parallel ctest run.
        dir = std::filesystem::temp_directory_path() / ("dotforge-test-" + name + "-" + std::to_string(ProcessNumber()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        Unlock(dir);
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;

private:
    // Gives the owner back every folder a test locked, so that the whole tree can be removed.
    static void Unlock(const std::filesystem::path& folder) {
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                Unlock(entry.path());
            }
        }
    }
};

// A real file system of a few KiB at `small` inside the test's folder, to run out of space or of files on
// purpose. Mounting needs root and a kernel that lets this process mount (a container may not): Mount says why
// not, and the test skips.
class SmallFileSystemTest : public TempDirTest {
protected:
    void TearDown() override {
#ifndef _WIN32
        if (mounted_) {
            umount2(small.c_str(), MNT_DETACH);
            mounted_ = false;
        }
#endif
        TempDirTest::TearDown();
    }

    // Mounts a tmpfs with the given options ("size=64k", say); empty when mounted, else why not.
    std::string Mount(const std::string& options) {
#ifdef _WIN32
        return "a small file system to fill is a tmpfs mount of Linux's; Windows has none (" + options + ")";
#else
        if (geteuid() != 0) {
            return "mounting a small file system needs root, and this test runs as user " + std::to_string(geteuid());
        }
        small = dir / "small";
        std::filesystem::create_directory(small);
        if (mount("tmpfs", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            return "mounting a tmpfs with " + options + " failed: " + std::strerror(errno) +
                   " (a container without the right to mount?)";
        }
        mounted_ = true;
        return {};
#endif
    }

    // Writes a file at `path` until the file system has no byte left for it; returns how many it took.
    static std::uint64_t FillUp(const std::filesystem::path& path) {
#ifdef _WIN32
        (void)path;
        return 0; // never reached: Mount refuses first
#else
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            return 0;
        }
        const std::vector<char> block(4096, 'F');
        std::uint64_t written = 0;
        // Whole blocks first, then ever smaller writes for what is left of a block in use.
        for (std::size_t size = block.size(); size > 0; size /= 2) {
            for (ssize_t done; (done = write(fd, block.data(), size)) > 0;) {
                written += static_cast<std::uint64_t>(done);
            }
        }
        close(fd);
        return written;
#endif
    }

    std::filesystem::path small;

private:
    bool mounted_ = false;
};

} // namespace dotforge::testing
