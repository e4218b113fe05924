// The application object and the window base class that the program's two windows derive from.
#pragma once

#include "platform/common/Geometry.h"

#include <QFont>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QApplication;
class QEventLoop;
class QMenuBar;
class QMimeData;
class QPushButton;

namespace dotforge {
class Exception;
}

namespace platform {

// What the window units name: any component that sends events, any control on a window, a control's font.
using TObject = QObject;
using TControl = QWidget;
using TFont = QFont;

// Declared alike by both layers.
#include "platform/common/ControlCalls.h"

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* owner = nullptr);
    ~TForm() override;

    // Controls stand on this area, in pixels from its top-left corner; a menu bar goes above it.
    QWidget* ClientArea() const { return client_; }
    // The title in the window's caption bar.
    void SetCaption(const std::string& caption);
    // The order in which Tab moves the focus among the controls.
    void SetTabOrder(std::initializer_list<TControl*> controls);
    // Set the border style first: a dialog border fixes the window at this size.
    void SetBorderStyle(TBorderStyle style);
    void SetClientSize(int width, int height);
    TSize ClientSize() const { return {client_->width(), client_->height()}; }
    // The user cannot make the area below the menu bar smaller than this.
    void SetMinimumClientSize(TSize size) { client_->setMinimumSize(size.width, size.height); }
    void SetMenu(QMenuBar* menu);
    QMenuBar* Menu() const { return menu_; }

    void SetPosition(TPosition position) { position_ = position; }
    TPosition Position() const { return position_; }

    // Enter presses this button wherever the focus is. None by default.
    void SetDefaultButton(QPushButton* button);
    QPushButton* DefaultButton() const { return defaultButton_; }

    // Dropping exactly one local file whose name matches a pattern emits FileDropped; nothing else is taken.
    void AcceptFileDrops(QStringList patterns);
    void AcceptFileDrops(const std::vector<std::string>& patterns);
    // Called with the dropped file's path, in the file system's encoding.
    void OnFileDrop(std::function<void(const std::string& path)> handler);

    // The window with its frame, and the screen area (less the desktop's bars) of the screen it stands on.
    TRect FrameBounds() const;
    TRect WorkArea() const;
    // Shows the window without waiting for it and brings it to the front.
    void BringUp();
    // Esc closes the window wherever the focus is.
    void SetEscapeCloses(bool closes) { escapeCloses_ = closes; }

    // Shows the window modally and returns its modal result once it is closed or given a result.
    int ShowModal();
    void Close();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);

signals:
    void FileDropped(const QString& path);

protected:
    // Called each time the window is shown, and when its client area takes a new size.
    virtual void FormShow() {}
    virtual void FormResize() {}

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString DroppableFile(const QMimeData* data) const;

    QWidget* client_;
    QMenuBar* menu_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    QStringList dropPatterns_;
    TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
    TPosition position_ = TPosition::poDesigned;
    bool shownBefore_ = false;
    QPoint lastPosition_;
    int modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    bool escapeCloses_ = false;
};

class TApplication {
public:
    // Makes the Qt application object unless one exists already (as under a test runner).
    TApplication(int& argc, char** argv);
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Loads the program's icon, the resource ":/MAINICON", when the program carries one.
    void Initialize();

    // Builds a window; the first one built becomes the main window, whose closing ends Run. When building
    // fails, the reference stays null and the failure goes on to the caller.
    template <class Form> void CreateForm(Form*& reference) {
        reference = nullptr;
        auto form = std::make_unique<Form>();
        Adopt(std::move(form), reference);
    }

    // Shows the main window and runs the message loop until the main window is closed; returns the loop's
    // exit code.
    int Run();
    void Terminate();

    // Call inside a catch block: shows the caught failure in the default error box and returns.
    void HandleException() noexcept;
    // The default error box: the message with its full stop, under the title, error icon, one OK button.
    void ShowException(const dotforge::Exception& failure);

    // Runs a handler so that nothing it throws unwinds through Qt: failures reach the default error box.
    template <class Body> void Guard(Body&& body) noexcept {
        try {
            std::forward<Body>(body)();
        } catch (...) {
            HandleException();
        }
    }

    // The executable's file name without its extension.
    QString Title() const;
    TForm* MainForm() const { return mainForm_; }
    // Destroys every window built by CreateForm, the last one first.
    void DestroyForms();

private:
    void Prepare();
    template <class Form> void Adopt(std::unique_ptr<Form> form, Form*& reference) {
        Form* raw = form.get();
        Adopt(std::unique_ptr<TForm>(std::move(form)));
        reference = raw;
    }
    void Adopt(std::unique_ptr<TForm> form);

    std::unique_ptr<QApplication> qt_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
};

// The one application object of the program, set while a TApplication exists.
extern TApplication* Application;

// Connects a component's signal to a window's handler with the component as sender, guarded so that a
// failure inside the handler is reported and the window stays usable.
template <class Component, class Signal, class Form>
void Connect(Component* component, Signal signal, Form* form, void (Form::*handler)(QObject* Sender)) {
    QObject::connect(component, signal, form,
                     [component, form, handler] { Application->Guard([&] { (form->*handler)(component); }); });
}

// A file dropped onto the form goes to a window's handler with the form as sender, its path in the file system's
// encoding, guarded as Connect's handlers are. The components' own events: Connect in StdCtrls.h and Menus.h.
template <class Form>
void ConnectFileDrop(TForm* form, Form* handlerForm, void (Form::*handler)(TObject* Sender, const std::string& Path)) {
    form->OnFileDrop([form, handlerForm, handler](const std::string& path) {
        Application->Guard([&] { (handlerForm->*handler)(form, path); });
    });
}

} // namespace platform
