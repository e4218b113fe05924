// Modal message boxes and the open and save file dialogs.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class QFileDialog;

namespace platform {

// ---- Message boxes ----------------------------------------------------------------------------------------

enum TMsgDlgType { mtError };
enum TMsgDlgBtn : unsigned { mbOK = 1 };

// What a message box shows. Every box of the program has a single OK button that Enter and Esc both press.
struct BoxRequest {
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
};

// Shows a box modally, centred on the screen, and returns once it has been closed.
void ShowBox(const BoxRequest& request);
// The box ShowBox would show, built but not shown.
std::unique_ptr<QMessageBox> MakeBox(const BoxRequest& request);

// mtError: caption "Error" and the error icon. Only mbOK is offered; the result is always mbOK.
int MessageDlg(const QString& message, TMsgDlgType type, unsigned buttons, int helpContext);
inline int MessageDlg(const std::string& message, TMsgDlgType type, unsigned buttons, int helpContext) {
    return MessageDlg(QString::fromStdString(message), type, buttons, helpContext);
}
// The application's title as caption, no icon.
void ShowMessage(const QString& message);
inline void ShowMessage(const std::string& message) {
    ShowMessage(QString::fromStdString(message));
}

// ---- File dialogs -----------------------------------------------------------------------------------------

// A file dialog that keeps its file name and chosen filter entry between uses. The filter is written as
// "Label|pattern;pattern|Label|pattern", and the dialog lists the labels exactly as written.
class TFileDialog : public QObject {
    Q_OBJECT
public:
    // The longest path a dialog hands back; a longer one counts as cancelled.
    static constexpr std::size_t kMaxPath = 259;

    QString Filter;
    // The full path, in the file system's encoding; empty on first use.
    std::string FileName;
    // 1-based entry of Filter; the first is chosen on first use.
    int FilterIndex = 1;

    // True when the user confirmed a file: FileName and FilterIndex then hold the choice. False when the
    // dialog was cancelled or closed; then nothing changes.
    bool Execute();

    // The dialog that Execute shows, set up from the current properties.
    std::unique_ptr<QFileDialog> MakeDialog() const;

protected:
    TFileDialog(QObject* owner, bool save);

private:
    bool save_;
};

// Opens an existing or a new name; neither the file nor its folder need to exist.
class TOpenDialog final : public TFileDialog {
    Q_OBJECT
public:
    explicit TOpenDialog(QObject* owner) : TFileDialog(owner, false) {}
};

// Saves under any name, without asking about an existing file and without adding an extension.
class TSaveDialog final : public TFileDialog {
    Q_OBJECT
public:
    explicit TSaveDialog(QObject* owner) : TFileDialog(owner, true) {}
};

// The name filters that a Qt file dialog needs for a filter string: each label keeps its text, each pattern
// matches as on the filter's home system ("*.*" is every file, with or without a dot).
QStringList QtNameFilters(const QString& filter);
// The labels as written.
QStringList FilterLabels(const QString& filter);

} // namespace platform
