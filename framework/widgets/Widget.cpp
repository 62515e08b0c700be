/*
 * Gives widgets their default behaviour: most input handlers are empty, while the rest translate
 * an event or pass it on. Changes to visibility, size or the disabled state return early when
 * nothing changes; otherwise they mark the affected area dirty and have the manager look at the
 * mouse again where needed, since the widget under it may differ. Destruction unhooks the widget
 * from its manager and parent without notifying it.
 */
#include "framework/widgets/Widget.h"

#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Win32Codes.h"

namespace Kolvi {

namespace {

const Color kOpaqueBlack(0, 0, 0, 255);

} // namespace

Widget::Widget() = default;

Widget::~Widget()
{
    // This has to run here, while the child list still exists; the base destructor then clears the
    // children's parent pointers.
    DetachSilently();
}

void Widget::DetachSilently()
{
    // A widget should be removed before it is deleted; when it was not, at
    // least nothing keeps pointing at freed memory.
    if (mWidgetManager != nullptr && static_cast<WidgetContainer*>(mWidgetManager) != this) {
        WidgetManager* manager = mWidgetManager;
        // Visits the subtree depth first, because the manager may hold a pointer to a descendant
        // as well as to this widget. The children stay in their lists and only lose their manager.
        struct Walk {
            static void Drop(WidgetManager* m, Widget* w)
            {
                m->DropReferences(w);
                for (Widget* child : w->mWidgets) {
                    Drop(m, child);
                    child->mWidgetManager = nullptr;
                }
            }
        };
        Walk::Drop(manager, this);
        mWidgetManager = nullptr;
    }
    if (mParent != nullptr) {
        // UnlinkChild also moves a running update pass off this widget, so deletion during an
        // update leaves the parent's iterator valid.
        mParent->UnlinkChild(this);
        mParent = nullptr;
    }
}

void Widget::OrderChanged() { }

void Widget::SetVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    // Hiding uncovers whatever lies behind, so the overlapping widgets need a redraw too.
    if (visible)
        MarkDirty();
    else
        MarkDirtyWithOverlaps();
    if (mWidgetManager != nullptr)
        mWidgetManager->RecheckMouse();
}

void Widget::SetColors(const int colors[][4], int count)
{
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], colors[i][3]));
    MarkDirty();
}

void Widget::SetColors(const int colors[][3], int count)
{
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], 255));
    MarkDirty();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0)
        return;
    // Gaps are filled with opaque black: setting index 3 in an empty table makes four entries,
    // with 0 to 2 black.
    if (static_cast<size_t>(index) >= mColors.size())
        mColors.resize(static_cast<size_t>(index) + 1, kOpaqueBlack);
    mColors[static_cast<size_t>(index)] = color;
    MarkDirty();
}

Color Widget::GetColor(int index, const Color& fallback)
{
    if (index < 0 || static_cast<size_t>(index) >= mColors.size())
        return fallback;
    return mColors[static_cast<size_t>(index)];
}

// The reference points into the colour table, so it holds only until the table is next cleared or
// grown.
const Color& Widget::GetColor(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= mColors.size())
        return kOpaqueBlack;
    return mColors[static_cast<size_t>(index)];
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    if (disabled && mWidgetManager != nullptr)
        mWidgetManager->ForgetWidget(this);
    MarkDirty();
    if (!disabled && mWidgetManager != nullptr) {
        // The manager's last mouse position in this widget's parent coordinates.
        WidgetManager* manager = mWidgetManager;
        // Subtracting the widget's own offset leaves the parent's origin. With the widget at 10 in
        // a parent at 100, the position is 110 and the origin 100, so a mouse at 130 becomes 30,
        // which Contains can compare with mX.
        const Point position = GetPositionInManager();
        const int x = manager->mLastMouseX - (position.mX - mX);
        const int y = manager->mLastMouseY - (position.mY - mY);
        if (Contains(x, y))
            manager->TrackMousePosition(manager->mLastMouseX, manager->mLastMouseY);
    }
}

void Widget::ShowHandCursor(bool on)
{
    RequestCursorNumber(this, on ? 1 : 0);
}

void Widget::Resize(const Rect& rect)
{
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Resize(int x, int y, int width, int height)
{
    if (mX == x && mY == y && mWidth == width && mHeight == height)
        return;
    // The old area must be marked before the fields change, because the overlaps are worked out
    // from the current rectangle.
    MarkDirtyWithOverlaps();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
    if (mWidgetManager != nullptr)
        mWidgetManager->RecheckMouse();
}

void Widget::Move(int x, int y)
{
    Resize(x, y, mWidth, mHeight);
}

bool Widget::WantsFocus()
{
    return mWantsFocus;
}

void Widget::DrawOverlay(Graphics*) { }

void Widget::GotFocus()
{
    mHasFocus = true;
}

void Widget::LostFocus()
{
    mHasFocus = false;
}

void Widget::KeyChar(char) { }

void Widget::KeyDown(int key)
{
    if (key != static_cast<int>(VK_TAB) || mWidgetManager == nullptr)
        return;
    Widget* target = mWidgetManager->IsKeyDown(static_cast<int>(VK_SHIFT)) ? mTabPrev : mTabNext;
    if (target != nullptr)
        mWidgetManager->SetFocus(target);
}

void Widget::KeyUp(int) { }

void Widget::MouseEnter() { }

void Widget::MouseLeave() { }

void Widget::MouseMove(int, int) { }

void Widget::MouseButtonDown(int, int, int, int) { }

// The click count also encodes the button: 3 means button 2 with one click, a negative count means
// button 1, and other values mean button 0. So -2 arrives as button 1 with two clicks.
void Widget::MouseDown(int x, int y, int clickCount)
{
    if (clickCount == 3)
        MouseButtonDown(x, y, 2, 1);
    else if (clickCount < 0)
        MouseButtonDown(x, y, 1, -clickCount);
    else
        MouseButtonDown(x, y, 0, clickCount);
}

void Widget::MouseButtonUp(int, int, int, int) { }

void Widget::MouseUp(int x, int y, int clickCount)
{
    // Runs for every button and before MouseButtonUp, so a handler that overrides only
    // MouseReleased need not decode the count.
    MouseReleased(x, y);
    if (clickCount == 3)
        MouseButtonUp(x, y, 2, 1);
    else if (clickCount < 0)
        MouseButtonUp(x, y, 1, -clickCount);
    else
        MouseButtonUp(x, y, 0, clickCount);
}

void Widget::MouseReleased(int, int) { }

void Widget::MouseDrag(int, int) { }

void Widget::MouseWheel(int) { }

bool Widget::HitTest(int, int)
{
    return true;
}

int Widget::CountDigits(int number)
{
    // 64-bit powers so that 10^10 does not overflow for numbers >= 10^9.
    int count = 1;
    // Each power of ten not above the number adds a digit: 100 passes 10 and 100 and gives 3. Zero
    // and negative numbers give 1.
    for (long long power = 10; power <= number; power *= 10)
        ++count;
    return count;
}

// Takes parent coordinates, unlike the input handlers. The right and bottom edges are outside: at
// mX 10 with width 20, x runs from 10 to 29.
bool Widget::Contains(int x, int y)
{
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

Rect Widget::GetInnerRect()
{
    return Rect(mX + mMouseInsets.mLeft, mY + mMouseInsets.mTop,
        mWidth - mMouseInsets.mLeft - mMouseInsets.mRight,
        mHeight - mMouseInsets.mTop - mMouseInsets.mBottom);
}

void Widget::QueueOverlay(int priority)
{
    if (mWidgetManager != nullptr)
        mWidgetManager->QueueOverlay(this, priority);
}

} // namespace Kolvi
