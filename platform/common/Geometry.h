// Positions and sizes as the window designs give them: in pixels of a screen of 96 dots per inch, scaled as a
// whole on denser screens. Both implementations of the platform layer take the designs' numbers from here.
#pragma once

namespace platform {

// The density the designs are drawn for.
inline constexpr int kDesignDpi = 96;

// A combo box's drop-down list shows this many items before it scrolls, each of this height.
inline constexpr int kComboListLines = 8;
inline constexpr int kComboItemHeight = 13;

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle by its top-left corner and its size.
struct TRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    constexpr int Right() const { return left + width; }
    constexpr int Bottom() const { return top + height; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// A length of the design at `dpi`, rounded to the nearest pixel (halves away from zero).
constexpr int Scaled(int pixels, int dpi) {
    const long long product = static_cast<long long>(pixels) * dpi;
    const long long half = kDesignDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi : -((-product + half) / kDesignDpi));
}

// A rectangle of the design at `dpi`. Its edges are scaled, not its size, so that controls that touch or line up
// in the design still do: the right edge of one is the left edge of the next at every density.
constexpr TRect Scaled(const TRect& rect, int dpi) {
    const int left = Scaled(rect.left, dpi);
    const int top = Scaled(rect.top, dpi);
    return {left, top, Scaled(rect.Right(), dpi) - left, Scaled(rect.Bottom(), dpi) - top};
}

} // namespace platform
