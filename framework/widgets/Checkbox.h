#pragma once

#include "framework/geometry/Color.h"
#include "framework/geometry/Rect.h"
#include "framework/widgets/Widget.h"

namespace Kolvi {

class CheckboxListener;
class Graphics;
class Image;

// A check box drawn from two images, from two cels of one sheet, or, without
// images, as a framed box with a cross. Every press toggles it.
class Checkbox : public Widget {
public:
    CheckboxListener* mListener; // not owned; may be null
    int mId;
    bool mChecked = false;
    Image* mUncheckedImage; // not owned; the sheet when mCheckedRect has a width
    Image* mCheckedImage; // not owned
    Rect mCheckedRect;
    Rect mUncheckedRect;
    Color mOutlineColor = Color::White;
    Color mBkgColor { 80, 80, 80 };
    Color mCheckColor { 255, 255, 0 };
    Color mColor { 255, 255, 255, 255 };
    bool mColorize = false;

    Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener);

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;

    // Notifies even when the state stays the same.
    virtual void SetChecked(bool checked, bool notify);
    virtual bool IsChecked();
};

} // namespace Kolvi
