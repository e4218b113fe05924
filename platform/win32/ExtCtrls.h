// The panel and the picture controls, drawn by the layer with GDI.
#pragma once

#include "Forms.h"
#include "core/inspect/preview.h"

#include <string>

namespace platform {

enum class TPanelBevel { bvNone, bvLowered, bvRaised };

// A plain area in the window's colour, framed by up to two bevels of one pixel each.
class TPanel : public TControl {
public:
    explicit TPanel(TControl* parent);

    void SetBevels(TPanelBevel outer, TPanelBevel inner);
    TPanelBevel BevelOuter() const { return outer_; }
    TPanelBevel BevelInner() const { return inner_; }

    void Paint(void* dc, const TRect& area) override;

private:
    TPanelBevel outer_ = TPanelBevel::bvRaised;
    TPanelBevel inner_ = TPanelBevel::bvNone;
};

// Shows a picture stretched to the control; takes no focus.
class TImage : public TControl {
public:
    explicit TImage(TControl* parent);

    // A picture of `ratio` pixels a design pixel each way, for a screen of that density.
    void SetPicture(const dotforge::RgbImage& picture, int ratio);
    const dotforge::RgbImage& Picture() const { return picture_; }

    void Paint(void* dc, const TRect& area) override;

private:
    dotforge::RgbImage picture_;
};

// An area that shows a picture in the screen's own pixels, centred on a darker face (a picture larger than the area
// shown whole, smaller), or else a message in its middle, wrapped to its width; takes no focus. Resized, it calls
// Resized().
class TPictureBox : public TControl {
public:
    explicit TPictureBox(TControl* parent);

    // The picture in the screen's pixels; the message is gone.
    void SetPicture(const dotforge::RgbImage& picture);
    // The message; the picture is gone.
    void SetMessage(const std::string& message);
    // The area's size in the screen's own pixels.
    TSize DeviceSize() const;

    const dotforge::RgbImage& Picture() const { return picture_; }
    const std::string& ShownMessage() const { return message_; }

    bool Message(unsigned message, unsigned long long wParam, long long lParam, long long& result) override;
    void Paint(void* dc, const TRect& area) override;

protected:
    virtual void Resized() {}

private:
    dotforge::RgbImage picture_;
    std::string message_;
};

// Draws 3-byte pixels into a device context at a place and size in its pixels: each pixel repeated, or smoothed.
void DrawRgb(void* dc, const dotforge::RgbImage& picture, const TRect& to, bool smooth = false);

} // namespace platform
