// Failures of the image loader. They are raised where the file is read and caught in exactly one place
// per program: the CLI's main and the window's event-loop guard.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace dotforge {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// The source cannot be opened for reading: missing, empty path, a folder, no permission.
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const std::string& path) : Exception("Cannot open file " + path) {}
};

// The file ends before the data its headers promise.
class EReadError : public Exception {
public:
    EReadError() : Exception("Stream read error") {}
};

// Not a BMP file, or one whose headers contradict themselves.
class EInvalidGraphic : public Exception {
public:
    EInvalidGraphic() : Exception("Bitmap image is not valid") {}
};

// The text an error box shows for a failure's message: a full stop is added when the message is not empty
// and its last byte sorts after "." (a letter, a digit, "?", or part of a multi-byte character).
std::string WithFullStop(std::string_view message);

} // namespace dotforge
