#include "core/write/names.h"

#include <algorithm>
#include <string>

namespace dotforge {

namespace {

constexpr std::size_t kLongestName = 63;

bool Upper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool Letter(char c) {
    return Upper(c) || (c >= 'a' && c <= 'z') || c == '_';
}
bool Digit(char c) {
    return c >= '0' && c <= '9';
}

template <std::size_t N> bool OneOf(std::string_view name, const std::string_view (&words)[N]) {
    return std::find(std::begin(words), std::end(words), name) != std::end(words);
}

// What every language here asks of a name first.
std::string IdentifierProblem(std::string_view name) {
    if (name.empty()) {
        return "is empty";
    }
    if (name.size() > kLongestName) {
        return "is longer than 63 characters";
    }
    if (!Letter(name.front()) || !std::all_of(name.begin(), name.end(), [](char c) { return Letter(c) || Digit(c); })) {
        return "is not an identifier (letters, digits and _, not starting with a digit)";
    }
    return {};
}

bool ReservedForTheCompiler(std::string_view name) {
    return name.size() > 1 && name[0] == '_' && (name[1] == '_' || Upper(name[1]));
}

// Whether STEM_WIDTH is one of the widths <stdint.h> defines (C23, and glibc for GNU C and C++ already): the stem
// [U]INT then N, _LEASTN or _FASTN with N one of 8, 16, 32 and 64, or PTR or MAX; or another type's stem.
bool StdintWidth(std::string_view stem) {
    static constexpr std::string_view kOthers[] = {"PTRDIFF", "SIG_ATOMIC", "SIZE", "WCHAR", "WINT"};
    if (OneOf(stem, kOthers)) {
        return true;
    }
    if (stem.starts_with("U")) {
        stem.remove_prefix(1);
    }
    if (!stem.starts_with("INT")) {
        return false;
    }
    stem.remove_prefix(3);
    if (stem == "PTR" || stem == "MAX") {
        return true;
    }
    for (const std::string_view kind : {"_LEAST", "_FAST"}) {
        if (stem.starts_with(kind)) {
            stem.remove_prefix(kind.size());
            break;
        }
    }
    return stem == "8" || stem == "16" || stem == "32" || stem == "64";
}

// Whether the name is one <stdint.h> declares or the C standard reserves for it.
bool TakenByStdint(std::string_view name) {
    if ((name.starts_with("int") || name.starts_with("uint")) && name.ends_with("_t")) {
        return true;
    }
    if (name.starts_with("INT") || name.starts_with("UINT")) {
        for (const std::string_view end : {"_MAX", "_MIN", "_C", "_WIDTH"}) {
            if (name.ends_with(end)) {
                return true;
            }
        }
    }
    static constexpr std::string_view kLimits[] = {
        "PTRDIFF_MIN",      "PTRDIFF_MAX", "PTRDIFF_WIDTH", "SIG_ATOMIC_MIN", "SIG_ATOMIC_MAX",
        "SIG_ATOMIC_WIDTH", "SIZE_MAX",    "SIZE_WIDTH",    "WCHAR_MIN",      "WCHAR_MAX",
        "WCHAR_WIDTH",      "WINT_MIN",    "WINT_MAX",      "WINT_WIDTH"};
    return OneOf(name, kLimits);
}

} // namespace

std::string CNameProblem(std::string_view name) {
    // The keywords of C up to C23, which no array may be named, and what GNU C (gcc and clang in their default
    // -std=gnu17 and in gnu2x) takes for one: asm, and linux and unix (i386 on 32-bit x86), which they predefine as
    // macros. Every other name they refuse is one reserved for the compiler, "__x" or "_X", refused as a whole:
    // those are where each compiler, target and version adds its own (__attribute__, _Float16, __int128, _Accum),
    // and the C standard reserves them all for that.
    static constexpr std::string_view kKeywords[] = {
        "alignas",       "alignof",  "auto",     "bool",         "break",  "case",    "char",   "const",
        "constexpr",     "continue", "default",  "do",           "double", "else",    "enum",   "extern",
        "false",         "float",    "for",      "goto",         "if",     "inline",  "int",    "long",
        "nullptr",       "register", "restrict", "return",       "short",  "signed",  "sizeof", "static",
        "static_assert", "struct",   "switch",   "thread_local", "true",   "typedef", "typeof", "typeof_unqual",
        "union",         "unsigned", "void",     "volatile",     "while",  "asm",     "i386",   "linux",
        "unix"};
    if (std::string problem = IdentifierProblem(name); !problem.empty()) {
        return problem;
    }
    if (ReservedForTheCompiler(name)) {
        return "is reserved for the compiler (a leading __, or _ and a capital letter)";
    }
    if (OneOf(name, kKeywords)) {
        return "is taken by C or GNU C (a keyword, or a macro gcc and clang predefine)";
    }
    return {};
}

bool IsListingName(std::string_view name) {
    return CNameProblem(name).empty();
}

std::string HeaderNameProblem(std::string_view name) {
    // C++'s keywords and alternative tokens that C does not have already.
    static constexpr std::string_view kCppKeywords[] = {
        "and",       "and_eq",       "bitand",   "bitor",     "catch",    "char8_t",
        "char16_t",  "char32_t",     "class",    "compl",     "concept",  "consteval",
        "constinit", "const_cast",   "co_await", "co_return", "co_yield", "decltype",
        "delete",    "dynamic_cast", "explicit", "export",    "friend",   "mutable",
        "namespace", "new",          "noexcept", "not",       "not_eq",   "operator",
        "or",        "or_eq",        "private",  "protected", "public",   "reinterpret_cast",
        "requires",  "static_cast",  "template", "this",      "throw",    "try",
        "typeid",    "typename",     "using",    "virtual",   "wchar_t",  "xor",
        "xor_eq"};
    if (std::string problem = CNameProblem(name); !problem.empty()) {
        return problem;
    }
    if (OneOf(name, kCppKeywords)) {
        return "is a keyword of C++";
    }
    const std::string upper = UpperName(name);
    if (ReservedForTheCompiler(upper)) {
        return "is reserved for the compiler in upper case, as the constants beside the array take it (_ and a "
               "letter)";
    }
    if (TakenByStdint(name)) {
        return "is taken by <stdint.h> (int..._t, uint..._t, and INT... or UINT... ending in _MAX, _MIN, _C or "
               "_WIDTH)";
    }
    if (StdintWidth(upper)) {
        return "makes a constant _WIDTH that <stdint.h> defines";
    }
    return {};
}

bool IsHeaderName(std::string_view name) {
    return HeaderNameProblem(name).empty();
}

std::string PythonNameProblem(std::string_view name) {
    static constexpr std::string_view kKeywords[] = {
        "False", "None",     "True",  "and",    "as",   "assert", "async",  "await",    "break",
        "class", "continue", "def",   "del",    "elif", "else",   "except", "finally",  "for",
        "from",  "global",   "if",    "import", "in",   "is",     "lambda", "nonlocal", "not",
        "or",    "pass",     "raise", "return", "try",  "while",  "with",   "yield"};
    if (std::string problem = IdentifierProblem(name); !problem.empty()) {
        return problem;
    }
    if (OneOf(name, kKeywords)) {
        return "is a keyword of Python";
    }
    if (name.size() > 4 && name.starts_with("__") && name.ends_with("__")) {
        return "is one of Python's special names (__x__)";
    }
    return {};
}

bool IsPythonName(std::string_view name) {
    return PythonNameProblem(name).empty();
}

std::string RustNameProblem(std::string_view name) {
    // The strict keywords of every edition, and the reserved ones (gen from 2024 on).
    static constexpr std::string_view kKeywords[] = {
        "as",    "async",    "await", "break",  "const",  "continue", "crate",   "dyn",    "else",  "enum",  "extern",
        "false", "fn",       "for",   "if",     "impl",   "in",       "let",     "loop",   "match", "mod",   "move",
        "mut",   "pub",      "ref",   "return", "self",   "Self",     "static",  "struct", "super", "trait", "true",
        "type",  "unsafe",   "use",   "where",  "while",  "abstract", "become",  "box",    "do",    "final", "gen",
        "macro", "override", "priv",  "try",    "typeof", "unsized",  "virtual", "yield"};
    if (std::string problem = IdentifierProblem(name); !problem.empty()) {
        return problem;
    }
    if (name == "_") {
        return "is _, which Rust takes for no name";
    }
    if (OneOf(name, kKeywords)) {
        return "is a keyword of Rust (strict or reserved)";
    }
    return {};
}

bool IsRustName(std::string_view name) {
    return RustNameProblem(name).empty();
}

std::string NameProblem(Format format, std::string_view name) {
    struct Language {
        bool (*takes)(std::string_view);
        std::string (*problem)(std::string_view);
    };
    static constexpr Language kLanguages[] = {{IsListingName, CNameProblem},
                                              {IsHeaderName, HeaderNameProblem},
                                              {IsPythonName, PythonNameProblem},
                                              {IsRustName, RustNameProblem}};
    const auto takes = RowOf(format).takesName;
    for (const Language& language : kLanguages) {
        if (language.takes == takes) {
            return language.problem(name);
        }
    }
    // A format without names, or a check with no text of its own.
    return takes == nullptr || takes(name) ? "" : "is not a name this format takes";
}

std::string UpperName(std::string_view name) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}

} // namespace dotforge
