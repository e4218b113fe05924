#include "Forms.h"

#include "Buttons.h"
#include "Dialogs.h"
#include "Graphics.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Win32.h"

#include "core/errors.h"
#include "core/io/wide_path.h"
#include "platform/common/Failures.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <exception>
#include <map>
#include <tuple>

namespace platform {

TApplication* Application = nullptr;

std::wstring Wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    return dotforge::Utf8(text);
}

namespace win32 {

namespace {

constexpr wchar_t kControlProperty[] = L"DotforgeControl";

LRESULT CALLBACK LayerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace

const wchar_t* WindowClass() {
    static const wchar_t* name = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = LayerProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = nullptr;
        windowClass.lpszClassName = L"DotforgeWindow";
        windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
        RegisterClassExW(&windowClass);
        return L"DotforgeWindow";
    }();
    return name;
}

int WindowDpi(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    static const auto dpiForWindow = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (window && dpiForWindow) {
        if (const UINT dpi = dpiForWindow(window); dpi > 0) {
            return static_cast<int>(dpi);
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

HFONT FontAt(const TFont& font, int dpi) {
    static std::map<std::tuple<std::string, int, bool, bool>, HFONT> made;
    const int height = Scaled(font.pixelHeight, dpi);
    const auto key = std::make_tuple(font.face, height, font.bold, font.underline);
    if (const auto found = made.find(key); found != made.end()) {
        return found->second;
    }
    // A negative height asks for the character height, as the design gives it.
    HFONT handle = CreateFontW(-height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, font.underline, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH | FF_SWISS, Wide(font.face).c_str());
    made.emplace(key, handle);
    return handle;
}

ActiveKept::~ActiveKept() {
    if (active_ && IsWindow(active_) && IsWindowVisible(active_)) {
        SetForegroundWindow(active_);
        SetActiveWindow(active_);
    }
    if (focus_ && IsWindow(focus_) && IsWindowVisible(focus_)) {
        SetFocus(focus_);
    }
}

COLORREF ColorRef(TColor color) {
    return RGB(color.r, color.g, color.b);
}

HBRUSH FaceBrush() {
    return GetSysColorBrush(COLOR_BTNFACE);
}

namespace {

LRESULT CALLBACK LayerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetPropW(window, kControlProperty, create->lpCreateParams);
    }
    TControl* control = ControlOf(window);
    if (message == WM_NCDESTROY) {
        RemovePropW(window, kControlProperty);
    }
    long long result = 0;
    if (control && control->Message(message, wParam, lParam, result)) {
        return static_cast<LRESULT>(result);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

} // namespace win32

using namespace win32;

// ---- TObject ----------------------------------------------------------------------------------------------

TObject::TObject(TObject* owner) : owner_(owner) {
    if (owner_) {
        owner_->owned_.push_back(this);
    }
}

TObject::~TObject() {
    DestroyOwned();
    if (owner_) {
        std::erase(owner_->owned_, this);
    }
}

void TObject::DestroyOwned() {
    while (!owned_.empty()) {
        TObject* last = owned_.back();
        // Its destructor takes it off the list.
        delete last;
    }
}

// ---- TControl ---------------------------------------------------------------------------------------------

TControl* ControlOf(Handle handle) {
    return handle ? static_cast<TControl*>(GetPropW(handle, L"DotforgeControl")) : nullptr;
}

TControl::TControl(TControl* parent, const wchar_t* windowClass, const std::string& text, unsigned long style,
                   unsigned long exStyle)
    : TObject(parent), parent_(parent) {
    if (parent_) {
        parent_->children_.push_back(this);
        font_ = parent_->font_;
    }
    TForm* form = parent_ ? parent_->Form() : nullptr;
    const int id = form ? form->NextControlId() : 0;
    HWND window = CreateWindowExW(exStyle, windowClass, Wide(text).c_str(), style | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                  parent_ ? parent_->handle_ : nullptr,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), this);
    Attach(window);
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
}

TControl::TControl(TForm* owner) : TObject(owner) {}

void TControl::Attach(Handle handle) {
    handle_ = handle;
    if (!handle_) {
        throw dotforge::Exception("The window could not be made (error " + std::to_string(GetLastError()) + ")");
    }
    SetPropW(handle_, L"DotforgeControl", this);
}

TControl::~TControl() {
    DestroyOwned();
    if (parent_) {
        std::erase(parent_->children_, this);
    }
    if (handle_ && IsWindow(handle_)) {
        RemovePropW(handle_, L"DotforgeControl");
        DestroyWindow(handle_);
    }
}

TForm* TControl::Form() const {
    const TControl* control = this;
    while (control->parent_) {
        control = control->parent_;
    }
    return dynamic_cast<TForm*>(const_cast<TControl*>(control));
}

int TControl::Dpi() const {
    const TForm* form = Form();
    return form ? form->FormDpi() : WindowDpi(handle_);
}

void* TControl::FontHandle() const {
    return FontAt(font_, Dpi());
}

std::string TControl::Text() const {
    const int length = GetWindowTextLengthW(handle_);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(handle_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return Narrow(text);
}

void TControl::SetText(const std::string& text) {
    SetWindowTextW(handle_, Wide(text).c_str());
}

void TControl::PlaceBounds(const TRect& bounds) {
    bounds_ = bounds;
    const TRect shown = Scaled(bounds, Dpi());
    SetWindowPos(handle_, nullptr, shown.left, shown.top, shown.width, shown.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::PlaceFont(const TFont& font) {
    font_ = font;
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
}

void TControl::PlaceColor(TColor color) {
    hasColor_ = true;
    color_ = color;
    InvalidateRect(handle_, nullptr, TRUE);
}

void TControl::Rescaled() {
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    PlaceBounds(bounds_);
    for (TControl* child : children_) {
        child->Rescaled();
    }
    InvalidateRect(handle_, nullptr, TRUE);
}

bool TControl::Message(unsigned message, unsigned long long wParam, long long lParam, long long& result) {
    switch (message) {
    case WM_COMMAND:
        if (TControl* from = ControlOf(reinterpret_cast<HWND>(lParam)); from && from != this) {
            from->Notified(HIWORD(wParam));
            result = 0;
            return true;
        }
        return false;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (TControl* from = ControlOf(item->hwndItem)) {
            from->DrawItem(item);
            result = TRUE;
            return true;
        }
        return false;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const TControl* from = ControlOf(reinterpret_cast<HWND>(lParam));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SetTextColor(dc, from && from->HasColor() ? ColorRef(from->Color()) : GetSysColor(COLOR_BTNTEXT));
        result = reinterpret_cast<long long>(FaceBrush());
        return true;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(handle_, &paint);
        RECT area;
        GetClientRect(handle_, &area);
        FillRect(dc, &area, FaceBrush());
        Paint(dc, {0, 0, static_cast<int>(area.right), static_cast<int>(area.bottom)});
        EndPaint(handle_, &paint);
        result = 0;
        return true;
    }
    case WM_ERASEBKGND: {
        // Only the layer's own windows come here: they are filled with the face colour.
        RECT area;
        GetClientRect(handle_, &area);
        FillRect(reinterpret_cast<HDC>(wParam), &area, FaceBrush());
        result = 1;
        return true;
    }
    default:
        return false;
    }
}

TSize TControl::TextExtent(const std::string& text, int width) const {
    HDC dc = GetDC(handle_);
    const int dpi = Dpi();
    HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(FontHandle()));
    const std::wstring wide = Wide(text.empty() ? std::string(" ") : text);
    RECT area{0, 0, width > 0 ? Scaled(width, dpi) : 0, 0};
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &area,
              DT_CALCRECT | DT_NOPREFIX | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(handle_, dc);
    const auto design = [dpi](LONG pixels) {
        return static_cast<int>((static_cast<long long>(pixels) * kDesignDpi + dpi - 1) / dpi);
    };
    return {text.empty() ? 0 : design(area.right - area.left), design(area.bottom - area.top)};
}

TSize TControl::Preferred() const {
    return TextExtent(Text());
}

// ---- The controls' functions ------------------------------------------------------------------------------

void SetBounds(TControl* control, const TRect& bounds) {
    if (auto* form = dynamic_cast<TForm*>(control)) {
        SetWindowPos(form->WindowHandle(), nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    control->PlaceBounds(bounds);
}

void MoveTo(TControl* control, TPoint at) {
    if (auto* form = dynamic_cast<TForm*>(control)) {
        SetWindowPos(form->WindowHandle(), nullptr, at.x, at.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    TRect bounds = control->Bounds();
    bounds.left = at.x;
    bounds.top = at.y;
    control->PlaceBounds(bounds);
}

void SetFont(TControl* control, const TFont& font) {
    control->PlaceFont(font);
}

void SetFocus(TControl* control) {
    ::SetFocus(control->WindowHandle());
}

void SetEnabled(TControl* control, bool enabled) {
    EnableWindow(control->WindowHandle(), enabled);
}

void SetVisible(TControl* control, bool visible) {
    ShowWindow(control->WindowHandle(), visible ? SW_SHOWNA : SW_HIDE);
}

bool IsVisible(const TControl* control) {
    return IsWindowVisible(control->WindowHandle()) != FALSE;
}

TSize PreferredSize(const TControl* control) {
    return control->Preferred();
}

int PreferredHeight(const TControl* control, int width) {
    return control->PreferredHeightAt(width);
}

double PixelRatio(const TControl* control) {
    return static_cast<double>(control->Dpi()) / kDesignDpi;
}

std::string DisplayPath(const std::string& path) {
    return path;
}

// ---- TForm ------------------------------------------------------------------------------------------------

namespace {

constexpr DWORD kSizeableStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

} // namespace

TForm::TForm(TControl* owner) : TControl(owner ? owner->Form() : nullptr) {
    HWND ownerWindow = owner ? owner->Form()->WindowHandle() : nullptr;
    HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, WindowClass(), L"", kSizeableStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  0, 0, ownerWindow, nullptr, GetModuleHandleW(nullptr), this);
    Attach(window);
    dpi_ = WindowDpi(window);
    // The window font all controls take unless given their own.
    TControl::PlaceFont(SansSerif(11));
}

TForm::~TForm() {
    if (accelerators_) {
        DestroyAcceleratorTable(accelerators_);
    }
}

void TForm::SetCaption(const std::string& caption) {
    SetText(caption);
}

void TForm::SetTabOrder(std::initializer_list<TControl*> controls) {
    HWND previous = HWND_TOP;
    for (TControl* control : controls) {
        SetWindowPos(control->WindowHandle(), previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = control->WindowHandle();
    }
}

void TForm::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    if (style == TBorderStyle::bsDialog) {
        SetWindowLongPtrW(handle_, GWL_STYLE, kDialogStyle);
        SetWindowLongPtrW(handle_, GWL_EXSTYLE, kDialogExStyle);
    } else {
        SetWindowLongPtrW(handle_, GWL_STYLE, kSizeableStyle);
        SetWindowLongPtrW(handle_, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
    }
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

TSize TForm::OuterSize(TSize client) const {
    RECT area{0, 0, Scaled(client.width, dpi_), Scaled(client.height, dpi_)};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_EXSTYLE));
    using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = reinterpret_cast<AdjustForDpi>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (adjustForDpi) {
        adjustForDpi(&area, style, menu_ != nullptr, exStyle, static_cast<UINT>(dpi_));
    } else {
        AdjustWindowRectEx(&area, style, menu_ != nullptr, exStyle);
    }
    return {static_cast<int>(area.right - area.left), static_cast<int>(area.bottom - area.top)};
}

void TForm::SetClientSize(int width, int height) {
    designClient_ = {width, height};
    const TSize outer = OuterSize(designClient_);
    SetWindowPos(handle_, nullptr, 0, 0, outer.width, outer.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps into two rows takes from the client area: the frame grows by what it took.
    RECT client;
    GetClientRect(handle_, &client);
    const int missing = Scaled(height, dpi_) - static_cast<int>(client.bottom);
    if (missing > 0) {
        SetWindowPos(handle_, nullptr, 0, 0, outer.width, outer.height + missing,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

TSize TForm::ClientSize() const {
    RECT client;
    GetClientRect(handle_, &client);
    return {static_cast<int>(client.right) * kDesignDpi / dpi_, static_cast<int>(client.bottom) * kDesignDpi / dpi_};
}

void TForm::SetMenu(TMainMenu* menu) {
    menu_ = menu;
    ::SetMenu(handle_, menu ? menu->MenuHandle() : nullptr);
    if (accelerators_) {
        DestroyAcceleratorTable(accelerators_);
        accelerators_ = nullptr;
    }
    if (!menu) {
        return;
    }
    std::vector<ACCEL> keys;
    for (const TMenuItem* item : menu->Items()) {
        const TShortCut shortcut = item->Shortcut();
        if (shortcut.key == 0) {
            continue;
        }
        BYTE flags = FVIRTKEY;
        flags |= (shortcut.shift & ssCtrl) ? FCONTROL : 0;
        flags |= (shortcut.shift & ssShift) ? FSHIFT : 0;
        flags |= (shortcut.shift & ssAlt) ? FALT : 0;
        keys.push_back({flags, static_cast<WORD>(shortcut.key), static_cast<WORD>(item->Id())});
    }
    if (!keys.empty()) {
        accelerators_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
    }
    if (designClient_.width > 0) {
        SetClientSize(designClient_.width, designClient_.height);
    }
}

void TForm::SetDefaultButton(TButton* button) {
    if (defaultButton_) {
        defaultButton_->MarkDefault(false);
    }
    defaultButton_ = button;
    if (button) {
        button->MarkDefault(true);
    }
}

void TForm::AcceptFileDrops(const std::vector<std::string>& patterns) {
    dropPatterns_ = patterns;
    DragAcceptFiles(handle_, !patterns.empty());
}

void TForm::Dropped(void* dropHandle) {
    auto* drop = static_cast<HDROP>(dropHandle);
    std::wstring path;
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
        path.resize(length + 1);
        DragQueryFileW(drop, 0, path.data(), length + 1);
        path.resize(length);
    }
    DragFinish(drop);
    if (path.empty() || !dropHandler_) {
        return;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return;
    }
    const wchar_t* name = PathFindFileNameW(path.c_str());
    for (const std::string& pattern : dropPatterns_) {
        if (PathMatchSpecW(name, Wide(pattern).c_str())) {
            dropHandler_(Narrow(path));
            return;
        }
    }
}

TRect TForm::FrameBounds() const {
    RECT frame;
    GetWindowRect(handle_, &frame);
    return {static_cast<int>(frame.left), static_cast<int>(frame.top), static_cast<int>(frame.right - frame.left),
            static_cast<int>(frame.bottom - frame.top)};
}

TRect TForm::WorkArea() const {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(handle_, MONITOR_DEFAULTTONEAREST), &info)) {
        return FrameBounds();
    }
    const RECT& area = info.rcWork;
    return {static_cast<int>(area.left), static_cast<int>(area.top), static_cast<int>(area.right - area.left),
            static_cast<int>(area.bottom - area.top)};
}

void TForm::BringUp() {
    ShowWindow(handle_, SW_SHOW);
    SetForegroundWindow(handle_);
    FormShow();
}

namespace {

// Centred on the primary screen, but a window larger than the screen keeps its top-left corner on it.
void CentreOnScreen(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    RECT frame;
    GetWindowRect(window, &frame);
    const RECT& area = info.rcMonitor;
    const LONG x = std::max(area.left, area.left + (area.right - area.left - (frame.right - frame.left)) / 2);
    const LONG y = std::max(area.top, area.top + (area.bottom - area.top - (frame.bottom - frame.top)) / 2);
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The program's other windows, disabled while a modal one is up.
std::vector<HWND> DisableOthers(HWND modal) {
    std::vector<HWND> disabled{modal};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* list = reinterpret_cast<std::vector<HWND>*>(data);
            if (window != list->front() && IsWindowVisible(window) && IsWindowEnabled(window)) {
                list->push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&disabled));
    disabled.erase(disabled.begin());
    for (HWND window : disabled) {
        EnableWindow(window, FALSE);
    }
    return disabled;
}

} // namespace

int TForm::ShowModal() {
    if (position_ == TPosition::poScreenCenter && !shownBefore_) {
        CentreOnScreen(handle_);
    } else if (position_ == TPosition::poScreenCenter) {
        SetWindowPos(handle_, nullptr, lastPosition_.x, lastPosition_.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    modalResult_ = mrNone;
    const ActiveKept kept;
    const std::vector<HWND> disabled = DisableOthers(handle_);
    inModal_ = true;
    ShowWindow(handle_, SW_SHOW);
    SetForegroundWindow(handle_);
    FormShow();
    if (defaultButton_) {
        ::SetFocus(defaultButton_->WindowHandle());
    }
    Application->RunUntil([this] { return modalResult_ != mrNone; });
    inModal_ = false;
    for (HWND window : disabled) {
        EnableWindow(window, TRUE);
    }
    shownBefore_ = true;
    RECT frame;
    GetWindowRect(handle_, &frame);
    lastPosition_ = {static_cast<int>(frame.left), static_cast<int>(frame.top)};
    ShowWindow(handle_, SW_HIDE);
    return modalResult_;
}

void TForm::Close() {
    SendMessageW(handle_, WM_CLOSE, 0, 0);
}

void TForm::SetModalResult(int result) {
    modalResult_ = result;
}

void TForm::Command(int id, int code, Handle from) {
    if (from) {
        if (TControl* control = ControlOf(from)) {
            control->Notified(static_cast<unsigned>(code));
        }
        return;
    }
    // Enter and Esc, as the message loop's dialog handling tells them.
    if (id == IDOK) {
        if (defaultButton_ && IsWindowVisible(defaultButton_->WindowHandle()) &&
            IsWindowEnabled(defaultButton_->WindowHandle())) {
            defaultButton_->Click();
        }
        return;
    }
    if (id == IDCANCEL) {
        if (escapeCloses_ || inModal_) {
            Close();
        }
        return;
    }
    if (menu_) {
        if (const TMenuItem* item = menu_->Find(id)) {
            item->Click();
        }
    }
}

void TForm::DpiChanged(int dpi, const void* suggested) {
    dpi_ = dpi;
    const auto* rect = static_cast<const RECT*>(suggested);
    for (TControl* child : Children()) {
        child->Rescaled();
    }
    SetWindowPos(handle_, nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TForm::Message(unsigned message, unsigned long long wParam, long long lParam, long long& result) {
    switch (message) {
    case WM_COMMAND:
        Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        result = 0;
        return true;
    case WM_CLOSE:
        if (inModal_) {
            if (modalResult_ == mrNone) {
                modalResult_ = mrCancel;
            }
        } else if (Application && Application->MainForm() == this) {
            // Closing the main window, by whatever route, ends the program; nothing is asked.
            Application->Terminate();
        } else {
            ShowWindow(handle_, SW_HIDE);
        }
        result = 0;
        return true;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            Application->Guard([this] { FormResize(); });
        }
        return false;
    case WM_GETMINMAXINFO:
        if (minimumClient_.width > 0 || minimumClient_.height > 0) {
            const TSize outer = OuterSize(minimumClient_);
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = {outer.width, outer.height};
            result = 0;
            return true;
        }
        return false;
    case WM_DPICHANGED:
        DpiChanged(HIWORD(wParam), reinterpret_cast<const void*>(lParam));
        result = 0;
        return true;
    case WM_DROPFILES:
        Dropped(reinterpret_cast<void*>(wParam));
        result = 0;
        return true;
    default:
        return TControl::Message(message, wParam, lParam, result);
    }
}

// ---- TApplication -----------------------------------------------------------------------------------------

TApplication::TApplication(int& /*argc*/, char** /*argv*/) : TApplication() {}

TApplication::TApplication() {
    Application = this;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

TApplication::~TApplication() {
    DestroyForms();
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::Initialize() {
    icon_ = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    if (!mainForm_) {
        mainForm_ = form.get();
    }
    forms_.push_back(std::move(form));
}

bool TApplication::RunUntil(const std::function<bool()>& done) {
    MSG message;
    while (!quit_ && !done()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            quit_ = true;
            break;
        }
        // The keys of the menu first, wherever the focus is; then Tab, Enter and Esc among the controls.
        HWND top = GetAncestor(message.hwnd, GA_ROOT);
        auto* form = dynamic_cast<TForm*>(ControlOf(top));
        if (form && form->Accelerators() && TranslateAcceleratorW(top, form->Accelerators(), &message)) {
            continue;
        }
        if (form && IsDialogMessageW(top, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return !quit_;
}

int TApplication::Run() {
    if (!mainForm_) {
        return 0;
    }
    ShowWindow(mainForm_->WindowHandle(), SW_SHOW);
    SetForegroundWindow(mainForm_->WindowHandle());
    // For start-up measurements: leave as soon as the shown window has been handled.
    if (GetEnvironmentVariableW(L"DOTFORGE_QUIT_WHEN_SHOWN", nullptr, 0) > 0) {
        PostQuitMessage(0);
    }
    RunUntil([] { return false; });
    return 0;
}

void TApplication::Terminate() {
    quit_ = true;
    PostQuitMessage(0);
}

void TApplication::HandleException() noexcept {
    ShowCaught([this](const dotforge::Exception& failure) { ShowException(failure); });
}

void TApplication::ShowException(const dotforge::Exception& failure) {
    ShowBox({Title(), BoxIcon::Error, dotforge::WithFullStop(failure.Message())});
}

std::string TApplication::Title() const {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    const std::wstring name(PathFindFileNameW(path.c_str()));
    const std::size_t dot = name.rfind(L'.');
    return Narrow(dot == std::wstring::npos ? name : name.substr(0, dot));
}

void TApplication::DestroyForms() {
    mainForm_ = nullptr;
    while (!forms_.empty()) {
        forms_.pop_back();
    }
}

} // namespace platform
