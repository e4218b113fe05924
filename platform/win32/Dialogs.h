// Modal message boxes and the open and save file dialogs (comdlg32).
#pragma once

#include "Forms.h"

#include <string>
#include <vector>

namespace platform {

// ---- Message boxes ----------------------------------------------------------------------------------------

enum TMsgDlgType { mtError };
enum TMsgDlgBtn : unsigned { mbOK = 1 };

enum class BoxIcon { None, Error };

// What a message box shows. Every box of the program has a single OK button that Enter and Esc both press.
struct BoxRequest {
    std::string caption;
    BoxIcon icon = BoxIcon::None;
    std::string text;
};

// Shows a box modally, centred on the screen, and returns once it has been closed.
void ShowBox(const BoxRequest& request);

// mtError: caption "Error" and the error icon. Only mbOK is offered; the result is always mbOK.
int MessageDlg(const std::string& message, TMsgDlgType type, unsigned buttons, int helpContext);
// The application's title as caption, no icon.
void ShowMessage(const std::string& message);

// ---- File dialogs -----------------------------------------------------------------------------------------

// A file dialog that keeps its file name and chosen filter entry between uses. The filter is written as
// "Label|pattern;pattern|Label|pattern", and the dialog lists the labels exactly as written.
class TFileDialog : public TObject {
public:
    // The longest path a dialog hands back; a longer one counts as cancelled.
    static constexpr std::size_t kMaxPath = 259;

    std::string Filter;
    // The full path, in UTF-8; empty on first use.
    std::string FileName;
    // 1-based entry of Filter; the first is chosen on first use.
    int FilterIndex = 1;

    // True when the user confirmed a file: FileName and FilterIndex then hold the choice. False when the
    // dialog was cancelled or closed; then nothing changes.
    bool Execute();

protected:
    TFileDialog(TObject* owner, bool save) : TObject(owner), save_(save) {}

private:
    bool save_;
};

// Opens an existing or a new name; neither the file nor its folder need to exist.
class TOpenDialog final : public TFileDialog {
public:
    explicit TOpenDialog(TObject* owner) : TFileDialog(owner, false) {}
};

// Saves under any name, without asking about an existing file and without adding an extension.
class TSaveDialog final : public TFileDialog {
public:
    explicit TSaveDialog(TObject* owner) : TFileDialog(owner, true) {}
};

// The filter as the system's dialogs take it: label and patterns, each ended by a NUL, the whole by another.
std::wstring SystemFilter(const std::string& filter);

} // namespace platform
