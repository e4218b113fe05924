#include "core/targets.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

// Where a target name leads: the file at the end of its chain of symbolic links (as the system follows them
// on open), and what is there now. A chain too long to follow, or one that cannot be read, gives the name as it
// is, which the system's own open then judges.
struct Destination {
    std::string path;
    bool exists = false;
    struct stat info {};
};

Destination Follow(const std::string& name) {
    constexpr int kMaxLinks = 40; // as many as the system follows itself
    Destination at{name};
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        at.exists = ::lstat(at.path.c_str(), &at.info) == 0;
        if (!at.exists || !S_ISLNK(at.info.st_mode)) {
            return at;
        }
        std::string link(static_cast<std::size_t>(at.info.st_size > 0 ? at.info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(at.path.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) {
            break;
        }
        link.resize(static_cast<std::size_t>(length));
        at.path = link.front() == '/' ? link : Folder(at.path) + link;
    }
    Destination given{name};
    given.exists = ::lstat(name.c_str(), &given.info) == 0;
    return given;
}

// Whether this process may write the existing file. Replacing it needs only the folder's permission, so ask the
// file, and a file the user may not change is refused as before. Owner and root are told by the mode bits alone;
// anyone else, or a file with access control lists, is asked of the system.
bool MayWrite(const Destination& file, uid_t user) {
    if (user == 0 || (file.info.st_uid == user && (file.info.st_mode & S_IWUSR) != 0)) {
        return true;
    }
    return ::faccessat(AT_FDCWD, file.path.c_str(), W_OK, AT_EACCESS) == 0;
}

// A name for the temporary file beside `final`: hidden, unlikely to be taken (an O_EXCL open settles it), and
// short enough for any file system's name limit.
std::string TemporaryName(const std::string& final, unsigned attempt) {
    constexpr std::size_t kKeep = 200;
    // The clock, a count of the names made, and where this process's stack happens to lie (which differs
    // between processes) tell names apart without a system call.
    static std::atomic<std::uint64_t> made{0};
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto stack = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&attempt));
    const std::uint64_t tag = (now * 0x9E3779B97F4A7C15ull) ^ (stack << 16) ^ (made.fetch_add(1) << 8) ^ attempt;
    const std::string folder = Folder(final);
    std::string base = final.substr(folder.size());
    if (base.size() > kKeep) {
        base.resize(kKeep);
    }
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%012llx.tmp", static_cast<unsigned long long>(tag & 0xFFFFFFFFFFFFull));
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
    const Destination earlier = Follow(path_);
    final_ = earlier.path;
    if (earlier.exists && (!S_ISREG(earlier.info.st_mode) || earlier.info.st_nlink > 1)) {
        fd_ = OpenInPlace(path_);
        return fd_ >= 0;
    }
    const uid_t user = ::geteuid();
    if (earlier.exists && !MayWrite(earlier, user)) {
        return false;
    }

    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary_ = TemporaryName(final_, attempt);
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
    if (earlier.exists) {
        // The earlier file's owner (which only root may give away) and permission bits.
        if (user == 0 && (earlier.info.st_uid != 0 || earlier.info.st_gid != ::getegid())) {
            [[maybe_unused]] const int owned = ::fchown(fd_, earlier.info.st_uid, earlier.info.st_gid);
        }
        [[maybe_unused]] const int moded = ::fchmod(fd_, earlier.info.st_mode & 07777);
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

bool HoldsExactly(const std::string& path, std::span<const std::uint8_t> bytes) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                static_cast<std::uint64_t>(info.st_size) == bytes.size();
    std::uint8_t block[64 * 1024];
    for (std::size_t at = 0; same && at < bytes.size();) {
        const ssize_t got = ::read(fd, block, std::min(sizeof block, bytes.size() - at));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        same = got > 0 && std::memcmp(block, bytes.data() + at, static_cast<std::size_t>(got)) == 0;
        at += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    ::close(fd);
    return same;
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
