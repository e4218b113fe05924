/*
 * Paints a panel's nested bevels over its filled background, and shows a picture scaled to its
 * label while keeping the original image.
 */
#include "ExtCtrls.h"

#include <QPainter>
#include <QPixmap>
#include <qdrawutil.h>

namespace platform {

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

void TPanel::SetBevels(TPanelBevel outer, TPanelBevel inner) {
    outer_ = outer;
    inner_ = inner;
    // One pixel for each bevel present: bvRaised with bvNone gives 1, two bevels give 2.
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
        // Only a drawn bevel moves the edge inwards, so without an outer bevel the inner one sits
        // at the rim.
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

} // namespace platform
