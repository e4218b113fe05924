#include "core/io/byte_source.h"

#include "core/errors.h"

#include <algorithm>
#ifdef _WIN32
#include "core/io/wide_path.h"

#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dotforge {

namespace {

#ifdef _WIN32
// Reads exactly length bytes at offset; false on a short read or an error. The offset goes with each read, as
// pread's does, so no file position is kept between reads.
bool ReadFully(void* handle, std::uint8_t* into, std::size_t length, std::uint64_t offset) {
    while (length > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD done = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
        if (!ReadFile(handle, into, ask, &done, &at) || done == 0) {
            return false;
        }
        into += done;
        length -= done;
        offset += done;
    }
    return true;
}
#else
// Reads exactly length bytes at offset; false on a short read or an error.
bool ReadFully(int fd, std::uint8_t* into, std::size_t length, std::uint64_t offset) {
    while (length > 0) {
        const ssize_t done = ::pread(fd, into, length, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        into += done;
        length -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
    return true;
}
#endif

} // namespace

std::span<const std::uint8_t> SpanSource::Read(std::uint64_t offset, std::size_t length) {
    if (offset > bytes_.size() || length > bytes_.size() - offset) {
        throw EReadError();
    }
    return bytes_.subspan(static_cast<std::size_t>(offset), length);
}

#ifdef _WIN32
FileSource::FileSource(const std::string& path) {
    // Shared for every kind of access, as a file is on Linux: another program may read or write it meanwhile,
    // and a target that is this very file may replace it. A folder does not open without backup semantics; a
    // device, a console or a pipe opens and is refused here for not being a file on a disk.
    const std::optional<std::wstring> wide = WidePath(path);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (wide && !wide->empty()) {
        file = CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    LARGE_INTEGER size{};
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
        throw EFOpenError(path);
    }
    handle_ = file;
    size_ = static_cast<std::uint64_t>(size.QuadPart);
}

FileSource::~FileSource() {
    CloseHandle(handle_);
}
#else
FileSource::FileSource(const std::string& path) {
    // Opening a named pipe for reading waits for a writer, possibly forever, and opening a terminal could make
    // it ours: open without waiting and without taking a terminal, then refuse all that is not a regular file.
    // O_NONBLOCK changes nothing for the reads of a regular file.
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd_ < 0 && errno == EINTR);
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        throw EFOpenError(path);
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
}

FileSource::~FileSource() {
    ::close(fd_);
}
#endif

std::span<const std::uint8_t> FileSource::Read(std::uint64_t offset, std::size_t length) {
    if (offset > size_ || length > size_ - offset || length > kWindowSize) {
        throw EReadError();
    }
    if (offset >= windowOffset_ && offset - windowOffset_ <= windowLength_ &&
        length <= windowLength_ - (offset - windowOffset_)) {
        return {window_ + (offset - windowOffset_), length};
    }
    // Fill the window from offset on with as much of the file as fits, so that the header reads that follow
    // and the usual pixel area are served without another system call.
    const std::size_t fill = static_cast<std::size_t>(std::min<std::uint64_t>(kWindowSize, size_ - offset));
    windowLength_ = 0;
#ifdef _WIN32
    const bool read = ReadFully(handle_, window_, fill, offset);
#else
    const bool read = ReadFully(fd_, window_, fill, offset);
#endif
    if (!read) {
        throw EReadError(); // the file shrank or the medium failed under us
    }
    windowOffset_ = offset;
    windowLength_ = fill;
    return {window_, length};
}

std::optional<std::vector<std::uint8_t>> ReadWhole(FileSource& file, std::uint64_t limit) {
    if (file.Size() > limit) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = std::min(FileSource::kWindowSize, bytes.size() - at);
        const auto piece = file.Read(at, length);
        std::copy(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        at += length;
    }
    return bytes;
}

} // namespace dotforge
