// Where the convert command writes its output. Text listings get their CR LF line ends from the writers
// themselves, so one binary stream serves every format and the bytes are the same on every platform.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dotforge {

class OutputStream {
public:
    virtual ~OutputStream() = default;
    // A block write. A failure is remembered by the stream, not reported here.
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;
};

// A file written through the system's write calls, unbuffered: the writers hand over large blocks.
class FileStream final : public OutputStream {
public:
    FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream() override;

    // Creates the file or cuts it to length 0. False when it cannot be opened (an empty path, a missing
    // folder, a folder, no permission); nothing is created then.
    bool Open(const std::string& path);
    // Writes to the process's standard output instead of a file; Close leaves the descriptor open.
    void OpenStandardOutput();

    void Write(std::span<const std::uint8_t> bytes) override;
    // True when every write and the close itself succeeded.
    bool Close();

private:
    int fd_ = -1;
    bool owned_ = false;
    bool failed_ = false;
};

// Collects the bytes in memory: for tests, fuzzing and benchmarks.
class MemoryStream final : public OutputStream {
public:
    void Write(std::span<const std::uint8_t> bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::string Text() const { return {bytes_.begin(), bytes_.end()}; }
    void Clear() { bytes_.clear(); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace dotforge
