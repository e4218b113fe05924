// Random access to the bytes of a source picture, bounded by what is really there: a read that would pass
// the end raises EReadError, so no header value can lead the reader outside the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dotforge {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // The bytes [offset, offset + length). The view stays valid until the next call to Read.
    // Raises EReadError when the source holds fewer bytes.
    virtual std::span<const std::uint8_t> Read(std::uint64_t offset, std::size_t length) = 0;
};

// Bytes already in memory.
class SpanSource final : public ByteSource {
public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::span<const std::uint8_t> Read(std::uint64_t offset, std::size_t length) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// A regular file opened for reading only. The first bytes of the file, enough for a 320 x 200 picture in the
// usual layout, are read at once into a window that the object holds; anything else is read on demand into the
// same window. The object is large (the window is part of it): keep it on the stack or in storage of its own.
class FileSource final : public ByteSource {
public:
    static constexpr std::size_t kWindowSize = 66 * 1024;

    // Raises EFOpenError when the path cannot be opened for reading or is not a regular file.
    explicit FileSource(const std::string& path);
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() override;

    std::uint64_t Size() const override { return size_; }
    std::span<const std::uint8_t> Read(std::uint64_t offset, std::size_t length) override;

private:
#ifdef _WIN32
    void* handle_ = nullptr; // the file's Windows handle
#else
    int fd_ = -1;
#endif
    std::uint64_t size_ = 0;
    std::uint64_t windowOffset_ = 0; // file offset of the window's first byte
    std::size_t windowLength_ = 0;   // valid bytes in the window
    alignas(64) std::uint8_t window_[kWindowSize];
};

// The whole of the file, read through its window; empty when it holds more than `limit` bytes. EReadError when
// the file changes under the reader.
std::optional<std::vector<std::uint8_t>> ReadWhole(FileSource& file, std::uint64_t limit);

} // namespace dotforge
