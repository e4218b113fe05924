// Runs the real dotforge-cli binary.
#include "core/byte_source.h"
#include "core/convert.h"
#include "core/kinds.h"
#include "support/bmp_writer.h"
#include "support/png_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace dotforge::testing {
namespace {

// How one run of the CLI ended.
struct Finished {
    int status = -1;
    std::string out;
    std::string err;
    long maxResidentKiB = 0;
};

// The command, with its options, that the CLI runs under: set for the run of these cases under valgrind, whose
// errors and leaks then change the exit status and standard error that every case checks.
std::vector<std::string> Wrapper() {
    std::vector<std::string> words;
    if (const char* wrapper = std::getenv("DOTFORGE_CLI_WRAPPER")) {
        std::istringstream in(wrapper);
        for (std::string word; in >> word;) {
            words.push_back(word);
        }
    }
    return words;
}

// While it lives, this process and the processes it starts may write files of at most `bytes` bytes, and a write
// past that fails rather than ends the process. The CLI inherits both: a real write failure on a real file.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::optional<rlim_t> bytes) {
        if (!bytes) {
            return;
        }
        getrlimit(RLIMIT_FSIZE, &earlier_);
        rlimit limited = earlier_;
        limited.rlim_cur = *bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
        earlierSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        active_ = true;
    }
    ~FileSizeLimit() {
        if (active_) {
            setrlimit(RLIMIT_FSIZE, &earlier_);
            std::signal(SIGXFSZ, earlierSignal_);
        }
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit earlier_{};
    void (*earlierSignal_)(int) = SIG_DFL;
    bool active_ = false;
};

struct RunOptions {
    std::string standardOutput; // empty: a file in the test's folder
    std::optional<rlim_t> fileSizeLimit;
};

// The CLI's runs, in a folder of their own that can also hold a small file system.
class Cli : public SmallFileSystemTest {
protected:
    Finished Run(const std::vector<std::string>& args, const RunOptions& options = {}) {
        std::vector<std::string> all = Wrapper();
        all.push_back(DOTFORGE_CLI_PATH);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const std::string outPath = options.standardOutput.empty() ? (dir / "stdout").string() : options.standardOutput;
        const std::string errPath = (dir / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Finished o;
        int spawned = 0;
        {
            const FileSizeLimit limit(options.fileSizeLimit);
            spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        }
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return o;
        }
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        o.maxResidentKiB = usage.ru_maxrss;
        if (options.standardOutput.empty()) {
            o.out = Text(ReadFile(outPath));
        }
        o.err = Text(ReadFile(errPath));
        return o;
    }
    std::string Path(const std::string& name) { return (dir / name).string(); }

    // What the window writes for the same source, module and format: the core's command, into memory.
    std::vector<std::uint8_t> WindowOutput(const std::string& source, Module module, Format format) {
        MemoryTarget target;
        Stores stores;
        EXPECT_EQ(Convert(source, module, format, target, stores.Work()), Outcome::Converted);
        return target.Bytes();
    }

    // The names in the test's folder besides the CLI's own standard output and error.
    std::vector<std::string> Left() {
        std::vector<std::string> names = Listing(dir);
        std::erase_if(names, [](const std::string& name) { return name == "stdout" || name == "stderr"; });
        return names;
    }
};

BmpLayout Picture(int width, int height) {
    BmpLayout s;
    s.width = width;
    s.height = height;
    s.pixel = [](int x, int y) -> std::uint8_t { return (x * y) % 5 == 0 ? 255 : static_cast<std::uint8_t>(x + y); };
    return s;
}

TEST_F(Cli, EveryModuleAndFormatMatchesTheWindow) {
    WriteFile(Path("pic.bmp"), MakeBmp(Picture(37, 21)));
    struct Case {
        std::vector<std::string> options;
        Module module;
        Format format;
    };
    std::vector<Case> cases = {Case{{}, Module::Colour, Format::C},
                               Case{{"--format", "asm"}, Module::Colour, Format::Asm},
                               Case{{"--module", "mono", "-f", "asm"}, Module::Mono, Format::Asm},
                               Case{{"-m", "mono"}, Module::Mono, Format::C}};
    for (const ModuleRow& module : Modules()) {
        for (const FormatRow& format : Formats()) {
            cases.push_back(Case{
                {"-m", std::string(module.cliName), "-f", std::string(format.cliName)}, module.module, format.format});
        }
    }
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", Path("pic.out"), Path("pic.bmp")});
        const Finished o = Run(args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(ReadFile(Path("pic.out")), WindowOutput(Path("pic.bmp"), c.module, c.format))
            << RowOf(c.module).cliName << ", " << RowOf(c.format).cliName;
    }
    EXPECT_EQ(Left(), (std::vector<std::string>{"pic.bmp", "pic.out"}));
}

TEST_F(Cli, DerivesTargetsAndGoesOnAfterAFailure) {
    WriteFile(Path("a.b.bmp"), MakeBmpFromRows({{1, 2, 3}, {4, 5, 6}}));
    WriteFile(Path("big.bmp"), MakeBmp(Picture(400, 100)));
    WriteFile(Path("noext"), MakeBmpFromRows({{9}}));
    WriteFile(Path("big.lcm"), {'o', 'l', 'd'});
    const Finished o = Run({"-f", "bin", Path("a.b.bmp"), Path("big.bmp"), Path("missing.bmp"), Path("noext")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, Path("big.bmp") + ": 圖形大小超過 320 x 200!!\n" + Path("missing.bmp") + ": Cannot open file " +
                         Path("missing.bmp") + ".\n");
    EXPECT_EQ(ReadFile(Path("a.b.lcm")), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ReadFile(Path("noext.lcm")), (std::vector<std::uint8_t>{9}));
    EXPECT_EQ(ReadFile(Path("big.lcm")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_FALSE(std::filesystem::exists(Path("missing.lcm")));
    EXPECT_EQ(Left(), (std::vector<std::string>{"a.b.bmp", "a.b.lcm", "big.bmp", "big.lcm", "noext", "noext.lcm"}));
}

// A PNG source converts like a BMP one; on the monochrome module, a picture with no pixel of index 255 gets one
// warning line and still exit status 0.
TEST_F(Cli, PngSourcesAndTheWarningWhenEveryPixelIsLit) {
    WriteFile(Path("marked.png"), MakePngFromRows({{1, 255, 3}, {255, 5, 6}}));
    WriteFile(Path("unmarked.png"), MakePngFromRows({{1, 2, 3}, {4, 5, 6}}));
    WriteFile(Path("unmarked.bmp"), MakeBmpFromRows({{1, 2, 3}, {4, 5, 6}}));
    const std::string warning = ": warning: no pixel has index 255, so every pixel will be lit\n";
    struct Case {
        std::string source;
        std::string module;
        std::string err;
    };
    const Case cases[] = {
        {"marked.png", "mono", ""},
        {"marked.png", "color", ""},
        {"unmarked.png", "color", ""},
        {"unmarked.png", "mono", Path("unmarked.png") + warning},
        {"unmarked.bmp", "mono", Path("unmarked.bmp") + warning},
    };
    for (const Case& c : cases) {
        const Module module = *ModuleNamed(c.module);
        const Finished o = Run({"-m", c.module, "-f", "bin", "-o", Path("out.lcm"), Path(c.source)});
        EXPECT_EQ(o.status, 0) << c.source << ", " << c.module;
        EXPECT_EQ(o.err, c.err) << c.source << ", " << c.module;
        EXPECT_EQ(ReadFile(Path("out.lcm")), WindowOutput(Path(c.source), module, Format::Binary))
            << c.source << ", " << c.module;
    }
}

// A refused or failed source says only why, never the warning.
TEST_F(Cli, NoWarningWithoutAConversion) {
    WriteFile(Path("big.png"), MakePngFromRows({std::vector<std::uint8_t>(321, 1)}));
    const Finished o = Run({"-m", "mono", "-o", Path("out.lcm"), Path("big.png")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, Path("big.png") + ": 圖形大小超過 320 x 200!!\n");
}

TEST_F(Cli, StandardOutput) {
    WriteFile(Path("pic.bmp"), MakeBmpFromRows({{0x12, 0xAB, 0xFF}}));
    const Finished o = Run({"-f", "asm", "-o", "-", Path("pic.bmp")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh");
    EXPECT_FALSE(std::filesystem::exists(Path("-")));
}

TEST_F(Cli, StandardOutputThatCannotBeWritten) {
    WriteFile(Path("pic.bmp"), MakeBmp(Picture(320, 200)));
    const Finished o =
        Run({"-o", "-", Path("pic.bmp")}, {.standardOutput = "/dev/full", .fileSizeLimit = std::nullopt});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "-: 檔案寫入失敗!!\n");
}

// Each message names the target as it was given.
TEST_F(Cli, TargetFailures) {
    WriteFile(Path("pic.bmp"), MakeBmpFromRows({{1}}));
    std::filesystem::create_directory(Path("folder"));
    for (const auto& [target, message] :
         {std::pair{Path("folder"), "檔案開啟失敗!!"}, std::pair{Path("none/x.lcm"), "檔案開啟失敗!!"},
          std::pair{std::string("/dev/full"), "檔案寫入失敗!!"}}) {
        for (const FormatRow& format : Formats()) {
            const Finished o = Run({"-f", std::string(format.cliName), "-o", target, Path("pic.bmp")});
            EXPECT_EQ(o.status, 1) << target;
            EXPECT_EQ(o.err, target + ": " + message + "\n");
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(Path("folder")));
    EXPECT_EQ(Left(), (std::vector<std::string>{"folder", "pic.bmp"}));
}

// A write that fails half-way (here: past the largest file this process may write) leaves the earlier target
// as it was, and nothing beside it.
TEST_F(Cli, FailedWriteLeavesTheTarget) {
    WriteFile(Path("pic.bmp"), MakeBmp(Picture(320, 200)));
    const std::vector<std::uint8_t> earlier(1000, 'e');
    WriteFile(Path("pic.lcm"), earlier);
    for (const std::vector<std::string>& target : {std::vector<std::string>{"-o", Path("pic.lcm")}, {}}) {
        std::vector<std::string> args = target;
        args.push_back(Path("pic.bmp"));
        const Finished o = Run(args, {.standardOutput = "", .fileSizeLimit = 4096});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, Path("pic.lcm") + ": 檔案寫入失敗!!\n");
        EXPECT_EQ(ReadFile(Path("pic.lcm")), earlier);
        EXPECT_EQ(Left(), (std::vector<std::string>{"pic.bmp", "pic.lcm"}));
    }
}

// A file system with no room for the output: the earlier target stays, byte for byte, and the message names the
// target as given, also when that is a symbolic link into the full file system.
TEST_F(Cli, FullFileSystemLeavesTheTarget) {
    if (const std::string why = Mount("size=64k,mode=0755"); !why.empty()) {
        GTEST_SKIP() << why;
    }
    WriteFile(Path("pic.bmp"), MakeBmp(Picture(320, 200)));
    const std::vector<std::uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r', '\r', '\n'};
    const std::string target = (small / "pic.lcm").string();
    WriteFile(target, earlier);
    ASSERT_GT(FillUp(small / "filler"), 0u);
    std::filesystem::create_symlink(target, Path("link.lcm"));

    for (const std::string& given : {target, Path("link.lcm")}) {
        const Finished o = Run({"-f", "c", "-o", given, Path("pic.bmp")});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, given + ": 檔案寫入失敗!!\n");
        EXPECT_EQ(ReadFile(target), earlier) << given;
        EXPECT_EQ(Listing(small), (std::vector<std::string>{"filler", "pic.lcm"})) << given;
        EXPECT_TRUE(std::filesystem::is_symlink(Path("link.lcm")));
    }
}

// A 10 MiB picture is refused from its headers alone: the CLI's memory does not grow with the file. The same
// refusal of a small file is the measure.
TEST_F(Cli, LargeFileIsRefusedInBoundedMemory) {
    BmpLayout header;
    header.rawWidth = 3200;
    header.rawHeight = 3277;
    auto large = MakeBmp(header);
    large.resize(14 + 40 + 1024 + 3200 * 3277, 0x5A);
    WriteFile(Path("large.bmp"), large);
    WriteFile(Path("small.bmp"), MakeBmp(Picture(400, 100)));
    const Finished small = Run({"-o", Path("small.lcm"), Path("small.bmp")});
    const Finished o = Run({"-o", Path("large.lcm"), Path("large.bmp")});
    EXPECT_EQ(small.status, 1);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, Path("large.bmp") + ": 圖形大小超過 320 x 200!!\n");
    EXPECT_FALSE(std::filesystem::exists(Path("large.lcm")));
    EXPECT_LT(o.maxResidentKiB - small.maxResidentKiB, 4 * 1024)
        << "peak memory " << o.maxResidentKiB << " KiB against " << small.maxResidentKiB << " KiB";
}

TEST_F(Cli, RefusalsAndLoaderFailuresUseTheWindowsTexts) {
    BmpLayout deep = Picture(2, 2);
    deep.bitCount = 24;
    WriteFile(Path("deep.bmp"), MakeBmp(deep));
    WriteFile(Path("short.bmp"), {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0});
    WriteFile(Path("text.bmp"), std::vector<std::uint8_t>(40, 'a'));
    std::filesystem::create_directory(Path("folder"));
    struct Case {
        std::string source, message;
    };
    for (const Case& c :
         {Case{Path("deep.bmp"), "請使用 256 色 Bitmap 圖形檔!!"}, Case{Path("short.bmp"), "Stream read error."},
          Case{Path("text.bmp"), "Bitmap image is not valid."}, Case{"", "Cannot open file "},
          Case{Path("folder"), "Cannot open file " + Path("folder") + "."}}) {
        const Finished o = Run({"-o", Path("out.lcm"), c.source});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, c.source + ": " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(Path("out.lcm")));
    }
}

// ---- Paths shown on a terminal: control characters and bytes that are no UTF-8 as escapes, the way the GNU
// tools quote them; any other character, Chinese included, as it is.

struct Shown {
    const char* name;
    std::string raw;   // a piece of a file name
    std::string shown; // how standard error shows it
};
void PrintTo(const Shown& c, std::ostream* os) {
    *os << c.name;
}

enum class Role { Source, Target };
void PrintTo(Role role, std::ostream* os) {
    *os << (role == Role::Source ? "source" : "target");
}

class PathsOnTheTerminal : public Cli, public ::testing::WithParamInterface<std::tuple<Shown, Role>> {};

TEST_P(PathsOnTheTerminal, AreEscaped) {
    const auto& [piece, role] = GetParam();
    std::string given;
    std::string expected;
    if (role == Role::Source) {
        given = Path("a" + piece.raw + "b.bmp");
        const std::string shown = Path("a" + piece.shown + "b.bmp");
        expected = shown + ": Cannot open file " + shown + ".\n";
        const Finished o = Run({given});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, expected);
    } else {
        WriteFile(Path("pic.bmp"), MakeBmpFromRows({{1}}));
        given = Path("no" + piece.raw + "folder/t.lcm");
        expected = Path("no" + piece.shown + "folder/t.lcm") + ": 檔案開啟失敗!!\n";
        const Finished o = Run({"-o", given, Path("pic.bmp")});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, expected);
    }
    EXPECT_EQ(Left(), role == Role::Source ? std::vector<std::string>{} : std::vector<std::string>{"pic.bmp"});
}

INSTANTIATE_TEST_SUITE_P(
    Names, PathsOnTheTerminal,
    ::testing::Combine(::testing::Values(Shown{"LineFeed", "\n", "\\n"}, Shown{"Tab", "\t", "\\t"},
                                         Shown{"CarriageReturn", "\r", "\\r"},
                                         Shown{"ColourEscapeSequence", "\x1b[31m", "\\x1b[31m"},
                                         Shown{"Delete", "\x7f", "\\x7f"}, Shown{"LoneByteFF", "\xff", "\\xff"},
                                         Shown{"C1ControlCsi", "\xc2\x9b", "\\xc2\\x9b"},
                                         Shown{"CutOffCharacter", "\xe5\x9c", "\\xe5\\x9c"},
                                         Shown{"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
                                         Shown{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                                         Shown{"Chinese", "圖檔", "圖檔"},
                                         Shown{"NoBreakSpace", "\xc2\xa0", "\xc2\xa0"},
                                         Shown{"FourByteCharacter", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"}),
                       ::testing::Values(Role::Source, Role::Target)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Role::Source ? "Source" : "Target");
    });

TEST_F(Cli, UsageErrors) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"-m", "grey", "a.bmp"},
                                                 {"-f", "hex", "a.bmp"},
                                                 {"--bogus", "a.bmp"},
                                                 {"-o", "x.lcm", "a.bmp", "b.bmp"},
                                                 {"-o"}}) {
        const Finished o = Run(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("usage: dotforge-cli [-m color|mono] [-f c|asm|bin] [-o TARGET] SOURCE..."),
                  std::string::npos)
            << o.err;
    }
}

// A usage error quotes what was given: escaped as a path is, so that it stays one line and harmless.
TEST_F(Cli, UsageErrorsShowWhatWasGivenEscaped) {
    struct Case {
        std::vector<std::string> args;
        std::string shown;
    };
    for (const Case& c :
         {Case{{"-m", "gr\x1b[31mey", "a.bmp"}, "gr\\x1b[31mey"}, Case{{"-f", "h\xffx", "a.bmp"}, "h\\xffx"},
          Case{{"--bo\ngus", "a.bmp"}, "--bo\\ngus"}, Case{{"-m", "單色", "a.bmp"}, "單色"}}) {
        const Finished o = Run(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(c.shown), std::string::npos) << o.err;
        const std::size_t firstLine = o.err.find('\n');
        EXPECT_EQ(o.err.substr(firstLine + 1),
                  "usage: dotforge-cli [-m color|mono] [-f c|asm|bin] [-o TARGET] SOURCE...\n")
            << "the error is not one line";
        for (const char shown : o.err) {
            const auto byte = static_cast<unsigned char>(shown);
            EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F && byte != 0xFF)) << "raw byte " << +byte;
        }
    }
}

TEST_F(Cli, HelpAndVersion) {
    const Finished help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--module"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const Finished version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("dotforge-cli ") + DOTFORGE_VERSION + "\n");
}

} // namespace
} // namespace dotforge::testing
