// Runs the real dotforge-cli binary.
#include "core/convert.h"
#include "core/inspect/preview.h"
#include "core/io/byte_source.h"
#include "core/kinds.h"
#include "core/prepare/colour_image.h"
#include "core/read/intake.h"
#include "core/write/layout.h"
#include "core/write/panel_layout.h"
#include "support/bmp_writer.h"
#include "support/hostile_png.h"
#include "support/png_reader.h"
#include "support/png_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#ifdef _WIN32
#include "core/io/wide_path.h"

#include <windows.h>

#include <psapi.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;
#endif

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
[[maybe_unused]] std::vector<std::string> Wrapper() {
    std::vector<std::string> words;
    if (const char* wrapper = std::getenv("DOTFORGE_CLI_WRAPPER")) {
        std::istringstream in(wrapper);
        for (std::string word; in >> word;) {
            words.push_back(word);
        }
    }
    return words;
}

#ifdef _WIN32
// Windows has no limit of a process's file size (RLIMIT_FSIZE); the cases that need one skip.
using FileSize = std::uint64_t;

// What the CLI's standard output is when no byte can be written to it (as /dev/full on Linux): a pipe whose
// reading end is already closed.
const std::string kUnwritable = "|closed pipe";

// The command line that the CLI's CommandLineToArgvW splits back into exactly these words.
std::wstring Quoted(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return word;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal but before a quote, where each is doubled and the quote escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// Whether a word can be given to a Windows program at all: its command line is UTF-16, so bytes that are no
// UTF-8 cannot be on it.
bool CommandLineCanCarry(const std::string& word) {
    return WidePath(word).has_value();
}
#else
using FileSize = rlim_t;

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
#endif

struct RunOptions {
    std::string standardOutput; // empty: a file in the test's folder
    std::optional<FileSize> fileSizeLimit;
    // The run's language settings, "NAME=value" each. Those of the environment the tests run in (LANGUAGE, LC_ALL,
    // LC_MESSAGES, LANG) are never passed on, so without these the CLI speaks its default, English.
    std::vector<std::string> locale = {};
};

// Traditional Chinese, as a user in Taiwan has it.
const std::vector<std::string> kChinese = {"LANG=zh_TW.UTF-8"};

// A run with these language settings.
RunOptions Speaking(const std::vector<std::string>& locale) {
    RunOptions options;
    options.locale = locale;
    return options;
}

// The environment of this process without its language settings, then `locale`.
[[maybe_unused]] std::vector<std::string> Environment(const std::vector<std::string>& locale) {
    std::vector<std::string> variables;
#ifndef _WIN32
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view text = *variable;
        const std::string_view name = text.substr(0, text.find('='));
        if (name != "LANGUAGE" && name != "LC_ALL" && name != "LC_MESSAGES" && name != "LANG") {
            variables.emplace_back(text);
        }
    }
#endif
    variables.insert(variables.end(), locale.begin(), locale.end());
    return variables;
}

// The CLI's runs, in a folder of their own that can also hold a small file system.
class Cli : public SmallFileSystemTest {
protected:
    // The source converted to the module's data in the format, that data decoded to `picture` (binary data with
    // --size and -m), and the picture converted again: exactly the same data, and nothing said on the way.
    void ExpectDecodedConvertsBack(const std::string& source, const std::string& m, const std::string& f,
                                   const std::string& picture, const std::string& size) {
        const std::string what = m + " " + f + " " + picture;
        ASSERT_EQ(Run({"-m", m, "-f", f, "-o", Path("data"), Path(source)}).status, 0) << what;
        std::vector<std::string> decode = {"decode", "-o", Path(picture), Path("data")};
        if (f == "bin") {
            decode.insert(decode.begin() + 1, {"--size", size, "-m", m});
        }
        const Finished decoded = Run(decode);
        ASSERT_EQ(decoded.status, 0) << what << ": " << decoded.err;
        EXPECT_EQ(decoded.err, "") << what;
        ASSERT_EQ(Run({"-m", m, "-f", f, "-o", Path("again"), Path(picture)}).status, 0) << what;
        EXPECT_EQ(ReadFile(Path("again")), ReadFile(Path("data"))) << what;
    }

#ifdef _WIN32
    // The CLI started with CreateProcessW, its standard input the NUL device and its output and error in files;
    // its peak working set stands for the peak resident memory.
    Finished Run(const std::vector<std::string>& args, const RunOptions& options = {}) {
        Finished o;
        if (options.fileSizeLimit) {
            ADD_FAILURE() << "Windows has no file size limit";
            return o;
        }
        if (!options.locale.empty()) {
            ADD_FAILURE() << "the Windows build speaks English alone";
            return o;
        }
        const std::string program = DOTFORGE_CLI_PATH;
        std::wstring line = L"\"" + *WidePath(program) + L"\"";
        for (const std::string& arg : args) {
            const std::optional<std::wstring> wide = WidePath(arg);
            if (!wide) {
                ADD_FAILURE() << "a Windows command line cannot carry " << ::testing::PrintToString(arg);
                return o;
            }
            line += L" " + Quoted(*wide);
        }
        const std::string outPath = options.standardOutput.empty() ? Path("stdout") : options.standardOutput;
        const std::string errPath = Path("stderr");
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const auto create = [&](const std::string& path) {
            return CreateFileW(WidePath(path)->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        };
        HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        HANDLE out = INVALID_HANDLE_VALUE;
        if (options.standardOutput == kUnwritable) {
            HANDLE reading = nullptr;
            if (CreatePipe(&reading, &out, &inherited, 0)) {
                CloseHandle(reading);
            }
        } else {
            out = create(outPath);
        }
        HANDLE err = create(errPath);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in;
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process{};
        const bool started =
            in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
            CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        for (HANDLE handle : {in, out, err}) {
            if (handle != INVALID_HANDLE_VALUE) {
                CloseHandle(handle);
            }
        }
        if (!started) {
            ADD_FAILURE() << "cannot start " << program << " (error " << GetLastError() << ")";
            return o;
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        o.status = static_cast<int>(status);
        PROCESS_MEMORY_COUNTERS memory{};
        if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
            o.maxResidentKiB = static_cast<long>(memory.PeakWorkingSetSize / 1024);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        if (options.standardOutput.empty()) {
            o.out = Text(ReadFile(outPath));
        }
        o.err = Text(ReadFile(errPath));
        return o;
    }
#else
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
        std::vector<std::string> environment = Environment(options.locale);
        std::vector<char*> envp;
        for (std::string& variable : environment) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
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
            spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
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
#endif
    std::string Path(const std::string& name) {
        return PathIn(dir, name);
    }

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

// The file's number on its file system: its inode, or on Windows its file index. Empty when there is no file.
std::optional<std::uint64_t> FileNumber(const std::string& path) {
#ifdef _WIN32
    HANDLE file =
        CreateFileW(WidePath(path)->c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return known ? std::optional((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow) : std::nullopt;
#else
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? std::optional<std::uint64_t>(info.st_ino) : std::nullopt;
#endif
}

// The languages a test runs the CLI in: English, and Traditional Chinese where the build translates (not the
// Windows build, which speaks English alone).
struct Language {
    const char* name;
    std::vector<std::string> locale;
    bool chinese = false;
};
std::vector<Language> Languages() {
#ifdef _WIN32
    return {{"English", {}}};
#else
    return {{"English", {}}, {"Traditional Chinese", kChinese, true}};
#endif
}

// What the CLI says in English of the refusals, and the hints after them.
const std::string kNotEightBit = "not a 256-colour (8-bit) picture";
const std::string kTooLarge = "larger than 320 x 200";
const std::string kByColourHint =
    "hint: convert it by colour with --threshold or --dither (mono module) or --palette (color module)";
const std::string kFitHint = "hint: scale it down with --fit, such as --fit 320x200 or the size of your module";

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
    for (const ModuleRow& module : WindowModules()) {
        for (const FormatRow& format : WindowFormats()) {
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
    EXPECT_EQ(o.err, Path("big.bmp") + ": " + kTooLarge + "\n" + Path("big.bmp") + ": " + kFitHint + "\n" +
                         Path("missing.bmp") + ": Cannot open file " + Path("missing.bmp") + ".\n");
    EXPECT_EQ(ReadFile(Path("a.b.lcm")), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ReadFile(Path("noext.lcm")), (std::vector<std::uint8_t>{9}));
    EXPECT_EQ(ReadFile(Path("big.lcm")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_FALSE(std::filesystem::exists(Path("missing.lcm")));
    EXPECT_EQ(Left(), (std::vector<std::string>{"a.b.bmp", "a.b.lcm", "big.bmp", "big.lcm", "noext", "noext.lcm"}));
}

// A PNG source converts like a BMP one; on the monochrome module, a picture with no pixel of index 255 gets one
// warning line and still exit status 0. Under --invert it is the same picture, as stored, that is judged: without
// index 255 every pixel will be unlit, and a picture of index 255 alone (all lit) is what was asked for.
TEST_F(Cli, PngSourcesAndTheWarningWhenEveryPixelIsLit) {
    WriteFile(Path("marked.png"), MakePngFromRows({{1, 255, 3}, {255, 5, 6}}));
    WriteFile(Path("unmarked.png"), MakePngFromRows({{1, 2, 3}, {4, 5, 6}}));
    WriteFile(Path("unmarked.bmp"), MakeBmpFromRows({{1, 2, 3}, {4, 5, 6}}));
    WriteFile(Path("blank.bmp"), MakeBmpFromRows({{255, 255}, {255, 255}}));
    const std::string warning = ": warning: no pixel has index 255, so every pixel will be lit; give the background "
                                "index 255, or convert a picture in colour with --threshold\n";
    const std::string inverted = ": warning: no pixel has index 255, so every pixel will be unlit under --invert; "
                                 "give the background index 255, or convert a picture in colour with --threshold\n";
    struct Case {
        std::string source;
        std::string module;
        bool invert;
        std::string err;
    };
    const Case cases[] = {
        {"marked.png", "mono", false, ""},
        {"marked.png", "color", false, ""},
        {"unmarked.png", "color", false, ""},
        {"unmarked.png", "mono", false, Path("unmarked.png") + warning},
        {"unmarked.bmp", "mono", false, Path("unmarked.bmp") + warning},
        {"marked.png", "mono", true, ""},
        {"blank.bmp", "mono", true, ""},
        {"unmarked.png", "mono", true, Path("unmarked.png") + inverted},
        {"unmarked.bmp", "mono", true, Path("unmarked.bmp") + inverted},
    };
    for (const Case& c : cases) {
        const Module module = *ModuleNamed(c.module);
        std::vector<std::string> args = {"-m", c.module, "-f", "bin", "-o", Path("out.lcm"), Path(c.source)};
        if (c.invert) {
            args.insert(args.begin(), "--invert");
        }
        const Finished o = Run(args);
        const std::string what = c.source + ", " + c.module + (c.invert ? ", inverted" : "");
        EXPECT_EQ(o.status, 0) << what;
        EXPECT_EQ(o.err, c.err) << what;
        if (!c.invert) {
            EXPECT_EQ(ReadFile(Path("out.lcm")), WindowOutput(Path(c.source), module, Format::Binary)) << what;
        }
    }
}

// A refused or failed source says only why, never the warning.
TEST_F(Cli, NoWarningWithoutAConversion) {
    WriteFile(Path("big.png"), MakePngFromRows({std::vector<std::uint8_t>(321, 1)}));
    const Finished o = Run({"-m", "mono", "-o", Path("out.lcm"), Path("big.png")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, Path("big.png") + ": " + kTooLarge + "\n" + Path("big.png") + ": " + kFitHint + "\n");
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
#ifdef _WIN32
    const Finished o =
        Run({"-o", "-", Path("pic.bmp")}, {.standardOutput = kUnwritable, .fileSizeLimit = std::nullopt});
#else
    const Finished o =
        Run({"-o", "-", Path("pic.bmp")}, {.standardOutput = "/dev/full", .fileSizeLimit = std::nullopt});
#endif
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "-: writing the file failed\n");
}

// Each message names the target as it was given, and says why it could not be opened where the system tells; in
// Traditional Chinese it begins with the window's own text.
TEST_F(Cli, TargetFailures) {
    WriteFile(Path("pic.bmp"), MakeBmpFromRows({{1}}));
    std::filesystem::create_directory(Path("folder"));
    const std::string cannotOpen = "cannot open the file for writing";
    const std::string cannotOpenChinese(OutcomeText(Outcome::TargetOpenFailed));
    struct Case {
        std::string target;
        std::string english;
        std::string chinese;
    };
    std::vector<Case> cases = {
        {Path("folder"), cannotOpen + " (this is a folder; name a file in it)",
         cannotOpenChinese + "（這是資料夾；請指定其中的檔案）"},
        {Path("none/x.lcm"), cannotOpen + " (the folder does not exist; make it first)",
         cannotOpenChinese + "（資料夾不存在；請先建立）"},
        {"", cannotOpen + " (no file name was given)", cannotOpenChinese + "（沒有指定檔名）"},
    };
#ifndef _WIN32
    // Windows has no device that refuses writes; StandardOutputThatCannotBeWritten has its closed pipe.
    cases.push_back({"/dev/full", "writing the file failed", std::string(OutcomeText(Outcome::TargetWriteFailed))});
#endif
    for (const Case& c : cases) {
        for (const Language& language : Languages()) {
            for (const FormatRow& format : WindowFormats()) {
                const Finished o = Run({"-f", std::string(format.cliName), "-o", c.target, Path("pic.bmp")},
                                       Speaking(language.locale));
                EXPECT_EQ(o.status, 1) << c.target;
                EXPECT_EQ(o.err, c.target + ": " + (language.chinese ? c.chinese : c.english) + "\n") << language.name;
            }
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(Path("folder")));
    EXPECT_EQ(Left(), (std::vector<std::string>{"folder", "pic.bmp"}));
}

// A write that fails half-way (here: past the largest file this process may write) leaves the earlier target
// as it was, and nothing beside it.
TEST_F(Cli, FailedWriteLeavesTheTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit of a process's file size (RLIMIT_FSIZE) to make a write fail half-way";
#endif
    WriteFile(Path("pic.bmp"), MakeBmp(Picture(320, 200)));
    const std::vector<std::uint8_t> earlier(1000, 'e');
    WriteFile(Path("pic.lcm"), earlier);
    for (const std::vector<std::string>& target : {std::vector<std::string>{"-o", Path("pic.lcm")}, {}}) {
        std::vector<std::string> args = target;
        args.push_back(Path("pic.bmp"));
        const Finished o = Run(args, {.standardOutput = "", .fileSizeLimit = 4096});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, Path("pic.lcm") + ": writing the file failed\n");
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
        EXPECT_EQ(o.err, given + ": writing the file failed\n");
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
    EXPECT_EQ(o.err, Path("large.bmp") + ": " + kTooLarge + "\n" + Path("large.bmp") + ": " + kFitHint + "\n");
    EXPECT_FALSE(std::filesystem::exists(Path("large.lcm")));
    if (o.maxResidentKiB == 0 || small.maxResidentKiB == 0) {
        GTEST_SKIP() << "the system gave no peak memory figure of the CLI";
    }
    EXPECT_LT(o.maxResidentKiB - small.maxResidentKiB, 4 * 1024)
        << "peak memory " << o.maxResidentKiB << " KiB against " << small.maxResidentKiB << " KiB";
}

// In Traditional Chinese the refusals are the window's own texts, and in either language the loader's failures are
// the window's English ones; a hint follows where the CLI knows what to do.
TEST_F(Cli, RefusalsAndLoaderFailuresUseTheWindowsTexts) {
    BmpLayout deep = Picture(2, 2);
    deep.bitCount = 24;
    WriteFile(Path("deep.bmp"), MakeBmp(deep));
    WriteFile(Path("short.bmp"), {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0});
    WriteFile(Path("text.bmp"), std::vector<std::uint8_t>(40, 'a'));
    std::filesystem::create_directory(Path("folder"));
    struct Case {
        std::string source;
        std::string english;
        std::string chinese;
    };
    const std::string notValid = "Bitmap image is not valid.";
    const std::string folder = "Cannot open file " + Path("folder") + ".";
    // A picture in true colour is one that conversion by colour reads, which the last line says.
    const Case cases[] = {
        {Path("deep.bmp"), kNotEightBit + "\n" + Path("deep.bmp") + ": " + kByColourHint,
         std::string(OutcomeText(Outcome::NotEightBit)) + "\n" + Path("deep.bmp") +
             ": 提示：請依顏色轉換，mono 模組用 --threshold 或 --dither，color 模組用 --palette"},
        {Path("short.bmp"), "Stream read error.", "Stream read error."},
        {Path("text.bmp"),
         notValid + "\n" + Path("text.bmp") +
             ": hint: this is no BMP or PNG picture, the kinds "
             "dotforge-cli reads",
         notValid + "\n" + Path("text.bmp") + ": 提示：這不是 BMP 或 PNG 圖檔，dotforge-cli 只讀取這些種類"},
        {"", "Cannot open file ", "Cannot open file "},
        {Path("folder"), folder + "\n" + Path("folder") + ": hint: this is a folder; give a file in it",
         folder + "\n" + Path("folder") + ": 提示：這是資料夾；請指定其中的檔案"},
    };
    for (const Case& c : cases) {
        for (const Language& language : Languages()) {
            const Finished o = Run({"-o", Path("out.lcm"), c.source}, Speaking(language.locale));
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(o.err, c.source + ": " + (language.chinese ? c.chinese : c.english) + "\n") << language.name;
            EXPECT_FALSE(std::filesystem::exists(Path("out.lcm")));
        }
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
#ifdef _WIN32
    if (!CommandLineCanCarry(piece.raw)) {
        GTEST_SKIP() << "a Windows command line is UTF-16 and cannot carry bytes that are no UTF-8";
    }
#endif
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
        std::string reason = "the folder does not exist; make it first";
#ifdef _WIN32
        // Windows takes no control character in a name.
        if (std::any_of(piece.raw.begin(), piece.raw.end(), [](char c) { return c >= 0 && c < 0x20; })) {
            reason = "the file system takes no such name";
        }
#endif
        expected = Path("no" + piece.shown + "folder/t.lcm") + ": cannot open the file for writing (" + reason + ")\n";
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
                                                 {"-o"},
                                                 // Names alone: not the numbers of what they stand for.
                                                 {"-m", "1", "a.bmp"},
                                                 {"-f", "0", "a.bmp"},
                                                 {"--flip", "1", "a.bmp"},
                                                 {"preview", "--look", "2", "a.bmp"}}) {
        const Finished o = Run(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("usage: dotforge-cli [-m MODULE] [-f FORMAT] [-o TARGET] [BY COLOUR] SOURCE..."),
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
#ifdef _WIN32
        if (!std::all_of(c.args.begin(), c.args.end(), CommandLineCanCarry)) {
            continue; // a Windows command line cannot carry bytes that are no UTF-8
        }
#endif
        const Finished o = Run(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(c.shown), std::string::npos) << o.err;
        // The error's own line, then the usage lines, of which the first is the plain conversion's.
        const std::size_t firstLine = o.err.find('\n');
        EXPECT_EQ(o.err.substr(firstLine + 1)
                      .rfind("usage: dotforge-cli [-m MODULE] [-f FORMAT] [-o TARGET] "
                             "[BY COLOUR] SOURCE...\n       dotforge-cli convert ",
                             0),
                  0u)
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
    // Each command's help ends with what concerns it: the options by colour where it has them, its exit status.
    struct Case {
        std::vector<std::string> args;
        bool byColour;
        std::string exitStatus;
    };
    const std::string converted = "Exit status: 0 when every source was converted, 1 when any failed, 2 for a usage "
                                  "error.\n";
    for (const Case& c : {Case{{"--help"}, true, converted}, Case{{"convert", "--help"}, true, converted},
                          Case{{"preview", "--help"},
                               true,
                               "Exit status: 0 when the preview was written, 1 when it was not, 2 for a usage "
                               "error.\n"},
                          Case{{"decode", "--help"},
                               false,
                               "Exit status: 0 when the picture was written, 1 when it was not, 2 for a usage error "
                               "or data that needs an option to be read.\n"}}) {
        const Finished o = Run(c.args);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out.find("BY COLOUR") != std::string::npos, c.byColour) << o.out;
        EXPECT_EQ(o.out.find("--threshold") != std::string::npos, c.byColour) << o.out;
        ASSERT_GE(o.out.size(), c.exitStatus.size());
        EXPECT_EQ(o.out.substr(o.out.size() - c.exitStatus.size()), c.exitStatus);
    }
    const Finished version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("dotforge-cli ") + DOTFORGE_VERSION + "\n");
}

// ---- preview and decode

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// A 3 x 10 picture whose monochrome pages are known: column 0 lit throughout, column 1 lit in row 0 only,
// column 2 lit in row 9 only (the second page's bit 1).
std::vector<std::uint8_t> Mono3x10() {
    BmpLayout layout;
    layout.width = 3;
    layout.height = 10;
    layout.pixel = [](int x, int y) -> std::uint8_t {
        return x == 0 ? 0 : x == 1 ? (y == 0 ? 7 : 255) : (y == 9 ? 254 : 255);
    };
    return MakeBmp(layout);
}

bool Lit(int x, int y) {
    return x == 0 || (x == 1 && y == 0) || (x == 2 && y == 9);
}

// The preview is what the module data shows, scaled, in the look's colours; the default name sits beside the
// source; convert --preview writes the same picture beside the data.
TEST_F(Cli, PreviewShowsTheModuleData) {
    WriteFile(Path("logo.bmp"), Mono3x10());
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string written;
        Look look;
        int scale;
    };
    const Case cases[] = {
        {"defaults", {"preview", "-m", "mono", Path("logo.bmp")}, "logo.preview.png", Look::Lcd, 4},
        {"oled at 2",
         {"preview", "-m", "mono", "--look", "oled", "--scale", "2", "-o", Path("o.png"), Path("logo.bmp")},
         "o.png",
         Look::Oled,
         2},
        {"paper at 1",
         {"preview", "--module", "mono", "--look", "paper", "--scale", "1", "-o", Path("p.png"), Path("logo.bmp")},
         "p.png",
         Look::Paper,
         1},
        {"beside a conversion",
         {"convert", "-m", "mono", "--preview", Path("c.png"), "-o", Path("logo.c"), Path("logo.bmp")},
         "c.png",
         Look::Lcd,
         4},
    };
    for (const Case& c : cases) {
        const Finished o = Run(c.args);
        ASSERT_EQ(o.status, 0) << c.name << ": " << o.err;
        EXPECT_EQ(o.err, "") << c.name;
        const DecodedRgb image = ReadRgbPng(ReadFile(Path(c.written)));
        ASSERT_EQ(image.width, 3 * c.scale) << c.name;
        ASSERT_EQ(image.height, 10 * c.scale) << c.name;
        const LookRow& look = RowOf(c.look);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const Rgb expected = Lit(x / c.scale, y / c.scale) ? look.ink : look.background;
                const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
                ASSERT_EQ((Rgb{image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]}), expected)
                    << c.name << " at " << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(ReadFile(Path("logo.c")), WindowOutput(Path("logo.bmp"), Module::Mono, Format::C));
}

// The 256-colour preview takes each pixel's colour from the source's colour table.
TEST_F(Cli, ColourPreviewUsesTheColourTable) {
    BmpLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.pixel = [](int x, int) -> std::uint8_t { return x == 0 ? 3 : 200; };
    const std::vector<std::uint8_t> bmp = MakeBmp(layout);
    WriteFile(Path("two.bmp"), bmp);
    SpanSource source(bmp);
    Stores stores;
    const LoadResult loaded = LoadPicture(source, stores.Work().pixels);
    ASSERT_TRUE(loaded.Accepted());
    const Finished o = Run({"preview", "--scale", "1", Path("two.bmp")});
    ASSERT_EQ(o.status, 0) << o.err;
    const DecodedRgb image = ReadRgbPng(ReadFile(Path("two.preview.png")));
    ASSERT_EQ(image.width, 2);
    EXPECT_EQ((Rgb{image.rgb[0], image.rgb[1], image.rgb[2]}), loaded.picture.colours.entries[3]);
    EXPECT_EQ((Rgb{image.rgb[3], image.rgb[4], image.rgb[5]}), loaded.picture.colours.entries[200]);
}

// A preview never replaces its own source, whatever the spelling or a link in between.
TEST_F(Cli, PreviewNeverOverwritesItsSource) {
    WriteFile(Path("logo.bmp"), Mono3x10());
    std::filesystem::create_directory(dir / "sub");
    std::vector<std::string> outputs = {Path("logo.bmp"), Path("sub/../logo.bmp")};
    if (kSymbolicLinks) {
        std::filesystem::create_symlink(Path("logo.bmp"), Path("link.png"));
        outputs.push_back(Path("link.png"));
    }
    for (const std::string& output : outputs) {
        const Finished o = Run({"preview", "-o", output, Path("logo.bmp")});
        EXPECT_EQ(o.status, 2) << output;
        EXPECT_NE(o.err.find("nothing is ever written over a file the command reads"), std::string::npos) << o.err;
        EXPECT_EQ(ReadFile(Path("logo.bmp")), Mono3x10()) << output;
    }
    if (kSymbolicLinks) {
        EXPECT_TRUE(std::filesystem::is_symlink(Path("link.png")));
    }
}

TEST_F(Cli, PreviewRefusalsAndUsageErrors) {
    WriteFile(Path("logo.bmp"), Mono3x10());
    BmpLayout empty;
    empty.width = 0;
    empty.height = 4;
    WriteFile(Path("empty.bmp"), MakeBmp(empty));
    BmpLayout deep;
    deep.bitCount = 24;
    WriteFile(Path("deep.bmp"), MakeBmp(deep));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err; // a piece of standard error
    };
    const Case cases[] = {
        {{"preview", "--grid", "--scale", "3", Path("logo.bmp")}, 2, "--grid: needs a scale of 4 or more"},
        {{"preview", "--scale", "17", Path("logo.bmp")}, 2, "usage: dotforge-cli"},
        {{"preview", "--scale", "0", Path("logo.bmp")}, 2, "usage: dotforge-cli"},
        {{"preview", "--look", "crt", Path("logo.bmp")}, 2, "usage: dotforge-cli"},
        {{"preview"}, 2, "usage: dotforge-cli"},
        {{"convert", "--preview", Path("x.png"), Path("logo.bmp"), Path("empty.bmp")}, 2, "only one SOURCE"},
        {{"preview", Path("deep.bmp")}, 1, Path("deep.bmp") + ": " + kNotEightBit + "\n"},
        {{"preview", Path("missing.bmp")}, 1, "Cannot open file " + Path("missing.bmp") + "."},
        {{"preview", Path("empty.bmp")}, 1, "0 x 4 pixels has nothing to preview"},
        {{"preview", "-o", Path("no/such/folder.png"), Path("logo.bmp")},
         1,
         Path("no/such/folder.png") + ": cannot open the file for writing (the folder does not exist; make it first)"},
    };
    for (const Case& c : cases) {
        const Finished o = Run(c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("deep.preview.png")));
    EXPECT_FALSE(std::filesystem::exists(Path("empty.preview.png")));
}

// Data of every module and format decodes to a picture that converts back to exactly the same data.
TEST_F(Cli, DecodedDataConvertsBackByteForByte) {
    BmpLayout layout = Picture(37, 21);
    WriteFile(Path("pic.bmp"), MakeBmp(layout));
    for (const ModuleRow& module : WindowModules()) {
        for (const FormatRow& format : WindowFormats()) {
            for (const char* picture : {"back.bmp", "back.png"}) {
                ExpectDecodedConvertsBack("pic.bmp", std::string(module.cliName), std::string(format.cliName), picture,
                                          "37x21");
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }
}

TEST_F(Cli, DecodeTellsWhatIsWrongAndWritesNothing) {
    WriteFile(Path("short.c"), Bytes("const unsigned char PIC[3]={ /* 3 x 1 */ \r\n\r\n       0x12,0xAB};  "));
    WriteFile(Path("junk.c"), Bytes("const unsigned char PIC[2]={ /* 2 x 1 */ \n  0x12,\n  0xZZ};"));
    WriteFile(Path("row.asm"), Bytes("PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh"));
    WriteFile(Path("raw.bin"), Bytes("\x01\x02\x03"));
    WriteFile(Path("picture.bmp"), Mono3x10());
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"decode", "-o", Path("out.png"), Path("junk.c")}, 1, Path("junk.c") + ":3:3: expected "},
        {{"decode", "-o", Path("out.png"), Path("short.c")}, 1, "the size 3 in the header, found 2 values"},
        {{"decode", "-o", Path("out.png"), Path("row.asm")}, 2, "in either module; say which with -m"},
        {{"decode", "-o", Path("out.png"), Path("raw.bin")}, 2, "--size WxH"},
        {{"decode", "-m", "mono", "-o", Path("out.png"), Path("raw.bin")}, 2, "--size WxH"},
        {{"decode", "--size", "2x2", "-m", "color", "-o", Path("out.png"), Path("raw.bin")},
         1,
         "3 bytes are not the color module's data"},
        {{"decode", "--size", "400x2", "-m", "color", "-o", Path("out.png"), Path("raw.bin")}, 2, "at most 320 x 200"},
        {{"decode", "--size", "3", "-m", "color", "-o", Path("out.png"), Path("raw.bin")}, 2, "expected WxH"},
        {{"decode", "-m", "color", "-o", Path("out.txt"), Path("row.asm")}, 2, "must end in .bmp or .png"},
        {{"decode", "-m", "color", "-o", Path("row.asm"), Path("row.asm")}, 2, "nothing is ever written over a file"},
        {{"decode", "-m", "color", "--palette", Path("missing.bmp"), "-o", Path("out.png"), Path("row.asm")},
         1,
         "Cannot open file " + Path("missing.bmp")},
        {{"decode", "-o", Path("out.png"), Path("missing.c")}, 1, "Cannot open file " + Path("missing.c")},
        // A picture is no module data, and preview is the command that shows what a module makes of it.
        {{"decode", "-o", Path("out.png"), Path("picture.bmp")},
         2,
         Path("picture.bmp") + " is a BMP picture, not module data: dotforge-cli preview shows what a module shows "
                               "of it\nusage: "},
    };
    for (const Case& c : cases) {
        const Finished o = Run(c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
        EXPECT_FALSE(std::filesystem::exists(Path("out.png"))) << o.err;
    }
    // Its own input is never the output, by any spelling.
    WriteFile(Path("self.png"), Bytes("PIC ; 1 x 1 (size: 1)\n db 00h"));
    const Finished self = Run({"decode", "-m", "color", "-o", Path("./self.png"), Path("self.png")});
    EXPECT_EQ(self.status, 2) << self.err;
    EXPECT_EQ(Text(ReadFile(Path("self.png"))), "PIC ; 1 x 1 (size: 1)\n db 00h");
}

// A count of values that disagrees with the header is told where the values end and, on a line of its own, where
// the header gives the size: columns as the reader counts them, from after a byte-order mark.
TEST_F(Cli, DecodeCountThatDisagreesNamesTheHeader) {
    struct Case {
        const char* name;
        std::string listing;
        std::string ending; // LINE:COLUMN: where the values end
        std::string header; // LINE:COLUMN: of the header's size
    };
    const Case cases[] = {
        {"C", "const unsigned char PIC[3]={ /* 3 x 1 */ \r\n\r\n       0x12,0xAB};  ", "3:17", "1:25"},
        {"marked C",
         "\xEF\xBB\xBF"
         "const unsigned char PIC[3]={ /* 3 x 1 */ \r\n\r\n       0x12,0xAB};",
         "3:17", "1:25"},
        {"C, the size on a line of its own", "const unsigned char PIC[\n  3]={ /* 3 x 1 */ \n 0x12,0xAB};", "3:11",
         "2:3"},
        {"Asm", "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh", "3:18", "1:23"},
        {"Asm labelled size", "size ; 1 x 2 (size: 2)\n db 12h,ABh,01h", "2:13", "1:21"},
    };
    for (const Case& c : cases) {
        WriteFile(Path("data.lst"), Bytes(c.listing));
        const Finished o = Run({"decode", "-m", "color", "-o", Path("out.bmp"), Path("data.lst")});
        EXPECT_EQ(o.status, 1) << c.name;
        const std::size_t end = o.err.find('\n');
        ASSERT_NE(end, std::string::npos) << c.name << ": " << o.err;
        EXPECT_EQ(o.err.substr(0, o.err.find(": expected")), Path("data.lst") + ":" + c.ending) << c.name;
        EXPECT_EQ(o.err.substr(end + 1), Path("data.lst") + ":" + c.header +
                                             ": note: the header's size is here; make it and the number of values "
                                             "agree\n")
            << c.name;
        EXPECT_FALSE(std::filesystem::exists(Path("out.bmp")));
    }
}

// With --size the data is binary, whatever its first bytes look like; without it, the content decides, and a
// listing saved with a byte-order mark is still a listing.
TEST_F(Cli, DecodeBinaryThatLooksLikeAListing) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    for (const Case& c : {Case{"label", "A;xy"}, Case{"const", "cons"},
                          Case{"marked", "\xEF\xBB\xBF"
                                         "A"}}) {
        WriteFile(Path("real.bin"), Bytes(c.bytes));
        const Finished o = Run({"decode", "--size", "4x1", "-m", "color", "-o", Path("real.bmp"), Path("real.bin")});
        ASSERT_EQ(o.status, 0) << c.name << ": " << o.err;
        ASSERT_EQ(Run({"-f", "bin", "-o", Path("again.bin"), Path("real.bmp")}).status, 0) << c.name;
        EXPECT_EQ(ReadFile(Path("again.bin")), ReadFile(Path("real.bin"))) << c.name;
    }
    const std::string listing = "PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh";
    WriteFile(Path("marked.asm"), Bytes("\xEF\xBB\xBF" + listing));
    WriteFile(Path("plain.asm"), Bytes(listing));
    for (const char* data : {"marked.asm", "plain.asm"}) {
        const Finished o = Run({"decode", "-m", "color", "-o", Path(std::string(data) + ".bmp"), Path(data)});
        ASSERT_EQ(o.status, 0) << data << ": " << o.err;
    }
    EXPECT_EQ(ReadFile(Path("marked.asm.bmp")), ReadFile(Path("plain.asm.bmp")));
}

// Set bits below the picture's last row cannot be kept in a picture: the decode says so, and converting the
// picture again gives the data with them cleared.
TEST_F(Cli, DecodeWarnsOfDroppedBits) {
    WriteFile(Path("tall.c"), Bytes("const unsigned char PIC[2]={ /* 2 x 3 */ \r\n\r\n       0xFF,0x01};  "));
    const Finished o = Run({"decode", "-o", Path("tall.bmp"), Path("tall.c")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("warning: 5 set bits below the picture's last row are dropped"), std::string::npos) << o.err;
    ASSERT_EQ(Run({"-m", "mono", "-f", "c", "-o", Path("again.c"), Path("tall.bmp")}).status, 0);
    EXPECT_EQ(Text(ReadFile(Path("again.c"))), "const unsigned char PIC[2]={ /* 2 x 3 */ \r\n\r\n       0x07,0x01};  ");
}

// ---- The panel modules' data, decoded and previewed

// An RGB picture of colours unlike their neighbours, as a PNG.
std::vector<std::uint8_t> VariedPng(std::uint32_t width, std::uint32_t height) {
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colourType = PNG_COLOR_TYPE_RGB;
    layout.sample = [](int x, int y, int c) {
        return static_cast<std::uint16_t>((x * (37 + 22 * c) + y * (11 + 90 * c) + 50 * c) & 0xFF);
    };
    return MakePng(layout);
}

const char* const kPanelModuleNames[] = {"mono-rows", "mono-rows-lsb", "gray2",    "gray4", "gray8",
                                         "rgb332",    "rgb565",        "rgb565be", "rgb888"};

// Data of every panel module, as a listing or in binary, decodes to a picture (PNG or BMP) that converts back to
// exactly the same data: rows that pad, an odd width and height.
TEST_F(Cli, PanelDataDecodesAndConvertsBackByteForByte) {
    WriteFile(Path("pic.png"), VariedPng(37, 21));
    // Each module through one of the data's forms and one of the pictures', in turn, so that every form and
    // both pictures meet the dots, the grey levels and the colours: every module in every form is the core
    // tests' round trip, and here each case is three runs of the program (many times that under valgrind).
    const char* const forms[] = {"c", "asm", "bin"};
    const char* const pictures[] = {"back.png", "back.bmp"};
    std::size_t i = 0;
    for (const char* m : kPanelModuleNames) {
        ExpectDecodedConvertsBack("pic.png", m, forms[i % 3], pictures[i % 2], "37x21");
        ++i;
        if (HasFatalFailure()) {
            return;
        }
    }
}

// The decoded picture is grey for the dots and levels and RGB for the colours, and a colour module's decoded
// picture is exactly its preview at scale 1.
TEST_F(Cli, PanelDecodedPictureIsWhatThePreviewShows) {
    WriteFile(Path("wide.png"), VariedPng(401, 3));
    struct Case {
        const char* module;
        int colourType;
    };
    const Case cases[] = {{"mono-rows", PNG_COLOR_TYPE_GRAY},
                          {"gray4", PNG_COLOR_TYPE_GRAY},
                          {"rgb332", PNG_COLOR_TYPE_RGB},
                          {"rgb565be", PNG_COLOR_TYPE_RGB}};
    for (const Case& c : cases) {
        ASSERT_EQ(Run({"-m", c.module, "-f", "c", "-o", Path("wide.c"), Path("wide.png")}).status, 0) << c.module;
        ASSERT_EQ(Run({"decode", "-o", Path("decoded.png"), Path("wide.c")}).status, 0) << c.module;
        const Finished preview = Run(
            {"preview", "-m", c.module, "--scale", "1", "--look", "paper", "-o", Path("shown.png"), Path("wide.png")});
        ASSERT_EQ(preview.status, 0) << c.module << ": " << preview.err;
        const DecodedRgb decoded = ReadRgbPng(ReadFile(Path("decoded.png")));
        const DecodedRgb shown = ReadRgbPng(ReadFile(Path("shown.png")));
        EXPECT_EQ(decoded.colourType, c.colourType) << c.module;
        EXPECT_EQ(shown.width, 401) << c.module;
        EXPECT_EQ(shown.height, 3) << c.module;
        // On paper the grey levels run from black to white, as the decoded picture's greys do.
        EXPECT_EQ(decoded.rgb, shown.rgb) << c.module;
    }
}

TEST_F(Cli, PanelDecodeTellsWhatIsWrong) {
    WriteFile(Path("pic.png"), VariedPng(5, 3));
    ASSERT_EQ(Run({"-m", "rgb565", "-f", "c", "-o", Path("rgb.c"), Path("pic.png")}).status, 0);
    ASSERT_EQ(Run({"-m", "rgb565", "-f", "bin", "-o", Path("rgb.bin"), Path("pic.png")}).status, 0);
    WriteFile(Path("plain.asm"), Bytes("PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh"));
    WriteFile(Path("padded.c"), Bytes("const unsigned char PIC[2]={ /* 3 x 2 mono-rows */ 0xA1,0x1F};"));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"decode", "-m", "gray4", "-o", Path("out.png"), Path("rgb.c")},
         2,
         Path("rgb.c") + ": the listing's header says its data is for the rgb565 module, not gray4; leave out -m or "
                         "give -m rgb565\nusage: "},
        {{"decode", "-m", "rgb565", "-o", Path("out.png"), Path("plain.asm")},
         2,
         "the listing's header names no module, so its data is for color or mono, not rgb565"},
        {{"decode", "--size", "5x4", "-m", "rgb565", "-o", Path("out.png"), Path("rgb.bin")},
         1,
         Path("rgb.bin") + ": 30 bytes are not the rgb565 module's data of a picture of 5 x 4\n" + Path("rgb.bin") +
             ": note: that picture takes 40 bytes in the rgb565 module\n"},
        {{"decode", "--size", "4097x1", "-m", "rgb565", "-o", Path("out.png"), Path("rgb.bin")},
         2,
         "a picture is at most 4096 x 4096, not 4097x1"},
        {{"decode", "--size", "400x2", "-m", "mono", "-o", Path("out.png"), Path("rgb.bin")},
         2,
         "a picture is at most 320 x 200, not 400x2"},
        {{"decode", "--size", "5x3", "-o", Path("out.png"), Path("rgb.bin")}, 2, "--size WxH"},
    };
    for (const Case& c : cases) {
        const Finished o = Run(c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
        EXPECT_FALSE(std::filesystem::exists(Path("out.png"))) << o.err;
    }
    // With -m agreeing, or without it, the listing decodes.
    EXPECT_EQ(Run({"decode", "-m", "rgb565", "-o", Path("out.png"), Path("rgb.c")}).status, 0);
    // Set bits in a row's padding are dropped, and said to be.
    const Finished padded = Run({"decode", "-o", Path("padded.png"), Path("padded.c")});
    EXPECT_EQ(padded.status, 0) << padded.err;
    EXPECT_NE(padded.err.find("warning: 6 set bits in the padding at the ends of rows are dropped"), std::string::npos)
        << padded.err;
    ASSERT_EQ(Run({"-m", "mono-rows", "-f", "c", "-o", Path("again.c"), Path("padded.png")}).status, 0);
    EXPECT_NE(Text(ReadFile(Path("again.c"))).find("0xA0,0x00"), std::string::npos) << Text(ReadFile(Path("again.c")));
}

// A preview larger than its bound is refused with the scale that fits; convert --preview, which has no scale of
// its own, draws at that scale.
TEST_F(Cli, PanelPreviewPastItsBound) {
    WriteFile(Path("big.png"), VariedPng(2100, 2100));
    const Finished o = Run({"preview", "-m", "gray8", "--scale", "4", "-o", Path("p.png"), Path("big.png")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, Path("big.png") +
                         ": a preview of 2100 x 2100 pixels at scale 4 would be 8400 x 8400 pixels, larger than a "
                         "preview may be (8192 pixels a side, 33554432 in all); lower --scale to 2 or less\n");
    EXPECT_FALSE(std::filesystem::exists(Path("p.png")));
    const Finished atTwo = Run({"preview", "-m", "gray8", "--scale", "2", "-o", Path("p.png"), Path("big.png")});
    ASSERT_EQ(atTwo.status, 0) << atTwo.err;
    EXPECT_EQ(ReadRgbPng(ReadFile(Path("p.png"))).width, 4200);
    const Finished converted = Run(
        {"convert", "-m", "gray8", "-f", "bin", "--preview", Path("c.png"), "-o", Path("big.bin"), Path("big.png")});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(ReadFile(Path("c.png")), ReadFile(Path("p.png")));
}

// A 256-colour picture takes the colour table of --palette, a grey ramp without it; the indices stay.
TEST_F(Cli, DecodePalette) {
    BmpLayout coloured = Picture(4, 2);
    coloured.colourSeed = 3;
    WriteFile(Path("pic.bmp"), MakeBmp(coloured));
    ASSERT_EQ(Run({"-f", "bin", "-o", Path("pic.bin"), Path("pic.bmp")}).status, 0);
    Stores stores;
    const auto colours = [&](const std::string& name) {
        const LoadResult loaded = LoadPictureFile(Path(name), stores.Work().pixels);
        EXPECT_TRUE(loaded.Accepted()) << name;
        return loaded.picture.colours;
    };
    for (const char* out : {"with.bmp", "with.png"}) {
        ASSERT_EQ(Run({"decode", "--size", "4x2", "-m", "color", "--palette", Path("pic.bmp"), "-o", Path(out),
                       Path("pic.bin")})
                      .status,
                  0);
        const ColourTable source = colours("pic.bmp"), decoded = colours(out);
        for (std::size_t i = 0; i < source.count; ++i) {
            ASSERT_EQ(decoded.entries[i], source.entries[i]) << out << ", entry " << i;
        }
    }
    // Palettes are palettes, whatever their picture's size: GIMP and JASC files, and the colour table of a palette
    // picture larger than the module's 320 x 200.
    WriteFile(Path("two.gpl"), Bytes("GIMP Palette\n# two\n10 20 30\n40 50 60\n"));
    WriteFile(Path("two.pal"), Bytes("JASC-PAL\r\n0100\r\n2\r\n10 20 30\r\n40 50 60\r\n"));
    PngLayout wide;
    wide.width = 400;
    wide.height = 2;
    wide.palette = {{10, 20, 30}, {40, 50, 60}};
    wide.sample = [](int x, int, int) -> std::uint16_t { return x % 2; };
    WriteFile(Path("wide.png"), MakePng(wide));
    for (const char* palette : {"two.gpl", "two.pal", "wide.png"}) {
        const Finished o = Run({"decode", "--size", "4x2", "-m", "color", "--palette", Path(palette), "-o",
                                Path("two.bmp"), Path("pic.bin")});
        ASSERT_EQ(o.status, 0) << palette << ": " << o.err;
        const ColourTable two = colours("two.bmp");
        EXPECT_EQ(two.entries[0], (Rgb{10, 20, 30})) << palette;
        EXPECT_EQ(two.entries[1], (Rgb{40, 50, 60})) << palette;
    }
    // A file that holds no palette is refused with the palette reader's reason, and nothing is written.
    PngLayout rgb;
    rgb.colourType = PNG_COLOR_TYPE_RGB;
    WriteFile(Path("rgb.png"), MakePng(rgb));
    const Finished none = Run({"decode", "--size", "4x2", "-m", "color", "--palette", Path("rgb.png"), "-o",
                               Path("none.bmp"), Path("pic.bin")});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err.rfind(Path("rgb.png") + ": ", 0), 0u) << none.err;
    EXPECT_FALSE(std::filesystem::exists(Path("none.bmp")));

    ASSERT_EQ(Run({"decode", "--size", "4x2", "-m", "color", "-o", Path("grey.bmp"), Path("pic.bin")}).status, 0);
    const ColourTable grey = colours("grey.bmp");
    EXPECT_EQ(grey.entries[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(grey.entries[200], (Rgb{200, 200, 200}));
    ASSERT_EQ(Run({"-f", "bin", "-o", Path("again.bin"), Path("grey.bmp")}).status, 0);
    EXPECT_EQ(ReadFile(Path("again.bin")), ReadFile(Path("pic.bin")));
}

// ---- conversion by colour ----

// An RGB PNG (8 bits a channel, or 16 with each value in both bytes) of the given colours, rows top first.
std::vector<std::uint8_t> RgbPng(const std::vector<std::vector<Rgb>>& rows, int bitDepth = 8) {
    PngLayout layout;
    layout.width = static_cast<std::uint32_t>(rows[0].size());
    layout.height = static_cast<std::uint32_t>(rows.size());
    layout.colourType = PNG_COLOR_TYPE_RGB;
    layout.bitDepth = bitDepth;
    layout.sample = [rows, bitDepth](int x, int y, int c) -> std::uint16_t {
        const Rgb& p = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        const std::uint16_t v = c == 0 ? p.red : c == 1 ? p.green : p.blue;
        return bitDepth == 16 ? static_cast<std::uint16_t>(v << 8 | 0x5A) : v;
    };
    return MakePng(layout);
}

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kDark{100, 100, 100};  // luma 100
constexpr Rgb kLight{200, 200, 200}; // luma 200
constexpr Rgb kRed{255, 0, 0};       // luma 76

// Each case converts a truecolour source and must give exactly the data of the indexed picture that holds index 0
// where the case expects a lit pixel and 255 elsewhere, as the window converts it.
TEST_F(Cli, ByColourGivesTheDataOfTheExpectedIndices) {
    const std::vector<std::vector<Rgb>> picture = {{kBlack, kDark, kLight}, {kRed, kWhite, kBlack}};
    WriteFile(Path("rgb.png"), RgbPng(picture));
    WriteFile(Path("rgb16.png"), RgbPng(picture, 16));
    // A white icon on a clear background (alpha 0 over white, and over black at the bottom right).
    PngLayout icon;
    icon.width = 3;
    icon.height = 2;
    icon.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    icon.sample = [](int x, int y, int c) -> std::uint16_t {
        const bool clear = (y == 0 && x != 1) || (y == 1 && x == 2);
        return c == 3 ? (clear ? 0 : 255) : (y == 1 && x == 2 ? 0 : 255);
    };
    WriteFile(Path("icon.png"), MakePng(icon));
    struct Case {
        std::vector<std::string> options;
        std::string source;
        std::vector<std::vector<std::uint8_t>> expected; // 0 lit, 255 unlit
    };
    const Case cases[] = {
        {{"--threshold", "128"}, "rgb.png", {{0, 0, 255}, {0, 255, 0}}},
        {{"--threshold", "101"}, "rgb.png", {{0, 0, 255}, {0, 255, 0}}},
        {{"--threshold", "100"}, "rgb.png", {{0, 255, 255}, {0, 255, 0}}},
        {{"--threshold", "77"}, "rgb.png", {{0, 255, 255}, {0, 255, 0}}},
        {{"--threshold", "76"}, "rgb.png", {{0, 255, 255}, {255, 255, 0}}},
        {{"--threshold", "255"}, "rgb.png", {{0, 0, 0}, {0, 255, 0}}},
        {{"--threshold", "128"}, "rgb16.png", {{0, 0, 255}, {0, 255, 0}}},
        {{"--dither", "none"}, "rgb.png", {{0, 0, 255}, {0, 255, 0}}},
        {{"--threshold", "128", "--invert"}, "rgb.png", {{255, 255, 0}, {255, 0, 255}}},
        {{"--threshold", "128", "--rotate", "90"}, "rgb.png", {{0, 0}, {255, 0}, {0, 255}}},
        {{"--threshold", "128", "--rotate", "180"}, "rgb.png", {{0, 255, 0}, {255, 0, 0}}},
        {{"--threshold", "128", "--rotate", "270"}, "rgb.png", {{255, 0}, {0, 255}, {0, 0}}},
        {{"--threshold", "128", "--flip", "h"}, "rgb.png", {{255, 0, 0}, {0, 255, 0}}},
        {{"--threshold", "128", "--flip", "v"}, "rgb.png", {{0, 255, 0}, {0, 0, 255}}},
        {{"--threshold", "128", "--rotate", "90", "--flip", "v", "--invert"},
         "rgb.png",
         {{255, 0}, {0, 255}, {255, 255}}},
        // Inverted, the icon is lit and its clear background stays unlit.
        {{"--threshold", "128"}, "icon.png", {{255, 255, 255}, {255, 255, 255}}},
        {{"--threshold", "128", "--invert"}, "icon.png", {{255, 0, 255}, {0, 0, 255}}},
        {{"--dither", "floyd-steinberg", "--invert"}, "icon.png", {{255, 0, 255}, {0, 0, 255}}},
        {{"--dither", "bayer8", "--linear", "--invert"}, "icon.png", {{255, 0, 255}, {0, 0, 255}}},
        // In light the threshold 128 stands for 0.216: red's light is 0.299, unlit; the dark grey's 0.127, lit.
        {{"--threshold", "128", "--linear"}, "rgb.png", {{0, 0, 255}, {255, 255, 0}}},
        {{"--dither", "atkinson", "--serpentine"}, "rgb.png", {{0, 0, 255}, {0, 255, 0}}},
    };
    for (const Case& c : cases) {
        WriteFile(Path("expected.bmp"), MakeBmpFromRows(c.expected));
        for (const Format format : {Format::C, Format::Binary}) {
            std::vector<std::string> args = {"-m", "mono",         "-f", std::string(RowOf(format).cliName),
                                             "-o", Path("out.lcm")};
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.push_back(Path(c.source));
            const Finished o = Run(args);
            const std::string what = ::testing::PrintToString(c.options) + " " + c.source;
            EXPECT_EQ(o.status, 0) << what << ": " << o.err;
            EXPECT_EQ(o.err, "") << what;
            EXPECT_EQ(ReadFile(Path("out.lcm")), WindowOutput(Path("expected.bmp"), Module::Mono, format)) << what;
        }
    }
}

// An indexed source without conversion by colour keeps its own indices through the edits; by colour, its table's
// colours count and not the indices. The writer's table gives index i the colour (i, 2i, 3i), each modulo 256.
TEST_F(Cli, IndexedSourcesThroughTheEdits) {
    // Lumas: 100 -> 152, 10 -> 18, 255 -> 254, 0 -> 0, 7 -> 13, 120 -> 189.
    WriteFile(Path("indexed.bmp"), MakeBmpFromRows({{100, 10, 255}, {0, 7, 120}}));
    struct Case {
        std::vector<std::string> options;
        std::string module;
        std::vector<std::vector<std::uint8_t>> expected;
    };
    const Case cases[] = {
        {{"--rotate", "90"}, "color", {{0, 100}, {7, 10}, {120, 255}}},
        {{"--flip", "h"}, "color", {{255, 10, 100}, {120, 7, 0}}},
        {{"--invert"}, "mono", {{255, 255, 0}, {255, 255, 255}}},
        {{"--threshold", "128"}, "mono", {{255, 0, 255}, {0, 0, 255}}},
    };
    for (const Case& c : cases) {
        WriteFile(Path("expected.bmp"), MakeBmpFromRows(c.expected));
        std::vector<std::string> args = {"-m", c.module, "-f", "bin", "-o", Path("out.lcm")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(Path("indexed.bmp"));
        const Finished o = Run(args);
        const std::string what = ::testing::PrintToString(c.options);
        EXPECT_EQ(o.status, 0) << what << ": " << o.err;
        EXPECT_EQ(ReadFile(Path("out.lcm")), WindowOutput(Path("expected.bmp"), *ModuleNamed(c.module), Format::Binary))
            << what;
    }
}

// A fit brings a picture larger than the module's limit within it; the limit holds after the edits.
TEST_F(Cli, TheSizeLimitHoldsAfterTheEdits) {
    WriteFile(Path("wide.png"), RgbPng({std::vector<Rgb>(640, kBlack), std::vector<Rgb>(640, kBlack)}));
    const Finished refused = Run({"-m", "mono", "--threshold", "128", "-o", Path("out.lcm"), Path("wide.png")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, Path("wide.png") + ": " + kTooLarge + "\n" + Path("wide.png") + ": " + kFitHint + "\n");
    EXPECT_FALSE(std::filesystem::exists(Path("out.lcm")));

    const Finished fitted = Run(
        {"-m", "mono", "-f", "c", "--threshold", "128", "--fit", "320x200", "-o", Path("out.lcm"), Path("wide.png")});
    EXPECT_EQ(fitted.status, 0) << fitted.err;
    const std::string text = Text(ReadFile(Path("out.lcm")));
    EXPECT_NE(text.find("/* 320 x 1 */"), std::string::npos) << text.substr(0, 80);

    WriteFile(Path("tall.bmp"), MakeBmpFromRows(std::vector<std::vector<std::uint8_t>>(320, {1, 2})));
    const Finished turned =
        Run({"-m", "color", "-f", "bin", "--rotate", "90", "-o", Path("out.lcm"), Path("tall.bmp")});
    EXPECT_EQ(turned.status, 0) << turned.err;
    std::vector<std::uint8_t> expected(320, 1);
    expected.resize(640, 2);
    EXPECT_EQ(ReadFile(Path("out.lcm")), expected);
}

TEST_F(Cli, PaletteGivesTheNearestColoursIndex) {
    WriteFile(Path("rgb.png"), RgbPng({{kBlack, kDark, kLight}, {kRed, kWhite, {250, 10, 10}}}));
    WriteFile(Path("colours.gpl"), Bytes("GIMP Palette\nName: test\n#\n255 255 255 white\n0 0 0 black\n"
                                         "240 0 0 red\n"));
    const Finished o =
        Run({"-m", "color", "-f", "bin", "--palette", Path("colours.gpl"), "-o", Path("out.lcm"), Path("rgb.png")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFile(Path("out.lcm")), (std::vector<std::uint8_t>{1, 1, 0, 2, 0, 2}));

    WriteFile(Path("broken.gpl"), Bytes("GIMP Palette\n0 0 0\n1 2\n"));
    const Finished broken =
        Run({"-m", "color", "--palette", Path("broken.gpl"), "-o", Path("none.lcm"), Path("rgb.png")});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err.rfind(Path("broken.gpl") + ": line 3", 0), 0u) << broken.err;
    EXPECT_FALSE(std::filesystem::exists(Path("none.lcm")));

    const Finished missing =
        Run({"-m", "color", "--palette", Path("absent.gpl"), "-o", Path("none.lcm"), Path("rgb.png")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind(Path("absent.gpl") + ": ", 0), 0u) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(Path("none.lcm")));
}

// Without the options a truecolour source keeps the 256-colour message, and one more line says what to do.
TEST_F(Cli, TruecolourWithoutOptionsIsRefusedWithAHint) {
    WriteFile(Path("rgb.png"), RgbPng({{kBlack, kWhite}}));
    const std::string expected =
        Path("rgb.png") + ": " + kNotEightBit + "\n" + Path("rgb.png") + ": " + kByColourHint + "\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-m", "mono"}, {"-m", "color"}, {"-m", "mono", "--rotate", "90"}}) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"-o", Path("out.lcm"), Path("rgb.png")});
        const Finished o = Run(all);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, expected) << ::testing::PrintToString(args);
        EXPECT_FALSE(std::filesystem::exists(Path("out.lcm")));
    }
    const Finished preview = Run({"preview", "-o", Path("p.png"), Path("rgb.png")});
    EXPECT_EQ(preview.status, 1);
    EXPECT_EQ(preview.err, expected);
}

// The hint needs the headers alone: a source whose pixels are damaged or cut short gets it all the same, and a
// picture of 16 million pixels is refused in the memory of a small one.
TEST_F(Cli, TruecolourHintComesFromTheHeadersAlone) {
    const std::vector<std::uint8_t> rgb = RgbPng({{kBlack, kWhite, kDark}, {kLight, kRed, kBlack}});
    std::vector<std::uint8_t> garbled = rgb;
    const PngChunk idat = FindChunk(garbled, "IDAT");
    garbled[idat.at + 8] = 0xFF; // the zlib header
    FixCrc(garbled, idat);
    BmpLayout deep = Picture(40, 30);
    deep.bitCount = 24;
    std::vector<std::uint8_t> bmp = MakeBmp(deep);
    bmp.resize(bmp.size() - 100);
    // 64 MiB of pixels in 65 KB of file.
    const std::vector<std::uint8_t> huge = ZeroPicture(4096, 4096, PNG_COLOR_TYPE_RGB_ALPHA, 8);
    const std::vector<std::uint8_t> cut(rgb.begin(), rgb.begin() + static_cast<std::ptrdiff_t>(idat.at + 12));

    WriteFile(Path("rgb.png"), rgb);
    const Finished small = Run({"-o", Path("out.lcm"), Path("rgb.png")});
    for (const auto& [name, bytes] : {std::pair{"garbled.png", garbled}, std::pair{"cut.png", cut},
                                      std::pair{"cut.bmp", bmp}, std::pair{"huge.png", huge}}) {
        WriteFile(Path(name), bytes);
        const Finished o = Run({"-o", Path("out.lcm"), Path(name)});
        EXPECT_EQ(o.status, 1) << name;
        EXPECT_EQ(o.err, Path(name) + ": " + kNotEightBit + "\n" + Path(name) + ": " + kByColourHint + "\n");
        EXPECT_FALSE(std::filesystem::exists(Path("out.lcm")));
        if (o.maxResidentKiB != 0 && small.maxResidentKiB != 0) {
            EXPECT_LT(o.maxResidentKiB - small.maxResidentKiB, 4 * 1024)
                << name << ": peak memory " << o.maxResidentKiB << " KiB against " << small.maxResidentKiB << " KiB";
        }
    }
}

// A run-length BMP as some writers make it, every row coded wider than the picture: by colour it converts as the
// same picture stored uncompressed. Without conversion by colour it keeps the 256-colour message, and the hint
// says what to do with a file of that form, in place of the one for pictures in true colour.
TEST_F(Cli, RunLengthBmps) {
    BmpLayout runs;
    runs.width = 3;
    runs.height = 2;
    runs.compression = 1; // BI_RLE8
    runs.table = {{255, 255, 255}, {0, 0, 0}, {255, 255, 255}};
    // Bottom row 2, 2, 1 and one more 1 past the end; top row 1, 2, 1 stored as they are, and one more 2.
    runs.rawPixels = std::vector<std::uint8_t>{2, 2, 2, 1, 0, 0, 0, 4, 1, 2, 1, 2, 0, 0, 0, 1};
    WriteFile(Path("runs.bmp"), MakeBmp(runs));
    BmpLayout four = runs;
    four.bitCount = 4;
    four.compression = 2; // BI_RLE4
    four.rawPixels = std::vector<std::uint8_t>{4, 0x21, 0, 0, 0, 1};
    WriteFile(Path("runs4.bmp"), MakeBmp(four));
    WriteFile(Path("expected.bmp"), MakeBmpFromRows({{0, 255, 0}, {255, 255, 0}}));

    const Finished o = Run({"-m", "mono", "-f", "bin", "--threshold", "128", "-o", Path("out.lcm"), Path("runs.bmp")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(ReadFile(Path("out.lcm")), WindowOutput(Path("expected.bmp"), Module::Mono, Format::Binary));

    for (const char* name : {"runs.bmp", "runs4.bmp"}) {
        for (const Language& language : Languages()) {
            const std::string expected =
                Path(name) + ": " +
                (language.chinese ? std::string(OutcomeText(Outcome::NotEightBit)) + "\n" + Path(name) +
                                        ": 提示：這是行程長度壓縮（RLE）的圖檔：請另存為未壓縮格式，或以 --palette 或 "
                                        "--threshold 依顏色轉換\n"
                                  : kNotEightBit + "\n" + Path(name) +
                                        ": hint: run-length compressed: save it uncompressed, or convert it by colour "
                                        "with --palette or --threshold\n");
            for (const std::vector<std::string>& args : {std::vector<std::string>{"-m", "mono", "-o", Path("none.lcm")},
                                                         {"-m", "color", "-o", Path("none.lcm")},
                                                         {"preview", "-o", Path("none.png")}}) {
                std::vector<std::string> all = args;
                all.push_back(Path(name));
                const Finished refused = Run(all, Speaking(language.locale));
                EXPECT_EQ(refused.status, 1) << name;
                EXPECT_EQ(refused.err, expected) << name << " " << ::testing::PrintToString(args) << language.name;
            }
        }
        EXPECT_FALSE(std::filesystem::exists(Path("none.lcm")));
        EXPECT_FALSE(std::filesystem::exists(Path("none.png")));
    }
}

// By colour without --fit, a picture too large for the module is refused from its headers, turned as asked: no
// decode of its pixels first. A quarter turn can make it fit.
TEST_F(Cli, ByColourTooLargeIsToldFromTheHeaders) {
    WriteFile(Path("huge.png"), ZeroPicture(4096, 4096, PNG_COLOR_TYPE_RGB_ALPHA, 8));
    WriteFile(Path("tall.png"), ZeroPicture(200, 320, PNG_COLOR_TYPE_RGB, 8));
    WriteFile(Path("rgb.png"), RgbPng({{kBlack, kWhite}}));
    const Finished small = Run({"-m", "mono", "--threshold", "128", "-o", Path("out.lcm"), Path("rgb.png")});
    ASSERT_EQ(small.status, 0) << small.err;
    const Finished o = Run({"-m", "mono", "--threshold", "128", "-o", Path("huge.lcm"), Path("huge.png")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, Path("huge.png") + ": " + kTooLarge + "\n" + Path("huge.png") + ": " + kFitHint + "\n");
    EXPECT_FALSE(std::filesystem::exists(Path("huge.lcm")));
    if (o.maxResidentKiB != 0 && small.maxResidentKiB != 0) {
        EXPECT_LT(o.maxResidentKiB - small.maxResidentKiB, 4 * 1024)
            << "peak memory " << o.maxResidentKiB << " KiB against " << small.maxResidentKiB << " KiB";
    }
    EXPECT_EQ(Run({"-m", "mono", "--threshold", "128", "-o", Path("tall.lcm"), Path("tall.png")}).status, 1);
    const Finished turned = Run(
        {"-m", "mono", "-f", "bin", "--threshold", "128", "--rotate", "90", "-o", Path("tall.lcm"), Path("tall.png")});
    EXPECT_EQ(turned.status, 0) << turned.err;
    EXPECT_EQ(ReadFile(Path("tall.lcm")).size(), std::size_t{320 * 200 / 8});
}

// A PNG palette with ancillary chunks past 64 KiB (a text, an ICC profile) gives its colours as without them.
TEST_F(Cli, PaletteFromAPngWithLargeAncillaryChunks) {
    PngLayout layout;
    layout.width = 4;
    layout.height = 1;
    layout.bitDepth = 2;
    const std::vector<std::uint8_t> palette = MakePng(layout);
    WriteFile(Path("plain.png"), palette);
    WriteFile(Path("large.png"), WithChunksBefore(WithChunksBefore(palette, "PLTE", {IccpChunk(100000)}), "IDAT",
                                                  {TextChunk("Comment", 100000)}));
    WriteFile(Path("rgb.png"), RgbPng({{kBlack, kDark, kLight}, {kRed, kWhite, {250, 10, 10}}}));
    const Finished plain =
        Run({"-m", "color", "-f", "bin", "--palette", Path("plain.png"), "-o", Path("plain.lcm"), Path("rgb.png")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const Finished large =
        Run({"-m", "color", "-f", "bin", "--palette", Path("large.png"), "-o", Path("large.lcm"), Path("rgb.png")});
    EXPECT_EQ(large.status, 0) << large.err;
    EXPECT_EQ(ReadFile(Path("large.lcm")), ReadFile(Path("plain.lcm")));
}

TEST_F(Cli, ColourOptionsThatDoNotFitTheModuleAreUsageErrors) {
    WriteFile(Path("rgb.png"), RgbPng({{kBlack, kWhite}}));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-m", "color", "--threshold", "100"},
                                                 {"-m", "color", "--invert"},
                                                 {"-m", "color", "--dither", "atkinson", "--palette", "p.gpl"},
                                                 {"-m", "color", "--dither", "floyd-steinberg"},
                                                 {"-m", "mono", "--palette", "p.gpl"},
                                                 {"-m", "mono", "--transparent-index", "3"},
                                                 {"--threshold", "0"},
                                                 {"--threshold", "256"},
                                                 {"--dither", "random"},
                                                 {"--rotate", "45"},
                                                 {"--flip", "d"},
                                                 {"--fit", "0x10"},
                                                 {"--fit", "10"},
                                                 {"--fit", "8193x1"},
                                                 {"-m", "mono", "--linear"},
                                                 {"-m", "mono", "--threshold", "100", "--serpentine"},
                                                 {"-m", "mono", "--dither", "bayer4", "--serpentine"},
                                                 {"-m", "color", "--palette", "p.gpl", "--linear"},
                                                 {"-m", "color", "--palette", "p.gpl", "--serpentine"}}) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"-o", Path("out.lcm"), Path("rgb.png")});
        const Finished o = Run(all);
        EXPECT_EQ(o.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(o.err.find("usage: "), std::string::npos) << ::testing::PrintToString(args);
        EXPECT_FALSE(std::filesystem::exists(Path("out.lcm")));
    }
}

// The preview draws what the conversion by colour gives.
TEST_F(Cli, PreviewByColour) {
    WriteFile(Path("rgb.png"), RgbPng({{kBlack, kWhite}}));
    WriteFile(Path("expected.bmp"), MakeBmpFromRows({{0, 255}}));
    const Finished o =
        Run({"preview", "-m", "mono", "--threshold", "128", "-o", Path("by-colour.png"), Path("rgb.png")});
    EXPECT_EQ(o.status, 0) << o.err;
    const Finished same = Run({"preview", "-m", "mono", "-o", Path("indexed.png"), Path("expected.bmp")});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(ReadFile(Path("by-colour.png")), ReadFile(Path("indexed.png")));
}

// ---- Messages: what to do next, in the user's language ----

// Where the CLI knows what to do about a failure, a line after it says so: which kinds of picture it reads, that
// the file is empty or a folder, how to make the picture fit.
TEST_F(Cli, FailuresSayWhatToDoNext) {
    const std::vector<std::pair<std::string, std::string>> pictures = {
        {"photo.jpg", "\xFF\xD8\xFF\xE0" + std::string("\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 16)},
        {"anim.gif", std::string("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xFF\xFF\xFF!", 20)},
        {"photo.webp", std::string("RIFF\x1A\0\0\0WEBPVP8L\x0D\0\0\0/\0\0\0", 24)},
        {"scan.tif", std::string("II*\0\x08\0\0\0\x01\0\0\x01\x03\0\x01\0\0\0", 18)},
        {"tiny.jpg", "\xFF\xD8\xFF\xE0"}, // shorter than any BMP's headers
    };
    const std::map<std::string, std::string> kinds = {
        {"photo.jpg", "JPEG"}, {"anim.gif", "GIF"}, {"photo.webp", "WebP"}, {"scan.tif", "TIFF"}, {"tiny.jpg", "JPEG"}};
    for (const auto& [name, bytes] : pictures) {
        WriteFile(Path(name), Bytes(bytes));
    }
    WriteFile(Path("empty.bmp"), {});
    WriteFile(Path("wide.png"), MakePngFromRows({std::vector<std::uint8_t>(400, 1)}));
    std::filesystem::create_directory(Path("folder"));
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const auto said = [&](const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            text += Path(name) + ": " + line + "\n";
        }
        return text;
    };
    std::vector<Case> cases;
    for (const auto& [name, kind] : kinds) {
        const std::string failure = name == "tiny.jpg" ? "Stream read error." : "Bitmap image is not valid.";
        const std::string hint =
            "hint: this is a " + kind + " picture; dotforge-cli reads BMP and PNG pictures: save it as PNG first";
        cases.push_back({{"-o", Path("out.lcm"), Path(name)}, said(name, {failure, hint})});
        cases.push_back({{"preview", "-o", Path("out.png"), Path(name)}, said(name, {failure, hint})});
    }
    const std::string empty = "hint: the file is empty (0 bytes); give a BMP or PNG picture";
    const std::vector<Case> more = {
        {{"-o", Path("out.lcm"), Path("empty.bmp")}, said("empty.bmp", {kNotEightBit, empty})},
        {{"-m", "mono", "--threshold", "128", "-o", Path("out.lcm"), Path("empty.bmp")},
         said("empty.bmp", {kNotEightBit, empty})},
        {{"-o", Path("out.lcm"), Path("wide.png")}, said("wide.png", {kTooLarge, kFitHint})},
        {{"preview", "-o", Path("out.png"), Path("wide.png")}, said("wide.png", {kTooLarge, kFitHint})},
        {{"--fit", "400x1", "-o", Path("out.lcm"), Path("wide.png")},
         said("wide.png", {kTooLarge, "hint: it is still larger after the edits: give --fit a smaller size, one that "
                                      "fits once --rotate has turned it"})},
        {{"-o", Path("out.lcm"), Path("folder")},
         said("folder", {"Cannot open file " + Path("folder") + ".", "hint: this is a folder; give a file in it"})},
        {{"--palette", Path("folder"), "-o", Path("out.lcm"), Path("wide.png")},
         said("folder", {"Cannot open file " + Path("folder") + ".", "hint: this is a folder; give a file in it"})},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    for (const Case& c : cases) {
        const Finished o = Run(c.args);
        EXPECT_EQ(o.status, 1) << ::testing::PrintToString(c.args);
        EXPECT_EQ(o.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(Path("out.lcm")));
        EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
    }
}

#ifndef _WIN32
// Whether the system has the locale, which the CLI needs to speak its language.
bool HasLocale(const char* name) {
    const locale_t locale = newlocale(LC_MESSAGES_MASK, name, nullptr);
    if (locale != nullptr) {
        freelocale(locale);
    }
    return locale != nullptr;
}
#endif

// English unless the locale asks for Traditional Chinese, read as gettext reads it: LANGUAGE first (but never
// under the C locale), then LC_ALL, LC_MESSAGES and LANG.
TEST_F(Cli, SpeaksTheLanguageTheLocaleAsksFor) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows build speaks English alone";
#else
    ASSERT_TRUE(HasLocale("zh_TW.UTF-8")) << "the zh_TW.UTF-8 locale is missing: scripts/setup.sh test makes it";
    WriteFile(Path("big.bmp"), MakeBmp(Picture(400, 100)));
    struct Case {
        std::vector<std::string> locale;
        bool chinese;
    };
    const Case cases[] = {
        {{}, false},
        {{"LANG=C"}, false},
        {{"LC_ALL=C.UTF-8"}, false},
        {{"LANG=C.UTF-8", "LC_MESSAGES=POSIX"}, false},
        {{"LANG=zh_TW.UTF-8", "LC_ALL=C"}, false},
        {{"LANG=zh_TW.UTF-8", "LC_MESSAGES=C.UTF-8"}, false},
        {{"LANGUAGE=zh_TW", "LC_ALL=C"}, false},
        {{"LANG=zh_TW.UTF-8"}, true},
        {{"LC_MESSAGES=zh_TW.UTF-8"}, true},
        {{"LANG=C", "LC_ALL=zh_TW.UTF-8"}, true},
        {{"LANGUAGE=zh_TW:en", "LANG=C.UTF-8"}, true},
    };
    for (const Case& c : cases) {
        const Finished o = Run({"-o", Path("out.lcm"), Path("big.bmp")}, Speaking(c.locale));
        EXPECT_EQ(o.status, 1);
        const std::string told = c.chinese ? std::string(OutcomeText(Outcome::TooLarge)) : kTooLarge;
        EXPECT_EQ(o.err.substr(0, o.err.find('\n')), Path("big.bmp") + ": " + told)
            << ::testing::PrintToString(c.locale);
    }
#endif
}

#ifndef _WIN32
// The English words of a text that has to be in Chinese: common words of the CLI's English messages, as whole
// words, outside the paths in it (under `folder`), option names and the window's English failure texts. CLI11's
// names of value types (TEXT in "1 required TEXT missing") are left as CLI11 writes them, as option names are.
std::vector<std::string> EnglishWordsIn(std::string text, const std::string& folder) {
    std::vector<std::string> kept = {folder, std::string("Cannot open file "), std::string("Stream read error."),
                                     std::string("Bitmap image is not valid.")};
    // The names the tables give, which stay as they are in every language (rgb565be is no "be").
    for (const ModuleRow& module : Modules()) {
        kept.emplace_back(module.cliName);
    }
    std::sort(kept.begin() + 4, kept.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& name : kept) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
            text.replace(at, name.size(), " ");
        }
    }
    static const std::set<std::string> kEnglish = {
        "a",      "an",        "and",      "are",      "be",          "cannot",      "expected", "file",
        "for",    "found",     "from",     "give",     "hint",        "in",          "is",       "it",
        "line",   "may",       "module",   "must",     "no",          "not",         "of",       "only",
        "or",     "picture",   "required", "the",      "this",        "to",          "usage",    "Value",
        "values", "warning",   "when",     "with",     "would",       "Usage",       "Print",    "Options",
        "The",    "following", "excludes", "requires", "Positionals", "Subcommands", "OPTIONS",  "REQUIRED"};
    std::vector<std::string> found;
    std::string word;
    bool option = false; // a word of an option's name, --like-this
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            option = option || (word.empty() && i >= 2 && text[i - 1] == '-' && text[i - 2] == '-');
            word += c;
            continue;
        }
        if (c == '-' && option) {
            word.clear();
            continue;
        }
        if (!option && kEnglish.count(word) != 0) {
            found.push_back(word);
        }
        word.clear();
        option = false;
    }
    return found;
}
#endif

// Every kind of message in Traditional Chinese, run for real: no English word is left in it, and the exit status
// is the English run's. A message of no known translation fails here.
TEST_F(Cli, EveryMessageHasItsTraditionalChinese) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows build speaks English alone";
#else
    ASSERT_TRUE(HasLocale("zh_TW.UTF-8")) << "the zh_TW.UTF-8 locale is missing: scripts/setup.sh test makes it";
    BmpLayout deep = Picture(2, 2);
    deep.bitCount = 24;
    WriteFile(Path("deep.bmp"), MakeBmp(deep));
    WriteFile(Path("big.bmp"), MakeBmp(Picture(400, 100)));
    PngLayout wide;
    wide.width = 4097;
    wide.colourType = PNG_COLOR_TYPE_GRAY;
    WriteFile(Path("wide.png"), MakePng(wide));
    WriteFile(Path("dark.bmp"), MakeBmpFromRows({{1, 2}}));
    WriteFile(Path("pic.bmp"), Mono3x10());
    WriteFile(Path("photo.jpg"), Bytes("\xFF\xD8\xFF\xE0 a JPEG, or so it starts"));
    WriteFile(Path("text.bmp"), Bytes("no picture at all, just some words"));
    WriteFile(Path("rgb.png"), RgbPng({{kBlack, kWhite}}));
    WriteFile(Path("gimp.gpl"), Bytes("GIMP Palette\n0 0 0\n1 2\n"));
    WriteFile(Path("jasc.pal"), Bytes("JASC-PAL\r\n0100\r\n3\r\n10 20 30\r\n"));
    WriteFile(Path("rgb.gpl"), Bytes("GIMP Palette\n"));
    WriteFile(Path("blank.gpl"), Bytes("what is this"));
    WriteFile(Path("junk.c"), Bytes("const unsigned char PIC[2]={ /* 2 x 1 */ \n  0x12,\n  0xZZ};"));
    WriteFile(Path("wide.c"), Bytes("const unsigned char PIC[2]={ /* 999 x 1 */ \n  0x12,0x13};"));
    WriteFile(Path("short.c"), Bytes("const unsigned char PIC[3]={ /* 3 x 1 */ \n  0x12,0x13};"));
    WriteFile(Path("row.asm"), Bytes("PIC    ; 3 x 1 (size: 3) \r\n\r\n       db 12h,ABh,FFh"));
    WriteFile(Path("tall.c"), Bytes("const unsigned char PIC[2]={ /* 2 x 3 */ \r\n\r\n       0xFF,0x01};  "));
    WriteFile(Path("raw.bin"), Bytes("\x01\x02\x03"));
    std::filesystem::create_directory(Path("folder"));
    const std::vector<std::vector<std::string>> runs = {
        // Refusals, failures and their hints.
        {"-o", Path("o.lcm"), Path("deep.bmp")},
        // Panel modules: what a format cannot carry, names and attributes a language refuses, the largest picture.
        {"-m", "rgb565", "-f", "ihex", "--base-address", "0xFFFFFFF0", "-o", Path("o.hex"), Path("big.bmp")},
        {"-m", "gray4", "-f", "rust", "-n", "fn", Path("big.bmp")},
        {"-m", "gray4", "-f", "header", "--attribute", "x;", Path("big.bmp")},
        {"-m", "gray4", "-o", Path("o.lcm"), Path("wide.png")},
        {"-o", Path("o.lcm"), Path("big.bmp")},
        {"--fit", "400x100", "-o", Path("o.lcm"), Path("big.bmp")},
        {"-o", Path("o.lcm"), Path("photo.jpg")},
        {"-o", Path("o.lcm"), Path("text.bmp")},
        {"-o", Path("o.lcm"), Path("folder")},
        {"-m", "mono", "-o", Path("o.lcm"), Path("dark.bmp")},
        {"-o", Path("none/o.lcm"), Path("dark.bmp")},
        {"-o", Path("folder"), Path("dark.bmp")},
        {"-o", "", Path("dark.bmp")},
        {"-o", "/dev/full", Path("dark.bmp")},
        {"--check", "-o", Path("o.lcm"), Path("dark.bmp")},
        {"preview", "-o", Path("o.png"), Path("big.bmp")},
        {"preview", "-o", Path("o.png"), Path("empty.bmp")},
        // Palettes.
        {"--palette", Path("gimp.gpl"), "-o", Path("o.lcm"), Path("rgb.png")},
        {"--palette", Path("jasc.pal"), "-o", Path("o.lcm"), Path("rgb.png")},
        {"--palette", Path("rgb.gpl"), "-o", Path("o.lcm"), Path("rgb.png")},
        {"--palette", Path("blank.gpl"), "-o", Path("o.lcm"), Path("rgb.png")},
        {"--palette", Path("rgb.png"), "-o", Path("o.lcm"), Path("rgb.png")},
        // Data read back.
        {"decode", "-o", Path("o.png"), Path("junk.c")},
        {"decode", "-o", Path("o.png"), Path("wide.c")},
        {"decode", "-o", Path("o.png"), Path("short.c")},
        {"decode", "-o", Path("o.png"), Path("row.asm")},
        {"decode", "-o", Path("o.png"), Path("raw.bin")},
        {"decode", "-o", Path("o.png"), Path("pic.bmp")},
        {"decode", "--size", "2x2", "-m", "color", "-o", Path("o.png"), Path("raw.bin")},
        {"decode", "-o", Path("o.bmp"), Path("tall.c")},
        {"decode", "-m", "color", "-o", Path("o.txt"), Path("row.asm")},
        // Usage errors, CLI11's and the CLI's own.
        {},
        {"--bogus", Path("dark.bmp")},
        {"--bogus", "--more", Path("dark.bmp")},
        {"-o"},
        {"-m", "grey", Path("dark.bmp")},
        {"--threshold", "0", Path("dark.bmp")},
        {"--check", "--preview", Path("p.png"), Path("dark.bmp")},
        {"--transparent-index", "3", Path("dark.bmp")},
        {"--fit", "0x1", Path("dark.bmp")},
        {"-n", "2x", Path("dark.bmp")},
        {"-o", Path("o.lcm"), Path("dark.bmp"), Path("deep.bmp")},
        {"--check", "-o", "-", Path("dark.bmp")},
        {"--depfile", Path("o.d"), "-o", "-", Path("dark.bmp")},
        {"--depfile", Path("o.d"), "-o", Path("x;y.c"), Path("dark.bmp")},
        {"--depfile", Path("o.d"), "-o", Path("x\ty.c"), Path("dark.bmp")},
        {"-o", Path("dark.bmp"), Path("dark.bmp")},
        {Path("dark.bmp"), Path("dark.png")},
        {"-m", "color", "--threshold", "100", Path("dark.bmp")},
        {"-m", "color", "--invert", Path("dark.bmp")},
        {"-m", "color", "--dither", "atkinson", "--palette", Path("gimp.gpl"), Path("dark.bmp")},
        {"-m", "color", "--dither", "floyd-steinberg", Path("dark.bmp")},
        {"-m", "mono", "--palette", Path("gimp.gpl"), Path("dark.bmp")},
        {"preview", "--grid", "--scale", "3", Path("dark.bmp")},
        {"decode", "--size", "3", "-m", "color", Path("raw.bin")},
        {"decode", "--size", "400x2", "-m", "color", Path("raw.bin")},
        {"decode", "--size", "3x1", Path("raw.bin")},
        // The help of each command.
        {"--help"},
        {"convert", "--help"},
        {"preview", "--help"},
        {"decode", "--help"},
    };
    WriteFile(Path("empty.bmp"), MakeBmp([] {
                  BmpLayout layout;
                  layout.width = 0;
                  layout.height = 4;
                  return layout;
              }()));
    for (const std::vector<std::string>& args : runs) {
        const std::string what = ::testing::PrintToString(args);
        const Finished english = Run(args);
        const Finished chinese = Run(args, Speaking(kChinese));
        EXPECT_EQ(chinese.status, english.status) << what;
        const std::string& told = args.empty() || args.back() != "--help" ? chinese.err : chinese.out;
        EXPECT_NE(told, args.empty() || args.back() != "--help" ? english.err : english.out) << what;
        EXPECT_FALSE(told.empty()) << what;
        EXPECT_EQ(EnglishWordsIn(told, Path("")), std::vector<std::string>{}) << what << "\n" << told;
    }
#endif
}

// ---- in builds: names, checks, dependency files, reruns ----

TEST_F(Cli, NameReplacesPicInBothListingsAndNothingElse) {
    WriteFile(Path("pic.bmp"), MakeBmp(Picture(17, 3)));
    for (const Format format : {Format::C, Format::Asm, Format::Binary}) {
        MemoryTarget named;
        Stores stores;
        const auto loaded = LoadPictureFile(Path("pic.bmp"), stores.Pixels());
        const ModuleView data = LayOut(loaded.picture, Module::Colour, stores.Data());
        RowOf(format).write(data, named, "logo_2");
        const Finished o =
            Run({"-f", std::string(RowOf(format).cliName), "-n", "logo_2", "-o", Path("out"), Path("pic.bmp")});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(ReadFile(Path("out")), named.Bytes());
        // Everything but the name is what the default gives.
        std::string plain = Text(WindowOutput(Path("pic.bmp"), Module::Colour, format));
        if (format != Format::Binary) {
            plain.replace(plain.find("PIC"), 3, "logo_2");
        }
        EXPECT_EQ(Text(ReadFile(Path("out"))), plain);
    }
    Run({"-f", "asm", "-n", "logo_2", "-o", Path("out.asm"), Path("pic.bmp")});
    EXPECT_EQ(Text(ReadFile(Path("out.asm"))).rfind("logo_2    ; 17 x 3 (size: 51) \r\n", 0), 0u);
    Run({"-f", "c", "-n", "logo_2", "-o", Path("out.c"), Path("pic.bmp")});
    EXPECT_EQ(Text(ReadFile(Path("out.c"))).rfind("const unsigned char logo_2[51]={ /* 17 x 3 */ \r\n", 0), 0u);
}

// Names no C compiler takes for an array: not identifiers, C's keywords, GNU C's (asm, and the macros gcc and clang
// predefine in their default -std=gnu17) and the names reserved for the compiler, where it adds its own.
TEST_F(Cli, NameThatIsNoIdentifierIsAUsageError) {
    WriteFile(Path("pic.bmp"), MakeBmp(Picture(4, 2)));
    const std::vector<std::string> refused = {
        "",        "2logo",    "lo-go",  "int",      "a b",   "名字", std::string(64, 'a'),
        "asm",     "typeof",   "inline", "restrict", "linux", "unix", "__attribute__",
        "__asm__", "__int128", "_Bool",  "_Float16", "__x",   "_X"};
    for (const std::string& name : refused) {
        const Finished o = Run({"-n", name, "-o", Path("out.c"), Path("pic.bmp")});
        EXPECT_EQ(o.status, 2) << name;
        EXPECT_NE(o.err.find("not a C identifier of at most 63 characters: " + name + "\nusage: "), std::string::npos)
            << o.err;
        EXPECT_FALSE(std::filesystem::exists(Path("out.c"))) << name;
    }
    const std::vector<std::string> taken = {std::string(63, 'a'), "_x", "_2nd_icon", "x__y", "Asm", "linux2"};
    for (const std::string& name : taken) {
        EXPECT_EQ(Run({"-n", name, "-o", Path("out.c"), Path("pic.bmp")}).status, 0) << name;
    }
}

TEST_F(Cli, CheckComparesAndWritesNothing) {
    WriteFile(Path("a.bmp"), MakeBmp(Picture(5, 3)));
    WriteFile(Path("b.bmp"), MakeBmp(Picture(6, 3)));
    ASSERT_EQ(Run({Path("a.bmp"), Path("b.bmp")}).status, 0);
    const auto before = Listing(dir);

    const Finished same = Run({"--check", Path("a.bmp"), Path("b.bmp")});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.err, "");

    WriteFile(Path("b.lcm"), Bytes("stale"));
    std::filesystem::remove(Path("a.lcm"));
    const Finished stale = Run({"--check", Path("a.bmp"), Path("b.bmp")});
    EXPECT_EQ(stale.status, 1);
    EXPECT_EQ(stale.err, Path("a.lcm") + ": would change\n" + Path("b.lcm") + ": would change\n");
    EXPECT_FALSE(std::filesystem::exists(Path("a.lcm")));
    EXPECT_EQ(ReadFile(Path("b.lcm")), Bytes("stale"));

    // Another name or format is another output.
    ASSERT_EQ(Run({"-o", Path("a.lcm"), Path("a.bmp")}).status, 0);
    EXPECT_EQ(Run({"--check", "-n", "other", "-o", Path("a.lcm"), Path("a.bmp")}).status, 1);
    EXPECT_EQ(Run({"--check", "-f", "asm", "-o", Path("a.lcm"), Path("a.bmp")}).status, 1);
    EXPECT_EQ(Run({"--check", "-o", Path("a.lcm"), Path("a.bmp")}).status, 0);

    for (const std::vector<std::string>& args : {std::vector<std::string>{"--check", "-o", "-", Path("a.bmp")},
                                                 {"--check", "--preview", Path("p.png"), Path("a.bmp")},
                                                 {"--check", "--depfile", Path("a.d"), Path("a.bmp")}}) {
        const Finished o = Run(args);
        EXPECT_EQ(o.status, 2) << ::testing::PrintToString(args);
    }
    EXPECT_FALSE(std::filesystem::exists(Path("p.png")));
    EXPECT_FALSE(std::filesystem::exists(Path("a.d")));
}

TEST_F(Cli, RerunWithTheSameBytesLeavesTheTargetAlone) {
    WriteFile(Path("pic.bmp"), MakeBmp(Picture(9, 4)));
    ASSERT_EQ(Run({"-o", Path("out.c"), "--depfile", Path("out.d"), Path("pic.bmp")}).status, 0);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(Path("out.c"), old);
    std::filesystem::last_write_time(Path("out.d"), old);
    // As the file system keeps them: Windows keeps a time stamp in steps of 100 ns.
    const auto stampC = std::filesystem::last_write_time(Path("out.c"));
    const auto stampD = std::filesystem::last_write_time(Path("out.d"));
    const std::optional<std::uint64_t> number = FileNumber(Path("out.c"));
    ASSERT_TRUE(number);

    ASSERT_EQ(Run({"-o", Path("out.c"), "--depfile", Path("out.d"), Path("pic.bmp")}).status, 0);
    EXPECT_EQ(std::filesystem::last_write_time(Path("out.c")), stampC);
    EXPECT_EQ(std::filesystem::last_write_time(Path("out.d")), stampD);
    EXPECT_EQ(FileNumber(Path("out.c")), number);

    // Other bytes are written, as ever.
    ASSERT_EQ(Run({"-o", Path("out.c"), "-n", "other", Path("pic.bmp")}).status, 0);
    EXPECT_NE(std::filesystem::last_write_time(Path("out.c")), stampC);
    EXPECT_NE(Text(ReadFile(Path("out.c"))).find("other["), std::string::npos);
}

TEST_F(Cli, DepfileNamesTheTargetAndEveryFileReadEscaped) {
    struct Case {
        std::string source;
        std::string target;
        std::string escapedSource;
        std::string escapedTarget;
    };
    const Case cases[] = {
        {"plain.bmp", "plain.c", "plain.bmp", "plain.c"},
        {"with space.bmp", "out #1.c", "with\\ space.bmp", "out\\ \\#1.c"},
#ifdef _WIN32
        // A backslash separates folders on Windows: no name holds one before a space.
        {"cost$.bmp", "a$ b.c", "cost$$.bmp", "a$$\\ b.c"},
#else
        {"cost$.bmp", "a\\ b.c", "cost$$.bmp", "a\\\\\\ b.c"},
        {"a:b.bmp", "c:d.c", "a\\:b.bmp", "c\\:d.c"},
#endif
    };
    for (const Case& c : cases) {
        WriteFile(Path(c.source), MakeBmp(Picture(3, 2)));
        const Finished o = Run({"-o", Path(c.target), "--depfile", Path("out.d"), Path(c.source)});
        EXPECT_EQ(o.status, 0) << o.err;
        const std::string folder = Path("");
        EXPECT_EQ(Text(ReadFile(Path("out.d"))), folder + c.escapedTarget + ": " + folder + c.escapedSource + "\n")
            << c.source;
    }
    // With a palette, the palette is read too.
    WriteFile(Path("colours.gpl"), Bytes("GIMP Palette\n0 0 0\n255 255 255\n"));
    WriteFile(Path("rgb.png"), RgbPng({{kBlack, kWhite}}));
    const Finished o =
        Run({"--palette", Path("colours.gpl"), "-o", Path("rgb.c"), "--depfile", Path("rgb.d"), Path("rgb.png")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Text(ReadFile(Path("rgb.d"))), Path("rgb.c") + ": " + Path("rgb.png") + " " + Path("colours.gpl") + "\n");

    EXPECT_EQ(Run({"--depfile", Path("y.d"), Path("a.bmp"), Path("b.bmp")}).status, 2);
    EXPECT_EQ(Run({"--depfile", Path("y.d"), "-o", "-", Path("plain.bmp")}).status, 2);
}

// ---- No command writes over a file it reads, nor writes one file twice: a usage error naming both, nothing
// written, whatever names lead to the file.

struct Clash {
    const char* name;
    std::vector<std::string> args;  // "@x" is the path of x in the test's folder
    std::vector<std::string> named; // paths the message names, as given
};
void PrintTo(const Clash& c, std::ostream* os) {
    *os << c.name;
}

class FileClashes : public Cli, public ::testing::WithParamInterface<Clash> {};

TEST_P(FileClashes, AreUsageErrorsThatWriteNothing) {
    WriteFile(Path("logo.bmp"), MakeBmp(Picture(3, 2)));
    WriteFile(Path("other.bmp"), MakeBmp(Picture(4, 2)));
    WriteFile(Path("p.gpl"), Bytes("GIMP Palette\n0 0 0\n255 255 255\n"));
    WriteFile(Path("rgb.png"), RgbPng({{kBlack, kWhite}}));
    WriteFile(Path("d.bin"), {1, 2, 3, 4, 5, 6});
    if (kSymbolicLinks) {
        std::filesystem::create_symlink("logo.bmp", Path("soft.bmp"));
        std::filesystem::create_symlink("later.c", Path("dangling.c"));
    }
    std::filesystem::create_hard_link(Path("logo.bmp"), Path("hard.bmp"));
    std::map<std::string, std::vector<std::uint8_t>> before;
    for (const std::string& name : Left()) {
        if (!std::filesystem::is_symlink(Path(name))) {
            before[name] = ReadFile(Path(name));
        }
    }

    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) {
        args.push_back(arg.front() == '@' ? Path(arg.substr(1)) : arg);
    }
    const Finished o = Run(args);
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_EQ(o.err.rfind("dotforge-cli: ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find("\nusage: "), std::string::npos) << o.err;
    for (const std::string& name : GetParam().named) {
        EXPECT_NE(o.err.find(Path(name) + " ("), std::string::npos) << name << " is not named in " << o.err;
    }
    std::size_t links = 0;
    for (const std::string& name : Left()) {
        if (std::filesystem::is_symlink(Path(name))) {
            ++links;
        } else {
            EXPECT_EQ(before.count(name), 1u) << name << " was written";
            EXPECT_EQ(ReadFile(Path(name)), before[name]) << name << " changed";
        }
    }
    EXPECT_EQ(before.size() + links, Left().size());
}

std::vector<Clash> Clashes() {
    std::vector<Clash> cases = {
        Clash{"TargetIsTheSource", {"-o", "@logo.bmp", "@logo.bmp"}, {"logo.bmp"}},
        Clash{"DepfileIsTheSource", {"-o", "@x.c", "--depfile", "@logo.bmp", "@logo.bmp"}, {"logo.bmp"}},
        Clash{"TargetIsThePalette", {"--palette", "@p.gpl", "-o", "@p.gpl", "@rgb.png"}, {"p.gpl"}},
        Clash{"PreviewIsTheTarget", {"convert", "--preview", "@b.c", "-o", "@b.c", "@logo.bmp"}, {"b.c"}},
        Clash{"DepfileIsTheTarget", {"-o", "@d.c", "--depfile", "@d.c", "@logo.bmp"}, {"d.c"}},
        Clash{"TargetBySpelling", {"-o", "@./logo.bmp", "@logo.bmp"}, {"logo.bmp"}},
        Clash{"TargetIsAHardLink", {"-o", "@hard.bmp", "@logo.bmp"}, {"hard.bmp", "logo.bmp"}},
        Clash{"TwoSourcesOneTarget", {"@logo.bmp", "@logo.png"}, {"logo.lcm"}},
        Clash{"OneSourceTheOthersTarget", {"@other.bmp", "@logo.lcm", "@logo.bmp"}, {"logo.lcm"}},
        Clash{"PreviewOverItsSource", {"preview", "-o", "@logo.bmp", "@logo.bmp"}, {"logo.bmp"}},
        Clash{"PreviewOverItsPalette", {"preview", "--palette", "@p.gpl", "-o", "@p.gpl", "@rgb.png"}, {"p.gpl"}},
        Clash{"DecodedOverItsPalette", {"decode", "--palette", "@s.png", "-o", "@s.png", "@d.bin"}, {"s.png"}},
        Clash{"DecodedOverItsData", {"decode", "--size", "3x2", "-m", "color", "-o", "@d.bin", "@d.bin"}, {"d.bin"}},
    };
    if (kSymbolicLinks) {
        cases.push_back(Clash{"TargetIsASymbolicLink", {"-o", "@soft.bmp", "@logo.bmp"}, {"soft.bmp", "logo.bmp"}});
        cases.push_back(Clash{"DanglingLinkToTheDepfile",
                              {"-o", "@dangling.c", "--depfile", "@later.c", "@logo.bmp"},
                              {"dangling.c", "later.c"}});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Commands, FileClashes, ::testing::ValuesIn(Clashes()),
                         [](const auto& info) { return std::string(info.param.name); });

// What is not a clash: standard output, and --check, which writes nothing.
TEST_F(Cli, NoClashWithoutAWrite) {
    WriteFile(Path("logo.bmp"), MakeBmp(Picture(3, 2)));
    const std::vector<std::uint8_t> picture = ReadFile(Path("logo.bmp"));
    EXPECT_EQ(Run({"-o", "-", Path("logo.bmp")}).status, 0);
    const Finished checked = Run({"--check", "-o", Path("logo.bmp"), Path("logo.bmp")});
    EXPECT_EQ(checked.status, 1) << checked.err;
    EXPECT_EQ(checked.err, Path("logo.bmp") + ": would change\n");
    EXPECT_EQ(ReadFile(Path("logo.bmp")), picture);
}

#ifndef _WIN32
// The program takes the signals that end it, to remove the temporary file of a target it is writing, and still
// ends as the signal ends it. Here it waits to open a named pipe that nothing reads.
TEST_F(Cli, EndingSignalsAreTakenAndStillEndTheProgram) {
    if (!Wrapper().empty()) {
        GTEST_SKIP() << "valgrind takes every signal itself";
    }
    WriteFile(Path("pic.bmp"), MakeBmp(Picture(3, 2)));
    ASSERT_EQ(mkfifo(Path("pipe.lcm").c_str(), 0644), 0);
    std::string program = DOTFORGE_CLI_PATH;
    std::string output = Path("pipe.lcm");
    std::string source = Path("pic.bmp");
    std::string dash = "-o";
    char* argv[] = {program.data(), dash.data(), output.data(), source.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);

    // SigCgt: the signals the process has handlers for, a bit each (bit n-1 for signal n).
    const auto caught = [&] {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigCgt:", 0) == 0) {
                return std::stoull(line.substr(7), nullptr, 16);
            }
        }
        return 0ull;
    };
    const unsigned long long wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1)) | (1ull << (SIGHUP - 1));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((caught() & wanted) != wanted && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(caught() & wanted, wanted);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(Left(), (std::vector<std::string>{"pic.bmp", "pipe.lcm"}));
}
#endif

#ifndef _WIN32
// A command line run by the shell in the test's folder, its output in tool.log; its exit status.
int RunIn(const std::filesystem::path& folder, const std::string& command) {
    const int status = std::system(("cd '" + folder.string() + "' && " + command + " >tool.log 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The depfile read back by the real GNU make and Ninja: the build does nothing while target and source stand as
// they are, and runs again once the source is newer. A name either tool read as another file, or as none, would
// make it run every time or never.
TEST_F(Cli, DepfileIsReadBackExactlyByMakeAndNinja) {
    for (const char* tool : {"make", "ninja"}) {
        if (RunIn(dir, std::string("command -v ") + tool) != 0) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    struct Case {
        std::string source;
        std::string target;
    };
    const Case cases[] = {
        {"with space.bmp", "out put.c"},
        {"hash#1.bmp", "out#1.c"},
        {"cost$5.bmp", "$HOME.c"},
        {"a:b.bmp", "C:.c"},
        {"100%.bmp", "percent.c"}, // '%' in a target makes a pattern rule
        {"back\\slash.bmp", "back\\slash.c"},
        {"back\\ space.bmp", "two  spaces\\\\ and more.c"},
        {"(1),!@+{}~-.bmp", "\xe6\xa8\x99\xe8\xaa\x8c.c"},
        {"a]b.bmp", "x(1).c"},
    };
    const std::string work = "@echo ran >>ran.log; touch '$@'";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        std::filesystem::remove_all(dir / "b");
        std::filesystem::create_directory(dir / "b");
        const std::string source = PathIn(dir / "b", c.source);
        const std::string target = PathIn(dir / "b", c.target);
        WriteFile(source, MakeBmp(Picture(3, 2)));
        const Finished o = Run({"-o", target, "--depfile", PathIn(dir / "b", "out.d"), source});
        ASSERT_EQ(o.status, 0) << o.err;

        // The depfile's rule is make's first, so its target as make read it is the goal; any file without a
        // recipe is made by touching it.
        WriteFile(dir / "b" / "Makefile", Bytes("include out.d\n%::\n\t" + work + "\n"));
        std::string ninjaTarget;
        for (const char ch : target) {
            ninjaTarget += (ch == '$' || ch == ' ' || ch == ':' ? "$" : "") + std::string(1, ch);
        }
        WriteFile(dir / "b" / "build.ninja", Bytes("rule touch\n  command = echo ran >>ran.log && touch $out\n"
                                                   "  depfile = out.d\nbuild " +
                                                   ninjaTarget + ": touch\n"));
        // Ninja has no record of the command yet and runs it once; make sees the target newer than its source.
        ASSERT_EQ(RunIn(dir / "b", "ninja"), 0) << Text(ReadFile(dir / "b" / "tool.log"));
        std::filesystem::remove(dir / "b" / "ran.log");

        const auto now = std::filesystem::file_time_type::clock::now();
        for (const char* tool : {"make -r", "ninja"}) {
            SCOPED_TRACE(tool);
            std::filesystem::last_write_time(source, now - std::chrono::hours(2));
            std::filesystem::last_write_time(target, now - std::chrono::hours(1));
            EXPECT_EQ(RunIn(dir / "b", tool), 0) << Text(ReadFile(dir / "b" / "tool.log"));
            EXPECT_FALSE(std::filesystem::exists(dir / "b" / "ran.log")) << "ran with nothing changed";
            std::filesystem::last_write_time(source, now - std::chrono::minutes(30));
            EXPECT_EQ(RunIn(dir / "b", tool), 0) << Text(ReadFile(dir / "b" / "tool.log"));
            EXPECT_EQ(Text(ReadFile(dir / "b" / "ran.log")), "ran\n") << "the source changed";
            std::filesystem::remove(dir / "b" / "ran.log");
        }
    }
}
#endif

// What GNU make or Ninja cannot read back is refused before anything is read or written, as a usage error that
// names the path and the character in its way.
TEST_F(Cli, DepfileRefusesAPathMakeOrNinjaCannotRead) {
    struct Case {
        std::string source;
        std::string target;
        std::string palette;
        std::string refused; // the path named, as the message shows it
        std::string why;
    };
    const std::vector<Case> cases = {
        {"Tom's logo.bmp", "ok.c", "", "Tom's logo.bmp", "Ninja cannot read \"'\" in a depfile"},
        {"R&D.bmp", "ok.c", "", "R&D.bmp", "Ninja cannot read '&' in a depfile"},
        {"ok.bmp", "a;b.c", "", "a;b.c", "Ninja cannot read ';' in a depfile"},
        {"a|b.bmp", "ok.c", "", "a|b.bmp", "Ninja cannot read '|' in a depfile"},
        {"ok.bmp", "ok.c", "pal*.gpl", "pal*.gpl", "Ninja cannot read '*' in a depfile"},
        {"a=b.bmp", "ok.c", "", "a=b.bmp", "GNU make reads '=' as an assignment"},
        {"logo[1].bmp", "ok.c", "", "logo[1].bmp", "GNU make reads '[' as a wildcard"},
        {"lib(member)", "ok.c", "", "lib(member)", "GNU make reads a name that ends in '(...)' as an archive member"},
        {"ok.bmp", "100%.c", "", "100%.c", "GNU make reads '%' in a target as a pattern"},
        {"ok.bmp", "ends:", "", "ends:", "Ninja cannot read ':' at the end"},
#ifndef _WIN32 // names a Windows file cannot have
        {"tab\t.bmp", "ok.c", "", "tab\\t.bmp", "Ninja cannot read a tab in a depfile"},
        {"line\nend.bmp", "ok.c", "", "line\\nend.bmp", "Ninja cannot read a line end in a depfile"},
        {"ok.bmp", "bell\a.c", "", "bell\\a.c", "Ninja cannot read the control character 0x07 in a depfile"},
        {"ends \\", "ok.c", "", "ends \\", "GNU make and Ninja cannot read '\\' at the end"},
        {"x\\#1.bmp", "ok.c", "", "x\\#1.bmp", "GNU make and Ninja read '\\' before '#' differently"},
        {"ok.bmp", "ends ", "", "ends ", "GNU make cannot read a space at the end"},
#endif
    };
    WriteFile(Path("ok.bmp"), MakeBmp(Picture(3, 2)));
    WriteFile(Path("colours.gpl"), Bytes("GIMP Palette\n0 0 0\n255 255 255\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        WriteFile(Path(c.source), MakeBmp(Picture(3, 2)));
        std::vector<std::string> args = {"-o", Path(c.target), "--depfile", Path("out.d"), Path(c.source)};
        if (!c.palette.empty()) {
            WriteFile(Path(c.palette), Bytes("GIMP Palette\n0 0 0\n255 255 255\n"));
            args.insert(args.begin(), {"--palette", Path(c.palette)});
        }
        const Finished o = Run(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err.rfind("dotforge-cli: --depfile: cannot name " + Path(c.refused) + ": " + c.why +
                                  "; rename it or leave out --depfile\nusage: ",
                              0),
                  0u)
            << o.err;
        EXPECT_FALSE(std::filesystem::exists(Path(c.target)));
        EXPECT_FALSE(std::filesystem::exists(Path("out.d")));
    }
}

// ---- the panel modules ----

std::vector<std::uint8_t> RgbaPng(std::uint32_t width, std::uint32_t height) {
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    layout.sample = [](int x, int y, int c) {
        return static_cast<std::uint16_t>(c == 3 ? (x % 3 == 0   ? 0
                                                    : x % 3 == 1 ? 128
                                                                 : 255)
                                                 : x * 40 + y * 90 + c * 70);
    };
    return MakePng(layout);
}

// Every panel module's data from the CLI is the core's layout of the picture's colours, in every listing.
TEST_F(Cli, PanelModulesGiveTheCoresLayoutOfTheColours) {
    WriteFile(Path("pic.png"), RgbaPng(11, 3));
    const std::vector<std::uint8_t> file = ReadFile(Path("pic.png"));
    SpanSource source(file);
    const ColourImage image = LoadColourImage(source).image;
    for (const ModuleRow& module : Modules()) {
        if (module.Indexed()) {
            continue;
        }
        PanelOptions options;
        options.background = {0x10, 0x20, 0x30};
        const std::vector<std::uint8_t> expected = LayOutPanel(image, module.module, options);
        const std::string name(module.cliName);
        std::vector<std::string> args = {"-m", name, "-f", "bin", "-o", Path("out.bin"), Path("pic.png")};
        if (!module.Monochrome()) {
            args.insert(args.begin(), {"--background", "#102030"});
        }
        const Finished o = Run(args);
        EXPECT_EQ(o.status, 0) << name << o.err;
        EXPECT_EQ(ReadFile(Path("out.bin")), expected) << name;
        // The listings carry the same bytes and name the module beside the size.
        const Finished listed = Run({"-m", name, "-f", "c", "-o", "-", Path("pic.png")});
        EXPECT_EQ(listed.out.rfind("const unsigned char PIC[" + std::to_string(expected.size()) + "]={ /* 11 x 3 " +
                                       name + " */ \r\n",
                                   0),
                  0u)
            << listed.out;
    }
}

// What a panel module cannot take is a usage error that says what to give instead, and nothing is written.
TEST_F(Cli, PanelOptionsOutOfPlaceAreUsageErrors) {
    WriteFile(Path("pic.png"), RgbaPng(4, 2));
    struct Case {
        std::vector<std::string> args;
        std::string told;
    };
    const Case cases[] = {
        {{"-m", "rgb565", "--invert"}, "--invert is for the monochrome and grey modules; the rgb565 module keeps"},
        {{"-m", "rgb888", "--threshold", "90"}, "--threshold is for the monochrome modules"},
        {{"-m", "mono-rows", "--background", "FFFFFF"}, "--background is for the grey and colour modules"},
        {{"-m", "color", "--background", "FFFFFF"}, "--background is for the grey and colour modules"},
        {{"-m", "gray4", "--background", "12345"}, "expected a colour as RRGGBB, such as FFFFFF for white, not 12345"},
        {{"-m", "gray4", "--background", "GG0000"}, "not GG0000"},
        {{"-m", "gray8", "--palette", "pic.png"}, "--palette is for the color module; the gray8 module takes"},
        {{"-m", "gray8", "--linear"}, "--linear in the gray8 module carries the dithering's error in light"},
        {{"-m", "gray2", "--serpentine", "--dither", "bayer4"}, "--serpentine is for error diffusion"},
        {{"-m", "rgb565", "--asm-syntax", "gas"}, "--asm-syntax is for -f asm"},
        {{"-m", "rgb565", "--attribute", "PROGMEM"}, "--attribute is for -f header"},
        {{"-m", "rgb565", "--base-address", "0x100"}, "--base-address is for -f ihex"},
        {{"-m", "rgb565", "-f", "asm", "--asm-syntax", "att"}, "--asm-syntax: att not in {classic,intel,gas}"},
        {{"-m", "rgb565", "-f", "rust", "-n", "match"}, "-f rust cannot take the name match: it is a keyword of Rust"},
        {{"-m", "rgb565", "-f", "python", "-n", "None"}, "it is a keyword of Python"},
        {{"-m", "rgb565", "-f", "header", "-n", "int8_t"}, "it is taken by <stdint.h>"},
        {{"-m", "rgb565", "-f", "header", "--attribute", "x; int y"}, "it holds ';', '{' or '}'"},
        {{"-m", "rgb565", "-f", "xbm"},
         "-f xbm carries the data of the mono-rows-lsb module alone: give -m "
         "mono-rows-lsb"},
        {{"-m", "rgb565", "-f", "ihex", "--base-address", "0x100000000"}, "expected an address from 0 to 0xFFFFFFFF"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        for (std::string& arg : args) {
            arg = arg == "pic.png" ? Path("pic.png") : arg;
        }
        args.insert(args.end(), {"-o", Path("out"), Path("pic.png")});
        const Finished o = Run(args);
        EXPECT_EQ(o.status, 2) << c.told;
        EXPECT_NE(o.err.find(c.told), std::string::npos) << o.err;
        EXPECT_FALSE(std::filesystem::exists(Path("out"))) << c.told;
    }
}

// A panel module takes pictures of up to 4096 x 4096; past that it tells the limit and how to fit, as the main
// form's modules tell theirs.
TEST_F(Cli, PanelModulesTellTheirLimit) {
    WriteFile(Path("wide.png"), RgbaPng(4097, 1));
    WriteFile(Path("widest.png"), RgbaPng(4096, 1));
    const Finished refused = Run({"-m", "rgb565", "-o", Path("out"), Path("wide.png")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, Path("wide.png") + ": larger than 4096 x 4096\n" + Path("wide.png") +
                               ": hint: scale it down with --fit to the size of your display, such as --fit 800x480; "
                               "at most 4096x4096\n");
    EXPECT_FALSE(std::filesystem::exists(Path("out")));
    EXPECT_EQ(Run({"-m", "rgb565", "-f", "bin", "-o", Path("out"), Path("widest.png")}).status, 0);
    EXPECT_EQ(ReadFile(Path("out")).size(), 4096u * 2);
    EXPECT_EQ(Run({"-m", "rgb565", "--fit", "4096x4096", "-o", Path("fitted"), Path("wide.png")}).status, 0);
    // The main form's modules keep theirs.
    const Finished mono = Run({"-m", "mono", "--threshold", "128", "-o", Path("out"), Path("widest.png")});
    EXPECT_EQ(mono.status, 1);
    EXPECT_NE(mono.err.find("larger than 320 x 200"), std::string::npos) << mono.err;
#ifndef _WIN32 // the Windows build speaks English alone
    const Finished chinese = Run({"-m", "gray4", "-o", Path("out"), Path("wide.png")}, Speaking(kChinese));
    EXPECT_NE(chinese.err.find("圖形大小超過 4096 x 4096!!"), std::string::npos) << chinese.err;
#endif
}

// Intel HEX reaches 0xFFFFFFFF: data that would run past it is told with the highest base address that fits, and
// no target is written; the same data from that base converts.
TEST_F(Cli, IntelHexPastItsLastAddressIsRefused) {
    WriteFile(Path("pic.png"), RgbaPng(4, 2)); // 16 bytes of rgb565
    const Finished o =
        Run({"-m", "rgb565", "-f", "ihex", "--base-address", "0xFFFFFFF8", "-o", Path("out.hex"), Path("pic.png")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, Path("pic.png") + ": the 16 bytes from the base address 0xFFFFFFF8 run past 0xFFFFFFFF, the last "
                                       "address Intel HEX reaches: take a base address of at most 0xFFFFFFF0\n");
    EXPECT_FALSE(std::filesystem::exists(Path("out.hex")));
    EXPECT_EQ(
        Run({"-m", "rgb565", "-f", "ihex", "--base-address", "4294967280", "-o", Path("out.hex"), Path("pic.png")})
            .status,
        0);
    EXPECT_TRUE(std::filesystem::exists(Path("out.hex")));
}

} // namespace
} // namespace dotforge::testing
