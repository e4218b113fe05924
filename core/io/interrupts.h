// A signal that ends the program while a target is being written must not leave the half of it behind: the
// temporary file a FileTarget writes before it takes the target's place is removed first.
#pragma once

#include <string>

namespace dotforge {

// Installs handlers for SIGINT, SIGTERM and SIGHUP (each one that is not ignored: a program started with nohup
// keeps ignoring SIGHUP) that remove the temporary files FileTargets are writing at that moment, then end the
// program as the signal would have ended it. A program calls it once, at start; without it a signal ends the
// program at once, as ever. Nothing is done on Windows, whose FileTargets hold their temporary files open
// against removal.
void RemoveTemporaryFilesOnSignals();

namespace interrupts {

// What FileTarget tells the handlers. A slot is held from the moment the file exists until it has been renamed
// or removed; -1 when no handler is installed (or, past a few at once, no slot is free), so nothing is held.
int Watch(const std::string& path);
void Unwatch(int slot);

// Blocks the three signals for this thread while it lives, so that making a file and telling the handlers of it
// (or renaming it and telling them it is gone) happen as one step.
class Held {
public:
    Held();
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    alignas(16) unsigned char before_[128]; // the thread's earlier signal mask, as the system holds it
};

} // namespace interrupts

} // namespace dotforge
