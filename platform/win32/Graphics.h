// Fonts and colours as the window designs give them: a face with its character height in pixels, plain RGB colours.
#pragma once

#include "Forms.h"

namespace platform {

inline constexpr TColor clNavy{0, 0, 128};
inline constexpr TColor clMaroon{128, 0, 0};
inline constexpr TColor clGreen{0, 128, 0};
inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clBlue{0, 0, 255};
inline constexpr TColor clOlive{128, 128, 0};

// "MS Sans Serif" at the given character height in pixels of the design. The system links the face to its fonts
// for the captions' Chinese characters.
TFont SansSerif(int pixelHeight, bool bold = false, bool underline = false);

// The colour a control draws its text in, whatever kind of control it is.
void SetFontColor(TControl* control, const TColor& color);
// The desktop's colour of text on a window.
TColor WindowTextColor();

} // namespace platform
