// Where a test stands in for the person at the screen. A hook set here reads message boxes, answers file
// dialogs or hears the beep instead of the desktop; with no hook set, the real ones run. Set a hook back to
// an empty function to restore them.
#pragma once

#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <functional>
#include <optional>
#include <string>

namespace platform::seams {

using BoxHook = std::function<void(const BoxRequest&)>;
void SetBoxHook(BoxHook hook);

struct FileDialogRequest {
    bool save = false;
    QString filter;
    std::string fileName;
    int filterIndex = 1;
};
struct FileDialogAnswer {
    std::string fileName;
    int filterIndex = 1;
};
// nullopt cancels the dialog.
using FileDialogHook = std::function<std::optional<FileDialogAnswer>(const FileDialogRequest&)>;
void SetFileDialogHook(FileDialogHook hook);

using BeepHook = std::function<void()>;
void SetBeepHook(BeepHook hook);

} // namespace platform::seams

// What every layer answers alike.
#include "platform/common/LayerSeams.h"
