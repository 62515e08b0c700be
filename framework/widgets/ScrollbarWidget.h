#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

namespace Kolvi {

class Graphics;
class Image;
class ScrollListener;
class ScrollbuttonWidget;

// A scroll bar over a value from 0 to max - page, with two arrow buttons as
// children (ids 0 and 1). The bar draws only its arrows. Pressing the track
// pages towards the press (again every 5 updates after the first 25);
// pressing the thumb drags it.
class ScrollbarWidget : public Widget, public ButtonListener {
public:
    ScrollbuttonWidget* mUpButton; // owned child
    ScrollbuttonWidget* mDownButton; // owned child
    bool mHideWhenNoScroll = false;
    int mId;
    double mValue = 0;
    double mMaxValue = 0;
    double mPageSize = 0;
    bool mHorizontal = false;
    bool mPressedOnThumb = false;
    int mMouseDownThumbPos = 0; // track position of the thumb when the drag began
    int mMouseDownX = 0;
    int mMouseDownY = 0;
    int mUpdateMode = 0; // track paging: 0 none, 1 backward, 2 forward
    int mUpdateAcc = 0;
    int mButtonAcc = 0;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    ScrollListener* mScrollListener; // not owned, never null

    ScrollbarWidget(int id, Image* firstArrow, Image* secondArrow, ScrollListener* listener);
    ~ScrollbarWidget() override;

    virtual void SetHideWhenNoScroll(bool hide);
    virtual void SetMaxValue(double maxValue);
    virtual void SetPageSize(double pageSize);
    virtual void SetValue(double value);
    virtual void SetHorizontal(bool horizontal);
    virtual void ResizeScrollbar(int x, int y, int width, int height);
    virtual bool AtBottom();
    virtual void GoToBottom();
    virtual void DrawThumb(Graphics* g, int x, int y, int width, int height);
    virtual int GetTrackSize();
    virtual int GetThumbSize();
    virtual int GetThumbPosition();
    virtual void ClampValue();
    virtual void SetThumbPosition(int position);
    virtual int CompareToThumb(int x, int y);

    void Update() override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseReleased(int x, int y) override;

    // The arrows.
    void ButtonPressed(int id, int clickCount) override;
    void ButtonPressed(int id) override;
    void ButtonHeld(int id) override;

private:
    void StepArrow(int id);
    bool CanScroll() const { return mMaxValue > mPageSize; }
};

} // namespace Kolvi
