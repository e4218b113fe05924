#include "platform/Graphics.h"

#include <QFontDatabase>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace platform {

namespace {

// The family the desktop's font configuration picks for a pattern such as "sans-serif:lang=zh-tw"; empty when
// it picks none.
QString MatchedFamily(const char* name) {
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
        FcNameParse(reinterpret_cast<const FcChar8*>(name)), &FcPatternDestroy);
    if (!pattern || !FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) {
        return {};
    }
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(FcFontMatch(nullptr, pattern.get(), &result),
                                                                        &FcPatternDestroy);
    FcChar8* family = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch) {
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(family));
}

// "MS Sans Serif" where it is installed. Elsewhere the desktop's sans-serif for Traditional Chinese stands in: a
// face with the captions' Chinese characters as well as Latin ones. One face for both spares Qt a search for a
// fallback face for each font the windows use, which took a good part of the window's start-up.
QString DesignFamily() {
    static const QString family = [] {
        const QString design = QStringLiteral("MS Sans Serif");
        if (QFontDatabase::families().contains(design, Qt::CaseInsensitive)) {
            return design;
        }
        const QString standIn = MatchedFamily("sans-serif:lang=zh-tw");
        return standIn.isEmpty() ? QStringLiteral("Sans Serif") : standIn;
    }();
    return family;
}

} // namespace

QFont InCaptionFace(QFont font) {
    font.setFamilies({DesignFamily()});
    font.setStyleHint(QFont::SansSerif);
    // Outlines fitted to the pixel grid, crisp as the designed bitmap face was.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont SansSerif(int pixelHeight, bool bold, bool underline) {
    QFont font = InCaptionFace(QFont());
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

void AddSharpPixmaps(QIcon& icon, const QImage& image, QIcon::Mode mode) {
    icon.addPixmap(QPixmap::fromImage(image), mode);
    for (const int ratio : {2, 3}) {
        QImage repeated = image.scaled(image.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        repeated.setDevicePixelRatio(ratio);
        icon.addPixmap(QPixmap::fromImage(repeated), mode);
    }
}

void SetFontColor(QWidget* control, const QColor& color) {
    QPalette palette = control->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(role, color);
    }
    control->setPalette(palette);
}

} // namespace platform
