#pragma once

#include "framework/geometry/Color.h"
#include "framework/widgets/Widget.h"

namespace Kolvi {

class Graphics;
class Image;
class SliderListener;

// A horizontal slider over a value from 0 to 1: a three-cel track image (left
// end, middle, right end) and a thumb that is dragged with any button.
class Slider : public Widget {
public:
    SliderListener* mListener; // not owned, never null
    double mValue = 0;
    int mId;
    Image* mTrackImage; // not owned; may be null
    Image* mThumbImage; // not owned
    bool mDragging = false;
    int mRelX = 0; // where on the thumb the drag started
    Color mColor { 0, 0, 0, 255 };
    bool mColorize = false; // applies only while mColor is translucent

    Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener);

    // Stores the value as given: no clamping, no notification.
    virtual void SetValue(double value);
    virtual bool HasTransparencies();

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    void MouseReleased(int x, int y) override;
    void MouseLeave() override;

    int ThumbWidth() const;
    int ThumbHeight() const;
    // The thumb's left edge for the current value.
    int ThumbX() const;

private:
    bool IsOnThumb(int x) const;
};

} // namespace Kolvi
