#pragma once

#include "framework/geometry/Primitives.h"
#include "framework/geometry/Rect.h"
#include "framework/widgets/WidgetFlags.h"

#include <list>

namespace Kolvi {

class Graphics;
class Widget;
class WidgetManager;

// A node of the widget tree: an ordered list of children (back to front), a
// rectangle in the parent's coordinates, the dirty flag and the per-container
// flag modifiers. Runs the recursive update and draw passes. Children are not
// owned: whoever creates a widget removes it and deletes it.
class WidgetContainer {
public:
    using WidgetList = std::list<Widget*>;

    WidgetList mWidgets;
    WidgetManager* mWidgetManager = nullptr;
    WidgetContainer* mParent = nullptr;
    bool mUpdateIteratorModified = false;
    WidgetList::iterator mUpdateIterator;
    int mLastWMUpdateCount = 0;
    int mUpdateCount = 0;
    bool mDirty = false;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mHasAlpha = false;
    bool mClip = true;
    FlagsMod mWidgetFlagsMod;
    int mPriority = 0;

    WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    virtual ~WidgetContainer();

    virtual Rect GetRect();
    virtual bool Intersects(WidgetContainer* other);
    virtual void MarkDirty(WidgetContainer* child);
    virtual void MarkDirty();
    virtual void MarkDirtyWithOverlaps(WidgetContainer* child);
    virtual void MarkDirtyWithOverlaps();
    virtual void AttachedToManager(WidgetManager* manager);
    virtual void DetachedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateAll(ModalFlags* modalFlags);
    virtual void UpdateFraction(float fraction);
    virtual void UpdateAllFraction(ModalFlags* modalFlags, float fraction);
    virtual void Draw(Graphics* g);
    virtual void DrawAll(ModalFlags* modalFlags, Graphics* g);

    // Tree edits.
    void AddWidget(Widget* widget);
    void RemoveWidget(Widget* widget);
    void RemoveAllWidgets(bool deleteThem = false, bool recursive = false);
    void MoveToBack(Widget* widget);
    void PlaceInFrontOf(Widget* widget, Widget* reference);
    bool HasWidget(Widget* widget) const;

    // Depth first over the whole subtree, each child before its own children:
    // true when a is met before b.
    bool ComesBefore(Widget* a, Widget* b);
    Point GetPositionInManager() const;
    void MarkSubtreeDirty();

protected:
    // Takes the child out of the list without any callbacks, keeping every
    // running update pass on a valid position.
    void UnlinkChild(Widget* widget);

private:
    friend class Widget;

    // A running update pass saved while a nested pass walks the same list
    // (a modal loop run from inside an update). Lives on the stack.
    struct SavedUpdatePass {
        WidgetList::iterator mIterator;
        bool mModified = false;
        SavedUpdatePass* mOuter = nullptr;
    };
    SavedUpdatePass* mOuterUpdatePasses = nullptr;
    int mUpdatePassDepth = 0;

    WidgetList::iterator Find(const WidgetContainer* child);
    // Keeps the running update passes off a child that leaves its place.
    void StepUpdateIteratorsOff(WidgetList::iterator position);
    void BeginUpdatePass(SavedUpdatePass& saved);
    void EndUpdatePass(SavedUpdatePass& saved);
    static void MarkSubtreeDirtyBelow(WidgetContainer* container);
    static bool ComesBeforeWalk(WidgetContainer* container, Widget* a, Widget* b, int& found);
};

} // namespace Kolvi
