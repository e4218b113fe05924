// The main menu: a menu bar whose items are actions; an item with a submenu carries it as its menu.
#pragma once

#include "Forms.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace platform {

using TMainMenu = QMenuBar;
using TMenuItem = QAction;

// The modifiers of a shortcut.
enum TShiftState : unsigned { ssNone = 0, ssShift = 1, ssCtrl = 2, ssAlt = 4 };

// A shortcut as a key and its modifiers, e.g. ShortCut('S', ssCtrl) for Ctrl+S; the key an ASCII capital letter
// or digit.
QKeySequence ShortCut(char key, unsigned shift);

// A new menu bar of a form, empty; the form shows it once given it with SetMenu.
TMainMenu* NewMainMenu(TForm& form);
// An item of the bar with a menu of its own, and the items of that menu, in the order added. A caption's "&"
// marks its access key.
TMenuItem* AddSubmenu(TMainMenu* bar, const char* caption);
TMenuItem* AddItem(TMenuItem* submenu, const char* caption, const QKeySequence& shortcut = {});
TMenuItem* AddSeparator(TMenuItem* submenu);
// An item of the bar without a menu, which runs its command straight from the bar.
TMenuItem* AddItem(TMainMenu* bar, const char* caption);

// A menu item's command goes to a window's handler, with the item as sender (Forms.h's Connect).
template <class Form> void Connect(TMenuItem* item, Form* form, void (Form::*handler)(TObject* Sender)) {
    Connect(item, &QAction::triggered, form, handler);
}

} // namespace platform
