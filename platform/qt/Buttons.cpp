/*
 * Cuts a strip of equal-width glyphs into images with transparent backgrounds and sets them as a
 * button's icon, for the normal and disabled looks.
 */
#include "Buttons.h"

#include "Graphics.h"

#include <QIcon>
#include <QPixmap>

namespace platform {

QImage GlyphImage(const QImage& bitmap, int numGlyphs, int index) {
    // A bitmap 32 wide with two glyphs gives 16, so index 1 starts at x = 16.
    const int width = bitmap.width() / std::max(numGlyphs, 1);
    // Compared without alpha: the bitmap's colours are opaque, whatever format it was loaded in.
    const QRgb transparent = bitmap.pixel(0, bitmap.height() - 1) | 0xFF000000u;
    // ARGB32 stores each pixel as one QRgb with alpha, which the row cast below relies on.
    QImage glyph = bitmap.copy(index * width, 0, width, bitmap.height()).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < glyph.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(glyph.scanLine(y));
        for (int x = 0; x < glyph.width(); ++x) {
            if ((row[x] | 0xFF000000u) == transparent) {
                row[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return glyph;
}

TBitBtn::TBitBtn(QWidget* parent, const QString& caption) : TButton(parent, caption) {}

void TBitBtn::SetGlyph(const QImage& bitmap, int numGlyphs) {
    QIcon icon;
    AddSharpPixmaps(icon, GlyphImage(bitmap, numGlyphs, 0), QIcon::Normal);
    if (numGlyphs >= 2) {
        AddSharpPixmaps(icon, GlyphImage(bitmap, numGlyphs, 1), QIcon::Disabled);
    }
    setIcon(icon);
    setIconSize({bitmap.width() / std::max(numGlyphs, 1), bitmap.height()});
}

} // namespace platform
