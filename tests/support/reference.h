// The rules of the module data and the listings, written the plain way: one pixel, one formatted value at a
// time, exactly as the rule is said. The unit tests and the fuzz invariants compare the core against these and
// nothing else. They are meant to be read, not to be fast: they must never grow into a second implementation.
#pragma once

#include "core/kinds.h"
#include "core/picture.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace dotforge::testing {

// One value or header line as printf formats it.
template <typename... Args> std::string Printed(const char* format, Args... args) {
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// const unsigned char PIC[N]={ /* W x H */ , a line end; then every sixteen values a new line (a line end and
// seven spaces), each value 0xHH followed by a comma but the very last; then };  and two spaces.
inline std::string ReferenceCArray(const ModuleView& data) {
    const int n = data.Size();
    std::string text = Printed("const unsigned char PIC[%d]={ /* %d x %d */ \r\n", n, data.width, data.height);
    for (int i = 0; i < n; ++i) {
        if (i % 16 == 0) {
            text += "\r\n       ";
        }
        const bool last = i == n - 1;
        text += Printed(last ? "0x%02X" : "0x%02X,", unsigned{data.bytes[static_cast<std::size_t>(i)]});
    }
    return text + "};  ";
}

// PIC    ; W x H (size: N) , a line end; then every sixteen values a new line (a line end, seven spaces and
// "db "), each value HHh followed by a comma but the last of its line. Nothing after the last value.
inline std::string ReferenceAsmListing(const ModuleView& data) {
    const int n = data.Size();
    std::string text = Printed("PIC    ; %d x %d (size: %d) \r\n", data.width, data.height, n);
    for (int i = 0; i < n; ++i) {
        if (i % 16 == 0) {
            text += "\r\n       db ";
        }
        const bool lastOfLine = i % 16 == 15 || i == n - 1;
        text += Printed(lastOfLine ? "%02Xh" : "%02Xh,", unsigned{data.bytes[static_cast<std::size_t>(i)]});
    }
    return text;
}

// What the format's writer must write for the data.
inline std::vector<std::uint8_t> ReferenceOutput(Format format, const ModuleView& data) {
    std::string text;
    switch (format) {
    case Format::C:
        text = ReferenceCArray(data);
        break;
    case Format::Asm:
        text = ReferenceAsmListing(data);
        break;
    case Format::Binary:
        return {data.bytes.begin(), data.bytes.end()};
    }
    return {text.begin(), text.end()};
}

// One byte per column of each page of eight rows, pages from the top: the pixel in row y of column x is bit
// y % 8 of byte (y / 8) * width + x, lit unless its index is 255. Rows below the picture stay unlit.
inline std::vector<std::uint8_t> ReferenceMonoPages(const Picture& picture) {
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t pages = static_cast<std::size_t>((picture.height + 7) / 8);
    std::vector<std::uint8_t> bytes(pages * width, 0);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            if (picture.At(x, y) != 255) {
                bytes[static_cast<std::size_t>(y / 8) * width + static_cast<std::size_t>(x)] |=
                    static_cast<std::uint8_t>(1u << (y % 8));
            }
        }
    }
    return bytes;
}

// The module's data for the picture: the indices as they are for the 256-colour module.
inline std::vector<std::uint8_t> ReferenceLayout(Module module, const Picture& picture) {
    switch (module) {
    case Module::Colour:
        return {picture.indices.begin(), picture.indices.end()};
    case Module::Mono:
        return ReferenceMonoPages(picture);
    }
    return {};
}

} // namespace dotforge::testing
