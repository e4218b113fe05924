// The layer's answers to its own tests, the same in every layer (Seams.h).
#include "Seams.h"

#include "Menus.h"
#include "Win32.h"

namespace platform::seams {

namespace {

HWND FieldWindow(const TComboBox* combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    return GetComboBoxInfo(combo->WindowHandle(), &info) ? info.hwndItem : nullptr;
}

} // namespace

BoxSeen Seen(const BoxRequest& request) {
    return {request.caption, request.icon == BoxIcon::Error, request.text};
}

TRect DeviceBounds(const TControl* control) {
    RECT frame;
    GetWindowRect(control->WindowHandle(), &frame);
    if (HWND parent = GetParent(control->WindowHandle());
        parent && (GetWindowLongPtrW(control->WindowHandle(), GWL_STYLE) & WS_CHILD)) {
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&frame), 2);
    }
    return {static_cast<int>(frame.left), static_cast<int>(frame.top), static_cast<int>(frame.right - frame.left),
            static_cast<int>(frame.bottom - frame.top)};
}

void TypeInto(TComboBox* combo, const std::string& keys) {
    HWND field = FieldWindow(combo);
    if (!field) {
        return;
    }
    SetFocus(field);
    for (const wchar_t c : Wide(keys)) {
        // A key as the message loop hands it over: pressed, its character, released.
        const WPARAM key = c == L'\b' ? VK_BACK : static_cast<WPARAM>(VkKeyScanW(c) & 0xFF);
        SendMessageW(field, WM_KEYDOWN, key, 1);
        SendMessageW(field, WM_CHAR, c, 1);
        SendMessageW(field, WM_KEYUP, key, 0xC0000001);
    }
}

FieldSeen Field(const TComboBox* combo) {
    HWND field = FieldWindow(combo);
    if (!field) {
        return {combo->FieldText(), {}};
    }
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {Narrow(text), Narrow(text.substr(start, end - start))};
}

std::string ShortCutShown(char key, unsigned shift) {
    return ShortCutText(ShortCut(key, shift));
}

} // namespace platform::seams
