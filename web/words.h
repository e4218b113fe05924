// What the page's bindings read and tell: the words of a dotforge-cli command line turned into a request, the
// CLI's messages as English ids with their fields, and the core's tables for the page's controls.
#pragma once

#include "core/inspect/listing_reader.h"
#include "core/inspect/preview.h"
#include "core/kinds.h"
#include "core/outcome.h"
#include "core/prepare/prepare.h"
#include "core/write/listings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dotforge::web {

// As `dotforge-cli decode` reads a data file: more than any listing of the largest panel module's data, yet
// bounded. The page hands in no more than one byte past it.
inline constexpr std::size_t kMaxDataFile = std::size_t{512} * 1024 * 1024;

using Words = std::vector<std::string>;

// One word a line; an empty last line is no word.
Words SplitWords(std::string_view text);

// The messages a call tells, each about one of the files it was given ("source", "palette", "data", "picture",
// "options"): the CLI's English message id, its fields, and how the page shows it. The page translates each id
// with the CLI's catalogue of the user's language, and rewords each field as the CLI rewords the English texts the
// core writes and its lists of names.
class Messages {
public:
    void Add(std::string_view about, std::string_view id, std::vector<std::string> fields = {});
    // A message of the options about one option's value, which the CLI tells after the option's name.
    void AddForOption(std::string_view option, std::string_view id, std::vector<std::string> fields);
    void AddCore(std::string_view about, std::string_view english);
    void AddOutcome(std::string_view about, Outcome outcome);
    void AddFailure(std::string_view about, std::string_view english);
    void AddPlural(std::string_view about, std::string_view one, std::string_view many, std::int64_t n,
                   std::vector<std::string> fields);
    // A usage error of the command: its file's name is the message's field {0}, which the page fills in.
    void Usage(std::string_view about, std::string_view id, std::vector<std::string> fields);
    // A listing's fault at its line and column, and where its header gives the size when the count disagrees.
    void AddListingFault(const ListingError& error, std::string_view text, Format format);

    bool Empty() const { return json_.empty(); }
    std::string ToJson() const { return "[" + json_ + "]"; }

private:
    void Put(std::string_view about, std::string_view id, const std::vector<std::string>& fields,
             std::string_view extra);
    std::string json_;
};

struct Request {
    Module module = Modules().front().module;
    Format format = Formats().front().format;
    std::string name = std::string(kDefaultName);
    std::string attribute; // -f header's --attribute
    AsmSyntax asmSyntax = AsmSyntax::Classic;
    std::uint32_t baseAddress = 0; // -f ihex's --base-address
    ColourRequest colour;
    bool palette = false; // --palette: its colours come with the call
    PreviewOptions preview;
};

// The request the words ask for; what does not make sense is told, as the CLI tells it.
Request ReadRequest(const Words& words, Messages& messages);

// What the format's writer takes from the request.
WriteOptions WriteOptionsOf(const Request& request);

struct DecodeRequest {
    std::optional<Module> module;
    std::optional<FitBox> size;
    bool palette = false;
};

DecodeRequest ReadDecodeRequest(const Words& words, Messages& messages);

// The core's tables and limits as JSON: modules (with the options and ditherings each takes), formats,
// ditherings, looks, the kinds of picture read.
std::string TablesJson();

// The outcome's name for the page.
std::string_view OutcomeName(Outcome outcome);

std::string SizeText(std::int32_t width, std::int32_t height);

// "BMP, PNG": the kinds of picture read, as the CLI lists them in its messages; `all` joins the last two with
// " and ", else " or ". Each joining word is a message of its own, which the page translates.
std::string PicturesRead(bool all);

} // namespace dotforge::web
