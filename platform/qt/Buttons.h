// The bitmap button: a push button with a glyph beside its caption.
#pragma once

#include "StdCtrls.h"

#include <QImage>

namespace platform {

// A bitmap as the window units hand it over, and one made from an XPM drawing compiled into the program.
using TBitmap = QImage;
inline TBitmap BitmapFromXpm(const char* const* xpm) {
    return QImage(xpm);
}

class TBitBtn : public TButton {
    Q_OBJECT
public:
    TBitBtn(QWidget* parent, const QString& caption);
    TBitBtn(QWidget* parent, const char* caption) : TBitBtn(parent, QString::fromUtf8(caption)) {}

    // A bitmap that holds numGlyphs glyphs of equal width side by side: the first for the normal and pressed
    // look, the second for the disabled look. Pixels of the colour of its lower-left pixel are transparent.
    void SetGlyph(const QImage& bitmap, int numGlyphs);
};

// One glyph cut out of a glyph bitmap, with the transparent colour made transparent.
QImage GlyphImage(const QImage& bitmap, int numGlyphs, int index);

} // namespace platform
