// Targets in the file system: a file is replaced only once the whole output is there, keeps its permission bits,
// is reached through its symbolic links, and is written in place when it is no plain file of its own. A failed
// conversion leaves the earlier file as it was and nothing beside it.
#include "core/io/byte_source.h"
#include "core/convert.h"
#include "core/io/interrupts.h"
#include "core/kinds.h"
#include "core/io/targets.h"
#include "support/bmp_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <thread>
#ifdef _WIN32
#include "core/io/wide_path.h"

#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/statvfs.h>
#endif

namespace dotforge::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kEarlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r', '\r', '\n', 0, 0xFF, 'x', 'y', 'z'};
const std::vector<std::uint8_t> kIndices = {1, 2, 3, 4, 5, 6}; // the Binary output of the 3 x 2 picture

// Why a case of POSIX's own is skipped on Windows.
[[maybe_unused]] constexpr const char* kNoModeBits =
    "Windows files have no POSIX permission bits, umask or owner; ReplaceFileW keeps the earlier file's attributes "
    "and security";

#ifndef _WIN32
// Sets the process's umask for one test and puts the earlier one back.
class UmaskFor {
public:
    explicit UmaskFor(mode_t mask) : earlier_(umask(mask)) {}
    ~UmaskFor() { umask(earlier_); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;

private:
    mode_t earlier_;
};

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}
#endif

// Every path under the folder, relative to it, links not followed: what a conversion left anywhere in it.
std::set<std::string> Tree(const fs::path& folder, const std::string& prefix = "") {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = prefix + entry.path().filename().string();
        names.insert(name);
        if (fs::is_directory(entry.symlink_status())) {
            names.merge(Tree(entry.path(), name + "/"));
        }
    }
    return names;
}

class Targets : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        source = (dir / "pic.bmp").string();
        WriteFile(source, MakeBmpFromRows({{1, 2, 3}, {4, 5, 6}}));
    }

    // The 3 x 2 picture's indices into the target named `path`.
    Outcome ConvertTo(const std::string& path) {
        FileTarget target(path);
        return Convert(source, Module::Colour, Format::Binary, target, stores.Work());
    }

#ifndef _WIN32
    // The permission bits of the temporary file while the output is written to it: what anyone watching the
    // folder could open then.
    mode_t ModeWhileWritten(const fs::path& target) {
        const std::set<std::string> before = Tree(dir);
        FileTarget writing(target.string());
        EXPECT_TRUE(writing.Open());
        writing.Write(kIndices);
        mode_t mode = 07777;
        for (const std::string& name : Tree(dir)) {
            if (before.count(name) == 0) {
                mode = ModeOf(dir / name);
            }
        }
        EXPECT_TRUE(writing.Finish());
        return mode;
    }
#endif

    Stores stores;
    std::string source;
};

// ---- An existing file is replaced with its permission bits; a new one takes the umask.

class EarlierModes : public Targets, public ::testing::WithParamInterface<mode_t> {};

TEST_P(EarlierModes, AreKeptByTheNewFile) {
#ifdef _WIN32
    GTEST_SKIP() << kNoModeBits;
#else
    const UmaskFor mask(022);
    const fs::path target = dir / "t.lcm";
    WriteFile(target, kEarlier);
    ASSERT_EQ(chmod(target.c_str(), GetParam()), 0);
    // Nobody but the owner may read the new data before it takes the target's place.
    EXPECT_EQ(ModeWhileWritten(target), 0600);
    EXPECT_EQ(ModeOf(target), GetParam());
    EXPECT_EQ(ConvertTo(target.string()), Outcome::Converted);
    EXPECT_EQ(ReadFile(target), kIndices);
    EXPECT_EQ(ModeOf(target), GetParam());
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"pic.bmp", "t.lcm"}));
#endif
}

INSTANTIATE_TEST_SUITE_P(Modes, EarlierModes, ::testing::Values(0640, 0604, 0600, 0660, 0700, 0666, 0755),
                         [](const auto& info) {
                             char text[16];
                             std::snprintf(text, sizeof text, "Mode%04o", static_cast<unsigned>(info.param));
                             return std::string(text);
                         });

struct Mask {
    mode_t umask, mode;
};
void PrintTo(const Mask& c, std::ostream* os) {
    *os << "umask " << std::oct << c.umask;
}

class NewTargets : public Targets, public ::testing::WithParamInterface<Mask> {};

TEST_P(NewTargets, TakeReadAndWriteLessTheUmask) {
#ifdef _WIN32
    GTEST_SKIP() << kNoModeBits;
#else
    const UmaskFor mask(GetParam().umask);
    const fs::path target = dir / "new.lcm";
    EXPECT_EQ(ModeWhileWritten(target), 0600);
    EXPECT_EQ(ModeOf(target), GetParam().mode);
    fs::remove(target);
    EXPECT_EQ(ConvertTo(target.string()), Outcome::Converted);
    EXPECT_EQ(ReadFile(target), kIndices);
    EXPECT_EQ(ModeOf(target), GetParam().mode);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"new.lcm", "pic.bmp"}));
#endif
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewTargets,
                         ::testing::Values(Mask{022, 0644}, Mask{077, 0600}, Mask{002, 0664}, Mask{0, 0666},
                                           Mask{027, 0640}),
                         [](const auto& info) {
                             char text[16];
                             std::snprintf(text, sizeof text, "Umask%03o", static_cast<unsigned>(info.param.umask));
                             return std::string(text);
                         });

#ifdef _WIN32
// Windows' counterpart of the permission bits: the replaced file's attributes stay, a read-only file is refused.
TEST_F(Targets, EarlierAttributesAreKept) {
    const std::string target = PathIn(dir, "t.lcm");
    const std::wstring wide = *WidePath(target);
    WriteFile(target, kEarlier);
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_NE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << "this file system keeps no attributes";
    EXPECT_EQ(ConvertTo(target), Outcome::Converted);
    EXPECT_EQ(ReadFile(target), kIndices);
    EXPECT_NE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"pic.bmp", "t.lcm"}));

    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    WriteFile(source, MakeBmpFromRows({{9}}));
    EXPECT_EQ(ConvertTo(target), Outcome::TargetOpenFailed);
    EXPECT_EQ(ReadFile(target), kIndices);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"pic.bmp", "t.lcm"}));
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif

// Root replaces a file of another user's: it stays theirs.
TEST_F(Targets, OwnerIsKept) {
#ifdef _WIN32
    GTEST_SKIP() << kNoModeBits;
#else
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    const fs::path target = dir / "t.lcm";
    WriteFile(target, kEarlier);
    ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(target.c_str(), 0664), 0);
    EXPECT_EQ(ConvertTo(target.string()), Outcome::Converted);
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_EQ(ReadFile(target), kIndices);
#endif
}

// A name without a folder is in the working folder, and so is its temporary file.
TEST_F(Targets, NameWithoutAFolder) {
    const fs::path earlier = fs::current_path();
    fs::current_path(dir);
    WriteFile("old.lcm", kEarlier);
    const Outcome replaced = ConvertTo("old.lcm");
    const Outcome created = ConvertTo("new.lcm");
    fs::current_path(earlier);
    EXPECT_EQ(replaced, Outcome::Converted);
    EXPECT_EQ(created, Outcome::Converted);
    EXPECT_EQ(ReadFile(dir / "old.lcm"), kIndices);
    EXPECT_EQ(ReadFile(dir / "new.lcm"), kIndices);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"new.lcm", "old.lcm", "pic.bmp"}));
}

// ---- Symbolic links stay links; the file at the end of the chain is the one replaced.

struct Links {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links; // name → what it points to; "@" stands for the folder
    std::string given;                                      // the target as the user names it
    std::string final;                                      // the file at the end of the chain
    bool finalExists = true;
};
void PrintTo(const Links& c, std::ostream* os) {
    *os << c.name;
}

class LinkedTargets : public Targets, public ::testing::WithParamInterface<Links> {
protected:
    std::string Resolved(const std::string& text) { return text.front() == '@' ? dir.string() + text.substr(1) : text; }
};

TEST_P(LinkedTargets, StayLinksToTheReplacedFile) {
#ifdef _WIN32
    GTEST_SKIP() << kNoSymbolicLinks;
#else
    const UmaskFor mask(022);
    const Links& c = GetParam();
    for (const auto& [name, pointsTo] : c.links) {
        fs::create_directories((dir / name).parent_path());
        fs::create_symlink(Resolved(pointsTo), dir / name);
    }
    fs::create_directories((dir / c.final).parent_path());
    if (c.finalExists) {
        WriteFile(dir / c.final, kEarlier);
        ASSERT_EQ(chmod((dir / c.final).c_str(), 0640), 0);
    }
    const std::set<std::string> before = Tree(dir);

    FileTarget target((dir / c.given).string());
    ASSERT_TRUE(target.Open());
    target.Write(kIndices);
    // Until the output is finished, the file at the end of the chain is as it was.
    EXPECT_EQ(fs::exists(dir / c.final), c.finalExists);
    if (c.finalExists) {
        EXPECT_EQ(ReadFile(dir / c.final), kEarlier) << "the file changed before the output was finished";
    }
    EXPECT_TRUE(target.Finish());
    for (const auto& [name, pointsTo] : c.links) {
        ASSERT_TRUE(fs::is_symlink(dir / name)) << name << " is no longer a link";
        EXPECT_EQ(fs::read_symlink(dir / name).string(), Resolved(pointsTo)) << name;
    }
    EXPECT_EQ(ReadFile(dir / c.final), kIndices);
    EXPECT_FALSE(fs::is_symlink(dir / c.final));
    EXPECT_EQ(ModeOf(dir / c.final), c.finalExists ? 0640u : 0644u);
    std::set<std::string> after = before;
    after.insert(c.final);
    EXPECT_EQ(Tree(dir), after) << "a file was left beside the target or the links";
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Chains, LinkedTargets,
    ::testing::Values(
        Links{"Relative", {{"link.lcm", "real.lcm"}}, "link.lcm", "real.lcm"},
        Links{"Absolute", {{"link.lcm", "@/real.lcm"}}, "link.lcm", "real.lcm"},
        Links{"ChainOfTwo", {{"link.lcm", "middle.lcm"}, {"middle.lcm", "@/real.lcm"}}, "link.lcm", "real.lcm"},
        Links{"IntoAnotherFolder", {{"link.lcm", "sub/real.lcm"}}, "link.lcm", "sub/real.lcm"},
        Links{"ChainThroughFolders",
              {{"a/link.lcm", "../b/middle.lcm"}, {"b/middle.lcm", "../real.lcm"}},
              "a/link.lcm",
              "real.lcm"},
        Links{"ToANameNotYetThere", {{"link.lcm", "real.lcm"}}, "link.lcm", "real.lcm", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What is no plain file of its own is written in place.

TEST_F(Targets, HardLinkedFileIsWrittenInPlace) {
    const fs::path first = dir / "first.lcm", second = dir / "second.lcm";
    WriteFile(first, kEarlier);
    fs::create_hard_link(first, second);
    for (const fs::path& given : {first, second}) {
        WriteFile(first, kEarlier);
        EXPECT_EQ(ConvertTo(given.string()), Outcome::Converted) << given;
        EXPECT_EQ(ReadFile(first), kIndices) << given;
        EXPECT_EQ(ReadFile(second), kIndices) << given;
#ifndef _WIN32 // libstdc++ for Windows counts one link to every file
        EXPECT_EQ(fs::hard_link_count(first), 2u) << given;
#endif
        EXPECT_TRUE(fs::equivalent(first, second)) << given;
    }
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"first.lcm", "pic.bmp", "second.lcm"}));
}

TEST_F(Targets, DevicesAreWrittenInPlace) {
#ifdef _WIN32
    // Windows has no device that refuses writes; its null device takes them all, and no file of its name appears.
    EXPECT_EQ(ConvertTo("NUL"), Outcome::Converted);
    EXPECT_EQ(ConvertTo(PathIn(dir, "NUL")), Outcome::Converted);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"pic.bmp"}));
    return;
#endif
    struct Case {
        const char* device;
        Outcome outcome;
    };
    for (const Case& c : {Case{"/dev/null", Outcome::Converted}, Case{"/dev/full", Outcome::TargetWriteFailed}}) {
        EXPECT_EQ(ConvertTo(c.device), c.outcome) << c.device;
        EXPECT_TRUE(fs::is_character_file(c.device)) << c.device << " was replaced";
    }
}

TEST_F(Targets, NamedPipeIsWrittenInPlace) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows makes no named pipe in a folder (mkfifo); its pipes live under \\\\.\\pipe\\";
#else
    const fs::path pipe = dir / "pipe.lcm";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    std::vector<std::uint8_t> received;
    std::thread reader([&] { received = ReadFile(pipe); });
    const Outcome outcome = ConvertTo(pipe.string());
    // Should the conversion not have opened the pipe, this lets the reader see its end rather than wait forever.
    if (const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0) {
        close(writer);
    }
    reader.join();
    EXPECT_EQ(outcome, Outcome::Converted);
    EXPECT_EQ(received, kIndices);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"pic.bmp", "pipe.lcm"}));
#endif
}

// A window may not wait for a pipe's reader: with none, the open fails at once; with one, the pipe is written.
TEST_F(Targets, NamedPipeWithoutWaiting) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows makes no named pipe in a folder (mkfifo); its pipes live under \\\\.\\pipe\\";
#else
    const fs::path pipe = dir / "pipe.lcm";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    FileTarget unread(pipe.string(), FileTarget::PipeWait::Never);
    EXPECT_EQ(Convert(source, Module::Colour, Format::Binary, unread, stores.Work()), Outcome::TargetOpenFailed);

    // The reader's end is open before the conversion starts; the six bytes fit the pipe's buffer.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    FileTarget read(pipe.string(), FileTarget::PipeWait::Never);
    EXPECT_EQ(Convert(source, Module::Colour, Format::Binary, read, stores.Work()), Outcome::Converted);
    std::vector<std::uint8_t> received(16);
    const ssize_t got = ::read(reader, received.data(), received.size());
    close(reader);
    received.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    EXPECT_EQ(received, kIndices);
    EXPECT_TRUE(fs::is_fifo(pipe));
#endif
}

// Whether a target already holds the bytes is asked only of a regular file of the right size: a pipe is never
// opened for a read that would wait, a device never read.
TEST_F(Targets, HoldsExactlyOnlyForARegularFileWithTheBytes) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4};
    WriteFile(dir / "same", bytes);
    WriteFile(dir / "other", {1, 2, 3, 5});
    WriteFile(dir / "longer", {1, 2, 3, 4, 5});
    fs::create_directory(dir / "folder");
    struct Case {
        std::string path;
        bool holds;
    };
    std::vector<Case> cases = {Case{(dir / "same").string(), true},      Case{(dir / "other").string(), false},
                               Case{(dir / "longer").string(), false},   Case{(dir / "missing").string(), false},
                               Case{(dir / "folder").string(), false},   Case{"", false}};
#ifdef _WIN32
    // No named pipe in a folder, no symbolic link; the null device stands for the endless one.
    cases.push_back(Case{"NUL", false});
#else
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
    fs::create_symlink(dir / "same", dir / "link");
    cases.insert(cases.end(), {Case{(dir / "link").string(), true}, Case{(dir / "pipe").string(), false},
                               Case{"/dev/zero", false}});
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(HoldsExactly(c.path, bytes), c.holds) << c.path;
    }
    EXPECT_FALSE(HoldsExactly((dir / "empty").string(), {}));
    WriteFile(dir / "empty", {});
    EXPECT_TRUE(HoldsExactly((dir / "empty").string(), {}));

    // Compared past the first block read, up to the last byte.
    std::vector<std::uint8_t> large(200000, 7);
    WriteFile(dir / "large", large);
    EXPECT_TRUE(HoldsExactly((dir / "large").string(), large));
    large.back() = 8;
    EXPECT_FALSE(HoldsExactly((dir / "large").string(), large));
}

// A folder where the user may change the file but make no other: the file is written in place, as always before.
TEST_F(Targets, FolderWithoutWritePermission) {
    const fs::path target = dir / "t.lcm";
    WriteFile(target, kEarlier);
    fs::permissions(target, fs::perms::all);
    fs::permissions(source, fs::perms::all);
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    const std::optional<bool> converted =
        WithoutPrivileges([&] { return ConvertTo(target.string()) == Outcome::Converted; });
    if (!converted) {
        GTEST_SKIP() << "cannot give up root here, and root may write in any folder";
    }
    EXPECT_TRUE(*converted);
    EXPECT_EQ(ReadFile(target), kIndices);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"pic.bmp", "t.lcm"}));
}

// ---- Targets that cannot be opened: nothing is created or changed.

struct Unopenable {
    const char* name;
    std::string (*make)(const fs::path& dir); // makes what is needed and returns the target's path
    FileTarget::OpenFailure why;              // what the target tells of it, for the user's message
    bool link = false;                        // whether it makes a symbolic link
};
void PrintTo(const Unopenable& c, std::ostream* os) {
    *os << c.name;
}

// A name the file system refuses: on Windows one with a '*', on Linux a folder's name longer than any file system
// takes.
std::string InvalidNameIn(const fs::path& dir) {
#ifdef _WIN32
    return (dir / "a*b.lcm").string();
#else
    return (dir / std::string(300, 'x') / "t.lcm").string();
#endif
}

class UnopenableTargets : public Targets, public ::testing::WithParamInterface<Unopenable> {};

TEST_P(UnopenableTargets, AreRefusedAndLeftAlone) {
    if (GetParam().link && !kSymbolicLinks) {
        GTEST_SKIP() << kNoSymbolicLinks;
    }
    const std::string target = GetParam().make(dir);
    const std::set<std::string> before = Tree(dir);
    EXPECT_EQ(ConvertTo(target), Outcome::TargetOpenFailed);
    EXPECT_EQ(Tree(dir), before);
    FileTarget file(target);
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(file.WhyNotOpened(), GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnopenableTargets,
    ::testing::Values(Unopenable{"EmptyName", [](const fs::path&) { return std::string(); },
                                 FileTarget::OpenFailure::NoName},
                      Unopenable{"MissingFolder", [](const fs::path& d) { return (d / "none" / "t.lcm").string(); },
                                 FileTarget::OpenFailure::NoSuchFolder},
                      Unopenable{"FileAsAFolder",
                                 [](const fs::path& d) {
                                     WriteFile(d / "file", kEarlier);
                                     return (d / "file" / "t.lcm").string();
                                 },
                                 FileTarget::OpenFailure::NoSuchFolder},
                      Unopenable{"Folder",
                                 [](const fs::path& d) {
                                     fs::create_directory(d / "folder");
                                     WriteFile(d / "folder" / "inside", kEarlier);
                                     return (d / "folder").string();
                                 },
                                 FileTarget::OpenFailure::Folder},
                      Unopenable{"FolderWithTrailingSlash",
                                 [](const fs::path& d) {
                                     fs::create_directory(d / "folder");
                                     return (d / "folder").string() + "/";
                                 },
                                 FileTarget::OpenFailure::Folder},
                      Unopenable{"InvalidName", InvalidNameIn, FileTarget::OpenFailure::InvalidName},
                      Unopenable{"LinkToAFolder",
                                 [](const fs::path& d) {
                                     fs::create_directory(d / "folder");
                                     fs::create_directory_symlink("folder", d / "link");
                                     return (d / "link").string();
                                 },
                                 FileTarget::OpenFailure::Folder, true},
                      Unopenable{"LinkLoop",
                                 [](const fs::path& d) {
                                     fs::create_symlink("b.lcm", d / "a.lcm");
                                     fs::create_symlink("a.lcm", d / "b.lcm");
                                     return (d / "a.lcm").string();
                                 },
                                 FileTarget::OpenFailure::Other, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A file the user may not change, and a folder that takes no new file: permission denied. Root may write anywhere,
// so these run without its privileges.
TEST_F(Targets, NoPermissionIsToldAsSuch) {
#ifdef _WIN32
    const fs::path locked = dir / "locked.lcm";
    WriteFile(locked, kEarlier);
    fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    FileTarget file(locked.string());
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(file.WhyNotOpened(), FileTarget::OpenFailure::PermissionDenied);
    fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
#else
    const fs::path locked = dir / "locked.lcm";
    WriteFile(locked, kEarlier);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(dir / "closed");
    fs::permissions(dir / "closed", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(source, fs::perms::all);
    fs::permissions(dir, fs::perms::all);
    const std::optional<bool> told = WithoutPrivileges([&] {
        bool all = true;
        for (const fs::path& path : {locked, dir / "closed" / "t.lcm"}) {
            FileTarget file(path.string());
            all = !file.Open() && file.WhyNotOpened() == FileTarget::OpenFailure::PermissionDenied && all;
        }
        return all;
    });
    fs::permissions(dir / "closed", fs::perms::owner_all);
    if (!told) {
        GTEST_SKIP() << "cannot give up root here, and root may write anywhere";
    }
    EXPECT_TRUE(*told);
    EXPECT_EQ(ReadFile(locked), kEarlier);
#endif
}

// ---- Failures after the target was opened: the earlier file stays byte for byte, a new name stays absent,
// and no temporary file is left.

TEST_F(Targets, TargetChangesOnlyWhenFinished) {
    const fs::path path = dir / "t.lcm";
    WriteFile(path, kEarlier);
    FileTarget target(path.string());
    ASSERT_TRUE(target.Open());
    target.Write(kIndices);
    EXPECT_EQ(ReadFile(path), kEarlier) << "the target changed before the output was finished";
    ASSERT_TRUE(target.Finish());
    EXPECT_EQ(ReadFile(path), kIndices);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"pic.bmp", "t.lcm"}));
}

TEST_F(Targets, AbandonedOutputLeavesNoTrace) {
    for (const bool earlier : {true, false}) {
        const fs::path path = dir / "t.lcm";
        fs::remove(path);
        if (earlier) {
            WriteFile(path, kEarlier);
        }
        {
            FileTarget target(path.string());
            ASSERT_TRUE(target.Open());
            target.Write(kIndices);
        }
        EXPECT_EQ(fs::exists(path), earlier);
        if (earlier) {
            EXPECT_EQ(ReadFile(path), kEarlier);
        }
        EXPECT_EQ(Listing(dir).size(), earlier ? 2u : 1u) << "a temporary file was left";
    }
}

// A signal that ends the program while the output is written: with the handlers installed, the temporary file
// goes with the program, which ends as the signal ends it; the earlier target stays. A signal the program was
// started to ignore stays ignored. Each case in a child, whose handlers end with it. (Windows ends a program
// with no POSIX signal to handle.)
#ifndef _WIN32
struct Ending {
    const char* name;
    int signal;
    bool ignoredBefore; // as under nohup
};
void PrintTo(const Ending& c, std::ostream* os) {
    *os << c.name;
}

class SignalsWhileWriting : public Targets, public ::testing::WithParamInterface<Ending> {};

TEST_P(SignalsWhileWriting, LeaveNoTemporaryFile) {
    const fs::path target = dir / "t.lcm";
    WriteFile(target, kEarlier);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (GetParam().ignoredBefore) {
            std::signal(GetParam().signal, SIG_IGN);
        }
        RemoveTemporaryFilesOnSignals();
        FileTarget file(target.string());
        if (!file.Open()) {
            _exit(100);
        }
        file.Write(kIndices);
        std::raise(GetParam().signal);
        _exit(file.Finish() ? 0 : 101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (GetParam().ignoredBefore) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(ReadFile(target), kIndices);
    } else {
        ASSERT_TRUE(WIFSIGNALED(status)) << "the program did not end by the signal";
        EXPECT_EQ(WTERMSIG(status), GetParam().signal);
        EXPECT_EQ(ReadFile(target), kEarlier);
    }
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"pic.bmp", "t.lcm"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalsWhileWriting,
                         ::testing::Values(Ending{"Interrupt", SIGINT, false}, Ending{"Terminate", SIGTERM, false},
                                           Ending{"HangUp", SIGHUP, false}, Ending{"HangUpUnderNohup", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

// A write failure on an ordinary disk: the largest file this process may write is smaller than the output. The
// conversion runs in a child whose limit and ignored signal end with it.
struct Limit {
    const char* name;
    std::uint64_t bytes;
    bool earlier; // whether the target exists before
};
void PrintTo(const Limit& c, std::ostream* os) {
    *os << c.name;
}

class WriteFailures : public Targets, public ::testing::WithParamInterface<Limit> {};

TEST_P(WriteFailures, LeaveTheEarlierTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit of a process's file size (RLIMIT_FSIZE) to make a write fail half-way";
#else
    const UmaskFor mask(022);
    BmpLayout large;
    large.width = 320;
    large.height = 200;
    WriteFile(source, MakeBmp(large));
    const fs::path target = dir / "t.lcm";
    if (GetParam().earlier) {
        WriteFile(target, kEarlier);
        ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    }

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = GetParam().bytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(100);
        }
        FileTarget file(target.string());
        _exit(static_cast<int>(Convert(source, Module::Colour, Format::C, file, stores.Work())));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "cannot lower the file size limit";
    EXPECT_EQ(static_cast<Outcome>(WEXITSTATUS(status)), Outcome::TargetWriteFailed);
    if (GetParam().earlier) {
        EXPECT_EQ(ReadFile(target), kEarlier);
        EXPECT_EQ(ModeOf(target), 0604u);
        EXPECT_EQ(Listing(dir), (std::vector<std::string>{"pic.bmp", "t.lcm"}));
    } else {
        EXPECT_EQ(Listing(dir), (std::vector<std::string>{"pic.bmp"}));
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(FileSizeLimits, WriteFailures,
                         ::testing::Values(Limit{"MidwayOverAnEarlierFile", 4096, true},
                                           Limit{"MidwayOnANewName", 4096, false},
                                           Limit{"AtTheFirstByteOverAnEarlierFile", 0, true},
                                           Limit{"AtTheFirstByteOnANewName", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A real file system that runs out of room.

struct FullCase {
    const char* name;
    std::string options;       // the tmpfs's mount options
    std::int64_t earlierBytes; // the earlier target's size; -1: no earlier target
    bool fill;                 // fill the rest of the file system before converting
    Module module;
    Format format;
    Outcome outcome;
};
void PrintTo(const FullCase& c, std::ostream* os) {
    *os << c.name;
}

class FullFileSystem : public SmallFileSystemTest, public ::testing::WithParamInterface<FullCase> {};

TEST_P(FullFileSystem, LeavesTheEarlierTarget) {
    const FullCase& c = GetParam();
    if (const std::string why = Mount(c.options); !why.empty()) {
        GTEST_SKIP() << why;
    }
#ifndef _WIN32
    BmpLayout large;
    large.width = 320;
    large.height = 200;
    const auto picture = MakeBmp(large);
    const std::string source = (dir / "pic.bmp").string();
    WriteFile(source, picture);
    Stores stores;
    SpanSource bytes(picture);
    MemoryTarget expected;
    ASSERT_EQ(Convert(bytes, c.module, c.format, expected, stores.Work()), Outcome::Converted);

    const fs::path target = small / "t.lcm";
    std::vector<std::uint8_t> earlier;
    std::vector<std::string> names = {"t.lcm"};
    if (c.earlierBytes >= 0) {
        earlier.resize(static_cast<std::size_t>(c.earlierBytes));
        for (std::size_t i = 0; i < earlier.size(); ++i) {
            earlier[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
        WriteFile(target, earlier);
        ASSERT_EQ(ReadFile(target), earlier) << "the earlier target does not fit the file system";
    }
    if (c.fill) {
        ASSERT_GT(FillUp(small / "filler"), 0u);
        names.insert(names.begin(), "filler");
    }
    struct statvfs room {};
    ASSERT_EQ(statvfs(small.c_str(), &room), 0);
    const std::uint64_t free = static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize;
    if (c.outcome == Outcome::TargetWriteFailed && room.f_favail > 0) {
        ASSERT_LT(free, expected.Bytes().size()) << "the output would fit beside the earlier target";
    }

    FileTarget file(target.string());
    EXPECT_EQ(Convert(source, c.module, c.format, file, stores.Work()), c.outcome);
    if (c.outcome == Outcome::Converted) {
        EXPECT_EQ(ReadFile(target), expected.Bytes());
    } else if (c.earlierBytes >= 0) {
        EXPECT_EQ(ReadFile(target), earlier) << "the earlier target was damaged";
    } else {
        names.erase(std::find(names.begin(), names.end(), "t.lcm"));
    }
    EXPECT_EQ(Listing(small), names) << "a temporary file was left, or the target is missing";
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Tmpfs, FullFileSystem,
    ::testing::Values(
        // 356 KB of C listing into 64 KiB.
        FullCase{"NoByteLeft", "size=64k", 100, true, Module::Colour, Format::C, Outcome::TargetWriteFailed},
        FullCase{"NoByteLeftForANewName", "size=64k", -1, true, Module::Colour, Format::C, Outcome::TargetWriteFailed},
        FullCase{"RoomForSomeOfTheOutput", "size=64k", 100, false, Module::Colour, Format::C,
                 Outcome::TargetWriteFailed},
        // 8000 bytes would fit in place of the 60 KiB earlier file, but not beside it.
        FullCase{"RoomOnlyInPlaceOfTheEarlierFile", "size=64k", 60 * 1024, false, Module::Mono, Format::Binary,
                 Outcome::TargetWriteFailed},
        // No file can be made beside the earlier one: the root folder and the target take both inodes.
        FullCase{"NoFileLeft", "size=64k,nr_inodes=2", 100, false, Module::Mono, Format::Binary,
                 Outcome::TargetWriteFailed},
        FullCase{"RoomForBoth", "size=64k", 100, false, Module::Mono, Format::Binary, Outcome::Converted}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace dotforge::testing
