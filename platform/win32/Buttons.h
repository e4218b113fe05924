// The bitmap button: a push button with a glyph beside its caption, drawn by the layer.
#pragma once

#include "StdCtrls.h"

#include "core/inspect/preview.h"

namespace platform {

// A bitmap as the window units hand it over (3 bytes a pixel), and one made from an XPM drawing compiled into the
// program.
using TBitmap = dotforge::RgbImage;
TBitmap BitmapFromXpm(const char* const* xpm);

class TBitBtn : public TButton {
public:
    TBitBtn(TControl* parent, const std::string& caption);
    TBitBtn(TControl* parent, const char* caption) : TBitBtn(parent, std::string(caption)) {}

    // A bitmap that holds numGlyphs glyphs of equal width side by side: the first for the normal and pressed
    // look, the second for the disabled look. Pixels of the colour of its lower-left pixel are transparent.
    void SetGlyph(const TBitmap& bitmap, int numGlyphs);

    void DrawItem(const void* drawItem) override;

private:
    TBitmap bitmap_;
    int numGlyphs_ = 1;
};

} // namespace platform
