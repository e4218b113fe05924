#include "core/inspect/listing_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace dotforge {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentifierChar(char c) {
    return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}
// The value of each character as a hex digit, -1 for any other character.
constexpr std::array<std::int8_t, 256> kHexDigits = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int d = 0; d < 10; ++d) {
        table['0' + d] = static_cast<std::int8_t>(d);
    }
    for (int d = 0; d < 6; ++d) {
        table['A' + d] = table['a' + d] = static_cast<std::int8_t>(10 + d);
    }
    return table;
}();
int HexDigit(char c) {
    return kHexDigits[static_cast<unsigned char>(c)];
}

// The first token of the text: the identifier after any whitespace, and whether a ';' follows it. Both the
// sniffing and the reader go by this, so they never disagree about what a text is.
Format FirstToken(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    if (at == text.size() || !IsIdentifierStart(text[at])) {
        return Format::Binary;
    }
    const std::size_t start = at;
    while (at < text.size() && IsIdentifierChar(text[at])) {
        ++at;
    }
    const std::string_view word = text.substr(start, at - start);
    // A label may end in a colon, as NASM and GNU as take it; GNU as's header is a comment of its own kind.
    const bool colon = at < text.size() && text[at] == ':';
    at += colon ? 1 : 0;
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    if (at < text.size() && text[at] == ';') {
        return Format::Asm;
    }
    if (colon && text.substr(at, 2) == "/*") {
        return Format::Asm;
    }
    return word == "const" && !colon ? Format::C : Format::Binary;
}

// One pass over the text. Each step skips the whitespace before its token; a failed step records the first
// error and every later step fails with it, so the readers below can stop at the first false.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool Failed() const { return error_.has_value(); }
    const ListingError& Error() const { return *error_; }
    bool AtEnd() {
        SkipSpace();
        return at_ == text_.size();
    }
    std::size_t Here() {
        SkipSpace();
        return at_;
    }
    std::size_t Left() const { return text_.size() - at_; }
    char Peek() {
        SkipSpace();
        return at_ < text_.size() ? text_[at_] : '\0';
    }

    bool Fail(std::size_t at, std::string expected) {
        if (!error_) {
            // Lines end at LF; a CR before it is the last character of its line.
            const std::string_view before = text_.substr(0, at);
            const std::size_t lastBreak = before.rfind('\n');
            const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
            error_ = ListingError{static_cast<std::int32_t>(std::count(before.begin(), before.end(), '\n') + 1),
                                  static_cast<std::int32_t>(at - lineStart + 1), std::move(expected)};
        }
        return false;
    }

    // A fixed piece of punctuation such as "[" or "*/".
    bool Take(std::string_view piece) {
        if (Failed()) {
            return false;
        }
        SkipSpace();
        if (text_.substr(at_, piece.size()) != piece) {
            return Fail(at_, "'" + std::string(piece) + "'");
        }
        at_ += piece.size();
        return true;
    }

    // Any identifier, or the one given; `what` names it in the error.
    bool Identifier(std::string_view wanted, const std::string& what) {
        if (Failed()) {
            return false;
        }
        SkipSpace();
        const std::size_t start = at_;
        std::size_t end = at_;
        if (end < text_.size() && IsIdentifierStart(text_[end])) {
            while (end < text_.size() && IsIdentifierChar(text_[end])) {
                ++end;
            }
        }
        const std::string_view word = text_.substr(start, end - start);
        if (word.empty() || (!wanted.empty() && word != wanted)) {
            return Fail(start, what);
        }
        at_ = end;
        return true;
    }

    // A decimal number of at most `max`; the digits are read to their end, but the value stops growing past
    // max, so no count of digits can overflow it.
    bool Decimal(std::int32_t max, const std::string& what, std::int32_t& value) {
        if (Failed()) {
            return false;
        }
        SkipSpace();
        const std::size_t start = at_;
        std::int64_t number = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            number = std::min<std::int64_t>(number * 10 + (text_[at_] - '0'), std::int64_t{max} + 1);
            ++at_;
        }
        if (at_ == start) {
            return Fail(start, what);
        }
        if (number > max) {
            return Fail(start, what + " of at most " + std::to_string(max));
        }
        value = static_cast<std::int32_t>(number);
        return true;
    }

    // A module's name, as the table spells it (letters, digits and '-'), when one comes next: true and the module,
    // or true and nothing when something else comes; false for a name the table does not have.
    bool OptionalModule(std::optional<Module>& module) {
        if (Failed()) {
            return false;
        }
        SkipSpace();
        if (at_ == text_.size() || !IsIdentifierStart(text_[at_])) {
            return true;
        }
        const std::size_t start = at_;
        std::size_t end = at_;
        while (end < text_.size() && (IsIdentifierChar(text_[end]) || text_[end] == '-')) {
            ++end;
        }
        module = ModuleNamed(text_.substr(start, end - start));
        if (!module) {
            return Fail(start, "a module such as rgb565");
        }
        at_ = end;
        return true;
    }

    // Hex digits with a prefix ("0x", C) or a suffix ("h", Asm), of at most 0xFF.
    bool HexValue(bool cStyle, std::uint8_t& value) {
        if (Failed()) {
            return false;
        }
        SkipSpace();
        const std::size_t start = at_;
        const char* const expected = cStyle ? "a hex value such as 0x3F" : "a hex value such as 3Fh";
        std::size_t p = at_;
        if (cStyle) {
            if (text_.substr(p, 2) != "0x" && text_.substr(p, 2) != "0X") {
                return Fail(start, expected);
            }
            p += 2;
        }
        unsigned number = 0;
        const std::size_t digits = p;
        for (int d; p < text_.size() && (d = HexDigit(text_[p])) >= 0; ++p) {
            number = std::min(number * 16 + static_cast<unsigned>(d), 0x100u);
        }
        if (p == digits) {
            return Fail(start, expected);
        }
        if (!cStyle) {
            if (p == text_.size() || (text_[p] != 'h' && text_[p] != 'H')) {
                return Fail(start, expected);
            }
            ++p;
        }
        if (number > 0xFF) {
            return Fail(start, cStyle ? "a value of at most 0xFF" : "a value of at most FFh");
        }
        at_ = p;
        value = static_cast<std::uint8_t>(number);
        return true;
    }

    // The common case in one tight loop: values exactly as the writers make them, each with its comma ("0x3F,"
    // in C, "3Fh," in Asm) and any whitespace after it, while `room` lasts. It stops before anything else (the
    // last value of a line or of the listing, an edited value), which the careful steps above then take, so it
    // accepts exactly what they would and leaves every error to them. Returns how many values it took.
    template <class Add> std::size_t TakePlainValues(bool cStyle, std::size_t room, Add add) {
        if (Failed()) {
            return 0;
        }
        const char* const t = text_.data();
        const std::size_t n = text_.size();
        const std::size_t width = cStyle ? 5 : 4;
        std::size_t p = at_;
        std::size_t taken = 0;
        while (taken < room && n - p >= width) {
            int high = 0;
            int low = 0;
            if (cStyle) {
                if (t[p] != '0' || (t[p + 1] | 0x20) != 'x' || (high = HexDigit(t[p + 2])) < 0 ||
                    (low = HexDigit(t[p + 3])) < 0 || t[p + 4] != ',') {
                    break;
                }
            } else if ((high = HexDigit(t[p])) < 0 || (low = HexDigit(t[p + 1])) < 0 || (t[p + 2] | 0x20) != 'h' ||
                       t[p + 3] != ',') {
                break;
            }
            add(static_cast<std::uint8_t>(high << 4 | low));
            ++taken;
            p += width;
            while (p < n && IsSpace(t[p])) {
                ++p;
            }
        }
        at_ = p;
        return taken;
    }

private:
    void SkipSpace() {
        while (at_ < text_.size() && IsSpace(text_[at_])) {
            ++at_;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::optional<ListingError> error_;
};

// Holds the values as they come and checks their count against the header. No value past the declared size is
// kept, and the room is reserved once for no more values than the text has characters for (each value takes at
// least two, and all but the last a separator besides), so a header that lies costs nothing.
class Values {
public:
    Values(std::int32_t declared, std::size_t textLength) : declared_(declared) {
        bytes_.reserve(std::min<std::size_t>(static_cast<std::size_t>(declared), textLength / 2 + 1));
    }
    bool Add(Reader& reader, std::size_t at, std::uint8_t value) {
        if (static_cast<std::int32_t>(bytes_.size()) == declared_) {
            return reader.Fail(at, "the size " + std::to_string(declared_) + " in the header, found more values");
        }
        bytes_.push_back(value);
        return true;
    }
    bool Complete(Reader& reader, std::size_t at) {
        if (static_cast<std::int32_t>(bytes_.size()) != declared_) {
            return reader.Fail(at, "the size " + std::to_string(declared_) + " in the header, found " +
                                       std::to_string(bytes_.size()) + " values");
        }
        return true;
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

    // Takes the values in the writers' own form that come next, as far as the declared size allows.
    void TakePlain(Reader& reader, bool cStyle) {
        // Each value takes at least four characters, so the room is made for no more than the rest of the text
        // can hold, and cut back to what was taken.
        const std::size_t had = bytes_.size();
        const std::size_t room = std::min(static_cast<std::size_t>(declared_) - had, reader.Left() / 4);
        bytes_.resize(had + room);
        std::uint8_t* out = bytes_.data() + had;
        bytes_.resize(had + reader.TakePlainValues(cStyle, room, [&out](std::uint8_t value) { *out++ = value; }));
    }

private:
    std::int32_t declared_;
    std::vector<std::uint8_t> bytes_;
};

const std::string kWidth = "a width";
const std::string kHeight = "a height";
const std::string kSize = "a size";

// Where the header's numbers start, for the checks that wait for the module's name.
struct HeaderPlaces {
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t size = 0;
};

// The header's numbers within what the module it names takes: at most its largest picture and, for the main
// form's two modules (no name), at most the picture store's values. In the order they stand in the header.
bool WithinModule(Reader& r, const ModuleListing& out, const HeaderPlaces& places, bool sizeFirst) {
    const ModuleRow* row = out.module ? &RowOf(*out.module) : nullptr;
    const std::int32_t maxWidth = row ? row->maxWidth : kMaxWidth;
    const std::int32_t maxHeight = row ? row->maxHeight : kMaxHeight;
    const std::int32_t maxSize = row && !row->Indexed() ? kMaxPanelListingValues : kMaxListingValues;
    const auto size = [&] {
        return out.declaredSize <= maxSize || r.Fail(places.size, kSize + " of at most " + std::to_string(maxSize));
    };
    if (sizeFirst && !size()) {
        return false;
    }
    if (out.width > maxWidth) {
        return r.Fail(places.width, kWidth + " of at most " + std::to_string(maxWidth));
    }
    if (out.height > maxHeight) {
        return r.Fail(places.height, kHeight + " of at most " + std::to_string(maxHeight));
    }
    return sizeFirst || size();
}

// const unsigned char NAME[N]={ /* W x H [MODULE] */ 0xHH, ... };
bool ReadCArray(Reader& r, std::size_t textLength, ModuleListing& out) {
    HeaderPlaces places;
    if (!(r.Identifier("const", "'const'") && r.Identifier("unsigned", "'unsigned'") &&
          r.Identifier("char", "'char'") && r.Identifier({}, "an array name") && r.Take("[") &&
          (places.size = r.Here(), r.Decimal(kMaxPanelListingValues, kSize, out.declaredSize)) && r.Take("]") &&
          r.Take("=") && r.Take("{") && r.Take("/*") &&
          (places.width = r.Here(), r.Decimal(kMaxPanelSide, kWidth, out.width)) && r.Take("x") &&
          (places.height = r.Here(), r.Decimal(kMaxPanelSide, kHeight, out.height)) && r.OptionalModule(out.module) &&
          r.Take("*/") && WithinModule(r, out, places, true))) {
        return false;
    }
    Values values(out.declaredSize, textLength);
    // A value or the closing brace: the brace may follow the opening one, a value or a comma.
    while ((values.TakePlain(r, true), r.Peek() != '}')) {
        const std::size_t at = r.Here();
        std::uint8_t value = 0;
        if (!r.HexValue(true, value) || !values.Add(r, at, value)) {
            return false;
        }
        if (r.Peek() == ',') {
            r.Take(",");
        } else if (r.Peek() != '}') {
            return r.Fail(r.Here(), "',' or '}'");
        }
    }
    if (!values.Complete(r, r.Here()) || !r.Take("}") || !r.Take(";")) {
        return false;
    }
    if (!r.AtEnd()) {
        return r.Fail(r.Here(), "the end of the listing after '};'");
    }
    out.bytes = values.Take();
    return true;
}

// LABEL ; W x H [MODULE] (size: N) followed by lines of db HHh,HHh,... (or 0HHh where a value starts with a
// letter, as Intel's assemblers write it); the label may end in a colon. GNU as's listing: LABEL: /* W x H [MODULE]
// (size: N) */ followed by lines of .byte 0xHH,0xHH,...
bool ReadAsmListing(Reader& r, std::size_t textLength, ModuleListing& out) {
    HeaderPlaces places;
    if (!r.Identifier({}, "a label")) {
        return false;
    }
    const bool colon = r.Peek() == ':' && r.Take(":");
    const bool gas = colon && r.Peek() == '/';
    if (!((gas ? r.Take("/*") : r.Take(";")) &&
          (places.width = r.Here(), r.Decimal(kMaxPanelSide, kWidth, out.width)) && r.Take("x") &&
          (places.height = r.Here(), r.Decimal(kMaxPanelSide, kHeight, out.height)) && r.OptionalModule(out.module) &&
          r.Take("(") && r.Identifier("size", "'size'") && r.Take(":") &&
          (places.size = r.Here(), r.Decimal(kMaxPanelListingValues, kSize, out.declaredSize)) && r.Take(")") &&
          (!gas || r.Take("*/")) && WithinModule(r, out, places, false))) {
        return false;
    }
    Values values(out.declaredSize, textLength);
    bool afterValue = false;
    while (!r.AtEnd()) {
        const bool line = gas ? r.Peek() == '.' && r.Take(".") &&
                                    r.Identifier("byte", afterValue ? "',', '.byte' or the end of the listing"
                                                                    : "'.byte' or the end of the listing")
                              : r.Identifier("db", afterValue ? "',', 'db' or the end of the listing"
                                                              : "'db' or the end of the listing");
        if (!line) {
            return gas && !r.Failed() ? r.Fail(r.Here(), afterValue ? "',', '.byte' or the end of the listing"
                                                                    : "'.byte' or the end of the listing")
                                      : false;
        }
        do {
            values.TakePlain(r, gas);
            const std::size_t at = r.Here();
            std::uint8_t value = 0;
            if (!r.HexValue(gas, value) || !values.Add(r, at, value)) {
                return false;
            }
        } while (r.Peek() == ',' && r.Take(","));
        afterValue = true;
    }
    if (!values.Complete(r, r.Here())) {
        return false;
    }
    out.bytes = values.Take();
    return true;
}

// Editors on Windows often begin a UTF-8 text with a byte-order mark; it is no part of the listing.
std::string_view WithoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    return text.substr(0, kMark.size()) == kMark ? text.substr(kMark.size()) : text;
}

} // namespace

Format SniffFormat(std::span<const std::uint8_t> bytes) {
    return FirstToken(WithoutByteOrderMark({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
}

ListingRead ReadModuleData(std::string_view text) {
    text = WithoutByteOrderMark(text);
    Reader reader(text);
    ModuleListing listing;
    listing.format = FirstToken(text);
    bool read = false;
    switch (listing.format) {
    case Format::C:
        read = ReadCArray(reader, text.size(), listing);
        break;
    case Format::Asm:
        read = ReadAsmListing(reader, text.size(), listing);
        break;
    default:
        reader.Fail(reader.Here(), "'const' or a label followed by ';'");
        break;
    }
    if (!read) {
        return {std::nullopt, reader.Error()};
    }
    return {std::move(listing), {}};
}

} // namespace dotforge
