#include "core/io/interrupts.h"

#ifndef _WIN32
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>
#endif

namespace dotforge {

#ifdef _WIN32

void RemoveTemporaryFilesOnSignals() {}

namespace interrupts {
int Watch(const std::string&) {
    return -1;
}
void Unwatch(int) {}
Held::Held() : before_{} {}
Held::~Held() = default;
} // namespace interrupts

#else

namespace {

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP};

// Static storage, so that the handler reads no memory that might be freed under it. A path too long for a slot
// is longer than the system takes in one call, so no temporary file has one.
enum : int { kFree, kFilling, kArmed };
struct Slot {
    std::atomic<int> state{kFree};
    char path[4096 + 256];
};
std::array<Slot, 8> slots;
std::atomic<bool> installed{false};

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

extern "C" void RemoveAndEnd(int signal) {
    const int saved = errno;
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) == kArmed) {
            ::unlink(slot.path);
        }
    }
    // The handler was installed to be reset on entry: the signal, raised again, now has its own effect, as soon
    // as this returns and the signal is no longer blocked.
    ::raise(signal);
    errno = saved;
}

sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

} // namespace

void RemoveTemporaryFilesOnSignals() {
    if (installed.exchange(true)) {
        return;
    }
    for (const int signal : kEndingSignals) {
        struct sigaction earlier {};
        if (::sigaction(signal, nullptr, &earlier) != 0 || earlier.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = RemoveAndEnd;
        action.sa_mask = EndingSignals(); // one cleanup at a time
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

namespace interrupts {

int Watch(const std::string& path) {
    if (!installed.load() || path.size() >= sizeof(Slot::path)) {
        return -1;
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int expected = kFree;
        if (slots[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
            slots[i].state.store(kArmed, std::memory_order_release);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Unwatch(int slot) {
    if (slot >= 0) {
        slots[static_cast<std::size_t>(slot)].state.store(kFree, std::memory_order_release);
    }
}

Held::Held() : before_{} {
    static_assert(sizeof(sigset_t) <= sizeof before_);
    const sigset_t ending = EndingSignals();
    ::pthread_sigmask(SIG_BLOCK, &ending, reinterpret_cast<sigset_t*>(before_));
}

Held::~Held() {
    ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(before_), nullptr);
}

} // namespace interrupts

#endif

} // namespace dotforge
