/*
 * Paints bevelled panels and shows pictures, either stretched over a control or in the screen's
 * own pixels. Raw RGB pictures go through ToQImage, which makes an image with its own pixels and
 * tags it with a density. A picture box holds a picture or a message: setting one clears the other
 * and asks for a repaint, and the paint handler draws the message when the picture is null.
 */
#include "ExtCtrls.h"

#include "Forms.h"

#include <QPainter>
#include <QPixmap>
#include <qdrawutil.h>

#include <cmath>

namespace platform {

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

void TPanel::SetBevels(TPanelBevel outer, TPanelBevel inner) {
    outer_ = outer;
    inner_ = inner;
    // One pixel for each bevel in use: a raised outer and no inner bevel give 1, two bevels give
    // 2. The margins keep a layout's controls off the lines that paintEvent draws.
    const int width = (outer_ != TPanelBevel::bvNone) + (inner_ != TPanelBevel::bvNone);
    setContentsMargins(width, width, width, width);
    update();
}

void TPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    QRect edge = rect();
    for (const TPanelBevel bevel : {outer_, inner_}) {
        if (bevel == TPanelBevel::bvNone) {
            continue;
        }
        qDrawShadePanel(&painter, edge, palette(), bevel == TPanelBevel::bvLowered, 1, nullptr);
        edge.adjust(1, 1, -1, -1);
    }
}

TImage::TImage(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::NoFocus);
    setScaledContents(true);
}

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    setPixmap(QPixmap::fromImage(picture));
}

void TImage::SetPicture(const dotforge::RgbImage& picture, int ratio) {
    SetPicture(ToQImage(picture, ratio));
}

QImage ToQImage(const dotforge::RgbImage& picture, double ratio) {
    if (picture.width <= 0 || picture.height <= 0) {
        return {};
    }
    // This QImage constructor only wraps the caller's buffer, so copy() is needed for the image to
    // outlive the picture. The stride is passed because rows are packed: 5 pixels take 15 bytes,
    // where Qt would otherwise assume 16.
    QImage image =
        QImage(picture.rgb.data(), picture.width, picture.height, picture.width * 3, QImage::Format_RGB888).copy();
    image.setDevicePixelRatio(ratio);
    return image;
}

// ---- TPictureBox ------------------------------------------------------------------------------------------

TPictureBox::TPictureBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void TPictureBox::SetPicture(const dotforge::RgbImage& picture) {
    picture_ = ToQImage(picture, devicePixelRatioF());
    message_.clear();
    update();
}

void TPictureBox::SetMessage(const std::string& message) {
    picture_ = {};
    message_ = message;
    update();
}

TSize TPictureBox::DeviceSize() const {
    const double ratio = devicePixelRatioF();
    // Fractions are cut off: a width of 101 at a ratio of 1.5 gives 151.
    return {static_cast<int>(width() * ratio), static_cast<int>(height() * ratio)};
}

void TPictureBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (!picture_.isNull()) {
        QSizeF size = picture_.deviceIndependentSize();
        // Both sizes are in logical units: a picture of 400 by 200 in an area of 200 by 200
        // becomes 200 by 100.
        if (size.width() > width() || size.height() > height()) {
            // Larger than the area: shown whole, smaller, smoothly.
            size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        painter.drawImage(
            QRectF(QPointF(std::floor((width() - size.width()) / 2), std::floor((height() - size.height()) / 2)), size),
            picture_);
        return;
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromStdString(message_));
}

void TPictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Called by Qt's event loop: nothing may leave it as an exception.
    Application->Guard([this] { Resized(); });
}

} // namespace platform
