#pragma once

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetContainer.h"
#include "framework/widgets/WidgetFlags.h"

#include <climits>
#include <list>
#include <vector>

namespace Kolvi {

class Graphics;
class Image;
class WidgetHost;

// A state saved by PushModal and given back by PopModal.
struct ModalStackEntry {
    Widget* mModalWidget = nullptr;
    Widget* mPrevBaseModalWidget = nullptr;
    Widget* mPrevFocusWidget = nullptr;
    FlagsMod mPrevBelowModalFlagsMod;
};

// A widget whose DrawOverlay runs later in the same DrawScreen.
struct QueuedOverlay {
    Widget* mWidget = nullptr; // null once drawn
    int mPriority = 0;
};

// The root of the widget tree. Decides which widget receives each input,
// keeps the keyboard focus, the widget under the mouse and the one holding a
// mouse button, runs the modal stack, draws dirty top-level widgets and queued
// overlays, and keeps the table of held keys. Owns none of the widgets.
// Main thread only.
class WidgetManager : public WidgetContainer {
public:
    static constexpr int KEY_TABLE_SIZE = 255;
    static constexpr int NO_OVERLAY_PRIORITY = INT_MAX;

    Widget* mDefaultTab = nullptr;
    Graphics* mCurrentGraphics = nullptr;
    WidgetHost* mApp = nullptr; // not owned; may be null
    Image* mImage = nullptr;
    std::vector<QueuedOverlay> mQueuedOverlays;
    int mMinQueuedOverlayPriority = NO_OVERLAY_PRIORITY;
    bool mHasFocus = true;
    Widget* mFocusWidget = nullptr;
    Widget* mLastDownWidget = nullptr;
    Widget* mOverWidget = nullptr;
    Widget* mBaseModalWidget = nullptr;
    FlagsMod mLostFocusFlagsMod;
    FlagsMod mBelowModalFlagsMod;
    FlagsMod mDefaultBelowModalFlagsMod { 0, WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS };
    std::list<ModalStackEntry> mModalStack;
    bool mMouseIn = false;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    int mDownButtons = 0; // 1 left, 2 right, 4 middle
    bool mKeyDown[KEY_TABLE_SIZE] = {};
    int mWidgetFlags = WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_CLIP | WIDGETFLAGS_ALLOW_MOUSE
        | WIDGETFLAGS_ALLOW_FOCUS;

    explicit WidgetManager(WidgetHost* app);
    ~WidgetManager() override;

    void SetSize(int width, int height);

    // One update pass; returns the manager's dirty flag.
    bool UpdateFrame();
    bool UpdateFrameFraction(float fraction);
    // Draws the dirty top-level widgets, the game cursor and the overlays;
    // true when some widget was drawn.
    bool DrawScreen();

    // Input, window coordinates. Click counts: 1 left, 2 left double,
    // -1 right, -2 right double, 3 middle.
    bool MouseMove(int x, int y);
    bool MouseDrag(int x, int y);
    bool MouseDown(int x, int y, int clickCount);
    bool MouseUp(int x, int y, int clickCount);
    void MouseWheel(int delta);
    bool MouseLeftWindow();
    bool KeyDown(int key);
    bool KeyUp(int key);
    bool KeyChar(char c);

    // The application became active or inactive.
    void GotFocus();
    void LostFocus();
    void ReleasePressedWidget();

    void SetFocus(Widget* widget);
    void PushModal(Widget* widget);
    void PushModal(Widget* widget, const FlagsMod& belowFlagsMod);
    void PopModal(Widget* widget);
    void QueueOverlay(Widget* widget, int priority);

    Widget* FindWidgetAt(int x, int y, int* localX, int* localY);
    void ForgetWidget(Widget* widget);
    void TrackMousePosition(int x, int y);
    void RecheckMouse();

    int GetWidgetFlags() const;
    void InitModalFlags(ModalFlags* modalFlags) const;
    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);
    void ReleaseMouseButtons(Widget* widget, int buttons);
    void SetBaseModal(Widget* widget, const FlagsMod& belowFlagsMod);
    // Draws queued overlays in ascending priority while the lowest one is
    // below the limit.
    void DrawQueuedOverlays(int limit);

    bool IsKeyDown(int key) const { return key >= 0 && key < KEY_TABLE_SIZE && mKeyDown[key]; }

private:
    friend class Widget;
    friend class WidgetContainer;

    // Clears the modal stack's references to the widget and to anything in
    // its subtree.
    void ForgetModalReferences(Widget* widget);
    // Drops every pointer to the widget without calling it (it is being
    // deleted).
    void DropReferences(Widget* widget);
    Widget* FindWidgetIn(WidgetContainer* container, int x, int y, int flags, int* localX, int* localY);
};

} // namespace Kolvi
