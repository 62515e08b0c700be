/*
 * Turns arrow clicks, track presses and thumb drags into a scroll value and reports it to a
 * listener. The value is held between 0 and mMaxValue - mPageSize by ClampValue, which runs
 * whenever the value, maximum or page size is set and also enables, disables or hides the bar.
 * Thumb size and position are computed from those numbers on demand, so drawing and hit testing
 * share one source. Held presses are repeated by counters: Update pages the track, and ButtonHeld
 * steps the arrows.
 */
#include "framework/widgets/ScrollbarWidget.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/ScrollbuttonWidget.h"

namespace Kolvi {

namespace {

// Updates a held arrow or a pressed track waits before repeating, and where
// the count restarts after each repeat.
constexpr int kArrowRepeatDelay = 25;
// One short of the delay, so after the first repeat a held arrow steps on every ButtonHeld call.
constexpr int kArrowRepeatRestart = 24;
constexpr int kPageRepeatDelay = 25;
// Five short of the delay, so later pages follow every five updates.
constexpr int kPageRepeatRestart = 20;

} // namespace

// The bar owns both arrow buttons. Their ids, 0 and 1, are what StepArrow uses to tell back from
// forward.
ScrollbarWidget::ScrollbarWidget(int id, Image* firstArrow, Image* secondArrow, ScrollListener* listener)
    : mId(id)
    , mScrollListener(listener)
{
    SetDisabled(true);
    mUpButton = new ScrollbuttonWidget(0, firstArrow, this, 0);
    mDownButton = new ScrollbuttonWidget(1, secondArrow, this, 1);
    mUpButton->SetDisabled(true);
    mDownButton->SetDisabled(true);
    AddWidget(mUpButton);
    AddWidget(mDownButton);
}

ScrollbarWidget::~ScrollbarWidget()
{
    // The buttons are taken out of the child list before they are deleted, so it never holds a
    // dangling pointer.
    RemoveWidget(mUpButton);
    RemoveWidget(mDownButton);
    delete mUpButton;
    delete mDownButton;
}

void ScrollbarWidget::SetHideWhenNoScroll(bool hide)
{
    mHideWhenNoScroll = hide;
    // Hides the bar at once; the next ClampValue shows it again if there is something to scroll.
    // Passing false changes no visibility here.
    if (hide) {
        SetVisible(false);
        mDownButton->SetVisible(false);
        mUpButton->SetVisible(false);
    }
}

void ScrollbarWidget::SetMaxValue(double maxValue)
{
    mMaxValue = maxValue;
    ClampValue();
    MarkDirty();
}

void ScrollbarWidget::SetPageSize(double pageSize)
{
    mPageSize = pageSize;
    ClampValue();
    MarkDirty();
}

// Reports to the listener even when the value is unchanged. A value out of range is also reported
// by ClampValue, so a listener must accept the same position twice.
void ScrollbarWidget::SetValue(double value)
{
    mValue = value;
    ClampValue();
    mScrollListener->ScrollMoved(mId, mValue);
    MarkDirty();
}

// Only sets the flags; ResizeScrollbar must follow to move the arrows to their new ends.
void ScrollbarWidget::SetHorizontal(bool horizontal)
{
    mHorizontal = horizontal;
    mUpButton->mHorizontal = horizontal;
    mDownButton->mHorizontal = horizontal;
}

void ScrollbarWidget::ResizeScrollbar(int x, int y, int width, int height)
{
    Resize(x, y, width, height);
    // The arrows are squares as wide as the bar is thick. A horizontal bar of 200 by 16 puts them
    // at 0 and 184, leaving a track of 168.
    if (mHorizontal) {
        mUpButton->Resize(0, 0, height, height);
        mDownButton->Resize(width - height, 0, height, height);
    } else {
        mUpButton->Resize(0, 0, width, width);
        mDownButton->Resize(0, height - width, width, width);
    }
}

bool ScrollbarWidget::AtBottom()
{
    // A remainder of up to one line counts as the bottom: with maximum 40 and page 10, a value of
    // 29 is enough.
    return mMaxValue - mPageSize - mValue <= 1;
}

void ScrollbarWidget::GoToBottom()
{
    mValue = mMaxValue - mPageSize;
    ClampValue();
    SetValue(mValue);
}

void ScrollbarWidget::DrawThumb(Graphics* g, int x, int y, int width, int height)
{
    g->SetColor(Color(212, 212, 212));
    g->FillRect(x, y, width, height);
    g->SetColor(Color(255, 255, 255));
    g->FillRect(x + 1, y + 1, width - 2, 1);
    g->FillRect(x + 1, y + 1, 1, height - 2);
    g->SetColor(Color::Black);
    g->FillRect(x, y + height - 1, width, 1);
    g->FillRect(x + width - 1, y, 1, height);
    g->SetColor(Color(132, 132, 132));
    // The shading is drawn after the white lines and covers their far ends, so the order of these
    // fills shapes the corners.
    g->FillRect(x + 1, y + height - 2, width - 2, 1);
    g->FillRect(x + width - 2, y + 1, 1, height - 2);
}

int ScrollbarWidget::GetTrackSize()
{
    return (mHorizontal ? mWidth : mHeight) - 2 * mUpButton->mWidth;
}

int ScrollbarWidget::GetThumbSize()
{
    // Nothing to measure against without a positive maximum.
    if (mMaxValue < mPageSize || mMaxValue <= 0)
        return 0;
    // The thumb takes the share of the track that a page takes of the maximum: a track of 200,
    // page 10 and maximum 40 give 50. The lower limit of 8 keeps it large enough to grab.
    const int size = static_cast<int>(GetTrackSize() * mPageSize / mMaxValue + 0.5);
    return size < 8 ? 8 : size;
}

int ScrollbarWidget::GetThumbPosition()
{
    // With nothing to scroll the thumb rests against the first arrow.
    if (!CanScroll())
        return mUpButton->mWidth;
    const int travel = GetTrackSize() - GetThumbSize();
    // With a travel of 150, value 15 of 30 gives 75, plus the arrow's width, since positions count
    // from the start of the bar.
    return static_cast<int>(travel * mValue / (mMaxValue - mPageSize) + 0.5) + mUpButton->mWidth;
}

void ScrollbarWidget::ClampValue()
{
    const double old = mValue;
    // The upper limit is applied first. When the page exceeds the maximum it is negative, and the
    // next check brings the value back to 0.
    if (mValue > mMaxValue - mPageSize)
        mValue = mMaxValue - mPageSize;
    if (mValue < 0)
        mValue = 0;
    const bool canScroll = CanScroll();
    SetDisabled(!canScroll);
    mUpButton->SetDisabled(!canScroll);
    mDownButton->SetDisabled(!canScroll);
    if (mHideWhenNoScroll) {
        SetVisible(canScroll);
        mDownButton->SetVisible(canScroll);
        mUpButton->SetVisible(canScroll);
    }
    if (mValue != old)
        mScrollListener->ScrollMoved(mId, mValue);
}

// The reverse of GetThumbPosition, except that the position counts from the end of the first
// arrow. With a travel of 150 and a range of 30, position 75 gives 15; positions beyond the track
// are clamped by SetValue.
void ScrollbarWidget::SetThumbPosition(int position)
{
    const int travel = GetTrackSize() - GetThumbSize();
    // A thumb filling the track (or nothing to scroll) leaves no travel.
    if (travel == 0 || !CanScroll()) {
        SetValue(0);
        return;
    }
    SetValue((mMaxValue - mPageSize) * position / travel);
}

int ScrollbarWidget::CompareToThumb(int x, int y)
{
    const int at = mHorizontal ? x : y;
    const int position = GetThumbPosition();
    if (at < position)
        return -1;
    if (at >= position + GetThumbSize())
        return 1;
    return 0;
}

void ScrollbarWidget::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
    mLastMouseX = x;
    mLastMouseY = y;
    if (mDisabled || (clickCount != 1 && clickCount != 2))
        return;
    const int where = CompareToThumb(x, y);
    if (where == 0) {
        mPressedOnThumb = true;
        // The arrow's width is removed because SetThumbPosition counts from the track's start.
        // Dragging works from this saved position, so clamping or rounding along the way does not
        // add up.
        mMouseDownThumbPos = GetThumbPosition() - mUpButton->mWidth;
        mMouseDownX = x;
        mMouseDownY = y;
    } else {
        // Page once at the press, then repeat while the press stays beside
        // the thumb.
        mUpdateMode = where < 0 ? 1 : 2;
        mUpdateAcc = 0;
        SetValue(where < 0 ? mValue - mPageSize : mValue + mPageSize);
    }
}

void ScrollbarWidget::MouseDrag(int x, int y)
{
    // Recorded even when the thumb is not held, because Update compares this point with the thumb
    // while paging.
    mLastMouseX = x;
    mLastMouseY = y;
    if (!mPressedOnThumb)
        return;
    if (mHorizontal)
        SetThumbPosition(mMouseDownThumbPos + x - mMouseDownX);
    else
        SetThumbPosition(mMouseDownThumbPos + y - mMouseDownY);
}

void ScrollbarWidget::MouseReleased(int, int)
{
    mPressedOnThumb = false;
    mUpdateMode = 0;
    MarkDirty();
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    if (mUpdateMode == 0)
        return;
    const int wanted = mUpdateMode == 1 ? -1 : 1;
    // Paging ends once the thumb reaches the pointer or the pointer crosses to its other side.
    // Only a new press starts it again.
    if (CompareToThumb(mLastMouseX, mLastMouseY) != wanted) {
        mUpdateMode = 0;
        MarkDirty();
        return;
    }
    if (++mUpdateAcc >= kPageRepeatDelay) {
        SetValue(mUpdateMode == 1 ? mValue - mPageSize : mValue + mPageSize);
        mUpdateAcc = kPageRepeatRestart;
    }
}

void ScrollbarWidget::StepArrow(int id)
{
    if (id == 0)
        SetValue(mValue - 1);
    else if (id == 1)
        SetValue(mValue + 1);
}

void ScrollbarWidget::ButtonPressed(int id, int clickCount)
{
    ButtonListener::ButtonPressed(id, clickCount);
}

void ScrollbarWidget::ButtonPressed(int id)
{
    // Each press starts the full delay anew, whatever count an earlier hold left behind.
    mButtonAcc = 0;
    StepArrow(id);
}

void ScrollbarWidget::ButtonHeld(int id)
{
    if (++mButtonAcc >= kArrowRepeatDelay) {
        StepArrow(id);
        mButtonAcc = kArrowRepeatRestart;
    }
}

} // namespace Kolvi
