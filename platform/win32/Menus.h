// The main menu: a menu bar whose items are commands; an item with a submenu carries it.
#pragma once

#include "Forms.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The modifiers of a shortcut.
enum TShiftState : unsigned { ssNone = 0, ssShift = 1, ssCtrl = 2, ssAlt = 4 };

// A shortcut as a key (an ASCII capital letter or digit) and its modifiers; no key for none.
struct TShortCut {
    char key = 0;
    unsigned shift = ssNone;
};
TShortCut ShortCut(char key, unsigned shift);

class TMainMenu;

class TMenuItem : public TObject {
public:
    TMenuItem(TMainMenu* bar, int id, std::string caption, TShortCut shortcut);
    ~TMenuItem() override;

    int Id() const { return id_; }
    const std::string& Caption() const { return caption_; }
    TShortCut Shortcut() const { return shortcut_; }
    HMENU__* Submenu() const { return submenu_; }
    TMainMenu* Bar() const { return bar_; }
    void SetSubmenu(HMENU__* submenu) { submenu_ = submenu; }

    void OnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
    void Click() const {
        if (onClick_) {
            onClick_();
        }
    }

private:
    TMainMenu* bar_;
    int id_;
    std::string caption_;
    TShortCut shortcut_;
    HMENU__* submenu_ = nullptr;
    std::function<void()> onClick_;
};

class TMainMenu : public TObject {
public:
    explicit TMainMenu(TForm& form);
    ~TMainMenu() override;

    HMENU__* MenuHandle() const { return bar_; }
    TForm& Owner() const { return form_; }
    // Every item, of the bar and of its submenus, in the order added.
    const std::vector<TMenuItem*>& Items() const { return items_; }
    TMenuItem* Find(int id) const;
    TMenuItem* NewItem(const char* caption, TShortCut shortcut);

private:
    TForm& form_;
    HMENU__* bar_;
    std::vector<TMenuItem*> items_;
};

// A new menu bar of a form, empty; the form shows it once given it with SetMenu.
TMainMenu* NewMainMenu(TForm& form);
// An item of the bar with a menu of its own, and the items of that menu, in the order added. A caption's "&"
// marks its access key.
TMenuItem* AddSubmenu(TMainMenu* bar, const char* caption);
TMenuItem* AddItem(TMenuItem* submenu, const char* caption, TShortCut shortcut = {});
TMenuItem* AddSeparator(TMenuItem* submenu);
// An item of the bar without a menu, which runs its command straight from the bar.
TMenuItem* AddItem(TMainMenu* bar, const char* caption);

// The text a menu shows for a shortcut, e.g. "Ctrl+S".
std::string ShortCutText(TShortCut shortcut);

// A menu item's command goes to a window's handler, with the item as sender.
template <class Form> void Connect(TMenuItem* item, Form* form, void (Form::*handler)(TObject* Sender)) {
    item->OnClick(Handler(item, form, handler));
}

} // namespace platform
