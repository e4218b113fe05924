// The panel and the picture control.
#pragma once

#include "core/inspect/preview.h"
#include "platform/common/Geometry.h"

#include <QFrame>
#include <QImage>
#include <QLabel>

#include <string>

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
    // A picture of `ratio` pixels a design pixel each way, for a screen of that density.
    void SetPicture(const dotforge::RgbImage& picture, int ratio);
    const QImage& Picture() const { return picture_; }

private:
    QImage picture_;
};

// The picture as a Qt image of that density.
QImage ToQImage(const dotforge::RgbImage& picture, double ratio);

// An area that shows a picture in the screen's own pixels, centred on a darker face (a picture larger than the area
// shown whole, smaller), or else a message in its middle, wrapped to its width; takes no focus. Resized, it calls
// Resized().
class TPictureBox : public QWidget {
    Q_OBJECT
public:
    explicit TPictureBox(QWidget* parent);

    // The picture in the screen's pixels (PixelRatio(this) of them a design pixel each way); the message is gone.
    void SetPicture(const dotforge::RgbImage& picture);
    // The message; the picture is gone.
    void SetMessage(const std::string& message);
    // The area's size in the screen's own pixels.
    TSize DeviceSize() const;

    // What is shown: the picture (null when a message is) or the message.
    const QImage& Picture() const { return picture_; }
    const std::string& ShownMessage() const { return message_; }

protected:
    virtual void Resized() {}
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
    std::string message_;
};

} // namespace platform
