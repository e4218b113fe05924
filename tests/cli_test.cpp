// Runs the real dotforge-cli binary.
#include "core/convert.h"
#include "core/state.h"
#include "support/bmp_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace dotforge::testing {
namespace {

struct Outcome {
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

class Cli : public TempDirTest {
protected:
    Outcome Run(const std::vector<std::string>& args) {
        std::vector<std::string> all = Wrapper();
        all.push_back(DOTFORGE_CLI_PATH);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const std::string outPath = (dir / "stdout").string(), errPath = (dir / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Outcome o;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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
        o.out = Text(ReadFile(outPath));
        o.err = Text(ReadFile(errPath));
        return o;
    }
    std::string Path(const std::string& name) { return (dir / name).string(); }

    // What the window's convert command writes for the same source and selections.
    std::vector<std::uint8_t> WindowOutput(const std::string& source, std::int32_t module, std::int32_t format) {
        SourceFileName = source;
        TargetFileName = Path("reference.out");
        RecordingReporter ui;
        ConvertCommand(ui, module, format);
        EXPECT_EQ(ui.events, Success());
        return ReadFile(TargetFileName);
    }
};

BmpSpec Picture(int width, int height) {
    BmpSpec s;
    s.width = width;
    s.height = height;
    s.pixel = [](int x, int y) -> std::uint8_t { return (x * y) % 5 == 0 ? 255 : static_cast<std::uint8_t>(x + y); };
    return s;
}

TEST_F(Cli, EveryModuleAndFormatMatchesTheWindow) {
    WriteFile(Path("pic.bmp"), MakeBmp(Picture(37, 21)));
    struct Case {
        std::vector<std::string> options;
        std::int32_t module, format;
    };
    for (const Case& c : {Case{{}, 0, 0}, Case{{"-m", "color", "-f", "c"}, 0, 0}, Case{{"--format", "asm"}, 0, 1},
                          Case{{"-f", "bin"}, 0, 2}, Case{{"-m", "mono"}, 1, 0},
                          Case{{"--module", "mono", "-f", "asm"}, 1, 1}, Case{{"-m", "mono", "-f", "bin"}, 1, 2}}) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", Path("pic.out"), Path("pic.bmp")});
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(ReadFile(Path("pic.out")), WindowOutput(Path("pic.bmp"), c.module, c.format))
            << "module " << c.module << ", format " << c.format;
    }
}

TEST_F(Cli, DerivesTargetsAndGoesOnAfterAFailure) {
    WriteFile(Path("a.b.bmp"), MakeBmpFromRows({{1, 2, 3}, {4, 5, 6}}));
    WriteFile(Path("big.bmp"), MakeBmp(Picture(400, 100)));
    WriteFile(Path("noext"), MakeBmpFromRows({{9}}));
    WriteFile(Path("big.lcm"), {'o', 'l', 'd'});
    const Outcome o = Run({"-f", "bin", Path("a.b.bmp"), Path("big.bmp"), Path("missing.bmp"), Path("noext")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, Path("big.bmp") + ": 圖形大小超過 320 x 200!!\n" + Path("missing.bmp") + ": Cannot open file " +
                         Path("missing.bmp") + ".\n");
    EXPECT_EQ(ReadFile(Path("a.b.lcm")), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ReadFile(Path("noext.lcm")), (std::vector<std::uint8_t>{9}));
    EXPECT_EQ(ReadFile(Path("big.lcm")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_FALSE(std::filesystem::exists(Path("missing.lcm")));
}

TEST_F(Cli, StandardOutput) {
    WriteFile(Path("pic.bmp"), MakeBmpFromRows({{0x12, 0xAB, 0xFF}}));
    const Outcome o = Run({"-f", "asm", "-o", "-", Path("pic.bmp")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh");
    EXPECT_FALSE(std::filesystem::exists(Path("-")));
}

TEST_F(Cli, TargetFailures) {
    WriteFile(Path("pic.bmp"), MakeBmpFromRows({{1}}));
    std::filesystem::create_directory(Path("folder"));
    for (const auto& [target, message] :
         {std::pair{Path("folder"), "檔案開啟失敗!!"}, std::pair{Path("none/x.lcm"), "檔案開啟失敗!!"},
          std::pair{std::string("/dev/full"), "檔案寫入失敗!!"}}) {
        for (const char* format : {"c", "asm", "bin"}) {
            const Outcome o = Run({"-f", format, "-o", target, Path("pic.bmp")});
            EXPECT_EQ(o.status, 1) << target;
            EXPECT_EQ(o.err, target + ": " + message + "\n");
        }
    }
}

// A 10 MiB picture is refused from its headers alone: the CLI's memory does not grow with the file. The same
// refusal of a small file is the measure.
TEST_F(Cli, LargeFileIsRefusedInBoundedMemory) {
    BmpSpec header;
    header.rawWidth = 3200;
    header.rawHeight = 3277;
    auto large = MakeBmp(header);
    large.resize(14 + 40 + 1024 + 3200 * 3277, 0x5A);
    WriteFile(Path("large.bmp"), large);
    WriteFile(Path("small.bmp"), MakeBmp(Picture(400, 100)));
    const Outcome small = Run({"-o", Path("small.lcm"), Path("small.bmp")});
    const Outcome o = Run({"-o", Path("large.lcm"), Path("large.bmp")});
    EXPECT_EQ(small.status, 1);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, Path("large.bmp") + ": 圖形大小超過 320 x 200!!\n");
    EXPECT_FALSE(std::filesystem::exists(Path("large.lcm")));
    EXPECT_LT(o.maxResidentKiB - small.maxResidentKiB, 4 * 1024)
        << "peak memory " << o.maxResidentKiB << " KiB against " << small.maxResidentKiB << " KiB";
}

TEST_F(Cli, RefusalsAndLoaderFailuresUseTheWindowsTexts) {
    BmpSpec deep = Picture(2, 2);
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
        const Outcome o = Run({"-o", Path("out.lcm"), c.source});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, c.source + ": " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(Path("out.lcm")));
    }
}

TEST_F(Cli, UsageErrors) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"-m", "grey", "a.bmp"},
                                                 {"-f", "hex", "a.bmp"},
                                                 {"--bogus", "a.bmp"},
                                                 {"-o", "x.lcm", "a.bmp", "b.bmp"},
                                                 {"-o"}}) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("usage: dotforge-cli [-m color|mono] [-f c|asm|bin] [-o TARGET] SOURCE..."),
                  std::string::npos)
            << o.err;
    }
}

TEST_F(Cli, HelpAndVersion) {
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--module"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("dotforge-cli ") + DOTFORGE_VERSION + "\n");
}

} // namespace
} // namespace dotforge::testing
