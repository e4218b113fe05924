// Targets on Windows: what targets.cpp does with the POSIX calls, with Win32's. A path arrives as the user's
// UTF-8 and is handed to the system in UTF-16; every byte is written as given, with no line-end translation.
#include "core/io/targets.h"

#include "core/io/wide_path.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <windows.h>

namespace dotforge {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Writes every byte; false on the first failure.
bool WriteAll(HANDLE handle, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        DWORD done = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        if (!WriteFile(handle, data, ask, &done, nullptr) || done == 0) {
            return false;
        }
        data += done;
        left -= done;
    }
    return true;
}

std::wstring Folder(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"/\\");
    if (separator != std::wstring::npos) {
        return path.substr(0, separator + 1);
    }
    // "C:name" is a name in drive C's working folder.
    return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : std::wstring();
}

// A name for the temporary file beside `final`, as on Linux: a dot, the target's name, a tag and ".tmp". A
// CREATE_NEW open settles whether it is free.
std::wstring TemporaryName(const std::wstring& final, unsigned attempt) {
    constexpr std::size_t kKeep = 200;
    static std::atomic<std::uint64_t> made{0};
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto stack = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&attempt));
    const std::uint64_t tag = (now * 0x9E3779B97F4A7C15ull) ^ (stack << 16) ^ (made.fetch_add(1) << 8) ^ attempt;
    const std::wstring folder = Folder(final);
    std::wstring base = final.substr(folder.size());
    if (base.size() > kKeep) {
        // Never half of a surrogate pair.
        base.resize(base[kKeep - 1] >= 0xD800 && base[kKeep - 1] <= 0xDBFF ? kKeep - 1 : kKeep);
    }
    wchar_t suffix[24];
    std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L".%012llx.tmp",
                  static_cast<unsigned long long>(tag & 0xFFFFFFFFFFFFull));
    return folder + L"." + base + suffix;
}

// Opens the file at `path` for writing in place, a file on a disk made when missing and cut to length 0. A device
// or a pipe is only ever opened as it is.
HANDLE OpenInPlace(const std::wstring& path, bool device = false) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                device ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    if (GetFileType(handle) == FILE_TYPE_DISK && !SetEndOfFile(handle)) {
        CloseHandle(handle);
        return nullptr;
    }
    return handle;
}

// The reason in a system error code from opening a file for writing.
FileTarget::OpenFailure FailureOf(DWORD error) {
    switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return FileTarget::OpenFailure::NoSuchFolder;
    case ERROR_ACCESS_DENIED:
        return FileTarget::OpenFailure::PermissionDenied;
    case ERROR_WRITE_PROTECT:
        return FileTarget::OpenFailure::ReadOnlyFileSystem;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return FileTarget::OpenFailure::InvalidName;
    default:
        return FileTarget::OpenFailure::Other;
    }
}

// The path the system reaches through a link, as it names it.
std::wstring FinalPath(HANDLE handle, const std::wstring& given) {
    std::wstring path(MAX_PATH, L'\0');
    for (int tries = 0; tries < 2; ++tries) {
        const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return given;
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
    return given;
}

} // namespace

FileTarget::~FileTarget() {
    Abandon();
}

void FileTarget::Abandon() {
    if (handle_ != nullptr) {
        CloseHandle(handle_);
        handle_ = nullptr;
    }
    if (!temporary_.empty()) {
        DeleteFileW(temporary_.c_str());
        temporary_.clear();
    }
}

bool FileTarget::Refuse(OpenFailure why) {
    whyNotOpened_ = why;
    return false;
}

bool FileTarget::Open() {
    Abandon();
    failed_ = false;
    whyNotOpened_ = OpenFailure::None;
    replaces_ = false;
    attributes_ = 0;
    const std::optional<std::wstring> given = WidePath(path_);
    if (!given) {
        return Refuse(OpenFailure::Other); // no UTF-8, so no name Windows has
    }
    if (given->empty()) {
        return Refuse(OpenFailure::NoName);
    }
    final_ = *given;

    // What is there now, links followed (the attributes of the name itself tell whether it is a link).
    const DWORD attributes = GetFileAttributesW(given->c_str());
    const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    HANDLE there = CreateFileW(given->c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (there == INVALID_HANDLE_VALUE) {
        if (link) {
            return Refuse(OpenFailure::Other); // a link that leads nowhere, or round in a loop
        }
    } else {
        BY_HANDLE_FILE_INFORMATION info{};
        const bool onDisk = GetFileType(there) == FILE_TYPE_DISK;
        const bool known = onDisk && GetFileInformationByHandle(there, &info);
        if (link && known) {
            final_ = FinalPath(there, *given);
        }
        CloseHandle(there);
        if (!known || info.nNumberOfLinks > 1) {
            // A device, a pipe, a file with other hard links: written in place.
            handle_ = OpenInPlace(*given, !onDisk);
            return handle_ != nullptr || Refuse(FailureOf(GetLastError()));
        }
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return Refuse(OpenFailure::Folder);
        }
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return Refuse(OpenFailure::PermissionDenied); // a file that no one may change
        }
        replaces_ = true;
        // Those that a file may be given; the rest describe it (compressed, a link) and are the system's.
        attributes_ = info.dwFileAttributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    }

    DWORD error = ERROR_SUCCESS;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary_ = TemporaryName(final_, attempt);
        HANDLE made = CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (made != INVALID_HANDLE_VALUE) {
            handle_ = made;
            return true;
        }
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    temporary_.clear();
    replaces_ = false;
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        // No room even for an empty file: the output cannot be written, which is what the user is told.
        failed_ = true;
        return true;
    }
    // A folder where the user may change the file but make no other: write in place, as always before.
    handle_ = OpenInPlace(*given);
    return handle_ != nullptr || Refuse(FailureOf(GetLastError()));
}

void FileTarget::Write(std::span<const std::uint8_t> bytes) {
    if (failed_ || handle_ == nullptr || !WriteAll(handle_, bytes)) {
        failed_ = true;
    }
}

bool FileTarget::Finish() {
    bool ok = !failed_ && handle_ != nullptr;
    if (handle_ != nullptr && !CloseHandle(handle_)) {
        ok = false;
    }
    handle_ = nullptr;
    if (!temporary_.empty()) {
        // The earlier file's attributes go to the new one before it takes the name, as its mode does on Linux.
        // ReplaceFileW keeps the earlier one's security too; should it fail (the earlier file went away meanwhile,
        // a file system that cannot), the new file takes the name as a rename would.
        if (ok && replaces_ && attributes_ != 0) {
            SetFileAttributesW(temporary_.c_str(), attributes_);
        }
        if (ok && !(replaces_ && ReplaceFileW(final_.c_str(), temporary_.c_str(), nullptr,
                                              REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                              nullptr, nullptr)) &&
            !MoveFileExW(temporary_.c_str(), final_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            ok = false;
        }
        if (ok) {
            temporary_.clear();
        }
    }
    Abandon();
    return ok;
}

bool HoldsExactly(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::optional<std::wstring> wide = WidePath(path);
    if (!wide || wide->empty()) {
        return false;
    }
    // A folder does not open without backup semantics; a device or a pipe opens but is never read.
    HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size{};
    bool same = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
                static_cast<std::uint64_t>(size.QuadPart) == bytes.size();
    std::uint8_t block[64 * 1024];
    for (std::size_t at = 0; same && at < bytes.size();) {
        DWORD got = 0;
        const DWORD ask = static_cast<DWORD>(std::min(sizeof block, bytes.size() - at));
        same = ReadFile(file, block, ask, &got, nullptr) && got > 0 && std::memcmp(block, bytes.data() + at, got) == 0;
        at += got;
    }
    CloseHandle(file);
    return same;
}

bool StandardOutputTarget::Open() {
    failed_ = false;
    return true;
}

void StandardOutputTarget::Write(std::span<const std::uint8_t> bytes) {
    // The handle itself, below the C library's text mode: the bytes go out as they are.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (failed_ || out == nullptr || out == INVALID_HANDLE_VALUE || !WriteAll(out, bytes)) {
        failed_ = true;
    }
}

bool StandardOutputTarget::Finish() {
    return !failed_;
}

} // namespace dotforge
