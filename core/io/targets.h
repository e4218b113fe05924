// Targets in the file system: a named file, replaced only once the whole output is there, and the process's
// standard output.
#pragma once

#include "core/io/output_stream.h"

#include <string>

namespace dotforge {

// The file at `path`, as the user named it.
//
// A regular file with no other hard link, or a name that does not exist yet, is written to a temporary file
// in the same folder, which takes the target's place only once every byte was written and closed. Until then
// the earlier file stays as it was, and any failure removes the temporary file and leaves it so. The new file
// keeps the earlier one's permission bits; a new name gets 0666 less the umask. A symbolic link stays a link:
// the file at the end of its chain is the one replaced.
//
// A file with other hard links, or anything that is not a regular file (a device, a named pipe), is opened
// and written in place, cut to length 0 first, as is a file in a folder where no temporary file may be made.
//
// On Windows the same holds with the system's own terms: the replaced file keeps its attributes and security
// (ReplaceFileW), a read-only file is refused, and a link (a reparse point) is followed to the file it names.
//
// On Linux the temporary file is made readable by its owner alone and takes its final permission bits only once
// it holds the whole output, so no one else reads a private target's data while it is written; a program that
// calls RemoveTemporaryFilesOnSignals has it removed when a signal ends the program meanwhile.
class FileTarget final : public Target {
public:
    // Whether opening a named pipe (written in place) waits for a reader at its other end: a command-line
    // program may, as any does; a window must not freeze, so a pipe with no reader then fails to open at once.
    enum class PipeWait { ForReader, Never };

    // Why Open failed, as the system told it, for a message that says what to do next.
    enum class OpenFailure {
        None,               // it did not fail
        NoName,             // the path is empty
        NoSuchFolder,       // a folder on the path does not exist (or is a file)
        Folder,             // the path names a folder
        InvalidName,        // a name the file system does not take: too long, or (on Windows) with a '*' or a tab
        PermissionDenied,   // the file or its folder may not be written (a read-only file on Windows)
        ReadOnlyFileSystem, // the file system or medium takes no writes
        Other,              // anything else: a name the system refuses, a pipe with no reader, ...
    };

    explicit FileTarget(std::string path, PipeWait wait = PipeWait::ForReader) : path_(std::move(path)), wait_(wait) {}
    FileTarget(const FileTarget&) = delete;
    FileTarget& operator=(const FileTarget&) = delete;
    // An unfinished output is abandoned: the temporary file is removed.
    ~FileTarget() override;

    // False when the target cannot be written: an empty name, a missing folder, a folder, no permission.
    bool Open() override;
    void Write(std::span<const std::uint8_t> bytes) override;
    bool Finish() override;

    const std::string& Path() const { return path_; }
    // After an Open that returned false: why; OpenFailure::None otherwise.
    OpenFailure WhyNotOpened() const { return whyNotOpened_; }

private:
    void Abandon();
    bool Refuse(OpenFailure why);

    std::string path_;
#ifdef _WIN32
    // In the system's UTF-16 (core/wide_path.h).
    std::wstring final_;     // the file replaced at the end: the path with its symbolic links followed
    std::wstring temporary_; // empty when writing in place
    bool replaces_ = false;  // whether an earlier file at final_ is replaced
    unsigned long attributes_ = 0; // the earlier file's attributes, which the new one takes
    void* handle_ = nullptr; // the Windows handle of the file written
#else
    std::string final_;     // the file replaced at the end: the path with its symbolic links followed
    std::string temporary_; // empty when writing in place
    int fd_ = -1;
    unsigned mode_ = 0; // the permission bits the temporary file takes once written
    int watched_ = -1;  // its slot with the signal handlers (core/interrupts.h)
#endif
    PipeWait wait_;
    bool failed_ = false;
    OpenFailure whyNotOpened_ = OpenFailure::None;
};

// Whether the file at `path` (links followed) is a regular file that holds exactly `bytes`. Anything else (no
// such file, another size, a device, a pipe, a file that cannot be read) is false; nothing but a regular file of
// the right size is ever read.
bool HoldsExactly(const std::string& path, std::span<const std::uint8_t> bytes);

// The process's standard output, written in place and left open.
class StandardOutputTarget final : public Target {
public:
    bool Open() override;
    void Write(std::span<const std::uint8_t> bytes) override;
    bool Finish() override;

private:
    bool failed_ = false;
};

} // namespace dotforge
