#include "core/targets.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace dotforge {

namespace {

// Writes every byte, going on after interruptions; false on the first failure.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, data, left);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
    return true;
}

std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The path with the symbolic links of its last component followed to the end of the chain (as the system
// follows them on open). A chain too long to follow, or one that cannot be read, gives the path as it is.
std::string FollowLinks(const std::string& path) {
    constexpr int kMaxLinks = 40; // as many as the system follows itself
    std::string at = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return at;
        }
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(at.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) {
            return path;
        }
        link.resize(static_cast<std::size_t>(length));
        at = link.front() == '/' ? link : Folder(at) + link;
    }
    return path;
}

// A name for the temporary file beside `final`: hidden, and short enough for any file system's name limit.
std::string TemporaryName(const std::string& final, std::mt19937_64& random) {
    constexpr std::size_t kKeep = 200;
    const std::string folder = Folder(final);
    std::string base = final.substr(folder.size());
    if (base.size() > kKeep) {
        base.resize(kKeep);
    }
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%012llx.tmp", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return folder + "." + base + suffix;
}

int OpenInPlace(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

FileTarget::~FileTarget() {
    Abandon();
}

void FileTarget::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool FileTarget::Open() {
    Abandon();
    failed_ = false;
    if (path_.empty()) {
        return false;
    }
    final_ = FollowLinks(path_);
    struct stat earlier {};
    const bool exists = ::lstat(final_.c_str(), &earlier) == 0;
    if (exists && (!S_ISREG(earlier.st_mode) || earlier.st_nlink > 1)) {
        fd_ = OpenInPlace(path_);
        return fd_ >= 0;
    }
    if (exists) {
        // Replacing the file needs only the folder's permission; writing it needs the file's own. Ask the
        // file, so that a file the user may not change is refused as before, and left alone.
        const int probe = ::open(final_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (probe < 0) {
            return false;
        }
        ::close(probe);
    }

    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed() ^ static_cast<std::uint64_t>(::getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = TemporaryName(final_, random);
        do {
            fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ >= 0 || errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        if (error == ENOSPC || error == EDQUOT) {
            // No room even for an empty file: the output cannot be written, which is what the user is told.
            failed_ = true;
            return true;
        }
        // A folder where the user may change the file but make no other: write in place, as always before.
        fd_ = OpenInPlace(path_);
        return fd_ >= 0;
    }
    if (exists) {
        // The earlier file's owner and permission bits; a user other than root keeps their own ownership.
        if (::geteuid() == 0) {
            [[maybe_unused]] const int owned = ::fchown(fd_, earlier.st_uid, earlier.st_gid);
        }
        [[maybe_unused]] const int moded = ::fchmod(fd_, earlier.st_mode & 07777);
    }
    return true;
}

void FileTarget::Write(std::span<const std::uint8_t> bytes) {
    if (failed_ || fd_ < 0 || !WriteAll(fd_, bytes)) {
        failed_ = true;
    }
}

bool FileTarget::Finish() {
    bool ok = !failed_ && fd_ >= 0;
    if (fd_ >= 0 && ::close(fd_) != 0) {
        ok = false;
    }
    fd_ = -1;
    if (!temporary_.empty()) {
        if (ok && ::rename(temporary_.c_str(), final_.c_str()) != 0) {
            ok = false;
        }
        if (ok) {
            temporary_.clear();
        }
    }
    Abandon();
    return ok;
}

bool StandardOutputTarget::Open() {
    failed_ = false;
    return true;
}

void StandardOutputTarget::Write(std::span<const std::uint8_t> bytes) {
    if (failed_ || !WriteAll(STDOUT_FILENO, bytes)) {
        failed_ = true;
    }
}

bool StandardOutputTarget::Finish() {
    return !failed_;
}

} // namespace dotforge
