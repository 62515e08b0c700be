/*
 * Implements a widget that writes the calls it receives to a log shared between widgets, so a test
 * can check both what arrived and in which order across widgets. Entries carry the widget's name,
 * and EventsOf uses that to pick out one widget's share. Hooks for update and drawing let a test
 * act in the middle of a call, for example to change the widgets while they are being updated.
 * Overrides that log first and then call the Widget version show the calls this leads to after
 * their own entry.
 */
#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <functional>
#include <string>
#include <vector>

namespace KolviTest {

// One log shared by every widget of a test, so orders across widgets show.
using EventLog = std::vector<std::string>;

// A widget that writes each call it receives, as "name:Event args", to a log.
class RecordingWidget : public Kolvi::Widget {
public:
    // The position and size are written straight to the inherited fields, so setting up a widget
    // makes no calls and leaves nothing in the log.
    RecordingWidget(EventLog* log, std::string name, int x = 0, int y = 0, int width = 0, int height = 0)
        : mLog(log)
        , mName(std::move(name))
    {
        mX = x;
        mY = y;
        mWidth = width;
        mHeight = height;
    }

    // Not owned: the vector must outlive every widget that writes to it.
    EventLog* mLog;
    std::string mName;
    // Turn off to keep MouseMove and MouseDrag out of the log. Entering and leaving are logged
    // either way.
    bool mLogMoves = true;
    // The three hooks are empty unless a test sets them, and each runs after its event has been
    // logged.
    std::function<void()> mOnUpdate;
    std::function<void(Kolvi::Graphics*)> mOnDraw;
    std::function<void(Kolvi::Graphics*)> mOnDrawOverlay;

    void Add(const std::string& event) { mLog->push_back(mName + ":" + event); }
    static std::string Xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    void Update() override
    {
        // Here the base version runs first, so anything it logs stands before "Update". The two
        // focus overrides follow the same order.
        Widget::Update();
        Add("Update");
        if (mOnUpdate)
            mOnUpdate();
    }
    void Draw(Kolvi::Graphics* g) override
    {
        Add("Draw");
        if (mOnDraw)
            mOnDraw(g);
    }
    void DrawOverlay(Kolvi::Graphics* g) override
    {
        Add("DrawOverlay");
        if (mOnDrawOverlay)
            mOnDrawOverlay(g);
    }
    void GotFocus() override
    {
        Widget::GotFocus();
        Add("GotFocus");
    }
    void LostFocus() override
    {
        Widget::LostFocus();
        Add("LostFocus");
    }
    // Logged as a number, so control characters stay readable: 'a' gives "KeyChar 97".
    void KeyChar(char c) override { Add("KeyChar " + std::to_string(static_cast<int>(c))); }
    void KeyDown(int key) override
    {
        Add("KeyDown " + std::to_string(key));
        Widget::KeyDown(key);
    }
    void KeyUp(int key) override { Add("KeyUp " + std::to_string(key)); }
    void MouseEnter() override { Add("MouseEnter"); }
    void MouseLeave() override { Add("MouseLeave"); }
    void MouseMove(int x, int y) override
    {
        if (mLogMoves)
            Add("MouseMove " + Xy(x, y));
    }
    void MouseDown(int x, int y, int clickCount) override
    {
        Add("MouseDown " + Xy(x, y) + " " + std::to_string(clickCount));
        // Called after logging, so calls the base version makes on this widget are listed behind
        // the MouseDown entry. MouseUp works the same way.
        Widget::MouseDown(x, y, clickCount);
    }
    void MouseButtonDown(int x, int y, int button, int clickCount) override
    {
        Add("MouseButtonDown " + Xy(x, y) + " " + std::to_string(button) + " " + std::to_string(clickCount));
    }
    void MouseUp(int x, int y, int clickCount) override
    {
        Add("MouseUp " + Xy(x, y) + " " + std::to_string(clickCount));
        Widget::MouseUp(x, y, clickCount);
    }
    void MouseButtonUp(int x, int y, int button, int clickCount) override
    {
        Add("MouseButtonUp " + Xy(x, y) + " " + std::to_string(button) + " " + std::to_string(clickCount));
    }
    void MouseReleased(int x, int y) override { Add("MouseReleased " + Xy(x, y)); }
    void MouseDrag(int x, int y) override
    {
        if (mLogMoves)
            Add("MouseDrag " + Xy(x, y));
    }
    void MouseWheel(int delta) override { Add("MouseWheel " + std::to_string(delta)); }
};

// Entries of the log that start with the given widget name.
inline EventLog EventsOf(const EventLog& log, const std::string& name)
{
    EventLog out;
    for (const std::string& e : log) {
        // The colon is part of the comparison, so asking for "a" doesn't also return entries of a
        // widget named "ab". Entries keep their order in the log.
        if (e.compare(0, name.size() + 1, name + ":") == 0)
            out.push_back(e);
    }
    return out;
}

} // namespace KolviTest
