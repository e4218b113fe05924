// The application object, the window base class that the program's two windows derive from, and what every
// control of a window shares: over the Win32 API (user32, gdi32). Texts are UTF-8 here and UTF-16 to the system;
// positions and sizes are the design's, at 96 dots per inch, scaled to the density of the window's screen.
#pragma once

#include "platform/common/Geometry.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The system's handle types, named without the system's headers: the window units never see them.
struct HWND__;
struct HMENU__;
struct HACCEL__;

namespace dotforge {
class Exception;
}

namespace platform {

using Handle = HWND__*;

class TForm;
class TMainMenu;
class TMenuItem;

// Any component of a window. A component made with an owner belongs to it and goes when it goes.
class TObject {
public:
    explicit TObject(TObject* owner = nullptr);
    virtual ~TObject();
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

protected:
    // Deletes the components owned, the last made first.
    void DestroyOwned();

private:
    TObject* owner_ = nullptr;
    std::vector<TObject*> owned_;
};

// A face by its name and its character height in the design's pixels.
struct TFont {
    std::string face;
    int pixelHeight = 11;
    bool bold = false;
    bool underline = false;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// A plain RGB colour.
struct TColor {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    friend bool operator==(const TColor&, const TColor&) = default;
};

// A window of the system: a control on a form, or a form itself.
class TControl : public TObject {
public:
    ~TControl() override;

    Handle WindowHandle() const { return handle_; }
    TControl* Parent() const { return parent_; }
    // The form the control stands on; a form's own is itself.
    TForm* Form() const;

    // The design's place on the parent, and the font and text colour.
    const TRect& Bounds() const { return bounds_; }
    const TFont& Font() const { return font_; }
    bool HasColor() const { return hasColor_; }
    TColor Color() const { return color_; }

    virtual void PlaceBounds(const TRect& bounds);
    void PlaceFont(const TFont& font);
    void PlaceColor(TColor color);

    // The density of the control's screen, in dots per inch.
    int Dpi() const;
    // The system's font of the control at its density.
    void* FontHandle() const;
    // The control's text as the user reads it.
    std::string Text() const;
    void SetText(const std::string& text);

    // For the layer: what the control does with a notification its parent received (WM_COMMAND's code), its own
    // messages (when of the layer's own window classes), the colour of a standard control, owner drawing.
    virtual void Notified(unsigned /*code*/) {}
    virtual bool Message(unsigned message, unsigned long long wParam, long long lParam, long long& result);
    // Draws the control's face onto a device context (HDC) already filled with the face colour; `area` is its
    // client area in the screen's pixels. Only the layer's own windows are painted so.
    virtual void Paint(void* /*dc*/, const TRect& /*area*/) {}
    virtual void DrawItem(const void* /*drawItem*/) {}
    // Brought to a new density: places and fonts again.
    virtual void Rescaled();
    // The size the control takes for its content, in the design's pixels.
    virtual TSize Preferred() const;
    virtual int PreferredHeightAt(int /*width*/) const { return Preferred().height; }

    const std::vector<TControl*>& Children() const { return children_; }

protected:
    // A control of a system window class (or the layer's own) on a parent.
    TControl(TControl* parent, const wchar_t* windowClass, const std::string& text, unsigned long style,
             unsigned long exStyle = 0);
    // A form: a window of its own, owned by another form or by none.
    explicit TControl(TForm* owner);
    void Attach(Handle handle);
    // The text's extent in the control's font, in the design's pixels; `width` > 0 wraps it at that width.
    TSize TextExtent(const std::string& text, int width = 0) const;

    Handle handle_ = nullptr;

private:
    TControl* parent_ = nullptr;
    std::vector<TControl*> children_;
    TRect bounds_;
    TFont font_;
    bool hasColor_ = false;
    TColor color_;
};

// The control behind a system window; null for windows not of this layer.
TControl* ControlOf(Handle handle);

// Declared alike by both layers.
#include "platform/common/ControlCalls.h"

class TButton;

class TForm : public TControl {
public:
    explicit TForm(TControl* owner = nullptr);
    ~TForm() override;

    // Controls stand on this area, in pixels from its top-left corner; the menu bar is above it.
    TControl* ClientArea() { return this; }
    void SetCaption(const std::string& caption);
    // The order in which Tab moves the focus among the controls.
    void SetTabOrder(std::initializer_list<TControl*> controls);
    // Set the border style first: a dialog border fixes the window at this size.
    void SetBorderStyle(TBorderStyle style);
    void SetClientSize(int width, int height);
    TSize ClientSize() const;
    // The user cannot make the area below the menu bar smaller than this.
    void SetMinimumClientSize(TSize size) { minimumClient_ = size; }
    void SetMenu(TMainMenu* menu);
    TMainMenu* Menu() const { return menu_; }

    void SetPosition(TPosition position) { position_ = position; }
    TPosition Position() const { return position_; }

    // Enter presses this button wherever the focus is. None by default.
    void SetDefaultButton(TButton* button);
    TButton* DefaultButton() const { return defaultButton_; }

    // Dropping exactly one file whose name matches a pattern calls the drop handler; nothing else is taken.
    void AcceptFileDrops(const std::vector<std::string>& patterns);
    void OnFileDrop(std::function<void(const std::string& path)> handler) { dropHandler_ = std::move(handler); }

    // The window with its frame, and the screen area (less the desktop's bars) of the screen it stands on, in the
    // screen's pixels.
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

    // For the layer: the menu's keys, the command of a menu item, the density's change.
    HACCEL__* Accelerators() const { return accelerators_; }
    bool Message(unsigned message, unsigned long long wParam, long long lParam, long long& result) override;
    int FormDpi() const { return dpi_; }
    int NextControlId() { return nextId_++; }

protected:
    // Called each time the window is shown, and when its client area takes a new size.
    virtual void FormShow() {}
    virtual void FormResize() {}

private:
    void Command(int id, int code, Handle from);
    void DpiChanged(int dpi, const void* suggested);
    void Dropped(void* drop);
    TSize OuterSize(TSize client) const;

    TMainMenu* menu_ = nullptr;
    HACCEL__* accelerators_ = nullptr;
    TButton* defaultButton_ = nullptr;
    std::vector<std::string> dropPatterns_;
    std::function<void(const std::string&)> dropHandler_;
    TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
    TPosition position_ = TPosition::poDesigned;
    TSize designClient_{};
    TSize minimumClient_{};
    bool shownBefore_ = false;
    TPoint lastPosition_;
    int modalResult_ = mrNone;
    bool inModal_ = false;
    bool escapeCloses_ = false;
    int dpi_ = kDesignDpi;
    int nextId_ = 100;
};

class TApplication {
public:
    TApplication(int& argc, char** argv);
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The program's icon, the resource MAINICON, for every window.
    void Initialize();

    // Builds a window; the first one built becomes the main window, whose closing ends Run. When building
    // fails, the reference stays null and the failure goes on to the caller.
    template <class Form> void CreateForm(Form*& reference) {
        reference = nullptr;
        auto form = std::make_unique<Form>();
        Form* raw = form.get();
        Adopt(std::unique_ptr<TForm>(std::move(form)));
        reference = raw;
    }

    // Shows the main window and runs the message loop until the main window is closed; returns the loop's
    // exit code, 0.
    int Run();
    void Terminate();

    // Call inside a catch block: shows the caught failure in the default error box and returns.
    void HandleException() noexcept;
    // The default error box: the message with its full stop, under the title, error icon, one OK button.
    void ShowException(const dotforge::Exception& failure);

    // Runs a handler so that nothing it throws unwinds through the system: failures reach the default error box.
    template <class Body> void Guard(Body&& body) noexcept {
        try {
            std::forward<Body>(body)();
        } catch (...) {
            HandleException();
        }
    }

    // The executable's file name without its extension.
    std::string Title() const;
    TForm* MainForm() const { return mainForm_; }
    void* Icon() const { return icon_; }
    // Destroys every window built by CreateForm, the last one first.
    void DestroyForms();

    // Runs the messages until `done` says so or the program is ended; false when it was ended.
    bool RunUntil(const std::function<bool()>& done);

private:
    void Adopt(std::unique_ptr<TForm> form);

    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    void* icon_ = nullptr;
    bool quit_ = false;
};

// The one application object of the program, set while a TApplication exists.
extern TApplication* Application;

// A file dropped onto the form goes to a window's handler with the form as sender, its path in UTF-8, guarded.
template <class Form>
void ConnectFileDrop(TForm* form, Form* handlerForm, void (Form::*handler)(TObject* Sender, const std::string& Path)) {
    form->OnFileDrop([form, handlerForm, handler](const std::string& path) {
        Application->Guard([&] { (handlerForm->*handler)(form, path); });
    });
}

// A handler of a window for an event of a component, with the component as sender, guarded.
template <class Component, class Form>
std::function<void()> Handler(Component* component, Form* form, void (Form::*handler)(TObject* Sender)) {
    return [component, form, handler] { Application->Guard([&] { (form->*handler)(component); }); };
}

// UTF-16 for the system, UTF-8 from it.
std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

} // namespace platform
