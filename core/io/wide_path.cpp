/*
 * Each direction asks the system for the length first, sizes the string to it, then converts into
 * it, so both calls must get the same input and flags.
 */
#include "core/io/wide_path.h"

#include <climits>
#include <windows.h>

namespace dotforge {

std::optional<std::wstring> WidePath(std::string_view utf8) {
    if (utf8.empty()) {
        return std::wstring();
    }
    if (utf8.find('\0') != std::string_view::npos || utf8.size() > INT_MAX) {
        return std::nullopt;
    }
    const int bytes = static_cast<int>(utf8.size());
    // The byte count is explicit, so no terminator is counted: "abc" gives 3. Malformed UTF-8
    // gives 0.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, wide.data(), length);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    // A UTF-16 unit becomes at most 3 UTF-8 bytes, so within this bound the length below fits an
    // int.
    if (wide.empty() || wide.size() > INT_MAX / 3) {
        return {};
    }
    const int units = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, text.data(), length, nullptr, nullptr);
    return text;
}

} // namespace dotforge
