// The main menu: a menu bar whose items are actions; an item with a submenu carries it as its menu.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace platform {

using TMainMenu = QMenuBar;
using TMenuItem = QAction;

// A shortcut as a key and its modifiers, e.g. ShortCut(Qt::Key_S, Qt::ControlModifier) for Ctrl+S.
inline QKeySequence ShortCut(Qt::Key key, Qt::KeyboardModifiers shift) {
    return QKeySequence(shift | key);
}

} // namespace platform
