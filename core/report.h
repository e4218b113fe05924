// How the convert command talks to the user. The core shows nothing itself: the window shows these as
// message boxes, the CLI prints them, the tests record them.
#pragma once

#include <string_view>

namespace dotforge {

enum class Message {
    NotEightBit,       // error box: the picture is not 8 bits per pixel
    TooLarge,          // error box: wider than 320 or higher than 200
    TargetOpenFailed,  // error box: the target cannot be opened
    TargetWriteFailed, // error box: a write or the close of the target failed
    Converted,         // information box, after a beep: the file has been written and closed
};

// The fixed Traditional Chinese text of each message.
std::string_view MessageText(Message message);

class Reporter {
public:
    virtual ~Reporter() = default;
    // Modal error box: caption "Error", the error icon, the text, a single OK button.
    virtual void ErrorBox(Message message) = 0;
    // Modal information box: the application title as caption, no icon, the text, a single OK button.
    virtual void InfoBox(Message message) = 0;
    // The system's default sound; returns at once.
    virtual void Beep() = 0;
};

} // namespace dotforge
