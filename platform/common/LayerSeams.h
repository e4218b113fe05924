// Where a test stands in for the person at the screen, the same in every implementation of the platform layer. A
// hook set here reads message boxes, answers file dialogs or hears the beep instead of the desktop; with no hook
// set, the real ones run. Set a hook back to an empty function to restore them. And what every layer answers alike
// for the layer's own tests (tests/platform_layer_test.cpp).
//
// Included by each layer's Seams.h, which names its filter text type FilterText first; the other names are the
// including layer's own (BoxRequest, TControl, TComboBox, TRect). Each layer's sources define these.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace platform::seams {

// The hook of its kind that a test set; empty when none is. One of each kind for the program.
template <class Hook> Hook& HookSlot() {
    static Hook hook;
    return hook;
}

using BoxHook = std::function<void(const BoxRequest&)>;
inline void SetBoxHook(BoxHook hook) {
    HookSlot<BoxHook>() = std::move(hook);
}

struct FileDialogRequest {
    bool save = false;
    FilterText filter;
    std::string fileName;
    int filterIndex = 1;
};
struct FileDialogAnswer {
    std::string fileName;
    int filterIndex = 1;
};
// nullopt cancels the dialog.
using FileDialogHook = std::function<std::optional<FileDialogAnswer>(const FileDialogRequest&)>;
inline void SetFileDialogHook(FileDialogHook hook) {
    HookSlot<FileDialogHook>() = std::move(hook);
}

using BeepHook = std::function<void()>;
inline void SetBeepHook(BeepHook hook) {
    HookSlot<BeepHook>() = std::move(hook);
}

// ---- What every layer answers alike ------------------------------------------------------------------------

// What a box says, in UTF-8: its caption, whether it shows the error icon (else none), its text.
struct BoxSeen {
    std::string caption;
    bool error = false;
    std::string text;
};
BoxSeen Seen(const BoxRequest& request);

// A control's place on its parent in the screen's own pixels.
TRect DeviceBounds(const TControl* control);

// Types into a combo box's field as the keyboard would, one key at a time: each character of `keys` (UTF-8), '\b'
// for Backspace.
void TypeInto(TComboBox* combo, const std::string& keys);
// The field's text and the part of it selected, in UTF-8.
struct FieldSeen {
    std::string text;
    std::string selected;
};
FieldSeen Field(const TComboBox* combo);

// The text a menu shows for a shortcut, such as "Ctrl+S".
std::string ShortCutShown(char key, unsigned shift);

} // namespace platform::seams
