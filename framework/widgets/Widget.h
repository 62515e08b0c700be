#pragma once

#include "framework/geometry/Color.h"
#include "framework/geometry/Primitives.h"
#include "framework/geometry/Rect.h"
#include "framework/widgets/WidgetContainer.h"

#include <string>
#include <vector>

namespace Kolvi {

class Graphics;
class Image;

// Every screen, dialog and control. Adds visibility, the disabled state,
// focus and mouse state, a colour table, mouse insets, tab links and the
// default input handlers. Input coordinates are relative to the widget.
class Widget : public WidgetContainer {
public:
    bool mVisible = true;
    bool mMouseVisible = true;
    bool mDisabled = false;
    bool mHasFocus = false;
    bool mIsDown = false;
    bool mIsOver = false;
    bool mHasTransparencies = false;
    std::vector<Color> mColors;
    Insets mMouseInsets;
    bool mDoFinger = false;
    bool mWantsFocus = false;
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;

    Widget();
    ~Widget() override;

    virtual void OrderChanged();
    virtual void SetVisible(bool visible);
    virtual void SetColors(const int colors[][4], int count);
    virtual void SetColors(const int colors[][3], int count);
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColor(int index, const Color& fallback);
    virtual const Color& GetColor(int index);
    virtual void SetDisabled(bool disabled);
    virtual void ShowHandCursor(bool on);
    virtual void Resize(const Rect& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool WantsFocus();
    virtual void DrawOverlay(Graphics* g);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(char c);
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    virtual void MouseButtonDown(int x, int y, int button, int clickCount);
    virtual void MouseDown(int x, int y, int clickCount);
    virtual void MouseButtonUp(int x, int y, int button, int clickCount);
    virtual void MouseUp(int x, int y, int clickCount);
    virtual void MouseReleased(int x, int y);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(int delta);
    virtual bool HitTest(int x, int y);
    virtual Rect DrawCenteredLine(Graphics* g, int y, const std::string& text, Color textColor,
        Color shadowColor, const Point& shadowOffset);
    virtual Rect DrawCenteredLine(Graphics* g, int y, const std::string& text);
    virtual int DrawString(Graphics* g, const std::string& text, int x, int y, int width, int justification,
        bool draw = true, int offset = 0, int length = -1);
    virtual int DrawWordWrapped(
        Graphics* g, const Rect& rect, const std::string& text, int lineSpacing = -1, int justification = -1);
    virtual int MeasureWordWrapped(Graphics* g, int width, const std::string& text, int lineSpacing = -1);
    virtual int CountDigits(int number);
    virtual void DrawNumberFromStrip(Graphics* g, int number, int x, int y, Image* strip, int spacing);
    virtual bool Contains(int x, int y);
    virtual Rect GetInnerRect();

    // Has this widget's DrawOverlay run later in the running DrawScreen.
    void QueueOverlay(int priority);

private:
    // Clears every pointer the tree and the manager hold to this widget and
    // its subtree without calling into them; for a widget deleted while still
    // in the tree.
    void DetachSilently();
};

} // namespace Kolvi
