/*
 * Makes text fit to print on a terminal and measures how wide it will be. ForTerminal walks the
 * text one UTF-8 sequence at a time, with SequenceAt deciding which bytes belong together, and
 * Complain sends its whole line through it. Columns decodes by the lead byte alone, without those
 * checks, so it expects well-formed text.
 */
#include "terminal.h"

#include <cstdio>
#include <iostream>

namespace dotforge::cli {

namespace {

// Length of the well-formed UTF-8 sequence at text[at], or 0 when it is not one (a stray or overlong byte, a
// surrogate, past U+10FFFF, or cut off).
std::size_t SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    // C0 and C1 are left out as leads: they could only spell codes below 0x80, which take one
    // byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte under A0 would be overlong, a code below U+0800; after ED one
        // above 9F would be a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // In the same way F0 needs 90 or more to reach U+10000, and F4 at most 8F to stay within
        // U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is compared first, so that the second byte is read only if it is there.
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

} // namespace

std::string ForTerminal(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    const auto escape = [&](unsigned char c) {
        // The two strings run in parallel: '\n' is at index 3 of kNamed, and kLetters[3] is 'n'.
        static constexpr std::string_view kNamed = "\a\b\t\n\v\f\r";
        static constexpr std::string_view kLetters = "abtnvfr";
        if (const std::size_t named = kNamed.find(static_cast<char>(c)); named != std::string_view::npos) {
            shown += '\\';
            shown += kLetters[named];
            return;
        }
        // Backslash, x, two digits and the closing null.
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
        // U+0080 to U+009F are well-formed as C2 80 to C2 9F, so SequenceAt lets them through and
        // they are caught here.
        const bool c1Control = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length == 0 || c1Control) {
            // After a malformed byte the walk resumes at the very next one, so E4 followed by "A"
            // gives \xe4 and then A; a C1 control is escaped whole, as in \xc2\x9b.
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

std::size_t Columns(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the lead's payload bits. E4 B8 AD has length 3: E4 & 0F is 4, then 0x138,
        // then 0x4E2D, which is wide and counts 2.
        char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t i = 1; i < length && at + i < text.size(); ++i) {
            c = c << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        }
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
        columns += wide ? 2 : 1;
        // This may step past the end when the last sequence is cut off, hence the loop's test with
        // <.
        at += length;
    }
    return columns;
}

void Complain(std::string_view path, std::string_view text) {
    // The line break is added after escaping, so one inside a path shows as \n and the message
    // stays on one line.
    std::cerr << ForTerminal(std::string(path) + ": " + std::string(text)) << '\n';
}

} // namespace dotforge::cli
