// Which file a name stands for, so that a command can tell when two of its names are one file: the same file
// reached by another spelling, through a symbolic link, or as another hard link of it.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace dotforge {

// Where a name leads: the name at the end of its chain of symbolic links, followed as the system follows them on
// open, so a link to a name that does not exist yet leads to that name. A chain too long to follow, or one that
// cannot be read, gives the name as it is. On Windows the name itself.
std::string FollowLinks(const std::string& name);

// A file's identity. For a file that is there, the system's own: device and inode number (on Windows the
// volume's serial number and the file's index there), so that every name of it, hard links included, has one
// key. For a name with no file yet, the place it names: the path made absolute, its symbolic links followed and
// its "." and ".." resolved (on Windows without regard to case, as the file system names files).
class FileKey {
public:
    explicit FileKey(const std::string& path);

    bool Exists() const { return exists_; }

    auto operator<=>(const FileKey&) const = default;
    bool operator==(const FileKey&) const = default;

private:
    bool exists_ = false;
    std::uint64_t device_ = 0;
    std::uint64_t index_ = 0;
    std::string place_; // only for a name with no file
};

} // namespace dotforge
