// The standard controls: push button, static text, the static text that acts as a link, the editable
// drop-down combo box (or a plain drop-down list), and the check box.
#pragma once

#include "Forms.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

class TButton : public TControl {
public:
    TButton(TControl* parent, const std::string& caption);
    TButton(TControl* parent, const char* caption) : TButton(parent, std::string(caption)) {}

    // When not mrNone, a click also gives the button's window this modal result.
    int ModalResult = 0;

    // Pressed by the user, or by the program.
    void Click();
    void OnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
    int Id() const { return id_; }
    // Drawn as the window's default button, or not.
    void MarkDefault(bool on);

    void Notified(unsigned code) override;
    TSize Preferred() const override;

protected:
    TButton(TControl* parent, const std::string& caption, unsigned long style);

private:
    int id_;
    std::function<void()> onClick_;
};

enum class TBevelKind { bkNone, bkTile };

// Text that takes no keyboard focus, drawn by the layer. Shown as plain text: a path is never read as mnemonics.
class TStaticText : public TControl {
public:
    TStaticText(TControl* parent, const std::string& caption = {});
    TStaticText(TControl* parent, const char* caption) : TStaticText(parent, std::string(caption)) {}

    // When on, the control takes the size of its text whenever the text changes.
    void SetAutoSize(bool on);
    void SetBevelKind(TBevelKind kind);
    TBevelKind BevelKind() const { return bevel_; }
    void SetCaption(const std::string& caption);
    std::string Caption() const { return caption_; }
    // Long captions break into lines at the control's width.
    void SetWordWrap(bool on);
    // The caption in the middle of the control's height rather than at its top.
    void SetCentredVertically(bool on);

    bool Message(unsigned message, unsigned long long wParam, long long lParam, long long& result) override;
    void Paint(void* dc, const TRect& area) override;
    TSize Preferred() const override;
    int PreferredHeightAt(int width) const override;

private:
    void Fit();

    std::string caption_;
    bool autoSize_ = false;
    bool wordWrap_ = false;
    bool centred_ = false;
    TBevelKind bevel_ = TBevelKind::bkNone;
};

// A static text that reports a click: pressed and released over it with the left button. The pointer becomes a
// hand over it.
class TLabel : public TStaticText {
public:
    TLabel(TControl* parent, const std::string& caption);
    TLabel(TControl* parent, const char* caption) : TLabel(parent, std::string(caption)) {}

    void OnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
    bool Message(unsigned message, unsigned long long wParam, long long lParam, long long& result) override;

private:
    bool pressed_ = false;
    std::function<void()> onClick_;
};

// A box the user ticks on and off; Space and a click toggle it.
class TCheckBox : public TControl {
public:
    TCheckBox(TControl* parent, const std::string& caption);
    TCheckBox(TControl* parent, const char* caption) : TCheckBox(parent, std::string(caption)) {}
    bool Checked() const;
    void SetChecked(bool checked);

    void OnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
    void Notified(unsigned code) override;
    TSize Preferred() const override;

private:
    std::function<void()> onClick_;
};

enum class TComboBoxStyle {
    csDropDown,     // an editable text field over the list
    csDropDownList, // only the list's items can be chosen
};

// A drop-down list with an editable text field. Typing selects the first item that begins with the typed
// text (any case) and completes the rest, selected; editing that leaves no item selected, such as deleting
// with Backspace, sets the selection index to -1 and keeps the text as it stands.
class TComboBox : public TControl {
public:
    TComboBox(TControl* parent, const std::vector<std::string>& items);
    ~TComboBox() override;

    int ItemIndex() const;
    void SetItemIndex(int index);
    void SetStyle(TComboBoxStyle style);
    bool DroppedDown() const;
    void SetDroppedDown(bool dropped);
    // The text of the field, and of an item.
    std::string FieldText() const { return Text(); }
    int Count() const { return static_cast<int>(items_.size()); }

    // Called when the selection index changes, by the user or by typing.
    void OnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

    // For the layer: a key typed into the field, from its subclass.
    void FieldEdited(std::size_t lengthBefore, std::size_t selectedBefore);
    void Notified(unsigned code) override;
    TSize Preferred() const override;
    void Rescaled() override;
    void PlaceBounds(const TRect& bounds) override;

private:
    void Create(TComboBoxStyle style);
    void Changed();

    std::vector<std::string> items_;
    TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
    int reported_ = -1;
    std::function<void()> onChange_;
};

// The handlers of the window units: a button's click, a link's click, a check box's toggle, a combo box's change
// of selection, each with the control as sender, guarded.
template <class Form> void Connect(TButton* control, Form* form, void (Form::*handler)(TObject* Sender)) {
    control->OnClick(Handler(control, form, handler));
}
template <class Form> void Connect(TLabel* control, Form* form, void (Form::*handler)(TObject* Sender)) {
    control->OnClick(Handler(control, form, handler));
}
template <class Form> void Connect(TCheckBox* control, Form* form, void (Form::*handler)(TObject* Sender)) {
    control->OnClick(Handler(control, form, handler));
}
template <class Form> void Connect(TComboBox* control, Form* form, void (Form::*handler)(TObject* Sender)) {
    control->OnChange(Handler(control, form, handler));
}

} // namespace platform
