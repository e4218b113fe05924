#include "ExtCtrls.h"

#include "Win32.h"

#include <algorithm>

namespace platform {

using namespace win32;

void DrawRgb(void* dcHandle, const dotforge::RgbImage& picture, const TRect& to, bool smooth) {
    if (picture.width <= 0 || picture.height <= 0) {
        return;
    }
    // A top-down DIB of 32 bits a pixel, blue first, as GDI takes it.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(picture.width) * picture.height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t* rgb = &picture.rgb[i * 3];
        pixels[i] = (static_cast<std::uint32_t>(rgb[0]) << 16) | (static_cast<std::uint32_t>(rgb[1]) << 8) | rgb[2];
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = static_cast<HDC>(dcHandle);
    SetStretchBltMode(dc, smooth ? HALFTONE : COLORONCOLOR);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, to.left, to.top, to.width, to.height, 0, 0, picture.width, picture.height, pixels.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

// ---- TPanel -----------------------------------------------------------------------------------------------

TPanel::TPanel(TControl* parent) : TControl(parent, WindowClass(), "", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT) {}

void TPanel::SetBevels(TPanelBevel outer, TPanelBevel inner) {
    outer_ = outer;
    inner_ = inner;
    InvalidateRect(handle_, nullptr, TRUE);
}

void TPanel::Paint(void* dcHandle, const TRect& shown) {
    HDC dc = static_cast<HDC>(dcHandle);
    RECT edge{shown.left, shown.top, shown.Right(), shown.Bottom()};
    for (const TPanelBevel bevel : {outer_, inner_}) {
        if (bevel == TPanelBevel::bvNone) {
            continue;
        }
        // One pixel each: dark above and left when lowered, light when raised.
        DrawEdge(dc, &edge, bevel == TPanelBevel::bvLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        InflateRect(&edge, -1, -1);
    }
}

// ---- TImage -----------------------------------------------------------------------------------------------

TImage::TImage(TControl* parent) : TControl(parent, WindowClass(), "", 0) {}

void TImage::SetPicture(const dotforge::RgbImage& picture, int /*ratio: the picture is stretched to the control*/) {
    picture_ = picture;
    InvalidateRect(handle_, nullptr, FALSE);
}

void TImage::Paint(void* dcHandle, const TRect& shown) {
    HDC dc = static_cast<HDC>(dcHandle);
    RECT area{shown.left, shown.top, shown.Right(), shown.Bottom()};
    DrawRgb(dc, picture_, {0, 0, static_cast<int>(area.right), static_cast<int>(area.bottom)});
}

// ---- TPictureBox ------------------------------------------------------------------------------------------

TPictureBox::TPictureBox(TControl* parent) : TControl(parent, WindowClass(), "", 0) {}

void TPictureBox::SetPicture(const dotforge::RgbImage& picture) {
    picture_ = picture;
    message_.clear();
    InvalidateRect(handle_, nullptr, FALSE);
}

void TPictureBox::SetMessage(const std::string& message) {
    picture_ = {};
    message_ = message;
    InvalidateRect(handle_, nullptr, FALSE);
}

TSize TPictureBox::DeviceSize() const {
    RECT area;
    GetClientRect(handle_, &area);
    return {static_cast<int>(area.right), static_cast<int>(area.bottom)};
}

bool TPictureBox::Message(unsigned message, unsigned long long wParam, long long lParam, long long& result) {
    if (message == WM_SIZE) {
        Application->Guard([this] { Resized(); });
        return false;
    }
    if (message == WM_ERASEBKGND) {
        result = 1;
        return true;
    }
    return TControl::Message(message, wParam, lParam, result);
}

void TPictureBox::Paint(void* dcHandle, const TRect& shown) {
    HDC dc = static_cast<HDC>(dcHandle);
    RECT area{shown.left, shown.top, shown.Right(), shown.Bottom()};
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNSHADOW));
    if (picture_.width > 0) {
        const int width = static_cast<int>(area.right);
        const int height = static_cast<int>(area.bottom);
        TSize shown{picture_.width, picture_.height};
        const bool larger = shown.width > width || shown.height > height;
        if (larger) {
            // Larger than the area: shown whole, smaller, smoothly.
            const double scale =
                std::min(static_cast<double>(width) / shown.width, static_cast<double>(height) / shown.height);
            shown = {std::max(1, static_cast<int>(shown.width * scale)),
                     std::max(1, static_cast<int>(shown.height * scale))};
        }
        DrawRgb(dc, picture_, {(width - shown.width) / 2, (height - shown.height) / 2, shown.width, shown.height},
                larger);
    } else {
        const int margin = Scaled(8, Dpi());
        RECT text = area;
        InflateRect(&text, -margin, -margin);
        SelectObject(dc, static_cast<HFONT>(FontHandle()));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        const std::wstring wide = Wide(message_);
        RECT measured = text;
        DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &measured,
                  DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
        text.top += std::max<LONG>(0, (text.bottom - text.top - (measured.bottom - measured.top)) / 2);
        DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &text, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    }
}

} // namespace platform
