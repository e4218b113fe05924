/*
 * Completes a failure's message for display, comparing bytes as unsigned so that UTF-8 endings
 * also qualify.
 */
#include "core/errors.h"

namespace dotforge {

std::string WithFullStop(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
        text += '.';
    }
    return text;
}

} // namespace dotforge
