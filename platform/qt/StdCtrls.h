// The standard controls: push button, static text, the static text that acts as a link, the editable
// drop-down combo box (or a plain drop-down list), and the check box.
#pragma once

#include "Forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

namespace platform {

class TButton : public QPushButton {
    Q_OBJECT
public:
    TButton(QWidget* parent, const QString& caption);
    TButton(QWidget* parent, const char* caption) : TButton(parent, QString::fromUtf8(caption)) {}

    // When not mrNone, a click also gives the button's window this modal result.
    int ModalResult = 0;

protected:
    // Enter presses the focused button, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
};

enum class TBevelKind { bkNone, bkTile };

// Text that takes no keyboard focus. Shown as plain text: a path is never read as markup or mnemonics.
class TStaticText : public QLabel {
    Q_OBJECT
public:
    TStaticText(QWidget* parent, const QString& caption = {});
    TStaticText(QWidget* parent, const char* caption) : TStaticText(parent, QString::fromUtf8(caption)) {}

    // When on, the control takes the size of its text whenever the text changes.
    void SetAutoSize(bool on);
    void SetBevelKind(TBevelKind kind);
    void SetCaption(const QString& caption);
    void SetCaption(const std::string& caption) { SetCaption(QString::fromStdString(caption)); }
    void SetCaption(const char* caption) { SetCaption(QString::fromUtf8(caption)); }
    QString Caption() const { return text(); }
    // Long captions break into lines at the control's width.
    void SetWordWrap(bool on) { setWordWrap(on); }
    // The caption in the middle of the control's height rather than at its top.
    void SetCentredVertically(bool on);

private:
    bool autoSize_ = false;
};

// A static text that reports a click: pressed and released over it with the left button.
class TLabel : public TStaticText {
    Q_OBJECT
public:
    // The pointer becomes a hand over it.
    TLabel(QWidget* parent, const QString& caption);
    TLabel(QWidget* parent, const char* caption) : TLabel(parent, QString::fromUtf8(caption)) {}

signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// A box the user ticks on and off; Space and a click toggle it.
class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    TCheckBox(QWidget* parent, const QString& caption);
    TCheckBox(QWidget* parent, const char* caption) : TCheckBox(parent, QString::fromUtf8(caption)) {}
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
};

enum class TComboBoxStyle {
    csDropDown,     // an editable text field over the list
    csDropDownList, // only the list's items can be chosen
};

// A drop-down list with an editable text field. Typing selects the first item that begins with the typed
// text (any case) and completes the rest, selected; editing that leaves no item selected, such as deleting
// with Backspace, sets the selection index to -1 and keeps the text as it stands.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    TComboBox(QWidget* parent, const QStringList& items);
    TComboBox(QWidget* parent, const std::vector<std::string>& items);

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);
    void SetStyle(TComboBoxStyle style);
    bool DroppedDown() const;
    void SetDroppedDown(bool dropped);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TextEdited(const QString& before, int selectedBefore);
    void SelectKeepingText(int index);
};

// The handlers of the window units: a button's click, a link's click, a check box's toggle, a combo box's change
// of selection, each with the control as sender (Forms.h's Connect).
template <class Form> void Connect(TButton* control, Form* form, void (Form::*handler)(TObject* Sender)) {
    Connect(control, &QPushButton::clicked, form, handler);
}
template <class Form> void Connect(TLabel* control, Form* form, void (Form::*handler)(TObject* Sender)) {
    Connect(control, &TLabel::Click, form, handler);
}
template <class Form> void Connect(TCheckBox* control, Form* form, void (Form::*handler)(TObject* Sender)) {
    Connect(control, &QCheckBox::toggled, form, handler);
}
template <class Form> void Connect(TComboBox* control, Form* form, void (Form::*handler)(TObject* Sender)) {
    Connect(control, &QComboBox::currentIndexChanged, form, handler);
}

} // namespace platform
