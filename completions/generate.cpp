// Writes a shell completion (or the list of names that dotforge_add_images checks) from its template, with the names
// of the core's tables where the template asks for them, so that a new row of a table reaches them with no edit:
//
//   @NAMES:TABLE@    the rows' CLI names, a space between each: "color mono ..."
//   @CHOICES:TABLE@  each name with its help as zsh's _arguments lists them: color\:"one palette index per pixel"
//
// where TABLE is module, format, dither, look or asm-syntax. Any other @ before a capital letter begins a fault of
// the template and stops the build, as does a table asked for its help that has none; an @ before anything else
// (bash's @(a|b) patterns) is the shell's.
//
//   dotforge-completions TEMPLATE OUTPUT
#include "core/inspect/preview.h"
#include "core/kinds.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace dotforge;

struct Entry {
    std::string_view name;
    std::string help; // empty where the table has none
};

// A module's help says what it serves, as the CLI's does.
std::string HelpOf(const ModuleRow& row) {
    return row.serves.empty() ? std::string(row.help) : std::string(row.help) + ", for " + std::string(row.serves);
}
template <typename Row> std::string HelpOf(const Row& row) {
    return std::string(row.help);
}

template <typename Row> std::vector<Entry> WithHelp(std::span<const Row> rows) {
    std::vector<Entry> entries;
    for (const Row& row : rows) {
        entries.push_back({row.cliName, HelpOf(row)});
    }
    return entries;
}
template <typename Row> std::vector<Entry> NamesAlone(std::span<const Row> rows) {
    std::vector<Entry> entries;
    for (const Row& row : rows) {
        entries.push_back({row.cliName, {}});
    }
    return entries;
}

std::optional<std::vector<Entry>> Table(std::string_view key) {
    if (key == "module") {
        return WithHelp(Modules());
    }
    if (key == "format") {
        return WithHelp(Formats());
    }
    if (key == "asm-syntax") {
        return WithHelp(AsmSyntaxes());
    }
    if (key == "dither") {
        return NamesAlone(Dithers());
    }
    if (key == "look") {
        return NamesAlone(Looks());
    }
    return std::nullopt;
}

// A help text inside a double-quoted zsh word, itself inside the single quotes of the template's option entry: a
// colon would end the name in _arguments, a single quote the entry.
std::string ZshQuoted(std::string_view text) {
    std::string quoted;
    for (const char c : text) {
        switch (c) {
        case ':':
            quoted += "\\:";
            break;
        case '"':
        case '\\':
        case '$':
        case '`':
            quoted += '\\';
            quoted += c;
            break;
        case '\'':
            quoted += "'\\''";
            break;
        default:
            quoted += c;
        }
    }
    return quoted;
}

// What the placeholder stands for, or why it stands for nothing.
std::pair<std::string, std::string> Expand(std::string_view placeholder) {
    const std::size_t colon = placeholder.find(':');
    if (colon == std::string_view::npos) {
        return {{}, "no TABLE in it"};
    }
    const std::string_view what = placeholder.substr(0, colon);
    const std::optional<std::vector<Entry>> entries = Table(placeholder.substr(colon + 1));
    if (!entries) {
        return {{}, "no such table (module, format, dither, look, asm-syntax)"};
    }
    std::string text;
    for (const Entry& entry : *entries) {
        text += text.empty() ? "" : " ";
        if (what == "NAMES") {
            text += entry.name;
        } else if (what == "CHOICES" && !entry.help.empty()) {
            text += std::string(entry.name) + "\\:\"" + ZshQuoted(entry.help) + "\"";
        } else {
            return {{}, what == "CHOICES" ? "the table has no help" : "neither NAMES nor CHOICES"};
        }
    }
    return {text, {}};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: dotforge-completions TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string out;
    std::size_t line = 1;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t open = text.find('@', at);
        while (open != std::string::npos &&
               !(open + 1 < text.size() && std::isupper(static_cast<unsigned char>(text[open + 1])))) {
            open = text.find('@', open + 1);
        }
        if (open == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        const std::size_t close = text.find('@', open + 1);
        line += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(at),
                                                    text.begin() + static_cast<std::ptrdiff_t>(open), '\n'));
        const std::string_view placeholder =
            close == std::string::npos ? std::string_view() : std::string_view(text).substr(open + 1, close - open - 1);
        const auto [expansion, problem] = close == std::string::npos || placeholder.find('\n') != std::string::npos
                                              ? std::pair<std::string, std::string>{{}, "no closing @"}
                                              : Expand(placeholder);
        if (!problem.empty()) {
            std::cerr << argv[1] << ":" << line << ": @" << placeholder << "@: " << problem << "\n";
            return 1;
        }
        out.append(text, at, open - at);
        out += expansion;
        at = close + 1;
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out;
    file.close();
    if (!file) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
