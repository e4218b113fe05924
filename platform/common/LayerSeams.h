// The seams every implementation of the platform layer answers the same way, for the layer's own tests
// (tests/platform_layer_test.cpp): each layer's Seams.h includes this after its own declarations, and its
// Seams.cpp defines these. The names are the including layer's own (BoxRequest, TControl, TComboBox, TRect).
#pragma once

#include <string>

namespace platform::seams {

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
