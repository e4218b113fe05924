// What one conversion came to. The core shows nothing: the window turns an outcome into its message boxes
// and beep, the CLI into a line on standard error and an exit status.
#pragma once

#include <string_view>

namespace dotforge {

enum class Outcome {
    Converted,         // the target holds the output
    NotEightBit,       // refused: the picture is not 8 bits per pixel (or compressed, or no picture at all)
    TooLarge,          // refused: wider than 320 or higher than 200
    TargetOpenFailed,  // the target cannot be opened; it is as it was
    TargetWriteFailed, // a write or the close of the target failed
    CannotCarry,       // the format cannot carry the data with the options given (Intel HEX past its last address);
                       // the target is as it was
};

// The fixed Traditional Chinese text of each outcome.
std::string_view OutcomeText(Outcome outcome);

// True for the outcomes that concern the target rather than the source.
constexpr bool ConcernsTarget(Outcome outcome) {
    return outcome == Outcome::TargetOpenFailed || outcome == Outcome::TargetWriteFailed;
}

} // namespace dotforge
