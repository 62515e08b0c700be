/*
 * Keeps the state at the root of the widget tree: keyboard focus, the modal stack, the flags each
 * pass starts with, and the pointers to widgets that must be cleared when one goes away. Pushing a
 * modal widget saves the current modal widget, focus and flags, and SetBaseModal then takes mouse
 * and focus from widgets behind the new one; popping puts the saved state back. Handlers called
 * from here may call the manager again, so a pointer is usually cleared before its widget is told.
 */
#include "framework/widgets/WidgetManager.h"

#include "framework/widgets/WidgetHost.h"

#include <algorithm>

namespace Kolvi {

namespace {

// True when the widget is the root or lies in its subtree.
bool IsInSubtree(const WidgetContainer* widget, const WidgetContainer* root)
{
    for (const WidgetContainer* w = widget; w != nullptr; w = w->mParent) {
        if (w == root)
            return true;
    }
    return false;
}

// Only the manager pointers are cleared, at every depth; the child lists stay as they are.
void DetachSubtree(WidgetContainer* container)
{
    for (Widget* child : container->mWidgets) {
        child->mWidgetManager = nullptr;
        DetachSubtree(child);
    }
}

} // namespace

WidgetManager::WidgetManager(WidgetHost* app)
    : mApp(app)
{
    // The manager is its own manager, so HostOf and similar lookups also work when they start at
    // the root.
    mWidgetManager = this;
}

WidgetManager::~WidgetManager()
{
    // Widgets still in the tree are deleted by their owners later; they must
    // not call back into a freed manager.
    DetachSubtree(this);
    mWidgetManager = nullptr;
}

void WidgetManager::SetSize(int width, int height)
{
    mWidth = width;
    mHeight = height;
}

int WidgetManager::GetWidgetFlags() const
{
    return mHasFocus ? mWidgetFlags : mLostFocusFlagsMod.Apply(mWidgetFlags);
}

void WidgetManager::InitModalFlags(ModalFlags* modalFlags) const
{
    // Without a modal widget the walk counts as in front from the start, so the under flags are
    // not used.
    modalFlags->mIsOver = mBaseModalWidget == nullptr;
    modalFlags->mOverFlags = GetWidgetFlags();
    // With the default modifier, 61 loses 16 and 32 and becomes 13: widgets behind still update,
    // draw and clip.
    modalFlags->mUnderFlags = mBelowModalFlagsMod.Apply(modalFlags->mOverFlags);
}

bool WidgetManager::UpdateFrame()
{
    ModalFlags modalFlags;
    InitModalFlags(&modalFlags);
    // Only the full pass advances the counters; UpdateFrameFraction leaves them alone.
    ++mUpdateCount;
    mLastWMUpdateCount = mUpdateCount;
    UpdateAll(&modalFlags);
    return mDirty;
}

bool WidgetManager::UpdateFrameFraction(float fraction)
{
    ModalFlags modalFlags;
    InitModalFlags(&modalFlags);
    UpdateAllFraction(&modalFlags, fraction);
    return mDirty;
}

// Focus.

void WidgetManager::SetFocus(Widget* widget)
{
    if (widget == mFocusWidget)
        return;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
    // A widget that is not in this manager clears the focus, just as null does.
    if (widget != nullptr && widget->mWidgetManager == this) {
        mFocusWidget = widget;
        // While the application is inactive the widget is only recorded; the manager's GotFocus
        // tells it later.
        if (mHasFocus)
            widget->GotFocus();
    } else {
        mFocusWidget = nullptr;
    }
}

void WidgetManager::GotFocus()
{
    if (mHasFocus)
        return;
    mHasFocus = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->GotFocus();
}

void WidgetManager::LostFocus()
{
    if (!mHasFocus)
        return;
    // Keys released while the application is inactive never arrive: release
    // them now, through KeyUp, so the table is empty when the focus returns.
    for (int key = 0; key < KEY_TABLE_SIZE; ++key) {
        // This runs while mFocusWidget is still set, so the focused widget sees the key releases
        // before its LostFocus.
        if (mKeyDown[key])
            KeyUp(key);
    }
    if (mApp != nullptr)
        mApp->ClearModifierKeys();
    mHasFocus = false;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
}

// Forgetting widgets.

void WidgetManager::ForgetWidget(Widget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mOverWidget) {
        mOverWidget = nullptr;
        LeaveWidget(widget);
    }
    if (widget == mLastDownWidget) {
        mLastDownWidget = nullptr;
        // The buttons are copied and the state cleared first, so MouseUp handlers already find the
        // widget released.
        const int buttons = mDownButtons;
        mDownButtons = 0;
        ReleaseMouseButtons(widget, buttons);
    }
    if (widget == mFocusWidget) {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    if (widget == mBaseModalWidget)
        mBaseModalWidget = nullptr;
    if (widget == mDefaultTab)
        mDefaultTab = nullptr;
    // Entries are blanked rather than erased, because DrawQueuedOverlays may be walking the list
    // by index.
    for (QueuedOverlay& overlay : mQueuedOverlays) {
        if (overlay.mWidget == widget)
            overlay.mWidget = nullptr;
    }
}

// mModalWidget is left alone, so PopModal can still match the entry.
void WidgetManager::ForgetModalReferences(Widget* widget)
{
    for (ModalStackEntry& entry : mModalStack) {
        if (entry.mPrevBaseModalWidget != nullptr && IsInSubtree(entry.mPrevBaseModalWidget, widget))
            entry.mPrevBaseModalWidget = nullptr;
        if (entry.mPrevFocusWidget != nullptr && IsInSubtree(entry.mPrevFocusWidget, widget))
            entry.mPrevFocusWidget = nullptr;
    }
}

// Unlike ForgetWidget this calls no handlers: during destruction a virtual call would no longer
// reach the derived class. It also clears mModalWidget, so no entry can match a later widget at
// the same address.
void WidgetManager::DropReferences(Widget* widget)
{
    if (mOverWidget == widget)
        mOverWidget = nullptr;
    if (mLastDownWidget == widget) {
        mLastDownWidget = nullptr;
        mDownButtons = 0;
    }
    if (mFocusWidget == widget)
        mFocusWidget = nullptr;
    if (mBaseModalWidget == widget)
        mBaseModalWidget = nullptr;
    if (mDefaultTab == widget)
        mDefaultTab = nullptr;
    for (QueuedOverlay& overlay : mQueuedOverlays) {
        if (overlay.mWidget == widget)
            overlay.mWidget = nullptr;
    }
    for (ModalStackEntry& entry : mModalStack) {
        if (entry.mModalWidget == widget)
            entry.mModalWidget = nullptr;
        if (entry.mPrevBaseModalWidget == widget)
            entry.mPrevBaseModalWidget = nullptr;
        if (entry.mPrevFocusWidget == widget)
            entry.mPrevFocusWidget = nullptr;
    }
}

// Modal stack.

void WidgetManager::SetBaseModal(Widget* widget, const FlagsMod& belowFlagsMod)
{
    mBaseModalWidget = widget;
    mBelowModalFlagsMod = belowFlagsMod;
    if (widget == nullptr)
        return;

    // Hover and held buttons are taken only if the modifier removes the mouse, and only from
    // widgets that come before the modal one.
    if (belowFlagsMod.mRemoveFlags & WIDGETFLAGS_ALLOW_MOUSE) {
        if (mOverWidget != nullptr && ComesBefore(mOverWidget, widget)) {
            Widget* over = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(over);
        }
        if (mLastDownWidget != nullptr && ComesBefore(mLastDownWidget, widget)) {
            Widget* down = mLastDownWidget;
            const int buttons = mDownButtons;
            mLastDownWidget = nullptr;
            mDownButtons = 0;
            ReleaseMouseButtons(down, buttons);
        }
    }
    if ((belowFlagsMod.mRemoveFlags & WIDGETFLAGS_ALLOW_FOCUS) && mFocusWidget != nullptr
        && ComesBefore(mFocusWidget, widget)) {
        Widget* focus = mFocusWidget;
        mFocusWidget = nullptr;
        focus->LostFocus();
    }
}

void WidgetManager::PushModal(Widget* widget)
{
    PushModal(widget, mDefaultBelowModalFlagsMod);
}

void WidgetManager::PushModal(Widget* widget, const FlagsMod& belowFlagsMod)
{
    ModalStackEntry entry;
    entry.mModalWidget = widget;
    entry.mPrevBaseModalWidget = mBaseModalWidget;
    // The focus must be saved before SetBaseModal, which may clear it.
    entry.mPrevFocusWidget = mFocusWidget;
    entry.mPrevBelowModalFlagsMod = mBelowModalFlagsMod;
    mModalStack.push_back(entry);
    SetBaseModal(widget, belowFlagsMod);
}

void WidgetManager::PopModal(Widget* widget)
{
    // Only the top entry can be popped; a call for another widget changes nothing.
    if (mModalStack.empty() || mModalStack.back().mModalWidget != widget)
        return;
    // Push A, then B, then delete A: B's entry now has a null previous modal widget, so popping B
    // goes on to pop A's entry and restores what was there before A.
    while (!mModalStack.empty()) {
        const ModalStackEntry entry = mModalStack.back();
        const bool onlyEntry = mModalStack.size() == 1;
        mModalStack.pop_back();
        SetBaseModal(entry.mPrevBaseModalWidget, entry.mPrevBelowModalFlagsMod);
        // A widget that holds the focus by now keeps it; the saved one returns only if nobody has
        // it.
        if (mFocusWidget == nullptr) {
            mFocusWidget = entry.mPrevFocusWidget;
            if (mFocusWidget != nullptr)
                mFocusWidget->GotFocus();
        }
        // An entry whose previous base modal widget was removed meanwhile
        // unwinds the next one too.
        if (entry.mPrevBaseModalWidget != nullptr || onlyEntry)
            break;
    }
}

} // namespace Kolvi
