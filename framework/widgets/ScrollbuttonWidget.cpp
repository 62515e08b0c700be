/*
 * Draws a scroll bar's arrow in layers: the normal cel first, then, while the button is enabled
 * and pressed or hovered, the highlighted cel over it. Without an image nothing is drawn.
 */
#include "framework/widgets/ScrollbuttonWidget.h"

#include "framework/graphics/Graphics.h"

namespace Kolvi {

ScrollbuttonWidget::ScrollbuttonWidget(int id, Image* image, ButtonListener* listener, int type)
    : ButtonWidget(id, listener)
    , mType(type)
    , mImage(image)
{
}

void ScrollbuttonWidget::Draw(Graphics* g)
{
    if (mColorize) {
        g->SetColorizeImages(true);
        g->SetColor(mColor);
    }
    if (mImage != nullptr) {
        // The widget's clip leaves only the first cel of the whole image.
        g->DrawImage(mImage, 0, 0);
        const Rect highlighted(mWidth, 0, mWidth, mHeight);
        // Pressed is tested before hovered; its one-pixel shift makes the arrow look pushed in.
        if (mIsDown && !mDisabled)
            g->DrawImage(mImage, 1, 1, highlighted);
        else if (mIsOver && !mDisabled)
            g->DrawImage(mImage, 0, 0, highlighted);
    }
    if (mColorize)
        g->SetColorizeImages(false);
}

} // namespace Kolvi
