// Finds the main window's client area and its eight framed controls (two buttons with the paths beside them, two
// combo boxes, two bitmap buttons) in pictures of the window, and compares two such pictures: the Linux window's
// and the Windows window's, taken on the same screen at the same density. Each control is looked for where the
// design puts it, scaled to the density; its frame's edges are the lines of pixels unlike the window's face
// colour nearest that place.
//
//   frames LINUX.png WINDOWS.png DPI
//
// Prints each rectangle in both pictures, from the client area's corner; fails when an edge, or the client area's
// size, differs by more than 2 pixels, or when a control's frame is not found at all.
#include "platform/common/Geometry.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Scaled;
using platform::TRect;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    std::array<int, 3> face{};

    bool Unlike(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return false;
        }
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        int most = 0;
        for (int i = 0; i < 3; ++i) {
            most = std::max(most, std::abs(p[i] - face[static_cast<std::size_t>(i)]));
        }
        return most > 40;
    }
};

std::optional<Picture> Load(const char* path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        return std::nullopt;
    }
    // The face: the colour most of the window shows.
    std::map<int, int> counts;
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        ++counts[(picture.rgb[i] << 16) | (picture.rgb[i + 1] << 8) | picture.rgb[i + 2]];
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    picture.face = {most->first >> 16, (most->first >> 8) & 0xFF, most->first & 0xFF};
    return picture;
}

struct Control {
    const char* name;
    TRect design;
};
constexpr std::array<Control, 8> kControls{{
    {"Source_B", {8, 40, 75, 25}},
    {"Source_ST", {96, 48, 377, 17}},
    {"Target_B", {8, 80, 75, 25}},
    {"Target_ST", {96, 88, 377, 17}},
    {"Module_CB", {88, 8, 145, 21}},
    {"Output_CB", {336, 8, 73, 21}},
    {"Convert_BB", {312, 120, 75, 25}},
    {"Exit_BB", {400, 120, 75, 25}},
}};
constexpr int kClientWidth = 484;
constexpr int kClientHeight = 155;
constexpr int kTolerance = 2;
constexpr int kSearch = 4;

// The share of a vertical line (x, from y0 to y1) or a horizontal one unlike the face.
double Column(const Picture& p, int x, int y0, int y1) {
    int unlike = 0;
    for (int y = y0; y < y1; ++y) {
        unlike += p.Unlike(x, y);
    }
    return y1 > y0 ? static_cast<double>(unlike) / (y1 - y0) : 0;
}
double Row(const Picture& p, int y, int x0, int x1) {
    int unlike = 0;
    for (int x = x0; x < x1; ++x) {
        unlike += p.Unlike(x, y);
    }
    return x1 > x0 ? static_cast<double>(unlike) / (x1 - x0) : 0;
}

// An edge near `at`: the outermost line, looking from outside in (`inward` +1 or -1), that is mostly unlike the
// face.
std::optional<int> Edge(int at, int inward, const std::function<double(int)>& share) {
    for (int d = -kSearch; d <= kSearch; ++d) {
        const int line = at + d * inward;
        if (share(line) >= 0.6) {
            return line;
        }
    }
    return std::nullopt;
}

struct Found {
    std::optional<TRect> rect;
};

std::optional<TRect> FindFrame(const Picture& p, const TRect& expected) {
    // The middle of the other way, away from rounded corners.
    const int midTop = expected.top + expected.height / 5;
    const int midBottom = expected.Bottom() - expected.height / 5;
    const int midLeft = expected.left + expected.width / 5;
    const int midRight = expected.Right() - expected.width / 5;
    const auto left = Edge(expected.left, 1, [&](int x) { return Column(p, x, midTop, midBottom); });
    const auto right = Edge(expected.Right() - 1, -1, [&](int x) { return Column(p, x, midTop, midBottom); });
    const auto top = Edge(expected.top, 1, [&](int y) { return Row(p, y, midLeft, midRight); });
    const auto bottom = Edge(expected.Bottom() - 1, -1, [&](int y) { return Row(p, y, midLeft, midRight); });
    if (!left || !right || !top || !bottom) {
        return std::nullopt;
    }
    return TRect{*left, *top, *right + 1 - *left, *bottom + 1 - *top};
}

// Where the client area begins below the menu bar: the offset at which most of the controls' frames are found.
int ClientTop(const Picture& p, int dpi) {
    int best = 0;
    int bestFound = -1;
    for (int top = 0; top <= Scaled(60, dpi); ++top) {
        int found = 0;
        for (const Control& c : kControls) {
            TRect r = Scaled(c.design, dpi);
            r.top += top;
            // Only the top and bottom edges tell the offset.
            const int midLeft = r.left + r.width / 5;
            const int midRight = r.Right() - r.width / 5;
            found += Row(p, r.top, midLeft, midRight) >= 0.6;
            found += Row(p, r.Bottom() - 1, midLeft, midRight) >= 0.6;
        }
        if (found > bestFound) {
            bestFound = found;
            best = top;
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: frames LINUX.png WINDOWS.png DPI\n");
        return 2;
    }
    const int dpi = std::atoi(argv[3]);
    const std::optional<Picture> pictures[2] = {Load(argv[1]), Load(argv[2])};
    const char* names[2] = {"linux", "windows"};
    int tops[2] = {};
    for (int i = 0; i < 2; ++i) {
        if (!pictures[i]) {
            std::fprintf(stderr, "frames: cannot read %s\n", argv[1 + i]);
            return 2;
        }
        tops[i] = ClientTop(*pictures[i], dpi);
    }
    bool good = true;
    const auto near = [](int a, int b) { return std::abs(a - b) <= kTolerance; };
    int client[2][2];
    for (int i = 0; i < 2; ++i) {
        client[i][0] = pictures[i]->width;
        client[i][1] = pictures[i]->height - tops[i];
        std::printf("%-8s client area %d x %d below %d\n", names[i], client[i][0], client[i][1], tops[i]);
    }
    if (!near(client[0][0], client[1][0]) || !near(client[0][1], client[1][1]) ||
        !near(client[0][0], Scaled(kClientWidth, dpi)) || !near(client[0][1], Scaled(kClientHeight, dpi))) {
        std::printf("FAIL: the client areas differ (designed %d x %d)\n", Scaled(kClientWidth, dpi),
                    Scaled(kClientHeight, dpi));
        good = false;
    }
    for (const Control& c : kControls) {
        std::optional<TRect> found[2];
        for (int i = 0; i < 2; ++i) {
            TRect expected = Scaled(c.design, dpi);
            expected.top += tops[i];
            found[i] = FindFrame(*pictures[i], expected);
            if (found[i]) {
                found[i]->top -= tops[i];
            }
        }
        if (!found[0] || !found[1]) {
            std::printf("FAIL: %-10s no frame found in the %s picture\n", c.name, found[0] ? "windows" : "linux");
            good = false;
            continue;
        }
        const TRect& a = *found[0];
        const TRect& b = *found[1];
        const bool same =
            near(a.left, b.left) && near(a.top, b.top) && near(a.Right(), b.Right()) && near(a.Bottom(), b.Bottom());
        std::printf("%s %-10s linux %d,%d %dx%d  windows %d,%d %dx%d\n", same ? "ok:  " : "FAIL:", c.name, a.left,
                    a.top, a.width, a.height, b.left, b.top, b.width, b.height);
        good = good && same;
    }
    return good ? 0 : 1;
}
