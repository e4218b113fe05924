// What typing into an editable combo box does, the same in every implementation of the platform layer: typing
// selects the first item that begins with the typed text (any case) and completes the rest of it, selected, so
// that the next key typed replaces the completion; an edit that leaves no item so begun, such as deleting with
// Backspace, leaves no item selected and keeps the text as it stands.
#pragma once

#include <cstddef>

namespace platform {

struct ComboEdit {
    // The item now selected; -1 for none.
    int index = -1;
    // When an item is selected, the field shows its text and selects the characters [selectionStart,
    // selectionEnd) of it, the completed rest; otherwise the field keeps the typed text and nothing is selected.
    std::size_t selectionStart = 0;
    std::size_t selectionEnd = 0;
};

// `typed` is the field's text after one edit by the user, `lengthBefore` the length of its text before that edit
// and `selectedBefore` how many characters of that were selected (which the edit replaced). Lengths count the
// implementation's own code units, the same as `typed.size()` and `items[i].size()`.
// `beginsWith(item, typed)` tells whether an item begins with the typed text without regard to case.
template <class Items, class Text, class BeginsWith>
ComboEdit TypedIntoCombo(const Items& items, const Text& typed, std::size_t lengthBefore, std::size_t selectedBefore,
                         BeginsWith beginsWith) {
    // Only text that grew is completed: deleting the completion must not bring it straight back.
    const bool grew = typed.size() + selectedBefore > lengthBefore;
    if (grew) {
        int index = 0;
        for (const auto& item : items) {
            if (beginsWith(item, typed)) {
                return {index, static_cast<std::size_t>(typed.size()), static_cast<std::size_t>(item.size())};
            }
            ++index;
        }
    }
    return {};
}

} // namespace platform
