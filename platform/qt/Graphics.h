// Fonts, colours and pictures as the window designs give them: a face with its character height in pixels,
// plain RGB colours, and pixel drawings kept sharp on dense screens.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>

class QWidget;

namespace platform {

using TColor = QColor;

inline const QColor clNavy{0, 0, 128};
inline const QColor clMaroon{128, 0, 0};
inline const QColor clGreen{0, 128, 0};
inline const QColor clBlack{0, 0, 0};
inline const QColor clBlue{0, 0, 255};
inline const QColor clOlive{128, 128, 0};

// "MS Sans Serif" at the given character height in pixels. The face is rarely installed outside its home
// system; there the desktop's sans-serif for Traditional Chinese stands in at the same pixel height, a face
// that holds the captions' Chinese characters and Latin ones alike.
QFont SansSerif(int pixelHeight, bool bold = false, bool underline = false);

// The font with the face of the captions in place of its own, its size and weight kept.
QFont InCaptionFace(QFont font);

// Adds a pixel drawing to an icon for screens of one, two and three times the usual density: at the higher
// densities each pixel is repeated, never smoothed, so that the drawing stays as sharp as it was drawn.
void AddSharpPixmaps(QIcon& icon, const QImage& image, QIcon::Mode mode = QIcon::Normal);

// Makes the application's style draw the menu bar's overflow arrows only when they are first shown. Qt's own
// styles read them from picture files as every menu bar is built, and reading a picture file of no stated
// format loads every image plugin installed to ask each one about it, many on a desktop with the extra
// formats, all before the main window can show. Everything else is drawn by the style as before. Once only.
void DeferOverflowIcons();

// The colour a control draws its text in, whatever kind of control it is.
void SetFontColor(QWidget* control, const QColor& color);
// The desktop's colour of text on a window.
QColor WindowTextColor();

} // namespace platform
