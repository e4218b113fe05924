// What the default error report tells of a failure caught at the event loop, the same in every implementation of
// the platform layer: the core's exception as it is, any other exception by its text, anything else thrown with
// no text.
#pragma once

#include "core/errors.h"

#include <exception>

namespace platform {

// Call inside a catch block: hands what was caught, as the core's exception, to `show`.
template <class Show> void ShowCaught(Show&& show) {
    try {
        throw;
    } catch (const dotforge::Exception& failure) {
        show(failure);
    } catch (const std::exception& failure) {
        show(dotforge::Exception(failure.what()));
    } catch (...) {
        show(dotforge::Exception(""));
    }
}

} // namespace platform
