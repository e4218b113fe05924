#include "WinApi.h"

#include "Forms.h"
#include "Seams.h"

#include "Win32.h"

#include <shellapi.h>

#include <cctype>
#include <cstring>
#include <string>

namespace platform {

namespace {

// The results the shell gives: success above 32, and the refusal of this layer.
constexpr long kAccessDenied = 5;

// An http or https address with a host, and nothing in it the shell could read as anything else.
bool IsWebAddress(const std::string& address) {
    std::string lower;
    for (const char c : address) {
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == 0x7F) {
            return false;
        }
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* scheme : {"http://", "https://"}) {
        const std::size_t length = std::strlen(scheme);
        if (lower.compare(0, length, scheme) == 0) {
            const std::size_t hostEnd = lower.find_first_of("/?#", length);
            return (hostEnd == std::string::npos ? lower.size() : hostEnd) > length;
        }
    }
    return false;
}

} // namespace

bool MessageBeep(unsigned type) {
    if (seams::HookSlot<seams::BeepHook>()) {
        seams::HookSlot<seams::BeepHook>()();
        return true;
    }
    return ::MessageBeep(type) != FALSE;
}

long ShellExecuteA(TObject* /*owner*/, const char* operation, const char* file, const char* /*parameters*/,
                   const char* /*directory*/, int /*showCommand*/) {
    if (!operation || std::strcmp(operation, "open") != 0 || !file || !IsWebAddress(file)) {
        return kAccessDenied;
    }
    const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", Wide(file).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return static_cast<long>(reinterpret_cast<INT_PTR>(result));
}

} // namespace platform
