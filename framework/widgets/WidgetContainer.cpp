/*
 * Keeps the widget tree and walks it for updating, drawing and dirty marking. Dirty marks climb
 * from a widget to the root, which spreads them to overlapping siblings. Adding or removing a
 * widget passes the manager pointer through its whole subtree. Updates may edit the list being
 * walked, so the update position is a member that the edits can move, and nested passes save the
 * outer position on the stack. Both kinds of pass change the shared modal flags on the way down
 * and put the over and under flags back on the way out.
 */
#include "framework/widgets/WidgetContainer.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Kolvi {

// mWidgets is declared before mUpdateIterator and so is built first, which makes its end() usable
// here.
WidgetContainer::WidgetContainer()
    : mUpdateIterator(mWidgets.end())
{
}

WidgetContainer::~WidgetContainer()
{
    // Children outlive a container deleted before them; they must not point
    // back into it.
    for (Widget* child : mWidgets)
        child->mParent = nullptr;
}

Rect WidgetContainer::GetRect()
{
    return Rect(mX, mY, mWidth, mHeight);
}

bool WidgetContainer::Intersects(WidgetContainer* other)
{
    const Rect a = GetRect();
    const Rect b = other->GetRect();
    // The comparisons are strict, so rectangles that only touch do not intersect: one from x 0
    // with width 10 misses one that starts at x 10.
    return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight
        && b.mY < a.mY + a.mHeight;
}

WidgetContainer::WidgetList::iterator WidgetContainer::Find(const WidgetContainer* child)
{
    return std::find_if(mWidgets.begin(), mWidgets.end(),
        [child](Widget* w) { return static_cast<const WidgetContainer*>(w) == child; });
}

bool WidgetContainer::HasWidget(Widget* widget) const
{
    return std::find(mWidgets.begin(), mWidgets.end(), widget) != mWidgets.end();
}

// Dirty marking. Only the container without a parent (the manager) works out
// overlaps, so they are only ever computed among top-level widgets.

void WidgetContainer::MarkDirty()
{
    if (mParent != nullptr)
        mParent->MarkDirty(this);
    else
        mDirty = true;
}

void WidgetContainer::MarkDirty(WidgetContainer* child)
{
    // Besides saving work, this ends the recursion: MarkDirty(front) below comes back to this
    // method for each overlapping sibling, and one already marked is not walked again.
    if (child->mDirty)
        return;
    MarkDirty();
    child->mDirty = true;
    if (mParent != nullptr)
        return;
    // What lies behind an alpha widget shows through it, so the widgets behind must be redrawn as
    // well as those in front.
    if (child->mHasAlpha) {
        MarkDirtyWithOverlaps(child);
        return;
    }
    auto it = Find(child);
    if (it == mWidgets.end())
        return;
    for (++it; it != mWidgets.end(); ++it) {
        Widget* front = *it;
        if (front->mVisible && front->Intersects(child))
            MarkDirty(front);
    }
}

void WidgetContainer::MarkDirtyWithOverlaps()
{
    if (mParent != nullptr)
        mParent->MarkDirtyWithOverlaps(this);
    else
        mDirty = true;
}

void WidgetContainer::MarkDirtyWithOverlaps(WidgetContainer* child)
{
    MarkDirtyWithOverlaps();
    // Set before the walks, so that when the loop in front starts at the child itself, MarkDirty
    // returns at once.
    child->mDirty = true;
    if (mParent != nullptr)
        return;
    auto self = Find(child);
    if (self == mWidgets.end())
        return;

    // The changed area, clipped to this container.
    const Rect area = child->GetRect().Intersection(Rect(0, 0, mWidth, mHeight));
    // Contains leaves out the right and bottom edges, so the corner tested is the last pixel
    // inside: an area at x 10 with width 20 gives 29. Two opposite corners are enough to show that
    // a rectangle covers the area.
    const int right = area.mX + area.mWidth - 1;
    const int bottom = area.mY + area.mHeight - 1;

    // Behind: down to the first opaque widget that covers the whole area.
    for (auto it = self; it != mWidgets.begin();) {
        --it;
        Widget* behind = *it;
        if (!behind->mVisible)
            continue;
        if (!behind->mHasTransparencies && !behind->mHasAlpha && behind->Contains(area.mX, area.mY)
            && behind->Contains(right, bottom)) {
            // Nothing further back can show through this widget within the area, so the walk stops
            // here.
            behind->MarkDirty();
            break;
        }
        if (behind->Intersects(child))
            MarkDirty(behind);
    }

    // In front, from the child itself on.
    for (auto it = self; it != mWidgets.end(); ++it) {
        Widget* front = *it;
        if (front->mVisible && front->Intersects(child))
            MarkDirty(front);
    }
}

void WidgetContainer::MarkSubtreeDirtyBelow(WidgetContainer* container)
{
    for (Widget* child : container->mWidgets) {
        child->mDirty = true;
        MarkSubtreeDirtyBelow(child);
    }
}

void WidgetContainer::MarkSubtreeDirty()
{
    MarkDirty();
    MarkSubtreeDirtyBelow(this);
}

// Attaching and detaching whole subtrees.

void WidgetContainer::AttachedToManager(WidgetManager* manager)
{
    for (Widget* child : mWidgets) {
        // Set before the recursion, so the child's own AttachedToManager already sees its manager.
        child->mWidgetManager = manager;
        child->AttachedToManager(manager);
        MarkDirty();
    }
}

void WidgetContainer::DetachedFromManager(WidgetManager* manager)
{
    for (Widget* child : mWidgets) {
        // Runs while the child still has its manager pointer, which is cleared only after its
        // subtree has been detached too.
        manager->ForgetWidget(child);
        child->DetachedFromManager(manager);
        child->mWidgetManager = nullptr;
    }
}

// Tree edits.

void WidgetContainer::AddWidget(Widget* widget)
{
    if (widget == nullptr || HasWidget(widget))
        return;
    // A widget lives in one list only; a second list would keep a pointer
    // that nothing clears.
    if (widget->mParent != nullptr)
        widget->mParent->RemoveWidget(widget);
    mWidgets.push_back(widget);
    // This may be null when a tree is built before it joins a manager; AttachedToManager fills in
    // the pointers once an ancestor is added.
    widget->mWidgetManager = mWidgetManager;
    widget->mParent = this;
    if (mWidgetManager != nullptr) {
        widget->AttachedToManager(mWidgetManager);
        widget->MarkDirtyWithOverlaps();
        mWidgetManager->RecheckMouse();
    }
    MarkDirty();
}

void WidgetContainer::StepUpdateIteratorsOff(WidgetList::iterator position)
{
    if (mUpdatePassDepth == 0)
        return;
    // The pass is moved to the next child and flagged so that its loop does not advance again.
    // With children A, B and C, removing B during its own update leaves the pass on C; without the
    // flag, C would be skipped.
    if (mUpdateIterator == position) {
        ++mUpdateIterator;
        mUpdateIteratorModified = true;
    }
    // Outer passes over this same list may be waiting on the same child, and erasing it would
    // leave their iterators invalid.
    for (SavedUpdatePass* outer = mOuterUpdatePasses; outer != nullptr; outer = outer->mOuter) {
        if (outer->mIterator == position) {
            ++outer->mIterator;
            outer->mModified = true;
        }
    }
}

void WidgetContainer::UnlinkChild(Widget* widget)
{
    auto it = Find(widget);
    if (it == mWidgets.end())
        return;
    StepUpdateIteratorsOff(it);
    mWidgets.erase(it);
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    auto it = Find(widget);
    if (it == mWidgets.end())
        return;
    if (WidgetManager* manager = mWidgetManager) {
        manager->ForgetWidget(widget);
        manager->ForgetModalReferences(widget);
        widget->DetachedFromManager(manager);
        // Must come before the unlinking: the root looks the widget up in its list to find what it
        // overlapped.
        MarkDirtyWithOverlaps(widget);
    }
    widget->mWidgetManager = nullptr;
    widget->mParent = nullptr;
    // The callbacks above may have moved it; look it up again.
    UnlinkChild(widget);
}

void WidgetContainer::RemoveAllWidgets(bool deleteThem, bool recursive)
{
    while (!mWidgets.empty()) {
        Widget* child = mWidgets.front();
        RemoveWidget(child);
        if (HasWidget(child)) // a callback put it back: do not loop forever
            UnlinkChild(child);
        // The child is already out of this list, so its subtree is emptied before the child itself
        // may be deleted.
        if (recursive)
            child->RemoveAllWidgets(deleteThem, recursive);
        if (deleteThem)
            delete child;
    }
}

void WidgetContainer::MoveToBack(Widget* widget)
{
    auto it = Find(widget);
    if (it == mWidgets.end())
        return;
    // Without this, a pass on the moved widget would carry on from the front of the list and
    // update the other children again.
    StepUpdateIteratorsOff(it);
    mWidgets.splice(mWidgets.begin(), mWidgets, it);
    widget->OrderChanged();
}

void WidgetContainer::PlaceInFrontOf(Widget* widget, Widget* reference)
{
    auto it = Find(widget);
    if (it == mWidgets.end())
        return;
    StepUpdateIteratorsOff(it);
    mWidgets.erase(it);
    // Looked up only after the erase, so a widget given as its own reference is not found and goes
    // to the very front, as with any reference that is not a child.
    auto ref = Find(reference);
    if (ref == mWidgets.end())
        mWidgets.push_back(widget);
    else
        mWidgets.insert(std::next(ref), widget);
    widget->OrderChanged();
}

// Returning true ends the walk at every level; found tells which of the two was met first, 1 for a
// and 2 for b.
bool WidgetContainer::ComesBeforeWalk(WidgetContainer* container, Widget* a, Widget* b, int& found)
{
    for (Widget* child : container->mWidgets) {
        if (child == a) {
            found = 1;
            return true;
        }
        if (child == b) {
            found = 2;
            return true;
        }
        if (ComesBeforeWalk(child, a, b, found))
            return true;
    }
    return false;
}

bool WidgetContainer::ComesBefore(Widget* a, Widget* b)
{
    int found = 0;
    ComesBeforeWalk(this, a, b, found);
    // The answer is false when neither widget is in the subtree, and true when a and b are the
    // same widget in it.
    return found == 1;
}

Point WidgetContainer::GetPositionInManager() const
{
    // The manager is the origin, so its own offset is not added. A widget at (10, 20) in a parent
    // at (100, 50) directly under the manager gives (110, 70).
    if (static_cast<const WidgetContainer*>(mWidgetManager) == this)
        return Point();
    Point position { mX, mY };
    if (mParent != nullptr) {
        const Point parent = mParent->GetPositionInManager();
        position.mX += parent.mX;
        position.mY += parent.mY;
    }
    return position;
}

// Update pass.

void WidgetContainer::Update()
{
    ++mUpdateCount;
}

void WidgetContainer::UpdateFraction(float) { }

void WidgetContainer::BeginUpdatePass(SavedUpdatePass& saved)
{
    // Only a pass already running has a position worth saving. The caller's record is linked into
    // the chain, so it must stay alive until the matching EndUpdatePass, and passes must end in
    // reverse order.
    if (mUpdatePassDepth > 0) {
        saved.mIterator = mUpdateIterator;
        saved.mModified = mUpdateIteratorModified;
        saved.mOuter = mOuterUpdatePasses;
        mOuterUpdatePasses = &saved;
    }
    ++mUpdatePassDepth;
    mUpdateIterator = mWidgets.begin();
}

void WidgetContainer::EndUpdatePass(SavedUpdatePass& saved)
{
    --mUpdatePassDepth;
    if (mUpdatePassDepth > 0) {
        mUpdateIterator = saved.mIterator;
        mUpdateIteratorModified = saved.mModified;
        mOuterUpdatePasses = saved.mOuter;
    } else {
        mUpdateIterator = mWidgets.end();
    }
}

void WidgetContainer::UpdateAll(ModalFlags* modalFlags)
{
    // The modifiers apply to this container and its subtree only, so every exit has to restore the
    // values saved here before the next sibling is visited.
    const int overFlags = modalFlags->mOverFlags;
    const int underFlags = modalFlags->mUnderFlags;
    modalFlags->mOverFlags = mWidgetFlagsMod.Apply(overFlags);
    modalFlags->mUnderFlags = mWidgetFlagsMod.Apply(underFlags);

    if (modalFlags->GetFlags() & WIDGETFLAGS_MARK_DIRTY)
        MarkDirty();

    if (mWidgetManager == nullptr) {
        modalFlags->mOverFlags = overFlags;
        modalFlags->mUnderFlags = underFlags;
        return;
    }

    // Runs Update at most once for each manager update count, even if a nested pass or a move in
    // the list brings the container round again.
    if ((modalFlags->GetFlags() & WIDGETFLAGS_UPDATE) && mLastWMUpdateCount != mWidgetManager->mUpdateCount) {
        mLastWMUpdateCount = mWidgetManager->mUpdateCount;
        Update();
    }

    SavedUpdatePass saved;
    BeginUpdatePass(saved);
    while (mUpdateIterator != mWidgets.end()) {
        mUpdateIteratorModified = false;
        Widget* child = *mUpdateIterator;
        // The manager is tested again each time because an update may have detached this
        // container. mIsOver is not reset here, so it stays set for the base modal widget and for
        // what is visited after it.
        if (mWidgetManager != nullptr && child == mWidgetManager->mBaseModalWidget)
            modalFlags->mIsOver = true;
        child->UpdateAll(modalFlags);
        if (!mUpdateIteratorModified)
            ++mUpdateIterator;
    }
    EndUpdatePass(saved);

    modalFlags->mOverFlags = overFlags;
    modalFlags->mUnderFlags = underFlags;
}

void WidgetContainer::UpdateAllFraction(ModalFlags* modalFlags, float fraction)
{
    const int overFlags = modalFlags->mOverFlags;
    const int underFlags = modalFlags->mUnderFlags;
    modalFlags->mOverFlags = mWidgetFlagsMod.Apply(overFlags);
    modalFlags->mUnderFlags = mWidgetFlagsMod.Apply(underFlags);

    if (mWidgetManager == nullptr) {
        modalFlags->mOverFlags = overFlags;
        modalFlags->mUnderFlags = underFlags;
        return;
    }

    // There is no once-per-count guard as in UpdateAll: UpdateFraction runs on every visit that
    // the flags allow.
    if (modalFlags->GetFlags() & WIDGETFLAGS_UPDATE)
        UpdateFraction(fraction);

    SavedUpdatePass saved;
    BeginUpdatePass(saved);
    while (mUpdateIterator != mWidgets.end()) {
        mUpdateIteratorModified = false;
        Widget* child = *mUpdateIterator;
        if (mWidgetManager != nullptr && child == mWidgetManager->mBaseModalWidget)
            modalFlags->mIsOver = true;
        child->UpdateAllFraction(modalFlags, fraction);
        if (!mUpdateIteratorModified)
            ++mUpdateIterator;
    }
    EndUpdatePass(saved);

    modalFlags->mOverFlags = overFlags;
    modalFlags->mUnderFlags = underFlags;
}

// Draw pass.

void WidgetContainer::Draw(Graphics*) { }

void WidgetContainer::DrawAll(ModalFlags* modalFlags, Graphics* g)
{
    // Asks for the queued overlays before this container draws when the lowest queued priority is
    // below its own, for example 0 against an mPriority of 1.
    if (mWidgetManager != nullptr && mWidgetManager->mMinQueuedOverlayPriority < mPriority)
        mWidgetManager->DrawQueuedOverlays(mPriority);

    const int overFlags = modalFlags->mOverFlags;
    const int underFlags = modalFlags->mUnderFlags;
    modalFlags->mOverFlags = mWidgetFlagsMod.Apply(overFlags);
    modalFlags->mUnderFlags = mWidgetFlagsMod.Apply(underFlags);

    if (mClip && (modalFlags->GetFlags() & WIDGETFLAGS_CLIP))
        g->ClipRect(0, 0, mWidth, mHeight);

    if (mWidgets.empty()) {
        if (modalFlags->GetFlags() & WIDGETFLAGS_DRAW)
            Draw(g);
    } else {
        if (modalFlags->GetFlags() & WIDGETFLAGS_DRAW) {
            // Keeps state that Draw changes, such as colour or clip, from reaching the children,
            // whose copies are made from g afterwards.
            g->PushState();
            Draw(g);
            g->PopState();
        }
        Widget* baseModal = mWidgetManager != nullptr ? mWidgetManager->mBaseModalWidget : nullptr;
        for (Widget* child : mWidgets) {
            if (!child->mVisible)
                continue;
            if (child == baseModal)
                modalFlags->mIsOver = true;
            // A fresh copy for each child keeps its translation and clipping from adding up across
            // siblings.
            Graphics copy(*g);
            copy.Translate(child->mX, child->mY);
            child->DrawAll(modalFlags, &copy);
            child->mDirty = false;
        }
    }

    modalFlags->mOverFlags = overFlags;
    modalFlags->mUnderFlags = underFlags;
}

} // namespace Kolvi
