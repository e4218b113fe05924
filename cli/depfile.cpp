#include "depfile.h"

#include "messages.h"

#include "core/io/split_path.h"

#include <cstdio>

namespace dotforge::cli {

namespace {

// What GNU make 4.3 and Ninja 1.11 read back from a depfile, found by building with each of them from depfiles
// that name awkward files, as the target and as a prerequisite (read back means: the build reruns when that file
// is touched, and only then):
// - Ninja reads as plain text letters, digits, bytes from 0x80 and + , / _ : . ~ ( ) { } % = @ [ ] ! -, and
//   unescapes "\ ", "\#", "\:" and "$$". Any other character ends the name, so ' " & * ? ; < > | ^ ` (and tab and
//   the other control characters) cannot be named; "\[" or "\&" stays two characters.
// - GNU make unescapes the same four and takes the rest as it is, but for what its syntax makes of it: '=' turns
//   the line into an assignment, '[' starts a wildcard that matches other files (only make reads "\["), '~' at the
//   start is a home folder, "name(member)" is a member of an archive, '%' in a target makes a pattern rule, names
//   like ".PHONY" (and 4.4's ".WAIT") are its own, and "define" as the first prerequisite starts a variable.
// - Make drops a space at the end of a name; Ninja reads "\:" before a space as a backslash and a colon, so a ':'
//   cannot end a name; a '\' at the end runs into the next line in both; and a '\' just before '#' or ':' must be
//   doubled for make and must not be for Ninja, which also takes "\$" for plain text and ends the name at the '$'.
// What both read, escaped alike, is escaped; a path with anything else is refused rather than written in a form
// that one of the tools would take for another file, or for no file, and rebuild on every run.
constexpr const char* kNinjaCannotRead = "'\"&*?;<>|^`";

bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// A drive letter's colon, "C:\", which GNU make on Windows reads unescaped as part of the path (and Ninja too).
bool IsDriveColon([[maybe_unused]] const std::string& path, [[maybe_unused]] std::size_t i) {
#ifdef _WIN32
    const char letter = path[0];
    return i == 1 && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
#else
    return false;
#endif
}

// The character as a message names it.
std::string Shown(char c) {
    switch (c) {
    case '\n':
    case '\r':
        return _("a line end");
    case '\t':
        return _("a tab");
    case ' ':
        return _("a space");
    case '\'':
        return "\"'\"";
    default:
        break;
    }
    if (IsControl(c)) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(c));
        return Fill(_("the control character {0}"), {code});
    }
    return std::string("'") + c + "'";
}

// "name(member)": make's test for an archive member, a '(' after the first character and a ')' at the end.
bool IsArchiveMember(const std::string& path) {
    const std::size_t open = path.find('(');
    return open != std::string::npos && open > 0 && path.back() == ')';
}

// ".PHONY", ".SUFFIXES", ".WAIT" and their like.
bool IsMakeSpecialName(const std::string& path) {
    return path.size() > 1 && path[0] == '.' &&
           path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", 1) == std::string::npos;
}

std::string Escaped(const std::string& path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        switch (c) {
        case ' ':
            // The backslashes already written just before would otherwise escape each other, not the space.
            for (std::size_t j = i; j > 0 && path[j - 1] == '\\'; --j) {
                out += '\\';
            }
            out += "\\ ";
            break;
        case '#':
            out += "\\#";
            break;
        case ':':
            out += IsDriveColon(path, i) ? ":" : "\\:";
            break;
        case '$':
            out += "$$";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string DepfileProblem(const std::string& path, bool asTarget) {
    if (path.empty()) {
        return {};
    }
    for (const char c : path) {
        if (IsControl(c)) {
            return Fill(_("Ninja cannot read {0} in a depfile"), {Shown(c)});
        }
    }
    if (const std::size_t i = path.find_first_of(kNinjaCannotRead); i != std::string::npos) {
        return Fill(_("Ninja cannot read {0} in a depfile"), {Shown(path[i])});
    }
    if (path.find('=') != std::string::npos) {
        return _("GNU make reads '=' as an assignment");
    }
    if (path.find('[') != std::string::npos) {
        return _("GNU make reads '[' as a wildcard");
    }
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i - 1] == '\\' && (path[i] == '#' || path[i] == '$' || path[i] == ':')) {
            return Fill(_("GNU make and Ninja read '\\' before {0} differently"), {Shown(path[i])});
        }
    }
    switch (path.back()) {
    case ' ':
        return _("GNU make cannot read a space at the end");
    case ':':
        return _("Ninja cannot read ':' at the end");
    case '\\':
        return _("GNU make and Ninja cannot read '\\' at the end");
    default:
        break;
    }
    if (path.front() == '~') {
        return _("GNU make reads '~' at the start as a home folder");
    }
    if (IsArchiveMember(path)) {
        return _("GNU make reads a name that ends in '(...)' as an archive member");
    }
    if (IsMakeSpecialName(path)) {
        return Fill(_("GNU make keeps names such as '{0}' for itself"), {path});
    }
    if (path == "define" || path == "undefine") {
        return Fill(_("GNU make reads '{0}' as the start of a variable"), {path});
    }
    if (asTarget && path.find('%') != std::string::npos) {
        // xgettext:no-c-format
        return _("GNU make reads '%' in a target as a pattern");
    }
    return {};
}

std::string DepfileRefusal(const std::optional<std::string>& output, const std::string& source,
                           const std::optional<std::string>& palette) {
    const std::string target = output ? *output : DeriveTargetName(source);
    std::string problem = DepfileProblem(target, true);
    std::string path = target;
    for (const std::optional<std::string>& input : {std::optional(source), palette}) {
        if (problem.empty() && input) {
            problem = DepfileProblem(*input, false);
            path = *input;
        }
    }
    return problem.empty() ? std::string()
                           : Fill(_("cannot name {0}: {1}; rename it or leave out --depfile"), {path, problem});
}

std::string DependencyLine(const std::string& target, const std::vector<std::string>& inputs) {
    std::string line = Escaped(target) + ':';
    for (const std::string& input : inputs) {
        line += ' ' + Escaped(input);
    }
    return line + '\n';
}

} // namespace dotforge::cli
