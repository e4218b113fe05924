#include "core/io/targets.h"

#include "core/io/file_identity.h"
#include "core/io/interrupts.h"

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

// Where a target name leads: the file at the end of its chain of symbolic links, and what is there now.
struct Destination {
    std::string path;
    bool exists = false;
    struct stat info {};
};

Destination Follow(const std::string& name) {
    Destination at{FollowLinks(name)};
    at.exists = ::lstat(at.path.c_str(), &at.info) == 0;
    return at;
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

// Without waiting, a named pipe with no reader fails to open (ENXIO) rather than blocking until one comes; the
// file is then written with ordinary blocking writes.
int OpenInPlace(const std::string& path, FileTarget::PipeWait wait) {
    const int nonBlocking = wait == FileTarget::PipeWait::Never ? O_NONBLOCK : 0;
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | nonBlocking, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 && nonBlocking != 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

// The reason in an errno value from opening a file for writing.
FileTarget::OpenFailure FailureOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileTarget::OpenFailure::NoSuchFolder;
    case EISDIR:
        return FileTarget::OpenFailure::Folder;
    case EACCES:
    case EPERM:
        return FileTarget::OpenFailure::PermissionDenied;
    case EROFS:
        return FileTarget::OpenFailure::ReadOnlyFileSystem;
    case ENAMETOOLONG:
        return FileTarget::OpenFailure::InvalidName;
    default:
        return FileTarget::OpenFailure::Other;
    }
}

// The bits a new file gets: 0666 less the umask. Linux tells the umask in /proc without changing it; elsewhere
// the only way to read it is to set it and set it back.
unsigned NewFileMode() {
    unsigned mask = 0;
    bool known = false;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (!known && std::fgets(line, sizeof line, status) != nullptr) {
            known = std::sscanf(line, "Umask: %o", &mask) == 1;
        }
        std::fclose(status);
    }
    if (!known) {
        mask = ::umask(0);
        ::umask(static_cast<mode_t>(mask));
    }
    return 0666u & ~mask;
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
    interrupts::Unwatch(watched_);
    watched_ = -1;
}

bool FileTarget::Refuse(OpenFailure why) {
    whyNotOpened_ = why;
    return false;
}

bool FileTarget::Open() {
    Abandon();
    failed_ = false;
    whyNotOpened_ = OpenFailure::None;
    if (path_.empty()) {
        return Refuse(OpenFailure::NoName);
    }
    const Destination earlier = Follow(path_);
    final_ = earlier.path;
    if (earlier.exists && (!S_ISREG(earlier.info.st_mode) || earlier.info.st_nlink > 1)) {
        fd_ = OpenInPlace(path_, wait_);
        return fd_ >= 0 || Refuse(FailureOf(errno));
    }
    const uid_t user = ::geteuid();
    if (earlier.exists && !MayWrite(earlier, user)) {
        return Refuse(FailureOf(errno));
    }

    // Readable and writable by its owner alone until it holds the whole output; the signal handlers learn of it in
    // the same step as it is made, so that no signal between the two leaves it behind.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary_ = TemporaryName(final_, attempt);
        const interrupts::Held held;
        do {
            fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ >= 0) {
            watched_ = interrupts::Watch(temporary_);
            break;
        }
        if (errno != EEXIST) {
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
        fd_ = OpenInPlace(path_, wait_);
        return fd_ >= 0 || Refuse(FailureOf(errno));
    }
    // The earlier file's owner (which only root may give away) and permission bits; a new name's bits are those
    // of any new file.
    if (earlier.exists && user == 0 && (earlier.info.st_uid != 0 || earlier.info.st_gid != ::getegid())) {
        [[maybe_unused]] const int owned = ::fchown(fd_, earlier.info.st_uid, earlier.info.st_gid);
    }
    mode_ = earlier.exists ? earlier.info.st_mode & 07777 : NewFileMode();
    return true;
}

void FileTarget::Write(std::span<const std::uint8_t> bytes) {
    if (failed_ || fd_ < 0 || !WriteAll(fd_, bytes)) {
        failed_ = true;
    }
}

bool FileTarget::Finish() {
    bool ok = !failed_ && fd_ >= 0;
    if (ok && !temporary_.empty()) {
        // Whole now: the bits the target will have.
        [[maybe_unused]] const int moded = ::fchmod(fd_, static_cast<mode_t>(mode_));
    }
    if (fd_ >= 0 && ::close(fd_) != 0) {
        ok = false;
    }
    fd_ = -1;
    if (!temporary_.empty()) {
        const interrupts::Held held;
        if (ok && ::rename(temporary_.c_str(), final_.c_str()) != 0) {
            ok = false;
        }
        if (ok) {
            temporary_.clear();
            interrupts::Unwatch(watched_);
            watched_ = -1;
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
