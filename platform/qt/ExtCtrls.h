// The panel and the picture control.
#pragma once

#include <QFrame>
#include <QImage>
#include <QLabel>

namespace platform {

enum class TPanelBevel { bvNone, bvLowered, bvRaised };

// A plain area in the window's colour, framed by up to two bevels of one pixel each.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);

    void SetBevels(TPanelBevel outer, TPanelBevel inner);
    TPanelBevel BevelOuter() const { return outer_; }
    TPanelBevel BevelInner() const { return inner_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPanelBevel outer_ = TPanelBevel::bvRaised;
    TPanelBevel inner_ = TPanelBevel::bvNone;
};

// Shows a picture stretched to the control; takes no focus.
class TImage : public QLabel {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

private:
    QImage picture_;
};

} // namespace platform
