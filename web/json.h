// A JSON object written field by field: the replies the page's bindings give the worker.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dotforge::web {

// A JSON string, quoted, with what JSON needs escaped; the bytes are UTF-8 as the core writes them.
inline std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            constexpr char kHex[] = "0123456789abcdef";
            quoted += "\\u00";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

class Json {
public:
    Json& Text(std::string_view key, std::string_view value) { return Raw(key, Quoted(value)); }
    Json& Number(std::string_view key, std::int64_t value) { return Raw(key, std::to_string(value)); }
    Json& Bool(std::string_view key, bool value) { return Raw(key, value ? "true" : "false"); }
    // A value written already: an array or an object.
    Json& Raw(std::string_view key, std::string_view json) {
        text_ += text_.size() > 1 ? "," : "";
        text_ += Quoted(key) + ":" + std::string(json);
        return *this;
    }
    std::string Close() const { return text_ + "}"; }

private:
    std::string text_ = "{";
};

} // namespace dotforge::web
