/*
 * Sends blocks to a file descriptor and remembers a failure until Close reports it. Open or
 * OpenStandardOutput comes first, then the writes, then Close.
 */
#include "core/output_stream.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace dotforge {

FileStream::~FileStream() {
    if (owned_ && fd_ >= 0) {
        ::close(fd_);
    }
}

bool FileStream::Open(const std::string& path) {
    // Drops the result for an earlier target, so call Close first where that matters.
    Close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    owned_ = fd_ >= 0;
    failed_ = false;
    return fd_ >= 0;
}

void FileStream::OpenStandardOutput() {
    Close();
    fd_ = STDOUT_FILENO;
    owned_ = false;
    failed_ = false;
}

void FileStream::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0 || failed_) {
        failed_ = true;
        return;
    }
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd_, data, left);
        if (done < 0) {
            // Interrupted before any byte was taken: the same range is tried again.
            if (errno == EINTR) {
                continue;
            }
            failed_ = true;
            return;
        }
        // A write may take only part: after 60 of 100 bytes, the next call sends the remaining 40.
        data += done;
        left -= static_cast<std::size_t>(done);
    }
}

bool FileStream::Close() {
    if (fd_ < 0) {
        return false;
    }
    bool ok = !failed_;
    if (owned_ && ::close(fd_) != 0) {
        ok = false;
    }
    fd_ = -1;
    owned_ = false;
    return ok;
}

} // namespace dotforge
