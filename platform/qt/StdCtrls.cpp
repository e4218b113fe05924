#include "StdCtrls.h"

#include "Forms.h"

#include "platform/common/ComboTyping.h"
#include "platform/common/Geometry.h"

#include <QAbstractItemView>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace platform {

namespace {

class FixedHeightDelegate final : public QStyledItemDelegate {
public:
    FixedHeightDelegate(QObject* parent, int height) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

// The keypad's Enter carries KeypadModifier, so that flag is masked out; Ctrl+Enter or Shift+Enter
// does not count.
bool IsEnter(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Whether a key is the shortcut of a menu item of the control's window. Such keys belong to the menu even
// while a text field has the focus, so Ctrl+X runs its menu item rather than cutting text.
bool IsMenuKey(const QWidget* control, const QKeyEvent* event) {
    const QKeySequence pressed(event->keyCombination());
    for (const QAction* action : control->window()->findChildren<QAction*>()) {
        // A disabled action does not claim its key, which then stays with the text field.
        if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
            return true;
        }
    }
    return false;
}

} // namespace

// ---- TButton ----------------------------------------------------------------------------------------------

TButton::TButton(QWidget* parent, const QString& caption) : QPushButton(caption, parent) {
    setAutoDefault(false);
    // Runs for mouse, Space and Enter alike. ModalResult is read at the click, so it may be set
    // after construction.
    connect(this, &QPushButton::clicked, this, [this] {
        if (ModalResult == mrNone) {
            return;
        }
        if (auto* form = qobject_cast<TForm*>(window())) {
            form->SetModalResult(ModalResult);
        }
    });
}

void TButton::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(event)) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// ---- TStaticText ------------------------------------------------------------------------------------------

TStaticText::TStaticText(QWidget* parent, const QString& caption) : QLabel(parent) {
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetCaption(caption);
}

void TStaticText::SetAutoSize(bool on) {
    autoSize_ = on;
    if (autoSize_) {
        adjustSize();
    }
}

void TStaticText::SetBevelKind(TBevelKind kind) {
    if (kind == TBevelKind::bkTile) {
        // A lowered outer and a raised inner edge: an etched frame.
        setFrameStyle(QFrame::Box | QFrame::Sunken);
        setLineWidth(1);
        setMidLineWidth(0);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setIndent(2);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

void TStaticText::SetCaption(const QString& caption) {
    setText(caption);
    if (autoSize_) {
        adjustSize();
    }
}

void TStaticText::SetCentredVertically(bool on) {
    setAlignment(Qt::AlignLeft | (on ? Qt::AlignVCenter : Qt::AlignTop));
}

// ---- TLabel -----------------------------------------------------------------------------------------------

TLabel::TLabel(QWidget* parent, const QString& caption) : TStaticText(parent, caption) {
    setCursor(Qt::PointingHandCursor);
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    // Set anew on each press, so pressing another button in between cancels the pending click.
    pressed_ = event->button() == Qt::LeftButton;
    TStaticText::mousePressEvent(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    TStaticText::mouseReleaseEvent(event);
    if (click) {
        emit Click();
    }
}

// ---- TCheckBox -------------------------------------------------------------------------------------------

TCheckBox::TCheckBox(QWidget* parent, const QString& caption) : QCheckBox(caption, parent) {}

// ---- TComboBox --------------------------------------------------------------------------------------------

TComboBox::TComboBox(QWidget* parent, const QStringList& items) : QComboBox(parent) {
    SetStyle(TComboBoxStyle::csDropDown);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(kComboListLines);
    setItemDelegate(new FixedHeightDelegate(this, kComboItemHeight));
    addItems(items);
    setCurrentIndex(items.isEmpty() ? -1 : 0);
}

namespace {

QStringList ItemList(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& item : items) {
        list << QString::fromStdString(item);
    }
    return list;
}

} // namespace

TComboBox::TComboBox(QWidget* parent, const std::vector<std::string>& items) : TComboBox(parent, ItemList(items)) {}

void TComboBox::SetItemIndex(int index) {
    setCurrentIndex(index);
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    // Turning editing on creates a line edit with Qt's own completer, so the settings below must
    // come after it. A plain list has no line edit: lineEdit() is then null.
    setEditable(style == TComboBoxStyle::csDropDown);
    if (isEditable()) {
        // Completion and the selection index are kept by TextEdited alone; typed text never becomes an item.
        setCompleter(nullptr);
        lineEdit()->setAcceptDrops(false);
    }
}

bool TComboBox::DroppedDown() const {
    return view()->isVisible();
}

void TComboBox::SetDroppedDown(bool dropped) {
    if (dropped == DroppedDown()) {
        return;
    }
    if (dropped) {
        showPopup();
    } else {
        hidePopup();
    }
}

bool TComboBox::event(QEvent* event) {
    // Qt sends ShortcutOverride to the focused widget before it runs a shortcut, and a text field
    // accepts it to keep its editing keys. Leaving it ignored lets the menu action have the key.
    if (event->type() == QEvent::ShortcutOverride && IsMenuKey(this, static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return false;
    }
    return QComboBox::event(event);
}

void TComboBox::keyPressEvent(QKeyEvent* event) {
    if (!isEditable()) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // Taken before the base class edits the field; the selected length counts because typing
    // replaces the selection.
    const QString before = lineEdit()->text();
    const int selectedBefore = static_cast<int>(lineEdit()->selectedText().size());
    const int indexBefore = currentIndex();
    QComboBox::keyPressEvent(event);
    // Keys that move the selection (arrows, Page Up and Down) set the text from the item; only an edit of
    // the text by itself is matched against the items.
    if (currentIndex() == indexBefore && lineEdit()->text() != before) {
        TextEdited(before, selectedBefore);
    }
}

void TComboBox::TextEdited(const QString& before, int selectedBefore) {
    const QString typed = lineEdit()->text();
    QStringList items;
    for (int i = 0; i < count(); ++i) {
        items << itemText(i);
    }
    const ComboEdit edit = TypedIntoCombo(
        items, typed, static_cast<std::size_t>(before.size()), static_cast<std::size_t>(selectedBefore),
        [](const QString& item, const QString& text) { return item.startsWith(text, Qt::CaseInsensitive); });
    if (edit.index < 0) {
        SelectKeepingText(-1);
        return;
    }
    const QString item = itemText(edit.index);
    setCurrentIndex(edit.index);
    lineEdit()->setText(item);
    // The cursor stays after the typed text, the completed rest selected behind it.
    lineEdit()->setSelection(static_cast<int>(edit.selectionEnd),
                             static_cast<int>(edit.selectionStart) - static_cast<int>(edit.selectionEnd));
}

// Changing the index makes QComboBox write that item's text into the field, which for -1 empties
// it. The text is put back first, then the cursor, which setText moves to the end.
void TComboBox::SelectKeepingText(int index) {
    const QString text = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    setCurrentIndex(index);
    if (lineEdit()->text() != text) {
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(cursor);
    }
}

} // namespace platform
