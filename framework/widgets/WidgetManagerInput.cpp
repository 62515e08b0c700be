/*
 * Turns window input into calls on single widgets. Mouse positions are resolved by a front-to-back
 * search of the tree, and enter, leave and move calls follow from comparing the result with
 * mOverWidget. A press makes its receiver the holder in mLastDownWidget, which gets drags and
 * releases until the last button is up, and meanwhile no other widget is entered by dragging. Keys
 * and the wheel go to the focused widget, apart from Ctrl+Tab. State is updated before handlers
 * run, because they may call back into the manager.
 */
#include "framework/widgets/WidgetManager.h"

#include "platform/Win32Codes.h"

namespace Kolvi {

namespace {

constexpr int BUTTON_LEFT = 1;
constexpr int BUTTON_RIGHT = 2;
constexpr int BUTTON_MIDDLE = 4;

// Negative counts (-1, -2) mean right, 3 means middle, and the rest, such as 1 and 2, mean left.
int ButtonBit(int clickCount)
{
    if (clickCount < 0)
        return BUTTON_RIGHT;
    if (clickCount == 3)
        return BUTTON_MIDDLE;
    return BUTTON_LEFT;
}

} // namespace

// Finding the widget under a point.

Widget* WidgetManager::FindWidgetIn(
    WidgetContainer* container, int x, int y, int flags, int* localX, int* localY)
{
    // flags is a by-value copy, so a change here affects this container's subtree but not its
    // siblings.
    flags = container->mWidgetFlagsMod.Apply(flags);
    // Later children are drawn on top of earlier ones, so the search runs from the end of the
    // list.
    for (auto it = container->mWidgets.rbegin(); it != container->mWidgets.rend(); ++it) {
        // Tested on every turn, because passing the modal widget may remove the bit midway.
        if (!(flags & WIDGETFLAGS_ALLOW_MOUSE))
            break;
        Widget* child = *it;
        if (child->mVisible) {
            // Descendants are tried before the child's own rectangle, so one that sticks out of
            // its parent can still be hit. A point at x = 50 becomes 20 inside a child at 30.
            if (Widget* hit = FindWidgetIn(child, x - child->mX, y - child->mY, flags, localX, localY))
                return hit;
            // The inner rectangle is tested in the container's coordinates, HitTest in the child's
            // own.
            if (child->mMouseVisible && child->GetInnerRect().Contains(x, y)
                && child->HitTest(x - child->mX, y - child->mY)) {
                *localX = x - child->mX;
                *localY = y - child->mY;
                return child;
            }
        }
        // Applied after the modal widget itself was tried, so it limits only the siblings behind
        // it.
        if (child == mBaseModalWidget)
            flags = mBelowModalFlagsMod.Apply(flags);
    }
    return nullptr;
}

Widget* WidgetManager::FindWidgetAt(int x, int y, int* localX, int* localY)
{
    int lx = 0;
    int ly = 0;
    Widget* hit = FindWidgetIn(this, x, y, GetWidgetFlags(), &lx, &ly);
    // A disabled widget still blocks what lies behind it: the result is null, not the next widget
    // down.
    if (hit != nullptr && hit->mDisabled)
        hit = nullptr;
    if (localX != nullptr)
        *localX = lx;
    if (localY != nullptr)
        *localY = ly;
    return hit;
}

// Entering, leaving and tracking.

void WidgetManager::EnterWidget(Widget* widget)
{
    widget->mIsOver = true;
    widget->MouseEnter();
    if (widget->mDoFinger)
        widget->ShowHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget)
{
    widget->mIsOver = false;
    widget->MouseLeave();
    if (widget->mDoFinger)
        widget->ShowHandCursor(false);
}

void WidgetManager::TrackMousePosition(int x, int y)
{
    const int oldX = mLastMouseX;
    const int oldY = mLastMouseY;
    // Stored before any handler runs, since RecheckMouse and ReleaseMouseButtons read this
    // position.
    mLastMouseX = x;
    mLastMouseY = y;
    int localX = 0;
    int localY = 0;
    Widget* widget = FindWidgetAt(x, y, &localX, &localY);
    if (widget != mOverWidget) {
        Widget* old = mOverWidget;
        // Nothing counts as hovered while the old widget handles its leave.
        mOverWidget = nullptr;
        if (old != nullptr)
            LeaveWidget(old);
        mOverWidget = widget;
        if (widget != nullptr) {
            EnterWidget(widget);
            widget->MouseMove(localX, localY);
        }
    } else if (widget != nullptr && (x != oldX || y != oldY)) {
        // An unchanged position sends no move, so RecheckMouse, which passes the last position
        // again, causes calls only when the widget under the mouse has changed.
        widget->MouseMove(localX, localY);
    }
}

void WidgetManager::RecheckMouse()
{
    // While a widget holds a button, a recheck can only end a hover, never start one.
    if (mLastDownWidget != nullptr) {
        Widget* under = FindWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr);
        if (under != mLastDownWidget && mOverWidget != nullptr) {
            Widget* over = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(over);
        }
    } else if (mMouseIn) {
        TrackMousePosition(mLastMouseX, mLastMouseY);
    }
}

// Mouse input.

bool WidgetManager::MouseMove(int x, int y)
{
    if (mDownButtons != 0)
        return MouseDrag(x, y);
    mMouseIn = true;
    TrackMousePosition(x, y);
    return true;
}

bool WidgetManager::MouseDrag(int x, int y)
{
    mMouseIn = true;
    mLastMouseX = x;
    mLastMouseY = y;
    if (mOverWidget != nullptr && mOverWidget != mLastDownWidget) {
        Widget* over = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(over);
    }
    Widget* down = mLastDownWidget;
    if (down == nullptr)
        return true;
    // The position in the manager is summed over the parents, so nested widgets get local
    // coordinates.
    const Point position = down->GetPositionInManager();
    down->MouseDrag(x - position.mX, y - position.mY);
    // The drag handler may have let go of the widget.
    down = mLastDownWidget;
    if (down == nullptr)
        return true;
    Widget* under = FindWidgetAt(x, y, nullptr, nullptr);
    // During a drag only the holder can be entered again; other widgets under the mouse get
    // nothing.
    if (under == down) {
        if (mOverWidget != down) {
            mOverWidget = down;
            EnterWidget(down);
        }
    } else if (mOverWidget != nullptr) {
        Widget* over = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(over);
    }
    return true;
}

bool WidgetManager::MouseDown(int x, int y, int clickCount)
{
    // Tracking first makes sure a widget is entered before it is pressed.
    TrackMousePosition(x, y);

    int localX = x;
    int localY = y;
    // Searched again, because the enter and leave handlers may have changed the tree.
    Widget* hit = FindWidgetAt(x, y, &localX, &localY);
    if (hit == nullptr) {
        localX = x;
        localY = y;
    }
    // A widget already holding a button takes every further press.
    Widget* receiver = mLastDownWidget != nullptr ? mLastDownWidget : hit;

    // The button is recorded even when no widget was hit, so moves count as drags until it is
    // released.
    mDownButtons |= ButtonBit(clickCount);
    mLastDownWidget = receiver;

    if (receiver != nullptr) {
        if (receiver->WantsFocus())
            SetFocus(receiver);
        receiver->mIsDown = true;
        receiver->MouseDown(localX, localY, clickCount);
    }
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int clickCount)
{
    const int bit = ButtonBit(clickCount);
    Widget* down = mLastDownWidget;
    if (down != nullptr && (mDownButtons & bit)) {
        // The holder stays while another button is down: with left and right held (3), releasing
        // left leaves 2 and keeps mLastDownWidget.
        mDownButtons &= ~bit;
        if (mDownButtons == 0)
            mLastDownWidget = nullptr;
        down->mIsDown = false;
        // The widget's own position, not summed over its parents.
        down->MouseUp(x - down->mX, y - down->mY, clickCount);
    } else {
        mDownButtons &= ~bit;
    }
    // Once no button is held, the widget now under the mouse can be entered, which the drag had
    // prevented.
    TrackMousePosition(x, y);
    return true;
}

// Sends one MouseUp per set bit at the last known position: buttons = 5 sends click counts 1 and
// then 3. Callers clear mDownButtons first and pass a copy.
void WidgetManager::ReleaseMouseButtons(Widget* widget, int buttons)
{
    static constexpr int kBits[3] = { BUTTON_LEFT, BUTTON_RIGHT, BUTTON_MIDDLE };
    static constexpr int kClickCounts[3] = { 1, -1, 3 };
    for (int i = 0; i < 3; ++i) {
        if (buttons & kBits[i]) {
            widget->mIsDown = false;
            widget->MouseUp(mLastMouseX - widget->mX, mLastMouseY - widget->mY, kClickCounts[i]);
        }
    }
}

void WidgetManager::ReleasePressedWidget()
{
    if (mLastDownWidget == nullptr || mDownButtons == 0)
        return;
    Widget* down = mLastDownWidget;
    const int buttons = mDownButtons;
    mDownButtons = 0;
    mLastDownWidget = nullptr;
    ReleaseMouseButtons(down, buttons);
}

bool WidgetManager::MouseLeftWindow()
{
    // Keeps RecheckMouse from entering a widget while the mouse is outside. A held button is not
    // released here.
    mMouseIn = false;
    if (mOverWidget != nullptr) {
        Widget* over = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(over);
    }
    return true;
}

void WidgetManager::MouseWheel(int delta)
{
    // The wheel follows the keyboard focus, not the mouse position.
    if (mFocusWidget != nullptr)
        mFocusWidget->MouseWheel(delta);
}

// Keys. The table covers codes 0 to 254; higher codes pass straight through.

bool WidgetManager::KeyDown(int key)
{
    // Set before the call, so IsKeyDown is already true inside the handler.
    if (key >= 0 && key < KEY_TABLE_SIZE)
        mKeyDown[key] = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(int key)
{
    if (key >= 0 && key < KEY_TABLE_SIZE)
        mKeyDown[key] = false;
    // The table is updated, but the focused widget does not see Tab's release while Control is
    // down. LostFocus releases codes in ascending order, Tab (9) before Control (17), so this
    // applies there too.
    if (key == static_cast<int>(VK_TAB) && mKeyDown[VK_CONTROL])
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(char c)
{
    // Ctrl+Tab goes to mDefaultTab whatever has the focus, and is swallowed if there is none.
    if (c == '\t' && mKeyDown[VK_CONTROL]) {
        if (mDefaultTab != nullptr)
            mDefaultTab->KeyChar(c);
        return true;
    }
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyChar(c);
    return true;
}

} // namespace Kolvi
