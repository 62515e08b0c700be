/*
 * Keeps one on/off state and draws it in one of three looks, picked anew at each draw from the
 * images and the width of mCheckedRect. A press and SetChecked both store the state first, then
 * tell the listener, then mark the widget dirty, so a listener that calls IsChecked already reads
 * the new value.
 */
#include "framework/widgets/Checkbox.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/CheckboxListener.h"

namespace Kolvi {

Checkbox::Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener)
    : mListener(listener)
    , mId(id)
    , mUncheckedImage(uncheckedImage)
    , mCheckedImage(checkedImage)
{
    mDoFinger = true;
}

void Checkbox::SetChecked(bool checked, bool notify)
{
    mChecked = checked;
    if (notify && mListener != nullptr)
        mListener->CheckboxToggled(mId, mChecked);
    MarkDirty();
}

bool Checkbox::IsChecked()
{
    return mChecked;
}

void Checkbox::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
    mChecked = !mChecked;
    if (mListener != nullptr)
        mListener->CheckboxToggled(mId, mChecked);
    MarkDirty();
}

void Checkbox::Draw(Graphics* g)
{
    // Worked out once, so that the colorizing turned on here is turned off again at the end under
    // the same condition.
    const bool colorize = mColorize && mColor.mAlpha != 255;
    if (colorize) {
        g->SetColorizeImages(true);
        g->SetColor(mColor);
    }
    if (mCheckedRect.mWidth == 0 && mCheckedImage != nullptr && mUncheckedImage != nullptr) {
        g->DrawImage(mChecked ? mCheckedImage : mUncheckedImage, 0, 0);
    } else if (mCheckedRect.mWidth != 0 && mUncheckedImage != nullptr) {
        g->DrawImage(mUncheckedImage, 0, 0, mChecked ? mCheckedRect : mUncheckedRect);
    } else if (mCheckedImage == nullptr && mUncheckedImage == nullptr) {
        g->SetColor(mOutlineColor);
        g->FillRect(0, 0, mWidth, mHeight);
        // The second fill leaves a frame one pixel wide: in a 20 by 20 box it covers 1 to 18 both
        // ways.
        g->SetColor(mBkgColor);
        g->FillRect(1, 1, mWidth - 2, mHeight - 2);
        if (mChecked) {
            g->SetColor(mCheckColor);
            g->DrawLine(1, 1, mWidth - 2, mHeight - 2);
            g->DrawLine(mWidth - 1, 1, 1, mHeight - 2);
        }
    }
    if (colorize)
        g->SetColorizeImages(false);
}

} // namespace Kolvi
