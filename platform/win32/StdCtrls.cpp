#include "StdCtrls.h"

#include "Buttons.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "Win32.h"

#include "platform/common/ComboTyping.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vsstyle.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace platform {

using namespace win32;

namespace {

void SelectFont(HDC dc, const TControl& control) {
    SelectObject(dc, static_cast<HFONT>(control.FontHandle()));
}

// The text's colour of a control, its own or the desktop's.
COLORREF TextColorOf(const TControl& control) {
    return control.HasColor() ? ColorRef(control.Color()) : GetSysColor(COLOR_BTNTEXT);
}

} // namespace

// ---- TButton ----------------------------------------------------------------------------------------------

TButton::TButton(TControl* parent, const std::string& caption) : TButton(parent, caption, BS_PUSHBUTTON) {}

TButton::TButton(TControl* parent, const std::string& caption, unsigned long style)
    : TControl(parent, L"BUTTON", caption, style | WS_TABSTOP) {
    id_ = GetDlgCtrlID(handle_);
}

void TButton::Click() {
    if (ModalResult != mrNone) {
        if (TForm* form = Form()) {
            form->SetModalResult(ModalResult);
        }
    }
    if (onClick_) {
        onClick_();
    }
}

void TButton::MarkDefault(bool on) {
    const LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE);
    if ((style & BS_TYPEMASK) == BS_OWNERDRAW) {
        return;
    }
    SendMessageW(handle_, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Notified(unsigned code) {
    if (code == BN_CLICKED) {
        Click();
    }
}

TSize TButton::Preferred() const {
    const TSize text = TextExtent(Text());
    return {text.width + 16, std::max(text.height + 10, 25)};
}

// ---- TStaticText ------------------------------------------------------------------------------------------

TStaticText::TStaticText(TControl* parent, const std::string& caption)
    : TControl(parent, WindowClass(), caption, 0), caption_(caption) {}

void TStaticText::SetAutoSize(bool on) {
    autoSize_ = on;
    Fit();
}

void TStaticText::Fit() {
    if (!autoSize_) {
        return;
    }
    const TSize size = Preferred();
    TRect bounds = Bounds();
    bounds.width = size.width;
    bounds.height = size.height;
    PlaceBounds(bounds);
}

void TStaticText::SetBevelKind(TBevelKind kind) {
    bevel_ = kind;
    InvalidateRect(handle_, nullptr, TRUE);
}

void TStaticText::SetCaption(const std::string& caption) {
    caption_ = caption;
    SetText(caption);
    Fit();
    InvalidateRect(handle_, nullptr, TRUE);
}

void TStaticText::SetWordWrap(bool on) {
    wordWrap_ = on;
    InvalidateRect(handle_, nullptr, TRUE);
}

void TStaticText::SetCentredVertically(bool on) {
    centred_ = on;
    InvalidateRect(handle_, nullptr, TRUE);
}

TSize TStaticText::Preferred() const {
    const TSize text = TextExtent(caption_);
    const int frame = bevel_ == TBevelKind::bkTile ? 8 : 0;
    return {text.width + frame, text.height + (bevel_ == TBevelKind::bkTile ? 4 : 0)};
}

int TStaticText::PreferredHeightAt(int width) const {
    return wordWrap_ ? TextExtent(caption_, width).height : Preferred().height;
}

bool TStaticText::Message(unsigned message, unsigned long long wParam, long long lParam, long long& result) {
    // Clicks go through to what is beneath; a link takes its own.
    if (message == WM_NCHITTEST) {
        result = HTTRANSPARENT;
        return true;
    }
    return TControl::Message(message, wParam, lParam, result);
}

void TStaticText::Paint(void* dcHandle, const TRect& shown) {
    HDC dc = static_cast<HDC>(dcHandle);
    RECT area{shown.left, shown.top, shown.Right(), shown.Bottom()};
    const int dpi = Dpi();
    if (bevel_ == TBevelKind::bkTile) {
        // A lowered outer and a raised inner edge: an etched frame; the text inset past it.
        DrawEdge(dc, &area, EDGE_ETCHED, BF_RECT);
        InflateRect(&area, -Scaled(2, dpi), -Scaled(2, dpi));
        area.left += Scaled(2, dpi);
    }
    SelectFont(dc, *this);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, IsWindowEnabled(handle_) ? TextColorOf(*this) : GetSysColor(COLOR_GRAYTEXT));
    const std::wstring text = Wide(caption_);
    UINT format = DT_NOPREFIX | DT_LEFT;
    if (wordWrap_) {
        format |= DT_WORDBREAK;
        if (centred_) {
            RECT measured = area;
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
            const LONG height = measured.bottom - measured.top;
            area.top += std::max<LONG>(0, (area.bottom - area.top - height) / 2);
        }
    } else {
        format |= DT_SINGLELINE;
        if (centred_ || bevel_ == TBevelKind::bkTile) {
            format |= DT_VCENTER;
        }
    }
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
}

// ---- TLabel -----------------------------------------------------------------------------------------------

TLabel::TLabel(TControl* parent, const std::string& caption) : TStaticText(parent, caption) {}

bool TLabel::Message(unsigned message, unsigned long long wParam, long long lParam, long long& result) {
    switch (message) {
    case WM_NCHITTEST:
        result = HTCLIENT;
        return true;
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        result = TRUE;
        return true;
    case WM_LBUTTONDOWN:
        pressed_ = true;
        SetCapture(handle_);
        result = 0;
        return true;
    case WM_LBUTTONUP: {
        const bool wasPressed = pressed_;
        pressed_ = false;
        ReleaseCapture();
        RECT area;
        GetClientRect(handle_, &area);
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (wasPressed && PtInRect(&area, at) && onClick_) {
            onClick_();
        }
        result = 0;
        return true;
    }
    default:
        return TStaticText::Message(message, wParam, lParam, result);
    }
}

// ---- TCheckBox -------------------------------------------------------------------------------------------

TCheckBox::TCheckBox(TControl* parent, const std::string& caption)
    : TControl(parent, L"BUTTON", caption, BS_AUTOCHECKBOX | WS_TABSTOP) {}

bool TCheckBox::Checked() const {
    return SendMessageW(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
    if (checked == Checked()) {
        return;
    }
    SendMessageW(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (onClick_) {
        onClick_();
    }
}

void TCheckBox::Notified(unsigned code) {
    if (code == BN_CLICKED && onClick_) {
        onClick_();
    }
}

TSize TCheckBox::Preferred() const {
    const TSize text = TextExtent(Text());
    return {text.width + 13 + 6, std::max(text.height, 13) + 2};
}

// ---- TComboBox --------------------------------------------------------------------------------------------

namespace {

constexpr UINT_PTR kFieldSubclass = 1;

// Keys typed into a combo box's field: the text before and after each edit goes to the combo box.
LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/, DWORD_PTR data) {
    const bool edits = message == WM_CHAR || message == WM_PASTE || message == WM_CUT || message == WM_CLEAR ||
                       (message == WM_KEYDOWN && wParam == VK_DELETE);
    if (!edits) {
        return DefSubclassProc(field, message, wParam, lParam);
    }
    const std::wstring before = [field] {
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
        return text;
    }();
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const LRESULT result = DefSubclassProc(field, message, wParam, lParam);
    std::wstring after(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    after.resize(static_cast<std::size_t>(GetWindowTextW(field, after.data(), static_cast<int>(after.size()))));
    if (after != before) {
        auto* combo = reinterpret_cast<TComboBox*>(data);
        Application->Guard([&] { combo->FieldEdited(before.size(), end - start); });
    }
    return result;
}

HWND FieldOf(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    return GetComboBoxInfo(combo, &info) ? info.hwndItem : nullptr;
}

DWORD ComboStyle(TComboBoxStyle style) {
    return (style == TComboBoxStyle::csDropDown ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST) | WS_VSCROLL |
           WS_TABSTOP;
}

} // namespace

TComboBox::TComboBox(TControl* parent, const std::vector<std::string>& items)
    : TControl(parent, L"COMBOBOX", "", ComboStyle(TComboBoxStyle::csDropDown)), items_(items) {
    Create(TComboBoxStyle::csDropDown);
}

TComboBox::~TComboBox() {
    if (HWND field = FieldOf(handle_)) {
        RemoveWindowSubclass(field, FieldProc, kFieldSubclass);
    }
}

void TComboBox::Create(TComboBoxStyle style) {
    style_ = style;
    for (const std::string& item : items_) {
        SendMessageW(handle_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
    }
    SendMessageW(handle_, CB_SETMINVISIBLE, kComboListLines, 0);
    SendMessageW(handle_, CB_SETCURSEL, items_.empty() ? -1 : 0, 0);
    reported_ = ItemIndex();
    if (style_ == TComboBoxStyle::csDropDown) {
        if (HWND field = FieldOf(handle_)) {
            SetWindowSubclass(field, FieldProc, kFieldSubclass, reinterpret_cast<DWORD_PTR>(this));
        }
    }
    Rescaled();
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    if (style == style_) {
        return;
    }
    // The system fixes a combo box's kind when it makes it: a new one takes the old one's place.
    const int index = ItemIndex();
    HWND old = handle_;
    if (HWND field = FieldOf(old)) {
        RemoveWindowSubclass(field, FieldProc, kFieldSubclass);
    }
    HWND parent = GetParent(old);
    const int id = GetDlgCtrlID(old);
    HWND made = CreateWindowExW(0, L"COMBOBOX", L"", ComboStyle(style) | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SetWindowPos(made, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RemovePropW(old, L"DotforgeControl");
    DestroyWindow(old);
    Attach(made);
    Create(style);
    SendMessageW(handle_, CB_SETCURSEL, index, 0);
    reported_ = ItemIndex();
}

void TComboBox::PlaceBounds(const TRect& bounds) {
    TControl::PlaceBounds(bounds);
    const int dpi = Dpi();
    const TRect shown = Scaled(bounds, dpi);
    // The field takes its height from the font unless told: told so that the field is the table's height.
    SendMessageW(handle_, CB_SETITEMHEIGHT, 0, Scaled(kComboItemHeight, dpi));
    int field = shown.height - 6;
    for (int tries = 0; tries < 3; ++tries) {
        SendMessageW(handle_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(field, 1));
        RECT frame;
        GetWindowRect(handle_, &frame);
        const int off = static_cast<int>(frame.bottom - frame.top) - shown.height;
        if (off == 0) {
            break;
        }
        field -= off;
    }
    // The window's height is the field's and the dropped list's together.
    const int list = kComboListLines * Scaled(kComboItemHeight, dpi) + 2;
    SetWindowPos(handle_, nullptr, shown.left, shown.top, shown.width, shown.height + list,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TComboBox::Rescaled() {
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    if (Bounds().width > 0) {
        PlaceBounds(Bounds());
    }
}

int TComboBox::ItemIndex() const {
    return static_cast<int>(SendMessageW(handle_, CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
    SendMessageW(handle_, CB_SETCURSEL, index, 0);
    Changed();
}

bool TComboBox::DroppedDown() const {
    return SendMessageW(handle_, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

void TComboBox::SetDroppedDown(bool dropped) {
    if (dropped != DroppedDown()) {
        ::SetFocus(handle_);
        SendMessageW(handle_, CB_SHOWDROPDOWN, dropped, 0);
    }
}

void TComboBox::Changed() {
    const int index = ItemIndex();
    if (index == reported_) {
        return;
    }
    reported_ = index;
    if (onChange_) {
        onChange_();
    }
}

void TComboBox::Notified(unsigned code) {
    if (code == CBN_SELCHANGE) {
        Changed();
    }
}

void TComboBox::FieldEdited(std::size_t lengthBefore, std::size_t selectedBefore) {
    HWND field = FieldOf(handle_);
    std::wstring typed(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    typed.resize(static_cast<std::size_t>(GetWindowTextW(field, typed.data(), static_cast<int>(typed.size()))));
    std::vector<std::wstring> items;
    for (const std::string& item : items_) {
        items.push_back(Wide(item));
    }
    const ComboEdit edit = TypedIntoCombo(
        items, typed, lengthBefore, selectedBefore, [](const std::wstring& item, const std::wstring& text) {
            return item.size() >= text.size() &&
                   CompareStringOrdinal(item.c_str(), static_cast<int>(text.size()), text.c_str(),
                                        static_cast<int>(text.size()), TRUE) == CSTR_EQUAL;
        });
    if (edit.index < 0) {
        DWORD caret = 0;
        SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
        SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowTextW(field, typed.c_str());
        SendMessageW(field, EM_SETSEL, caret, caret);
    } else {
        SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(edit.index), 0);
        // The caret stays after the typed text, the completed rest selected behind it.
        SendMessageW(field, EM_SETSEL, edit.selectionEnd, edit.selectionStart);
    }
    Changed();
}

TSize TComboBox::Preferred() const {
    int width = 0;
    for (const std::string& item : items_) {
        width = std::max(width, TextExtent(item).width);
    }
    return {width + 8 + GetSystemMetrics(SM_CXVSCROLL) * kDesignDpi / Dpi(), 21};
}

// ---- TBitBtn ----------------------------------------------------------------------------------------------

TBitmap BitmapFromXpm(const char* const* xpm) {
    int width = 0;
    int height = 0;
    int colours = 0;
    int perPixel = 0;
    std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel);
    std::map<std::string, std::array<std::uint8_t, 3>> table;
    for (int i = 1; i <= colours; ++i) {
        const std::string line = xpm[i];
        const std::string key = line.substr(0, static_cast<std::size_t>(perPixel));
        const std::size_t hash = line.find('#');
        std::array<std::uint8_t, 3> rgb{255, 0, 255};
        if (hash != std::string::npos) {
            unsigned value = 0;
            std::sscanf(line.c_str() + hash + 1, "%6x", &value);
            rgb = {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                   static_cast<std::uint8_t>(value)};
        }
        table[key] = rgb;
    }
    TBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const char* row = xpm[1 + colours + y];
        for (int x = 0; x < width; ++x) {
            const auto& rgb = table[std::string(row + x * perPixel, static_cast<std::size_t>(perPixel))];
            bitmap.rgb.insert(bitmap.rgb.end(), rgb.begin(), rgb.end());
        }
    }
    return bitmap;
}

TBitBtn::TBitBtn(TControl* parent, const std::string& caption) : TButton(parent, caption, BS_OWNERDRAW) {}

void TBitBtn::SetGlyph(const TBitmap& bitmap, int numGlyphs) {
    bitmap_ = bitmap;
    numGlyphs_ = std::max(numGlyphs, 1);
    InvalidateRect(handle_, nullptr, TRUE);
}

void TBitBtn::DrawItem(const void* drawItem) {
    const auto* item = static_cast<const DRAWITEMSTRUCT*>(drawItem);
    HDC dc = item->hDC;
    RECT area = item->rcItem;
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    const int dpi = Dpi();
    // The face of the desktop's push buttons, in its visual style where it has one.
    if (HTHEME theme = OpenThemeData(handle_, L"BUTTON")) {
        const int state = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : PBS_NORMAL;
        DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &area, nullptr);
        CloseThemeData(theme);
    } else {
        DrawFrameControl(dc, &area, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    }
    const int shift = pressed ? 1 : 0;

    // The glyph with its transparent colour in the button's face, beside the caption; both centred together.
    const int glyphWidth = bitmap_.width / numGlyphs_;
    dotforge::RgbImage glyph;
    if (glyphWidth > 0 && bitmap_.height > 0) {
        const int index = disabled && numGlyphs_ >= 2 ? 1 : 0;
        const dotforge::Rgb transparent = bitmap_.At(0, bitmap_.height - 1);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        glyph.width = glyphWidth;
        glyph.height = bitmap_.height;
        for (int y = 0; y < glyph.height; ++y) {
            for (int x = 0; x < glyphWidth; ++x) {
                dotforge::Rgb pixel = bitmap_.At(index * glyphWidth + x, y);
                if (pixel == transparent) {
                    pixel = {GetRValue(face), GetGValue(face), GetBValue(face)};
                }
                glyph.rgb.insert(glyph.rgb.end(), {pixel.red, pixel.green, pixel.blue});
            }
        }
    }
    SelectFont(dc, *this);
    const std::wstring caption = Wide(Text());
    RECT measured{};
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measured, DT_CALCRECT | DT_SINGLELINE);
    const int textWidth = static_cast<int>(measured.right - measured.left);
    const int glyphShown = Scaled(glyph.width, dpi);
    const int glyphHigh = Scaled(glyph.height, dpi);
    const int gap = glyph.width > 0 ? Scaled(4, dpi) : 0;
    const int total = glyphShown + gap + textWidth;
    const int left = static_cast<int>(area.left + (area.right - area.left - total) / 2) + shift;
    const int middle = static_cast<int>((area.top + area.bottom) / 2) + shift;
    if (glyph.width > 0) {
        DrawRgb(dc, glyph, {left, middle - glyphHigh / 2, glyphShown, glyphHigh});
    }
    SetBkMode(dc, TRANSPARENT);
    RECT text{left + glyphShown + gap, area.top + shift, area.right, area.bottom + shift};
    if (disabled) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else {
        SetTextColor(dc, TextColorOf(*this));
    }
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (item->itemState & ODS_FOCUS) {
        RECT focus = item->rcItem;
        InflateRect(&focus, -Scaled(4, dpi), -Scaled(4, dpi));
        DrawFocusRect(dc, &focus);
    }
}

// ---- Graphics ---------------------------------------------------------------------------------------------

TFont SansSerif(int pixelHeight, bool bold, bool underline) {
    return {"MS Sans Serif", pixelHeight, bold, underline};
}

void SetFontColor(TControl* control, const TColor& color) {
    control->PlaceColor(color);
}

TColor WindowTextColor() {
    const COLORREF colour = GetSysColor(COLOR_WINDOWTEXT);
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

} // namespace platform
