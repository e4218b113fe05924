#include "messages.h"

#ifdef DOTFORGE_TRANSLATIONS
#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <system_error>
#endif

namespace dotforge::cli {

#ifdef DOTFORGE_TRANSLATIONS

namespace {

constexpr const char* kDomain = "dotforge-cli";

namespace fs = std::filesystem;

// Whether the folder holds a catalogue of this program for any language it has one for.
bool HoldsCatalogues(const fs::path& folder) {
    std::string_view languages = DOTFORGE_LANGUAGES;
    while (!languages.empty()) {
        const std::size_t space = languages.find(' ');
        const std::string_view language = languages.substr(0, space);
        std::error_code error;
        if (!language.empty() &&
            fs::is_regular_file(folder / language / "LC_MESSAGES" / (std::string(kDomain) + ".mo"), error)) {
            return true;
        }
        languages = space == std::string_view::npos ? std::string_view() : languages.substr(space + 1);
    }
    return false;
}

// Where the catalogues are: in the build folder, `locale` beside the program; installed, the locale folder at its
// place relative to the program's folder (so that an install moved as a whole keeps its language), and at last
// the one the build was configured to install them in.
fs::path CatalogueFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (const fs::path& folder :
             {program.parent_path() / "locale", program.parent_path() / DOTFORGE_LOCALE_FROM_PROGRAM}) {
            if (HoldsCatalogues(folder)) {
                return folder;
            }
        }
    }
    return DOTFORGE_LOCALE_DIR;
}

} // namespace

void UseUsersLanguage() {
    // Messages alone: numbers and the classes of characters stay the C library's defaults, so nothing but the
    // words of a message depends on the locale.
    std::setlocale(LC_MESSAGES, "");
    bindtextdomain(kDomain, CatalogueFolder().c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
    textdomain(kDomain);
}

const char* _(const char* id) {
    return dgettext(kDomain, id);
}

const char* Plural(const char* one, const char* many, unsigned long n) {
    return dngettext(kDomain, one, many, n);
}

#else

void UseUsersLanguage() {}

const char* _(const char* id) {
    return id;
}

const char* Plural(const char* one, const char* many, unsigned long n) {
    return n == 1 ? one : many;
}

#endif

std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t close = text[at] == '{' ? text.find('}', at) : std::string_view::npos;
        const std::string_view field =
            close == std::string_view::npos ? std::string_view() : text.substr(at + 1, close - at - 1);
        if (field.size() == 1 && field[0] >= '0' && field[0] <= '9' &&
            static_cast<std::size_t>(field[0] - '0') < values.size()) {
            filled += values.begin()[field[0] - '0'];
            at = close + 1;
            continue;
        }
        filled += text[at++];
    }
    return filled;
}

} // namespace dotforge::cli
