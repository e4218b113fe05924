#include "Menus.h"

#include "Win32.h"

namespace platform {

TShortCut ShortCut(char key, unsigned shift) {
    return {key, shift};
}

std::string ShortCutText(TShortCut shortcut) {
    std::string text;
    if (shortcut.shift & ssCtrl) {
        text += "Ctrl+";
    }
    if (shortcut.shift & ssShift) {
        text += "Shift+";
    }
    if (shortcut.shift & ssAlt) {
        text += "Alt+";
    }
    return text + shortcut.key;
}

TMenuItem::TMenuItem(TMainMenu* bar, int id, std::string caption, TShortCut shortcut)
    : TObject(bar), bar_(bar), id_(id), caption_(std::move(caption)), shortcut_(shortcut) {}

TMenuItem::~TMenuItem() = default;

TMainMenu::TMainMenu(TForm& form) : TObject(&form), form_(form), bar_(CreateMenu()) {}

TMainMenu::~TMainMenu() {
    // A bar the form shows goes with the form's window; one it never showed goes here.
    if (GetMenu(form_.WindowHandle()) != bar_) {
        DestroyMenu(bar_);
    }
}

TMenuItem* TMainMenu::Find(int id) const {
    for (TMenuItem* item : items_) {
        if (item->Id() == id) {
            return item;
        }
    }
    return nullptr;
}

TMenuItem* TMainMenu::NewItem(const char* caption, TShortCut shortcut) {
    auto* item = new TMenuItem(this, form_.NextControlId(), caption, shortcut);
    items_.push_back(item);
    return item;
}

TMainMenu* NewMainMenu(TForm& form) {
    return new TMainMenu(form);
}

TMenuItem* AddSubmenu(TMainMenu* bar, const char* caption) {
    TMenuItem* item = bar->NewItem(caption, {});
    HMENU menu = CreatePopupMenu();
    item->SetSubmenu(menu);
    AppendMenuW(bar->MenuHandle(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu), Wide(caption).c_str());
    return item;
}

TMenuItem* AddItem(TMenuItem* submenu, const char* caption, TShortCut shortcut) {
    TMainMenu* bar = submenu->Bar();
    TMenuItem* item = bar->NewItem(caption, shortcut);
    // The shortcut's name at the item's right edge.
    const std::string shown = shortcut.key ? std::string(caption) + "\t" + ShortCutText(shortcut) : caption;
    AppendMenuW(submenu->Submenu(), MF_STRING, static_cast<UINT_PTR>(item->Id()), Wide(shown).c_str());
    return item;
}

TMenuItem* AddSeparator(TMenuItem* submenu) {
    TMenuItem* item = submenu->Bar()->NewItem("", {});
    AppendMenuW(submenu->Submenu(), MF_SEPARATOR, 0, nullptr);
    return item;
}

TMenuItem* AddItem(TMainMenu* bar, const char* caption) {
    TMenuItem* item = bar->NewItem(caption, {});
    AppendMenuW(bar->MenuHandle(), MF_STRING, static_cast<UINT_PTR>(item->Id()), Wide(caption).c_str());
    return item;
}

} // namespace platform
