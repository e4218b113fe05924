// Where a conversion writes its output. Text listings get their CR LF line ends from the writers themselves,
// so one binary stream serves every format and the bytes are the same on every platform.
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

// A place the output goes to as a whole: opened before the first write, finished after the last.
class Target : public OutputStream {
public:
    // False when the target cannot be opened; nothing is created or changed then.
    virtual bool Open() = 0;
    // Ends the output. True when every write and the closing succeeded: the target then holds exactly the
    // bytes written. False otherwise, and what the target holds then is up to the kind of target.
    virtual bool Finish() = 0;
};

// Collects the bytes in memory: for previews, tests, fuzzing and benchmarks.
class MemoryTarget final : public Target {
public:
    bool Open() override {
        bytes_.clear();
        return true;
    }
    void Write(std::span<const std::uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    bool Finish() override { return true; }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::string Text() const { return {bytes_.begin(), bytes_.end()}; }
    void Clear() { bytes_.clear(); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace dotforge
