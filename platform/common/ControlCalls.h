// What both platform layers declare alike for the window units: a control's place, font, focus and state, its
// size for its content, the screen's pixel ratio, the paths as the user reads them, and the kinds of a form's
// modal result, border and position. Each layer's Forms.h includes it, inside namespace platform, once it has
// named its TControl and TFont (and <string>); the definitions are each layer's own.
#pragma once

// A control's place on its parent, in the design's pixels; the whole window scales on denser screens. (On
// Windows a form's place is in the screen's own pixels.)
void SetBounds(TControl* control, const TRect& bounds);
void MoveTo(TControl* control, TPoint at);
void SetFont(TControl* control, const TFont& font);
void SetFocus(TControl* control);
void SetEnabled(TControl* control, bool enabled);
void SetVisible(TControl* control, bool visible);
bool IsVisible(const TControl* control);
// The size a control would take for its content, and the height it needs at a width (its text wrapped).
TSize PreferredSize(const TControl* control);
int PreferredHeight(const TControl* control, int width);
// How many of the screen's pixels a pixel of the design takes where the control stands: 1 at 96 dpi.
double PixelRatio(const TControl* control);
// The paths of the file system, as the core keeps them, as the user reads them (UTF-8).
std::string DisplayPath(const std::string& path);

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

enum class TBorderStyle {
    bsSizeable, // a resizable window with minimise and maximise boxes
    bsDialog,   // fixed size, only the close box
};

enum class TPosition {
    poDesigned,     // where the program places it
    poScreenCenter, // centred on the screen when first shown, then wherever the user leaves it
};
