/*
 * Draws one frame into mImage: the dirty top-level widgets in list order, then the game cursor,
 * then the queued overlays. Overlays are collected through QueueOverlay while widgets draw and are
 * drawn by ascending priority, so they end up on top of every widget. mCurrentGraphics points at a
 * local of DrawScreen and is set only while that runs; DrawQueuedOverlays relies on this to know
 * whether it has a target.
 */
#include "framework/graphics/DisplayTarget.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/CriticalSection.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Kolvi {

bool WidgetManager::DrawScreen()
{
    ModalFlags modalFlags;
    InitModalFlags(&modalFlags);
    int dirtyCount = 0;
    // Hidden widgets count too, so a dirty hidden one still gets the cursor drawn.
    for (Widget* child : mWidgets) {
        if (child->mDirty)
            ++dirtyCount;
    }

    mQueuedOverlays.clear();
    mMinQueuedOverlayPriority = NO_OVERLAY_PRIORITY;

    Graphics screen(mImage);
    mCurrentGraphics = &screen;
    // A display image is locked once for the whole draw.
    SurfaceLockScope screenLock(dynamic_cast<DisplayTarget*>(mImage));

    bool drewSomething = false;
    if (dirtyCount > 0) {
        const bool hardware3D = mApp != nullptr && mApp->IsHardware3DOn();
        for (Widget* child : mWidgets) {
            // This comes before the skip below, so a clean or hidden modal widget still switches
            // the flags for the widgets after it.
            if (child == mBaseModalWidget)
                modalFlags.mIsOver = true;
            // A hidden widget keeps its dirty flag and is drawn once it is visible again.
            if (!child->mDirty || !child->mVisible)
                continue;
            // Each child draws on a copy, so its translation and other settings do not reach the
            // next one.
            Graphics copy(screen);
            copy.SetFastStretch(!hardware3D);
            copy.SetLinearFilter(hardware3D);
            copy.Translate(child->mX, child->mY);
            child->DrawAll(&modalFlags, &copy);
            drewSomething = true;
            child->mDirty = false;
        }
        // The cursor thread draws cursor images under the display lock.
        if (mApp != nullptr) {
            Graphics cursor(screen);
            ScopedLock displayLock(mApp->GetDisplayLock());
            mApp->DrawGameCursor(&cursor);
        }
    }

    DrawQueuedOverlays(NO_OVERLAY_PRIORITY);
    mCurrentGraphics = nullptr;
    return drewSomething;
}

void WidgetManager::QueueOverlay(Widget* widget, int priority)
{
    if (widget == nullptr)
        return;
    mQueuedOverlays.push_back(QueuedOverlay { widget, priority });
    mMinQueuedOverlayPriority = std::min(mMinQueuedOverlayPriority, priority);
}

void WidgetManager::DrawQueuedOverlays(int limit)
{
    if (mCurrentGraphics == nullptr) {
        // Outside DrawScreen there is nothing to draw onto.
        mQueuedOverlays.clear();
        mMinQueuedOverlayPriority = NO_OVERLAY_PRIORITY;
        return;
    }
    // Each turn draws one priority and finds the next lowest. With 5, 1, 5 queued, the first turn
    // draws the 1, the second draws both 5s in queue order, and then the list is cleared.
    for (;;) {
        const int current = mMinQueuedOverlayPriority;
        int nextMin = NO_OVERLAY_PRIORITY;
        // By index: a DrawOverlay may queue more overlays.
        for (size_t i = 0; i < mQueuedOverlays.size(); ++i) {
            Widget* widget = mQueuedOverlays[i].mWidget;
            if (widget == nullptr)
                continue;
            const int priority = mQueuedOverlays[i].mPriority;
            if (priority == current) {
                // Blanked before the call so that it is drawn once; the entry is not touched
                // afterwards, since queueing more overlays may move the vector's storage.
                mQueuedOverlays[i].mWidget = nullptr;
                Graphics copy(*mCurrentGraphics);
                copy.Translate(widget->mX, widget->mY);
                widget->DrawOverlay(&copy);
            } else {
                nextMin = std::min(nextMin, priority);
            }
        }
        mMinQueuedOverlayPriority = nextMin;
        if (nextMin == NO_OVERLAY_PRIORITY) {
            mQueuedOverlays.clear();
            return;
        }
        // Overlays at or above the limit stay queued for a later call.
        if (nextMin >= limit)
            return;
    }
}

} // namespace Kolvi
