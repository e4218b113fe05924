// What the core tells as values, and what the core and CLI11 write in English, in the user's words (messages.h).
#pragma once

#include "core/errors.h"
#include "core/io/targets.h"
#include "core/outcome.h"

#include <string>
#include <string_view>

namespace dotforge::cli {

// The outcome in the user's words: in Traditional Chinese exactly the window's text, in English a plain phrase.
std::string OutcomeWords(Outcome outcome);

// Why a target could not be opened, in the user's words; empty where the system told nothing a user can act on.
std::string ReasonWords(FileTarget::OpenFailure why);

// The outcome of a target that could not be opened, followed by the reason where there is one.
std::string TargetOpenWords(FileTarget::OpenFailure why);

// A loader failure with the full stop the window's error box adds. Its texts are the window's, which are English
// in every language.
std::string FailureWords(const Exception& failure);

// A text that the core or CLI11 wrote in English (a palette's or a listing's fault, a colour request that does
// not fit the module, the help of a module or format, a parse error) in the user's words. Each form such a text
// takes is a message id whose fields ({0}, ...) hold what varies; a text of no known form stays as it is.
std::string Reworded(std::string_view english);

// Names listed in English as the core lists them, "a, b or c", with the "or" in the user's words; the names (the
// CLI's own values) stay as they are.
std::string ListWords(std::string_view english);

// The kinds of picture dotforge-cli reads, from the core's table of readers: "BMP and PNG" with `all`, else
// "BMP or PNG", in the user's words.
std::string PicturesRead(bool all);

} // namespace dotforge::cli
