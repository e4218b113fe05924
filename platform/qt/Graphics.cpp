#include "Graphics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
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

// An icon the style draws when it is first painted or asked for a picture, not when it is made; for the layout
// direction it was asked for, which decides which way an arrow points.
class DeferredStyleIcon final : public QIconEngine {
public:
    DeferredStyleIcon(QStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : style_(style), which_(which), direction_(direction) {}

    // Into the rectangle as given: QIcon has already fitted it to the picture.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, Drawn().pixmap(rect.size(), ratio, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Drawn().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Drawn().pixmap(size, mode, state);
    }
    // Asked in device pixels; QIcon sets the picture's pixel ratio afterwards.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal /*scale*/) override {
        return Drawn().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Drawn().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new DeferredStyleIcon(*this); }

private:
    const QIcon& Drawn() {
        if (!drawn_ && style_) {
            QStyleOption option;
            option.direction = direction_;
            icon_ = style_->standardIcon(which_, &option);
            drawn_ = true;
        }
        return icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    Qt::LayoutDirection direction_;
    bool drawn_ = false;
    QIcon icon_;
};

class DeferredIconsStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
            const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
            return QIcon(new DeferredStyleIcon(baseStyle(), which, direction));
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

void DeferOverflowIcons() {
    QStyle* current = QApplication::style();
    if (dynamic_cast<DeferredIconsStyle*>(current)) {
        return;
    }
    // A style of the same kind underneath: the application deletes the one it has when given another.
    if (QStyle* base = QStyleFactory::create(current->name())) {
        QApplication::setStyle(new DeferredIconsStyle(base));
    }
}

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

QColor WindowTextColor() {
    return QApplication::palette().color(QPalette::WindowText);
}

void SetFontColor(QWidget* control, const QColor& color) {
    QPalette palette = control->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(role, color);
    }
    control->setPalette(palette);
}

} // namespace platform
