// dotforge-cli: the convert command for build pipelines and batch work. Writes exactly the bytes that the
// window writes for the same source, module and format.
#include "core/convert.h"
#include "core/errors.h"
#include "core/split_path.h"
#include "core/state.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: dotforge-cli [-m color|mono] [-f c|asm|bin] [-o TARGET] SOURCE...";

// Prints each refusal or failure on standard error behind the path it concerns; success is silent.
class ConsoleReporter final : public dotforge::Reporter {
public:
    void ErrorBox(dotforge::Message message) override {
        const bool aboutTarget =
            message == dotforge::Message::TargetOpenFailed || message == dotforge::Message::TargetWriteFailed;
        Fail(aboutTarget ? target : source, dotforge::MessageText(message));
    }
    void InfoBox(dotforge::Message) override {}
    void Beep() override {}

    void Fail(const std::string& path, std::string_view text) {
        std::cerr << path << ": " << text << '\n';
        failed = true;
    }

    std::string source;
    std::string target;
    bool failed = false;
};

bool ToStandardOutput(const std::optional<std::string>& output) {
    return output && *output == "-";
}

void ConvertOne(ConsoleReporter& ui, const std::string& source, const std::optional<std::string>& output, int module,
                int format) {
    ui.source = source;
    ui.target = output ? *output : dotforge::DeriveTargetName(source);
    dotforge::SourceFileName = source;
    dotforge::TargetFileName = ui.target;
    try {
        if (ToStandardOutput(output)) {
            if (dotforge::LoadAndLayOut(ui, module)) {
                dotforge::FileStream out;
                out.OpenStandardOutput();
                dotforge::WriteAndReport(ui, out, format);
            }
        } else {
            dotforge::ConvertCommand(ui, module, format);
        }
    } catch (const dotforge::Exception& failure) {
        ui.Fail(source, dotforge::WithFullStop(failure.Message()));
    }
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Converts 8-bit BMP pictures (at most 320 x 200) into graphic LCD module data.", "dotforge-cli"};
    std::string moduleName = "color";
    std::string formatName = "c";
    std::optional<std::string> output;
    std::vector<std::string> sources;

    const std::map<std::string, int> modules{{"color", dotforge::kColorModule}, {"mono", 1}};
    const std::map<std::string, int> formats{
        {"c", dotforge::kFormatC}, {"asm", dotforge::kFormatAsm}, {"bin", dotforge::kFormatBinary}};
    app.add_option("-m,--module", moduleName, "color: one palette index per pixel (default); mono: pages of 8 rows")
        ->check(CLI::IsMember({"color", "mono"}))
        ->option_text("color|mono");
    app.add_option("-f,--format", formatName, "c: C array (default); asm: db listing; bin: raw bytes")
        ->check(CLI::IsMember({"c", "asm", "bin"}))
        ->option_text("c|asm|bin");
    app.add_option("-o,--output", output,
                   "target file, only with a single SOURCE; - writes to standard output "
                   "(default: SOURCE with its extension replaced by .lcm)")
        ->option_text("TARGET");
    app.add_option("SOURCE", sources, "8-bit BMP pictures to convert")->required();
    app.set_version_flag("--version", "dotforge-cli " DOTFORGE_VERSION);
    app.footer("Exit status: 0 when every source was converted, 1 when any failed, 2 for a usage error.");

    try {
        app.parse(argc, argv);
        if (output && sources.size() > 1) {
            throw CLI::ValidationError("--output", "only one SOURCE may be given with -o");
        }
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "dotforge-cli: " << error.what() << '\n' << kUsage << '\n';
        return 2;
    }

    const int module = modules.at(moduleName);
    const int format = formats.at(formatName);
    ConsoleReporter ui;
    for (const std::string& source : sources) {
        ConvertOne(ui, source, output, module, format);
    }
    return ui.failed ? 1 : 0;
}
