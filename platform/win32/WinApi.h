// The two system services the program calls outside its windows: the default sound and the shell's
// opening of a web page.
#pragma once

namespace platform {

class TObject;

#ifndef SW_SHOWDEFAULT
inline constexpr int SW_SHOWDEFAULT = 10;
#endif

// Plays the desktop's default sound; returns at once. The program only ever passes 0.
bool MessageBeep(unsigned type);

// With the verb "open", hands an http or https address to the desktop's default web handler. Anything
// else (another verb, another scheme, a local file, a program) is refused, so no setting can make the
// program run or open something other than a web page. Returns a value above 32 when the desktop took
// the address.
long ShellExecuteA(TObject* owner, const char* operation, const char* file, const char* parameters,
                   const char* directory, int showCommand);

} // namespace platform
