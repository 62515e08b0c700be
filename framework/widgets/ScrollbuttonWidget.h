#pragma once

#include "framework/widgets/ButtonWidget.h"

namespace Kolvi {

// An arrow of a scroll bar. Its image holds two cels of the button's width
// side by side: normal, then highlighted.
class ScrollbuttonWidget : public ButtonWidget {
public:
    bool mHorizontal = false;
    int mType; // 0 the first arrow, 1 the second
    Image* mImage; // not owned
    Color mColor { 255, 255, 255, 255 };
    bool mColorize = false;

    ScrollbuttonWidget(int id, Image* image, ButtonListener* listener, int type);

    void Draw(Graphics* g) override;
};

} // namespace Kolvi
