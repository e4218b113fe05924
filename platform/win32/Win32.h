// What the layer's sources share of the system: its headers, the layer's window class, the density's lookups.
#pragma once

#include <windows.h>

#include "Forms.h"

namespace platform::win32 {

// The layer's own window class, for forms and for the controls it draws itself.
const wchar_t* WindowClass();
// The density of a window's screen (the system's, where it cannot tell a window's).
int WindowDpi(HWND window);
// A font at a density, made once and kept for the program's life.
HFONT FontAt(const TFont& font, int dpi);
COLORREF ColorRef(TColor color);
// The face colour the windows and the layer's own controls are filled with.
HBRUSH FaceBrush();

// Keeps the active window and the focus of the moment, and gives them back when it goes: a box or window without
// an owner leaves the program's windows without either when it closes.
class ActiveKept {
public:
    ActiveKept() : active_(GetActiveWindow()), focus_(GetFocus()) {}
    ~ActiveKept();
    ActiveKept(const ActiveKept&) = delete;
    ActiveKept& operator=(const ActiveKept&) = delete;

private:
    HWND active_;
    HWND focus_;
};

} // namespace platform::win32
