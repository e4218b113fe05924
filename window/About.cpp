#include "About.h"

#include "AboutSettings.h"

#include "Graphics.h"
#include "WinApi.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace platform;

// Null until the entry routine has built the box with CreateForm, which is why
// TMain_Form::AboutClick tests it before showing.
TAboutBox* AboutBox = nullptr;

namespace {

// The scene on the module's glass, one entry per dot: a sun over two hills.
bool SceneDotLit(int x, int y) {
    // The sun is centred between rows 3 and 4, so it covers rows 1 to 6: at x = 21, row 1 is 2.5
    // away and lit, row 0 is 3.5 away and dark.
    if (std::hypot(x - 21.0, y - 3.5) <= 2.6) {
        return true;
    }
    // Rows count downwards, so each value is the row where a hill's slope begins, one row lower
    // per column from its peak. The big hill peaks at column 8 in row 4, the small one at column
    // 18 in row 8, and they meet at column 15, where both give 11.
    const int bigHill = 4 + std::abs(x - 8);
    const int smallHill = 8 + std::abs(x - 18);
    // The last test keeps the two bottom rows lit where the slopes run out: at x = 26 the small
    // hill would begin at row 16, below the glass.
    return y >= std::min(bigHill, smallHill) || y >= 14;
}

struct Colour {
    double r, g, b, a = 255;
};

// A colour along a straight line between two points: `from` at the first, `to` at the second and beyond, in
// between at `stop` (0 to 1) a third colour where one is given.
struct Gradient {
    double x0, y0, x1, y1;
    Colour from, to;

    Colour At(double x, double y) const {
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        const auto mix = [t](double a, double b) { return a + (b - a) * t; };
        return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
    }
};

using Paint = std::function<Colour(double x, double y)>;
using Shape = std::function<bool(double x, double y)>;

Paint Solid(Colour colour) {
    return [colour](double, double) { return colour; };
}
Paint Along(Gradient gradient) {
    return [gradient](double x, double y) { return gradient.At(x, y); };
}

Shape Box(double left, double top, double width, double height) {
    return [=](double x, double y) { return x >= left && x < left + width && y >= top && y < top + height; };
}

Shape Rounded(double left, double top, double width, double height, double radius) {
    return [=](double x, double y) {
        if (x < left || x >= left + width || y < top || y >= top + height) {
            return false;
        }
        // Within the corners' squares only what their circles hold.
        const double cx = std::clamp(x, left + radius, left + width - radius);
        const double cy = std::clamp(y, top + radius, top + height - radius);
        return std::hypot(x - cx, y - cy) <= radius;
    };
}

Shape Ellipse(double cx, double cy, double radius) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; };
}

// The outline of a rounded rectangle drawn with a pen one unit wide, centred on its edge.
Shape RoundedOutline(double left, double top, double width, double height, double radius) {
    const Shape outer = Rounded(left - 0.5, top - 0.5, width + 1, height + 1, radius + 0.5);
    const Shape inner = Rounded(left + 0.5, top + 0.5, width - 1, height - 1, std::max(radius - 0.5, 0.0));
    return [=](double x, double y) { return outer(x, y) && !inner(x, y); };
}

// A picture drawn in units of the design, `ratio` pixels a unit each way, edges smoothed by 4 x 4 samples a
// pixel.
class Canvas {
public:
    Canvas(int width, int height, int ratio)
        : width_(width * ratio), height_(height * ratio), ratio_(ratio),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

    // Paints a shape within the units' box that holds it; `smooth` off takes a pixel wholly or not at all.
    void Fill(const Shape& shape, const Paint& paint, double left, double top, double width, double height,
              bool smooth = true) {
        constexpr int kSamples = 4;
        const int x0 = std::max(0, static_cast<int>(std::floor((left - 1) * ratio_)));
        const int y0 = std::max(0, static_cast<int>(std::floor((top - 1) * ratio_)));
        const int x1 = std::min(width_, static_cast<int>(std::ceil((left + width + 1) * ratio_)));
        const int y1 = std::min(height_, static_cast<int>(std::ceil((top + height + 1) * ratio_)));
        for (int py = y0; py < y1; ++py) {
            for (int px = x0; px < x1; ++px) {
                double covered = 0;
                if (smooth) {
                    for (int sy = 0; sy < kSamples; ++sy) {
                        for (int sx = 0; sx < kSamples; ++sx) {
                            covered +=
                                shape((px + (sx + 0.5) / kSamples) / ratio_, (py + (sy + 0.5) / kSamples) / ratio_);
                        }
                    }
                    covered /= kSamples * kSamples;
                } else {
                    covered = shape((px + 0.5) / ratio_, (py + 0.5) / ratio_) ? 1 : 0;
                }
                if (covered > 0) {
                    Blend(px, py, paint((px + 0.5) / ratio_, (py + 0.5) / ratio_), covered);
                }
            }
        }
    }

    dotforge::RgbImage Image() const {
        dotforge::RgbImage image;
        image.width = width_;
        image.height = height_;
        image.rgb.reserve(pixels_.size() * 3);
        for (const Colour& pixel : pixels_) {
            for (const double channel : {pixel.r, pixel.g, pixel.b}) {
                image.rgb.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(channel), 0L, 255L)));
            }
        }
        return image;
    }

private:
    void Blend(int x, int y, const Colour& colour, double covered) {
        Colour& pixel = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + x];
        const double a = colour.a / 255 * covered;
        pixel.r += (colour.r - pixel.r) * a;
        pixel.g += (colour.g - pixel.g) * a;
        pixel.b += (colour.b - pixel.b) * a;
    }

    int width_;
    int height_;
    int ratio_;
    std::vector<Colour> pixels_;
};

} // namespace

dotforge::RgbImage AboutPicture(int ratio) {
    ratio = std::max(ratio, 1);
    Canvas p(115, 100, ratio);

    p.Fill(Box(0, 0, 115, 100), Along({0, 0, 0, 100, {236, 241, 247}, {196, 208, 222}}), 0, 0, 115, 100);

    // Pin header along the top edge of the board.
    p.Fill(Box(24, 13, 67, 6), Solid({40, 40, 40}), 24, 13, 67, 6);
    for (int i = 0; i < 16; ++i) {
        const double left = 26 + i * 4;
        p.Fill(Box(left, 4, 2, 12), Along({0, 4, 0, 16, {255, 226, 120}, {176, 128, 20}}), left, 4, 2, 12);
    }

    // The board.
    p.Fill(Rounded(4.5, 17.5, 106, 76, 4), Along({0, 17, 0, 94, {46, 140, 70}, {20, 92, 44}}), 4.5, 17.5, 106, 76);
    p.Fill(RoundedOutline(4.5, 17.5, 106, 76, 4), Solid({12, 60, 28}), 4.5, 17.5, 106, 76);
    for (const auto& [x, y] : {std::pair{10.0, 23.0}, {105.0, 23.0}, {10.0, 88.0}, {105.0, 88.0}}) {
        p.Fill(Ellipse(x, y, 3.5), Solid({214, 214, 204}), x - 3.5, y - 3.5, 7, 7);
        p.Fill(Ellipse(x, y, 1.8), Solid({30, 36, 30}), x - 1.8, y - 1.8, 3.6, 3.6);
    }
    // A few traces, so the board reads as one.
    for (int i = 0; i < 6; ++i) {
        const double x = 30 + i * 8;
        p.Fill(Box(x - 0.5, 18.5, 1, 7), Solid({92, 180, 110, 150}), x - 0.5, 18.5, 1, 7);
    }

    // Metal bezel.
    p.Fill(Rounded(12.5, 27.5, 90, 58, 2), Along({0, 27, 0, 86, {226, 228, 232}, {120, 124, 132}}), 12.5, 27.5, 90, 58);
    p.Fill(RoundedOutline(12.5, 27.5, 90, 58, 2), Solid({60, 62, 66}), 12.5, 27.5, 90, 58);

    // The glass with its dot matrix: 27 x 16 dots of 2 pixels, 3 pixels apart.
    p.Fill(Box(17, 32, 81, 48), Along({0, 32, 0, 80, {44, 86, 230}, {18, 44, 170}}), 17, 32, 81, 48);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 27; ++x) {
            const Colour dot = SceneDotLit(x, y) ? Colour{236, 244, 255} : Colour{58, 100, 236};
            p.Fill(Box(18 + x * 3, 32 + y * 3, 2, 2), Solid(dot), 18 + x * 3, 32 + y * 3, 2, 2, false);
        }
    }
    // A soft reflection across the upper part of the glass, gone by a little less than half way.
    const Gradient shine{17, 32, 17 + 81 * 0.45, 32 + 48 * 0.45, {255, 255, 255, 70}, {255, 255, 255, 0}};
    p.Fill(Box(17, 32, 81, 48), Along(shine), 17, 32, 81, 48);
    return p.Image();
}

TAboutBox::TAboutBox(TControl* Owner) : TForm(Owner) {
    SetCaption("關於");
    SetBorderStyle(TBorderStyle::bsDialog);
    SetClientSize(298, 213);
    SetPosition(TPosition::poScreenCenter);
    const TFont font13 = SansSerif(13);

    Panel1 = new TPanel(ClientArea());
    SetBounds(Panel1, {8, 8, 281, 161});
    Panel1->SetBevels(TPanelBevel::bvLowered, TPanelBevel::bvRaised);

    ProgramIcon = new TImage(Panel1);
    SetBounds(ProgramIcon, {8, 8, 115, 100});
    // As sharp as the screen can show it: drawn at its density, rounded up to a whole multiple.
    const int ratio = static_cast<int>(std::ceil(PixelRatio(this)));
    ProgramIcon->SetPicture(AboutPicture(ratio), ratio);

    OKButton = new TButton(ClientArea(), "確定");
    SetBounds(OKButton, {111, 180, 75, 25});
    SetFont(OKButton, font13);
    OKButton->ModalResult = mrOk;
    SetDefaultButton(OKButton);

    const auto text = [&](TPoint at, const char* caption, const TColor& color) {
        auto* control = new TStaticText(Panel1, caption);
        MoveTo(control, at);
        SetFont(control, font13);
        SetFontColor(control, color);
        control->SetAutoSize(true);
        return control;
    };
    const TColor windowText = WindowTextColor();
    StaticText1 = text({128, 40}, "版本  v1.1", clGreen);
    StaticText3 = text({16, 112}, dotforge::about::kOwnerNotice, windowText);
    StaticText4 = text({128, 112}, dotforge::about::kOwnerName, clNavy);
    StaticText5 = text({16, 136}, "網站", clMaroon);
    StaticText6 = text({128, 16}, "Dotforge", windowText);

    Label1 = new TLabel(Panel1, dotforge::about::kWebHost);
    MoveTo(Label1, {64, 136});
    SetFont(Label1, SansSerif(13, false, true));
    SetFontColor(Label1, clBlue);
    Label1->SetAutoSize(true);

    SetFocus(OKButton);
    Connect(Label1, this, &TAboutBox::Label1Click);
}

void TAboutBox::Label1Click(TObject* /*Sender*/) {
    ShellExecuteA(nullptr, "open", dotforge::about::kWebAddress, nullptr, nullptr, SW_SHOWDEFAULT);
}
