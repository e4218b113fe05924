#include "platform/Graphics.h"

#include <QPalette>
#include <QWidget>

namespace platform {

QFont SansSerif(int pixelHeight, bool bold, bool underline) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

void SetFontColor(QWidget* control, const QColor& color) {
    QPalette palette = control->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(role, color);
    }
    control->setPalette(palette);
}

} // namespace platform
