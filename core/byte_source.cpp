#include "core/byte_source.h"

#include "core/errors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dotforge {

namespace {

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

} // namespace

std::span<const std::uint8_t> SpanSource::Read(std::uint64_t offset, std::size_t length) {
    if (offset > bytes_.size() || length > bytes_.size() - offset) {
        throw EReadError();
    }
    return bytes_.subspan(static_cast<std::size_t>(offset), length);
}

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
    if (!ReadFully(fd_, window_, fill, offset)) {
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
