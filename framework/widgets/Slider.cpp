/*
 * Turns mouse drags into a value from 0 to 1 and draws the track and thumb for it. ThumbX maps the
 * value to pixels and MouseDrag maps pixels back, both over the slider's width less the thumb's. A
 * drag starts only from a press on the thumb, which sets mDragging and mRelX for the MouseDrag
 * calls that follow.
 */
#include "framework/widgets/Slider.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/WidgetHost.h"

#include <memory>

namespace Kolvi {

Slider::Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener)
    : mListener(listener)
    , mId(id)
    , mTrackImage(trackImage)
    , mThumbImage(thumbImage)
{
}

void Slider::SetValue(double value)
{
    mValue = value;
    MarkDirty();
}

bool Slider::HasTransparencies()
{
    return true;
}

int Slider::ThumbWidth() const
{
    return mThumbImage != nullptr ? mThumbImage->mWidth : 0;
}

int Slider::ThumbHeight() const
{
    return mThumbImage != nullptr ? mThumbImage->mHeight : 0;
}

int Slider::ThumbX() const
{
    // The thumb travels over the width it does not cover: with a width of 200, a thumb of 20 and a
    // value of 0.5, its left edge is at 90.
    return static_cast<int>((mWidth - ThumbWidth()) * mValue);
}

bool Slider::IsOnThumb(int x) const
{
    const int left = ThumbX();
    return x >= left && x < left + ThumbWidth();
}

void Slider::MouseDown(int x, int, int)
{
    if (!IsOnThumb(x))
        return;
    RequestCursorNumber(this, 2);
    mDragging = true;
    // Keeping the grab offset stops the thumb from jumping so that its left edge meets the mouse.
    mRelX = x - ThumbX();
}

void Slider::MouseMove(int x, int)
{
    RequestCursorNumber(this, IsOnThumb(x) ? 2 : 0);
}

void Slider::MouseDrag(int x, int)
{
    if (!mDragging)
        return;
    const int range = mWidth - ThumbWidth();
    // A thumb as wide as the slider leaves no range to move in.
    double value = range != 0 ? static_cast<double>(x - mRelX) / range : 0.0;
    if (value < 0)
        value = 0;
    if (value > 1)
        value = 1;
    if (value != mValue) {
        mValue = value;
        mListener->SliderMoved(mId, mValue);
        MarkDirty();
    }
}

void Slider::MouseReleased(int, int)
{
    mDragging = false;
    RequestCursorNumber(this, 0);
    // Sent on each release, even when the value did not change or no drag was running.
    mListener->SliderMoved(mId, mValue);
}

void Slider::MouseLeave()
{
    if (!mDragging)
        RequestCursorNumber(this, 0);
}

void Slider::Draw(Graphics* g)
{
    const bool colorize = mColorize && mColor.mAlpha != 255;
    if (colorize) {
        g->SetColorizeImages(true);
        g->SetColor(mColor);
    }
    if (mTrackImage != nullptr) {
        const int cel = mTrackImage->mWidth / 3;
        const int trackHeight = mTrackImage->mHeight;
        const int y = (mHeight - trackHeight) / 2;
        g->DrawImage(mTrackImage, 0, y, Rect(0, 0, cel, trackHeight));
        // A track narrower than three pixels has no middle cel to repeat.
        if (cel > 0) {
            std::unique_ptr<Graphics> middle(g->Create());
            middle->ClipRect(cel, y, mWidth - 2 * cel, trackHeight);
            // The last tile may run under the right end, where the clip cuts it. With a width of
            // 100 and cels of 30, 69 / 30 gives 2 tiles, at 30 and 60, clipped at 70 where the
            // right end starts.
            const int tiles = (mWidth - cel - 1) / cel;
            for (int i = 1; i <= tiles; ++i)
                middle->DrawImage(mTrackImage, i * cel, y, Rect(cel, 0, cel, trackHeight));
        }
        g->DrawImage(mTrackImage, mWidth - cel, y, Rect(2 * cel, 0, cel, trackHeight));
    }
    if (mThumbImage != nullptr)
        g->DrawImage(mThumbImage, ThumbX(), (mHeight - ThumbHeight()) / 2);
    if (colorize)
        g->SetColorizeImages(false);
}

} // namespace Kolvi
