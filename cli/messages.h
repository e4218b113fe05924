// dotforge-cli's words in the user's language. Each message is written where it is made, in English, inside _()
// (or N_() where it is translated later), which is where xgettext finds it for the catalogues in po/; at run time
// the catalogue of the user's language gives it back translated, or the English stays. The core knows no
// language: what it tells as values is put into words at this edge (texts.h).
//
// Where the program is built without translations (Windows, or -DDOTFORGE_TRANSLATIONS=OFF) every message is
// its English id, so the output there is byte for byte that of an English run on Linux.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace dotforge::cli {

// Takes the user's language from the environment as gettext does (LANGUAGE, then LC_ALL, LC_MESSAGES and LANG;
// English where these ask for none, or for C) and finds the catalogues: the build's beside the program when run
// from the build folder, else those installed with it. Messages are always UTF-8, whatever the locale's charset.
void UseUsersLanguage();

// The message in the user's language: the catalogue's translation of `id`, or `id` itself.
const char* _(const char* id);

// Marks a message id for the catalogues where the text is translated later, through _().
constexpr const char* N_(const char* id) {
    return id;
}

// The form for `n` of a message with a singular and a plural id, in the user's language.
const char* Plural(const char* one, const char* many, unsigned long n);

// The text with each {0}, {1}, ... replaced by that value, so that a translation may put the values in the order
// its language needs. A brace that is no such field stays as it is.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values);

} // namespace dotforge::cli
