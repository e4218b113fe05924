#include "core/io/file_identity.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include "core/io/wide_path.h"

#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dotforge {

namespace fs = std::filesystem;

namespace {

// The place a name stands for, for a name with no file: absolute, with every folder on the way that exists
// resolved to the one it is (links followed, "." and ".." gone), the rest as written but made normal.
fs::path Place(const fs::path& name) {
    std::error_code error;
    fs::path absolute = fs::absolute(name, error);
    if (error) {
        absolute = name;
    }
    fs::path canonical = fs::weakly_canonical(absolute, error);
    return (error ? absolute : canonical).lexically_normal();
}

} // namespace

#ifdef _WIN32

std::string FollowLinks(const std::string& name) {
    return name;
}

FileKey::FileKey(const std::string& path) {
    const std::optional<std::wstring> wide = WidePath(path);
    if (!wide || wide->empty()) {
        place_ = path; // names no file at all; equal only to the same bytes
        return;
    }
    HANDLE file =
        CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = GetFileInformationByHandle(file, &info);
        CloseHandle(file);
        if (known) {
            exists_ = true;
            device_ = info.dwVolumeSerialNumber;
            index_ = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
            return;
        }
    }
    // Windows' file systems name files without regard to case: fold it, as the system does, before comparing.
    std::wstring place = Place(fs::path(*wide)).wstring();
    if (!place.empty()) {
        CharUpperBuffW(place.data(), static_cast<DWORD>(place.size()));
    }
    place_ = Utf8(place);
}

#else

std::string FollowLinks(const std::string& name) {
    constexpr int kMaxLinks = 40; // as many as the system follows itself
    std::string at = name;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return at;
        }
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(at.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) {
            break;
        }
        link.resize(static_cast<std::size_t>(length));
        const std::size_t slash = at.rfind('/');
        at = link.front() == '/' || slash == std::string::npos ? link : at.substr(0, slash + 1) + link;
    }
    return name;
}

FileKey::FileKey(const std::string& path) {
    struct stat info {};
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
        exists_ = true;
        device_ = static_cast<std::uint64_t>(info.st_dev);
        index_ = static_cast<std::uint64_t>(info.st_ino);
        return;
    }
    place_ = path.empty() ? path : Place(FollowLinks(path)).string();
}

#endif

} // namespace dotforge
