#include "Menus.h"

namespace platform {

QKeySequence ShortCut(char key, unsigned shift) {
    Qt::KeyboardModifiers modifiers;
    if (shift & ssShift) {
        modifiers |= Qt::ShiftModifier;
    }
    if (shift & ssCtrl) {
        modifiers |= Qt::ControlModifier;
    }
    if (shift & ssAlt) {
        modifiers |= Qt::AltModifier;
    }
    // Qt's codes of the ASCII capitals and digits are those characters.
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

TMainMenu* NewMainMenu(TForm& form) {
    return new TMainMenu(&form);
}

TMenuItem* AddSubmenu(TMainMenu* bar, const char* caption) {
    auto* menu = new QMenu(QString::fromUtf8(caption), bar);
    bar->addAction(menu->menuAction());
    return menu->menuAction();
}

TMenuItem* AddItem(TMenuItem* submenu, const char* caption, const QKeySequence& shortcut) {
    QAction* item = submenu->menu()->addAction(QString::fromUtf8(caption));
    item->setShortcut(shortcut);
    return item;
}

TMenuItem* AddSeparator(TMenuItem* submenu) {
    return submenu->menu()->addSeparator();
}

TMenuItem* AddItem(TMainMenu* bar, const char* caption) {
    return bar->addAction(QString::fromUtf8(caption));
}

} // namespace platform
