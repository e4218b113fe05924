// dotforge-cli: the convert command for build pipelines and batch work. Writes exactly the bytes that the
// window writes for the same source, module and format.
#include "core/convert.h"
#include "core/errors.h"
#include "core/kinds.h"
#include "core/split_path.h"
#include "core/targets.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kProgram = "dotforge-cli";

// Length of the well-formed UTF-8 sequence at text[at], or 0 when it is not one (a stray or overlong byte, a
// surrogate, past U+10FFFF, or cut off).
std::size_t SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// The text as a terminal may safely be sent it: control characters (C0, DEL and the C1 range) and bytes that
// are not well-formed UTF-8 written as escapes, \n or \x1b, the way the GNU tools quote; everything else,
// Chinese included, as it is. A path can hold any byte but '\0', and a name made to hold escape sequences must
// not take over the user's terminal.
std::string ForTerminal(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    const auto escape = [&](unsigned char c) {
        static constexpr std::string_view kNamed = "\a\b\t\n\v\f\r";
        static constexpr std::string_view kLetters = "abtnvfr";
        if (const std::size_t named = kNamed.find(static_cast<char>(c)); named != std::string_view::npos) {
            shown += '\\';
            shown += kLetters[named];
            return;
        }
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        shown += hex;
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            c < 0x20 || c == 0x7F ? escape(c) : void(shown += static_cast<char>(c));
            ++at;
            continue;
        }
        const std::size_t length = SequenceAt(text, at);
        const bool c1Control = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length == 0 || c1Control) {
            const std::size_t bad = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < bad; ++i) {
                escape(static_cast<unsigned char>(text[at + i]));
            }
            at += bad;
            continue;
        }
        shown.append(text.substr(at, length));
        at += length;
    }
    return shown;
}

// One line on standard error: what went wrong, behind the path it concerns.
void Complain(std::string_view path, std::string_view text) {
    std::cerr << ForTerminal(std::string(path) + ": " + std::string(text)) << '\n';
}

// "a: first; b: second (default)" from a table of kinds.
template <typename Rows> std::string Choices(const Rows& rows) {
    std::string text;
    for (const auto& row : rows) {
        text += (text.empty() ? "" : "; ") + std::string(row.cliName) + ": " + std::string(row.help);
        if (&row == &rows.front()) {
            text += " (default)";
        }
    }
    return text;
}

template <typename Rows> std::vector<std::string> Names(const Rows& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) {
        names.emplace_back(row.cliName);
    }
    return names;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : "|") + name;
    }
    return text;
}

struct Request {
    dotforge::Module module;
    dotforge::Format format;
    std::optional<std::string> output; // "-" for standard output
};

// Converts one source; false when it failed, which has been told on standard error.
bool ConvertOne(const std::string& source, const Request& request, dotforge::Workspace work) {
    const bool toStandardOutput = request.output && *request.output == "-";
    const std::string targetPath = request.output ? *request.output : dotforge::DeriveTargetName(source);
    std::unique_ptr<dotforge::Target> target;
    if (toStandardOutput) {
        target = std::make_unique<dotforge::StandardOutputTarget>();
    } else {
        target = std::make_unique<dotforge::FileTarget>(targetPath);
    }
    try {
        const auto [outcome, everyPixelLit] =
            dotforge::ConvertWithReport(source, request.module, request.format, *target, work);
        if (outcome == dotforge::Outcome::Converted) {
            // Converted as asked, so the exit status stays 0; the line is for whoever forgot to mark the
            // background with index 255.
            if (everyPixelLit) {
                Complain(source, "warning: no pixel has index 255, so every pixel will be lit");
            }
            return true;
        }
        Complain(dotforge::ConcernsTarget(outcome) ? targetPath : source, dotforge::OutcomeText(outcome));
    } catch (const dotforge::Exception& failure) {
        Complain(source, dotforge::WithFullStop(failure.Message()));
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> moduleNames = Names(dotforge::Modules());
    const std::vector<std::string> formatNames = Names(dotforge::Formats());
    const std::string usage = std::string("usage: ") + kProgram + " [-m " + Joined(moduleNames) + "] [-f " +
                              Joined(formatNames) + "] [-o TARGET] SOURCE...";

    CLI::App app{"Converts 8-bit BMP and PNG pictures (at most 320 x 200) into graphic LCD module data.", kProgram};
    std::string moduleName = moduleNames.front();
    std::string formatName = formatNames.front();
    std::optional<std::string> output;
    std::vector<std::string> sources;
    app.add_option("-m,--module", moduleName, Choices(dotforge::Modules()))
        ->check(CLI::IsMember(moduleNames))
        ->option_text(Joined(moduleNames));
    app.add_option("-f,--format", formatName, Choices(dotforge::Formats()))
        ->check(CLI::IsMember(formatNames))
        ->option_text(Joined(formatNames));
    app.add_option("-o,--output", output,
                   "target file, only with a single SOURCE; - writes to standard output "
                   "(default: SOURCE with its extension replaced by .lcm)")
        ->option_text("TARGET");
    app.add_option("SOURCE", sources, "8-bit BMP or PNG pictures to convert")->required();
    app.set_version_flag("--version", std::string(kProgram) + " " DOTFORGE_VERSION);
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
        std::cerr << ForTerminal(std::string(kProgram) + ": " + error.what()) << '\n' << usage << '\n';
        return 2;
    }

    const Request request{*dotforge::ModuleNamed(moduleName), *dotforge::FormatNamed(formatName), output};
    // One pair of stores for the whole run, however many pictures it converts.
    auto stores = std::make_unique<std::array<std::array<std::uint8_t, dotforge::kBufferSize>, 2>>();
    const dotforge::Workspace work{(*stores)[0], (*stores)[1]};
    bool allConverted = true;
    for (const std::string& source : sources) {
        allConverted = ConvertOne(source, request, work) && allConverted;
    }
    return allConverted ? 0 : 1;
}
